// The view commands.
#include "commands/ViewCommands.h"

#include "commands/CommandText.h"
#include "core/DisplayList3D.h"
#include "core/StringUtils.h"
#include "core/LinePrimitives.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/Geometric2d.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"

#include <algorithm>
#include <cmath>

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Matrix4x4;
using Halcyne::Point2d;
using Halcyne::Point3d;

// Changes how a document is seen by multiplying its view matrix, setting its view size or
// switching stereo. Points are row vectors, so a matrix multiplied on the right acts after the
// current view, in view coordinates. 2-D annotations do not pass through that matrix, so centring
// and fitting move the annotation objects themselves. Both take their boxes from extent dots
// gathered afresh from the tree. The three classes registered here are the ones that merge: Merge
// checks the runtime class before it casts the next command.
CMD_IMPLEMENT_DYNAMIC(CmdRotate, &Command::classCommand)
CMD_IMPLEMENT_DYNAMIC(CmdTranslate, &Command::classCommand)
CMD_IMPLEMENT_DYNAMIC(CmdZoom, &Command::classCommand)

namespace {

Matrix4x4 TranslationBy(const Point3d& p)
{
    Matrix4x4 t;
    t.SetTranslation(p);
    return t;
}

// The extent dots of the tree: 3-D ones in model space, 2-D ones in annotation space.
struct ExtentDots {
    Halcyne::DisplayList3D::DotArray dots3d;
    Halcyne::DisplayList3D::DotArray dots2d;
};

// Draws the extents into a temporary display list and reads the dots back, so the lists are filled
// only after DisplayAllExtents. Without a document or root both arrays stay empty, which
// FoldViewDots relies on: it uses doc only when there are dots.
ExtentDots GatherExtentDots(const ChemDoc* doc, bool selectedOnly)
{
    ExtentDots out;
    Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return out;
    Halcyne::DisplayList3D list;
    list.SetRenderMode(Halcyne::DisplayList3D::Fast);
    root->DisplayAllExtents(list, selectedOnly);
    list.GetPickDots(out.dots3d);
    list.GetPickDots2D(out.dots2d);
    return out;
}

// Folds the 3-D dots, mapped by the view matrix, into min and max and answers their mean; the
// origin for all three without dots.
Point3d FoldViewDots(const ChemDoc* doc, const Halcyne::DisplayList3D::DotArray& dots, Point3d& min, Point3d& max)
{
    if (dots.empty()) {
        min = max = Point3d(0, 0, 0);
        return Point3d(0, 0, 0);
    }
    // Starting from the opposite extremes lets the first dot set both corners.
    min = Point3d::maximum;
    max = Point3d::minimum;
    double sum[3] = {0, 0, 0};
    for (const Halcyne::DotPrimitive& dot : dots) {
        const Point3d p = dot.GetCoord() * doc->GetMatrix();
        min.Minimum(p);
        max.Maximum(p);
        sum[0] += p.GetX();
        sum[1] += p.GetY();
        sum[2] += p.GetZ();
    }
    const double n = double(dots.size());
    // The mean follows where the dots are dense, unlike the middle of the box: x values 0, 0 and 9
    // give a mean of 3 but a middle of 4.5. CmdCenter uses the mean, CmdFitView the middle.
    return Point3d(sum[0] / n, sum[1] / n, sum[2] / n);
}

// Moves the 2-D objects of the collection by -offset.
void Shift2d(const Halcyne::OrdCollection& objects, const Point2d& offset)
{
    for (int i = 0; i < objects.GetSize(); ++i)
        static_cast<Halcyne::Geometric2d*>(objects.GetAt(i))->Translate(Point2d(-offset.GetX(), -offset.GetY()));
}

// Moves every visible annotation the filter finds, selected or not, so they keep their places
// relative to each other. Hidden ones stay where they are.
void ShiftVisible2d(Halcyne::TreeRoot* root, const Point2d& offset)
{
    const Halcyne::FilterVisible visible{Halcyne::FilterType(Halcyne::Geometric2d::classType)};
    Halcyne::OrdCollection objects(Halcyne::DescendentIterator(root, visible, false));
    Shift2d(objects, offset);
}

// The view size for a model of extent s: 5 is added, and below 1 the extent counts as 5.
double FittedSize(double s)
{
    // An extent of 12 gives 17, and 0.4 gives 10, so a tiny or empty model is not blown up to fill
    // the view.
    return (s < 1.0 ? 5.0 : s) + 5.0;
}

double LargestExtent(const Point3d& min, const Point3d& max)
{
    // Depth counts as well, so a long model seen end on still gets a view size that suits its
    // length.
    return std::max({max.GetX() - min.GetX(), max.GetY() - min.GetY(), max.GetZ() - min.GetZ()});
}

} // namespace

// CmdRotate

CmdRotate::CmdRotate(float ax, float ay, float az, int flag) : m_replace(flag != 0)
{
    Matrix4x4 r;
    m_matrix.SetRotation(Halcyne::XAxis, ax);
    m_matrix *= r.SetRotation(Halcyne::YAxis, ay);
    m_matrix *= r.SetRotation(Halcyne::ZAxis, az);
}

CmdRotate::CmdRotate(const Matrix4x4& matrix, int flag) : m_matrix(matrix), m_replace(flag != 0) {}

std::unique_ptr<CmdRotate> CmdRotate::Create(const char* text)
{
    std::string rest = text != nullptr ? text : "";
    // Each call consumes its word from rest, so the angles are read in separate statements; as
    // function arguments their order would be unspecified.
    const double ax = Halcyne::cmdtext::NextAngle(rest);
    const double ay = Halcyne::cmdtext::NextAngle(rest);
    const double az = Halcyne::cmdtext::NextAngle(rest);
    const bool replace = Halcyne::cmdtext::EqualsNoCase(Halcyne::StringUtils::Parse(rest), "true");
    // The y angle changes sign here, unlike in the constructor: the text "10 20 30" builds
    // rotations of 10, -20 and 30 degrees.
    return std::make_unique<CmdRotate>(float(ax), float(-ay), float(az), replace ? 1 : 0);
}

std::unique_ptr<Command> CmdRotate::Copy() const
{
    return std::make_unique<CmdRotate>(*this);
}

bool CmdRotate::Do(ChemDoc* doc)
{
    if (doc == nullptr)
        return false;
    Matrix4x4& view = doc->GetMatrix();
    if (m_replace) {
        Matrix4x4 rotation = view;
        // Clears the translation row in a copy of the view, leaving only its upper 3 by 3 part.
        // Multiplying the view by the inverse cancels that part, so the new matrix then supplies
        // the whole rotation. The view's translation is kept but is turned along with it.
        rotation.Set(3, 0, 0).Set(3, 1, 0).Set(3, 2, 0).Set(3, 3, 1);
        view *= rotation.Invert();
    }
    view *= m_matrix;
    return true;
}

bool CmdRotate::Merge(const Command* next)
{
    if (next == nullptr || !next->IsKindOf(RUNTIME_CLASS(CmdRotate)))
        return false;
    const auto* other = static_cast<const CmdRotate*>(next);
    if (other->m_replace != m_replace)
        return false;
    if (m_replace)
        m_matrix = other->m_matrix;
    else
        m_matrix *= other->m_matrix;
    return true;
}

// CmdTranslate

CmdTranslate::CmdTranslate(const Point3d& p)
    : m_x(float(p.GetX())), m_y(float(p.GetY())), m_z(float(p.GetZ()))
{
}

std::unique_ptr<CmdTranslate> CmdTranslate::Create(const char* text)
{
    std::string rest = text != nullptr ? text : "";
    const double x = Halcyne::cmdtext::NextReal(rest);
    const double y = Halcyne::cmdtext::NextReal(rest);
    const double z = Halcyne::cmdtext::NextReal(rest);
    return std::make_unique<CmdTranslate>(float(x), float(y), float(z));
}

std::unique_ptr<Command> CmdTranslate::Copy() const
{
    return std::make_unique<CmdTranslate>(*this);
}

bool CmdTranslate::Do(ChemDoc* doc)
{
    if (doc == nullptr)
        return false;
    // Multiplied on the right, the shift runs along the axes of the view, not those of the model.
    doc->GetMatrix() *= TranslationBy(Point3d(m_x, m_y, m_z));
    return true;
}

bool CmdTranslate::Merge(const Command* next)
{
    if (next == nullptr || !next->IsKindOf(RUNTIME_CLASS(CmdTranslate)))
        return false;
    const auto* other = static_cast<const CmdTranslate*>(next);
    // Successive translations simply add up, so one command with the sum leaves the same view as
    // the separate steps.
    m_x += other->m_x;
    m_y += other->m_y;
    m_z += other->m_z;
    return true;
}

// CmdZoom

std::unique_ptr<CmdZoom> CmdZoom::Create(const char* text)
{
    double size = 0;
    // Text that does not read as a finite number becomes size 0, which Do refuses, so bad input
    // still yields a command but leaves the view alone.
    if (text == nullptr || !Halcyne::StringUtils::StringToReal(text, size) || !std::isfinite(size))
        size = 0;
    return std::make_unique<CmdZoom>(float(size));
}

std::unique_ptr<Command> CmdZoom::Copy() const
{
    return std::make_unique<CmdZoom>(*this);
}

bool CmdZoom::Do(ChemDoc* doc)
{
    // Tested here too because the constructor takes any float, and Merge copies the next command's
    // size unchecked.
    if (doc == nullptr || !std::isfinite(m_size) || m_size <= 0)
        return false;
    doc->SetViewSize(m_size);
    return true;
}

bool CmdZoom::Merge(const Command* next)
{
    if (next == nullptr || !next->IsKindOf(RUNTIME_CLASS(CmdZoom)))
        return false;
    m_size = static_cast<const CmdZoom*>(next)->m_size;
    return true;
}

// CmdCenter

std::unique_ptr<CmdCenter> CmdCenter::Create(const char*)
{
    return std::make_unique<CmdCenter>();
}

std::unique_ptr<Command> CmdCenter::Copy() const
{
    return std::make_unique<CmdCenter>(*this);
}

// Centres on the mean of the selected objects, or of everything when nothing is selected. The
// model moves through the view matrix and the annotations by their own coordinates, each with its
// own mean. A kind without dots has the origin as its mean and so does not move.
bool CmdCenter::Do(ChemDoc* doc)
{
    Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    const bool selectedOnly = root->IsAnySelected();
    Point3d min, max;
    const Point3d c3 = CmdFitView::GetBoundingBox3d(doc, min, max, selectedOnly);
    doc->GetMatrix() *= TranslationBy(c3 * -1.0);
    Point2d min2, max2;
    const Point2d c2 = CmdFitView::GetBoundingBox2d(doc, min2, max2, selectedOnly);
    // The mean may come from the selection alone, yet all visible annotations shift by it.
    ShiftVisible2d(root, c2);
    return true;
}

// CmdFitView

std::unique_ptr<CmdFitView> CmdFitView::Create(const char*)
{
    return std::make_unique<CmdFitView>();
}

std::unique_ptr<Command> CmdFitView::Copy() const
{
    return std::make_unique<CmdFitView>(*this);
}

bool CmdFitView::IsSuitable(const ChemDoc* doc) const
{
    return doc != nullptr && doc->GetTreeRoot() != nullptr && doc->GetTreeRoot()->GetNumChildren() > 0;
}

Point3d CmdFitView::GetBoundingBox3d(const ChemDoc* doc, Point3d& min, Point3d& max, bool selectedOnly)
{
    const ExtentDots dots = GatherExtentDots(doc, selectedOnly);
    return FoldViewDots(doc, dots.dots3d, min, max);
}

Point2d CmdFitView::GetBoundingBox2d(const ChemDoc* doc, Point2d& min, Point2d& max, bool selectedOnly)
{
    // The view matrix is not applied here, so a change to it does not alter this result.
    const ExtentDots dots = GatherExtentDots(doc, selectedOnly);
    if (dots.dots2d.empty()) {
        min = max = Point2d(0, 0);
        return Point2d(0, 0);
    }
    min = Point2d(Point3d::maximum.GetX(), Point3d::maximum.GetY());
    max = Point2d(Point3d::minimum.GetX(), Point3d::minimum.GetY());
    double sx = 0, sy = 0;
    for (const Halcyne::DotPrimitive& dot : dots.dots2d) {
        const double x = dot.GetCoord().GetX(), y = dot.GetCoord().GetY();
        min = Point2d(std::min(min.GetX(), x), std::min(min.GetY(), y));
        max = Point2d(std::max(max.GetX(), x), std::max(max.GetY(), y));
        sx += x;
        sy += y;
    }
    const double n = double(dots.dots2d.size());
    return Point2d(sx / n, sy / n);
}

Point3d CmdFitView::GetBoundingBox(const ChemDoc* doc, Point3d& min, Point3d& max, bool selectedOnly)
{
    const ExtentDots dots = GatherExtentDots(doc, selectedOnly);
    const Point3d mean = FoldViewDots(doc, dots.dots3d, min, max);
    if (dots.dots3d.empty())
        return mean; // 2-D dots alone leave the origin
    // 2-D dots widen the box but not the mean, which was taken over the 3-D dots alone.
    for (const Halcyne::DotPrimitive& dot : dots.dots2d) {
        min.Minimum(dot.GetCoord());
        max.Maximum(dot.GetCoord());
    }
    return mean;
}

bool CmdFitView::Do(ChemDoc* doc)
{
    Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    // Selected 3-D and 2-D objects are looked for separately because their combination picks the
    // case in FitToScreen.
    const bool any3d = root->IsAnySelected(Halcyne::FilterType(Halcyne::Geometric::classType));
    const bool any2d = root->IsAnySelected(Halcyne::FilterType(Halcyne::Geometric2d::classType));
    FitToScreen(doc, root, any3d, any2d);
    return true;
}

// Works in four cases. With only 2-D objects selected, the annotations move and the view matrix
// stays. With only 3-D selected, the view is fitted and the annotations stay. With both, the box
// covers the selection and the selected annotations move along. With neither, the box covers
// everything and all applicable annotations move.
void CmdFitView::FitToScreen(ChemDoc* doc, Halcyne::TreeRoot* root, bool any3d, bool any2d)
{
    if (!any3d && any2d) {
        Point2d min2, max2;
        GetBoundingBox2d(doc, min2, max2, true);
        const Point2d middle((min2.GetX() + max2.GetX()) * 0.5, (min2.GetY() + max2.GetY()) * 0.5);
        ShiftVisible2d(root, middle);
        Halcyne::OrdCollection selected;
        root->GetSelectionSet(selected, Halcyne::Geometric2d::classType, Halcyne::TreeRoot::AllObjects);
        // A single selected annotation is centred without changing the zoom.
        if (selected.GetSize() > 1) {
            const double width = max2.GetX() - min2.GetX(), height = max2.GetY() - min2.GetY();
            doc->SetViewSize(FittedSize(width > height ? width : height));
        }
        return;
    }
    Point3d min, max;
    if (any3d && !any2d)
        GetBoundingBox3d(doc, min, max, true);
    else
        GetBoundingBox(doc, min, max, any3d && any2d);
    const Point3d middle = (min + max) * 0.5;
    // The box was measured through the view matrix, so its middle is in view coordinates and the
    // shift goes on the right. A box from x = 2 to 8 shifts by -5, and if that is its largest side
    // the view size becomes 11.
    doc->SetMatrix(doc->GetMatrix() * TranslationBy(middle * -1.0));
    doc->SetViewSize(FittedSize(LargestExtent(min, max)));
    if (any3d && !any2d)
        return;
    Halcyne::OrdCollection objects;
    if (any2d)
        root->GetSelectionSet(objects, Halcyne::Geometric2d::classType, Halcyne::TreeRoot::AllObjects);
    else
        root->GetApplicableObjects(objects, Halcyne::Geometric2d::classType);
    // The same middle is taken off the 2-D objects, which the matrix change above does not reach,
    // so they stay aligned with the model.
    Shift2d(objects, Point2d(middle.GetX(), middle.GetY()));
}

// CmdStereo

std::unique_ptr<CmdStereo> CmdStereo::Create(const char* text)
{
    // Null or any other text gives a command that turns stereo off, whereas a default-constructed
    // one turns it on.
    return std::make_unique<CmdStereo>(text != nullptr && Halcyne::cmdtext::EqualsNoCase(text, "true"));
}

std::unique_ptr<Command> CmdStereo::Copy() const
{
    return std::make_unique<CmdStereo>(*this);
}

bool CmdStereo::Do(ChemDoc* doc)
{
    if (doc == nullptr)
        return false;
    // Sets the state rather than toggling it, so running the command twice changes nothing more.
    doc->SetStereo(m_on);
    return true;
}

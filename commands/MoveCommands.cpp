// The commands that move selected objects.
#include "commands/MoveCommands.h"

#include "commands/CommandText.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/Geometric2d.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/surface/Annotation.h"

#include <cmath>

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Matrix4x4;
using Halcyne::Object;
using Halcyne::OrdCollection;
using Halcyne::Point2d;
using Halcyne::Point3d;
using Halcyne::TreeRoot;

// Moves the selected or referenced objects in place and lets the later steps of a drag fold into
// the first command. Each Do needs a document with a tree root and returns false without one.
// Rotation builds its transform in view space from the active objects' mean and then applies it to
// the same objects; translation picks a 3-D or 2-D shift per object and afterwards re-places
// nearby hydrogens; torsion turns the objects its stored references resolve to. Merge accepts only
// a command of its own kind and accumulates into the fields Do reads, so a single Do replays the
// whole sum.
CMD_IMPLEMENT_DYNAMIC(CmdRotateSelection, &Command::classCommand)
CMD_IMPLEMENT_DYNAMIC(CmdTranslateSelection, &Command::classCommand)
CMD_IMPLEMENT_DYNAMIC(CmdTorsion, &Command::classCommand)

namespace {

// Moving this many objects or more skips re-placing hydrogens.
constexpr int kHydrogenFollowLimit = 20;
constexpr double kShortestTorsionAxis = 1e-6;

// Builds one turn from three by multiplying on the right, where the leftmost factor acts first: x,
// then y, then z. The order matters because turns about different axes do not commute.
Matrix4x4 StepRotation(double x, double y, double z)
{
    Matrix4x4 rotation(Matrix4x4::IdentityMatrix), r;
    rotation *= r.SetRotation(Halcyne::XAxis, x);
    rotation *= r.SetRotation(Halcyne::YAxis, y);
    rotation *= r.SetRotation(Halcyne::ZAxis, z);
    return rotation;
}

// Re-places the hydrogens of a moved heavy atom and of its neighbours.
void FollowHydrogens(const OrdCollection& moved)
{
    // The count covers everything moved, not just atoms: 19 objects still get their hydrogens
    // re-placed, 20 do not.
    if (moved.GetSize() >= kHydrogenFollowLimit)
        return;
    const Halcyne::FilterType isMolecule(Halcyne::Molecule::classType);
    for (int i = 0; i < moved.GetSize(); ++i) {
        Object* o = moved.GetAt(i);
        if (!o->IsA(Halcyne::Atom::classType))
            continue;
        auto* atom = static_cast<Halcyne::Atom*>(o);
        // A hydrogen that was moved itself keeps the place it was dragged to; only heavy atoms
        // pull hydrogens after them.
        if (atom->GetAtomicNumber() == 1)
            continue;
        const Object* molecule = atom->FindAncestor(isMolecule);
        // With the whole molecule selected, its hydrogens do not need placing again relative to
        // their atoms.
        if (molecule != nullptr && molecule->IsSelected())
            continue;
        if (atom->GetNumHydrogens() > 0)
            atom->UpdateHydrogens(Halcyne::Atom::AllHydrogens, false);
        // A neighbour may have stayed put, but the bond to the moved atom now points elsewhere, so
        // the hydrogens around the neighbour have to be placed afresh too.
        for (int b = 0; b < atom->GetNumAttached(); ++b) {
            auto* neighbour = atom->GetAttached(b);
            if (neighbour != nullptr && neighbour->IsA(Halcyne::Atom::classType)) {
                auto* other = static_cast<Halcyne::Atom*>(neighbour);
                if (other->GetNumHydrogens() > 0)
                    other->UpdateHydrogens(Halcyne::Atom::AllHydrogens, false);
            }
        }
    }
}

} // namespace

// CmdRotateSelection

CmdRotateSelection::CmdRotateSelection(float x, float y, float z, bool flag)
    : m_x(x), m_y(y), m_z(z), m_flag(flag), m_rotation(StepRotation(x, y, z))
{
}

std::unique_ptr<CmdRotateSelection> CmdRotateSelection::Create(const char* text)
{
    // A std::string must not be built from a null pointer, so null text becomes an empty string.
    std::string rest = text != nullptr ? text : "";
    // Each call takes its word off the front of the text, so the three reads stay separate
    // statements; as arguments of one call their order would be unspecified and the axes could
    // swap.
    const double x = Halcyne::cmdtext::NextAngle(rest);
    const double y = Halcyne::cmdtext::NextAngle(rest);
    const double z = Halcyne::cmdtext::NextAngle(rest);
    return std::make_unique<CmdRotateSelection>(float(x), float(y), float(z), false);
}

std::unique_ptr<Command> CmdRotateSelection::Copy() const
{
    return std::make_unique<CmdRotateSelection>(*this);
}

// Multiplies onto m_transform instead of replacing it, so the caller has to reset it to identity
// first. The objects must all be Geometric, since the cast is unchecked.
void CmdRotateSelection::CreateTransform(ChemDoc* doc, const OrdCollection& objects, const Matrix4x4& rotation)
{
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (int i = 0; i < objects.GetSize(); ++i) {
        const Object* o = objects.GetAt(i);
        // Inactive objects neither move nor shift the centre: active ones at x = 1 and x = 3 with
        // an inactive one at x = 10 give a centre at x = 2.
        if (!o->IsActive())
            continue;
        const Point3d p = static_cast<const Halcyne::Geometric*>(o)->GetXYZ();
        sum[0] += p.GetX();
        sum[1] += p.GetY();
        sum[2] += p.GetZ();
        ++n;
    }
    // Without active objects the division is avoided by using the origin; RotateCollection then
    // has nothing to move.
    const Point3d mean = n > 0 ? Point3d(sum[0] / n, sum[1] / n, sum[2] / n) : Point3d(0, 0, 0);
    // The mean is in model coordinates, while the rotation is about the view's axes, so the centre
    // is carried into view space before the transform is put together.
    const Point3d centre = doc->GetMatrix().Transform(mean);
    Matrix4x4 toOrigin, back;
    toOrigin.SetTranslation(centre * -1.0);
    back.SetTranslation(centre);
    m_transform *= toOrigin;
    m_transform *= rotation;
    m_transform *= back;
}

bool CmdRotateSelection::RotateCollection(ChemDoc* doc, const OrdCollection& objects)
{
    const Matrix4x4& view = doc->GetMatrix();
    Matrix4x4 inverse = view;
    inverse.Invert();
    // Takes a point into view space, turns it there and brings it back, so the turn follows the
    // axes the user sees whatever the model's orientation.
    const Matrix4x4 applied = view * m_transform * inverse;
    for (int i = 0; i < objects.GetSize(); ++i) {
        Object* o = objects.GetAt(i);
        if (o->IsActive())
            static_cast<Halcyne::Geometric*>(o)->Transform(applied);
    }
    return true;
}

bool CmdRotateSelection::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    OrdCollection selection;
    root->GetSelectionSet(selection, Halcyne::Geometric::classType, TreeRoot::AllObjects);
    if (!selection.IsEmpty()) {
        // A repeated Do on the same command would otherwise stack its turn on the transform left
        // from the previous run.
        m_transform.SetIdentity();
        CreateTransform(doc, selection, m_rotation);
        return RotateCollection(doc, selection);
    }
    bool result = false;
    // With no Geometric object selected, every molecule found below the root turns about its own
    // centre; the result stays false when there is none.
    const OrdCollection molecules(Halcyne::DescendentIterator(root, Halcyne::Molecule::classType, false));
    for (int i = 0; i < molecules.GetSize(); ++i) {
        // Reset for each molecule, or the second would also receive the turn about the first one's
        // centre.
        m_transform.SetIdentity();
        const OrdCollection parts(Halcyne::DescendentIterator(molecules.GetAt(i), Halcyne::Geometric::classType, false));
        CreateTransform(doc, parts, m_rotation);
        result = RotateCollection(doc, parts);
    }
    return result;
}

bool CmdRotateSelection::Merge(const Command* next)
{
    if (next == nullptr || !next->IsKindOf(RUNTIME_CLASS(CmdRotateSelection)))
        return false;
    const auto* other = static_cast<const CmdRotateSelection*>(next);
    m_x += other->m_x;
    m_y += other->m_y;
    m_z += other->m_z;
    m_flag = other->m_flag;
    // Do uses this product, not the angle sums. Steps of 90 about x, 90 about y and -90 about x
    // sum to (0, 90, 0), yet together they turn about the z axis.
    m_rotation *= other->m_rotation;
    return true;
}

// CmdTranslateSelection

std::unique_ptr<CmdTranslateSelection> CmdTranslateSelection::Create(const char* text)
{
    std::string rest = text != nullptr ? text : "";
    const double x = Halcyne::cmdtext::NextReal(rest);
    const double y = Halcyne::cmdtext::NextReal(rest);
    const double z = Halcyne::cmdtext::NextReal(rest);
    return std::make_unique<CmdTranslateSelection>(float(x), float(y), float(z));
}

void CmdTranslateSelection::Set2DTranslation(const Point2d& shift, const Point2d& second, bool resizeTextBox)
{
    m_shift2d = shift;
    m_second = second;
    m_resizeTextBox = resizeTextBox;
}

std::unique_ptr<Command> CmdTranslateSelection::Copy() const
{
    return std::make_unique<CmdTranslateSelection>(*this);
}

bool CmdTranslateSelection::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    // Both kinds are gathered into one collection, so the loop below has to tell them apart before
    // casting.
    OrdCollection moved;
    root->GetSelectionSet(moved, Halcyne::Geometric::classType, TreeRoot::AllObjects);
    root->GetSelectionSet(moved, Halcyne::Geometric2d::classType, TreeRoot::AllObjects);
    for (int i = 0; i < moved.GetSize(); ++i) {
        Object* o = moved.GetAt(i);
        if (!o->IsActive())
            continue;
        // Text boxes resize with the 2-D x shift once they exist as a class of their own.
        if (o->IsA(Halcyne::Geometric2d::classType)) {
            static_cast<Halcyne::Geometric2d*>(o)->Translate(m_shift2d);
        } else if (o->IsA(Halcyne::ScreenAnnotation::classType) &&
                   !static_cast<Halcyne::ScreenAnnotation*>(o)->GetIsOldAnnotation()) {
            // A screen annotation not flagged as old is Geometric but follows the 2-D shift, with
            // its z left unchanged.
            static_cast<Halcyne::Geometric*>(o)->Translate(Point3d(m_shift2d.GetX(), m_shift2d.GetY(), 0));
        } else {
            static_cast<Halcyne::Geometric*>(o)->Translate(m_shift);
        }
    }
    // Runs after the loop so that hydrogens are placed against the final positions of all moved
    // atoms, not a half-moved set.
    FollowHydrogens(moved);
    return true;
}

bool CmdTranslateSelection::Merge(const Command* next)
{
    if (next == nullptr || !next->IsKindOf(RUNTIME_CLASS(CmdTranslateSelection)))
        return false;
    const auto* other = static_cast<const CmdTranslateSelection*>(next);
    // Shifts can simply be added, as their order does not matter: (1, 0, 0) then (0.5, 2, 0)
    // replays as (1.5, 2, 0).
    m_shift = m_shift + other->m_shift;
    m_shift2d = Point2d(m_shift2d.GetX() + other->m_shift2d.GetX(), m_shift2d.GetY() + other->m_shift2d.GetY());
    return true;
}

// CmdTorsion

std::unique_ptr<Command> CmdTorsion::Copy() const
{
    return std::make_unique<CmdTorsion>(*this);
}

bool CmdTorsion::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    // Nothing to turn still counts as success. The finite test keeps a NaN or infinite angle from
    // spreading into the coordinates, and a near-zero axis has no usable direction.
    if (m_angle == 0 || !std::isfinite(m_angle) || m_axis.Length() < kShortestTorsionAxis)
        return true;
    const Matrix4x4 rotation(m_axis, m_origin, m_angle);
    // Only the listed objects turn, with no hydrogen follow-up, so the list has to name everything
    // that should swing round the bond. References that no longer resolve are skipped.
    for (const Halcyne::OIV& reference : m_atoms) {
        Object* o = reference.GetObject(*root, Halcyne::Geometric::classType);
        if (o == nullptr)
            continue;
        auto* placed = static_cast<Halcyne::Geometric*>(o);
        placed->SetXYZ(rotation.Transform(placed->GetXYZ()));
    }
    return true;
}

bool CmdTorsion::Merge(const Command* next)
{
    if (next == nullptr || !next->IsKindOf(RUNTIME_CLASS(CmdTorsion)))
        return false;
    // Only the command type is checked, so the sum is meaningful just for steps about the same
    // axis and atoms. Steps of 30 and -30 merge to 0, and Do then moves nothing.
    m_angle += static_cast<const CmdTorsion*>(next)->m_angle;
    return true;
}

// CmdSurface, CmdIsosurfaceAddContour, CmdIsosurfaceCenter, CmdIsosurfaceExtents, CmdSetGrid.
#include "commands/SurfaceCommands.h"

#include "core/NComponentVolume.h"
#include "core/StringUtils.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/GasteigerCharge.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/surface/IsosurfaceObject.h"

#include <algorithm>
#include <array>
#include <cmath>

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::IsosurfaceObject;
using Halcyne::Object;
using Halcyne::OrdCollection;
using Halcyne::Point3d;
using Halcyne::TreeRoot;

namespace {

// Only the presence of this property on a molecule is tested, not its value; it spares the
// molecule a new charge calculation.
constexpr const char* kKeepChargesProperty = "KeepCharges";
constexpr const char* kNewSurfaceScheme = "Electrostatic Potential";

using IsoVec = std::array<double, 3>;
using IsoMat = std::array<std::array<double, 3>, 3>;

bool IsoSurfaceAtomShown(const Object* atom)
{
    return atom->IsVisible() && !atom->IsClipped();
}

bool IsoAllFinite(const IsoVec& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Row vector times matrix, as the cell matrices are used.
IsoVec IsoTimes(const IsoVec& p, const IsoMat& m)
{
    IsoVec r{};
    // Each row of the matrix is the image of one axis: p = (1, 0, 0) gives row 0. The cell matrix
    // therefore holds its edge vectors as rows.
    for (int j = 0; j < 3; ++j)
        r[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j];
    return r;
}

// The inverse by cofactors; false for a matrix that does not invert.
bool IsoInvert(const IsoMat& m, IsoMat& inverse)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // The test for finiteness is needed because NaN compares false with everything and would pass
    // the size test. The limit is absolute, so a very small cell counts as singular too.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Taking the indices in cyclic order gives each cofactor its sign without a separate
            // factor, and swapping i and j transposes the result. For i = 0, j = 1 the entry is
            // (m[2][1] * m[0][2] - m[2][2] * m[0][1]) / det.
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            inverse[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
        }
    // Dividing by a small determinant can still overflow, so the result is checked as well.
    return IsoAllFinite(inverse[0]) && IsoAllFinite(inverse[1]) && IsoAllFinite(inverse[2]);
}

// What snapping needs of a grid, in doubles: origin, spacings, interval and point counts,
// whole lengths, and for a skewed cell its matrix and inverse.
struct IsoGridFrame {
    IsoVec origin{}, spacing{}, lengths{};
    std::array<int, 3> intervals{}, points{};
    // These point into the volume's own coordinate arrays, so a frame must not outlive the grid it
    // was made from.
    const std::vector<float>* axis[3] = {nullptr, nullptr, nullptr};
    bool orthogonal = true;
    IsoMat cell{}, inverse{};
};

// False when the grid is empty or its skewed cell does not invert.
bool IsoMakeFrame(const Halcyne::NComponentVolume<float>& grid, IsoGridFrame& f)
{
    f.points = {grid.GetNumPointsX(), grid.GetNumPointsY(), grid.GetNumPointsZ()};
    f.intervals = {grid.GetNumIntervalsX(), grid.GetNumIntervalsY(), grid.GetNumIntervalsZ()};
    f.spacing = {grid.GetSpacingX(), grid.GetSpacingY(), grid.GetSpacingZ()};
    f.axis[0] = &grid.GetX();
    f.axis[1] = &grid.GetY();
    f.axis[2] = &grid.GetZ();
    for (int a = 0; a < 3; ++a) {
        f.origin[static_cast<std::size_t>(a)] = grid.GetOrigin()[a];
        const std::size_t n = static_cast<std::size_t>(f.points[static_cast<std::size_t>(a)]);
        // IsoGridPosition reads the axis arrays up to the last point without a check, so each must
        // hold at least that many entries. The spacing test is written as a negation so that NaN
        // fails it too.
        if (f.points[static_cast<std::size_t>(a)] <= 0 || f.axis[a]->size() < n || !(f.spacing[static_cast<std::size_t>(a)] > 0))
            return false;
        f.lengths[static_cast<std::size_t>(a)] = f.intervals[static_cast<std::size_t>(a)] * f.spacing[static_cast<std::size_t>(a)];
    }
    f.orthogonal = grid.IsOrthogonal();
    if (f.orthogonal)
        return true;
    // A skewed cell is worked in fractions of these lengths, which are divided by later. An
    // orthogonal grid has returned by now and may have an axis of zero length.
    for (double l : f.lengths)
        if (!(l > 0))
            return false;
    // The cell matrix: a along x, b in the xy plane.
    const double kDeg = std::acos(-1.0) / 180.0;
    const double ca = std::cos(grid.GetAlpha() * kDeg), cb = std::cos(grid.GetBeta() * kDeg);
    const double cg = std::cos(grid.GetGamma() * kDeg), sg = std::sin(grid.GetGamma() * kDeg);
    // The square of the volume of a cell with these angles and edges of 1. Three right angles give
    // 1; three of 150 degrees give 1 - 2.25 - 1.30 = -2.55, which means that no such cell exists,
    // and its root could not be taken below.
    const double volume2 = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    if (!(volume2 > 0) || sg == 0)
        return false;
    const double a = f.lengths[0], b = f.lengths[1], c = f.lengths[2];
    // The rows are the edges a, b and c. With alpha and beta at 90 and gamma at 120 degrees, b
    // becomes (-0.5b, 0.866b, 0) and c becomes (0, 0, c), since the root of 0.75 divided by the
    // sine is 1.
    f.cell = {{{a, 0, 0}, {b * cg, b * sg, 0}, {c * cb, c * (ca - cb * cg) / sg, c * std::sqrt(volume2) / sg}}};
    return IsoInvert(f.cell, f.inverse);
}

// The nearest grid point's indices, clamped to the grid before they become integers.
std::array<int, 3> IsoNearestIndices(const IsoGridFrame& f, const IsoVec& p)
{
    IsoVec raw{};
    if (f.orthogonal) {
        // Half a spacing is added so that the truncation below rounds to the nearest point. With
        // origin 0 and spacing 0.5, p = 1.3 gives (1.3 + 0.25) * 2 = 3.1, hence index 3, which
        // lies at 1.5.
        for (std::size_t a = 0; a < 3; ++a)
            raw[a] = (p[a] - f.origin[a] + f.spacing[a] / 2) * (1 / f.spacing[a]);
    } else {
        // In a skewed cell the point is first turned into fractions of the edges and then into
        // distances along them, which is the measure the origin is subtracted in. The 0.5 rounds
        // as above: 10 intervals and d = 0.26 give 3.1, hence index 3.
        IsoVec q = IsoTimes(p, f.inverse);
        for (std::size_t a = 0; a < 3; ++a) {
            q[a] *= f.lengths[a];
            const double d = (q[a] - f.origin[a]) / f.lengths[a];
            raw[a] = f.intervals[a] * d + 0.5;
        }
    }
    std::array<int, 3> index{};
    for (std::size_t a = 0; a < 3; ++a) {
        const double top = f.points[a] - 1;
        // Clamped while still a double, because converting a double outside the range of int is
        // undefined. On an axis of 11 points, 14.2 becomes 10 and -3 becomes 0; a value that is
        // not finite also becomes 0.
        const double v = std::isfinite(raw[a]) ? std::clamp(std::trunc(raw[a]), 0.0, top) : 0.0;
        index[a] = static_cast<int>(v);
    }
    return index;
}

// The grid point's model position.
IsoVec IsoGridPosition(const IsoGridFrame& f, const std::array<int, 3>& index)
{
    // The indices must lie within the grid, as those from IsoNearestIndices do; the arrays are
    // read unchecked.
    IsoVec v{};
    for (std::size_t a = 0; a < 3; ++a)
        v[a] = (*f.axis[a])[static_cast<std::size_t>(index[a])];
    if (f.orthogonal)
        return {v[0] + f.origin[0], v[1] + f.origin[1], v[2] + f.origin[2]};
    IsoVec frac{};
    // Undoes the skewed steps of IsoNearestIndices in reverse: the origin is added, the distances
    // become fractions of the edges, and the cell matrix turns these into a model position.
    for (std::size_t a = 0; a < 3; ++a)
        frac[a] = (v[a] + f.origin[a]) / f.lengths[a];
    return IsoTimes(frac, f.cell);
}

Point3d IsoToPoint(const IsoVec& v)
{
    return Point3d(v[0], v[1], v[2]);
}

bool IsoHasGrid(const IsosurfaceObject& isosurface)
{
    return isosurface.GetVolume().GetNumPoints() > 0;
}

} // namespace

// CmdSurface

std::unique_ptr<CmdSurface> CmdSurface::Create(const char*)
{
    return std::make_unique<CmdSurface>();
}

std::unique_ptr<Command> CmdSurface::Copy() const
{
    return std::unique_ptr<Command>(new CmdSurface(*this));
}

bool CmdSurface::DisplayWaitCursor(ChemDoc*) const
{
    return true;
}

bool CmdSurface::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr || !root->IsAnyVisible(Halcyne::FilterType(Halcyne::Atom3d::classType)))
        return false;
    // With nothing selected the command works on the whole document. A selection must include an
    // Atom3d, so one made up of other objects alone rules the command out.
    return !root->IsAnySelected() || root->IsAnySelected(Halcyne::FilterType(Halcyne::Atom3d::classType));
}

// Works with two lists: the atoms among the objects passed in, which the surface is made for, and
// the shown atoms of the whole document, which are handed over in either case. The first list, if
// there is one, decides where the surface hangs in the tree.
Halcyne::Monitor* CmdSurface::CreateMonitor(ChemDoc& doc, OrdCollection& objects) const
{
    TreeRoot* root = doc.GetTreeRoot();
    if (root == nullptr)
        return nullptr;
    OrdCollection captured;
    for (int i = 0; i < objects.GetSize(); ++i) {
        Object* o = objects.GetAt(i);
        if (o != nullptr && o->IsA(Halcyne::Atom::classType))
            captured.Add(o);
    }
    // Settled before hidden atoms are dropped from the list. If the passed atoms all turn out to
    // be hidden, the method returns null below and does not fall back to a surface over the whole
    // document.
    const bool withContext = !captured.IsEmpty();
    OrdCollection atoms;
    Halcyne::DescendentIterator it(root, Halcyne::Atom::classType, false);
    while (Object* atom = it.GetNext()) {
        if (IsoSurfaceAtomShown(atom))
            atoms.Add(atom);
    }
    Object* owner = nullptr;
    if (withContext) {
        OrdCollection shown;
        for (int i = 0; i < captured.GetSize(); ++i) {
            if (IsoSurfaceAtomShown(captured.GetAt(i)))
                shown.Add(captured.GetAt(i));
        }
        captured = shown;
        // Every captured atom hidden or clipped: there is nothing to hang the surface on.
        if (captured.IsEmpty())
            return nullptr;
        // The lowest node that holds the captured atoms, so the surface sits near what it
        // describes.
        owner = captured.FindCommonAncestor();
    } else {
        owner = atoms.IsEmpty() ? nullptr : atoms.FindCommonAncestor();
    }
    if (owner == nullptr || atoms.IsEmpty())
        return nullptr;
    // Raises the owner to its enclosing molecule where there is one: atoms of a single chain lead
    // to the chain and from there to its molecule. An ancestor shared by several molecules, with
    // no molecule above it, stays the owner.
    if (!owner->IsA(Halcyne::Molecule::classType)) {
        if (Object* molecule = owner->FindAncestor(Halcyne::FilterType(Halcyne::Molecule::classType)))
            owner = molecule;
    }
    Halcyne::DescendentIterator molecules(owner, Halcyne::Molecule::classType, true);
    while (Object* molecule = molecules.GetNext()) {
        // The potential colouring set below depends on atomic charges, so they are worked out
        // before the surface is made. The object is created just for what its construction does
        // and is gone at the end of the statement.
        if (!molecule->HasProperty(kKeepChargesProperty))
            Halcyne::GasteigerCharge charges(molecule, true);
    }
    auto* surface = withContext ? new Halcyne::SolidSurface(owner, atoms, captured)
                                : new Halcyne::SolidSurface(owner, atoms); // the owner's tree owns it
    surface->SetDisplayStyle(static_cast<int>(m_surfaceStyle));
    surface->SetColorScheme(kNewSurfaceScheme);
    surface->SetTransparent(false);
    return surface;
}

void CmdSurface::UpdateMonitor(ChemDoc&, Halcyne::Monitor&) const {}

// CmdIsosurfaceAddContour

std::unique_ptr<CmdIsosurfaceAddContour> CmdIsosurfaceAddContour::Create(const char* text)
{
    // Null means that no value was given and selects a contour at 1. Text that is no finite number
    // gives no command at all, so a mistyped value is not quietly replaced by the default.
    if (text == nullptr)
        return std::make_unique<CmdIsosurfaceAddContour>(1.0);
    double value = 0;
    if (!Halcyne::StringUtils::StringToReal(text, value) || !std::isfinite(value))
        return nullptr;
    return std::make_unique<CmdIsosurfaceAddContour>(value);
}

std::unique_ptr<Command> CmdIsosurfaceAddContour::Copy() const
{
    return std::make_unique<CmdIsosurfaceAddContour>(*this);
}

bool CmdIsosurfaceAddContour::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && root->GetNumSelected(IsosurfaceObject::classType, TreeRoot::AllObjects) == 1;
}

bool CmdIsosurfaceAddContour::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    OrdCollection selected;
    root->GetSelectionSet(selected, IsosurfaceObject::classType, TreeRoot::AllObjects);
    // Do does not rely on IsSuitable having been asked: with none or several selected it can't
    // tell which isosurface to contour.
    if (selected.GetSize() != 1)
        return false;
    auto* isosurface = static_cast<IsosurfaceObject*>(selected.GetAt(0));
    IsosurfaceObject* contour = isosurface->CreateContour(m_isovalue);
    // Still ahead of the selection change, so a contour that could not be made leaves the
    // selection as it was.
    if (contour == nullptr)
        return false;
    // Without a given colour, the contour keeps the one it came with from CreateContour.
    if (m_colorGiven)
        contour->SetColor(m_color);
    // Hands the selection from the source over to the new contour. The root is not cleared, so
    // other kinds of selected objects are not touched here.
    isosurface->UnSelect(false);
    contour->Select(true);
    return true;
}

// CmdIsosurfaceCenter

std::unique_ptr<CmdIsosurfaceCenter> CmdIsosurfaceCenter::Create(const char*)
{
    return std::make_unique<CmdIsosurfaceCenter>();
}

std::unique_ptr<Command> CmdIsosurfaceCenter::Copy() const
{
    return std::make_unique<CmdIsosurfaceCenter>(*this);
}

bool CmdIsosurfaceCenter::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    if (!root->HasDescendent(Halcyne::Atom::classType) || !root->HasDescendent(IsosurfaceObject::classType))
        return false;
    const bool relevantSelected = root->IsAnySelected(Halcyne::FilterType(Halcyne::Atom::classType)) ||
                                  root->IsAnySelected(Halcyne::FilterType(IsosurfaceObject::classType));
    // A selection counts against the command only when it holds neither an atom nor an isosurface;
    // an empty one is fine, since Do then takes the objects of the whole document.
    return !(root->IsAnySelected() && !relevantSelected);
}

bool CmdIsosurfaceCenter::Do(ChemDoc* doc)
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    if (m_sizeGiven && !(std::isfinite(m_size.GetX()) && std::isfinite(m_size.GetY()) && std::isfinite(m_size.GetZ())))
        return false;
    OrdCollection atoms;
    root->GetSelectionSet(atoms, Halcyne::Atom::classType, TreeRoot::AllObjects);
    // Atoms and isosurfaces each fall back to the whole document on their own. With a few atoms
    // and no isosurface selected, all the isosurfaces are centred on those few atoms.
    if (atoms.IsEmpty())
        atoms = OrdCollection(Halcyne::DescendentIterator(root, Halcyne::Atom::classType, false));
    // No atom gives no centre: nothing moves.
    if (atoms.IsEmpty())
        return true;
    OrdCollection isosurfaces;
    root->GetSelectionSet(isosurfaces, IsosurfaceObject::classType, TreeRoot::AllObjects);
    if (isosurfaces.IsEmpty())
        isosurfaces = OrdCollection(Halcyne::DescendentIterator(root, IsosurfaceObject::classType, false));
    // The bounds start inverted so that the first atom sets both. At least one atom is certain
    // here, as an empty list has returned above.
    Point3d low = Point3d::maximum, high = Point3d::minimum;
    for (int i = 0; i < atoms.GetSize(); ++i) {
        const Point3d p = static_cast<const Halcyne::Atom*>(atoms.GetAt(i))->GetXYZ();
        low.Minimum(p);
        high.Maximum(p);
    }
    // The middle of the box around the atoms and not their average: atoms at x = 0, 1 and 5 give
    // 2.5, where the average would be 2.
    const Point3d centre = low.MidPoint(high);
    for (int i = 0; i < isosurfaces.GetSize(); ++i)
        CenterExtent(*static_cast<IsosurfaceObject*>(isosurfaces.GetAt(i)), centre);
    return true;
}

void CmdIsosurfaceCenter::CenterExtent(IsosurfaceObject& isosurface, const Point3d& centre) const
{
    Point3d start, end;
    isosurface.GetDisplayExtent(start, end);
    if (!m_sizeGiven) {
        // Without a size the box only moves and does not snap to the grid. A box from 0 to 4 with
        // the centre at 5 has its middle at 2, moves by 3 and ends up from 3 to 7.
        const Point3d shift = centre - start.MidPoint(end);
        isosurface.SetDisplayExtent(start + shift, end + shift);
        return;
    }
    IsoGridFrame frame;
    // A given size needs the grid for snapping. Without points, or with a cell that can't be
    // inverted, the extent stays as it is.
    if (!IsoHasGrid(isosurface) || !IsoMakeFrame(isosurface.GetVolume(), frame))
        return;
    const IsoVec c{centre.GetX(), centre.GetY(), centre.GetZ()};
    const IsoVec half{m_size.GetX() * 0.5, m_size.GetY() * 0.5, m_size.GetZ() * 0.5};
    const IsoVec from{c[0] - half[0], c[1] - half[1], c[2] - half[2]};
    const IsoVec to{c[0] + half[0], c[1] + half[1], c[2] + half[2]};
    // Each corner goes to its nearest grid point, so the box can differ from the size asked for,
    // and it is cut off at the grid's edge. With points from 0 to 10 at spacing 1, a centre of 9
    // and a size of 4 ask for 7 to 11 and get 7 to 10.
    const IsoVec a = IsoGridPosition(frame, IsoNearestIndices(frame, from));
    const IsoVec b = IsoGridPosition(frame, IsoNearestIndices(frame, to));
    if (!IsoAllFinite(a) || !IsoAllFinite(b))
        return;
    isosurface.SetDisplayExtent(IsoToPoint(a), IsoToPoint(b));
}

// CmdIsosurfaceExtents

CmdIsosurfaceExtents::CmdIsosurfaceExtents(double x, double y, double z)
    : m_scale(true), m_size{std::fabs(x), std::fabs(y), std::fabs(z)}
{
}

std::unique_ptr<Command> CmdIsosurfaceExtents::Copy() const
{
    return std::make_unique<CmdIsosurfaceExtents>(*this);
}

const char* CmdIsosurfaceExtents::GetName() const
{
    return m_scale ? "Set Isosurface Extents" : "Reset Isosurface Extents";
}

bool CmdIsosurfaceExtents::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    OrdCollection applicable;
    return root != nullptr && root->GetApplicableObjects(applicable, IsosurfaceObject::classType) > 0;
}

// Resizes one axis about its middle by moving both ends by half the surplus h. From 2 to 10 with
// size 4, h is 2 and the range becomes 4 to 8; with size 12, h is -2 and it becomes 0 to 12. A
// reversed range keeps its direction.
void CmdIsosurfaceExtents::AdjustRange(double& start, double& end, double size)
{
    const double h = (std::fabs(start - end) - size) / 2;
    start = start >= end ? start - h : start + h;
    // Compares with the start that was just moved. This still gives the right direction because
    // the size is never negative, thanks to the absolute values taken in the constructor, so the
    // start can't pass the middle.
    end = start >= end ? end + h : end - h;
}

bool CmdIsosurfaceExtents::Do(ChemDoc* doc)
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    // The size matters only when scaling; a reset ignores it.
    if (m_scale && !(std::isfinite(m_size[0]) && std::isfinite(m_size[1]) && std::isfinite(m_size[2])))
        return false;
    OrdCollection isosurfaces;
    root->GetApplicableObjects(isosurfaces, IsosurfaceObject::classType);
    for (int i = 0; i < isosurfaces.GetSize(); ++i) {
        auto* isosurface = static_cast<IsosurfaceObject*>(isosurfaces.GetAt(i));
        // Without a grid there is no box to reset or resize.
        if (!IsoHasGrid(*isosurface))
            continue;
        if (!m_scale) {
            isosurface->ResetDisplayExtent();
            continue;
        }
        Point3d start, end;
        isosurface->GetDisplayExtent(start, end);
        double s[3] = {start.GetX(), start.GetY(), start.GetZ()};
        double e[3] = {end.GetX(), end.GetY(), end.GetZ()};
        // The axes are resized independently, and the new ends are not snapped to grid points as a
        // given size is in CmdIsosurfaceCenter.
        for (int a = 0; a < 3; ++a)
            AdjustRange(s[a], e[a], m_size[a]);
        isosurface->SetDisplayExtent(Point3d(s[0], s[1], s[2]), Point3d(e[0], e[1], e[2]));
    }
    return true;
}

// CmdSetGrid

std::unique_ptr<Command> CmdSetGrid::Copy() const
{
    return std::make_unique<CmdSetGrid>(*this);
}

bool CmdSetGrid::Do(ChemDoc* doc)
{
    return doc != nullptr && doc->GetTreeRoot() != nullptr;
}

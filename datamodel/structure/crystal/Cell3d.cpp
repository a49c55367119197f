// Cell3d: construction, the lattice parameters and their matrices, settings, user-visible
// properties and persistence.
#include "datamodel/structure/crystal/Cell3d.h"

#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/crystal/CrystalImageIndex.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/molecule/Atom.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Halcyne {

// Keeps the six lattice parameters and the cell matrices derived from them in step. The length and
// angle setters test their whole input, then store it, recompute the matrices and mark the cell
// dirty, which makes the next Build repeat its steps even for equal settings. The constructors
// that take a geometry run through the same setters on a default cell and attach it to the parent
// last. Reading writes the members directly, so both archive forms rely on FinishLoad to test the
// values, replace bad ones, recompute the matrices and start the build.
HALCYNE_IMPLEMENT_CLASS(Cell3d, Cell)

namespace {

constexpr double kCell3dEpsilon = CellUtil::kEpsilon;

bool LengthAtLeastEpsilon(double x)
{
    // Rejects infinity and NaN as well as short lengths; a length of exactly epsilon passes.
    return std::isfinite(x) && x >= kCell3dEpsilon;
}

// Only these orientations have a lattice matrix.
bool HasLatticeMatrix(int orientation)
{
    // This takes the unresolved value, so the default passes here and is turned into a real
    // orientation only in MakeTransforms.
    return orientation == CellUtil::OrientationDefault || orientation == CellUtil::OrientationCAlongZ ||
           orientation == CellUtil::OrientationAAlongX;
}

} // namespace

// Construction ----------------------------------------------------------------------------------

Cell3d::Cell3d() : Cell3d(static_cast<Object*>(nullptr)) {}

Cell3d::Cell3d(Object* parent) : Cell(parent)
{
    MakeTransforms();
    // Comes last so that a new cell starts clean whatever the steps before it did.
    SetDirty(false);
}

Cell3d::Cell3d(Object* parent, const double angles[3], const double lengths[3], std::unique_ptr<Symmetry> symmetry)
    : Cell3d(static_cast<Object*>(nullptr))
{
    // A null symmetry is tested first, so the geometry is not touched without one. Nothing is
    // thrown on failure: the caller has to look at the parent or the symmetry to notice it.
    if (symmetry != nullptr && AdoptGeometry(angles, lengths)) {
        SetSymmetry(std::move(symmetry));
        AttachTo(parent);
    }
}

Cell3d::Cell3d(Object* parent, const double angles[3], const double lengths[3], const std::string& groupName,
               const std::string& qualifier, int choice)
    : Cell3d(static_cast<Object*>(nullptr))
{
    // The group is loaded into a local object, so an unknown group or a refused geometry leaves
    // the cell without symmetry; the object then dies with this scope.
    auto symmetry = std::make_unique<Symmetry>();
    if (symmetry->LoadSpaceGroup(groupName, qualifier, choice) && AdoptGeometry(angles, lengths)) {
        SetSymmetry(std::move(symmetry));
        AttachTo(parent);
    }
}

Cell3d::Cell3d(Object* parent, const double angles[3], const double lengths[3], int groupNumber,
               const std::string& qualifier, int choice)
    : Cell3d(static_cast<Object*>(nullptr))
{
    auto symmetry = std::make_unique<Symmetry>();
    if (symmetry->LoadSpaceGroup(groupNumber, qualifier, choice) && AdoptGeometry(angles, lengths)) {
        SetSymmetry(std::move(symmetry));
        AttachTo(parent);
    }
}

Cell3d::Cell3d(Object* parent, const Point3d vectors[3], std::unique_ptr<Symmetry> symmetry)
    : Cell3d(static_cast<Object*>(nullptr))
{
    // Only the lengths and angles of the vectors survive, see AdoptVectors.
    if (symmetry != nullptr && AdoptVectors(vectors)) {
        SetSymmetry(std::move(symmetry));
        AttachTo(parent);
    }
}

Cell3d::Cell3d(Object* parent, const Point3d vectors[3], int groupNumber, const std::string& qualifier, int choice)
    : Cell3d(static_cast<Object*>(nullptr))
{
    auto symmetry = std::make_unique<Symmetry>();
    if (symmetry->LoadSpaceGroup(groupNumber, qualifier, choice) && AdoptVectors(vectors)) {
        SetSymmetry(std::move(symmetry));
        AttachTo(parent);
    }
}

Cell3d::Cell3d(const double angles[3], const double lengths[3], const std::string& groupName)
    : Cell3d(static_cast<Object*>(nullptr))
{
    auto symmetry = std::make_unique<Symmetry>();
    // This form takes no parent, so a failure shows only in the missing symmetry and the default
    // geometry.
    if (symmetry->LoadSpaceGroup(groupName, "", 1) && AdoptGeometry(angles, lengths))
        SetSymmetry(std::move(symmetry));
}

Cell3d::Cell3d(const Cell3d& other) : Cell(other)
{
    // The argument's type selects the Cell3d overload; the override that takes a Cell has an empty
    // body and would copy nothing.
    CopyStaticData(other);
}

Cell3d::~Cell3d() = default;

std::unique_ptr<Base> Cell3d::ShallowCopy() const
{
    // The copy constructor is protected, so std::make_unique could not reach it.
    return std::unique_ptr<Base>(new Cell3d(*this));
}

// Swaps the argument order: angles come first here, lengths first in SetGeometry.
bool Cell3d::AdoptGeometry(const double angles[3], const double lengths[3])
{
    return SetGeometry(lengths[0], lengths[1], lengths[2], angles[0], angles[1], angles[2]);
}

// Reduces the vectors to lengths and angles, and MakeTransforms then lays the lattice out in the
// cell's own orientation. Vectors that were rotated in space therefore do not come back unchanged
// from GetVectors. False when no geometry follows from the vectors or the setter refuses it.
bool Cell3d::AdoptVectors(const Point3d vectors[3])
{
    double angles[3], lengths[3];
    if (!CellUtil::GeometryFromVectors(vectors, angles, lengths))
        return false;
    return AdoptGeometry(angles, lengths);
}

void Cell3d::AttachTo(Object* parent)
{
    if (parent != nullptr)
        SetParent(parent);
}

void Cell3d::CopyStaticData(const Cell3d& other)
{
    // The call must name Cell: the override of this overload in Cell3d does nothing, so an
    // unqualified call would lose the base's data.
    Cell::CopyStaticData(static_cast<const Cell&>(other));
    std::copy(other.m_length, other.m_length + 3, m_length);
    std::copy(other.m_angle, other.m_angle + 3, m_angle);
    m_buildInfo = other.m_buildInfo;
}

// Lattice ---------------------------------------------------------------------------------------

void Cell3d::MakeTransforms()
{
    // Works from the stored members, so a setter must store its values before calling this. The
    // orientation is passed resolved, since the default value 0 names no axis setting of its own.
    Matrix3x3 columns;
    CellUtil::MakeCellMatrix(m_length[0], m_length[1], m_length[2], m_angle[0], m_angle[1], m_angle[2], columns,
                             GetOrientation(true));
    SetMatricesFromColumns(columns);
}

bool Cell3d::SetOrientation(int orientation)
{
    if (!HasLatticeMatrix(orientation))
        return false;
    // True means accepted, not changed: the matrices are recomputed only when
    // ChangeOrientationValue reports a change, but the answer is the same either way.
    if (ChangeOrientationValue(orientation))
        MakeTransforms();
    return true;
}

int Cell3d::GetOrientation(bool resolve) const
{
    return ResolveOrientation(resolve, CellUtil::OrientationAAlongX);
}

bool Cell3d::SetGeometry(const float lengths[3], const float angles[3])
{
    return SetGeometry(lengths[0], lengths[1], lengths[2], angles[0], angles[1], angles[2]);
}

bool Cell3d::SetGeometry(const double lengths[3], const double angles[3])
{
    return SetGeometry(lengths[0], lengths[1], lengths[2], angles[0], angles[1], angles[2]);
}

bool Cell3d::SetGeometry(double a, double b, double c, double alpha, double beta, double gamma)
{
    // All six values are tested before the first is stored, so lengths 12, 0, 12 leave the old a
    // in place too instead of a half-changed cell.
    if (!LengthAtLeastEpsilon(a) || !LengthAtLeastEpsilon(b) || !LengthAtLeastEpsilon(c) ||
        !CheckAngles(alpha, beta, gamma))
        return false;
    m_length[0] = a, m_length[1] = b, m_length[2] = c;
    m_angle[0] = alpha, m_angle[1] = beta, m_angle[2] = gamma;
    MakeTransforms();
    SetDirty(true);
    return true;
}

void Cell3d::GetVectors(Point3d& a, Point3d& b, Point3d& c) const
{
    // Positions are row vectors multiplied from the left, so (1, 0, 0) maps to row 0, which is a;
    // rows 1 and 2 give b and c in the same way.
    const Matrix3x3 m = GetFracToCart();
    a = Point3d(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2));
    b = Point3d(m.Get(1, 0), m.Get(1, 1), m.Get(1, 2));
    c = Point3d(m.Get(2, 0), m.Get(2, 1), m.Get(2, 2));
}

bool Cell3d::SetLengths(const float lengths[3])
{
    // Widening loses nothing, and the values then meet the stricter test of the double array form.
    const double wide[3] = {lengths[0], lengths[1], lengths[2]};
    return SetLengths(wide);
}

bool Cell3d::SetLengths(const double lengths[3])
{
    // Stricter than the three-value form below: a length of exactly epsilon is refused here and
    // accepted there.
    for (int i = 0; i < 3; ++i)
        if (!LengthAtLeastEpsilon(lengths[i]) || lengths[i] == kCell3dEpsilon)
            return false;
    return SetLengths(lengths[0], lengths[1], lengths[2]);
}

bool Cell3d::SetLengths(double a, double b, double c)
{
    if (!LengthAtLeastEpsilon(a) || !LengthAtLeastEpsilon(b) || !LengthAtLeastEpsilon(c))
        return false;
    m_length[0] = a, m_length[1] = b, m_length[2] = c;
    MakeTransforms();
    SetDirty(true);
    return true;
}

void Cell3d::GetLengths(double lengths[3]) const
{
    std::copy(m_length, m_length + 3, lengths);
}

void Cell3d::GetLengths(float* a, float* b, float* c) const
{
    *a = static_cast<float>(m_length[0]);
    *b = static_cast<float>(m_length[1]);
    *c = static_cast<float>(m_length[2]);
}

void Cell3d::GetLengths(double* a, double* b, double* c) const
{
    *a = m_length[0], *b = m_length[1], *c = m_length[2];
}

// The axis is used as an index without a test, so it must be 0, 1 or 2. The other two lengths are
// already valid and are not tested again.
bool Cell3d::SetOneLength(int axis, double value)
{
    if (!LengthAtLeastEpsilon(value))
        return false;
    m_length[axis] = value;
    MakeTransforms();
    SetDirty(true);
    return true;
}

bool Cell3d::SetA(double a)
{
    return SetOneLength(0, a);
}

bool Cell3d::SetB(double b)
{
    return SetOneLength(1, b);
}

bool Cell3d::SetC(double c)
{
    return SetOneLength(2, c);
}

bool Cell3d::SetAngles(const float angles[3])
{
    const double wide[3] = {angles[0], angles[1], angles[2]};
    return SetAngles(wide);
}

bool Cell3d::SetAngles(const double angles[3])
{
    if (!CheckAngles(angles[0], angles[1], angles[2]))
        return false;
    // Here too the array form is stricter than the three-value form: each angle must lie above
    // epsilon, not at it.
    for (int i = 0; i < 3; ++i)
        if (!(angles[i] > kCell3dEpsilon))
            return false;
    return SetAngles(angles[0], angles[1], angles[2]);
}

bool Cell3d::SetAngles(double alpha, double beta, double gamma)
{
    // The comparisons are negated as a group because a NaN makes each of them false; written as
    // "alpha < epsilon" the test would let it through.
    if (!(alpha >= kCell3dEpsilon && beta >= kCell3dEpsilon && gamma >= kCell3dEpsilon) || !CheckAngles(alpha, beta, gamma))
        return false;
    m_angle[0] = alpha, m_angle[1] = beta, m_angle[2] = gamma;
    MakeTransforms();
    SetDirty(true);
    return true;
}

void Cell3d::GetAngles(float* alpha, float* beta, float* gamma) const
{
    *alpha = static_cast<float>(m_angle[0]);
    *beta = static_cast<float>(m_angle[1]);
    *gamma = static_cast<float>(m_angle[2]);
}

void Cell3d::GetAngles(double angles[3]) const
{
    std::copy(m_angle, m_angle + 3, angles);
}

void Cell3d::GetAngles(double* alpha, double* beta, double* gamma) const
{
    *alpha = m_angle[0], *beta = m_angle[1], *gamma = m_angle[2];
}

// The new angle is tested together with the two that are held. To change several angles use one
// SetAngles call: going one by one fails if CheckAngles refuses a triple on the way, even when the
// final one would pass.
bool Cell3d::SetAlpha(double alpha)
{
    return SetAngles(alpha, m_angle[1], m_angle[2]);
}

bool Cell3d::SetBeta(double beta)
{
    return SetAngles(m_angle[0], beta, m_angle[2]);
}

bool Cell3d::SetGamma(double gamma)
{
    return SetAngles(m_angle[0], m_angle[1], gamma);
}

// Settings --------------------------------------------------------------------------------------

bool Cell3d::TileFits(const LatticeOffset& tile, std::size_t atoms)
{
    if (!tile.IsHigher(-1))
        return false;
    // The product is formed in 64 bits, since three components of 32767 give about 3.5 x 10^13
    // cells. A zero component gives no cells and fits.
    const int64_t cells = int64_t{tile.GetAt(0)} * tile.GetAt(1) * tile.GetAt(2);
    // No atoms count as one, so the tile alone is still bounded. For example 100 x 100 x 100 cells
    // are 10^6: with 10 atoms they make exactly 10^7 images and fit, with 11 they do not.
    return cells * static_cast<int64_t>(std::max<std::size_t>(std::min<std::size_t>(atoms, kMaxTileImages), 1)) <=
           kMaxTileImages;
}

bool Cell3d::SetTileSettings(const LatticeOffset& tile)
{
    // The atom count is not known yet, so one atom is assumed. Tile asks again with the real list
    // and leaves the crystal untiled if the images would be too many.
    if (!TileFits(tile, 1))
        return false;
    m_buildInfo.SetTile(tile);
    return true;
}

void Cell3d::CalcStickRadius()
{
    // Edges of 5, 8 and 12 give a radius of 0.05; the fourth value caps it at 100.
    const double shortest = std::min({m_length[0], m_length[1], m_length[2], 10000.0});
    SetStickRadius(static_cast<float>(0.01 * shortest));
}

bool Cell3d::AttachSpaceGroup(const std::string& name, const std::string& qualifier)
{
    // The symmetry made here stays with the cell even when the group cannot be loaded.
    if (GetSymmetry() == nullptr)
        SetSymmetry(std::make_unique<Symmetry>());
    const bool loaded = GetSymmetry()->LoadSpaceGroup(name, qualifier);
    // Without the dirty flag, Build with unchanged settings would return early and keep the images
    // of the old group.
    if (loaded)
        SetDirty(true);
    return loaded;
}

bool Cell3d::IsSpecialPositionPossible() const
{
    // Operator 0 is treated as the identity by the build, so a second one is needed before an atom
    // can coincide with its own image.
    return GetSymmetry() != nullptr && GetSymmetry()->GetNumSymmetryOps() >= 2 && HasDescendent(Atom::classType);
}

// Properties ------------------------------------------------------------------------------------

namespace {

std::string CellLengthText(double length)
{
    // Fixed decimals: a length of 10 reads "10.0000", and an angle of 90 below reads "90.00".
    return FormatText("%.4f", length);
}

std::string CellAngleText(double angle)
{
    return FormatText("%.2f", angle);
}

// The cell's parameters are shown read-only.
const ShownPropertyList<Cell3d> kCell3dShown{
    {"Length A", [](const Cell3d& c) { return CellLengthText(c.GetA()); }},
    {"Length B", [](const Cell3d& c) { return CellLengthText(c.GetB()); }},
    {"Length C", [](const Cell3d& c) { return CellLengthText(c.GetC()); }},
    {"Angle Alpha", [](const Cell3d& c) { return CellAngleText(c.GetAlpha()); }},
    {"Angle Beta", [](const Cell3d& c) { return CellAngleText(c.GetBeta()); }},
    {"Angle Gamma", [](const Cell3d& c) { return CellAngleText(c.GetGamma()); }},
    {"Space Group",
     [](const Cell3d& c) {
         const Symmetry* symmetry = c.GetSymmetry();
         // A cell without symmetry shows an empty text; the lines below dereference the pointer.
         if (symmetry == nullptr)
             return std::string();
         return FormatText("%d   (%s %s)", symmetry->GetTableNumber(), symmetry->GetName().c_str(),
                           symmetry->QualifierString(true).c_str());
     }},
};

} // namespace

std::string Cell3d::GetPropertyAsString(const std::string& name) const
{
    // The lambda hands names that are not in the cell's own list to the base class; the methods
    // below do the same.
    return kCell3dShown.Text(*this, name, [&] { return Cell::GetPropertyAsString(name); });
}

ObjectProperty Cell3d::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kCell3dShown.Describe(*this, name, [&] { return Cell::GetPropertyAsObjectProperty(name); });
}

int Cell3d::GetProperties(ObjectPropertyArray& properties) const
{
    Cell::GetProperties(properties);
    return kCell3dShown.List(*this, properties);
}

bool Cell3d::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kCell3dShown.Set(*this, name, value, [&] { return Cell::SetPropertyFromString(name, value); });
}

// Persistence -----------------------------------------------------------------------------------

const PropertyList<Cell3d> Cell3d::kProperties{NameMatch::IgnoreCase, {
    prop::Block("Cell3D PerDisplay", [](Cell3d& c, CArchive& ar) { c.m_perDisplay.Serialize(ar); },
          [](Cell3d& c, CArchive& ar) { c.m_perDisplay.Serialize(ar); }),
    // A stored tile is bounded before anything is built from it: a damaged one could ask for
    // billions of images.
    prop::Block("Cell3D BuildInfo", [](Cell3d& c, CArchive& ar) { c.m_buildInfo.Serialize(ar); },
          [](Cell3d& c, CArchive& ar) {
              c.m_buildInfo.Serialize(ar);
              if (!TileFits(c.m_buildInfo.GetTile(), 1))
                  throw CArchiveException(CArchiveException::generic, ar.m_strFileName);
          }),
    prop::Element<&Cell3d::m_length, 0>("Cell3d Length 0"),
    prop::Element<&Cell3d::m_length, 1>("Cell3d Length 1"),
    prop::Element<&Cell3d::m_length, 2>("Cell3d Length 2"),
    prop::Element<&Cell3d::m_angle, 0>("Cell3d Angle 0"),
    prop::Element<&Cell3d::m_angle, 1>("Cell3d Angle 1"),
    prop::Element<&Cell3d::m_angle, 2>("Cell3d Angle 2"),
}};

void Cell3d::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Cell::GetSetObjectProperties(archive); });
    // The crystal is rebuilt once the whole document has been read.
    if (archive.GetMethodType() == PropertyArchive::EndObject && archive.IsLoading())
        archive.FinishObject(this);
}

void Cell3d::FinishLoading(unsigned schema)
{
    // The base goes first because FinishLoad may run Build, which needs the symmetry and the atoms
    // below the cell.
    Cell::FinishLoading(schema);
    FinishLoad();
}

// Applies the setters' rules to values that were read straight into the members. The orientation
// is tested as stored, so the default value is valid.
bool Cell3d::ValidLoadedGeometry() const
{
    return LengthAtLeastEpsilon(m_length[0]) && LengthAtLeastEpsilon(m_length[1]) &&
           LengthAtLeastEpsilon(m_length[2]) && CheckAngles(m_angle[0], m_angle[1], m_angle[2]) &&
           HasLatticeMatrix(GetOrientationValue());
}

void Cell3d::FinishLoad()
{
    // Stored values that the setters would refuse give way to the defaults, and such a cell is
    // not built.
    bool valid = true;
    // One bad value resets the whole geometry: lengths -1, 5, 5 become 10, 10, 10, and the angles
    // and orientation go back to their defaults with them.
    if (!ValidLoadedGeometry()) {
        std::fill(m_length, m_length + 3, 10.0);
        std::fill(m_angle, m_angle + 3, 90.0);
        SetOrientationValue(CellUtil::OrientationDefault);
        valid = false;
    }
    // The tolerance sizes the grids of the build. A bad one discards all build settings, the tile
    // included; zero is allowed.
    const double tol = m_buildInfo.GetSameTol();
    if (!std::isfinite(tol) || tol < 0.0) {
        m_buildInfo = BuildInfo();
        valid = false;
    }
    // Needed in either case, as the matrices still belong to the values held before loading.
    MakeTransforms();
    // The settings passed are the ones already held, so Build does its work only if the cell is
    // dirty at this point.
    if (valid)
        Build(m_buildInfo);
}

void Cell3d::Serialize(CArchive& ar)
{
    Cell::Serialize(ar);
    if (ar.IsStoring()) {
        // The order written here is the format: the reading branch must take the same items in the
        // same order, after the base's part.
        m_perDisplay.Serialize(ar);
        m_buildInfo.Serialize(ar);
        for (double v : m_length)
            ar << v;
        for (double v : m_angle)
            ar << v;
        return;
    }
    const uint32_t schema = ar.GetObjectSchema();
    // Everything is read into locals and assigned at the end, so an exception on the way leaves
    // this class's members as they were.
    PerDisplay perDisplay;
    perDisplay.Serialize(ar);
    BuildInfo info;
    if (schema < 2 || schema == CArchive::unsetSchema) {
        // Before the build settings were stored: the packing method from the pack mode.
        const uint32_t mode = perDisplay.m_packMode;
        // Mode 0 keeps the asymmetric unit, mode 4 fills the unit cell, and any other value, such
        // as 2, gets the default packing. The remaining settings are fixed values, except the
        // tile, which comes from the display record.
        info.SetSymMethod(mode == 0 ? SymBuildAsymmetricOnly : (mode == 4 ? SymBuildUnitCell : SymBuildDefault));
        info.SetSameTol(0.001);
        info.SetProximityBonding(true);
        info.SetTile(perDisplay.GetTiling());
    } else {
        info.Serialize(ar);
    }
    // Covers both branches, since the tile of an old display record is as unchecked as a stored
    // one.
    if (!TileFits(info.GetTile(), 1))
        throw CArchiveException(CArchiveException::generic, ar.m_strFileName);
    double values[6];
    // Three lengths, then three angles, taken as they are; FinishLoad tests them once they are in
    // the members.
    for (double& v : values)
        ar >> v;
    m_perDisplay = perDisplay;
    m_buildInfo = info;
    std::copy(values, values + 3, m_length);
    std::copy(values + 3, values + 6, m_angle);
    FinishLoad();
}

} // namespace Halcyne

// Cell: construction and copying, symmetry ownership, the geometric tests on fractional
// positions, the atom lists of the crystal build and the bookkeeping of image atoms.
#include "datamodel/structure/crystal/Cell.h"

#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/ObjectStore.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/crystal/CellWalk.h"
#include "datamodel/structure/crystal/ReplicateAtom.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <iterator>
#include <type_traits>
#include <unordered_set>

namespace Halcyne {

// Places points relative to a lattice cell and looks after the image atoms below it. Points reach
// the tests as Cartesian or fractional and are brought to fractional form with m_cartToFrac, which
// SetMatricesFromColumns makes as the inverse of m_fracToCart; an offset found by InsideCell can
// go on to NormalizeOffset, which makes it a translation. The test loops run over
// GetDimensionality() axes, 0 in this class, so the limits take effect in derived cells. Images
// are tracked twice, as nodes in the tree and as bits of m_replicateHint. Neither way of loading
// restores the matrices or the clip.
HALCYNE_IMPLEMENT_CLASS(Cell, Object)

namespace {

// The kinds of image that ReplicateAtomsExist and RemoveReplicateAtoms take: 0 any,
// 1 symmetric, 2 periodic, 3 packed, 4 tiled.
bool IsImageOfKind(const ReplicateAtom& image, int kind)
{
    switch (kind) {
    case 0:
        return true;
    case 1:
        return image.IsSymmetric();
    case 2:
        return image.IsPeriodic();
    case 3:
        return image.IsPeriodicPacked();
    case 4:
        return image.IsPeriodicTiled();
    default:
        return false;
    }
}

// Deletes every bond of the images in the subtrees of the roots, each parent's bonds from its
// last child on: image bonds sit together behind a large parent's other children, and a
// deletion from the end moves none of them. Deleting the images afterwards finds no bonds.
void DeleteBondsBelow(const std::vector<Object*>& roots)
{
    // Group and index are noted before the first deletion, because deleting a bond can shift the
    // indexes of its siblings.
    struct Doomed {
        Bond* bond;
        std::size_t group; // the parent's place in the order parents were met
        int index;
    };
    // A bond between two doomed images is met once from each end; without this set it would be
    // deleted twice.
    std::unordered_set<const Bond*> seen;
    std::unordered_map<const TreeNode*, std::size_t> groups;
    std::vector<Doomed> doomed;
    for (Object* root : roots) {
        DescendentIterator it(root, ReplicateAtom::classType, true);
        while (Object* o = it.GetNext()) {
            const auto* image = static_cast<const ReplicateAtom*>(o);
            for (int b = 0; b < image->GetNumBonds(); ++b) {
                Bond* bond = image->GetBond(b);
                if (!seen.insert(bond).second)
                    continue;
                // emplace keeps the number of a parent met before, so parents met as A, B, A get
                // 0, 1, 0.
                const auto group = groups.emplace(bond->TreeNode::GetParent(), groups.size()).first->second;
                doomed.push_back(Doomed{bond, group, bond->GetIndex()});
            }
        }
    }
    // Sorting by group number rather than by parent address gives the same deletion order on every
    // run. Within a group, indexes 7, 9, 8 go as 9, 8, 7.
    std::sort(doomed.begin(), doomed.end(), [](const Doomed& x, const Doomed& y) {
        return x.group != y.group ? x.group < y.group : x.index > y.index;
    });
    for (const Doomed& d : doomed)
        RemoveNode(d.bond);
}

// floor(v) as a lattice step, limited to the 16-bit range (never converting NaN or infinity).
int CellFloorStep(double v)
{
    // floor rather than a cast: -0.25 belongs to cell -1, while truncation would give 0.
    const double f = std::floor(v);
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up here
    // and not in the cast below.
    if (!(f >= -32768.0))
        return std::isnan(f) ? 0 : -32768;
    return f <= 32767.0 ? static_cast<int>(f) : 32767;
}

// The non-negative remainder of o modulo n (n > 0).
int PositiveModulo(int o, int n)
{
    // The % operator takes the sign of the dividend: -1 % 3 is -1, and adding 3 gives 2.
    const int r = o % n;
    return r < 0 ? r + n : r;
}

} // namespace

Cell::Cell() : Cell(nullptr) {}

Cell::Cell(Object* parent) : Object(parent)
{
    SetClip(1.0, 1.0, 1.0);
    SetDisplayStyle(0);
    SetColor(Color::Grey());
    auto symmetry = std::make_unique<Symmetry>();
    // Space group 1 is loaded at once, so a new cell has a symmetry from the start; SetSymmetry
    // ignores null and cannot take it away again.
    symmetry->LoadSpaceGroup(1, "", 0);
    SetSymmetry(std::move(symmetry));
}

// The symmetry is copied as an object of its own, not shared, and the copy starts out not dirty.
// The qualified calls below run the Cell versions; a derived class copies its own fields in its
// own constructor.
Cell::Cell(const Cell& other) : Object(other)
{
    m_offset = Point3d();
    m_clip = Point3d();
    m_cartToFrac = Matrix3x3();
    m_fracToCart = Matrix3x3();
    Cell::CopyStaticData(other);
    Cell::CopySymmetryData(other);
    m_dirty = false;
}

Cell::~Cell() = default;

std::unique_ptr<Base> Cell::ShallowCopy() const
{
    // The copy constructor is protected, so std::make_unique could not call it; new works here
    // because this is a member.
    return std::unique_ptr<Base>(new Cell(*this));
}

void Cell::Display(DisplayList3D&) {}

void Cell::SetSymmetry(std::unique_ptr<Symmetry> symmetry)
{
    // Null is ignored, so a caller cannot leave the cell without a symmetry this way. When the
    // pointer is the one already held, two unique_ptrs own the same object, and the argument has
    // to let go of it or its destructor would delete the symmetry still in use.
    if (symmetry == nullptr || symmetry.get() == m_symmetry.get()) {
        (void)symmetry.release(); // the current one, already owned
        return;
    }
    // The back pointer is set before the move, after which the argument is null. The assignment
    // then deletes the former symmetry, so pointers obtained earlier from GetSymmetry become
    // invalid.
    symmetry->SetCell(this);
    m_symmetry = std::move(symmetry);
}

// Copies both matrices as they are, without inverting again. The symmetry and the dirty flag are
// not part of it; CopySymmetryData handles the symmetry.
void Cell::CopyStaticData(const Cell& other)
{
    m_specialPositionTol = other.m_specialPositionTol;
    m_offset = other.m_offset;
    m_orientation = other.m_orientation;
    m_clip = other.m_clip;
    m_cartToFrac = other.m_cartToFrac;
    m_fracToCart = other.m_fracToCart;
    m_periodicity = other.m_periodicity;
    m_replicateHint = other.m_replicateHint;
    m_networkHint = other.m_networkHint;
    m_auxDisplay = other.m_auxDisplay;
    m_stickRadius = other.m_stickRadius;
}

void Cell::CopySymmetryData(const Cell& other)
{
    // A source without a symmetry leaves this cell's own one in place.
    if (other.m_symmetry == nullptr)
        return;
    auto symmetry = std::make_unique<Symmetry>();
    *symmetry = *other.m_symmetry;
    // SetSymmetry points the copy at this cell, whatever cell the assignment above may have
    // carried over.
    SetSymmetry(std::move(symmetry));
}

// Points are multiplied as row vectors (point * matrix), so the cell vectors have to be the rows
// of m_fracToCart, hence the transpose: fractional (1, 0, 0) then maps to the first cell vector.
// The two matrices are set together here so that they stay inverse to each other, which needs cell
// vectors that are linearly independent.
void Cell::SetMatricesFromColumns(Matrix3x3 columns)
{
    m_fracToCart = columns.Transpose();
    m_cartToFrac = m_fracToCart;
    m_cartToFrac.Invert();
}

// Clipping region ---------------------------------------------------------------------------

void Cell::SetClip(double x, double y, double z)
{
    // Each axis is tested by itself, and NaN fails the test too: SetClip(2, 0, -1) on a clip of
    // (1, 1, 1) gives (2, 1, 1).
    if (x > 0.0)
        m_clip.SetX(x);
    if (y > 0.0)
        m_clip.SetY(y);
    if (z > 0.0)
        m_clip.SetZ(z);
}

void Cell::SetClip(const Point3d& clip)
{
    SetClip(clip.GetX(), clip.GetY(), clip.GetZ());
}

void Cell::SetClip(const LatticeOffset& clip)
{
    SetClip(clip.GetAt(0), clip.GetAt(1), clip.GetAt(2));
}

// Geometric tests ---------------------------------------------------------------------------

int Cell::OnCellEdge(const Point3d& point, bool isFractional) const
{
    return OnCellEdge(point, LatticeOffset(), isFractional);
}

int Cell::OnCellEdge(const Point3d& point, const std::vector<LatticeOffset>&) const
{
    return OnCellEdge(point, true);
}

// The offset is added before the test, so a point at 2.0 with offset -1 is tested as 1.0 and
// counts. In a cell with three axes a point of the unit cell gives 1 on a face, 2 on an edge and 3
// at a corner: (0, 0.5, 1) gives 2.
int Cell::OnCellEdge(const Point3d& point, const LatticeOffset& offset, bool isFractional) const
{
    const Point3d frac = Fractional(point, isFractional);
    int count = 0;
    for (int axis = 0; axis < GetDimensionality(); ++axis) {
        const double f = double{frac[axis]} + offset.GetAt(axis);
        if (std::fabs(1.0 - f) < kEpsilon || std::fabs(f) < kEpsilon)
            ++count;
    }
    return count;
}

// Both ends are widened by epsilon, so 0.0 and 1.0 are both inside. The overloads that return an
// offset treat the upper end differently.
bool Cell::InsideCell(const Point3d& point, bool isFractional, bool useClip) const
{
    const Point3d frac = Fractional(point, isFractional);
    const Point3d limit = Limit(useClip);
    for (int axis = 0; axis < GetDimensionality(); ++axis) {
        const double f = frac[axis];
        if (limit[axis] < f - kEpsilon || f + kEpsilon < 0.0)
            return false;
    }
    return true;
}

// Here the range is shifted, not widened: epsilon is added to the coordinate before both
// comparisons, so 0.0 is inside but 1.0 is outside with offset 1. Of two lattice-equivalent points
// on opposite faces just one is therefore inside. An offset is set only on an axis that fails:
// with a clip of 2 a coordinate of 1.5 keeps offset 0, while -0.25 gives -1 and 2.5 gives 2.
bool Cell::InsideCell(const Point3d& point, LatticeOffset& cellOffset, bool isFractional, bool useClip) const
{
    cellOffset.Clear();
    const Point3d frac = Fractional(point, isFractional);
    const Point3d limit = Limit(useClip);
    bool inside = true;
    for (int axis = 0; axis < GetDimensionality(); ++axis) {
        const double v = double{frac[axis]} + kEpsilon;
        if (v > limit[axis] || v < 0.0) {
            inside = false;
            cellOffset.SetAt(axis, CellFloorStep(v));
        }
    }
    return inside;
}

// Works like the overload above with tol in place of epsilon, and also marks the axes on which the
// point, once moved back by its offset, lies at the lower face. With tol 0.001 and limit 1 a
// coordinate of 0.9995 gives 1.0005, so it is outside with offset 1 and becomes -0.0005, which
// marks the edge.
bool Cell::InsideCell(const Point3d& point, LatticeOffset& cellOffset, LatticeOffset& edge, double tol,
                      bool isFractional, bool useClip) const
{
    cellOffset.Clear();
    edge.Clear();
    const Point3d frac = Fractional(point, isFractional);
    const Point3d limit = Limit(useClip);
    bool inside = true;
    const int dimensions = GetDimensionality(); // asked once: packing asks for every atom
    for (int axis = 0; axis < dimensions; ++axis) {
        const double f = frac[axis];
        const double v = tol + f;
        if (v > limit[axis] || v < 0.0) {
            inside = false;
            cellOffset.SetAt(axis, CellFloorStep(v));
        }
        // Needs the offset settled just above. With a clip of 2 a coordinate of 1.0 keeps offset
        // 0, so d is 1 and the inner cell boundary is not marked. Both bounds are strict, so a tol
        // of 0 marks nothing.
        const double d = f - cellOffset.GetAt(axis);
        if (-tol < d && d < tol)
            edge.SetAt(axis, 1);
    }
    return inside;
}

void Cell::NormalizeOffset(LatticeOffset& offset, bool useClip) const
{
    const int dimensions = GetDimensionality();
    // Without the clip every offset is negated: the depths are converted only for the clip.
    if (!useClip) {
        for (int axis = 0; axis < dimensions; ++axis)
            offset.SetAt(axis, -offset.GetAt(axis));
        return;
    }
    // The clip is turned into whole cells, since the wrapping below counts in cells.
    LatticeOffset depth;
    depth = m_clip;
    for (int axis = 0; axis < dimensions; ++axis) {
        // With a depth of 3, offset -1 has remainder 2 and becomes 2 - (-1) = 3, which moves cell
        // -1 to cell 2; offset 7 has remainder 1 and becomes -6, which moves cell 7 to cell 1.
        // Offset 0, which InsideCell gives for an axis that is inside, stays 0.
        const int o = offset.GetAt(axis);
        const int n = depth.GetAt(axis);
        // A region one cell deep or less has no further cell to wrap into, so the point goes
        // straight back to cell 0 as it does without the clip.
        if (n <= 1)
            offset.SetAt(axis, -o);
        else if (o < 0 || o >= n)
            offset.SetAt(axis, PositiveModulo(o, n) - o); // wraps into the region from any distance
    }
}

// Expects a inside the clipping region: only then does each crossing lie between 0 and 1 along the
// segment and is d not zero where it divides. The nearest crossing wins. From (0.5, 0.2) to (1.5,
// -0.6) with limit 1, x crosses at t = 0.5 and y at 0.25, so the cut is at (0.75, 0).
Point3d Cell::ClipVector(const Point3d& a, const Point3d& b, bool isFractional) const
{
    const Point3d fa = Fractional(a, isFractional);
    const Point3d fb = Fractional(b, isFractional);
    // The end point is already fractional here, but b itself is returned, in the coordinates the
    // caller used.
    if (InsideCell(fb, true, true))
        return b;
    const Point3d limit = Limit(true);
    // Starts beyond the end b, where t is 1, so that a crossing from a start inside the region
    // replaces it.
    double t = 1.1;
    for (int axis = 0; axis < GetDimensionality(); ++axis) {
        const double d = double{fb[axis]} - fa[axis];
        if (fb[axis] < 0.0)
            t = std::min(t, -fa[axis] / d);
        if (fb[axis] > limit[axis])
            t = std::min(t, (limit[axis] - fa[axis]) / d);
    }
    // All three components are interpolated, also those beyond the dimensionality, so in a surface
    // cell z stays on the segment.
    const Point3d cut(fa.GetX() + t * (double{fb.GetX()} - fa.GetX()), fa.GetY() + t * (double{fb.GetY()} - fa.GetY()),
                      fa.GetZ() + t * (double{fb.GetZ()} - fa.GetZ()));
    return isFractional ? cut : cut * m_fracToCart;
}

// Atoms of the crystal build ----------------------------------------------------------------

void Cell::CollectAtoms(BuildAtomMode mode, AtomDataArray& list, bool append, bool skipClipped) const
{
    if (!append)
        list.clear();
    const unsigned type = mode == AsymmetricAtoms ? Atom3d::classType
                          : mode == SymmetryAtoms ? ReplicateAtom::classType
                                                  : Atom::classType;
    ForEachBelowOfType(*this, type, [&](Object* o) {
        auto* atom = static_cast<Atom*>(o);
        // Periodic images are ReplicateAtoms as well, so the class filter alone does not keep them
        // out.
        if (mode == SymmetryAtoms && atom->IsPeriodic())
            return;
        if (skipClipped && atom->IsClipped())
            return;
        list.push_back(AtomData{atom, atom->GetXYZ() * m_cartToFrac});
    });
}

void Cell::SetupBuilderAtoms(BuildAtomMode mode, AtomDataArray& list, bool append) const
{
    CollectAtoms(mode, list, append, false);
}

void Cell::SetupDisplayAtoms(BuildAtomMode mode, AtomDataArray& list, bool append) const
{
    CollectAtoms(mode, list, append, true);
}

// Image atoms -------------------------------------------------------------------------------

bool Cell::ReplicateAtomsExist(int kind) const
{
    // Turns away unknown kinds before the tree is walked. The walk looks at the images themselves,
    // unlike the overload for a hint bit, and stops at the first match.
    if (kind < 0 || kind > 4)
        return false;
    DescendentIterator it(this, ReplicateAtom::classType, false);
    while (Object* o = it.GetNext())
        if (IsImageOfKind(*static_cast<const ReplicateAtom*>(o), kind))
            return true;
    return false;
}

// Works in three passes: note the object ids, delete the bonds of the doomed images, then delete
// the images. Kinds 0 and 1 start from the own atoms and drop the images below them; kinds 3 and 4
// test each image in the tree. Other kinds delete nothing and return false.
bool Cell::RemoveReplicateAtoms(int kind)
{
    const bool onOwnAtoms = kind == 0 || kind == 1;
    // Below the cell only packed and tiled images go themselves.
    const bool imagesGo = kind == 3 || kind == 4;
    std::vector<uint32_t> oids;
    DescendentIterator it(this, onOwnAtoms ? Atom3d::classType : ReplicateAtom::classType, false);
    while (Object* o = it.GetNext())
        oids.push_back(o->GetOID());
    if (oids.empty())
        return false;

    // The images that go, for deleting their bonds first.
    std::vector<Object*> doomed;
    for (uint32_t oid : oids) {
        // No null test is needed in this pass, because nothing has been deleted since the ids were
        // collected.
        auto* object = static_cast<Object*>(Base::GetObject(oid));
        if (onOwnAtoms) {
            // Looking at the direct children is enough: DeleteBondsBelow goes through the whole
            // subtree of each one.
            ChildIterator children(object, ReplicateAtom::classType, false);
            while (Object* c = children.GetNext())
                if (IsImageOfKind(*static_cast<ReplicateAtom*>(c), kind))
                    doomed.push_back(c);
        } else if (imagesGo && IsImageOfKind(*static_cast<const ReplicateAtom*>(object), kind)) {
            doomed.push_back(object);
        }
    }
    DeleteBondsBelow(doomed);

    bool removed = false;
    for (uint32_t oid : oids) {
        // Deleting an image deletes the images below it: look every object up again.
        Base* object = Base::GetObject(oid);
        if (object == nullptr)
            continue;
        if (onOwnAtoms) {
            auto* atom = static_cast<Atom3d*>(object);
            // The |= operator evaluates its right side every time. Rewritten with ||, the periodic
            // removal would be skipped once a symmetry image had gone.
            removed |= ReplicateAtom::RemoveAllSymmetryChildren(atom);
            if (kind == 0)
                removed |= ReplicateAtom::RemoveAllPeriodicChildren(atom);
        } else if (imagesGo && IsImageOfKind(*static_cast<ReplicateAtom*>(object), kind)) {
            RemoveNode(static_cast<ReplicateAtom*>(object));
            removed = true;
        }
    }
    // A hint bit says that images of its kind exist: clear the kind's bits once they are gone.
    if (removed) {
        // Kind numbers and bit values do not match: kind 3 goes with PackedPeriodicImagesMade,
        // which is 4, and kind 4 with PeriodicImagesMade, which is 2.
        switch (kind) {
        case 0:
            ClearReplicateHint(SymmetryImagesMade | PeriodicImagesMade | PackedPeriodicImagesMade);
            break;
        case 1:
            ClearReplicateHint(SymmetryImagesMade);
            break;
        case 3:
            ClearReplicateHint(PackedPeriodicImagesMade);
            break;
        case 4:
            ClearReplicateHint(PeriodicImagesMade);
            break;
        default:
            break;
        }
    }
    return removed;
}

void Cell::Refresh(bool rebuild)
{
    if (m_symmetry == nullptr || !HasDescendent(ReplicateAtom::classType))
        return;
    const Matrix3x3 toCart = m_fracToCart;
    const Matrix3x3 toFrac = m_cartToFrac;
    // The atoms are gathered first because a rebuild deletes and adds nodes in the tree that the
    // iterator is walking.
    std::vector<Atom3d*> atoms;
    DescendentIterator it(this, Atom3d::classType, false);
    while (Object* o = it.GetNext())
        atoms.push_back(static_cast<Atom3d*>(o));
    for (Atom3d* atom : atoms) {
        // A rebuild replaces the symmetry images by new objects, so pointers to the former images
        // must not be kept across this call.
        if (rebuild) {
            ReplicateAtom::RemoveAllSymmetryChildren(atom);
            ReplicateAtom::ConstructSymmetryAtoms(atom, this, toCart, toFrac, *m_symmetry);
        } else {
            ReplicateAtom::UpdateCoords(atom, this, toCart, toFrac, m_symmetry.get());
        }
    }
}

// Takes the Cartesian-to-fractional matrix from before the change, while m_fracToCart must already
// be the new one, so call it after the cell's matrices are remade. Fractional positions are
// preserved: when a 10 long axis becomes 20 long, an atom at x = 5 has fraction 0.5 and moves to
// 10.
void Cell::UpdateASU(const Matrix3x3& toFrac)
{
    std::vector<Atom3d*> atoms;
    DescendentIterator it(this, Atom3d::classType, false);
    while (Object* o = it.GetNext())
        atoms.push_back(static_cast<Atom3d*>(o));
    if (atoms.empty())
        return;
    const bool withImages = HasDescendent(ReplicateAtom::classType);
    for (Atom3d* atom : atoms) {
        // The own atom gets its new position before its images are updated.
        atom->SetXYZ(atom->GetXYZ() * toFrac * m_fracToCart);
        if (withImages)
            ReplicateAtom::UpdateCoords(atom, this);
    }
}

} // namespace Halcyne

// Persistence ---------------------------------------------------------------------------------------

namespace Halcyne {

namespace {

// The space group is stored as an object of its own, through its class's stored forms.
template <typename S>
Base* AsStoredObject(S* symmetry)
{
    // The test is made at compile time, and the branch not taken is dropped because this is a
    // template, so it compiles whether or not Symmetry derives from Base. Without that base a null
    // object is stored.
    if constexpr (std::is_base_of_v<Base, S>)
        return symmetry;
    else
        return nullptr;
}

// Hands the loaded symmetry over to the caller. The result is null when the archive holds no
// object or one of another class; the class test has to come before the cast.
template <typename S = Symmetry>
std::unique_ptr<S> ClaimStoredSymmetry(PropertyArchive& archive)
{
    if constexpr (std::is_base_of_v<Base, S>) {
        Base* object = archive.GetObjectValue();
        if (object != nullptr && object->IsA(S::classType))
            return archive.ClaimLoaded(static_cast<S*>(object));
    }
    return nullptr;
}

template <typename S>
bool SymmetryHasArchiveForm(S& symmetry)
{
    // True when the type has a Serialize taking a CArchive, decided at compile time. Serialize
    // uses the answer for the flag it writes ahead of the symmetry.
    return requires(CArchive& ar) { symmetry.Serialize(ar); };
}

template <typename S>
void SerializeSymmetry(S& symmetry, CArchive& ar)
{
    if constexpr (requires { symmetry.Serialize(ar); })
        symmetry.Serialize(ar);
}

} // namespace

// The names are the keys under which the values are stored, so renaming one cuts the link to
// documents already written.
const PropertyList<Cell> Cell::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&Cell::m_specialPositionTol>("Special Tol"),
    prop::Block("Cell Offset",
          [](const Cell& c, CArchive& ar) {
              // Works on a copy, since the cell is const here and the same Serialize call also
              // reads.
              Point3d offset = c.m_offset;
              offset.Serialize(ar);
          },
          [](Cell& c, CArchive& ar) {
              Point3d offset;
              offset.Serialize(ar);
              c.m_offset = offset;
          }),
    prop::Field<&Cell::m_stickRadius>("Cell Stick Radius"),
    prop::Field<&Cell::m_replicateHint>("Cell Replicate Hint"),
    prop::Field<&Cell::m_auxDisplay>("Cell AuxDisplay", Storage::LongKind),
    prop::Field<&Cell::m_networkHint>("Cell Network Hint", Storage::LongKind),
    prop::Field<&Cell::m_orientation>("Cell Orientation"),
    prop::Field<&Cell::m_periodicity>("Cell Periodicity"),
    prop::Custom(
        "Cell Symmetry",
        [](Cell& c, PropertyArchive& archive, const std::string& cls, const std::string& name) {
            StoreProperty(archive, cls, name, PropertyStorageObject(AsStoredObject(c.m_symmetry.get())));
        },
        [](Cell& c, PropertyArchive& archive) {
            // Assigned directly rather than through SetSymmetry, so the back pointer is still
            // missing; GetSetObjectProperties sets it at EndObject. If nothing is claimed, the
            // member stays empty until then.
            if (auto owned = ClaimStoredSymmetry(archive))
                c.m_symmetry = std::move(owned);
        }),
}};

void Cell::GetSetObjectProperties(PropertyArchive& archive)
{
    const PropertyArchive::MethodType method = archive.GetMethodType();
    kProperties.Visit(*this, archive, [&] { Object::GetSetObjectProperties(archive); });
    if (!archive.IsLoading())
        return;
    if (method == PropertyArchive::BeginObject) {
        // The stored symmetry replaces the constructor's one.
        m_symmetry.reset();
    } else if (method == PropertyArchive::EndObject) {
        // A document without a symmetry gives the cell P1, so that a cell always has one.
        if (m_symmetry == nullptr) {
            auto symmetry = std::make_unique<Symmetry>();
            symmetry->LoadSpaceGroup(1, "", 0);
            m_symmetry = std::move(symmetry);
        }
        // Needed for a loaded symmetry as well as for the default one, as neither has been given
        // its cell yet.
        m_symmetry->SetCell(this);
    }
}

// The order of the values is the stored format, so both branches must list them alike.
void Cell::Serialize(CArchive& ar)
{
    Object::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_specialPositionTol;
        m_offset.Serialize(ar);
        ar << m_stickRadius << m_replicateHint << m_auxDisplay << m_networkHint << m_orientation << m_periodicity;
        const bool withSymmetry = m_symmetry != nullptr && SymmetryHasArchiveForm(*m_symmetry);
        // The flag tells the reader whether symmetry data follows.
        ar << static_cast<int32_t>(withSymmetry ? 1 : 0);
        if (withSymmetry)
            SerializeSymmetry(*m_symmetry, ar);
        return;
    }
    const uint32_t schema = ar.GetObjectSchema();
    // Values are read into locals and assigned at the end, so an exception while reading leaves
    // these fields as they were. A schema without the network hint leaves it 0.
    double tol = 0.0;
    Point3d offset;
    float stickRadius = 0.0f;
    uint32_t hint = 0;
    int32_t aux = 0, network = 0, orientation = 0, periodicity = 0, hasSymmetry = 0;
    ar >> tol;
    offset.Serialize(ar);
    ar >> stickRadius >> hint >> aux;
    // Class schema 1 (or none) has no network hint.
    if (schema != 1 && schema != CArchive::unsetSchema)
        ar >> network;
    ar >> orientation >> periodicity >> hasSymmetry;
    // With any other flag value the cell keeps the symmetry it already has.
    if (hasSymmetry == 1) {
        auto symmetry = std::make_unique<Symmetry>();
        // The flag promises symmetry data that cannot be read, and its length is unknown, so it
        // cannot be skipped either; loading stops with an exception.
        if (!SymmetryHasArchiveForm(*symmetry))
            AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
        SerializeSymmetry(*symmetry, ar);
        SetSymmetry(std::move(symmetry));
    }
    m_specialPositionTol = tol;
    m_offset = offset;
    m_stickRadius = stickRadius;
    m_replicateHint = hint;
    m_auxDisplay = aux;
    m_networkHint = network;
    m_orientation = orientation;
    m_periodicity = periodicity;
}

} // namespace Halcyne

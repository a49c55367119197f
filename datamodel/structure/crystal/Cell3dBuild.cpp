// Cell3d crystal building: merging repeated own atoms, applying the space group, copying bonds
// onto the images and across the cell faces, bonding by distance, packing into the unit cell
// and tiling. Every coincidence and distance search goes through a grid; images are found
// through an index of the running build.
#include "datamodel/structure/crystal/Cell3d.h"

#include "core/NeighborList.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/OidSlots.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/crystal/CrystalBuildGeometry.h"
#include "datamodel/structure/crystal/CrystalImageIndex.h"
#include "datamodel/structure/crystal/ImageHybridizationMemo.h"
#include "datamodel/structure/crystal/ReplicateAtom.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/crystal/SymmetryOp.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/BondingPairs.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Halcyne {

namespace G = CrystalBuildGeometry;

namespace {

constexpr int kBuildGridBuckets = 1003;

// A fractional position farther than this from the home cell (or one that is not a number) has
// no lattice offset: such an atom takes no part in a build.
constexpr double kMaxBuildFraction = 16000.0;

bool Buildable(const Point3d& frac)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(frac[axis]) < kMaxBuildFraction))
            return false;
    return true;
}

void DropUnbuildable(Cell::AtomDataArray& list)
{
    list.erase(std::remove_if(list.begin(), list.end(), [](const Cell::AtomData& e) { return !Buildable(e.frac); }),
               list.end());
}

Point3d MovedByOffset(const Point3d& frac, const LatticeOffset& offset)
{
    return Point3d(double{frac.GetX()} + offset.GetAt(0), double{frac.GetY()} + offset.GetAt(1),
                   double{frac.GetZ()} + offset.GetAt(2));
}

Point3d MappedByOperator(const SymmetryOp& op, const Point3d& frac)
{
    Point3d out;
    op.Transform(frac, out);
    return out;
}

// A bond's local identifier, identifier x 1000 + i, wrapping like 32-bit unsigned arithmetic.
int BuildBondId(int id, int i)
{
    return static_cast<int>(static_cast<uint32_t>(id) * 1000u + static_cast<uint32_t>(i));
}

void CopyBondLooks(Bond& bond, const Bond& from)
{
    bond.SetType(from.GetType());
    bond.SetOrder(from.GetOrder());
    bond.SetDisplayStyle(from.GetDisplayStyle());
    bond.SetIsInRing(from.IsInRing());
}

// The image index lives for one Build or BuildDisplay.
class ImageIndexScope {
public:
    ImageIndexScope(std::unique_ptr<CrystalImageIndex>& slot, const Object& cell) : m_slot(slot)
    {
        if (m_slot == nullptr) {
            m_slot = std::make_unique<CrystalImageIndex>(cell);
            m_owner = true;
        }
    }
    ~ImageIndexScope()
    {
        if (m_owner)
            m_slot.reset();
    }
    ImageIndexScope(const ImageIndexScope&) = delete;
    ImageIndexScope& operator=(const ImageIndexScope&) = delete;

private:
    std::unique_ptr<CrystalImageIndex>& m_slot;
    bool m_owner = false;
};

} // namespace

// Build, BuildDisplay, Unbuild --------------------------------------------------------------------

void Cell3d::FillBuildList(AtomDataArray& list, bool withSymmetryImages) const
{
    SetupBuilderAtoms(AsymmetricAtoms, list, false);
    if (withSymmetryImages)
        SetupBuilderAtoms(SymmetryAtoms, list, true);
    DropUnbuildable(list);
}

bool Cell3d::Build(BuildInfo info)
{
    // The tolerance sizes the grids of the build.
    if (!std::isfinite(info.GetSameTol()) || info.GetSameTol() < 0.0 || !TileFits(info.GetTile(), 1))
        return false;
    const bool dirty = IsDirty();
    if (info == m_buildInfo && !dirty)
        return false;
    const bool rebuild = info.GetProximityBonding() != m_buildInfo.GetProximityBonding() ||
                         info.GetSameTol() != m_buildInfo.GetSameTol() || dirty;
    m_buildInfo = info;
    SetSpecialPositionTol(info.GetSameTol());

    if (rebuild)
        Unbuild();
    ImageIndexScope scope(m_images, *this);
    if (rebuild) {
        AtomDataArray list;
        FillBuildList(list, false);
        if (list.empty())
            return false;
        if (DoTranslationalOverSpecified(list))
            FillBuildList(list, false);
        DoSymmetry(list);
        FillBuildList(list, true);
        if (DoSymmetryBonds(list))
            FillBuildList(list, true);
        if (info.GetProximityBonding()) {
            DoProximityBonds(list);
            FillBuildList(list, true);
        }
    }
    BuildDisplay(info);
    SetDirty(false);
    return true;
}

bool Cell3d::BuildDisplay(BuildInfo info)
{
    m_buildInfo = info;
    ImageIndexScope scope(m_images, *this);
    AtomDataArray list;
    SetupBuilderAtoms(AllAtoms, list, false);
    for (AtomData& e : list)
        e.atom->SetClipped(e.atom->IsPeriodic());
    SetupDisplayAtoms(AllAtoms, list, false);
    DropUnbuildable(list);
    ImageHybridizationMemo memo;
    if (Pack(list)) {
        SetupDisplayAtoms(AllAtoms, list, false);
        DropUnbuildable(list);
    }
    Tile(list);
    RemoveUnbondedHiddenImages();
    SetDirty(false);
    return true;
}

void Cell3d::RemoveUnbondedHiddenImages()
{
    // Such an image shows nothing and joins nothing (an operator that maps an atom on a special
    // position onto itself a cell away makes one, and packing or a smaller tile hides shown
    // ones), yet it would go into saved documents and through rings and charges. A later step
    // that needs it makes it again. The image index is not asked again after this.
    std::vector<TreeNode*> unbonded;
    DescendentIterator it(this, ReplicateAtom::classType, false);
    while (Object* o = it.GetNext()) {
        auto* image = static_cast<ReplicateAtom*>(o);
        if (image->IsPeriodic() && image->IsClipped() && image->GetNumBonds() == 0 && image->GetNumChildren() == 0)
            unbonded.push_back(image);
    }
    if (!unbonded.empty())
        TreeNode::RemoveNodes(unbonded);
}

bool Cell3d::Unbuild()
{
    SetClip(1.0, 1.0, 1.0);
    const bool removed = RemoveReplicateAtoms(0);
    DescendentIterator it(this, Atom::classType, false);
    while (Object* o = it.GetNext()) {
        auto* atom = static_cast<Atom*>(o);
        if (!atom->IsSymmetric() && !atom->IsPeriodic())
            atom->SetClipped(false);
    }
    ClearReplicateHint(0xFF);
    return removed;
}

// Merging own atoms -------------------------------------------------------------------------------

bool Cell3d::DoTranslationalOverSpecified(AtomDataArray& list)
{
    std::vector<Point3d> frac(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        frac[i] = list[i].frac;
    const std::vector<uint8_t> repeated = G::FindRepeatedAtoms(frac, GetFracToCart(), GetSpecialPositionTol());
    bool deleted = false;
    // Last first, so that each deletion leaves the end of its parent's children.
    for (std::size_t i = list.size(); i-- > 0;) {
        if (repeated[i]) {
            RemoveNode(list[i].atom);
            list[i].atom = nullptr;
            deleted = true;
        }
    }
    return deleted;
}

// Applying the space group ------------------------------------------------------------------------

Atom* Cell3d::DeriveSymmetryAtom(Atom* atom, int op, const Point3d& position)
{
    if (ReplicateAtom* existing = m_images->FindSymmetryAtom(atom, static_cast<int16_t>(op)))
        return existing;
    auto image = std::make_unique<ReplicateAtom>();
    if (!image->MakeSymmetric(atom, op, this, position, LatticeOffset()))
        return nullptr;
    ReplicateAtom* made = image.release(); // the atom owns it now
    m_images->Add(made);
    return made;
}

bool Cell3d::DoSymmetry(AtomDataArray& list)
{
    const Symmetry* symmetry = GetSymmetry();
    const int count = symmetry != nullptr ? symmetry->GetNumSymmetryOps() : 0;
    if (count == 0)
        return true;
    const double tol = GetSpecialPositionTol();
    const Matrix3x3 toCart = GetFracToCart();
    const Matrix3x3 toFrac = GetCartToFrac();

    // The images of every atom handled so far: an own atom that lies on one of them repeats
    // an earlier atom and is deleted.
    G::PeriodicPointSet placed(toCart, toFrac, tol);
    std::vector<Point3d> images(count);
    std::vector<int> earlier;
    std::vector<LatticeOffset> offsets;
    for (AtomData& entry : list) {
        Atom* atom = entry.atom;
        if (atom == nullptr)
            continue;
        const Point3d& p = entry.frac;
        if (placed.FindFirst(G::Wrap(p)) >= 0) {
            RemoveNode(atom);
            entry.atom = nullptr;
            continue;
        }
        for (int k = 0; k < count; ++k)
            images[k] = MappedByOperator(*symmetry->GetSymmetryOp(k), p);
        G::MatchEarlierImages(images, toCart, toFrac, tol, earlier, offsets);
        for (int k = 1; k < count; ++k) {
            const Point3d position = images[k] * toCart;
            if (earlier[k] < 0) {
                DeriveSymmetryAtom(atom, k, position);
                continue;
            }
            // The image repeats an earlier one (or the atom) one lattice step away; on the
            // same spot there is nothing to make.
            const int m = earlier[k];
            if (!offsets[k].IsPeriodic())
                continue;
            Atom* source = m == 0 ? atom : m_images->FindSymmetryAtom(atom, static_cast<int16_t>(m));
            if (source == nullptr || ReplicateAtom::FindReplicateAtom(atom, position) != nullptr)
                continue;
            auto image = std::make_unique<ReplicateAtom>();
            if (image->MakePeriodic(source, offsets[k], this, position))
                m_images->Add(image.release());
        }
        for (int k = 0; k < count; ++k)
            placed.Add(G::Wrap(images[k]));
    }
    return true;
}

// Bonds ---------------------------------------------------------------------------------------------

namespace {

// The atom a periodic image translates, and the offset; the atom itself and zero otherwise.
std::pair<Atom*, LatticeOffset> PeriodicParentOf(Atom* atom, const CrystalImageIndex& images)
{
    if (!atom->IsPeriodic())
        return {atom, LatticeOffset()};
    auto* image = static_cast<ReplicateAtom*>(atom);
    Atom* parent = image->GetChemicalParent();
    if (parent != nullptr && image->IsSymmetric())
        parent = images.FindSymmetryAtom(parent, image->GetSymmetryOperator());
    return {parent, image->GetLatticeOffset()};
}

} // namespace

bool Cell3d::DoSymmetryBonds(AtomDataArray& list)
{
    const Symmetry* symmetry = GetSymmetry();
    const int count = symmetry != nullptr ? symmetry->GetNumSymmetryOps() : 0;
    if (count <= 1 || list.empty())
        return false;
    const double tol = m_buildInfo.GetSameTol();
    const Matrix3x3 toCart = GetFracToCart();
    const Matrix3x3 toFrac = GetCartToFrac();
    const int cellId = GetID();
    bool made = false;

    auto bondOnce = [&](Atom* a, Atom* b, const Bond& looks, int i) {
        if (a == b || a->FindBond(b) != nullptr)
            return;
        Bond* bond = a->MakeBond(b, Bond::Single);
        bond->SetID(BuildBondId(cellId, i));
        CopyBondLooks(*bond, looks);
        made = true;
    };
    auto periodicImage = [&](Atom* atom, const LatticeOffset& offset) -> Atom* {
        if (ReplicateAtom* found = m_images->FindPeriodicAtom(atom, offset))
            return found;
        auto image = std::make_unique<ReplicateAtom>();
        if (!image->MakePeriodic(atom, offset, this))
            return nullptr;
        ReplicateAtom* madeImage = image.release();
        m_images->Add(madeImage);
        return madeImage;
    };

    std::vector<std::pair<Atom*, Bond*>> neighbours;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        Atom* a = list[i].atom;
        if (a == nullptr || a->IsSymmetric() || a->IsPeriodic())
            continue;
        // The bonds that the own atom had before this step: those made here are the images'.
        neighbours.clear();
        for (int b = 0; b < a->GetNumBonds(); ++b) {
            auto* nb = static_cast<Atom*>(a->GetAttached(b));
            if (!nb->IsSymmetric() && !nb->IsPeriodic())
                neighbours.emplace_back(nb, a->GetBond(b));
        }
        const Point3d fracA = list[i].frac;
        for (const auto& [b, original] : neighbours) {
            const Point3d fracB = b->GetXYZ() * toFrac;
            for (int k = 1; k < count; ++k) {
                const SymmetryOp& op = *symmetry->GetSymmetryOp(k);
                const Point3d qa = MappedByOperator(op, fracA) * toCart;
                const Point3d qb = MappedByOperator(op, fracB) * toCart;
                Atom* a2 = qa.Compare(a->GetXYZ(), tol) ? a : ReplicateAtom::FindReplicateAtom(a, qa);
                Atom* b2 = qb.Compare(b->GetXYZ(), tol) ? b : ReplicateAtom::FindReplicateAtom(b, qb);
                if (a2 == nullptr || b2 == nullptr)
                    continue;
                bondOnce(a2, b2, *original, i);
                if (!a2->IsPeriodic() && !b2->IsPeriodic())
                    continue;
                // The bond crosses a cell face: make it from the home atoms as well.
                const auto [pa, la] = PeriodicParentOf(a2, *m_images);
                const auto [pb, lb] = PeriodicParentOf(b2, *m_images);
                if (pa == nullptr || pb == nullptr)
                    continue;
                const LatticeOffset d = lb - la;
                if (a2->IsPeriodic()) {
                    if (!d.IsPeriodic())
                        continue;
                    if (Atom* image = periodicImage(pb, d))
                        bondOnce(pa, image, *original, i);
                }
                if (b2->IsPeriodic()) {
                    LatticeOffset back = d;
                    back.Negate();
                    if (Atom* image = periodicImage(pa, back))
                        bondOnce(pb, image, *original, i);
                }
            }
        }
    }
    return made;
}

bool Cell3d::DoProximityBonds(AtomDataArray& list)
{
    std::size_t n = 0;
    while (n < list.size() && list[n].atom != nullptr)
        ++n;
    double largest = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        if (!list[i].atom->IsSymmetric())
            largest = std::max(largest, double{list[i].atom->GetBondingRadius()});
    // Without a bonding radius (metals) nothing can be bonded, and a grid needs a cell size.
    if (!(largest > 0.0) || !std::isfinite(largest))
        return true;

    const Matrix3x3 toCart = GetFracToCart();
    NeighborList grid(2.0 * largest, kBuildGridBuckets);

    // The 26 neighbouring cells in order, then the home cell.
    std::vector<LatticeOffset> steps;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k)
                if (i != 0 || j != 0 || k != 0)
                    steps.emplace_back(i, j, k);
    steps.emplace_back(0, 0, 0);
    std::vector<Point3d> shifts;
    for (const LatticeOffset& s : steps)
        shifts.push_back(Point3d(s.GetAt(0), s.GetAt(1), s.GetAt(2)) * toCart);

    Point3d low = Point3d::maximum, high = Point3d::minimum;
    for (int corner = 0; corner < 8; ++corner) {
        const Point3d c = Point3d(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1) * toCart;
        low.Minimum(c);
        high.Maximum(c);
    }
    low -= 2.0 * largest;
    high += 2.0 * largest;

    std::vector<Point3d> home(n);
    std::vector<LatticeOffset> back(n); // the negated cell index of each entry's own position
    for (std::size_t i = 0; i < n; ++i) {
        LatticeOffset cellIndex;
        InsideCell(list[i].frac, cellIndex, true, false);
        home[i] = MovedByOffset(list[i].frac, LatticeOffset() - cellIndex) * toCart;
        back[i] = LatticeOffset() - cellIndex;
        grid.Add(home[i]);
    }

    std::vector<int> hits;
    ImageHybridizationMemo memo;
    for (std::size_t i = 0; i < n; ++i) {
        Atom* atom = list[i].atom;
        const bool atomIsImage = atom->IsA(ReplicateAtom::classType);
        const double radius = atom->GetBondingRadius();
        for (std::size_t s = 0; s < steps.size(); ++s) {
            const Point3d probe = home[i] + shifts[s];
            if (!probe.CheckInsideBox(low, high))
                continue;
            hits.clear();
            grid.GetNeighbors(probe, radius + largest, hits);
            const bool homeStep = !steps[s].IsPeriodic();
            for (int j : hits) {
                const Atom* source = list[j].atom;
                if (!source->IsPeriodic())
                    m_images->PrefetchReplicateAtom(source, source->GetSymmetryOperator(), back[j] - steps[s] - back[i]);
            }
            for (int j : hits) {
                if (homeStep && j == static_cast<int>(i))
                    continue;
                Atom* other = ProximityPartner(*atom, list[j].atom, back[j] - steps[s] - back[i]);
                if (other == nullptr || other == atom)
                    continue;
                // A bond to an atom that is no image changes what that atom perceives.
                const bool images = atomIsImage && other->IsA(ReplicateAtom::classType);
                if (!images)
                    memo.Forget();
                atom->ConditionalBondAtoms(other);
                if (!images)
                    memo.Forget();
            }
        }
    }
    return true;
}

Atom* Cell3d::ProximityPartner(const Atom& atom, Atom* other, LatticeOffset offset)
{
    Atom* source = nullptr;
    if (Atom* found = ExistingPeriodicAtom(other, offset, source); found != nullptr || source == nullptr)
        return found;
    // An image that nothing bonds to would only be a hidden atom more in the document, so the
    // distance is tested where the image would go, as the bond test will test it.
    const Point3d position = ReplicateAtom::PeriodicPosition(*source, offset, *this);
    if (!BondingPairs::IsWithinBondingDistance(atom.GetBondingRadius(), source->GetBondingRadius(),
                                               Distance2(atom.GetXYZ(), position)))
        return nullptr;
    return MakePeriodicAtom(source, offset, nullptr, nullptr);
}

// Packing and tiling ----------------------------------------------------------------------------------

Atom* Cell3d::DerivePeriodicAtom(Atom* atom, LatticeOffset offset, bool* made)
{
    return FindOrMakePeriodicAtom(atom, offset, nullptr, made);
}

Atom* Cell3d::DerivePeriodicAtom(Atom* atom, LatticeOffset offset, const Point3d& frac, bool* made)
{
    // frac is the atom's own position: the image lies at frac moved by the offset asked for.
    const Point3d position = MovedByOffset(frac, offset) * GetFracToCart();
    return FindOrMakePeriodicAtom(atom, offset, &position, made);
}

Atom* Cell3d::FindOrMakePeriodicAtom(Atom* atom, LatticeOffset offset, const Point3d* position, bool* made)
{
    if (made != nullptr)
        *made = false;
    Atom* source = nullptr;
    if (Atom* found = ExistingPeriodicAtom(atom, offset, source); found != nullptr || source == nullptr)
        return found;
    return MakePeriodicAtom(source, offset, position, made);
}

Atom* Cell3d::ExistingPeriodicAtom(Atom* atom, LatticeOffset& offset, Atom*& source)
{
    source = atom;
    if (atom->IsPeriodic()) {
        offset += atom->GetLatticeOffset();
        source = dynamic_cast<Atom*>(atom->TreeNode::GetParent());
        if (source == nullptr)
            return nullptr;
    }
    if (!offset.IsPeriodic())
        return source;
    return m_images->FindReplicateAtom(source, source->GetSymmetryOperator(), offset);
}

Atom* Cell3d::MakePeriodicAtom(Atom* source, const LatticeOffset& offset, const Point3d* position, bool* made)
{
    auto image = std::make_unique<ReplicateAtom>();
    const bool placed = position != nullptr ? image->MakePeriodic(source, offset, this, *position)
                                            : image->MakePeriodic(source, offset, this);
    if (!placed)
        return nullptr;
    ReplicateAtom* result = image.release();
    m_images->Add(result);
    if (made != nullptr)
        *made = true;
    return result;
}

Atom* Cell3d::DerivePeriodicBondedAtom(Atom* atom, const LatticeOffset& offset, const Point3d& frac)
{
    Atom* image = DerivePeriodicAtom(atom, offset, frac);
    if (image == nullptr)
        return nullptr;
    image->SetClipped(false);
    if (image->GetNumBonds() == atom->GetNumBonds())
        return image;
    std::vector<std::pair<Atom*, Bond*>> neighbours;
    neighbours.reserve(atom->GetNumBonds());
    for (int b = 0; b < atom->GetNumBonds(); ++b)
        neighbours.emplace_back(static_cast<Atom*>(atom->GetAttached(b)), atom->GetBond(b));
    // The neighbours' images at the new offset, asked for together.
    std::vector<std::pair<Atom*, LatticeOffset>> targets;
    targets.reserve(neighbours.size());
    for (const auto& [nb, original] : neighbours) {
        const auto [parent, parentOffset] = PeriodicParentOf(nb, *m_images);
        targets.emplace_back(parent, parentOffset + offset);
        if (parent != nullptr)
            m_images->PrefetchPeriodicAtom(parent, targets.back().second);
    }
    for (std::size_t n = 0; n < neighbours.size(); ++n) {
        const Bond* original = neighbours[n].second;
        const auto& [parent, total] = targets[n];
        if (parent == nullptr)
            continue;
        Atom* partner = m_images->FindPeriodicAtom(parent, total);
        if (partner == nullptr) {
            bool made = false;
            partner = DerivePeriodicAtom(parent, total, &made);
            // A new image waits hidden until a step shows it; an existing atom keeps its state.
            if (partner != nullptr && made)
                partner->SetClipped(true);
        }
        if (partner == nullptr || partner == image || image->FindBond(partner) != nullptr)
            continue;
        // A bond to an atom that is no image changes what that atom perceives.
        ImageHybridizationMemo* memo = ImageHybridizationMemo::Open();
        if (memo != nullptr && !(image->IsA(ReplicateAtom::classType) && partner->IsA(ReplicateAtom::classType)))
            memo->Forget();
        else
            memo = nullptr;
        Bond* bond = image->MakeBond(partner, Bond::Single);
        CopyBondLooks(*bond, *original);
        if (memo != nullptr)
            memo->Forget();
    }
    return image;
}

bool Cell3d::Pack(AtomDataArray& list)
{
    if (list.empty())
        return false;
    switch (m_buildInfo.GetSymMethod()) {
    case SymBuildAsymmetricOnly:
        for (AtomData& e : list)
            e.atom->SetClipped(e.atom->IsSymmetric() || e.atom->IsPeriodic());
        return true;
    case SymBuildDefault:
        return PackDefault(list);
    case SymBuildUnitCell:
        for (AtomData& e : list) {
            if (e.atom->IsPeriodic())
                continue;
            LatticeOffset cellIndex;
            if (InsideCell(e.frac, cellIndex, true, false))
                continue;
            e.atom->SetClipped(true);
            NormalizeOffset(cellIndex, false);
            DerivePeriodicBondedAtom(e.atom, cellIndex, e.frac);
        }
        return true;
    default:
        return false;
    }
}

bool Cell3d::PackDefault(AtomDataArray& list)
{
    const int n = static_cast<int>(list.size());
    if (n == 0)
        return false;
    const double f = m_buildInfo.GetSameTol() / std::max({m_length[0], m_length[1], m_length[2]});

    // Place in the list plus one by identifier (the atoms of a cell were mostly made one
    // after the other, so their slots lie together); an atom listed twice keeps its first.
    OidSlots<uint32_t> index;
    for (int i = 0; i < n; ++i)
        if (uint32_t& at = index.Slot(list[i].atom->GetOID()); at == 0)
            at = static_cast<uint32_t>(i) + 1;

    G::LatticeGraph graph;
    for (int i = 0; i < n; ++i) {
        Atom* atom = list[i].atom;
        for (int b = 0; b < atom->GetNumBonds(); ++b) {
            const auto [parent, offset] = PeriodicParentOf(static_cast<Atom*>(atom->GetAttached(b)), *m_images);
            const uint32_t at = parent != nullptr ? index.Find(parent->GetOID()) : 0;
            graph.AddNeighbour(static_cast<int>(at) - 1, offset);
        }
        graph.EndEntry();
    }
    G::FragmentLabels labels;
    G::LabelFragments(graph, labels);

    struct Fragment {
        double sum[3] = {0, 0, 0};
        int count = 0;
        uint8_t closes = 0;
        LatticeOffset offset;
        LatticeOffset edge;
    };
    std::vector<Fragment> fragments(labels.count);
    for (int i = 0; i < n; ++i) {
        Fragment& fr = fragments[labels.fragment[i]];
        for (int axis = 0; axis < 3; ++axis)
            fr.sum[axis] += double{list[i].frac[axis]} + labels.offset[i].GetAt(axis);
        ++fr.count;
        fr.closes |= labels.closes[i];
    }
    for (Fragment& fr : fragments) {
        if (fr.count == 0)
            continue;
        const Point3d centroid(fr.sum[0] / fr.count, fr.sum[1] / fr.count, fr.sum[2] / fr.count);
        InsideCell(centroid, fr.offset, fr.edge, f, true, false);
        NormalizeOffset(fr.offset, false);
    }

    for (int i = 0; i < n; ++i) {
        Atom* atom = list[i].atom;
        const Fragment& fr = fragments[labels.fragment[i]];
        LatticeOffset offset, edge;
        InsideCell(list[i].frac, offset, edge, f, true, false);
        NormalizeOffset(offset, false);
        // A finite molecule moves as a unit; along a direction in which it repeats, each atom
        // is folded into the cell on its own.
        for (int axis = 0; axis < 3; ++axis) {
            if (fr.closes & (1u << axis))
                continue;
            offset.SetAt(axis, fr.offset.GetAt(axis) + labels.offset[i].GetAt(axis));
            edge.SetAt(axis, fr.edge.GetAt(axis));
        }
        atom->SetClipped(true);
        for (int dx = 0; dx <= edge.GetAt(0); ++dx)
            for (int dy = 0; dy <= edge.GetAt(1); ++dy)
                for (int dz = 0; dz <= edge.GetAt(2); ++dz) {
                    const LatticeOffset at = offset + LatticeOffset(dx, dy, dz);
                    if (at.IsPeriodic())
                        DerivePeriodicBondedAtom(atom, at, list[i].frac);
                    else
                        atom->SetClipped(false);
                }
    }
    return true;
}

bool Cell3d::Tile(AtomDataArray& list)
{
    const LatticeOffset tile = m_buildInfo.GetTile();
    if (list.empty() || tile.IsSame(1) || !TileFits(tile, list.size()))
        return false;
    for (const AtomData& e : list)
        for (int i = 0; i < tile.GetAt(0); ++i)
            for (int j = 0; j < tile.GetAt(1); ++j)
                for (int k = 0; k < tile.GetAt(2); ++k)
                    if (i != 0 || j != 0 || k != 0)
                        DerivePeriodicBondedAtom(e.atom, LatticeOffset(i, j, k), e.frac);
    return true;
}

int Cell3d::NextPrime(int n)
{
    int candidate = (n / 2) * 2 + 1;
    while (!IsPrime(candidate))
        candidate += 2;
    return candidate;
}

bool Cell3d::IsPrime(int x)
{
    if (x < 4)
        return true;
    if (x % 2 == 0)
        return false;
    const int limit = static_cast<int>(std::sqrt(static_cast<double>(x)));
    for (int d = 3; d <= limit; d += 2)
        if (x % d == 0)
            return false;
    return true;
}

} // namespace Halcyne

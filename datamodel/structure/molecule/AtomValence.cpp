// Valence, hybridization and hydrogens of the concrete atom: counts from the element's common
// oxidation state, hybridization perception from bond types, lone pairs, valence directions,
// and the adding, placing and removing of hydrogens.
#include "datamodel/structure/molecule/Atom3d.h"

#include "core/Matrix3x3.h"
#include "core/Rational.h"
#include "datamodel/object/BaseCollection.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/BondListMemo.h"
#include "datamodel/structure/molecule/ValenceVectors.h"

#include <algorithm>

namespace Halcyne {

namespace {

// Works out how much valence an atom has and uses, and brings its hydrogens into line. The
// element's common oxidation state, the charge clamped to -2 to 2 and the bond contributions give
// the surplus or shortfall that UpdateHydrogens acts on. GetValenceVectors then supplies the
// directions in which hydrogens are placed. It reads the stored hybridization, whereas
// PerceiveHybridization derives one from the bonds without storing it, so callers must store a
// fresh value before updating hydrogens.
int ValenceClampedCharge(int charge)
{
    return std::clamp(charge, -2, 2);
}

// The formal charge as the valence rules use it: the numerator of the simplified fraction.
int ValenceFormalCharge(const Atom* atom)
{
    // A charge of 1/2 counts as 1, and one of 3/2 as 3, which clamping then cuts to 2.
    return atom->GetFormalCharge().GetNumerator();
}

bool IsAttachedHydrogen(const Object* o)
{
    return o != nullptr && o->IsA(Atom::classType) && static_cast<const Atom*>(o)->GetElementType() == ElementHydrogen;
}

} // namespace

int Atom3d::GetNumHydrogens() const
{
    int count = 0;
    for (int i = 0; i < GetNumAttached(); ++i)
        count += IsAttachedHydrogen(GetAttached(i)) ? 1 : 0;
    return count;
}

int Atom3d::GetHydrogens(BaseCollection& hydrogens) const
{
    int count = 0;
    for (int i = 0; i < GetNumAttached(); ++i) {
        Object* o = GetAttached(i);
        if (IsAttachedHydrogen(o)) {
            hydrogens.Add(o);
            ++count;
        }
    }
    return count;
}

// This is compared with the number of attached objects, so multiple bonding lowers it: a state of
// 4 without charge gives 3 for hybridization 2 and 2 for hybridization 1. Nitrogen keeps its full
// state.
int Atom3d::GetValence() const
{
    int valence = m_element != nullptr ? m_element->GetCommonOxidationState() : 0;
    if (GetElementType() != ElementNitrogen) {
        if (m_hybridization == 1)
            valence -= 2;
        else if (m_hybridization == 2)
            valence -= 1;
    }
    valence += ValenceClampedCharge(ValenceFormalCharge(this));
    return std::max(valence, 0);
}

int Atom3d::GetValenceUsed() const
{
    double sum = 0;
    for (int i = 0; i < GetNumBonds(); ++i)
        sum += GetBond(i)->GetValenceContribution(this);
    // Adding 0.9 rounds a half upwards: one aromatic bond (1.5) uses 2, two use 3 and three (4.5)
    // use 5.
    return static_cast<int>(sum + 0.9);
}

int Atom3d::GetNumHydrogensToAdd() const
{
    const int state = m_element != nullptr ? m_element->GetCommonOxidationState() : 0;
    // With state 3, charge 1 and one single bond, 1 - 1 + 3 leaves 3 to add.
    return std::max(ValenceClampedCharge(ValenceFormalCharge(this)) - GetValenceUsed() + state, 0);
}

int Atom3d::GetNumHydrogensToDelete() const
{
    const int state = m_element != nullptr ? m_element->GetCommonOxidationState() : 0;
    int excess = GetValenceUsed() - ValenceClampedCharge(ValenceFormalCharge(this)) - state;
    // The property allows one more unit of used valence before a hydrogen is surplus, matching the
    // extra hydrogen UpdateHydrogens adds for it.
    if (HasProperty("nLP"))
        excess -= 1;
    return std::max(excess, 0);
}

bool Atom3d::IsValenceSatisfied() const
{
    return GetNumHydrogensToDelete() == 0 && GetNumHydrogensToAdd() == 0;
}

int Atom3d::GetNumLonePairs() const
{
    const int charge = ValenceFormalCharge(this);
    if (GetAtomicNumber() == 6)
        return charge < 0 ? 1 : 0;
    double sum = 0;
    for (int i = 0; i < GetNumBonds(); ++i) {
        switch (GetBond(i)->GetType()) {
        case Bond::Double: sum += 2.0; break;
        case Bond::PartialDouble:
        case Bond::Aromatic: sum += 1.5; break;
        default: sum += 1.0; break;
        }
    }
    // Two single bonds without charge leave 4 - 2 = 2 pairs, two aromatic bonds leave 4 - 3 = 1. A
    // positive charge takes pairs away.
    return std::max(4 - static_cast<int>(sum + 0.5) - charge, 0);
}

Atom::HybridizationType Atom3d::PerceiveHybridization() const
{
    const int n = GetNumBonds();
    int doubles = 0;
    int from = 0;
    // A long list continues the walk after the bonds already seen when only appends came since.
    BondListMemo::Record* memo = nullptr;
    if (static_cast<std::size_t>(n) > BondListMemo::kFrom) {
        memo = &BondListMemo::SlotFor(this);
        // A record is written only after a walk that met no triple, aromatic or partial double
        // bond, so the count of doubles says all about the bonds already seen. Bond::SetType tells
        // the memo when a bond's role in this walk changes.
        if (BondListMemo::Holds(*memo, this, n, [this](int i) { return GetBond(i); })) {
            from = memo->count;
            doubles = memo->doubles;
        }
    }
    for (int i = from; i < n; ++i) {
        switch (GetBond(i)->GetType()) {
        case Bond::Triple: return Sp;
        case Bond::PartialDouble:
        case Bond::Aromatic: return Sp2;
        case Bond::Double: ++doubles; break;
        default: break;
        }
    }
    if (memo != nullptr)
        *memo = {this, GetBond(n - 1), BondListMemo::Age(), n, doubles};
    if (doubles == 1)
        return Sp2;
    // Two double bonds make a linear atom only when there are no others; with four bonds in all,
    // the count below decides and gives Sp3.
    if (doubles == 2 && GetNumBonds() == 2)
        return Sp;
    // Nitrogen beside an Sp2 atom is taken as Sp2 too. This reads the neighbour's stored value, so
    // the answer depends on that neighbour having been perceived first.
    if (GetElementType() == ElementNitrogen) {
        for (int i = 0; i < GetNumAttached(); ++i) {
            const Object* o = GetAttached(i);
            if (o != nullptr && o->IsA(Atom::classType) && static_cast<const Atom*>(o)->GetHybridization() == Sp2)
                return Sp2;
        }
    }
    switch (GetNumBonds()) {
    case 5: return TrigonalBipyramid;
    case 6: return Octahedral;
    case 7: return PentagonalBipyramid;
    default: return Sp3;
    }
}

// The vectors start at this atom, those of existing bonds first and at their actual length, and
// Complete supplies the rest. The count returned is the full number for the hybridization, not the
// number of bonds found, and the caller's array must hold that many.
void Atom3d::GetValenceVectors(Point3d* vectors, int& count, bool excludeHydrogens) const
{
    const int n = ValenceVectors::GetCount(m_hybridization);
    count = n;
    if (n == 0)
        return;
    const int attached = GetNumAttached();
    int k = 0;
    const Atom* neighbor = nullptr;
    for (int i = 0; i < std::min(n, attached); ++i) {
        const Object* o = GetAttached(i);
        if (excludeHydrogens && IsAttachedHydrogen(o))
            continue;
        const Point3d p = static_cast<const Geometric*>(o)->GetXYZ();
        vectors[k++] = p - GetXYZ();
        if (neighbor == nullptr && o->IsA(Atom::classType))
            neighbor = static_cast<const Atom*>(o);
    }
    if (!excludeHydrogens)
        k = attached;

    Point3d otherFromNeighbor;
    bool hasOther = false;
    // A single bond leaves the other directions free to turn about it, so another bond of the
    // neighbour is passed along as a reference. Having more than one bond, the neighbour has an
    // index 1 to fall back on when index 0 is this atom.
    if (k == 1 && neighbor != nullptr && neighbor->GetNumBonds() > 1) {
        const Object* o = neighbor->GetAttached(0);
        if (o == this)
            o = neighbor->GetAttached(1);
        otherFromNeighbor = static_cast<const Geometric*>(o)->GetXYZ() - neighbor->GetXYZ();
        hasOther = true;
    }
    ValenceVectors::Complete(m_hybridization, vectors, k, hasOther ? &otherFromNeighbor : nullptr);
}

// All three named variants forward to GetValenceVectors, so the stored hybridization decides the
// directions.
void Atom3d::GetSPValenceVectors(Point3d* vectors, int& count, bool excludeHydrogens) const
{
    GetValenceVectors(vectors, count, excludeHydrogens);
}

void Atom3d::GetSP2ValenceVectors(Point3d* vectors, int& count, bool excludeHydrogens) const
{
    GetValenceVectors(vectors, count, excludeHydrogens);
}

void Atom3d::GetSP3ValenceVectors(Point3d* vectors, int& count, bool excludeHydrogens) const
{
    GetValenceVectors(vectors, count, excludeHydrogens);
}

// Heavy-atom directions come first and free ones after them; places held by hydrogens count as
// free.
int Atom3d::GetValenceSproutVectors(Point3d::Array& vectors) const
{
    vectors.resize(5);
    int count = 0;
    GetValenceVectors(vectors.data(), count, true);
    vectors.resize(static_cast<std::size_t>(count));
    return static_cast<int>(vectors.size());
}

int Atom3d::UpdateHydrogens(HydrogenSet set, bool add)
{
    const bool carbon = GetElementType() == ElementCarbon;
    // Set 0 passes over carbon and set 1 handles nothing else.
    if ((set == 0 && carbon) || (set == 1 && !carbon))
        return 0;

    // Remove surplus terminal hydrogens, last attached first, but never more than the surplus:
    // a stored hybridization at odds with the bonds must not strip every hydrogen.
    const int excess = GetNumHydrogensToDelete();
    if (excess > 0) {
        int removed = 0;
        // Walking downwards keeps the remaining indices valid while RemoveNode shortens the list.
        for (int i = GetNumAttached() - 1; i >= 0; --i) {
            Object* o = GetAttached(i);
            if (IsAttachedHydrogen(o) && static_cast<Bondable*>(o)->GetNumBonds() == 1) {
                RemoveNode(o);
                ++removed;
            }
            if (GetNumAttached() == GetValence() || removed >= excess)
                break;
        }
    }

    if (GetElementType() == ElementHydrogen)
        return 0;

    Point3d vectors[5];
    int count = 0;
    GetValenceVectors(vectors, count, true);
    if (count == 0)
        return 0;

    int m = GetNumHydrogensToAdd() + (HasProperty("nLP") ? 1 : 0);
    if (m < 0 || !add)
        m = 0;
    const int used = GetValenceUsed();
    // The total is capped at four: with 3 used and 2 wanted, 1 is added, and with 5 used, none.
    if (used + m > 4)
        m = std::max(4 - used, 0);

    Object* parent = GetParent();
    if (parent != nullptr) {
        for (int i = 0; i < m; ++i) {
            Atom3d* hydrogen = new Atom3d(parent, "H"); // owned by the parent node
            hydrogen->SetDisplayStyle(GetDisplayStyle());
            hydrogen->SetVisible(false);
            MakeBond(hydrogen, Bond::Single);
        }
    } else {
        // Without a parent to own new atoms none are made, but hydrogens already attached are
        // still placed below.
        m = 0;
    }

    // Hydrogens take the free directions after the heavy-atom bonds; any beyond the directions
    // there are stay where they are.
    const int h = GetNumHydrogens();
    // With one heavy neighbour and three hydrogens, first is 4 - 3 = 1, so the hydrogens take
    // vectors 1, 2 and 3.
    const int first = GetNumAttached() - h;
    int k = 0;
    for (int i = 0; i < GetNumAttached(); ++i) {
        Object* o = GetAttached(i);
        if (!IsAttachedHydrogen(o))
            continue;
        const int index = first + k++;
        if (index >= 0 && index < count)
            static_cast<Geometric*>(o)->SetXYZ(GetXYZ() + vectors[index]);
    }
    // A negative result is the surplus found at the start, not the number actually removed.
    return excess > 0 ? -excess : m;
}

// Bond count does not matter here, whereas UpdateHydrogens spares a hydrogen with more than one
// bond.
void Atom3d::RemoveHydrogens(HydrogenSet)
{
    for (int i = GetNumAttached() - 1; i >= 0; --i) {
        Object* o = GetAttached(i);
        if (o != nullptr && o->IsA(Atom3d::classType) && static_cast<Atom3d*>(o)->GetElementType() == ElementHydrogen)
            RemoveNode(o);
    }
}

// Points are appended, so the result also counts those already in the array.
int Atom3d::CollectPoints(Point3d::Array& points) const
{
    points.push_back(GetXYZ());
    for (int i = 0; i < GetNumAttached(); ++i)
        points.push_back(GetAttached(i)->GetXYZ());
    return static_cast<int>(points.size());
}

bool Atom3d::IsSquarePlanarGeometry() const
{
    // Together the sets cover each choice of four from the first five neighbours; only the first
    // set can be used with just four.
    static constexpr int kSets[5][4] = {{0, 1, 2, 3}, {0, 2, 3, 4}, {0, 1, 2, 4}, {1, 2, 3, 4}, {0, 1, 3, 4}};
    const int attached = GetNumAttached();
    for (int s = 0; s < 5; ++s) {
        const int needed = s == 0 ? 4 : 5;
        if (attached < needed)
            break;
        // The atom itself is included, so it must lie in the plane along with the four neighbours.
        Point3d::Array points = {GetXYZ()};
        for (int index : kSets[s])
            points.push_back(GetAttached(index)->GetXYZ());
        if (IsPlanar(points, 0.2))
            return true;
    }
    return false;
}

} // namespace Halcyne

// Joining pieces of structure: Bondable::Fuse merges one object into another, Bond::FuseFragment
// lays a fragment's bond on this bond and merges what then coincides, Bond::FuseRing places a
// ring template on this bond away from its substituents, Atom3d::FuseRing fits a prepared ring
// onto an atom.
#include "datamodel/structure/molecule/Bond.h"

#include "core/Matrix4x4.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bondable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Halcyne {

namespace {

// Structures are joined in two stages: the incoming atoms are first moved as a rigid body, then
// atoms that fall together are merged into the ones already there. The placement uses only
// positions: a shift, a swing and a turn about the bond for the two Bond methods, a least-squares
// fit for the atom method. Merging ends in Bondable::Fuse, which deletes the absorbed object, so
// the callers note object identifiers first and look atoms up again before touching them. On
// return the passed collection has lost the entries of atoms that were merged away or deleted.
bool IsFusingHydrogen(const Object* o)
{
    return o != nullptr && o->IsA(Atom::classType) && static_cast<const Atom*>(o)->GetElementType() == ElementHydrogen;
}

Atom* AsFusingAtom(Object* o)
{
    return (o != nullptr && o->IsA(Atom::classType)) ? static_cast<Atom*>(o) : nullptr;
}

Point3d FusingPositionOf(const Object* o)
{
    return static_cast<const Geometric*>(o)->GetXYZ();
}

// Whether a point x at atom A lies anti (beyond 120 degrees of torsion) to some heavy neighbour
// M of a heavy neighbour N of A.
bool IsAntiPosition(const Atom* A, const Point3d& x)
{
    for (int i = 0; i < A->GetNumAttached(); ++i) {
        const Object* N = A->GetAttached(i);
        if (N == nullptr || IsFusingHydrogen(N) || !N->IsA(Bondable::classType))
            continue;
        const Bondable* nb = static_cast<const Bondable*>(N);
        for (int j = 0; j < nb->GetNumAttached(); ++j) {
            const Object* M = nb->GetAttached(j);
            // A is itself a neighbour of N, and a torsion that ended on A would say nothing about
            // the position x.
            if (M == nullptr || M == A || IsFusingHydrogen(M))
                continue;
            // The sign of the torsion only tells the sense of rotation, so -170 degrees counts as
            // anti just as 170 does, while a gauche 60 does not.
            if (std::fabs(Dihedral(x, A->GetXYZ(), FusingPositionOf(N), FusingPositionOf(M))) > 120.0)
                return true;
        }
    }
    return false;
}

// The direction in which a new substituent of A best goes: a free valence position, anti to
// the neighbours' neighbours where possible; a random direction when none is free.
Point3d FreeValenceDirection(const Atom* A)
{
    const int nb = A->GetNumBonds();
    const int nh = A->GetNumHydrogens();
    Point3d::Array V;
    A->GetValenceSproutVectors(V);
    const int m = static_cast<int>(V.size());
    int start = -1;
    // The valence vectors are taken to list the occupied positions first. With all of them
    // occupied, those held by hydrogens count as free: four bonds, three of them to hydrogen, and
    // four vectors give start 1, so positions 1 to 3 are tried.
    if (nb < m)
        start = nb;
    else if (nb - nh < m)
        start = std::max(nb - nh, 0);
    if (start >= 0) {
        for (int i = start; i < m; ++i) {
            if (IsAntiPosition(A, A->GetXYZ() + V[static_cast<std::size_t>(i)]))
                return V[static_cast<std::size_t>(i)];
        }
        // No free position is anti to anything, so the last one serves.
        return V[static_cast<std::size_t>(m - 1)];
    }
    Point3d random;
    return random.Randomize().Normalize();
}

// The first neighbour of a bond end other than the bond's other end; the end itself when it
// has no other neighbour.
const Object* ReferenceNeighbor(const Bondable* end, const Bondable* otherEnd, const Bondable* fallbackEnd,
                                const Bondable* fallbackOther)
{
    // With more than one bond, one of the first two neighbours must differ from otherEnd, so
    // looking at two is enough. The fallback pair is asked the same way before fallbackEnd itself
    // is returned.
    if (end->GetNumBonds() > 1) {
        const Object* o = end->GetAttached(0);
        return o == otherEnd ? end->GetAttached(1) : o;
    }
    if (fallbackEnd->GetNumBonds() > 1) {
        const Object* o = fallbackEnd->GetAttached(0);
        return o == fallbackOther ? fallbackEnd->GetAttached(1) : o;
    }
    return fallbackEnd;
}

// Merges a fused atom into its survivor the way the ring and chain fusing does: the survivor
// may take its element, loses its hydrogens first when it had any and gets them back after;
// a survivor that is rehybridized is so before its hydrogens are counted again.
void MergeFusedAtom(Atom* survivor, Atom* merged, bool takeElement, bool rehybridize = false)
{
    // Read before anything changes, because the hydrogens are gone by the time the answer is
    // needed. A survivor that had none gets none.
    const bool hadHydrogens = survivor->GetNumHydrogens() != 0;
    if (takeElement)
        survivor->ChangeElement(merged->GetElementSymbol());
    if (hadHydrogens)
        survivor->RemoveHydrogens(Atom::AllHydrogens);
    // This deletes merged, so its element symbol has to be read earlier.
    survivor->Fuse(merged);
    if (rehybridize)
        survivor->SetHybridization(Atom::PerceiveNow);
    if (hadHydrogens)
        survivor->UpdateHydrogens(Atom::AllHydrogens, true);
}

// The first atom that `atom` overlaps within the tolerance, if any.
Atom* FirstOverlap(Atom* atom, float tolerance)
{
    // Only the first overlap is looked at; if it is not an atom the result is null, even when
    // others follow.
    OrdCollection overlaps;
    atom->FindOverlaps(tolerance, overlaps);
    return overlaps.GetSize() > 0 ? AsFusingAtom(overlaps.GetAt(0)) : nullptr;
}

} // namespace

// Takes over the other object's bonds, with their type and ring flag, and deletes it. Callers must
// not use their pointer to it afterwards. Null or the object itself is ignored.
void Bondable::Fuse(Bondable* other)
{
    if (other == nullptr || other == this)
        return;
    // Bonds are copied out because they vanish with the object. The identifier is read while the
    // end surely exists; later the pointer is only compared until the lookup confirms that it is
    // still valid.
    struct Kept {
        uint32_t oid;
        Bondable* end;
        Bond::BondType type;
        bool inRing;
    };
    std::vector<Kept> kept;
    for (int i = 0; i < other->GetNumBonds(); ++i) {
        Bond* bond = other->GetBond(i);
        Bondable* end = static_cast<Bondable*>(other->GetAttached(i));
        kept.push_back({end != nullptr ? end->GetOID() : 0, end, bond->GetType(), bond->IsInRing()});
    }
    RemoveNode(other); // with its bonds
    for (const Kept& k : kept) {
        // No bond joins an object to itself, and an end gone with the merged object is skipped.
        if (k.end == nullptr || k.end == this || Base::GetObject(k.oid) != k.end)
            continue;
        Bond* bond = MakeBond(k.end, Bond::Single);
        if (k.type != Bond::Single)
            bond->SetType(k.type);
        bond->SetIsInRing(k.inRing);
    }
}

void Bond::FuseFragment(OrdCollection& fragment, float tolerance, Atom* fragmentFirst, Atom* fragmentSecond,
                        Atom* baseReference, Atom* fragmentReference)
{
    Atom* E1 = AsFusingAtom(GetAtom1());
    Atom* E2 = AsFusingAtom(GetAtom2());
    if (E1 == nullptr || E2 == nullptr)
        return;
    // Without explicit atoms the fragment's first two entries form its bond. Atoms passed in must
    // also be members of the fragment, since both the moving and the merging go through its
    // entries.
    Atom* F1 = fragmentFirst != nullptr ? fragmentFirst : AsFusingAtom(fragment.GetSize() > 0 ? fragment.GetAt(0) : nullptr);
    Atom* F2 = fragmentSecond != nullptr ? fragmentSecond : AsFusingAtom(fragment.GetSize() > 1 ? fragment.GetAt(1) : nullptr);
    if (F1 == nullptr || F2 == nullptr || F1 == F2)
        return;
    const Point3d P1 = E1->GetXYZ();
    const Point3d P2 = E2->GetXYZ();
    const int n = fragment.GetSize();

    // T marks the side of the bond on which the fragment's own reference U is to end up. Without a
    // given atom it is a point in a free valence direction of this bond's second end.
    const Point3d T = baseReference != nullptr ? baseReference->GetXYZ() : P2 + FreeValenceDirection(E2);
    Point3d U;
    if (fragmentReference != nullptr) {
        // U is a plain point rather than an atom, so the shift and the swing below must be applied
        // to it separately.
        U = fragmentReference->GetXYZ();
    } else if (F2->GetNumBonds() - F2->GetNumHydrogens() > 1) {
        U = F1->GetXYZ();
        for (int i = 0; i < F2->GetNumAttached(); ++i) {
            const Object* o = F2->GetAttached(i);
            if (o != F1 && !IsFusingHydrogen(o)) {
                U = FusingPositionOf(o);
                break;
            }
        }
    } else {
        // F2 has no heavy neighbour to spare, so a free direction at it stands in for one.
        U = F2->GetXYZ() + FreeValenceDirection(F2);
    }

    auto moveAll = [&](auto&& move) {
        for (int i = 0; i < n; ++i) {
            Object* o = fragment.GetAt(i);
            if (o != nullptr && o->IsA(Geometric::classType))
                static_cast<Geometric*>(o)->SetXYZ(move(FusingPositionOf(o)));
        }
    };

    // First step: F2 lands exactly on the second end, which stays the pivot of both rotations that
    // follow.
    const Point3d D = P2 - F2->GetXYZ();
    moveAll([&](const Point3d& p) { return p + D; });
    U += D;

    const Point3d q = F1->GetXYZ();
    // Second step: swing F1 onto the ray from P2 through P1. Lengths are kept: with P2 at the
    // origin, P1 at (1.5, 0, 0) and q at (0, 1.4, 0), the 90 degree swing leaves F1 at (1.4, 0,
    // 0), 0.1 short of P1.
    const Matrix4x4 align((P1 - P2).Cross(q - P2), P2, -Angle(P1, P2, q));
    moveAll([&](const Point3d& p) { return p * align; });
    U = U * align;

    const Point3d N1 = (P1 - P2).Cross(T - P2);
    const Point3d N2 = (P1 - P2).Cross(U - P2);
    // Third step: N1 and N2 are both perpendicular to the bond, so the angle between them is the
    // torsion from T to U. Turning it away puts U on the same side as T.
    const double phi = Angle(N1, Point3d::origin, N2);
    // Near 180 degrees the cross product of the normals shrinks to nothing and gives no axis, so
    // the bond itself is used; for a half turn the sense does not matter.
    const Matrix4x4 turn(phi < 179.0 ? N1.Cross(N2) : P1 - P2, P2, -phi);
    moveAll([&](const Point3d& p) { return p * turn; });

    // Noted before hydrogens are stripped and atoms merged, as both delete objects that the
    // fragment still lists.
    std::vector<uint32_t> oids;
    for (int i = 0; i < n; ++i) {
        const Object* o = fragment.GetAt(i);
        oids.push_back(o != nullptr ? o->GetOID() : 0);
    }

    // An end that is a hydrogen is replaced by the fragment's atom; a heavy end keeps its own
    // element.
    if (E1->GetElementType() == ElementHydrogen)
        E1->ChangeElement(F1->GetElementSymbol());
    if (E2->GetElementType() == ElementHydrogen)
        E2->ChangeElement(F2->GetElementSymbol());

    // Hydrogens on one of the four atoms are enough to strip them all. Only E1 and E2 get them
    // back, since F1 and F2 are merged away.
    bool restoreHydrogens = false;
    for (Atom* atom : {E1, F1, E2, F2})
        restoreHydrogens = restoreHydrogens || atom->GetNumHydrogens() != 0;
    if (restoreHydrogens) {
        for (Atom* atom : {E1, F1, E2, F2})
            atom->RemoveHydrogens(Atom::AllHydrogens);
    }

    // F1 and F2 dangle once they are fused, so the loop tells them apart by identifier.
    const uint32_t f1 = F1->GetOID();
    const uint32_t f2 = F2->GetOID();
    for (const uint32_t oid : oids) {
        Object* o = Object::GetObject(oid);
        if (o == nullptr)
            continue;
        o->SetDisplayStyle(E1->GetDisplayStyle());
        if (oid == f1)
            E1->Fuse(F1);
        else if (oid == f2)
            E2->Fuse(F2);
    }

    // Heavy fragment atoms that now lie on another atom are merged into it, for instance where the
    // fragment closes a ring. The atom found survives but takes the fragment atom's element.
    for (std::size_t i = 0; i < oids.size(); ++i) {
        Atom* atom = AsFusingAtom(Object::GetObject(oids[i]));
        if (atom == nullptr || atom->GetAtomicNumber() == 1)
            continue;
        if (Atom* O = FirstOverlap(atom, tolerance))
            MergeFusedAtom(O, atom, true, true);
    }

    // Done after the overlap merges, so that the hydrogens are counted against the final bonds.
    if (restoreHydrogens) {
        E1->UpdateHydrogens(Atom::AllHydrogens, true);
        E2->UpdateHydrogens(Atom::AllHydrogens, true);
    }
    E1->SetHybridization(Atom::PerceiveNow);
    E2->SetHybridization(Atom::PerceiveNow);

    // The survivors are listed again in their old order. Hydrogens added on the way are not among
    // them.
    fragment.RemoveAll();
    for (const uint32_t oid : oids) {
        if (Object* o = Object::GetObject(oid))
            fragment.Add(o);
    }
}

void Bond::FuseRing(OrdCollection& ring, float tolerance, int firstIndex, int secondIndex)
{
    Atom* E1 = AsFusingAtom(GetAtom1());
    Atom* E2 = AsFusingAtom(GetAtom2());
    const int n = ring.GetSize();
    if (E1 == nullptr || E2 == nullptr || firstIndex == secondIndex || firstIndex < 0 || secondIndex < 0 ||
        firstIndex >= n || secondIndex >= n)
        return;
    Atom* R1 = AsFusingAtom(ring.GetAt(firstIndex));
    Atom* R2 = AsFusingAtom(ring.GetAt(secondIndex));
    if (R1 == nullptr || R2 == nullptr)
        return;
    const Point3d P1 = E1->GetXYZ();
    const Point3d P2 = E2->GetXYZ();

    // The placement is worked out on copied positions, one per ring entry, so that indices into
    // the ring and the copy agree; an entry without a position gets a placeholder.
    Point3d::Array copy(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Object* o = ring.GetAt(i);
        copy[static_cast<std::size_t>(i)] = (o != nullptr && o->IsA(Geometric::classType)) ? FusingPositionOf(o) : Point3d();
    }

    // Both types are read now because the ring's own bond disappears when R1 is merged.
    const BondType bondType = GetType();
    const Bond* ringBond = R1->FindBond(R2);
    const BondType ringType = ringBond != nullptr ? ringBond->GetType() : Single;

    // PX stands for the side already occupied by a substituent, Y for the side on which the ring
    // lies. If Y is not in the collection, entry 0 is used.
    const Point3d PX = FusingPositionOf(ReferenceNeighbor(E2, E1, E1, E2));
    const Object* Y = ReferenceNeighbor(R2, R1, R1, R2);
    int iY = 0;
    for (int i = 0; i < n; ++i) {
        if (ring.GetAt(i) == Y) {
            iY = i;
            break;
        }
    }

    const Point3d shift = P2 - R2->GetXYZ();
    for (Point3d& p : copy)
        p += shift;

    const Point3d q = copy[static_cast<std::size_t>(firstIndex)];
    const Matrix4x4 align((P1 - P2).Cross(q - P2), P2, -Angle(P1, P2, q));
    for (Point3d& p : copy)
        p = p * align;

    const Point3d N1 = (P1 - P2).Cross(PX - P2);
    // The minus sign sends the ring to the side opposite PX. If the two planes are 50 degrees
    // apart, phi is 130, and turning by that leaves them 180 apart.
    const Point3d N2 = -((P1 - P2).Cross(copy[static_cast<std::size_t>(iY)] - P2));
    const double phi = Angle(N1, Point3d::origin, N2);
    const Matrix4x4 turn(phi >= 179.0 ? P1 - P2 : N1.Cross(N2), P2, -phi);
    for (Point3d& p : copy)
        p = p * turn;

    const std::string carbon = ElementFactory::GetElementFactory()->FindElementByType(ElementCarbon)->GetSymbol();
    if (E1->GetElementType() == ElementHydrogen)
        E1->ChangeElement(carbon);
    if (E2->GetElementType() == ElementHydrogen)
        E2->ChangeElement(carbon);

    // Ring atoms by identifier: merging deletes atoms, and hydrogen updates may delete more.
    std::vector<uint32_t> oids(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < n; ++k) {
        const Object* o = ring.GetAt(k);
        oids[static_cast<std::size_t>(k)] = o != nullptr ? o->GetOID() : 0;
    }
    const uint32_t r1 = R1->GetOID();
    const uint32_t r2 = R2->GetOID();
    for (int k = 0; k < n; ++k) {
        Object* o = Object::GetObject(oids[static_cast<std::size_t>(k)]);
        if (o == nullptr || !o->IsA(Geometric::classType))
            continue;
        static_cast<Geometric*>(o)->SetXYZ(copy[static_cast<std::size_t>(k)]);
        o->SetDisplayStyle(E1->GetDisplayStyle());
        if (k == firstIndex && oids[static_cast<std::size_t>(k)] == r1)
            MergeFusedAtom(E1, R1, true);
        else if (k == secondIndex && oids[static_cast<std::size_t>(k)] == r2)
            MergeFusedAtom(E2, R2, true);
    }
    // Perceived only now, when both ends have taken over their ring bonds.
    E1->SetHybridization(Atom::PerceiveNow);
    E2->SetHybridization(Atom::PerceiveNow);

    // The remaining ring atoms, last first: each merges into an atom that it now overlaps.
    std::vector<bool> merged(static_cast<std::size_t>(n), false);
    // The two fused atoms count as merged, which keeps them out of the overlap search and removes
    // their entries at the end.
    merged[static_cast<std::size_t>(firstIndex)] = true;
    merged[static_cast<std::size_t>(secondIndex)] = true;
    for (int k = n - 1; k >= 0; --k) {
        if (merged[static_cast<std::size_t>(k)])
            continue;
        Atom* atom = AsFusingAtom(Object::GetObject(oids[static_cast<std::size_t>(k)]));
        if (atom == nullptr)
            continue;
        Atom* O = FirstOverlap(atom, tolerance);
        if (O == nullptr)
            continue;
        // Unlike at the bond's ends, the atom found keeps its own element here.
        MergeFusedAtom(O, atom, false, true);
        merged[static_cast<std::size_t>(k)] = true;
    }

    // The collection keeps the ring atoms that were not merged and still exist, in order.
    for (int k = n - 1; k >= 0; --k) {
        // Going backwards keeps the lower indices valid after a removal. An empty entry has
        // identifier 0 and stays.
        const std::size_t uk = static_cast<std::size_t>(k);
        if (merged[uk] || (oids[uk] != 0 && Object::GetObject(oids[uk]) == nullptr))
            ring.RemoveAt(k, 1);
    }

    // The higher of the two enumerators wins, so the result depends on the order of BondType. Ring
    // atoms without a bond between them count as Single.
    SetType(std::max(bondType, ringType));
}

void Atom3d::FuseRing(OrdCollection& ring, int index)
{
    const int n = ring.GetSize();
    if (index < 0 || index >= n)
        return;
    Object* fused = ring.GetAt(index);
    if (fused == nullptr || fused == this || !fused->IsA(Atom::classType))
        return;
    Atom* R = static_cast<Atom*>(fused);
    const Point3d P = GetXYZ();
    const Point3d Rp = R->GetXYZ();
    // The ring must be listed in cyclic order, with positioned objects on both sides of index. In
    // a ring of six, index 0 has neighbours 1 and 5.
    const Point3d next = FusingPositionOf(ring.GetAt((index + 1) % n));
    const Point3d previous = FusingPositionOf(ring.GetAt((index + n - 1) % n));

    // Matching points for the fit, each list starting at the atom to be fused. Without neighbours
    // both stay empty and the ring is not moved.
    Point3d::Array molecule, template_;
    if (GetNumAttached() == 1) {
        const Point3d w = Normalize(P - FusingPositionOf(GetAttached(0)));
        // The bisector s points into the ring and is laid on w, so the ring extends straight away
        // from the only neighbour.
        const Point3d s = Normalize(Normalize(previous - Rp) + Normalize(next - Rp));
        molecule = {P, P + w};
        template_ = {Rp, Rp + s};
    } else if (GetNumAttached() >= 2) {
        const Point3d ua = Normalize(FusingPositionOf(GetAttached(0)) - P);
        const Point3d ub = Normalize(FusingPositionOf(GetAttached(1)) - P);
        const Point3d m = Normalize(ua + ub);
        const Point3d c1 = m.Cross(ua);
        // c2 lies in the plane of the first two neighbours, across their bisector m. For ua (0.6,
        // 0.8, 0) and ub (-0.6, 0.8, 0), m is (0, 1, 0) and c2 is (-0.6, 0, 0).
        const Point3d c2 = m.Cross(c1);
        const Point3d ra = Normalize(next - Rp);
        const Point3d rb = Normalize(previous - Rp);
        const Point3d rs = -Normalize(ra + rb);
        // rc is normal to the ring at the fused atom. Fitting it to c2 sets the ring's plane at
        // right angles to that of the neighbours, while rs, pointing out of the ring, is laid on
        // m.
        const Point3d rc = rs.Cross(ra);
        molecule = {P, P + m, P + c2};
        template_ = {Rp, Rp + rs, Rp + rc};
    }

    Point3d::Array positions(static_cast<std::size_t>(n));
    std::vector<uint32_t> oids(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        const Object* o = ring.GetAt(i);
        if (o != nullptr && o->IsA(Geometric::classType)) {
            positions[static_cast<std::size_t>(i)] = FusingPositionOf(o);
            oids[static_cast<std::size_t>(i)] = o->GetOID();
        }
    }
    if (!molecule.empty())
        RMSBestFit(template_, molecule, positions);

    const uint32_t fusedOid = R->GetOID();
    for (int i = 0; i < n; ++i) {
        Object* o = Object::GetObject(oids[static_cast<std::size_t>(i)]);
        if (o == nullptr)
            continue;
        static_cast<Geometric*>(o)->SetXYZ(positions[static_cast<std::size_t>(i)]);
        o->SetDisplayStyle(GetDisplayStyle());
        // This atom survives and takes the ring atom's element; R is deleted here.
        if (i == index && oids[static_cast<std::size_t>(i)] == fusedOid)
            MergeFusedAtom(this, R, true);
    }

    // The fused atom's entry goes, and those of any ring atom deleted on the way.
    for (int i = n - 1; i >= 0; --i) {
        const uint32_t oid = oids[static_cast<std::size_t>(i)];
        if (i == index || (oid != 0 && Object::GetObject(oid) == nullptr))
            ring.RemoveAt(i, 1);
    }
}

} // namespace Halcyne

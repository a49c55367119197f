// Bond perception from coordinates and the joining of fragments onto an atom: ConstructBonds,
// ConditionalBondAtoms, FindOverlaps, FuseOverlaps and FuseChain.
#include "datamodel/structure/molecule/Atom.h"

#include "core/Matrix4x4.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/BondingPairs.h"
#include "datamodel/structure/molecule/GraphIterator.h"

#include <algorithm>
#include <vector>

namespace Halcyne {

int Atom::ConstructBonds(Object* root)
{
    if (root == nullptr)
        return 0;
    std::vector<Atom*> atoms;
    DescendentIterator it(root, Atom::classType, false);
    for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext())
        atoms.push_back(static_cast<Atom*>(o));
    if (atoms.empty())
        return 0;

    const std::size_t n = atoms.size();
    std::vector<float> radius(n);
    Point3d::Array position(n);
    double cellSize = 0;
    for (std::size_t i = 0; i < n; ++i) {
        radius[i] = atoms[i]->GetBondingRadius();
        position[i] = atoms[i]->GetXYZ();
        cellSize = std::max(cellSize, 2.0 * radius[i]);
    }
    // Atoms that all have bonding radius 0 (alkali metals, lanthanides, ...) bond to nothing.
    if (!(cellSize > 0))
        return 0;

    // Each pair in the order in which the grid walk over the atoms meets it from its first atom;
    // meeting it again from the second finds the bond made.
    //
    // Atoms on one crowded spot (copies of a file read over each other) get hundreds of bonds:
    // a long list is then looked up by its other ends, gathered once when the first atom's
    // pairs begin. Its later pairs lead to other atoms, so the bonds they make need no entry;
    // should the list change otherwise meanwhile, it is gathered again.
    constexpr int kLongList = 16;
    std::vector<const Bondable*> bonded; // sorted
    const Atom* gathered = nullptr;
    int gatheredBonds = 0;
    int count = 0;
    for (const BondingPairs::Pair& pair : BondingPairs::Find(position, radius, cellSize)) {
        Atom* first = atoms[static_cast<std::size_t>(pair.first)];
        Atom* second = atoms[static_cast<std::size_t>(pair.second)];
        Bond* bond = nullptr;
        if (first->GetNumBonds() > kLongList) {
            if (first != gathered || first->GetNumBonds() != gatheredBonds) {
                bonded.clear();
                for (int i = 0; i < first->GetNumBonds(); ++i) {
                    const Bond* b = first->GetBond(i);
                    if (b->GetAtom1() == first)
                        bonded.push_back(b->GetAtom2());
                    else if (b->GetAtom2() == first)
                        bonded.push_back(b->GetAtom1());
                }
                std::sort(bonded.begin(), bonded.end());
                gathered = first;
                gatheredBonds = first->GetNumBonds();
            }
            if (!std::binary_search(bonded.begin(), bonded.end(), second)) {
                bond = first->BondIfClose(second);
                if (bond != nullptr)
                    ++gatheredBonds;
            }
        } else {
            bond = first->ConditionalBondAtoms(second);
        }
        if (bond != nullptr) {
            ++count;
            bond->SetID(count);
        }
    }
    return count;
}

Bond* Atom::BondIfClose(Atom* other)
{
    if (!BondingPairs::IsWithinBondingDistance(GetBondingRadius(), other->GetBondingRadius(), Distance2(GetXYZ(), other->GetXYZ())))
        return nullptr;
    return MakeNewBond(other, Bond::Single);
}

Bond* Atom::ConditionalBondAtoms(Atom* other)
{
    if (other == nullptr || other == this)
        return nullptr;
    if (!BondingPairs::IsWithinBondingDistance(GetBondingRadius(), other->GetBondingRadius(), Distance2(GetXYZ(), other->GetXYZ())))
        return nullptr;
    if (FindBond(other) != nullptr)
        return nullptr;
    return MakeNewBond(other, Bond::Single);
}

void Atom::FindOverlaps(double tolerance, OrdCollection& result)
{
    const Point3d p = GetXYZ();
    const double t2 = tolerance * tolerance;
    BondGraphIterator<BreadthFirst> it(this);
    for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext()) {
        if (o == this || !o->IsA(Geometric::classType))
            continue;
        if (Distance2(static_cast<Geometric*>(o)->GetXYZ(), p) < t2)
            result.Add(o);
    }
}

void Atom::FuseOverlaps(Bond::BondType type, int depth, bool updateHydrogens)
{
    if (GetNumHydrogens() == 0)
        return;
    const double rA = GetCovalentRadius();
    const Point3d p = GetXYZ();
    Atom* partner = nullptr;
    BondGraphIterator<DepthLimitedBreadthFirst> it(this, depth);
    for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext()) {
        if (o == this || !o->IsA(Atom::classType))
            continue;
        Atom* q = static_cast<Atom*>(o);
        if (q->GetAtomicNumber() == 1 || FindBond(q) != nullptr || q->GetNumHydrogens() < 1)
            continue;
        const double r = rA + q->GetCovalentRadius();
        if (Distance2(p, q->GetXYZ()) < 1.2 * r * r) {
            partner = q;
            break;
        }
    }
    if (partner == nullptr)
        return;
    if (updateHydrogens) {
        RemoveHydrogens(AllHydrogens);
        partner->RemoveHydrogens(AllHydrogens);
    }
    Bond* bond = MakeBond(partner, Bond::Single);
    bond->SetType(type);
    SetHybridization(PerceiveNow);
    partner->SetHybridization(PerceiveNow);
    if (updateHydrogens) {
        UpdateHydrogens(AllHydrogens, true);
        partner->UpdateHydrogens(AllHydrogens, true);
    }
}

void Atom::FuseChain(OrdCollection& chain, float, int k)
{
    const int n = chain.GetSize();
    if (k < 0 || k >= n)
        return;
    Object* fusedObject = chain.GetAt(k);
    if (fusedObject == nullptr || fusedObject == this || !fusedObject->IsA(Atom::classType))
        return;
    Atom* B = static_cast<Atom*>(fusedObject);

    const int a = GetNumAttached();
    const int h = GetNumHydrogens();
    Point3d::Array sprout;
    GetValenceSproutVectors(sprout);
    Point3d d;
    if (a - h >= 0 && a - h < static_cast<int>(sprout.size()))
        d = sprout[static_cast<std::size_t>(a - h)];
    else
        d.Randomize().Normalize();

    // The chain's atoms by identifier: fusing deletes B and may delete its hydrogens.
    std::vector<uint32_t> oids(static_cast<std::size_t>(n), 0);
    std::vector<Atom*> atoms(static_cast<std::size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) {
        Object* o = chain.GetAt(i);
        if (o != nullptr && o->IsA(Atom::classType)) {
            atoms[static_cast<std::size_t>(i)] = static_cast<Atom*>(o);
            oids[static_cast<std::size_t>(i)] = o->GetOID();
        }
    }

    const Point3d anchor = GetXYZ();
    const Point3d origin = B->GetXYZ();
    // With no neighbour on either side there is no direction to lay the chain along: it is
    // only moved onto this atom.
    const bool orient = a > 0 && B->GetNumAttached() > 0;
    if (orient) {
        const Point3d v = static_cast<const Geometric*>(B->GetAttached(0))->GetXYZ() - origin;
        const Matrix4x4 r1(v, d);
        for (Atom* atom : atoms) {
            if (atom != nullptr)
                atom->SetXYZ((atom->GetXYZ() - origin) * r1 + anchor);
        }
    } else {
        for (Atom* atom : atoms) {
            if (atom != nullptr)
                atom->SetXYZ(atom->GetXYZ() - origin + anchor);
        }
    }

    const int aB = B->GetNumAttached();
    const int hB = B->GetNumHydrogens();
    if (orient) {
        Point3d::Array sproutB;
        B->GetValenceSproutVectors(sproutB);
        if (aB - hB >= 0 && aB - hB < static_cast<int>(sproutB.size())) {
            const Point3d w = sproutB[static_cast<std::size_t>(aB - hB)];
            const Point3d D = static_cast<const Geometric*>(GetAttached(0))->GetXYZ();
            const double angle = Angle(D, anchor, anchor + w);
            const Matrix4x4 r2(d, anchor, -angle);
            for (Atom* atom : atoms) {
                if (atom != nullptr)
                    atom->SetXYZ(atom->GetXYZ() * r2);
            }
        }
    }

    std::vector<bool> hydrogen(static_cast<std::size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        const Atom* atom = atoms[static_cast<std::size_t>(i)];
        hydrogen[static_cast<std::size_t>(i)] = atom != nullptr && atom->GetAtomicNumber() == 1;
    }
    const bool hasH = h > 0 || hB > 0;

    for (int i = 0; i < n; ++i) {
        const std::size_t ui = static_cast<std::size_t>(i);
        if (hydrogen[ui] || oids[ui] == 0)
            continue;
        Object* o = Object::GetObject(oids[ui]);
        if (o == nullptr)
            continue;
        o->SetDisplayStyle(GetDisplayStyle());
        if (i != k)
            continue;
        ChangeElement(B->GetElementSymbol());
        if (hasH) {
            RemoveHydrogens(AllHydrogens);
            B->RemoveHydrogens(AllHydrogens);
        }
        Fuse(B);
        if (hasH)
            UpdateHydrogens(AllHydrogens, true);
    }

    // Entry k names the merged atom; entries of hydrogens removed on the way go too, so that
    // the collection holds no deleted object.
    for (int i = n - 1; i >= 0; --i) {
        const std::size_t ui = static_cast<std::size_t>(i);
        if (i == k || (oids[ui] != 0 && Object::GetObject(oids[ui]) == nullptr))
            chain.RemoveAt(i, 1);
    }
}

} // namespace Halcyne

// Stereo-centre inversion and the local clean-up that follows it.
#include "chemistry/StereoInversion.h"

#include "chemistry/Clean3d.h"
#include "core/Matrix4x4.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"

#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Halcyne {

namespace {

// A direction shorter than this has no axis to turn about or to push along.
constexpr double kStereoShortest = 1e-6;
// Counted in bonds from the centre: an atom eight bonds away may still move during the clean-up,
// one nine bonds away is held.
constexpr int kStereoCleanDepth = 8;

// Gives null both for an empty slot and for a partner that is not an Atom3d, so callers test the
// result before reading coordinates.
Atom3d* StereoNeighbour(const Atom3d* atom, int i)
{
    Bondable* other = atom->GetAttached(i);
    return other != nullptr && other->IsA(Atom3d::classType) ? static_cast<Atom3d*>(other) : nullptr;
}

// A vector too short to have a direction gives the zero vector instead of being stretched. In a
// sum of bond directions it adds nothing, and callers test the length of the result.
Point3d StereoUnit(const Point3d& v)
{
    return v.Length() < kStereoShortest ? Point3d() : ChangeLength(v, 1.0);
}

// The atoms reachable from the neighbour without passing through the atom.
std::vector<Atom3d*> StereoSide(const Atom3d* atom, Atom3d* neighbour)
{
    // With the centre as barrier, the walk from a ring neighbour still goes round the ring and
    // reaches the centre's other ring neighbour. One side can therefore hold several neighbours,
    // which InvertStereoCentre uses to find the second ring bond.
    SetCollection barrier, atoms, bonds;
    barrier.Add(atom);
    neighbour->GetFragment(&atoms, &bonds, &barrier, nullptr, false);
    const OrdCollection ordered(atoms);
    std::vector<Atom3d*> side;
    for (int i = 0; i < ordered.GetSize(); ++i) {
        if (ordered.GetAt(i)->IsA(Atom3d::classType))
            side.push_back(static_cast<Atom3d*>(ordered.GetAt(i)));
    }
    return side;
}

// A centre with three ring bonds cannot swap substituents: it goes through its ring plane.
void InvertRingJunction(Atom3d* atom, Atom3d* substituent)
{
    const int n = atom->GetNumBonds();
    const Point3d at = atom->GetXYZ();
    if (n == 3) {
        Point3d sum;
        for (int i = 0; i < 3; ++i) {
            if (Atom3d* other = StereoNeighbour(atom, i))
                sum = sum + StereoUnit(other->GetXYZ() - at);
        }
        // Three bonds at 120 degrees in one plane cancel out, so a flat centre has no side to be
        // pushed to and stays as it is.
        if (sum.Length() < kStereoShortest)
            return;
        const Point3d s = ChangeLength(sum, 1.0);
        // The summed bond directions point from the centre towards its neighbours' plane. A centre
        // 0.5 Å above that plane ends 0.5 Å below it.
        atom->SetXYZ(at + s);
        // The extra carbon takes up the fourth position on the new outer side, so the clean-up
        // relaxes the centre as a tetrahedron there. It must be bonded before the clean-up, which
        // finds atoms through bonds, and removed only afterwards.
        auto* temporary = new Atom3d(atom->GetParent(), ElementCarbon); // owned by the parent
        temporary->SetXYZ(atom->GetXYZ() + s * 1.6);
        atom->MakeBond(temporary, Bond::Single);
        CleanAroundCentre(atom);
        RemoveNode(temporary);
    } else if (n == 4 && substituent != nullptr) {
        const Point3d d = StereoUnit(at - substituent->GetXYZ());
        if (d.Length() < kStereoShortest)
            return;
        // With the centre at 0 and the substituent at z = 1.5, d is -1 along z and the substituent
        // lands at -2.5. Once the centre has moved to -1, the bond is 1.5 long again.
        for (Atom3d* q : StereoSide(atom, substituent))
            q->SetXYZ(at * 2.0 - q->GetXYZ() + d);
        // The substituent lands 1 Å past its mirror image, which is where it belongs once the
        // centre is through the plane of its ring neighbours; so the centre goes through too.
        // Left behind, it was relaxed back to its old hand.
        Point3d ringward;
        for (int i = 0; i < n; ++i) {
            Atom3d* other = StereoNeighbour(atom, i);
            if (other != nullptr && other != substituent)
                ringward = ringward + StereoUnit(other->GetXYZ() - at);
        }
        atom->SetXYZ(at + StereoUnit(ringward));
        CleanAroundCentre(atom);
    }
}

} // namespace

// Outside the ring junction case, inversion is a half turn of some substituents about an axis
// through the centre. With the axis between two neighbours, the other two trade places: for
// neighbours at (±1, 0, 1) and (0, ±1, -1), a half turn about z swaps the second pair. Bond
// lengths stay as they were, so this path runs no clean-up. It relies on the bonds' in-ring flags
// being set already.
void InvertStereoCentre(Atom3d* atom)
{
    const int n = atom->GetNumBonds();
    if (n < 3)
        return;
    // When three of four bonds are in rings, the one left over is the substituent; with three
    // bonds in all it stays null.
    int ringBonds = 0;
    Atom3d* substituent = nullptr;
    for (int i = 0; i < n; ++i) {
        if (atom->GetBond(i)->IsInRing())
            ++ringBonds;
        else
            substituent = StereoNeighbour(atom, i);
    }
    if (atom->GetHybridization() == Atom::Sp3 && ringBonds == 3) {
        InvertRingJunction(atom, substituent);
        return;
    }
    const Point3d at = atom->GetXYZ();
    Atom3d* ringNeighbour = nullptr;
    Atom3d* doubleNeighbour = nullptr;
    // The first ring or double bond found decides the axis. A double bond inside a ring counts as
    // a ring bond, because that test comes first.
    for (int i = 0; i < n && ringNeighbour == nullptr && doubleNeighbour == nullptr; ++i) {
        if (atom->GetBond(i)->IsInRing())
            ringNeighbour = StereoNeighbour(atom, i);
        else if (atom->GetBond(i)->GetType() == Bond::Double)
            doubleNeighbour = StereoNeighbour(atom, i);
    }
    Point3d axis;
    std::vector<Atom3d*> flip;
    const auto add = [&flip](const std::vector<Atom3d*>& side) { flip.insert(flip.end(), side.begin(), side.end()); };
    if (ringNeighbour != nullptr) {
        const std::vector<Atom3d*> ringSide = StereoSide(atom, ringNeighbour);
        const std::unordered_set<const Atom3d*> inRing(ringSide.begin(), ringSide.end());
        Atom3d* other = nullptr;
        int inside = 0;
        for (int i = 0; i < n; ++i) {
            Atom3d* neighbour = StereoNeighbour(atom, i);
            if (neighbour == nullptr || neighbour == ringNeighbour)
                continue;
            if (inRing.count(neighbour) != 0) {
                other = neighbour;
                ++inside;
            } else {
                add(StereoSide(atom, neighbour));
            }
        }
        // The axis halves the angle between two ring bonds, so exactly one more neighbour must lie
        // on the ring side. With none or several, the atom is left untouched.
        if (inside != 1)
            return;
        axis = StereoUnit(other->GetXYZ() - at) + StereoUnit(ringNeighbour->GetXYZ() - at);
        // Turning the ring side instead of the substituents gives the same relative arrangement,
        // so the smaller set moves: a ring side of 5 atoms turns when the substituents have 12.
        if (ringSide.size() < flip.size())
            flip = ringSide;
    } else if (doubleNeighbour != nullptr) {
        // About the double bond itself, a half turn exchanges the two other substituents of a flat
        // centre.
        axis = doubleNeighbour->GetXYZ() - at;
        for (int i = 0; i < n; ++i) {
            Atom3d* neighbour = StereoNeighbour(atom, i);
            if (neighbour != nullptr && neighbour != doubleNeighbour)
                add(StereoSide(atom, neighbour));
        }
    } else {
        Atom3d* first = StereoNeighbour(atom, 0);
        Atom3d* second = StereoNeighbour(atom, 1);
        if (first == nullptr || second == nullptr)
            return;
        axis = StereoUnit(first->GetXYZ() - at) + StereoUnit(second->GetXYZ() - at);
        // The first two neighbours set the axis and keep their places; only the third and fourth
        // are turned.
        for (int i = 2; i < std::min(n, 4); ++i) {
            if (Atom3d* neighbour = StereoNeighbour(atom, i))
                add(StereoSide(atom, neighbour));
        }
    }
    // Two neighbours exactly opposite each other sum to zero and leave no axis.
    if (flip.empty() || axis.Length() < kStereoShortest)
        return;
    const Matrix4x4 turn(ChangeLength(axis, 1.0), at, 180.0);
    for (Atom3d* q : flip)
        q->SetXYZ(q->GetXYZ() * turn);
}

void CleanAroundCentre(Atom3d* atom)
{
    // Breadth first over bonded atoms: within the depth they move, beyond it they hold.
    std::unordered_map<const Atom3d*, int> depth{{atom, 0}};
    std::deque<Atom3d*> queue{atom};
    OrdCollection movable, fixed;
    fixed.Add(atom);
    while (!queue.empty()) {
        Atom3d* current = queue.front();
        queue.pop_front();
        const int d = depth[current];
        if (d <= kStereoCleanDepth)
            movable.Add(current);
        else
            fixed.Add(current);
        for (int i = 0; i < current->GetNumBonds(); ++i) {
            Atom3d* next = StereoNeighbour(current, i);
            // An atom gets its depth when it is queued, and emplace refuses a second entry. Rings
            // therefore cannot loop the search, and each atom keeps its shortest distance.
            if (next != nullptr && depth.emplace(next, d + 1).second)
                queue.push_back(next);
        }
    }
    CleanAtoms clean;
    clean.SetApplyTo(&movable, &fixed);
    clean.SetNumCycles(100);
    clean.SetDoNonbondEnergy(false);
    // The short runs leave nonbonded terms out, so displaced atoms can first settle without them;
    // the longer last run then brings them in.
    for (int run = 0; run < 3; ++run)
        clean.Clean();
    clean.SetNumCycles(500);
    clean.SetDoNonbondEnergy(true);
    clean.Clean();
}

} // namespace Halcyne

// Parameter rules of the clean-up force field.
#include "chemistry/CleanTerms.h"

#include "chemistry/CleanSupport.h"

#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"

#include <algorithm>

namespace Halcyne {

namespace {

using namespace CleanSupport;

// Radians per degree; the angle rules work in degrees and convert once at the end.
constexpr float kDegree = 0.017453292f;

struct ElementRadius {
    int atomicNumber;
    float bond;
    float vdw;
};

constexpr ElementRadius kRadii[] = {
    {1, 0.33f, 1.1f},  {6, 0.77f, 1.9f},  {7, 0.70f, 1.6f},    {8, 0.66f, 1.5f}, {9, 0.61f, 1.6f},
    {15, 0.89f, 1.9f}, {16, 1.04f, 1.85f}, {17, 0.997f, 1.8f}, {35, 1.17f, 2.0f},
};

// Null for an element outside the table; callers then fall back to the radius the atom itself
// reports.
const ElementRadius* FindRadius(int atomicNumber)
{
    for (const ElementRadius& r : kRadii)
        if (r.atomicNumber == atomicNumber)
            return &r;
    return nullptr;
}

float BondRadius(const Atom3d& atom)
{
    const ElementRadius* r = FindRadius(atom.GetAtomicNumber());
    return r != nullptr ? r->bond : atom.GetCovalentRadius();
}

float HybridizationFactor(Atom::HybridizationType h)
{
    return h == Atom::Sp2 ? 0.95f : h == Atom::Sp ? 0.90f : 1.0f;
}

// A nitrogen bonded to an Sp2 carbon that carries a double-bonded oxygen or sulphur.
bool IsAmideLikeNitrogen(const Atom3d& n)
{
    if (n.GetAtomicNumber() != kNitrogen)
        return false;
    for (int i = 0; i < n.GetNumAttached(); ++i) {
        const Atom3d* c = AtomAt(n.GetAttached(i));
        if (c == nullptr || c->GetAtomicNumber() != kCarbon || c->GetHybridization() != Atom::Sp2)
            continue;
        // Bond slot k and attached slot k describe the same neighbour, which lets the bond type be
        // tested together with the atom at its far end.
        for (int k = 0; k < c->GetNumBonds(); ++k) {
            const Bondable* x = c->GetAttached(k);
            if (x == &n || c->GetBond(k)->GetType() != Bond::Double)
                continue;
            if (IsElement(x, kOxygen) || IsElement(x, kSulphur))
                return true;
        }
    }
    return false;
}

// Reference angle in degrees for the higher geometries; lo and hi are the ends' positions in
// the vertex's bond list, 0 and 1 being the axial pair.
float HigherGeometryAngle(Atom::HybridizationType h, int lo, int hi)
{
    // Expects lo < hi. The axial pair 0 and 1 is straight, and an axial position is at right
    // angles to each equatorial one.
    if (lo == 0)
        return hi == 1 ? 180.0f : 90.0f;
    if (lo == 1)
        return 90.0f;
    if (h == Atom::TrigonalBipyramid)
        return 120.0f;
    // Positions 2 to 5 run round the square: 2 and 4 are opposite, while 2 and 3, or 2 and 5
    // across the wrap, are adjacent.
    if (h == Atom::Octahedral)
        return (hi - lo) % 2 == 0 ? 180.0f : 90.0f;
    // Positions 2 to 6 run round the pentagon. A difference of 1 or 4 means adjacent, and both
    // leave remainder 1; a difference of 2 or 3 means one position lies between, giving 144.
    return (hi - lo) % 3 == 1 ? 72.0f : 144.0f; // pentagonal bipyramid
}

// Extra torsion constant for a carbon on the central bond: three hydrogens, with a valence no
// larger than that, give 0.825.
float CarbonTorsionAddition(const Atom3d& atom)
{
    if (atom.GetAtomicNumber() != kCarbon)
        return 0.0f;
    return 0.275f * static_cast<float>(std::max(atom.GetValence(), atom.GetNumHydrogens()));
}

} // namespace

void BondTerm::SetConstants(const Atom3d& atom1, const Bond& bond, const Atom3d& atom2)
{
    // The length is the sum of both radii, each shortened by its atom's hybridisation, then
    // shortened again by bond type. Two Sp2 carbons give 2 x 0.77 x 0.95 = 1.463, and a double
    // bond between them 1.463 x 0.91 = 1.331. Bond types without a case keep the plain sum.
    float r0 = BondRadius(atom1) * HybridizationFactor(atom1.GetHybridization()) +
               BondRadius(atom2) * HybridizationFactor(atom2.GetHybridization());
    switch (bond.GetType()) {
    case Bond::Double:
        r0 *= 0.91f;
        m_constant = 300.0f;
        break;
    case Bond::Aromatic:
        r0 *= 0.95f;
        m_constant = 500.0f;
        break;
    case Bond::Triple:
        r0 *= 0.87f;
        m_constant = 600.0f;
        break;
    default:
        m_constant = 100.0f;
        break;
    }
    m_distance = r0;
}

int AngleTerm::IsAngleInRing3or4(const Atom3d& end1, const Atom3d& vertex, const Atom3d& end2)
{
    // The vertex is already one neighbour of each end, so an end with no second neighbour cannot
    // close a ring.
    if (end1.GetNumAttached() < 2 || end2.GetNumAttached() < 2)
        return 0;
    for (int i = 0; i < end1.GetNumAttached(); ++i) {
        const Bondable* x = end1.GetAttached(i);
        if (x == &end2)
            return 3;
        for (int k = 0; k < end2.GetNumAttached(); ++k)
            if (x == end2.GetAttached(k) && x != &vertex)
                return 4;
    }
    return 0;
}

void AngleTerm::SetConstants(const Atom3d& end1, const Atom3d& vertex, const Atom3d& end2)
{
    // An amide-like nitrogen takes the Sp2 angle of 120 degrees whatever its own hybridisation
    // says. Only this local copy changes; the atom does not.
    Atom::HybridizationType h = vertex.GetHybridization();
    if (IsAmideLikeNitrogen(vertex))
        h = Atom::Sp2;
    float degrees = 109.5f;
    float k = 60.0f;
    switch (h) {
    case Atom::Sp3: {
        // Ring closure is tested before the oxygen rule, so an oxygen in a four-membered ring gets
        // 100 degrees even between silicons.
        const int ring = IsAngleInRing3or4(end1, vertex, end2);
        if (ring == 3) {
            degrees = 80.0f;
        } else if (ring == 4) {
            degrees = 100.0f;
        } else if (vertex.GetAtomicNumber() == kOxygen) {
            if (end1.GetAtomicNumber() == kSilicon) {
                degrees = 129.5f;
                k = 45.0f;
            }
            // Adds to what the first end set, so the ends can be swapped: one silicon on either
            // side gives 129.5 degrees and constant 45, two give 149.5 and 30.
            if (end2.GetAtomicNumber() == kSilicon) {
                degrees += 20.0f;
                k -= 15.0f;
            }
        }
        break;
    }
    case Atom::Sp2: {
        k = 70.0f;
        const Bond* b1 = vertex.FindBond(&end1);
        const Bond* b2 = vertex.FindBond(&end2);
        // Two double bonds at an Sp2 vertex with Sp2 ends make a straight chain, hence 180 instead
        // of 120.
        const bool cumulated = end1.GetHybridization() == Atom::Sp2 && end2.GetHybridization() == Atom::Sp2 &&
                               b1 != nullptr && b2 != nullptr && b1->GetType() == Bond::Double &&
                               b2->GetType() == Bond::Double;
        degrees = cumulated ? 180.0f : 120.0f;
        break;
    }
    case Atom::Sp:
        degrees = 180.0f;
        k = 80.0f;
        break;
    case Atom::SquarePlanar: {
        // Neighbours are taken in order round the square, so positions 0 and 2 are opposite and 0
        // and 1 adjacent. The difference may be negative; comparing the remainder with 0 works for
        // either sign.
        const int d = vertex.GetAttachedPosition(&end1) - vertex.GetAttachedPosition(&end2);
        degrees = d % 2 == 0 ? 180.0f : 90.0f;
        k = 80.0f;
        break;
    }
    case Atom::TrigonalBipyramid:
    case Atom::Octahedral:
    case Atom::PentagonalBipyramid: {
        const int p1 = vertex.GetAttachedPosition(&end1);
        const int p2 = vertex.GetAttachedPosition(&end2);
        degrees = HigherGeometryAngle(h, std::min(p1, p2), std::max(p1, p2));
        k = 80.0f;
        break;
    }
    default:
        break;
    }
    m_angle = degrees * kDegree;
    m_constant = k;
}

void TorsionTerm::SetConstants(const Atom3d& a, const Atom3d& b, const Atom3d& c, const Atom3d& d, bool outOfPlane)
{
    // An out-of-plane term takes no parameters from its atoms. The zero barrier marks the harmonic
    // form, so the rules below must not overwrite it.
    if (outOfPlane) {
        m_barrier = 0.0f;
        m_constant = 40.0f;
        return;
    }
    const Atom::HybridizationType hb = b.GetHybridization();
    const Atom::HybridizationType hc = c.GetHybridization();
    const auto isNO = [](const Atom3d& x) {
        return x.GetAtomicNumber() == kNitrogen || x.GetAtomicNumber() == kOxygen;
    };
    // These starting values remain when either central atom is neither Sp2 nor Sp3. In the Sp2
    // cases below the sign of n carries the phase and its size the periodicity.
    float n = 3.0f;
    float v = 0.5f;
    if (hb == Atom::Sp3 && hc == Atom::Sp3) {
        v = 1.0f;
    } else if (hb == Atom::Sp3 && hc == Atom::Sp2) {
        n = -2.0f;
        // The Sp3 side being nitrogen or oxygen raises the constant from 0.25 to 10. The atom's
        // own hybridisation is used here, without the amide rule of the angle terms.
        v = isNO(b) ? 10.0f : 0.25f;
    } else if (hb == Atom::Sp2 && hc == Atom::Sp3) {
        n = -2.0f;
        v = isNO(c) ? 10.0f : 0.25f;
    } else if (hb == Atom::Sp2 && hc == Atom::Sp2) {
        n = -2.0f;
        const Bond* central = b.FindBond(&c);
        // A missing central bond counts as a stiff one and gets 15.
        v = central != nullptr && central->GetType() == Bond::Single ? 2.0f : 15.0f;
    }
    // Added before the hydrogen division below, so it is shared out too. Two Sp3 carbons with
    // three hydrogens each, and valences no larger, give 1 + 0.825 + 0.825 = 2.65, and each H-H
    // torsion then gets 2.65 / 9, about 0.29.
    v += CarbonTorsionAddition(b) + CarbonTorsionAddition(c);
    // Hydrogen-to-hydrogen torsions share the barrier among the H-H combinations about the
    // bond: dividing V keeps the periodicity, which dividing n would destroy.
    if (a.GetAtomicNumber() == kHydrogen && d.GetAtomicNumber() == kHydrogen) {
        const int product = b.GetNumHydrogens() * c.GetNumHydrogens();
        if (product > 0)
            v /= static_cast<float>(product);
    }
    m_barrier = n;
    m_constant = v;
}

float NonbondTerm::GetEffectiveVDWRadius(const Atom3d& atom)
{
    const int z = atom.GetAtomicNumber();
    const ElementRadius* r = FindRadius(z);
    double radius = r != nullptr ? r->vdw : atom.GetVDWRadius();
    const Atom::HybridizationType h = atom.GetHybridization();
    if (h == Atom::Sp2)
        radius *= 0.95;
    else if (h == Atom::Sp)
        radius *= 0.9;
    // A carbon is widened to stand for the hydrogens the clean-up leaves out: an Sp3 carbon with
    // three, and a valence no larger, gets 1.9 + 0.24 = 2.14.
    if (z == kCarbon) {
        radius += 0.08 * std::max(atom.GetValence(), atom.GetNumHydrogens());
    } else if (z == kHydrogen) {
        // A positive charge shrinks the hydrogen: 0.2 gives 1.1 x 2 x 0.3 = 0.66, and 0.5 or more
        // gives 0. The clamp keeps the radius from going negative, and a negative charge leaves it
        // at 1.1.
        const double q = std::clamp(atom.GetCharge(), 0.0, 0.5);
        radius *= 2.0 * (0.5 - q);
    }
    return static_cast<float>(radius);
}

float NonbondTerm::GetEffectiveAtomCharge(const Atom3d& atom)
{
    float charge = static_cast<float>(atom.GetCharge());
    if (atom.GetAtomicNumber() != kCarbon)
        return charge;
    // A carbon at -0.3 with three hydrogens at 0.1 comes out at 0.
    for (int i = 0; i < atom.GetNumAttached(); ++i) {
        const Atom3d* x = AtomAt(atom.GetAttached(i));
        if (x != nullptr && x->GetAtomicNumber() == kHydrogen)
            charge += static_cast<float>(x->GetCharge());
    }
    return charge;
}

} // namespace Halcyne

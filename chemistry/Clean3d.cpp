// The clean-up minimiser: term setup, energy and forces, steepest descent.
#include "chemistry/Clean3d.h"

#include "chemistry/CleanSupport.h"

#include "core/Matrix3x3.h"
#include "core/NeighborList.h"
#include "core/Vec3d.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "platform/RuntimeRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Halcyne {

namespace {

using detail::Vec3d;
using namespace CleanSupport;

// Minimises the sum of bond, angle, torsion and non-bonded energies over a working set of atoms.
// Setup turns the connectivity into term lists of working indices and a table of close relations,
// which the non-bonded pair list consults. Clean disturbs the start slightly and runs
// SteepestDescent, which evaluates TotalEnergy in each cycle and keeps or takes back the last
// move. The energy methods share m_position as input, add forces into m_forceSum and book energies
// per molecule in m_energy. The arrays and Setup have to be in place before Clean.
constexpr double kWellDepth = 0.1;
constexpr double kCoulomb = 322.0;
constexpr int kGridBuckets = 1003;
constexpr int kPairListLife = 20; // cycles a grid and its pair list are reused
// Once the step has been halved down to this size, a further rejected move ends the descent.
constexpr double kSmallestStep = 0.000001;
constexpr double kConverged = 0.0001;
constexpr double kFlatTolerance = 0.2;

Vec3d Widen(const Point3d& p)
{
    return Vec3d(p);
}

void AddTo(Vec3d& sum, const Vec3d& v)
{
    sum.x += v.x;
    sum.y += v.y;
    sum.z += v.z;
}

void SubtractFrom(Vec3d& sum, const Vec3d& v)
{
    sum.x -= v.x;
    sum.y -= v.y;
    sum.z -= v.z;
}

bool IsHydrogen(const Bondable* b)
{
    return IsElement(b, kHydrogen);
}

// cos(m phi) and its derivative in cos(phi), for m from 1 to 6.
bool Chebyshev(int m, double c, double& t, double& dt)
{
    const double c2 = c * c;
    // Staying with the cosine spares the angle itself. For 60 degrees and m = 3, c is 0.5 and t is
    // (4 * 0.25 - 3) * 0.5 = -1, which is cos 180; dt is 0 there, as at any extreme. An m outside
    // 1 to 6 leaves t and dt untouched.
    switch (m) {
    case 1: t = c; dt = 1.0; return true;
    case 2: t = 2 * c2 - 1; dt = 4 * c; return true;
    case 3: t = (4 * c2 - 3) * c; dt = 12 * c2 - 3; return true;
    case 4: t = (8 * c2 - 8) * c2 + 1; dt = (32 * c2 - 16) * c; return true;
    case 5: t = ((16 * c2 - 20) * c2 + 5) * c; dt = (80 * c2 - 60) * c2 + 5; return true;
    case 6: t = ((32 * c2 - 48) * c2 + 18) * c2 - 1; dt = ((192 * c2 - 192) * c2 + 36) * c; return true;
    default: return false;
    }
}

// What one pair needs for its energy. r0 is the distance of lowest Lennard-Jones energy, and the
// cutoff limits the Coulomb part alone.
struct PairGeometry {
    Vec3d d; // p1 - p2
    double cutoff;
    double r0;
    double chargeProduct; // 0 for none
    double wellDepth;
    double coulomb;
};

// Coincident atoms count as 0.1 apart, in a fixed direction: the separation and its square.
inline double SeparationSquared(Vec3d& d)
{
    // Below 0.0001, a distance under 0.01, the shift along x gives the force a direction even when
    // d is zero, and the returned 0.01 keeps 1/r^2 finite.
    const double r2 = detail::Dot(d, d);
    if (r2 >= 0.0001)
        return r2;
    d.x += 0.01;
    return 0.01;
}

// The Lennard-Jones energy of a pair at 1/r^2; returns the force factor (force on atom 1 =
// separation times the factor). Needs no root and only the one division behind 1/r^2.
inline double LennardJones(double r0, double inverse2, double wellDepth, double& vdw)
{
    // At r = r0 the ratio x2 is 1, so the energy is -wellDepth and the factor 0. Closer in, x12
    // outgrows x6 and the positive factor pushes atom 1 away; further out the factor is negative
    // and draws it back.
    const double x2 = r0 * r0 * inverse2;
    const double x6 = x2 * x2 * x2;
    const double x12 = x6 * x6;
    vdw = wellDepth * (x12 - 2.0 * x6);
    return 12.0 * wellDepth * (x12 - x6) * inverse2;
}

// The Coulomb energy of a charged pair closer than the cutoff, switched off smoothly between
// cutoff - 1 and the cutoff; nothing beyond it.
inline double SwitchedCoulomb(double r2, double chargeProduct, double cutoff, double coulomb)
{
    if (chargeProduct == 0.0 || r2 >= cutoff * cutoff)
        return 0.0;
    const double r = std::sqrt(r2);
    double s = 1.0;
    // With x = cutoff - r the expression is x^2 * (3 - 2x). It is 1 at cutoff - 1, 0.5 halfway and
    // 0 at the cutoff, so the energy does not jump when a pair crosses either limit.
    if (r > cutoff - 1.0)
        s = (cutoff - r) * (cutoff - r) * (cutoff + 2.0 * r - 3.0 * (cutoff - 1.0));
    return s * coulomb * chargeProduct / r;
}

// One non-bonded pair: Lennard-Jones energy, switched Coulomb energy and the force on atom 1
// (atom 2 takes its opposite).
inline void PairEnergy(const PairGeometry& g, double& vdw, double& electrostatic, Vec3d& force)
{
    Vec3d d = g.d;
    const double r2 = SeparationSquared(d);
    const double inverse2 = 1.0 / r2;
    double scale = LennardJones(g.r0, inverse2, g.wellDepth, vdw);
    electrostatic = SwitchedCoulomb(r2, g.chargeProduct, g.cutoff, g.coulomb);
    // A 1/r energy has a force of energy / r; dividing by r once more, because d is not a unit
    // vector, gives energy / r^2.
    scale += electrostatic * inverse2;
    force = d * scale;
}

} // namespace

Clean3d::Clean3d() = default;

Clean3d::~Clean3d() = default;

// The working index lives in the atom's scratch word, so nothing else may write that word while
// the setup loops run. A null word reads as 0, a valid index; a neighbour outside the set
// therefore has to carry a negative value, which those loops test for.
int Clean3d::WorkingIndex(const Object* atom)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(atom->GetTempData()));
}

void Clean3d::SetWorkingIndex(Object* atom, int index)
{
    atom->SetTempData(reinterpret_cast<void*>(static_cast<std::intptr_t>(index)), false);
}

// With the atom count at 0, Clean and SteepestDescent return true at once. The term lists must be
// emptied here as well, since Setup appends to them and would otherwise count old terms again.
void Clean3d::ClearArrays()
{
    m_numAtoms = 0;
    m_numMolecules = 0;
    m_cycle = 0;
    m_moleculeIndex.clear();
    m_moleculeOids.clear();
    m_atoms.clear();
    m_atomOids.clear();
    m_molecules.clear();
    m_fixed.clear();
    m_position.clear();
    m_savedPosition.clear();
    m_force.clear();
    m_forceSum.clear();
    m_savedForce.clear();
    m_radius.clear();
    m_charge.clear();
    m_bonds.clear();
    m_angles.clear();
    m_torsions.clear();
    m_relationBuild.clear();
    m_relationStart.clear();
    m_relationColumn.clear();
    m_relationBits.clear();
    m_pairFirst.clear();
    m_pairSecond.clear();
    m_pairOneFour.clear();
    m_grid.reset();
}

// Sizes the per-atom arrays for n slots but leaves m_numAtoms alone; the count in use may be
// smaller. m_forceSum is missing here because TotalEnergy sizes it at each evaluation.
void Clean3d::InitArrays(int n)
{
    const auto size = static_cast<std::size_t>(n);
    m_atoms.assign(size, nullptr);
    m_atomOids.assign(size, 0);
    m_molecules.assign(size, nullptr);
    m_moleculeIndex.assign(size, 0);
    m_fixed.assign(size, 0);
    m_position.assign(size, Point3d());
    m_savedPosition.assign(size, Point3d());
    m_force.assign(size, Point3d());
    m_savedForce.assign(size, Point3d());
    m_radius.assign(size, 0.0);
    m_charge.assign(size, 0.0);
}

// A term among fixed atoms alone has a constant energy and can move nothing, so the setup loops
// leave it out.
bool Clean3d::AllFixed(std::initializer_list<int> ids) const
{
    for (int id : ids)
        if (m_fixed[static_cast<std::size_t>(id)] == 0)
            return false;
    return true;
}

// Packs a pair into one integer whose numeric order is by lower index, then higher index, then
// bits. The pair (5, 2) is stored as 2, 5. The lower index has 24 bits left after both shifts, so
// working indices must stay below 16777216.
void Clean3d::AddRelation(int i, int j, uint8_t bits)
{
    const auto lo = static_cast<uint64_t>(std::min(i, j));
    const auto hi = static_cast<uint64_t>(std::max(i, j));
    m_relationBuild.push_back(((lo << 32 | hi) << 8) | bits);
}

// Turns the collected relations into compressed rows, one per lower index. For the pairs (0,1),
// (0,3) and (2,3) among 4 atoms, the counts 0 2 0 1 0 become the starts 0 2 2 3 3, so row 2 runs
// from entry 2 up to 3. Sorting first puts equal pairs side by side and leaves each row's columns
// ascending, as the binary search in Relation needs.
void Clean3d::BuildRelationTable()
{
    std::sort(m_relationBuild.begin(), m_relationBuild.end());
    m_relationStart.assign(static_cast<std::size_t>(m_numAtoms) + 1, 0);
    m_relationColumn.clear();
    m_relationBits.clear();
    // No real pair can equal this value, because shifting an entry right by 8 leaves its top bits
    // zero.
    uint64_t lastPair = UINT64_MAX;
    for (const uint64_t entry : m_relationBuild) {
        const uint64_t pair = entry >> 8;
        const auto bits = static_cast<uint8_t>(entry & 0xFF);
        if (pair == lastPair) {
            // A pair can be related in several ways. In a five-membered ring, atoms two bonds
            // apart one way are three bonds apart the other way, so they carry both the angle and
            // the torsion bit.
            m_relationBits.back() |= bits;
            continue;
        }
        lastPair = pair;
        ++m_relationStart[static_cast<std::size_t>(pair >> 32) + 1];
        m_relationColumn.push_back(static_cast<int>(pair & 0xFFFFFFFFu));
        m_relationBits.push_back(bits);
    }
    for (std::size_t i = 1; i < m_relationStart.size(); ++i)
        m_relationStart[i] += m_relationStart[i - 1];
    m_relationBuild.clear();
    m_relationBuild.shrink_to_fit();
}

// The argument order does not matter. A pair that is not in the table gives 0, which means that no
// bond, angle or torsion links it.
uint8_t Clean3d::Relation(int i, int j) const
{
    const int lo = std::min(i, j);
    const int hi = std::max(i, j);
    const auto begin = m_relationColumn.begin() + m_relationStart[static_cast<std::size_t>(lo)];
    const auto end = m_relationColumn.begin() + m_relationStart[static_cast<std::size_t>(lo) + 1];
    const auto at = std::lower_bound(begin, end, hi);
    return at != end && *at == hi ? m_relationBits[static_cast<std::size_t>(at - m_relationColumn.begin())] : 0;
}

// Compares the stored pointer with what the identifier finds now, and gives null for an atom
// deleted since the arrays were filled, without touching its memory.
Atom3d* Clean3d::LiveAtom(int i) const
{
    const auto k = static_cast<std::size_t>(i);
    return Base::GetObject(m_atomOids[k]) == m_atoms[k] ? m_atoms[k] : nullptr;
}

// A test by count alone: four bonds with exactly one hydrogen. Whether the other three neighbours
// differ from one another is not looked at.
bool Clean3d::IsStereogenicCarbon(const Atom3d& atom) const
{
    if (atom.GetAtomicNumber() != kCarbon || atom.GetNumBonds() != 4)
        return false;
    int hydrogens = 0;
    for (int i = 0; i < 4; ++i)
        hydrogens += IsHydrogen(atom.GetAttached(i)) ? 1 : 0;
    return hydrogens == 1;
}

// Picks out hydrogens bound to carbon. With m_keepStereogenicCenters set, the one on a carbon with
// three other neighbours stays, because it marks the fourth corner that fixes the handedness of
// the centre.
bool Clean3d::SkipCarbonHydrogen(const Atom3d& atom) const
{
    if (atom.GetAtomicNumber() != kHydrogen || atom.GetNumBonds() != 1)
        return false;
    const Atom3d* carbon = AtomAt(atom.GetAttached(0));
    if (carbon == nullptr || carbon->GetAtomicNumber() != kCarbon)
        return false;
    return !(m_keepStereogenicCenters && IsStereogenicCarbon(*carbon));
}

void Clean3d::Setup()
{
    BondSetup();
    AngleSetup();
    TorsionSetup();
    // Must follow the three setups: it consumes the relations they collected and frees the list,
    // so anything added later would not reach the table.
    BuildRelationTable();
    // Atoms without a molecule book under index 0, so the book always has that entry.
    m_energy.SetNumMolecules(std::max(1, m_numMolecules));
}

void Clean3d::BondSetup()
{
    for (int i = 0; i < m_numAtoms; ++i) {
        const Atom3d& atom = *m_atoms[static_cast<std::size_t>(i)];
        for (int k = 0; k < atom.GetNumBonds(); ++k) {
            const Bondable* other = atom.GetAttached(k);
            const int j = other != nullptr ? WorkingIndex(other) : -1;
            // A bond is seen from both of its ends, and this keeps the view from the lower index.
            // The same comparison drops the -1 of a neighbour outside the set. Leaving out the
            // relation of two fixed atoms loses nothing, since NonbondPairs drops such pairs as
            // well.
            if (j <= i || AllFixed({i, j}))
                continue;
            BondTerm term;
            term.SetId1(i);
            term.SetId2(j);
            term.SetConstants(atom, *atom.GetBond(k), *m_atoms[static_cast<std::size_t>(j)]);
            m_bonds.push_back(term);
            AddRelation(i, j, kBonded);
        }
    }
}

void Clean3d::AngleSetup()
{
    for (int b = 0; b < m_numAtoms; ++b) {
        const Atom3d& vertex = *m_atoms[static_cast<std::size_t>(b)];
        const int count = vertex.GetNumBonds();
        for (int k = 0; k < count; ++k) {
            const Bondable* end1 = vertex.GetAttached(k);
            const int a = end1 != nullptr ? WorkingIndex(end1) : -1;
            if (a < 0)
                continue;
            // Starting behind k takes each pair of neighbours once; a vertex with 4 neighbours
            // gives 6 angles.
            for (int m = k + 1; m < count; ++m) {
                const Bondable* end2 = vertex.GetAttached(m);
                const int c = end2 != nullptr ? WorkingIndex(end2) : -1;
                if (c < 0 || c == a || AllFixed({a, b, c}))
                    continue;
                AngleTerm term;
                term.SetId1(a);
                term.SetId2(b);
                term.SetId3(c);
                term.SetConstants(*m_atoms[static_cast<std::size_t>(a)], vertex, *m_atoms[static_cast<std::size_t>(c)]);
                m_angles.push_back(term);
                // The ends of an angle are held apart by the angle term, so they are marked to
                // keep them out of the non-bonded list.
                AddRelation(a, c, kAngle13);
            }
        }
    }
}

// Makes two kinds of terms. The first runs along a chain a-b-c-d around each central bond; a
// central bond with three further neighbours at either end gives 9. The second holds a flat centre
// with three neighbours in their plane, and lists the centre first.
void Clean3d::TorsionSetup()
{
    const auto atomAt = [this](int i) -> const Atom3d& { return *m_atoms[static_cast<std::size_t>(i)]; };
    for (int b = 0; b < m_numAtoms; ++b) {
        const Atom3d& atomB = atomAt(b);
        for (int k = 0; k < atomB.GetNumBonds(); ++k) {
            const Bondable* nc = atomB.GetAttached(k);
            const int c = nc != nullptr ? WorkingIndex(nc) : -1;
            // Each central bond is met from both ends; taking it from the higher index lists every
            // torsion once.
            if (c < 0 || c > b)
                continue;
            const Atom3d& atomC = atomAt(c);
            for (int ka = 0; ka < atomB.GetNumBonds(); ++ka) {
                const Bondable* na = atomB.GetAttached(ka);
                const int a = na != nullptr ? WorkingIndex(na) : -1;
                if (a < 0 || a == c)
                    continue;
                for (int kd = 0; kd < atomC.GetNumBonds(); ++kd) {
                    const Bondable* nd = atomC.GetAttached(kd);
                    const int d = nd != nullptr ? WorkingIndex(nd) : -1;
                    // In a three-membered ring the two outer atoms coincide, and four distinct
                    // atoms are needed for a dihedral.
                    if (d < 0 || d == b || d == a || AllFixed({a, b, c, d}))
                        continue;
                    TorsionTerm term;
                    term.SetId1(a);
                    term.SetId2(b);
                    term.SetId3(c);
                    term.SetId4(d);
                    term.SetConstants(atomAt(a), atomB, atomC, atomAt(d), false);
                    m_torsions.push_back(term);
                    AddRelation(a, d, kTorsion14);
                }
            }
        }
    }
    for (int i = 0; i < m_numAtoms; ++i) {
        const Atom3d& centre = atomAt(i);
        if (centre.GetHybridization() != Atom::Sp2 || centre.GetNumBonds() != 3)
            continue;
        int n[3];
        bool listed = true;
        for (int k = 0; k < 3; ++k) {
            const Bondable* x = centre.GetAttached(k);
            n[k] = x != nullptr ? WorkingIndex(x) : -1;
            listed = listed && n[k] >= 0;
        }
        // No relation is added for these terms: the centre is bonded to the three, and they are
        // already ends of its angles.
        if (!listed || AllFixed({i, n[0], n[1], n[2]}))
            continue;
        TorsionTerm term;
        term.SetId1(i);
        term.SetId2(n[0]);
        term.SetId3(n[1]);
        term.SetId4(n[2]);
        term.SetConstants(centre, atomAt(n[0]), atomAt(n[1]), atomAt(n[2]), true);
        // Three identical entries: the out-of-plane energy counts three times.
        for (int copy = 0; copy < 3; ++copy)
            m_torsions.push_back(term);
    }
}

// True means that the descent converged or had nothing to do, false that it ran out of cycles.
// Finished is called in both cases.
bool Clean3d::Clean()
{
    if (m_numAtoms == 0)
        return true;
    InitializeCoords();
    if (m_numCycles < 0)
        m_numCycles = 1000;
    const bool result = SteepestDescent(m_numCycles);
    Finished();
    return result;
}

void Clean3d::InitializeCoords()
{
    FixFlatCenters();
    if (m_numCycles < 1)
        return;
    for (int i = 0; i < m_numAtoms; ++i) {
        if (m_fixed[static_cast<std::size_t>(i)] != 0)
            continue;
        // For draws between 0 and 1 each coordinate shifts by at most 0.0005. That is enough to
        // break exact symmetry: atoms lying precisely in a plane or on a line feel no force out of
        // it and would never leave it.
        Point3d& p = m_position[static_cast<std::size_t>(i)];
        for (int axis = 0; axis < 3; ++axis)
            p[axis] = static_cast<float>(p[axis] + (Uniform() * 0.001 - 0.0005));
    }
}

// Takes the principal axes of the neighbours' positions and calls the centre flat when they reach
// no further than the tolerance along the third axis. Three points always share a plane, so the
// test tells something only from four neighbours on. The normal is written only when the answer is
// true.
bool Clean3d::IsFlatCenter(const Atom3d& atom, Point3d& normal) const
{
    if (atom.GetNumBonds() < 3)
        return false;
    Point3d::Array points;
    for (int k = 0; k < atom.GetNumBonds(); ++k)
        if (const Bondable* x = atom.GetAttached(k))
            points.push_back(x->GetXYZ());
    Point3d centre, axis1, axis2, axis3;
    double plus1, minus1, plus2, minus2, plus3, minus3;
    Matrix3x3::PCA(points, centre, axis1, axis2, axis3, plus1, minus1, plus2, minus2, plus3, minus3);
    if (std::max(plus3, minus3) > kFlatTolerance)
        return false;
    normal = axis3;
    return true;
}

// Looks for tetrahedral centres whose four neighbours are drawn in one plane and pushes two of
// those neighbours to opposite sides by a distance of 1. Centres with two or more hydrogens are
// passed over.
void Clean3d::FixFlatCenters()
{
    for (int i = 0; i < m_numAtoms; ++i) {
        const Atom3d* live = LiveAtom(i);
        if (live == nullptr)
            continue;
        const Atom3d& atom = *live;
        Point3d normal;
        if (atom.GetNumBonds() != 4 || atom.GetHybridization() != Atom::Sp3 || atom.GetNumHydrogens() >= 2 ||
            !IsFlatCenter(atom, normal))
            continue;
        Atom3d* first = nullptr;
        Atom3d* second = nullptr;
        for (int k = 0; k < 4; ++k) {
            Bondable* x = atom.GetAttached(k);
            if (x == nullptr || !x->IsA(Atom3d::classType))
                continue;
            auto* neighbour = static_cast<Atom3d*>(x);
            const int heavy = neighbour->GetNumBonds() - neighbour->GetNumHydrogens();
            // Terminal neighbours come first: a new one takes the first place and moves the
            // earlier choice to second, while chain neighbours only fill places still empty. Heavy
            // counts of 2, 1, 1, 3 in bond order end with the two terminal ones chosen.
            if (heavy == 1) {
                second = first;
                first = neighbour;
            } else if (heavy == 2) {
                if (first == nullptr)
                    first = neighbour;
                else if (second == nullptr)
                    second = neighbour;
            }
        }
        // The floor under the length avoids a division by zero should the normal vanish.
        const Vec3d unit = Widen(normal) * (1.0 / std::max(detail::Norm(Widen(normal)), 1e-12));
        if (first != nullptr)
            first->SetXYZ((Widen(first->GetXYZ()) + unit).ToPoint());
        if (second != nullptr)
            second->SetXYZ((Widen(second->GetXYZ()) - unit).ToPoint());
    }
}

// Follows the forces with a step that adapts itself: 1.2 times longer after a gain, half as long
// after a loss. With energies 10, 8, 9 the second evaluation lengthens the step, and the third
// returns to the positions of energy 8 and tries again with 0.6 of the initial step.
bool Clean3d::SteepestDescent(int cycles)
{
    if (m_numAtoms == 0)
        return true;
    m_grid.reset(); // each run starts a new pair list
    // Zero cycles evaluate the energy and forces once and move nothing.
    if (cycles == 0) {
        m_energy.Initialize(0);
        TotalEnergy();
        return true;
    }
    if (cycles < 0)
        return true;
    double previous = 0.0;
    double step = kInitialStep;
    for (m_cycle = 0;; ++m_cycle) {
        m_energy.Initialize(m_cycle);
        TotalEnergy();
        double energy = m_energy.GetTotalEnergy();
        if (m_cycle > 0) {
            // Both must be small. A small change with a large step may be a passing plateau, and a
            // small step may still be gaining energy.
            if (std::fabs(energy - previous) <= kConverged && step <= kSmallestStep)
                return true;
            if (energy < previous) {
                step *= 1.2;
            } else {
                if (step <= kSmallestStep)
                    return true;
                // The forces go back together with the positions, since those just computed belong
                // to the rejected point and the next move starts from the restored one.
                RestoreCoords();
                energy = previous;
                step *= 0.5;
            }
        }
        SaveCoords();
        UpdateCoords(step);
        // The last allowed cycle still moves the atoms, so the booked energy belongs to the
        // positions before that move.
        if (m_cycle + 1 == cycles)
            return false;
        previous = energy;
    }
}

void Clean3d::SaveCoords()
{
    for (int i = 0; i < m_numAtoms; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (m_fixed[k] != 0)
            continue;
        m_savedPosition[k] = m_position[k];
        m_savedForce[k] = m_force[k];
    }
}

void Clean3d::RestoreCoords()
{
    for (int i = 0; i < m_numAtoms; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (m_fixed[k] != 0)
            continue;
        m_position[k] = m_savedPosition[k];
        m_force[k] = m_savedForce[k];
    }
}

void Clean3d::TotalEnergy()
{
    // The sums start from zero each time because the methods below only add to them. A term that
    // is switched off thus contributes neither energy nor force.
    m_forceSum.assign(m_position.size(), Vec3d(0, 0, 0));
    if (m_doBond)
        BondEnergy();
    if (m_doAngle)
        AngleEnergy();
    if (m_doTorsion)
        TorsionEnergy();
    if (m_doNonbond) {
        // Comes first, since NonbondEnergy walks the list that this call keeps current.
        NonbondPairs();
        NonbondEnergy();
    }
    for (std::size_t i = 0; i < m_force.size(); ++i)
        m_force[i] = m_forceSum[i].ToPoint();
}

void Clean3d::BondEnergy()
{
    for (const BondTerm& t : m_bonds) {
        const auto i = static_cast<std::size_t>(t.GetId1());
        const auto j = static_cast<std::size_t>(t.GetId2());
        Vec3d d = Widen(m_position[i]) - Widen(m_position[j]);
        double r2 = detail::Dot(d, d);
        // Coincident ends: the floor of the non-bonded pairs gives a direction and a length.
        if (r2 < 0.0001) {
            d.x += 0.01;
            r2 = 0.01;
        }
        const double r = std::sqrt(r2);
        // The energy is k * stretch^2 and the force 2 * k * stretch along the bond. With k = 100,
        // an ideal length of 1.5 and r = 1.6, the energy is 1 and each end is pulled towards the
        // other with 20.
        const double stretch = r - t.GetDistance();
        m_energy.AddBondEnergy(m_moleculeIndex[i], t.GetConstant() * stretch * stretch);
        const Vec3d f = d * (2.0 * t.GetConstant() * stretch / r);
        SubtractFrom(m_forceSum[i], f);
        AddTo(m_forceSum[j], f);
    }
}

void Clean3d::AngleEnergy()
{
    // In blocks of independent stages, as the torsions (see there).
    constexpr std::size_t kBlock = 32;
    struct Entry {
        const AngleTerm* term;
        Vec3d ea, ec;
        double inverseA, inverseC, cosine;
        double g; // 0: no force
    };
    Entry block[kBlock];
    const auto run = [&](std::size_t count) {
        std::size_t kept = 0;
        for (std::size_t m = 0; m < count; ++m) {
            Entry& e = block[m];
            const auto a = static_cast<std::size_t>(e.term->GetId1());
            const auto b = static_cast<std::size_t>(e.term->GetId2());
            const auto c = static_cast<std::size_t>(e.term->GetId3());
            e.ea = Widen(m_position[a]) - Widen(m_position[b]);
            e.ec = Widen(m_position[c]) - Widen(m_position[b]);
            const double ra = detail::Norm(e.ea);
            const double rc = detail::Norm(e.ec);
            // An end on the vertex has no angle; the bond term separates them first.
            if (ra * rc < 1e-12)
                continue;
            e.inverseA = 1.0 / ra;
            e.inverseC = 1.0 / rc;
            // Rounding can carry the cosine slightly past 1, where acos would return NaN and spoil
            // the total energy.
            e.cosine = std::clamp(detail::Dot(e.ea, e.ec) * (e.inverseA * e.inverseC), -1.0, 1.0);
            // Usable entries are packed to the front of the block, so the later loops need no
            // test. `kept` never passes m, so no entry is overwritten before it has been read.
            block[kept++] = e;
        }
        for (std::size_t m = 0; m < kept; ++m) {
            Entry& e = block[m];
            const double delta = std::acos(e.cosine) - e.term->GetAngle();
            m_energy.AddAngleEnergy(m_moleculeIndex[static_cast<std::size_t>(e.term->GetId1())],
                                    e.term->GetConstant() * delta * delta);
            const double sine = std::sqrt(std::max(0.0, 1.0 - e.cosine * e.cosine)); // sin(acos c)
            // This is the derivative of k * delta^2 by the cosine, in which 1 / sine appears. For
            // a straight or fully closed angle the sine vanishes and the direction is undefined,
            // so the energy counts but no force is applied.
            e.g = sine <= 1e-10 ? 0.0 : -2.0 * e.term->GetConstant() * delta / sine;
        }
        for (std::size_t m = 0; m < kept; ++m) {
            const Entry& e = block[m];
            if (e.g == 0.0)
                continue;
            const double inverseAC = e.inverseA * e.inverseC;
            const Vec3d ga = e.ec * (e.g * inverseAC) - e.ea * (e.g * e.cosine * e.inverseA * e.inverseA);
            const Vec3d gc = e.ea * (e.g * inverseAC) - e.ec * (e.g * e.cosine * e.inverseC * e.inverseC);
            SubtractFrom(m_forceSum[static_cast<std::size_t>(e.term->GetId1())], ga);
            // The vertex takes the opposite of what the two ends receive, so the three forces add
            // up to zero and the angle cannot push the molecule as a whole.
            AddTo(m_forceSum[static_cast<std::size_t>(e.term->GetId2())], ga + gc);
            SubtractFrom(m_forceSum[static_cast<std::size_t>(e.term->GetId3())], gc);
        }
    };
    std::size_t count = 0;
    for (const AngleTerm& t : m_angles) {
        block[count++].term = &t;
        if (count == kBlock) {
            run(count);
            count = 0;
        }
    }
    run(count);
}

namespace {

// Compares the atoms as well as the parameters. TorsionEnergy holds a term only against the one
// just before it, so copies are merged only when they stand next to each other in the list.
bool SameTerm(const TorsionTerm& a, const TorsionTerm& b)
{
    return a.GetId1() == b.GetId1() && a.GetId2() == b.GetId2() && a.GetId3() == b.GetId3() &&
           a.GetId4() == b.GetId4() && a.GetBarrier() == b.GetBarrier() && a.GetConstant() == b.GetConstant();
}

// A torsion's geometry: the bond vectors and the unit normals of its two planes.
struct TorsionGeometry {
    // b1 and b3 both point outwards from the central bond b2. The cosine is therefore 1 when the
    // outer atoms are on the same side and -1 when they are opposite.
    Vec3d b1, b2, b3;
    Vec3d u1, u2;
    double inverse1, inverse2; // 1 / |normal|, the lengths held at 0.1 or more
    double c;                  // cosine of the dihedral
};

inline void MeasureTorsion(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Point3d& p4,
                           TorsionGeometry& g)
{
    g.b1 = Widen(p1) - Widen(p2);
    g.b2 = Widen(p2) - Widen(p3);
    g.b3 = Widen(p4) - Widen(p3);
    const Vec3d n1 = detail::Cross(g.b1, g.b2);
    const Vec3d n2 = detail::Cross(g.b3, g.b2);
    // When three atoms are nearly in line the normal shrinks towards zero. The floor keeps the
    // division finite and lets the scaled normal, and with it the force, fade out.
    g.inverse1 = 1.0 / std::max(detail::Norm(n1), 0.1);
    g.inverse2 = 1.0 / std::max(detail::Norm(n2), 0.1);
    g.u1 = n1 * g.inverse1;
    g.u2 = n2 * g.inverse2;
    g.c = std::clamp(detail::Dot(g.u1, g.u2), -1.0, 1.0);
}

// The term's energy and its derivative in the cosine; false for a periodicity whose whole part
// is 0 (or above 6): no energy form, no term.
inline bool TorsionEnergyAt(const TorsionTerm& t, const TorsionGeometry& g, double& energy, double& derivative)
{
    const double n = t.GetBarrier();
    const double v = t.GetConstant();
    // A barrier of 0 marks the harmonic form, v / 2 * phi^2, which pulls the signed angle back to
    // 0. The derivative holds phi / s, and s is the sine of phi.
    if (n == 0.0) {
        const Vec3d w = detail::Cross(g.u1, g.u2);
        double phi = std::acos(g.c);
        double s = detail::Norm(w);
        // Giving both the same small value makes the quotient phi / s equal to 1, its limit at
        // angle 0, instead of 0 / 0.
        if (s < 0.00001)
            s = phi = 0.00001;
        if (detail::Dot(g.b2, w) > 0) {
            s = -s;
            phi = -phi;
        }
        if (phi > 3.1415)
            phi -= 6.283;
        else if (phi < -3.1415)
            phi += 6.283;
        energy = 0.5 * v * phi * phi;
        derivative = -v * phi / s;
        return true;
    }
    double cheb = 0.0;
    double slope = 0.0;
    if (!Chebyshev(static_cast<int>(std::fabs(n)), g.c, cheb, slope))
        return false;
    // The sign of the periodicity chooses where the minima lie. With n = 3 and v = 1 the energy is
    // 1 + cos(3 phi): 2 at 0 degrees and 0 at 180. With n = -2 it is v - v * cos(2 phi), which is
    // 0 for both flat arrangements and 2v at 90 degrees.
    const double sigma = n > 0 ? 1.0 : -1.0;
    energy = sigma * v * cheb + v;
    derivative = sigma * v * slope;
    return true;
}

} // namespace

void Clean3d::TorsionEnergy()
{
    // Terms go in blocks, each stage a short loop of independent iterations (the geometry, then
    // the energies, then the forces), so that the roots and divisions of several terms are under
    // way at once. The out-of-plane terms come as three equal entries in a row: they are
    // measured once and booked three times, in the order of the list.
    constexpr std::size_t kBlock = 32;
    struct Entry {
        std::size_t term;
        int repeats;
        bool valid;
        double energy;
        double derivative;
        TorsionGeometry g;
    };
    Entry block[kBlock];
    const auto run = [&](std::size_t count) {
        for (std::size_t m = 0; m < count; ++m) {
            const TorsionTerm& t = m_torsions[block[m].term];
            MeasureTorsion(m_position[static_cast<std::size_t>(t.GetId1())], m_position[static_cast<std::size_t>(t.GetId2())],
                           m_position[static_cast<std::size_t>(t.GetId3())], m_position[static_cast<std::size_t>(t.GetId4())],
                           block[m].g);
        }
        for (std::size_t m = 0; m < count; ++m)
            block[m].valid = TorsionEnergyAt(m_torsions[block[m].term], block[m].g, block[m].energy, block[m].derivative);
        for (std::size_t m = 0; m < count; ++m) {
            const Entry& e = block[m];
            // A term without an energy form is measured but books neither energy nor force.
            if (!e.valid)
                continue;
            const TorsionGeometry& g = e.g;
            // Each line is the slope of the cosine along one plane normal, times the energy's
            // slope in the cosine. Only the part of the other unit normal at right angles to this
            // one counts, which is why the projection by c is taken off.
            const Vec3d f1 = (g.u2 - g.u1 * g.c) * (e.derivative * g.inverse1);
            const Vec3d f2 = (g.u1 - g.u2 * g.c) * (e.derivative * g.inverse2);
            const Vec3d s = detail::Cross(f1, g.b1) + detail::Cross(f2, g.b3);
            const Vec3d f1b2 = detail::Cross(f1, g.b2);
            const Vec3d f2b2 = detail::Cross(f2, g.b2);
            const TorsionTerm& t = m_torsions[e.term];
            const auto i1 = static_cast<std::size_t>(t.GetId1());
            const auto i2 = static_cast<std::size_t>(t.GetId2());
            const auto i3 = static_cast<std::size_t>(t.GetId3());
            const auto i4 = static_cast<std::size_t>(t.GetId4());
            for (int r = 0; r < e.repeats; ++r) {
                m_energy.AddTorsionEnergy(m_moleculeIndex[i1], e.energy);
                AddTo(m_forceSum[i1], f1b2);
                // s passes from one middle atom to the other. It is taken off here and put back in
                // the next line, so the four forces add up to zero.
                SubtractFrom(m_forceSum[i2], f1b2 + s);
                SubtractFrom(m_forceSum[i3], f2b2 - s);
                AddTo(m_forceSum[i4], f2b2);
            }
        }
    };
    std::size_t count = 0;
    for (std::size_t k = 0; k < m_torsions.size(); ++k) {
        // Tested before the block is checked for being full, so copies of the 32nd entry still
        // join it and are not measured again.
        if (count > 0 && SameTerm(m_torsions[k], m_torsions[block[count - 1].term])) {
            ++block[count - 1].repeats;
            continue;
        }
        if (count == kBlock) {
            run(count);
            count = 0;
        }
        block[count].term = k;
        block[count].repeats = 1;
        ++count;
    }
    run(count);
}

void Clean3d::NonbondPairs()
{
    // Together with the reset at the start of SteepestDescent, this rebuilds the list at cycles 0,
    // 20, 40 and so on. A grid that is present means the list is still in use; pairs that come
    // within the cutoff in between wait for the next rebuild.
    if (m_cycle % kPairListLife == 0)
        m_grid.reset();
    if (m_grid)
        return;
    m_grid = std::make_unique<NeighborList>(kCutoff, kGridBuckets);
    // Only the working atoms: the slots after them (hydrogens on carbon left out) all sit at
    // the origin and would pair with one another.
    for (int i = 0; i < m_numAtoms; ++i)
        m_grid->Add(m_position[static_cast<std::size_t>(i)]);
    // Every pair closer than the cutoff, once each, in the grid's cell order (so that
    // neighbouring pairs share atoms in the cache), lower working index first.
    std::vector<int> first;
    std::vector<int> second;
    m_grid->GetPairs(first, second);
    m_pairFirst.clear();
    m_pairSecond.clear();
    m_pairOneFour.clear();
    for (std::size_t k = 0; k < first.size(); ++k) {
        const int i = std::min(first[k], second[k]);
        const int j = std::max(first[k], second[k]);
        if (m_fixed[static_cast<std::size_t>(i)] != 0 && m_fixed[static_cast<std::size_t>(j)] != 0)
            continue;
        // An atom without a radius has no non-bonded terms.
        if (m_radius[static_cast<std::size_t>(i)] == 0.0 || m_radius[static_cast<std::size_t>(j)] == 0.0)
            continue;
        const uint8_t relation = Relation(i, j);
        // Bonded atoms and the ends of an angle are held at their distance by their own terms,
        // which the strong repulsion at such short range would work against. In a five-membered
        // ring this also removes pairs that carry the torsion bit.
        if ((relation & (kBonded | kAngle13)) != 0)
            continue;
        m_pairFirst.push_back(i);
        m_pairSecond.push_back(j);
        m_pairOneFour.push_back((relation & kTorsion14) != 0 ? 1 : 0);
    }
}

void Clean3d::NonbondEnergy()
{
    // Pairs go in blocks: the separations are gathered, the Lennard-Jones arithmetic runs over
    // the whole block in one loop the compiler turns into vector instructions (the same
    // operations as one pair at a time, so the same results), then forces and energies are
    // booked pair by pair in list order.
    constexpr std::size_t kBlock = 64;
    struct Block {
        Vec3d d[kBlock];
        double r2[kBlock];
        double r0[kBlock];
        double chargeProduct[kBlock];
        double inverse2[kBlock];
        double vdw[kBlock];
        double scale[kBlock];
        std::size_t pair[kBlock];
    } block;

    int molecule = -1;
    double vdwSum = 0.0;
    double electrostaticSum = 0.0;
    // Writes the sums of one run of pairs to their molecule and starts over. The -1 stands for no
    // molecule yet, so the first call merely clears the sums.
    const auto flush = [&] {
        if (molecule >= 0) {
            m_energy.AddVDWEnergy(molecule, vdwSum);
            m_energy.AddElectrostaticEnergy(molecule, electrostaticSum);
        }
        vdwSum = electrostaticSum = 0.0;
    };
    const auto book = [&](std::size_t count) {
        for (std::size_t m = 0; m < count; ++m) {
            const std::size_t k = block.pair[m];
            const auto i = static_cast<std::size_t>(m_pairFirst[k]);
            const auto j = static_cast<std::size_t>(m_pairSecond[k]);
            const double vdw = block.vdw[m];
            // The distance is held against the cutoff again here, because a pair may have drifted
            // past it since the list was built.
            const double electrostatic = SwitchedCoulomb(block.r2[m], block.chargeProduct[m], kCutoff, kCoulomb);
            const Vec3d f = block.d[m] * (block.scale[m] + electrostatic * block.inverse2[m]);
            AddTo(m_forceSum[i], f);
            SubtractFrom(m_forceSum[j], f);
            const int mi = m_moleculeIndex[i];
            const int mj = m_moleculeIndex[j];
            if (mi == mj) {
                // Pairs within one molecule, the common case, are summed locally first.
                if (mi != molecule) {
                    flush();
                    molecule = mi;
                }
                vdwSum += vdw;
                electrostaticSum += electrostatic;
                continue;
            }
            // A pair between two molecules is booked half to each, so the total over the molecules
            // still counts it once. The running sums of the current molecule are left as they are.
            m_energy.AddVDWEnergy(mi, 0.5 * vdw);
            m_energy.AddVDWEnergy(mj, 0.5 * vdw);
            m_energy.AddElectrostaticEnergy(mi, 0.5 * electrostatic);
            m_energy.AddElectrostaticEnergy(mj, 0.5 * electrostatic);
        }
    };

    std::size_t count = 0;
    for (std::size_t k = 0; k < m_pairFirst.size(); ++k) {
        const auto i = static_cast<std::size_t>(m_pairFirst[k]);
        const auto j = static_cast<std::size_t>(m_pairSecond[k]);
        const bool oneFour = m_pairOneFour[k] != 0;
        block.pair[count] = k;
        block.d[count] = Widen(m_position[i]) - Widen(m_position[j]);
        block.r2[count] = SeparationSquared(block.d[count]);
        // Atoms three bonds apart sit naturally closer than strangers, so their radius sum is cut
        // to three quarters and their charges are ignored. Two radii of 1.7 give 3.4 for an
        // ordinary pair and 2.55 here.
        block.r0[count] = (m_radius[i] + m_radius[j]) * (oneFour ? 0.75 : 1.0);
        block.chargeProduct[count] = oneFour ? 0.0 : m_charge[i] * m_charge[j];
        if (++count < kBlock)
            continue;
        for (std::size_t m = 0; m < kBlock; ++m) {
            block.inverse2[m] = 1.0 / block.r2[m];
            block.scale[m] = LennardJones(block.r0[m], block.inverse2[m], kWellDepth, block.vdw[m]);
        }
        book(kBlock);
        count = 0;
    }
    // The rest, fewer than 64 pairs, goes through the same arithmetic. When the list fills its
    // blocks exactly, count is 0 and nothing happens.
    for (std::size_t m = 0; m < count; ++m) {
        block.inverse2[m] = 1.0 / block.r2[m];
        block.scale[m] = LennardJones(block.r0[m], block.inverse2[m], kWellDepth, block.vdw[m]);
    }
    book(count);
    // The sums of the last molecule are still held locally at this point and would be missing from
    // the energy without this call.
    flush();
}

// Evaluates one pair by the same formulas as the list, but with the cutoff, r0, well depth and
// Coulomb factor supplied by the caller. No adjustment for atoms three bonds apart is made, so r0
// and the charges must already include it. The second force is the exact opposite of the first.
void Clean3d::CalculateNonbondPair(const NonbondPairInput& in, NonbondPairResult& out)
{
    Vec3d f;
    PairEnergy({Widen(in.p1) - Widen(in.p2), in.cutoff, in.r0, in.charge1 * in.charge2, in.wellDepth, in.coulomb}, out.vdw,
               out.electrostatic, f);
    out.force1 = f.ToPoint();
    out.force2 = Point3d(-f.x, -f.y, -f.z);
}

} // namespace Halcyne

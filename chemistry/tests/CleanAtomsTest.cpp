// The clean-up minimiser: working set, terms, pair list, steepest descent, write-back, and
// finite results on degenerate geometry.
#include "chemistry/Clean3d.h"
#include "chemistry/tests/MoleculeSketch.h"

#include "datamodel/object/OrdCollection.h"
#include "platform/RuntimeRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace Halcyne {
namespace {

using ChemistryTest::Sketch;

// Opens the working set to the tests.
class Probe : public CleanAtoms {
public:
    using Clean3d::AngleEnergy;
    using Clean3d::TotalEnergy;
    using Clean3d::m_angles;
    using Clean3d::m_bonds;
    using Clean3d::m_energy;
    using Clean3d::m_force;
    using Clean3d::m_grid;
    using Clean3d::m_pairFirst;
    using Clean3d::m_pairSecond;
    using Clean3d::m_position;
    using Clean3d::m_torsions;
    using Clean3d::Relation;
    using Clean3d::WorkingIndex;
    using Clean3d::kBonded;
    using Clean3d::kAngle13;
    using Clean3d::kTorsion14;
    // When false, coordinates are left exactly as the test set them before the first step, which
    // is what lets a test predict a single step to 1e-6. Set it before SetApplyTo and Clean().
    bool jitter = true;

protected:
    // Even with the jitter off, FixFlatCenters still runs, so a flat centre gets the same
    // treatment in both modes and only the random displacement is dropped.
    void InitializeCoords() override
    {
        if (jitter)
            CleanAtoms::InitializeCoords();
        else
            FixFlatCenters();
    }
};

// Gives every non-hydrogen atom the same hybridisation and leaves hydrogens alone. It overwrites
// whatever was there, so tests that need a mixed molecule set the odd atoms after this call.
void Hybridize(Sketch& s, Atom::HybridizationType h)
{
    for (Atom3d* atom : s.atoms)
        if (atom->GetAtomicNumber() != 1)
            atom->SetHybridization(h);
}

// One NaN or infinite coordinate on one atom is enough to fail.
bool AllFinite(const Sketch& s)
{
    for (const Atom3d* a : s.atoms) {
        const Point3d p = a->GetXYZ();
        if (!std::isfinite(p.GetX()) || !std::isfinite(p.GetY()) || !std::isfinite(p.GetZ()))
            return false;
    }
    return true;
}

// Stricter than comparing within a tolerance: an atom that was moved and put back with a different
// last bit counts as changed, and so does 0.0 turned into -0.0. It reads three consecutive floats
// through the point's conversion to const float*.
bool SameBits(const Point3d& a, const Point3d& b)
{
    return std::memcmp(static_cast<const float*>(a), static_cast<const float*>(b), 3 * sizeof(float)) == 0;
}

// The rest length is the sum of two carbon radii, 0.77 + 0.77 = 1.54, and the bond starts
// compressed.
TEST(CleanAtoms, CompressedSp3BondStretchesTowards154)
{
    Sketch s("C C", "0-1");
    Hybridize(s, Atom::Sp3);
    s.atoms[1]->SetXYZ(Point3d(1.0, 0, 0));
    CleanAtoms clean;
    clean.SetApplyTo(s.molecule.get());
    // Clean() returns true here but false after the single cycle of the next test, so the budget
    // has to be large enough for the descent to settle.
    clean.SetNumCycles(2000);
    EXPECT_TRUE(clean.Clean());
    EXPECT_NEAR(s.atoms[0]->GetXYZ().Distance(s.atoms[1]->GetXYZ()), 1.54, 0.01);
    EXPECT_NEAR(s.atoms[0]->GetXYZ().GetY(), 0.0, 0.01); // along the bond
}

TEST(CleanAtoms, FirstCycleStepsAlongTheForcesAndOneCycleReportsFalse)
{
    Sketch s("C C", "0-1");
    Hybridize(s, Atom::Sp3);
    s.atoms[0]->SetXYZ(Point3d(0, 0, 0));
    s.atoms[1]->SetXYZ(Point3d(1.0, 0, 0));
    Probe clean;
    // With random displacements the start would no longer be exactly 0 and 1.0, and the positions
    // below could not be checked to 1e-6.
    clean.jitter = false;
    clean.SetApplyTo(s.molecule.get());
    clean.SetNumCycles(1);
    // After one step the bond is still far from its rest length, so the run has not converged.
    EXPECT_FALSE(clean.Clean());
    // Bond force 2k (r - r0) = 2 * 100 * -0.54 pushes each atom outwards; step 0.0001.
    EXPECT_NEAR(s.atoms[0]->GetXYZ().GetX(), -0.0108, 1e-6);
    // The force magnitude is 108, and 108 * 0.0001 = 0.0108, so atom 1 goes from 1.0 to 1.0108
    // while atom 0 moves the same amount the other way.
    EXPECT_NEAR(s.atoms[1]->GetXYZ().GetX(), 1.0108, 1e-6);
}

// Atoms 0 to 3 are the carbons, 4 is the hydrogen on the central carbon and 5 to 13 are the methyl
// hydrogens. The central carbon counts as stereogenic here although its three methyls are
// identical.
TEST(CleanAtoms, CarbonHydrogensStayOutExceptAtStereogenicCarbons)
{
    // Isobutane: three methyls and a central CH.
    Sketch s("C C C C H H H H H H H H H H", "0-1 0-2 0-3 0-4 1-5 1-6 1-7 2-8 2-9 2-10 3-11 3-12 3-13");
    Hybridize(s, Atom::Sp3);
    // The sketch's hydrogens are first placed properly on their carbons, so that the position
    // saved for atom 4 is a realistic start.
    for (int k = 1; k <= 3; ++k)
        s.atoms[k]->UpdateHydrogens(Atom::AllHydrogens, true);
    s.atoms[0]->UpdateHydrogens(Atom::AllHydrogens, true);
    const Point3d central = s.atoms[4]->GetXYZ();
    CleanAtoms clean;
    clean.SetApplyTo(s.molecule.get());
    EXPECT_EQ(clean.GetNumAtoms(), 5); // four carbons and the central hydrogen
    clean.SetNumCycles(300);
    clean.Clean();
    EXPECT_FALSE(SameBits(s.atoms[4]->GetXYZ(), central)); // the stereogenic hydrogen moved
    for (int h = 5; h < 14; ++h) {
        // Methyl hydrogens were rebuilt on their moved carbons by the structure model.
        Atom3d* carbon = static_cast<Atom3d*>(s.atoms[h]->GetAttached(0));
        const double placed = s.atoms[h]->GetXYZ().Distance(carbon->GetXYZ());
        // Placing the hydrogens again must not change the distance measured just before. A
        // hydrogen left behind at its old place while its carbon moved would show a different
        // length.
        carbon->UpdateHydrogens(Atom::AllHydrogens, true);
        EXPECT_NEAR(placed, s.atoms[h]->GetXYZ().Distance(carbon->GetXYZ()), 1e-5);
    }
    CleanAtoms loose;
    // Goes before SetApplyTo, because the working set is chosen there: the atom count is checked
    // without any call to Clean(). Now even the central hydrogen is left out.
    loose.SetKeepStereogenicCenters(false);
    loose.SetApplyTo(s.molecule.get());
    EXPECT_EQ(loose.GetNumAtoms(), 4);
}

TEST(CleanAtoms, FixedAtomsKeepTheirBitsYetPushFreeAtoms)
{
    Sketch s("C C O", "0-1");
    Hybridize(s, Atom::Sp3);
    // Coordinates with many digits make a hidden round trip visible: moving the atom and moving it
    // back would probably change a low bit.
    s.atoms[0]->SetXYZ(Point3d(0.1234567, 0.7654321, 0.3333333));
    s.atoms[1]->SetXYZ(Point3d(1.6, 0, 0));
    s.atoms[2]->SetXYZ(Point3d(1.6, 1.2, 0)); // unbonded oxygen much too close to atom 1
    // Read back from the atoms, not taken from the literals, so that rounding to float is already
    // included in the reference.
    const Point3d fixed0 = s.atoms[0]->GetXYZ();
    const Point3d fixed2 = s.atoms[2]->GetXYZ();
    OrdCollection apply;
    apply.Add(s.molecule.get());
    OrdCollection fixed;
    fixed.Add(s.atoms[0]);
    fixed.Add(s.atoms[2]);
    Probe clean;
    // The second collection lists the atoms that must not move. They still take part in the terms,
    // which is why atom 1 is pushed although it is the only free atom.
    clean.SetApplyTo(&apply, &fixed);
    clean.SetNumCycles(500);
    clean.Clean();
    EXPECT_TRUE(SameBits(s.atoms[0]->GetXYZ(), fixed0));
    EXPECT_TRUE(SameBits(s.atoms[2]->GetXYZ(), fixed2));
    // Pushed away from the oxygen, round the fixed carbon it stays bonded to.
    EXPECT_GT(s.atoms[1]->GetXYZ().Distance(fixed2), 2.5);
    // The tolerance is wider than for a lone bond because the oxygen's repulsion competes with the
    // bond force.
    EXPECT_NEAR(s.atoms[1]->GetXYZ().Distance(fixed0), 1.54, 0.1);

    // A term whose atoms are all fixed is not built.
    OrdCollection both;
    both.Add(s.atoms[0]);
    both.Add(s.atoms[1]);
    Probe none;
    none.SetApplyTo(&apply, &both);
    // The molecule's only bond is 0-1 and both its ends are fixed. The list is inspected without a
    // call to Clean(), so terms are already in place after SetApplyTo.
    EXPECT_TRUE(none.m_bonds.empty());
}

TEST(CleanAtoms, TermsAndRelationsOfButene)
{
    // 0-1=2-3 with atom 1 sp2 and three-bonded (a methyl branch 4).
    Sketch s("C C C C C", "0-1 1=2 2-3 1-4");
    Hybridize(s, Atom::Sp2);
    s.atoms[0]->SetHybridization(Atom::Sp3);
    s.atoms[3]->SetHybridization(Atom::Sp3);
    s.atoms[4]->SetHybridization(Atom::Sp3);
    Probe clean;
    clean.SetApplyTo(s.molecule.get());
    EXPECT_EQ(clean.m_bonds.size(), 4u);
    // A centre with n neighbours gives n(n-1)/2 angles: 3 for the three neighbours of atom 1 and 1
    // for the two of atom 2. The end atoms give none.
    EXPECT_EQ(clean.m_angles.size(), 4u); // three at atom 1, one at atom 2
    int outOfPlane = 0;
    int proper = 0;
    // Both kinds share one list, and a barrier of exactly 0 marks the out-of-plane entries.
    for (const TorsionTerm& t : clean.m_torsions)
        (t.GetBarrier() == 0.0f ? outOfPlane : proper) += 1;
    EXPECT_EQ(outOfPlane, 3); // the three-bonded sp2 carbon, three identical entries
    EXPECT_EQ(proper, 2);     // 0-1-2-3 and 4-1-2-3
    // Relation works on positions in the working set, so sketch indices must be translated first.
    // The pairs below are passed in both ascending and descending order, since the relation must
    // not depend on it.
    const auto at = [&](int k) { return Probe::WorkingIndex(s.atoms[k]); };
    EXPECT_EQ(clean.Relation(at(0), at(1)), Probe::kBonded);
    EXPECT_EQ(clean.Relation(at(2), at(0)), Probe::kAngle13);
    EXPECT_EQ(clean.Relation(at(3), at(0)), Probe::kTorsion14);
    EXPECT_EQ(clean.Relation(at(4), at(3)), Probe::kTorsion14);
    EXPECT_EQ(clean.Relation(at(0), at(0)), 0);
}

// Five atoms make ten pairs. Three are bonded (0-1, 1-2, 2-3) and two are 1-3 (0-2, 1-3), which
// leaves the five expected below.
TEST(CleanAtoms, PairListLeavesOut12And13AndScales14)
{
    Sketch s("C C C C O", "0-1 1-2 2-3");
    Hybridize(s, Atom::Sp3);
    s.atoms[0]->SetCharge(0.5);
    s.atoms[3]->SetCharge(0.5);
    s.atoms[4]->SetCharge(-0.5);
    Probe clean;
    clean.SetApplyTo(s.molecule.get());
    // With zero cycles the pair list and the energies are still produced, but for the unmoved
    // geometry, so the expected sum can be worked out from the atoms' current positions.
    clean.SetNumCycles(0);
    clean.Clean();
    ASSERT_TRUE(clean.m_grid != nullptr);
    // Relations are bit flags, so one mask rules out both kinds. The 1-4 flag is deliberately not
    // in the mask, because such pairs stay in the list.
    for (std::size_t k = 0; k < clean.m_pairFirst.size(); ++k)
        EXPECT_EQ(clean.Relation(clean.m_pairFirst[k], clean.m_pairSecond[k]) & (Probe::kBonded | Probe::kAngle13), 0);
    // Pairs: 0-3 (1-4) and the oxygen with every carbon within 6.
    EXPECT_EQ(clean.m_pairFirst.size(), 5u);
    // The 1-4 pair books no electrostatic energy: only the oxygen pairs (charged 0 and 3).
    double expected = 0.0;
    for (int c : {0, 3}) {
        Clean3d::NonbondPairInput in;
        in.p1 = s.atoms[c]->GetXYZ();
        in.p2 = s.atoms[4]->GetXYZ();
        in.r0 = 2 * 0; // radii do not matter for the electrostatic part
        in.charge1 = 0.5;
        in.charge2 = -0.5;
        Clean3d::NonbondPairResult out;
        // The expected value uses the same pair function as the minimiser, so this checks which
        // pairs are counted. The formula itself is checked in the next test.
        Clean3d::CalculateNonbondPair(in, out);
        expected += out.electrostatic;
    }
    EXPECT_NEAR(clean.GetEnergy().GetElectrostaticEnergy(), expected, 1e-6);

    Probe quiet;
    // Without nonbonded energy neither the grid nor the pair list is created, even after real
    // cycles.
    quiet.SetDoNonbondEnergy(false);
    quiet.SetApplyTo(s.molecule.get());
    quiet.SetNumCycles(10);
    quiet.Clean();
    EXPECT_TRUE(quiet.m_grid == nullptr);
    EXPECT_TRUE(quiet.m_pairFirst.empty());
}

// Electrostatics count fully up to 5 and not at all from 6, with half the value at 5.5. For r = 3
// the energy is 322 * 0.4 * -0.3 / 3 = -12.88. The second point is never set, so r relies on it
// starting at the origin.
TEST(CleanAtoms, NonbondPairSwitchesElectrostaticsOffAtTheCutoff)
{
    struct Case {
        double r;
        double s; // switch value
    };
    const Case cases[] = {{3.0, 1.0}, {5.0, 1.0}, {5.5, 0.5}, {6.0, 0.0}, {7.0, 0.0}, {100.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        Clean3d::NonbondPairInput in;
        in.p1 = Point3d(c.r, 0, 0);
        in.r0 = 3.0;
        in.charge1 = 0.4;
        in.charge2 = -0.3;
        Clean3d::NonbondPairResult out;
        Clean3d::CalculateNonbondPair(in, out);
        EXPECT_NEAR(out.electrostatic, c.s * 322.0 * 0.4 * -0.3 / c.r, 1e-9);
        const double x = 3.0 / c.r;
        // The van der Waals part has no switch: at r = 6 the ratio is 0.5 and about -0.0031 is
        // still expected, far above the tolerance. At r = r0 the ratio is 1 and the energy is
        // -0.1, the bottom of the well.
        EXPECT_NEAR(out.vdw, 0.1 * (std::pow(x, 12) - 2 * std::pow(x, 6)), 1e-9);
        EXPECT_NEAR(out.force1.GetX(), -out.force2.GetX(), 1e-6);
    }
    // Coincident atoms count as 0.1 apart.
    Clean3d::NonbondPairInput in;
    // Choosing r0 equal to the minimum distance makes the ratio 1, so the result must be exactly
    // the well depth of -0.1.
    in.r0 = 0.1;
    Clean3d::NonbondPairResult out;
    Clean3d::CalculateNonbondPair(in, out);
    EXPECT_NEAR(out.vdw, -0.1, 1e-9);
    EXPECT_TRUE(std::isfinite(out.force1.GetX()));
}

TEST(CleanAtoms, TorsionWithoutWholePeriodicityAddsNothing)
{
    Sketch s("C C C C", "0-1 1-2 2-3");
    Hybridize(s, Atom::Sp3);
    Probe clean;
    clean.SetApplyTo(s.molecule.get());
    ASSERT_EQ(clean.m_torsions.size(), 1u);
    // The other contributions are switched off so that every force left in m_force comes from the
    // single torsion.
    clean.SetDoBondEnergy(false);
    clean.SetDoAngleEnergy(false);
    clean.SetDoNonbondEnergy(false);
    // Changed directly in the built term, after SetApplyTo has filled the list. Only the whole
    // part counts as periodicity, so 0.5 acts like 0.
    clean.m_torsions[0].SetBarrier(0.5f); // whole part 0
    // TotalEnergy is called here without Clean(), so the book is cleared by hand before each
    // evaluation.
    clean.m_energy.Initialize(0);
    clean.TotalEnergy();
    EXPECT_EQ(clean.GetEnergy().GetTorsionEnergy(), 0.0);
    for (const Point3d& f : clean.m_force)
        EXPECT_EQ(f.Length(), 0.0);
    // The counter-check: the same torsion with a whole periodicity does give energy, so the zeros
    // above are not due to a missing term.
    clean.m_torsions[0].SetBarrier(3.0f);
    clean.m_energy.Initialize(0);
    clean.TotalEnergy();
    EXPECT_GT(clean.GetEnergy().GetTorsionEnergy(), 0.0);
}

TEST(CleanAtoms, EnergyPropertyPerMoleculeThroughALocalNumbering)
{
    Sketch a("C C", "0-1");
    Sketch b("C C C", "0-1 1-2");
    Hybridize(a, Atom::Sp3);
    Hybridize(b, Atom::Sp3);
    // Moves the second molecule 20 away, well past the distance of 6 where electrostatics end, so
    // the two hardly influence each other.
    for (Atom3d* atom : b.atoms)
        atom->SetXYZ(atom->GetXYZ() + Point3d(0, 20, 0));
    a.atoms[1]->SetXYZ(Point3d(1.0, 0, 0));
    // Stale scratch words from some earlier walk must not merge the molecules.
    a.molecule->SetTempData(nullptr, false);
    // Both molecules now carry the same scratch value, so a numbering that took it for an index
    // already given would book them together.
    b.molecule->SetTempData(nullptr, false);
    OrdCollection apply;
    apply.Add(a.molecule.get());
    apply.Add(b.molecule.get());
    CleanAtoms clean;
    clean.SetApplyTo(&apply, nullptr);
    EXPECT_EQ(clean.GetEnergy().GetNumMolecules(), 2);
    clean.SetNumCycles(0);
    clean.Clean();
    float ea = 0, eb = 0;
    ASSERT_TRUE(a.molecule->GetProperty("Clean Energy", ea));
    ASSERT_TRUE(b.molecule->GetProperty("Clean Energy", eb));
    // Molecules are numbered in the order they were added to the collection. The property is a
    // float while the book is compared after a cast to float.
    EXPECT_FLOAT_EQ(ea, static_cast<float>(clean.GetEnergy().GetTotalEnergy(0)));
    EXPECT_FLOAT_EQ(eb, static_cast<float>(clean.GetEnergy().GetTotalEnergy(1)));
    EXPECT_NE(ea, eb);
    // A second run overwrites the property.
    clean.SetNumCycles(500);
    // No new SetApplyTo is needed between runs. The compressed bond relaxes, so the rewritten
    // property must be lower than the first.
    clean.Clean();
    float again = 0;
    a.molecule->GetProperty("Clean Energy", again);
    EXPECT_LT(again, ea);
    // Update-property off sets nothing.
    Sketch c("C C", "0-1");
    CleanAtoms silent;
    silent.UpdateProperty(false);
    silent.SetApplyTo(c.molecule.get());
    silent.Clean();
    EXPECT_FALSE(c.molecule->HasProperty("Clean Energy"));
}

// With no parent molecule there is nothing to number, yet the energies still need a slot, so both
// atoms share index 0 and the book reports one molecule.
TEST(CleanAtoms, AtomsWithoutMoleculeBookUnderIndexZero)
{
    Atom3d first(nullptr, "C");
    Atom3d second(nullptr, "C");
    first.MakeBond(&second, Bond::Single);
    second.SetXYZ(Point3d(1.0, 0, 0));
    OrdCollection apply;
    apply.Add(&first);
    apply.Add(&second);
    apply.Add(&first); // listed twice, cleaned once
    CleanAtoms clean;
    clean.SetApplyTo(&apply, nullptr);
    EXPECT_EQ(clean.GetNumAtoms(), 2);
    EXPECT_EQ(clean.GetEnergy().GetNumMolecules(), 1);
    clean.SetNumCycles(0);
    EXPECT_TRUE(clean.Clean());
    EXPECT_GT(clean.GetEnergy().GetBondEnergy(0), 0.0);
}

TEST(CleanAtoms, EmptyWorkingSetAndZeroCycles)
{
    Sketch hydrogens("H C", "0-1");
    CleanAtoms clean;
    OrdCollection apply; // nothing at all
    clean.SetApplyTo(&apply, nullptr);
    // Nothing to move counts as success.
    EXPECT_TRUE(clean.Clean());
    EXPECT_EQ(clean.GetNumAtoms(), 0);

    Sketch s("C C", "0-1");
    Hybridize(s, Atom::Sp3);
    const Point3d p1 = s.atoms[1]->GetXYZ();
    // The same object is used again, so SetApplyTo has to replace the empty working set from
    // above.
    clean.SetApplyTo(s.molecule.get());
    clean.SetNumCycles(0);
    EXPECT_TRUE(clean.Clean());
    EXPECT_TRUE(SameBits(s.atoms[1]->GetXYZ(), p1)); // no jitter, no step
    clean.SetNumCycles(-5);
    clean.Clean();
    // A negative cycle count falls back to 1000. It is read after Clean(), so the test does not
    // fix which of the two calls replaces it.
    EXPECT_EQ(clean.GetNumCycles(), 1000);
}

TEST(CleanAtoms, OneSeedGivesIdenticalRuns)
{
    // The generator is seeded after the sketch is built and just before cleaning, so nothing in
    // between can use up random numbers. Positions are copied out because the sketch ends with the
    // lambda.
    const auto run = [](unsigned seed) {
        Sketch s("C C C C O N", "0-1 1-2 2-3 3-4 2-5");
        Hybridize(s, Atom::Sp3);
        RuntimeSRand(seed);
        CleanAtoms clean;
        clean.SetApplyTo(s.molecule.get());
        clean.SetNumCycles(200);
        clean.Clean();
        std::vector<Point3d> out;
        for (const Atom3d* a : s.atoms)
            out.push_back(a->GetXYZ());
        return out;
    };
    const std::vector<Point3d> first = run(7);
    const std::vector<Point3d> second = run(7);
    const std::vector<Point3d> other = run(8);
    bool differs = false;
    for (std::size_t k = 0; k < first.size(); ++k) {
        EXPECT_TRUE(SameBits(first[k], second[k]));
        // One differing atom is enough. Without this check, a minimiser that never used the seed
        // would pass as well.
        differs = differs || !SameBits(first[k], other[k]);
    }
    EXPECT_TRUE(differs);
}

TEST(CleanAtoms, DegenerateGeometryStaysFinite)
{
    struct Case {
        const char* name;
        const char* symbols;
        const char* bonds;
        std::vector<Point3d> positions;
    };
    // Each row strikes at a different division or overflow: coincident atoms give zero lengths,
    // collinear atoms leave a torsion plane undefined, and 1e4 to the twelfth power is 1e48,
    // beyond the largest float of about 3.4e38.
    const Case cases[] = {
        {"all atoms coincident", "C C C C O", "0-1 1-2 2-3 3-4", std::vector<Point3d>(5, Point3d(1, 1, 1))},
        {"zero-length bond", "C C", "0-1", {Point3d(2, 2, 2), Point3d(2, 2, 2)}},
        {"collinear torsion", "C C C C", "0-1 1-2 2-3",
         {Point3d(0, 0, 0), Point3d(1.5, 0, 0), Point3d(3, 0, 0), Point3d(4.5, 0, 0)}},
        {"atoms 10^4 apart", "C C C", "0-1 1-2", {Point3d(0, 0, 0), Point3d(1e4, 0, 0), Point3d(1e4, 1e4, 0)}},
        {"flat sp2 centre coincident with a neighbour", "C O C C", "0=1 0-2 0-3",
         {Point3d(0, 0, 0), Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sketch s(c.symbols, c.bonds);
        Hybridize(s, Atom::Sp3);
        // Gives each case an sp2 atom, which the last row needs for its flat centre. It must
        // follow Hybridize, which would set it back to sp3.
        s.atoms[0]->SetHybridization(Atom::Sp2);
        for (std::size_t k = 0; k < c.positions.size(); ++k)
            s.atoms[k]->SetXYZ(c.positions[k]);
        for (bool jitter : {true, false}) {
            Probe clean;
            clean.jitter = jitter;
            clean.SetApplyTo(s.molecule.get());
            clean.SetNumCycles(300);
            // The result is ignored on purpose: such starts need not converge in 300 cycles, they
            // only have to stay finite.
            clean.Clean();
            EXPECT_TRUE(AllFinite(s));
            EXPECT_TRUE(std::isfinite(clean.GetEnergy().GetTotalEnergy()));
        }
    }
}

} // namespace
} // namespace Halcyne

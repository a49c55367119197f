// Clean-up force-field parameters: one table per rule, each row a small molecule with the
// hybridisations given per atom, checked against the parameter values written out by hand.
#include "chemistry/CleanEnergy.h"
#include "chemistry/CleanTerms.h"
#include "chemistry/tests/MoleculeSketch.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Halcyne {
namespace {

using ChemistryTest::Sketch;

// Degrees to radians. The rounding costs about 1e-7 at 180 degrees, well within the 1e-5 the angle
// checks allow.
constexpr double kRad = 0.017453292;

// hybridisations: one number per atom (0 none, 1 Sp, 2 Sp2, 3 Sp3, 9 Octahedral, ...).
void Hybridize(Sketch& s, const char* hybridizations)
{
    std::istringstream in(hybridizations);
    for (Atom3d* atom : s.atoms) {
        // Starts at 0 for each atom, so a string with fewer numbers than atoms leaves the
        // remaining ones without hybridisation.
        int h = 0;
        in >> h;
        // The tables depend on the numeric values of the enum, so renumbering its members would
        // silently change what every row tests.
        atom->SetHybridization(static_cast<Atom::HybridizationType>(h));
    }
}

// The first two atoms and the first bond of the sketch are the ones tested; r0 is the rest length
// and k the force constant.
struct BondCase {
    const char* name;
    const char* symbols;
    const char* bonds;
    const char* hybridizations;
    double r0;
    double k;
};

TEST(CleanTerms, BondParametersFollowRadiiHybridizationAndType)
{
    // Taken from the atom itself, so the silicon row follows the element data instead of repeating
    // a number.
    const double si = Atom3d(nullptr, "Si").GetCovalentRadius();
    // The rest length is the sum of two radii, with a carbon's radius scaled by 0.95 for sp2 and
    // 0.90 for sp, and the sum then scaled by bond type: 0.91 double, 0.95 aromatic, 0.87 triple.
    // Aromatic C:C gives 1.54 * 0.95 * 0.95 = 1.38985. The sp3-typed double bond shows that the
    // two factors are independent: only the 0.91 applies.
    const BondCase cases[] = {
        {"sp3 C-C single", "C C", "0-1", "3 3", 1.54, 100},
        {"sp3-typed C=C double", "C C", "0=1", "3 3", 1.54 * 0.91, 300},
        {"aromatic C:C, both sp2", "C C", "0:1", "2 2", 2 * 0.77 * 0.95 * 0.95, 500},
        {"triple C#C, both sp", "C C", "0#1", "1 1", 2 * 0.77 * 0.90 * 0.87, 600},
        {"C-H with sp2 carbon", "C H", "0-1", "2 0", 0.33 + 0.77 * 0.95, 100},
        {"N-O", "N O", "0-1", "3 3", 0.70 + 0.66, 100},
        {"F-P", "F P", "0-1", "0 3", 0.61 + 0.89, 100},
        {"S-Cl", "S Cl", "0-1", "3 0", 1.04 + 0.997, 100},
        {"C-Br", "C Br", "0-1", "3 0", 0.77 + 1.17, 100},
        {"Si outside the table takes its own radius", "Si C", "0-1", "3 3", si + 0.77, 100},
    };
    for (const BondCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sketch s(c.symbols, c.bonds);
        Hybridize(s, c.hybridizations);
        BondTerm term;
        // Set before SetConstants, to show that it fills in the parameters without touching the
        // ids.
        term.SetId1(7);
        term.SetId2(9);
        term.SetConstants(*s.atoms[0], *s.bonds[0], *s.atoms[1]);
        EXPECT_NEAR(term.GetDistance(), c.r0, 1e-5);
        // Force constants are whole numbers that a float holds exactly, so they are compared
        // without a tolerance, unlike the distances.
        EXPECT_EQ(term.GetConstant(), c.k);
        EXPECT_EQ(term.GetId1(), 7); // ids are the caller's
        EXPECT_EQ(term.GetId2(), 9);
    }
}

// The three atoms are sketch indices. In the polyhedral rows the centre is atom 0 and its
// neighbours are bonded in index order, so atom n sits at position n - 1.
struct AngleCase {
    const char* name;
    const char* symbols;
    const char* bonds;
    const char* hybridizations;
    int end1, vertex, end2;
    double degrees;
    double k;
};

TEST(CleanTerms, AngleParametersByVertexGeometry)
{
    // Rules are tried in order, and several rows pin that order: a three-ring wins over silicon on
    // oxygen. Each silicon adds 20 degrees and takes 15 from the constant, so two give 109.5 + 40
    // = 149.5 and 60 - 30 = 30. In the polyhedral rows the angle depends on the positions: in the
    // octahedron 0 and 1 are the axial pair, and 2 and 4 lie opposite each other. Around the
    // pentagon neighbours are 360 / 5 = 72 apart and the next ones 144.
    const AngleCase cases[] = {
        {"sp3 carbon in cyclopropane", "C C C", "0-1 1-2 2-0", "3 3 3", 0, 1, 2, 80, 60},
        {"sp3 carbon in cyclobutane", "C C C C", "0-1 1-2 2-3 3-0", "3 3 3 3", 0, 1, 2, 100, 60},
        {"sp3 carbon in cyclopentane", "C C C C C", "0-1 1-2 2-3 3-4 4-0", "3 3 3 3 3", 0, 1, 2, 109.5, 60},
        {"sp3 oxygen between two silicons", "Si O Si", "0-1 1-2", "3 3 3", 0, 1, 2, 149.5, 30},
        {"sp3 oxygen, silicon first", "Si O C", "0-1 1-2", "3 3 3", 0, 1, 2, 129.5, 45},
        {"sp3 oxygen, silicon second", "C O Si", "0-1 1-2", "3 3 3", 0, 1, 2, 129.5, 45},
        {"ring rule before the silicon rule", "Si O Si", "0-1 1-2 2-0", "3 3 3", 0, 1, 2, 80, 60},
        {"sp3 oxygen, no silicon", "C O C", "0-1 1-2", "3 3 3", 0, 1, 2, 109.5, 60},
        {"amide nitrogen read as sp3", "C N C O", "0-1 1-2 2=3", "3 3 2 2", 0, 1, 2, 120, 70},
        {"thioamide nitrogen read as sp3", "C N C S", "0-1 1-2 2=3", "3 3 2 2", 0, 1, 2, 120, 70},
        {"amine beside an sp3 carbonyl carbon stays sp3", "C N C O", "0-1 1-2 2=3", "3 3 3 2", 0, 1, 2, 109.5, 60},
        {"cumulated sp2 centre", "C C C", "0=1 1=2", "2 2 2", 0, 1, 2, 180, 70},
        {"sp2 centre, one double bond", "C C C", "0=1 1-2", "2 2 2", 0, 1, 2, 120, 70},
        {"sp centre", "C C C", "0#1 1-2", "1 1 3", 0, 1, 2, 180, 80},
        {"square planar, positions 0 and 2", "Pt Cl Cl Cl Cl", "0-1 0-2 0-3 0-4", "4 0 0 0 0", 1, 0, 3, 180, 80},
        {"square planar, positions 0 and 1", "Pt Cl Cl Cl Cl", "0-1 0-2 0-3 0-4", "4 0 0 0 0", 1, 0, 2, 90, 80},
        {"octahedral, positions 2 and 4", "S F F F F F F", "0-1 0-2 0-3 0-4 0-5 0-6", "9 0 0 0 0 0 0", 3, 0, 5, 180, 80},
        {"octahedral, positions 2 and 3", "S F F F F F F", "0-1 0-2 0-3 0-4 0-5 0-6", "9 0 0 0 0 0 0", 3, 0, 4, 90, 80},
        {"octahedral, axial pair", "S F F F F F F", "0-1 0-2 0-3 0-4 0-5 0-6", "9 0 0 0 0 0 0", 2, 0, 1, 180, 80},
        {"trigonal bipyramid, equatorial", "P F F F F F", "0-1 0-2 0-3 0-4 0-5", "5 0 0 0 0 0", 3, 0, 5, 120, 80},
        {"trigonal bipyramid, axial-equatorial", "P F F F F F", "0-1 0-2 0-3 0-4 0-5", "5 0 0 0 0 0", 1, 0, 4, 90, 80},
        {"pentagonal bipyramid, neighbours", "I F F F F F F F", "0-1 0-2 0-3 0-4 0-5 0-6 0-7", "10 0 0 0 0 0 0 0", 3, 0, 4, 72, 80},
        {"pentagonal bipyramid, across", "I F F F F F F F", "0-1 0-2 0-3 0-4 0-5 0-6 0-7", "10 0 0 0 0 0 0 0", 3, 0, 5, 144, 80},
        {"pentagonal bipyramid, 1 and 5", "I F F F F F F F", "0-1 0-2 0-3 0-4 0-5 0-6 0-7", "10 0 0 0 0 0 0 0", 2, 0, 6, 90, 80},
        {"other hybridisation", "C C C", "0-1 1-2", "3 0 3", 0, 1, 2, 109.5, 60},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sketch s(c.symbols, c.bonds);
        Hybridize(s, c.hybridizations);
        AngleTerm term;
        term.SetConstants(*s.atoms[c.end1], *s.atoms[c.vertex], *s.atoms[c.end2]);
        // The term stores radians while the table is in degrees, so 120 is compared as about
        // 2.0944.
        EXPECT_NEAR(term.GetAngle(), c.degrees * kRad, 1e-5);
        EXPECT_EQ(term.GetConstant(), c.k);
    }
}

// The result is the ring size, or 0 when there is no small ring. In the triangle the two ends are
// bonded to each other; in the square they share atom 3 as a second common neighbour. The chain's
// ends have one bond each, so no ring can close.
TEST(CleanTerms, RingTestNeedsTwoBondsAtBothEnds)
{
    Sketch triangle("C C C", "0-1 1-2 2-0");
    EXPECT_EQ(AngleTerm::IsAngleInRing3or4(*triangle.atoms[0], *triangle.atoms[1], *triangle.atoms[2]), 3);
    Sketch square("C C C C", "0-1 1-2 2-3 3-0");
    EXPECT_EQ(AngleTerm::IsAngleInRing3or4(*square.atoms[0], *square.atoms[1], *square.atoms[2]), 4);
    Sketch chain("C C C", "0-1 1-2");
    EXPECT_EQ(AngleTerm::IsAngleInRing3or4(*chain.atoms[0], *chain.atoms[1], *chain.atoms[2]), 0);
}

// The central bond is always 1-2, with atoms 0 and 3 as the ends. The sign of n matters and is
// compared too: rows with an sp2 centre expect -2, the others 3.
struct TorsionCase {
    const char* name;
    const char* symbols;
    const char* bonds;
    const char* hybridizations;
    double n;
    double baseV; // before the carbons' additions and the H-H share
};

TEST(CleanTerms, TorsionParametersByCentralHybridizations)
{
    const TorsionCase cases[] = {
        {"sp3-sp3 carbons", "C C C C", "0-1 1-2 2-3", "3 3 3 3", 3, 1.0},
        {"sp3 nitrogen - sp2 carbon", "C N C C", "0-1 1-2 2=3", "3 3 2 2", -2, 10},
        {"sp3 carbon - sp2 carbon", "C C C C", "0-1 1-2 2=3", "3 3 2 2", -2, 0.25},
        {"sp2 carbon - sp3 oxygen", "C C O C", "0=1 1-2 2-3", "2 2 3 3", -2, 10},
        {"sp2-sp2 single bond", "C C C C", "0=1 1-2 2=3", "2 2 2 2", -2, 2},
        {"sp2-sp2 double bond", "C C C C", "0-1 1=2 2-3", "2 2 2 2", -2, 15},
        {"sp-sp3 pair", "C C C C", "0#1 1-2 2-3", "1 1 3 3", 3, 0.5},
        {"sp3 oxygen - sp3 oxygen, no carbon addition", "C O O C", "0-1 1-2 2-3", "3 3 3 3", 3, 1.0},
    };
    for (const TorsionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sketch s(c.symbols, c.bonds);
        Hybridize(s, c.hybridizations);
        const Atom3d& b = *s.atoms[1];
        const Atom3d& cc = *s.atoms[2];
        // Rebuilds the expected height from the base value. Only central carbons add to it, so the
        // O-O row stays at 1.0. None of these rows has hydrogen ends, so no sharing applies.
        double v = c.baseV;
        for (const Atom3d* centre : {&b, &cc})
            if (centre->GetAtomicNumber() == 6)
                v += 0.275 * std::max(centre->GetValence(), centre->GetNumHydrogens());
        TorsionTerm term;
        term.SetConstants(*s.atoms[0], b, cc, *s.atoms[3], false);
        // GetBarrier holds the periodicity and GetConstant the height, in spite of the names.
        EXPECT_EQ(term.GetBarrier(), c.n);
        EXPECT_NEAR(term.GetConstant(), v, 1e-5);
    }
}

TEST(CleanTerms, SingleBondBetweenSp2CarbonsAddsBothCarbons)
{
    Sketch s("C C C C", "0=1 1-2 2=3");
    Hybridize(s, "2 2 2 2");
    TorsionTerm term;
    term.SetConstants(*s.atoms[0], *s.atoms[1], *s.atoms[2], *s.atoms[3], false);
    EXPECT_EQ(term.GetBarrier(), -2.0f);
    // Sp2 carbons have valence 3: each adds 0.275 * 3.
    EXPECT_EQ(s.atoms[1]->GetValence(), 3);
    // With both carbons at valence 3 the height is 2 + 0.825 + 0.825 = 3.65. The check on the
    // valence above makes a change there fail on its own line.
    EXPECT_NEAR(term.GetConstant(), 2 + 2 * 0.275 * 3, 1e-5);
}

TEST(CleanTerms, OutOfPlaneTermIsHarmonicWithConstant40)
{
    Sketch s("C O C C", "0=1 0-2 0-3");
    Hybridize(s, "2 2 3 3");
    TorsionTerm term;
    // For the out-of-plane form the centre comes first, followed by its three neighbours, and the
    // last argument selects this form over a proper torsion.
    term.SetConstants(*s.atoms[0], *s.atoms[1], *s.atoms[2], *s.atoms[3], true);
    // Periodicity 0 is what tells an out-of-plane entry from a proper torsion once both are in the
    // same list.
    EXPECT_EQ(term.GetBarrier(), 0.0f);
    EXPECT_EQ(term.GetConstant(), 40.0f);
}

TEST(CleanTerms, HydrogenTorsionsShareTheBarrierAndKeepThePeriodicity)
{
    // Ethane: three hydrogens on each carbon, nine H-H torsions about the C-C bond.
    Sketch ethane("C C H H H H H H", "0-1 0-2 0-3 0-4 1-5 1-6 1-7");
    Hybridize(ethane, "3 3 0 0 0 0 0 0");
    TorsionTerm hh;
    hh.SetConstants(*ethane.atoms[2], *ethane.atoms[0], *ethane.atoms[1], *ethane.atoms[5], false);
    // Ethane is symmetric, so the valence of one carbon stands for both. With a valence of 4 the
    // full height is 1.0 + 2 * 0.275 * 4 = 3.2, and each of the nine torsions carries about 0.356.
    const double v = 1.0 + 2 * 0.275 * std::max(ethane.atoms[0]->GetValence(), 3);
    EXPECT_EQ(hh.GetBarrier(), 3.0f);
    EXPECT_NEAR(hh.GetConstant(), v / 9, 1e-5);
    // A torsion with one hydrogen end is not shared.
    Sketch propane("C C C H H H H", "0-1 1-2 0-3 1-4 1-5 2-6");
    Hybridize(propane, "3 3 3 0 0 0 0");
    TorsionTerm ch;
    ch.SetConstants(*propane.atoms[2], *propane.atoms[1], *propane.atoms[0], *propane.atoms[3], false);
    EXPECT_EQ(ch.GetBarrier(), 3.0f);
    // The undivided height starts at 1.0 and the carbons only add to it, so it must lie above 1.0.
    EXPECT_GT(ch.GetConstant(), 1.0f);
}

// Only atom 0 is measured. The charge affects the result for hydrogen alone among these rows; the
// others are run at zero charge.
struct RadiusCase {
    const char* name;
    const char* symbols;
    const char* bonds;
    const char* hybridizations;
    double charge; // of atom 0
    double radius;
};

TEST(CleanTerms, EffectiveVanDerWaalsRadius)
{
    const double si = Atom3d(nullptr, "Si").GetVDWRadius();
    // A positive charge q shrinks hydrogen to 1.1 * (1 - 2q): 0.25 gives 0.55 and 0.5 gives 0. At
    // 0.7 the formula would go negative, so the radius stops at 0, and a negative charge changes
    // nothing. Heavier atoms are scaled by 0.95 for sp2 and 0.9 for sp.
    const RadiusCase cases[] = {
        {"hydrogen, no charge", "H", "", "0", 0.0, 1.1},
        {"hydrogen, charge 0.25", "H", "", "0", 0.25, 0.55},
        {"hydrogen, charge -0.2", "H", "", "0", -0.2, 1.1},
        {"hydrogen, charge 0.5", "H", "", "0", 0.5, 0.0},
        {"hydrogen, charge 0.7", "H", "", "0", 0.7, 0.0},
        {"sp2 oxygen", "O", "", "2", 0.0, 1.5 * 0.95},
        {"sp nitrogen", "N", "", "1", 0.0, 1.6 * 0.9},
        {"sulphur", "S", "", "3", 0.0, 1.85},
        {"fluorine, phosphorus table", "F", "", "0", 0.0, 1.6},
        {"chlorine", "Cl", "", "0", 0.0, 1.8},
        {"bromine", "Br", "", "0", 0.0, 2.0},
        {"silicon from the atom", "Si", "", "3", 0.0, si},
    };
    for (const RadiusCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sketch s(c.symbols, c.bonds);
        Hybridize(s, c.hybridizations);
        s.atoms[0]->SetCharge(c.charge);
        EXPECT_NEAR(NonbondTerm::GetEffectiveVDWRadius(*s.atoms[0]), c.radius, 1e-6);
    }
    Sketch methyl("C H H H", "0-1 0-2 0-3");
    Hybridize(methyl, "2 0 0 0");
    const Atom3d& c = *methyl.atoms[0];
    // A carbon also grows by 0.08 per hydrogen or valence, whichever is larger, to cover hydrogens
    // it stands in for. With 3 that is 1.805 + 0.24 = 2.045.
    EXPECT_NEAR(NonbondTerm::GetEffectiveVDWRadius(c), 1.9 * 0.95 + 0.08 * std::max(c.GetValence(), 3), 1e-6);
}

// Hydrogens on carbon are normally left out of the clean-up working set, so their charge is folded
// into the carbon: -0.2 + 0.05 + 0.1 = -0.05. The oxygen keeps its own -0.4 even though its
// hydrogen carries 0.3.
TEST(CleanTerms, CarbonChargeCarriesItsHydrogens)
{
    Sketch s("C H H O H", "0-1 0-2 0-3 3-4");
    s.atoms[0]->SetCharge(-0.2);
    s.atoms[1]->SetCharge(0.05);
    s.atoms[2]->SetCharge(0.1);
    s.atoms[3]->SetCharge(-0.4);
    s.atoms[4]->SetCharge(0.3);
    EXPECT_NEAR(NonbondTerm::GetEffectiveAtomCharge(*s.atoms[0]), -0.05, 1e-6);
    EXPECT_NEAR(NonbondTerm::GetEffectiveAtomCharge(*s.atoms[3]), -0.4, 1e-6); // not a carbon
}

TEST(CleanEnergy, BookSumsPerMoleculeAndOverall)
{
    // A book that was never sized, or was sized to zero molecules, must still answer with 0.
    CleanEnergy none;
    EXPECT_EQ(none.GetTotalEnergy(), 0.0);
    none.SetNumMolecules(0);
    EXPECT_EQ(none.GetBondEnergy(), 0.0);

    CleanEnergy book;
    // The size is set before anything is booked, because each entry goes under a molecule index.
    book.SetNumMolecules(2);
    book.Initialize(5);
    book.AddBondEnergy(0, 1.0);
    book.AddAngleEnergy(0, 2.0);
    book.AddTorsionEnergy(1, 4.0);
    book.AddVDWEnergy(1, 8.0);
    // The amounts are distinct powers of two, so a total shows exactly which entries went in: 35 =
    // 1 + 2 + 32 for molecule 0 and 28 = 4 + 8 + 16 for molecule 1. They are exact in floating
    // point, so no tolerance is needed.
    book.AddElectrostaticEnergy(1, 16.0);
    book.AddBondEnergy(0, 32.0);
    EXPECT_EQ(book.GetCycle(), 5);
    EXPECT_EQ(book.GetTotalEnergy(0), 35.0);
    EXPECT_EQ(book.GetTotalEnergy(1), 28.0);
    EXPECT_EQ(book.GetTotalEnergy(), 63.0);
    EXPECT_EQ(book.GetBondEnergy(), 33.0);
    // The copy must own its numbers: clearing the original below may not change it.
    const CleanEnergy copy = book;
    // Starting a new cycle clears the energies but keeps the number of molecules, so the book need
    // not be sized again.
    book.Initialize(6);
    EXPECT_EQ(book.GetTotalEnergy(), 0.0);
    EXPECT_EQ(book.GetNumMolecules(), 2);
    EXPECT_EQ(copy.GetTotalEnergy(), 63.0);
}

TEST(CleanTime, KindsAccumulateAndOthersAreIgnored)
{
    CleanTime time;
    time.Initialize();
    time.Start(CleanTime::Kind2);
    time.Stop(CleanTime::Kind2);
    // Only a lower bound is possible, since the interval may be shorter than the clock can
    // resolve.
    EXPECT_GE(time.GetTime(CleanTime::Kind2), 0.0);
    time.Start(static_cast<CleanTime::EType>(9)); // outside 0 to 6: nothing
    time.Stop(static_cast<CleanTime::EType>(-1));
    // Kind0 was never started, so its time must still be exactly 0 after the calls with
    // out-of-range kinds.
    EXPECT_EQ(time.GetTime(CleanTime::Kind0), 0.0);
}

} // namespace
} // namespace Halcyne

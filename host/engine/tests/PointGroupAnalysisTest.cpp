// Point groups of molecules with known symmetry, under rigid motions, with numbered labels, and
// the limits of the analysis.
#include "host/engine/PointGroupAnalysis.h"
#include "host/engine/tests/PointGroupMolecules.h"

#include <gtest/gtest.h>

#include <functional>

// A named namespace keeps the using-directives out of the other files of a unity batch.
namespace PointGroupAnalysisTests {

using namespace PointGroup;
using namespace PointGroupTest;


// Runs the point-group analysis on molecules whose symmetry is known and compares the group name
// it returns. One table of molecules serves two tests, once as built and once after random rigid
// motions at the tighter tolerance. The analysis moves the atoms it is given and leaves its
// symmetry elements in a store, so most tests go through a helper with its own copy and store.
// Tests about what a run changes or refuses hold both themselves.
constexpr double kTight = 0.001;
constexpr double kDefault = 0.01;

// The molecule comes by value because the analysis moves its atoms; the caller's stays as it was.
// The status check does not stop the test, so after a failure the name is still returned and
// compared.
std::string GroupOf(PointGroupMolecule molecule, double tol = kDefault, int maxOrder = 12)
{
    SymmetryElementStore store;
    const PointGroupOutcome outcome = FindPointGroup(molecule, tol, maxOrder, store);
    EXPECT_EQ(outcome.status, PointGroupStatus::Ok);
    return outcome.name;
}

// The builder is a function, so each call gives a new molecule that no earlier run has moved. In
// the group names a star stands for an axis of infinite order, as in "D*h".
struct KnownGroup {
    const char* molecule;
    std::function<PointGroupMolecule()> build;
    const char* group;
};

const std::vector<KnownGroup>& KnownGroups()
{
    // Built on the first call and kept to the end of the program, so the returned reference stays
    // valid.
    static const std::vector<KnownGroup> cases = {
        {"argon atom", SingleAtom, "Kh"},
        {"carbon dioxide", CarbonDioxide, "D*h"},
        {"hydrogen cyanide", HydrogenCyanide, "C*v"},
        {"water", Water, "C2v"},
        {"trans-dichloroethylene", TransDichloroethylene, "C2h"},
        {"ethylene", Ethylene, "D2h"},
        {"naphthalene", Naphthalene, "D2h"},
        {"allene", Allene, "D2d"},
        {"benzene", Benzene, "D6h"},
        {"methane", Methane, "Td"},
        {"sulfur hexafluoride", SulfurHexafluoride, "Oh"},
        {"staggered ethane", StaggeredEthane, "D3d"},
        {"eclipsed ferrocene", EclipsedFerrocene, "D5h"},
        {"C60", Buckminsterfullerene, "Ih"},
        {"hydrogen peroxide", HydrogenPeroxide, "C2"},
        {"twisted S4", TwistedS4, "S4"},
        {"inversion only", CentrosymmetricOnly, "Ci"},
        {"mirror only", MirrorOnly, "Cs"},
        {"no symmetry", NoSymmetry, "C1"},
        {"chiral tetrahedral", ChiralTetrahedral, "T"},
        {"chiral octahedral", ChiralOctahedral, "O"},
        {"chiral icosahedral", ChiralIcosahedral, "I"},
    };
    return cases;
}

TEST(PointGroupAnalysis, KnownMoleculesGiveTheirGroups)
{
    for (const KnownGroup& c : KnownGroups())
        EXPECT_EQ(GroupOf(c.build()), c.group) << c.molecule;
}

TEST(PointGroupAnalysis, RigidMotionsKeepTheGroupAtTheTightPreset)
{
    // A fixed seed makes a failure repeatable, while the generator runs on and gives each of the
    // 22 molecules five different motions.
    std::mt19937 random(20261217);
    for (const KnownGroup& c : KnownGroups())
        for (int trial = 0; trial < 5; ++trial)
            EXPECT_EQ(GroupOf(RigidlyMoved(c.build(), random), kTight), c.group) << c.molecule << " motion " << trial;
}

TEST(PointGroupAnalysis, MaximumOrderLimitsThePrincipalAxis)
{
    EXPECT_EQ(GroupOf(Benzene(), kDefault, 12), "D6h");
    EXPECT_EQ(GroupOf(Benzene(), kDefault, 6), "D6h");
    // Orders above 4 are not tried, and a six-fold axis is also a three-fold one, so 3 is the
    // highest order found. With a limit of 2 only the two-fold part is left, which gives D2h.
    EXPECT_EQ(GroupOf(Benzene(), kDefault, 4), "D3h");
    EXPECT_EQ(GroupOf(Benzene(), kDefault, 2), "D2h");
    EXPECT_EQ(GroupOf(Benzene(), kDefault, 1), "Cs");  // no loop over orders: only the planes count
    EXPECT_EQ(GroupOf(Benzene(), kDefault, 100), "D6h");
}

TEST(PointGroupAnalysis, NumberedLabelsLeaveOnlyElementsThatFixEveryAtom)
{
    EXPECT_EQ(GroupOf(Numbered(Water())), "Cs");  // planar: its own plane remains
    EXPECT_EQ(GroupOf(Numbered(Benzene())), "Cs");
    // Methane's five atoms do not lie in one plane, so no reflection or rotation leaves each of
    // them in place.
    EXPECT_EQ(GroupOf(Numbered(Methane())), "C1");
    EXPECT_EQ(GroupOf(Numbered(SulfurHexafluoride())), "C1");
    // All atoms lie on the axis, so turning about it still fixes them; only the exchange of the
    // ends is lost.
    EXPECT_EQ(GroupOf(Numbered(CarbonDioxide())), "C*v");  // linear, but the ends differ now
}

TEST(PointGroupAnalysis, LongLabelsAreComparedWhole)
{
    // "Cl1" and "Cl2" share their first two characters and must still be told apart, while two
    // "Cl12" stay one kind.
    PointGroupMolecule m = TransDichloroethylene();
    // Atoms 2 and 3 are exchanged by the symmetry, so giving both the same new label must keep
    // C2h.
    m.labels[2] = "Cl12";
    m.labels[3] = "Cl12";
    EXPECT_EQ(GroupOf(m), "C2h");
    // The two labels now differ only in their fourth character. The exchange is gone and the
    // molecular plane is what remains.
    m.labels[3] = "Cl13";
    EXPECT_EQ(GroupOf(m), "Cs");
}

TEST(PointGroupAnalysis, LabelsDifferingInCaseAreDifferentKinds)
{
    PointGroupMolecule m = Water();
    // One hydrogen is written in lower case, so the pair no longer matches and C2v falls to Cs.
    m.labels[2] = "h";
    EXPECT_EQ(GroupOf(m), "Cs");
}

TEST(PointGroupAnalysis, TwoAtomsAreLinear)
{
    // Two points define a line in any direction, here one off the coordinate axes. Equal labels
    // let the ends change places, different ones do not.
    PointGroupMolecule same;
    Add(same, "H", 0, 0, 0);
    Add(same, "H", 0.3, 0.4, 0.5);
    EXPECT_EQ(GroupOf(same), "D*h");
    PointGroupMolecule different;
    Add(different, "H", 0, 0, 0);
    Add(different, "F", 0.3, 0.4, 0.5);
    EXPECT_EQ(GroupOf(different), "C*v");
}

TEST(PointGroupAnalysis, MaximumOrderAbove100IsRefusedAndTouchesNothing)
{
    SymmetryElementStore store;
    PointGroupMolecule water = Water();
    // Fills the store with water's elements, which gives the refused run below something it could
    // spoil.
    ASSERT_EQ(FindPointGroup(water, kDefault, 12, store).name, "C2v");
    const std::string planes = store.Text(ElementFile::ReflectionPlanes);

    PointGroupMolecule benzene = Benzene();
    const PointGroupMolecule before = benzene;
    // 101 is the first refused order; 100 is still accepted at the end of this test.
    const PointGroupOutcome refused = FindPointGroup(benzene, kDefault, 101, store);
    EXPECT_EQ(refused.status, PointGroupStatus::OrderTooHigh);
    EXPECT_TRUE(refused.name.empty());
    EXPECT_FALSE(PointGroupStatusMessage(refused.status, false).empty());
    EXPECT_FALSE(PointGroupStatusMessage(refused.status, true).empty());
    // The limit must be checked before the store is cleared and before the atoms are centred.
    EXPECT_EQ(store.Text(ElementFile::ReflectionPlanes), planes);  // the last analysis stays
    EXPECT_EQ(benzene.positions[0].x, before.positions[0].x);     // not moved

    EXPECT_EQ(FindPointGroup(benzene, kDefault, 100, store).name, "D6h");
}

TEST(PointGroupAnalysis, BadInputIsRefused)
{
    SymmetryElementStore store;
    PointGroupMolecule empty;
    EXPECT_EQ(FindPointGroup(empty, kDefault, 12, store).status, PointGroupStatus::NoAtoms);
    // An empty molecule has its own status with an empty message, unlike the refused order above.
    EXPECT_EQ(PointGroupStatusMessage(PointGroupStatus::NoAtoms, false), "");
    PointGroupMolecule nan = Water();
    nan.positions[1].y = std::nan("");
    EXPECT_EQ(FindPointGroup(nan, kDefault, 12, store).status, PointGroupStatus::InvalidInput);
    PointGroupMolecule huge = Water();
    // 1e300 is finite, but its square overflows to infinity, so a check for finite coordinates
    // alone would let it through.
    huge.positions[2].z = 1e300;
    EXPECT_EQ(FindPointGroup(huge, kDefault, 12, store).status, PointGroupStatus::InvalidInput);
    PointGroupMolecule water = Water();
    EXPECT_EQ(FindPointGroup(water, -0.1, 12, store).status, PointGroupStatus::InvalidInput);
    EXPECT_EQ(FindPointGroup(water, std::numeric_limits<double>::infinity(), 12, store).status,
              PointGroupStatus::InvalidInput);
    PointGroupMolecule mismatched = Water();
    // Each position needs a label, so lists of different length are refused before any atom is
    // compared.
    mismatched.labels.pop_back();
    EXPECT_EQ(FindPointGroup(mismatched, kDefault, 12, store).status, PointGroupStatus::InvalidInput);
}

TEST(PointGroupAnalysis, AtomsAreLeftMovedToTheirCentre)
{
    SymmetryElementStore store;
    PointGroupMolecule water = Water();
    for (Vec3& p : water.positions)
        p = VecAdd(p, {10, 20, 30});
    // Saved before the run because the positions are changed in place.
    const Vec3 o = water.positions[0];
    FindPointGroup(water, kDefault, 12, store);
    // The store keeps the centre that was subtracted, and old position minus centre must give the
    // new one. Adding it back restores the input coordinates.
    const Vec3 centre = store.RunCentre();
    EXPECT_NEAR(centre.x, 10.0, 1e-12);
    EXPECT_NEAR(centre.y, 20.0, 1e-12);
    EXPECT_NEAR(water.positions[0].x, o.x - centre.x, 1e-12);
    EXPECT_NEAR(water.positions[0].z, o.z - centre.z, 1e-12);
}

TEST(PointGroupAnalysis, PlanarMoleculeWhoseFirstAtomsAreCollinear)
{
    // Atoms 0, 1 and 2 on one line: the molecular plane comes from atom 3.
    PointGroupMolecule m = Benzene();
    // Atoms 1 and 3 are both carbon, so their labels can stay. The next swap exchanges a carbon
    // and a hydrogen and must move the labels too, or the molecule itself would change.
    std::swap(m.positions[1], m.positions[3]);  // C0, C3 and C0's H are collinear through the centre
    std::swap(m.positions[2], m.positions[6]);
    std::swap(m.labels[2], m.labels[6]);
    EXPECT_EQ(GroupOf(m), "D6h");
}

}  // namespace PointGroupAnalysisTests

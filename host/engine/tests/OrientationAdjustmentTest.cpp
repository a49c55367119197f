// Turning molecules onto axes, the adjusted file's text, and the point-group window's box
// readings and messages.
#include "host/engine/OrientationAdjustment.h"
#include "host/engine/PointGroupDialogTexts.h"
#include "host/engine/tests/PointGroupMolecules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// A named namespace keeps the using-directives out of the other files of a unity batch.
namespace OrientationAdjustmentTests {

using namespace PointGroup;
using namespace PointGroupTest;


// Covers the way from an analysed molecule to its adjusted file: the analysis fills a store and
// moves the atoms to their centre, the alignment reads the principal axis from that store and
// turns a copy of the positions, and the formatter prints them. The analysis must therefore run
// before the alignment, and the positions must be copied after it. The rotation beneath this is
// also tested alone, above all for equal, opposite and zero directions. The last tests pin how the
// dialog's boxes are read and how its messages are worded.
bool Finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

TEST(RotateAxisOnto, CarriesTheFirstDirectionOntoTheSecond)
{
    // The lengths differ on purpose, since only directions matter. In the last two cases the cross
    // product almost vanishes, which makes the rotation axis hard to find.
    const struct {
        Vec3 a, b;
    } cases[] = {
        {{1, 0, 0}, {0, 0, 1}},
        {{0, 3, 0}, {1, 1, 0}},
        {{1, 2, 3}, {-3, 0.5, 2}},
        {{1, 0, 0}, {-1, 1e-9, 0}},  // nearly opposite
        {{1, 0, 0}, {1, 1e-12, 0}},  // nearly equal
    };
    for (const auto& c : cases) {
        // The second point lies off both axes; its distance to the first shows that the whole set
        // turned as one body.
        std::vector<Vec3> points = {c.a, {0.3, -0.7, 1.1}};
        const double before = VecLength(VecSub(points[0], points[1]));
        RotateAxisOnto(c.a, c.b, points);
        Vec3 expected;
        // The point keeps its own length and takes the direction of b, so {0, 3, 0} turned onto
        // {1, 1, 0} ends near (2.121, 2.121, 0).
        VecNormalize(c.b, expected);
        EXPECT_NEAR(points[0].x, VecLength(c.a) * expected.x, 1e-6);
        EXPECT_NEAR(points[0].y, VecLength(c.a) * expected.y, 1e-6);
        EXPECT_NEAR(points[0].z, VecLength(c.a) * expected.z, 1e-6);
        EXPECT_NEAR(VecLength(VecSub(points[0], points[1])), before, 1e-9);  // rigid
    }
}

TEST(RotateAxisOnto, EqualZeroAndOppositeAxes)
{
    const std::vector<Vec3> original = {{1, 2, 3}, {-0.5, 0.25, 4}};
    std::vector<Vec3> points = original;
    RotateAxisOnto({0, 0, 2}, {0, 0, 5}, points);  // equal directions: unchanged
    // Compared exactly, because the points must not be touched at all rather than turned by a tiny
    // angle.
    EXPECT_EQ(points[0].x, 1.0);
    EXPECT_EQ(points[1].z, 4.0);
    RotateAxisOnto({0, 0, 0}, {0, 0, 1}, points);  // no direction: unchanged
    RotateAxisOnto({0, 0, 1}, {0, 0, 0}, points);
    EXPECT_EQ(points[0].y, 2.0);

    // Opposite: a half turn, so the first axis really ends on the second (no NaN, no no-op).
    points = original;
    // Many half turns reverse z, so x and y are left open and only the reversed z and the kept
    // length are checked.
    RotateAxisOnto({0, 0, 1}, {0, 0, -1}, points);
    for (size_t i = 0; i < points.size(); ++i) {
        ASSERT_TRUE(Finite(points[i]));
        EXPECT_NEAR(points[i].z, -original[i].z, 1e-12);
        EXPECT_NEAR(VecLength(points[i]), VecLength(original[i]), 1e-12);
    }
    // The same half turn for a direction that lies along no coordinate axis; a point on the axis
    // must end at its own negative.
    std::vector<Vec3> axis = {{1, 1, 1}};
    RotateAxisOnto({1, 1, 1}, {-1, -1, -1}, axis);
    EXPECT_NEAR(axis[0].x, -1, 1e-12);
    EXPECT_NEAR(axis[0].y, -1, 1e-12);
    EXPECT_NEAR(axis[0].z, -1, 1e-12);
}

TEST(RotateAxisOnto, RoundingNeverGivesNaN)
{
    // Directions whose unit dot product rounds above 1 or below -1.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 2000; ++i) {
        const Vec3 a{unit(random), unit(random), unit(random)};
        // Even rounds give nearly parallel directions and odd rounds nearly opposite ones, with
        // lengths that differ by up to 0.1 percent.
        const double s = (i % 2 == 0 ? 1 : -1) * (1 + unit(random) * 1e-3);
        // b is a multiple of a except for the last digits, so the dot product of the unit vectors
        // lands at 1 or -1 give or take rounding. An arc cosine of a value just above 1 would give
        // NaN and spoil every coordinate.
        const Vec3 b{s * a.x * (1 + 1e-16), s * a.y, s * a.z * (1 - 1e-16)};
        std::vector<Vec3> points = {{1, 2, 3}};
        RotateAxisOnto(a, b, points);
        ASSERT_TRUE(Finite(points[0])) << i;
    }
}

TEST(AlignPrincipalAxis, BenzeneEndsWithItsSixFoldAxisOnZ)
{
    std::mt19937 random(11);
    for (int trial = 0; trial < 5; ++trial) {
        // The generator runs on between trials, so each of the five starts from a different
        // position and orientation.
        PointGroupMolecule benzene = RigidlyMoved(Benzene(), random);
        SymmetryElementStore store;
        ASSERT_EQ(RunPointGroupAnalysis(benzene, 0.001, 12, store).name, "D6h");
        const std::optional<Vec3> principal = GetPrincipalAxis(store);
        ASSERT_TRUE(principal.has_value());
        // The length of a proper axis carries its order, hence 6 for the six-fold axis.
        EXPECT_NEAR(VecLength(*principal), 6.0, 1e-5);
        // Taken after the analysis, so these positions are already centred and the turn leaves
        // their centre at the origin.
        std::vector<Vec3> turned = benzene.positions;
        ASSERT_TRUE(AlignPrincipalAxis(store, PrincipalAxisTarget(2), turned));
        for (const Vec3& p : turned) {
            EXPECT_NEAR(p.z, 0.0, 1e-6);  // the ring lies in the xy plane, centred
            EXPECT_TRUE(Finite(p));
        }
        // The sum is not divided by the number of atoms, since it has to be zero either way.
        Vec3 centre;
        for (const Vec3& p : turned)
            centre = VecAdd(centre, p);
        EXPECT_NEAR(VecLength(centre), 0.0, 1e-9);
    }
}

TEST(AlignPrincipalAxis, OctahedronAndTetrahedronUseTheirImproperAxes)
{
    SymmetryElementStore store;
    PointGroupMolecule sf6 = SulfurHexafluoride();
    ASSERT_EQ(RunPointGroupAnalysis(sf6, 0.01, 12, store).name, "Oh");
    // An improper axis has one over its order as its length, so 1/6 tells the S6 from the
    // four-fold proper axis, whose length would be 4. Equal components mean it points along a cube
    // diagonal.
    const Vec3 s6 = *GetPrincipalAxis(store);  // along a three-fold axis, length 1/6
    EXPECT_NEAR(VecLength(s6), 1.0 / 6, 1e-6);
    EXPECT_NEAR(std::fabs(s6.x), std::fabs(s6.y), 1e-6);
    EXPECT_NEAR(std::fabs(s6.x), std::fabs(s6.z), 1e-6);

    PointGroupMolecule methane = Methane();
    ASSERT_EQ(RunPointGroupAnalysis(methane, 0.01, 12, store).name, "Td");
    // Here too the improper axis is chosen: a three-fold axis of methane would have length 3, not
    // 0.25.
    const Vec3 s4 = *GetPrincipalAxis(store);  // along a two-fold axis, length 1/4
    EXPECT_NEAR(VecLength(s4), 0.25, 1e-6);
}

TEST(AlignPrincipalAxis, NoAxisMeansNothingIsTurned)
{
    SymmetryElementStore store;
    // With numbered labels the two hydrogens no longer match, so the two-fold axis is lost and
    // only the molecule's own plane is left.
    PointGroupMolecule water = Numbered(Water());
    ASSERT_EQ(RunPointGroupAnalysis(water, 0.01, 12, store).name, "Cs");
    std::vector<Vec3> turned = water.positions;
    EXPECT_FALSE(AlignPrincipalAxis(store, PrincipalAxisTarget(2), turned));
    EXPECT_EQ(turned[1].y, water.positions[1].y);
    EXPECT_EQ(PointGroupDialogString(PointGroupDialogText::NoRotationAxis, false), "The molecule has no rotation axis.");
    EXPECT_EQ(PointGroupDialogString(PointGroupDialogText::NoRotationAxis, true), "该分子没有对称轴。");
}

TEST(AdjustedStructure, FileNameCutsTheLastFourCharacters)
{
    // The cut goes by length and not by the dot: "x.mol2" has six characters and keeps "x.", and a
    // name shorter than four keeps nothing. The new name gets no extension.
    EXPECT_EQ(AdjustedFileName("/data/benzene.gjf"), "/data/benzene-adj");
    EXPECT_EQ(AdjustedFileName("x.mol2"), "x.-adj");
    EXPECT_EQ(AdjustedFileName("ab"), "-adj");
}

TEST(AdjustedStructure, HeaderAndRowsArePinned)
{
    AdjustedStructure s;
    s.programTitle = "Lodrix v1.3.0";
    s.cell = {10, 12.5, 7.25, 90, 95.5, 120};
    // The last label has 7 characters for a field of 6 and must be printed whole, pushing its row
    // one place to the right.
    s.labels = {"C", "H", "Cl12345"};
    // -100.25 prints as 12 characters and so fills its field; a blank is added in front, or it
    // would run into the number before it.
    s.positions = {{1.397, 0, 0}, {-2.481, 0.5, -0.0000001}, {12.3456789, -100.25, 3}};
    EXPECT_EQ(FormatAdjustedStructure(s),
              "#Generated by Lodrix v1.3.0\n"
              "#Description\n"
              "#Adjust axis\n"
              "#Cartesian coordinates\n"
              "#a b c alpha beta gamma\n"
              "\n"
              "10.000000 12.500000 7.250000  90.000000 95.500000 120.000000  #Cell Parameters\n"
              "\n"
              "0 1\n"
              "     C   1.3970000   0.0000000   0.0000000\n"
              "     H  -2.4810000   0.5000000  -0.0000001\n"
              "Cl12345  12.3456789 -100.2500000   3.0000000\n");
}

TEST(AdjustedStructure, BenzeneOrientedOnZWritesThePinnedRows)
{
    PointGroupMolecule benzene = Benzene();
    for (Vec3& p : benzene.positions)
        p = VecAdd(RotatePoint(p, {4, 0, 0}), {1, 2, 3});  // ring in the xz plane, off centre
    SymmetryElementStore store;
    ASSERT_EQ(RunPointGroupAnalysis(benzene, 0.01, 12, store).name, "D6h");
    AdjustedStructure s;
    s.programTitle = "Lodrix v1.3.0";
    s.labels = benzene.labels;
    // The analysis has already taken out the shift by {1, 2, 3}, so the labels and positions
    // copied here describe a centred ring.
    s.positions = benzene.positions;
    ASSERT_TRUE(AlignPrincipalAxis(store, PrincipalAxisTarget(2), s.positions));
    const std::string text = FormatAdjustedStructure(s);
    // Skips the header and the charge line; the 4 is the length of "0 1" with its line end.
    const std::string rows = text.substr(text.find("0 1\n") + 4);
    // The ring comes back into the xy plane; z prints as zero, its sign as rounding leaves it.
    std::istringstream in(rows);
    std::string label;
    double x = 0, y = 0, z = 0;
    int count = 0;
    while (in >> label >> x >> y >> z) {
        // The alignment fixes only the direction of z and not the turn about it, so each atom is
        // checked by its distance from the axis.
        EXPECT_NEAR(std::hypot(x, y), label == "C" ? 1.397 : 2.481, 1e-6);
        // Exact zero is right here, because the value is read back from text with seven decimals,
        // and fabs also accepts "-0.0000000".
        EXPECT_EQ(std::fabs(z), 0.0);
        ++count;
    }
    EXPECT_EQ(count, 12);
    EXPECT_EQ(rows.substr(0, 6), "     C");
    // 6 + 3 * 12 = 42 characters before the first line end.
    EXPECT_EQ(rows.find('\n'), 42u);  // "%6s" and three "%12.7f"
}

TEST(AdjustedStructure, AFailedWriteLeavesTheOldFile)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pointgroup-write-test";
    // The folder name is fixed, so remains of an interrupted run are removed first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "old.gjf").string();
    ASSERT_TRUE(WriteTextFileReplacing(path, "old"));
    // The second write must replace the content, not append to it or fail because the file exists.
    ASSERT_TRUE(WriteTextFileReplacing(path, "new"));
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "new");
    // The parent folder "no" does not exist, and the write must fail rather than create it.
    EXPECT_FALSE(WriteTextFileReplacing((folder / "no" / "such.gjf").string(), "x"));
    EXPECT_FALSE(WriteTextFileReplacing(folder.string(), "x"));  // a folder is not replaced
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(WriteFailedMessage("/tmp/a.gjf", false), "Failed to write /tmp/a.gjf!");
    EXPECT_EQ(WriteFailedMessage("/tmp/a.gjf", true), "输出文件/tmp/a.gjf失败！");
    std::filesystem::remove_all(folder);
}

TEST(PointGroupDialogTexts, ToleranceAndOrderBoxes)
{
    // A positive finite number at the start of the text wins, so " 0.2xyz" gives 0.2. Otherwise
    // the selected item decides: "Loose (0.1)" starts with a letter and takes item 3, and "0" and
    // "inf" are refused and take items 4 and 2. With no item selected (-1) the result is 0.01.
    const struct {
        const char* text;
        int item;
        double tolerance;
    } tolerances[] = {
        {"0.05", 2, 0.05},   {"Loose (0.1)", 3, 0.1}, {"abc", 1, 0.001},     {"", 0, 0.0001},
        {" 0.2xyz", 2, 0.2}, {"0", 4, 0.3},           {"Default (0.01)", -1, 0.01}, {"inf", 2, 0.01},
    };
    for (const auto& c : tolerances)
        EXPECT_EQ(ToleranceFromBox(c.text, c.item), c.tolerance) << c.text;

    // The same rule for whole numbers: "7.9" is read as 7, "0" falls back to item 3, which is 6,
    // and no selection gives 12. The box passes 101 on unchanged; the upper limit is left to the
    // analysis.
    const struct {
        const char* text;
        int item;
        int order;
    } orders[] = {{"7", 1, 7}, {"", 1, 12}, {"20", 0, 20}, {"0", 3, 6}, {"101", 1, 101}, {"x", -1, 12}, {"7.9", 1, 7}};
    for (const auto& c : orders)
        EXPECT_EQ(MaxOrderFromBox(c.text, c.item), c.order) << c.text;
}

TEST(PointGroupDialogTexts, ResultTexts)
{
    EXPECT_EQ(AnalysisResultText(MoleculeShape::Planar, "C2v", false), "The molecule is planar.\n\nThe point group is   C2v");
    EXPECT_EQ(AnalysisResultText(MoleculeShape::Polyhedral, "Td", true), "多面体型分子\n\n所属点群是  Td");
    EXPECT_EQ(ShapeWord(MoleculeShape::SingleAtom, false), "single atom");
    EXPECT_EQ(ShapeWord(MoleculeShape::Linear, true), "线型");
    EXPECT_EQ(PointGroupDialogString(PointGroupDialogText::Analysing, false), "Analysing, please wait...");
    // Ties the preset's wording to the row above that reads "Loose (0.1)" with item 3.
    EXPECT_EQ(std::string(kTolerancePresets[3].english), "Loose (0.1)");
}

}  // namespace OrientationAdjustmentTests

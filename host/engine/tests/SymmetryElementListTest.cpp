// The element rows an analysis leaves in its store, their text forms, and the elements list
// built from them.
#include "host/engine/SymmetryElementList.h"
#include "host/engine/tests/PointGroupMolecules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// A named namespace keeps the using-directives out of the other files of a unity batch.
namespace SymmetryElementListTests {

using namespace PointGroup;
using namespace PointGroupTest;


// Keeps the store and the outcome of one run together, because BuildElementList needs both the
// rows and the group name, and they must come from the same analysis.
struct Analysed {
    SymmetryElementStore store;
    PointGroupOutcome outcome;
};

// Takes the molecule by value, so whatever the analysis does to its argument stays in this copy
// and a test's own molecule is left as built.
Analysed Analyse(PointGroupMolecule molecule, double tol = 0.01, int maxOrder = 12)
{
    Analysed a;
    a.outcome = RunPointGroupAnalysis(molecule, tol, maxOrder, a.store);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void. A failed run is therefore recorded but still returned, and tests that depend on the
    // result assert the group name themselves.
    EXPECT_EQ(a.outcome.status, PointGroupStatus::Ok);
    return a;
}

// Keeps the list's order, its repeats and the trailing blanks of names such as "C2  ", so a
// comparison with the result checks all three.
std::vector<std::string> Names(const SymmetryElementList& list)
{
    std::vector<std::string> names;
    for (const SymmetryElementEntry& e : list.entries)
        names.push_back(e.name);
    return names;
}

TEST(SymmetryElementStore, WaterLeavesThePinnedFiles)
{
    const Analysed water = Analyse(Water());
    // Asserted first, since every text below holds for C2v only; another group would bury the real
    // failure under mismatched rows.
    ASSERT_EQ(water.outcome.name, "C2v");
    const SymmetryElementStore& s = water.store;
    // The shape is a bare digit without a line end, unlike the row files, where each row ends in
    // one.
    EXPECT_EQ(s.Text(ElementFile::Shape), "2");
    EXPECT_EQ(s.Text(ElementFile::Inversion), "0");
    // Signed zeros print as "%12f" prints them: the oxygen's axis came out as (-0, -0, 2).
    EXPECT_EQ(s.Text(ElementFile::ReflectionPlanes),
              "    1.000000    0.000000   -0.000000\n"
              "    0.000000    1.000000    0.000000\n");
    // The length of an axis row carries its order: 2.000000 along z is a two-fold axis. As the
    // text is compared exactly, a change in the arithmetic that only flips the sign of a zero
    // fails here too.
    EXPECT_EQ(s.Text(ElementFile::C2Axes), "   -0.000000   -0.000000    2.000000\n");
    // The store tells an empty file from a missing one. Water has no axis above two-fold, so
    // CnAxes is there without rows, while InAxes is not there at all. Readers depend on the
    // difference: a missing file is reported as MissingElementFile.
    EXPECT_TRUE(s.Exists(ElementFile::CnAxes));
    EXPECT_EQ(s.Text(ElementFile::CnAxes), "");
    EXPECT_FALSE(s.Exists(ElementFile::InAxes));
}

TEST(SymmetryElementStore, BenzeneRecordsItsThreeFoldAndSixFoldAxes)
{
    const Analysed benzene = Analyse(Benzene());
    ASSERT_EQ(benzene.outcome.name, "D6h");
    // One line in space gives two rows, one for each order: length 3 for the three-fold axis and
    // length 6 for the six-fold one. Two-fold axes have a file of their own and do not show up
    // here.
    EXPECT_EQ(benzene.store.Text(ElementFile::CnAxes),
              "    0.000000    0.000000    3.000000\n"
              "    0.000000    0.000000    6.000000\n");
}

TEST(SymmetryElementStore, BenzeneTurnedTheOtherWayStillRecordsTheSixFoldAxisOnce)
{
    // Carbons running clockwise make the computed ring normal point down, the triples' normal up.
    PointGroupMolecule benzene = Benzene();
    // Negating y mirrors the ring. The carbons keep their places in the list but run round the
    // other way, and as no distance changes the group stays D6h.
    for (Vec3& p : benzene.positions)
        p.y = -p.y;
    const Analysed a = Analyse(benzene);
    ASSERT_EQ(a.outcome.name, "D6h");
    // A row is three fields of 12 characters and a line end, 3 * 12 + 1 = 37, so this takes
    // exactly the first row. Its -2 shows the normal pointing down.
    EXPECT_EQ(a.store.Text(ElementFile::C2Axes).substr(0, 37), "    0.000000    0.000000   -2.000000\n");
    // The two rows are the three-fold and the six-fold axis. Opposite directions have to count as
    // the same axis; otherwise the downward normal and the upward one would each leave a six-fold
    // row, three rows in all.
    EXPECT_EQ(a.store.Rows(ElementFile::CnAxes).size(), 2u);
}

TEST(SymmetryElementStore, SpecialRowsOfSingleAtomsAndLinearMolecules)
{
    const Analysed atom = Analyse(SingleAtom());
    EXPECT_EQ(atom.outcome.name, "Kh");
    EXPECT_EQ(atom.store.Text(ElementFile::Shape), "0");
    // With a centre present the text is the flag 1, a line end and the centre's coordinates, with
    // no line end after them. Without one it is just "0", as for water.
    EXPECT_EQ(atom.store.Text(ElementFile::Inversion), "1\n    1.500000   -2.000000    0.250000");
    // The one row is a zero vector: the planes of a sphere have no single direction to record. The
    // two-fold axes below are handled alike.
    EXPECT_EQ(atom.store.Text(ElementFile::ReflectionPlanes), "    0.000000    0.000000    0.000000\n");
    EXPECT_EQ(atom.store.Text(ElementFile::C2Axes), "    0.000000    0.000000    0.000000\n");

    const Analysed co2 = Analyse(CarbonDioxide());
    // This is the plane z = 0, kept as an equation instead of three numbers. Text returns it as
    // written, while Rows finds nothing in it.
    EXPECT_EQ(co2.store.Text(ElementFile::ReflectionPlanes), "0.000000*X + 0.000000*Y + 1.000000*Z = 0\n");
    EXPECT_TRUE(co2.store.Rows(ElementFile::ReflectionPlanes).empty());  // no reader takes that line
    // Here the length 1 is not an order. The row is the direction of the molecular axis, and
    // SpecialGroups expects the same length for the C* entry.
    EXPECT_EQ(co2.store.Text(ElementFile::C2Axes), "    0.000000    0.000000    1.000000\n");
}

TEST(SymmetryElementStore, WideCentreValuesStayApart)
{
    // A value of 12 characters gets a blank before it, so the columns stay apart in the text too.
    PointGroupMolecule m = Water();
    for (Vec3& p : m.positions)
        p = VecAdd(p, {12345.5, -23456.25, 7.0});
    m.labels = {"O", "O", "O"};
    // Three like atoms on a line parallel to x, the outer two one unit to either side of the
    // first, so the centre of inversion falls on the first atom and its coordinates are known
    // exactly.
    m.positions = {{12345.5, -23456.25, 7.0}, {12345.5 + 1, -23456.25, 7.0}, {12345.5 - 1, -23456.25, 7.0}};
    const Analysed a = Analyse(m);
    ASSERT_EQ(a.outcome.name, "D*h");
    // "12345.500000" has 12 characters and "-23456.250000" has 13, so each fills its field and
    // gets one blank in front. "7.000000" is shorter and is padded to 12 as usual.
    EXPECT_EQ(a.store.Text(ElementFile::Inversion), "1\n 12345.500000 -23456.250000    7.000000");
    const SymmetryElementList list = BuildElementList(a.store, a.outcome.name);
    ASSERT_FALSE(list.entries.empty());
    // Entry 0 is the centre, and its vector is a position, not a direction. Exact comparison works
    // because 12345.5 and -23456.25 lose nothing in binary or in six decimals.
    EXPECT_EQ(list.entries[0].vector.x, 12345.5);
    EXPECT_EQ(list.entries[0].vector.y, -23456.25);
}

TEST(SymmetryElementStore, DumpWritesTheExistingFiles)
{
    const Analysed water = Analyse(Water());
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pointgroup-dump-test";
    // The folder name is fixed, so files of an earlier run that stopped early may still be there.
    // Clearing them keeps a stale ~inaxes.tmp from failing the check further down.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string error;
    ASSERT_TRUE(water.store.Dump(folder.string(), error)) << error;
    // Binary mode, so the bytes on disk are compared without any translation of line ends.
    std::ifstream in(folder / "~c2axes.tmp", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), water.store.Text(ElementFile::C2Axes));
    // Water's store has no InAxes file, and the dump does not make an empty one in its place.
    EXPECT_FALSE(std::filesystem::exists(folder / "~inaxes.tmp"));
    // Dump creates no folders: neither "missing" nor "deeper" exists, so it has to report failure.
    EXPECT_FALSE(water.store.Dump((folder / "missing" / "deeper").string(), error));
    std::filesystem::remove_all(folder);
}

TEST(SymmetryElementList, WaterRowsArePinned)
{
    const Analysed water = Analyse(Water());
    const SymmetryElementList list = BuildElementList(water.store, water.outcome.name);
    ASSERT_EQ(list.status, PointGroupStatus::Ok);
    ASSERT_EQ(list.entries.size(), 3u);
    using Row = std::array<std::string, 5>;
    // The cells are kind, name, x, y and z. The parentheses round Row{...} are needed: without
    // them the preprocessor would split the macro's arguments at the commas inside the braces.
    EXPECT_EQ(ElementRowTexts(list.entries[0], false), (Row{"Rotations", "C2  ", "-0.000000", "-0.000000", "2.000000"}));
    EXPECT_EQ(ElementRowTexts(list.entries[1], false), (Row{"Reflections", "Plane1", "1.000000", "0.000000", "-0.000000"}));
    EXPECT_EQ(ElementRowTexts(list.entries[2], false), (Row{"Reflections", "Plane2", "0.000000", "1.000000", "0.000000"}));
    // The flag picks the language of the cells; true gives Chinese.
    EXPECT_EQ(ElementRowTexts(list.entries[0], true)[0], "旋转对称轴");
    // Each of the five cells is padded to 12 characters, the last one too, so the line is 60
    // characters long and ends in blanks.
    EXPECT_EQ(ElementRowClipboardText(ElementRowTexts(list.entries[0], false)),
              "Rotations   C2          -0.000000   -0.000000   2.000000    ");
}

TEST(SymmetryElementList, OctahedronListsAxesInTheExchangeOrder)
{
    const Analysed sf6 = Analyse(SulfurHexafluoride());
    ASSERT_EQ(sf6.outcome.name, "Oh");
    const SymmetryElementList list = BuildElementList(sf6.store, sf6.outcome.name);
    // One centre, 4 + 3 improper axes, 3 + 4 + 9 proper axes and 9 planes give 33 entries. The
    // nine two-fold axes are the three along the four-fold axes and the six between them, so the
    // same line can appear under several orders.
    std::vector<std::string> expected = {"i"};
    for (const auto& [name, count] : std::vector<std::pair<std::string, int>>{
             {"S6", 4}, {"S4", 3}, {"C4  ", 3}, {"C3  ", 4}, {"C2  ", 9}})
        expected.insert(expected.end(), count, name);
    for (int plane = 1; plane <= 9; ++plane)
        expected.push_back("Plane" + std::to_string(plane));
    EXPECT_EQ(Names(list), expected);
    // Improper rows have length 1/S, proper ones their order.
    EXPECT_NEAR(VecLength(list.entries[1].vector), 1.0 / 6, 1e-6);
    // The centre takes index 0, the four S6 rows 1 to 4 and the three S4 rows 5 to 7, which makes
    // 5 the first S4 and 8 the first C4.
    EXPECT_NEAR(VecLength(list.entries[5].vector), 1.0 / 4, 1e-6);
    EXPECT_NEAR(VecLength(list.entries[8].vector), 4.0, 1e-6);
}

TEST(SymmetryElementList, SpecialGroups)
{
    // build points to the function that makes the molecule, so each case analyses a fresh one, and
    // molecule only labels a failure.
    struct Case {
        const char* molecule;
        PointGroupMolecule (*build)();
        std::vector<std::string> names;
    };
    // Linear molecules get the names with a star. Hydrogen cyanide has no centre, so i, S* and *C2
    // drop out and just the axis and its planes remain. In methane the three S4 and the three C2
    // rows share their lines.
    const Case cases[] = {
        {"carbon dioxide", CarbonDioxide, {"i", "C*", "S*", "*C2", "*Plane"}},
        {"hydrogen cyanide", HydrogenCyanide, {"C*", "*Plane"}},
        {"argon", SingleAtom, {"i", "C*", "Plane1"}},
        {"methane", Methane, {"S4", "S4", "S4", "C3  ", "C3  ", "C3  ", "C3  ", "C2  ", "C2  ", "C2  ", "Plane1",
                              "Plane2", "Plane3", "Plane4", "Plane5", "Plane6"}},
    };
    for (const Case& c : cases) {
        const Analysed a = Analyse(c.build());
        EXPECT_EQ(Names(BuildElementList(a.store, a.outcome.name)), c.names) << c.molecule;
    }

    const Analysed co2 = Analyse(CarbonDioxide());
    const SymmetryElementList list = BuildElementList(co2.store, co2.outcome.name);
    EXPECT_NEAR(VecLength(list.entries[1].vector), 1.0, 1e-6);  // the molecular axis
    // A symmetric linear molecule has infinitely many two-fold axes across its own, so *C2 has no
    // one direction and carries a zero vector.
    EXPECT_TRUE(IsExactlyZero(list.entries[3].vector));
}

TEST(SymmetryElementList, NoElementsGiveAnEmptyListAndTheCaptionEndsInTheGroup)
{
    // Methane itself is expected above with 16 elements; numbered, it falls to C1, which the next
    // line makes sure of before the list is checked.
    const Analysed a = Analyse(Numbered(Methane()));
    ASSERT_EQ(a.outcome.name, "C1");
    // A molecule without elements gives an empty list, which is a normal result and differs from
    // the missing files of the next test.
    EXPECT_TRUE(BuildElementList(a.store, a.outcome.name).entries.empty());
    EXPECT_EQ(ElementListCaption(a.outcome.name, false), "Symmetry Elements - C1");
    EXPECT_EQ(ElementListCaption(a.outcome.name, true), "对称元素 - C1");
}

TEST(SymmetryElementList, WithoutAnAnalysisItIsAnErrorNotAnExit)
{
    // A new store has no files at all, which is not the same as files without rows. The group name
    // passed below is a valid one, so the error can only come from the store.
    SymmetryElementStore empty;
    EXPECT_EQ(BuildElementList(empty, "C2v").status, PointGroupStatus::MissingElementFile);
    EXPECT_EQ(FindParallelRow(empty, ElementFile::CnAxes, ElementFile::ReflectionPlanes, 3, 0.01).status,
              PointGroupStatus::MissingElementFile);
}

TEST(SymmetryElementList, CopyWithNoRowSelectedGivesSixtyBlanks)
{
    // {} gives five empty cells, and each is padded to 12 blanks: 5 * 12 = 60.
    EXPECT_EQ(ElementRowClipboardText({}), std::string(60, ' '));
    // Long cells are not cut.
    EXPECT_EQ(ElementRowClipboardText({"Reflections!", "x", "", "", ""}).substr(0, 13), "Reflections!x");
}

TEST(SymmetryElementStore, EachAnalysisStartsFromAnEmptiedStore)
{
    SymmetryElementStore store;
    // Each run gets a newly built molecule, so the store is the one thing carried over from run to
    // run.
    PointGroupMolecule first = SulfurHexafluoride();
    ASSERT_EQ(RunPointGroupAnalysis(first, 0.01, 12, store).name, "Oh");
    const std::string improper = store.Text(ElementFile::InAxes);
    EXPECT_EQ(store.Rows(ElementFile::InAxes).size(), 7u);  // three of order 4, four of order 3
    PointGroupMolecule again = SulfurHexafluoride();
    ASSERT_EQ(RunPointGroupAnalysis(again, 0.01, 12, store).name, "Oh");
    EXPECT_EQ(store.Text(ElementFile::InAxes), improper);
    // FindPointGroup alone appends to the improper rows, as the searches always have.
    PointGroupMolecule appended = SulfurHexafluoride();
    // The 7 rows already there and 7 new ones make 14. Emptying the store is thus the work of
    // RunPointGroupAnalysis, and code that calls FindPointGroup directly on a used store keeps the
    // old improper rows.
    ASSERT_EQ(FindPointGroup(appended, 0.01, 12, store).name, "Oh");
    EXPECT_EQ(store.Rows(ElementFile::InAxes).size(), 14u);
    // A water analysis after it leaves no improper rows behind.
    PointGroupMolecule water = Water();
    ASSERT_EQ(RunPointGroupAnalysis(water, 0.01, 12, store).name, "C2v");
    // The file has to be gone, not just empty, as in a store that has seen water alone.
    EXPECT_FALSE(store.Exists(ElementFile::InAxes));
}

TEST(RelationTests, ParallelAndPerpendicularRows)
{
    // The store is filled by hand, so the expected counts follow from three simple rows. A plane
    // is stored by its normal: an axis parallel to that row stands upright on the plane, and one
    // perpendicular to it lies in the plane.
    SymmetryElementStore store;
    store.Replace(ElementFile::CnAxes);
    store.AppendRow(ElementFile::CnAxes, {0, 0, 3});
    store.AppendRow(ElementFile::CnAxes, {4, 0, 0});
    store.Replace(ElementFile::ReflectionPlanes);
    store.AppendRow(ElementFile::ReflectionPlanes, {0, 0, 1});
    const struct {
        bool parallel;
        int order;
        int expected;
    } cases[] = {
        {true, 3, 1},   // the three-fold axis is normal to the plane: a horizontal plane
        {false, 3, 0},  // so it does not lie in it
        {false, 4, 1},  // the four-fold axis lies in the plane
        {true, 4, 0},
        {true, 5, 0},   // no axis of order 5
    };
    for (const auto& c : cases) {
        const StepResult r = c.parallel
                                 ? FindParallelRow(store, ElementFile::CnAxes, ElementFile::ReflectionPlanes, c.order, 0.01)
                                 : FindPerpendicularRow(store, ElementFile::CnAxes, ElementFile::ReflectionPlanes, c.order, 0.01);
        // Finding nothing is still a success with count 0. An error status is left for a missing
        // file.
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.count, c.expected) << c.parallel << " " << c.order;
    }
}

TEST(QuickAxisSearch, OrdersItCannotTakeAndMissingRowsAreErrors)
{
    PointGroupMolecule benzene = Benzene();
    SymmetryElementStore store;
    PointGroupSearch search(benzene, 0.01, store);
    const MoleculeShape shape = search.ClassifyShape();
    // Primes and numbers below 2 are refused. The store is still empty at this point, yet the
    // status is not MissingElementFile, so the order is judged before any rows are looked up.
    for (const int order : {2, 3, 5, 7, 11, 1, 0, -4})
        EXPECT_EQ(search.getCnAxesQuickly(shape, order).status, PointGroupStatus::UnsupportedQuickOrder) << order;
    EXPECT_EQ(search.getCnAxesQuickly(shape, 4).status, PointGroupStatus::MissingElementFile);  // no two-fold rows yet
    // 15 is 3 * 5, an order the quick search accepts, so the answer now depends on rows that
    // nobody has found yet.
    EXPECT_EQ(search.getCnAxesQuickly(shape, 15).status, PointGroupStatus::MissingElementFile);
    // Has to run before the quick search for order 6, which works from the two-fold rows in the
    // store. No search for three-fold axes is made here, and the single six-fold axis of benzene
    // is found all the same.
    search.FindC2Axes(shape);
    const StepResult sixFold = search.getCnAxesQuickly(shape, 6);
    EXPECT_TRUE(sixFold.ok());
    EXPECT_EQ(sixFold.count, 1);
}

TEST(ReadAllAxes, ExchangeOrderAndImproperScaling)
{
    SymmetryElementStore store;
    // AppendRow needs no Replace before it; the file comes into being with its first row.
    store.AppendRow(ElementFile::CnAxes, {0, 0, 3});
    store.AppendRow(ElementFile::C2Axes, {2, 0, 0});
    store.AppendRow(ElementFile::InAxes, {0, 0, 3});  // rotoinversion 3: S6
    store.AppendRow(ElementFile::InAxes, {0, 4, 0});  // rotoinversion 4: S4
    store.AppendRow(ElementFile::InAxes, {6, 0, 0});  // rotoinversion 6: S3
    const std::vector<Vec3> axes = ReadAllAxes(store);
    ASSERT_EQ(axes.size(), 5u);
    // Improper before proper, higher order first as the exchanges fall.
    EXPECT_NEAR(axes[0].z, 1.0 / 6, 1e-12);
    EXPECT_NEAR(axes[1].y, 1.0 / 4, 1e-12);
    EXPECT_NEAR(axes[2].x, 1.0 / 3, 1e-12);
    // Proper rows pass through unscaled, so they are compared exactly, unlike the improper ones,
    // which go through a division.
    EXPECT_EQ(axes[3].z, 3.0);
    EXPECT_EQ(axes[4].x, 2.0);
    // 2.5 is exact in binary and so a true half, which goes down to 2. Anything above the half
    // goes up, and 3.4999 rounds to 3 under either rule.
    EXPECT_EQ(RoundHalfDown(2.5), 2);
    EXPECT_EQ(RoundHalfDown(2.5000001), 3);
    EXPECT_EQ(RoundHalfDown(3.4999), 3);
}

}  // namespace SymmetryElementListTests

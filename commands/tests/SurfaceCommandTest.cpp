// The surface and isosurface commands: which atoms a surface wraps and where it hangs, charges,
// contours and the selection, centring and resizing of isosurface boxes on orthogonal and
// skewed grids, and undo and redo back to the exact document.
#include "commands/SelectionCommands.h"
#include "commands/SurfaceCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "commands/tests/SurfaceStyleFixture.h"
#include "core/NComponentVolume.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/GasteigerCharge.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/RealisticDocument.h"
#include "datamodel/surface/IsosurfaceObject.h"
#include "datamodel/surface/SolidSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace commandtest {
namespace {

using namespace Halcyne;

// Runs the surface and isosurface commands on fixture documents and compares what they leave
// behind: the surface objects found by walking the tree, the charges of the atoms, the boxes of
// the isosurfaces and text dumps of the document. Where a command refuses, equal dumps from before
// and after show that nothing changed. The centring tests share a document builder and a box check
// that meet through the label iso. The last test hands a table of cases to RunUndoCases, which
// takes the commands through do, undo and redo.
std::vector<SolidSurface*> Surfaces(const ChemDoc& doc)
{
    std::vector<SolidSurface*> out;
    DescendentIterator it(doc.GetTreeRoot(), SolidSurface::classType, false);
    while (Object* o = it.GetNext())
        out.push_back(static_cast<SolidSurface*>(o));
    return out;
}

int SelectedCount(const ChemDoc& doc)
{
    return doc.GetTreeRoot()->GetNumSelected(TreeRoot::AllObjects);
}

TEST(SurfaceCommand, NothingSelectedWrapsEveryShownAtomUnderItsMolecule)
{
    ChemDoc doc;
    auto* holder = new Molecule(doc.GetTreeRoot());
    holder->SetLabel("holder");
    Object* chain = realistic::AddProteinChain(holder, 4);
    ChildIterator residues(chain, AminoAcid::classType);
    Object* kept = residues.GetNext();
    DescendentIterator atoms(doc.GetTreeRoot(), Atom::classType, false);
    int shown = 0;
    while (Object* atom = atoms.GetNext()) {
        // Leaves just the atoms directly under one residue visible and counts them; the count is
        // the base for the number of wrapped atoms expected below.
        if (atom->GetParent() != kept)
            atom->SetInvisible(false);
        else
            ++shown;
    }
    ASSERT_GT(shown, 0);
    // A clipped atom is left out too.
    ChildIterator(kept, Atom::classType).GetNext()->SetClipped(true);

    CmdSurface command;
    EXPECT_TRUE(command.IsSuitable(&doc));
    ASSERT_TRUE(command.Do(&doc));
    const std::vector<SolidSurface*> made = Surfaces(doc);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetParent(), holder);
    EXPECT_EQ(made[0]->GetNumItemsMonitoring(), shown - 1);
    EXPECT_TRUE(made[0]->GetContextAtoms().empty());
    EXPECT_EQ(made[0]->GetDisplayStyle(), 2);
    EXPECT_EQ(made[0]->GetColorScheme(), "Electrostatic Potential");
    EXPECT_FALSE(made[0]->GetTransparent());
}

TEST(SurfaceCommand, ChargesAreGasteigerExceptOnMoleculesThatKeepThem)
{
    ChemDoc doc, reference;
    BuildFixture(doc, Fixture::Molecule);
    BuildFixture(reference, Fixture::Molecule);
    for (ChemDoc* d : {&doc, &reference}) {
        auto* keep = static_cast<Atom*>(Find(*d, "EtOH2")->FindDescendent(FilterType(Atom::classType)));
        keep->SetPropertyFromString("PartialCharge", "0.5");
        // Marks EtOH2 in both documents after one of its atoms got a charge of 0.5; if the command
        // recalculated this molecule, that atom would differ from the reference.
        Find(*d, "EtOH2")->SetProperty("KeepCharges");
    }
    // The reference is charged by hand, and just on EtOH, so it shows what the command has to
    // give: new charges there and the old ones on EtOH2.
    GasteigerCharge direct(Find(reference, "EtOH"), true);
    ASSERT_TRUE(CmdSurface().Do(&doc));
    DescendentIterator a(doc.GetTreeRoot(), Atom::classType, false), b(reference.GetTreeRoot(), Atom::classType, false);
    int compared = 0;
    // The two documents are built alike, so both walks meet the same atoms in the same order. The
    // loop ends at the shorter walk, which is why the atoms are counted: two ethanols of nine
    // atoms make 18.
    for (Object *x = a.GetNext(), *y = b.GetNext(); x != nullptr && y != nullptr; x = a.GetNext(), y = b.GetNext()) {
        EXPECT_EQ(static_cast<Atom*>(x)->GetCharge(), static_cast<Atom*>(y)->GetCharge()) << x->GetLabel();
        ++compared;
    }
    EXPECT_EQ(compared, 18);
    // Rules out that the charges agree merely because they are all zero.
    EXPECT_NE(static_cast<Atom*>(Find(doc, "C1"))->GetCharge(), 0.0);
}

TEST(SurfaceCommand, SelectionIsContextAndStays)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    Find(doc, "C1")->Select(false);
    Find(doc, "O")->Select(false);
    const int selected = SelectedCount(doc);
    ASSERT_TRUE(CmdSurface(SolidSurface::SurfaceStyle::VanDerWaals).Do(&doc));
    const std::vector<SolidSurface*> made = Surfaces(doc);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetParent(), Find(doc, "EtOH"));
    // The two selected atoms become the context of the surface; they do not narrow down the atoms
    // it wraps.
    EXPECT_EQ(made[0]->GetContextAtoms().size(), 2u);
    EXPECT_EQ(made[0]->GetNumItemsMonitoring(), 18); // every shown atom of the document
    EXPECT_EQ(made[0]->GetDisplayStyle(), 3);
    EXPECT_EQ(SelectedCount(doc), selected);
}

TEST(SurfaceCommand, NothingToWrapFailsAndChangesNothing)
{
    struct Case {
        const char* name;
        bool selectHidden; // the captured atoms are all hidden
    };
    for (const Case& c : {Case{"no visible atom", false}, Case{"captured atoms hidden", true}}) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        BuildFixture(doc, Fixture::Molecule);
        // The other atoms stay visible in this case, but once atoms are selected the command
        // depends on them. With the one selected atom hidden it must fail, although the document
        // still has atoms to show.
        if (c.selectHidden) {
            Find(doc, "C1")->Select(false);
            Find(doc, "C1")->SetInvisible(false);
        } else {
            DescendentIterator it(doc.GetTreeRoot(), Atom::classType, false);
            while (Object* atom = it.GetNext())
                atom->SetInvisible(false);
        }
        const std::string before = DumpDocument(doc);
        CommandHistory history(doc);
        CmdSurface command;
        EXPECT_FALSE(history.Run(command));
        EXPECT_TRUE(DumpDocument(doc) == before);
        EXPECT_EQ(history.GetNumEntries(), 0);
    }
}

TEST(AddContour, OneSelectedIsosurfaceOnly)
{
    ChemDoc doc;
    BuildSurfaceDocument(doc);
    Find(doc, "isoOrtho")->Select(false);
    Find(doc, "isoSkew")->Select(false);
    const std::string before = DumpWithIsosurfaces(doc);
    // With two isosurfaces selected it is not clear which one the contour belongs to, so both the
    // check and the run refuse.
    CmdIsosurfaceAddContour command(7.5, Color(1, 2, 3));
    EXPECT_FALSE(command.IsSuitable(&doc));
    EXPECT_FALSE(command.Do(&doc));
    EXPECT_TRUE(DumpWithIsosurfaces(doc) == before);

    // isoOrtho is now the one selected isosurface. The atom C2 is added to show that selected
    // objects of other kinds do not count, and its selection has to survive the run.
    Find(doc, "isoSkew")->UnSelect(false);
    Find(doc, "C2")->Select(false);
    EXPECT_TRUE(command.IsSuitable(&doc));
    ASSERT_TRUE(command.Do(&doc));
    OrdCollection selected;
    doc.GetTreeRoot()->GetSelectionSet(selected, IsosurfaceObject::classType, TreeRoot::AllObjects);
    ASSERT_EQ(selected.GetSize(), 1);
    const auto* contour = static_cast<const IsosurfaceObject*>(selected.GetAt(0));
    EXPECT_EQ(contour->GetIsovalue(), 7.5f);
    EXPECT_TRUE(contour->GetColor() == Color(1, 2, 3));
    EXPECT_FALSE(Find(doc, "isoOrtho")->IsSelected());
    EXPECT_TRUE(Find(doc, "C2")->IsSelected());
}

TEST(AddContour, TextForm)
{
    struct Case {
        const char* text;
        bool made;
        double isovalue;
    };
    // No text stands for 1.0. Text that is not a finite number gives no command at all: 1e999
    // looks like a number but is larger than a double can hold.
    const Case cases[] = {{nullptr, true, 1.0}, {"2.5", true, 2.5}, {"-3", true, -3.0},
                          {"abc", false, 0},    {"nan", false, 0},   {"inf", false, 0},  {"1e999", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        const auto command = CmdIsosurfaceAddContour::Create(c.text);
        ASSERT_EQ(command != nullptr, c.made);
        if (c.made) {
            EXPECT_EQ(command->GetIsovalue(), c.isovalue);
        }
    }
}

TEST(IsosurfaceExtents, AdjustRangeAndAbsoluteSizes)
{
    struct Case {
        double start, end, size, newStart, newEnd;
    };
    // The range changes its length about its middle and keeps its direction: from 0 to 10 with
    // size 4 the middle is 5, so it becomes 5 - 2 = 3 to 5 + 2 = 7, and from 10 to 0 it becomes 7
    // to 3.
    const Case cases[] = {{0, 10, 4, 3, 7}, {0, 10, 20, -5, 15}, {10, 0, 4, 7, 3}, {2, 2, 0, 2, 2}, {-1, 1, 6, -3, 3}};
    for (const Case& c : cases) {
        double s = c.start, e = c.end;
        CmdIsosurfaceExtents::AdjustRange(s, e, c.size);
        EXPECT_DOUBLE_EQ(s, c.newStart);
        EXPECT_DOUBLE_EQ(e, c.newEnd);
    }
    const CmdIsosurfaceExtents extents(2, -3, 4);
    EXPECT_EQ(extents.GetSize(0), 2);
    // The sign of a size is dropped, so -3 is kept as 3.
    EXPECT_EQ(extents.GetSize(1), 3);
    EXPECT_EQ(extents.GetSize(2), 4);
    EXPECT_STREQ(extents.GetName(), "Set Isosurface Extents");
    EXPECT_STREQ(CmdIsosurfaceExtents().GetName(), "Reset Isosurface Extents");
}

TEST(IsosurfaceExtents, ScaleThenResetRestoresTheDefaultBox)
{
    ChemDoc doc;
    BuildSurfaceDocument(doc);
    auto* iso = static_cast<IsosurfaceObject*>(Find(doc, "isoOrtho"));
    iso->Select(false);
    Point3d s0, e0;
    iso->GetDisplayExtent(s0, e0);
    ASSERT_TRUE(CmdIsosurfaceExtents(1, 1, 1).Do(&doc));
    Point3d s, e;
    iso->GetDisplayExtent(s, e);
    EXPECT_FLOAT_EQ(e.GetX() - s.GetX(), 1.0f);
    // The sum of both ends is twice the middle, so equal sums mean that the box shrank about its
    // centre.
    EXPECT_FLOAT_EQ(s.GetX() + e.GetX(), s0.GetX() + e0.GetX());
    // Only the selected isosurface changed.
    Point3d skewStart, skewEnd, skew0, skew1;
    static_cast<IsosurfaceObject*>(Find(doc, "isoSkew"))->GetDisplayExtent(skewStart, skewEnd);
    ChemDoc fresh;
    BuildSurfaceDocument(fresh);
    static_cast<IsosurfaceObject*>(Find(fresh, "isoSkew"))->GetDisplayExtent(skew0, skew1);
    EXPECT_TRUE(skewStart == skew0 && skewEnd == skew1);

    // Built without sizes, the command resets the box. The corners to compare with were read
    // before the first change.
    ASSERT_TRUE(CmdIsosurfaceExtents().Do(&doc));
    iso->GetDisplayExtent(s, e);
    EXPECT_TRUE(s == s0 && e == e0);

    const std::string before = DumpWithIsosurfaces(doc);
    EXPECT_FALSE(CmdIsosurfaceExtents(std::numeric_limits<double>::infinity(), 1, 1).Do(&doc));
    EXPECT_FALSE(CmdIsosurfaceExtents(std::numeric_limits<double>::quiet_NaN(), 1, 1).Do(&doc));
    EXPECT_TRUE(DumpWithIsosurfaces(doc) == before);
}

// A document of the two ethanols and one isosurface on the fixture grid; C1 and O of the first
// ethanol selected, so the centre is (1, 0.675, 0).
void BuildCentringDocument(ChemDoc& doc, bool skew)
{
    BuildFixture(doc, Fixture::Molecule);
    auto* iso = new IsosurfaceObject(doc.GetTreeRoot());
    iso->SetLabel("iso");
    iso->SetVolume(SurfaceFixtureGrid(skew));
    Find(doc, "C1")->Select(false);
    Find(doc, "O")->Select(false);
}

// Compares the box of the object labelled iso corner by corner. The tolerance of 1e-6 leaves room
// for the expected skewed corners, which are rounded decimals.
void ExpectBox(const ChemDoc& doc, const double low[3], const double high[3])
{
    Point3d s, e;
    static_cast<IsosurfaceObject*>(Find(doc, "iso"))->GetDisplayExtent(s, e);
    EXPECT_NEAR(s.GetX(), low[0], 1e-6);
    EXPECT_NEAR(s.GetY(), low[1], 1e-6);
    EXPECT_NEAR(s.GetZ(), low[2], 1e-6);
    EXPECT_NEAR(e.GetX(), high[0], 1e-6);
    EXPECT_NEAR(e.GetY(), high[1], 1e-6);
    EXPECT_NEAR(e.GetZ(), high[2], 1e-6);
}

// The box is built around the centre of the selected atoms, and its corners are moved to grid
// points and kept inside the grid. For ortho with size 1 around (1, 0.675, 0), y would run from
// 0.175 to 1.175 and becomes 0 to 1, while the lower z of -0.5 lies below the grid and becomes
// 0.25. A size of 100 gives the whole grid.
TEST(IsosurfaceCenter, SnapsToGridPointsInsideTheGrid)
{
    struct Case {
        const char* name;
        bool skew;
        float size[3];
        double low[3], high[3];
    };
    // The skewed corners were computed once with numpy from the formulas in double precision.
    const Case cases[] = {
        {"ortho", false, {1, 1, 1}, {0.5, 0, 0.25}, {1.5, 1, 0.75}},
        {"ortho clamped", false, {100, 100, 100}, {-1, -0.5, 0.25}, {2, 2, 2.25}},
        {"skew", true, {2, 1.5f, 1}, {-0.0217889357, 0.0382676087, 0.246091106}, {1.42160298, 1.52434176, 0.738273318}},
        {"skew clamped", true, {100, 100, 100}, {-0.850778864, -0.431578702, 0.246091106},
         {1.11985929, 2.22379372, 2.21481995}},
        {"skew small", true, {0.2f, 0.2f, 0.2f}, {0.807200993, 0.508113919, 0.246091106},
         {1.13619092, 0.977960229, 0.246091106}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        BuildCentringDocument(doc, c.skew);
        ASSERT_TRUE(CmdIsosurfaceCenter(Point3d(c.size[0], c.size[1], c.size[2])).Do(&doc));
        ExpectBox(doc, c.low, c.high);
    }
}

TEST(IsosurfaceCenter, WithoutSizeKeepsDimensionsAndBadCasesKeepTheBox)
{
    ChemDoc doc;
    BuildCentringDocument(doc, false);
    auto* iso = static_cast<IsosurfaceObject*>(Find(doc, "iso"));
    iso->SetDisplayExtent(Point3d(0, 0, 0), Point3d(1, 2, 3));
    EXPECT_TRUE(CmdIsosurfaceCenter().IsSuitable(&doc));
    ASSERT_TRUE(CmdIsosurfaceCenter().Do(&doc));
    // The centre (1, 0.675, 0) with half of each length to both sides, so y runs from 0.675 - 1 =
    // -0.325 to 1.675. Without a size nothing is snapped or clamped: the lower z of -1.5 lies
    // outside the grid, which starts at 0.25.
    const double low[3] = {0.5, -0.325, -1.5}, high[3] = {1.5, 1.675, 1.5};
    ExpectBox(doc, low, high);

    const std::string before = DumpWithIsosurfaces(doc);
    EXPECT_FALSE(CmdIsosurfaceCenter(Point3d(std::numeric_limits<double>::infinity(), 1, 1)).Do(&doc));
    EXPECT_TRUE(DumpWithIsosurfaces(doc) == before);

    // An empty grid and a cell that closes no volume keep the box.
    struct Bad {
        const char* name;
        std::function<void(IsosurfaceObject&)> spoil;
    };
    const Bad bads[] = {
        {"empty grid", [](IsosurfaceObject& o) { o.SetVolume(NComponentVolume<float>()); }},
        {"flat cell",
         [](IsosurfaceObject& o) {
             NComponentVolume<float> grid = SurfaceFixtureGrid(false);
             // An angle of 180 lays two cell axes along one line, so the cell has no volume and
             // positions cannot be turned into grid coordinates.
             grid.SetCellAngles(90, 90, 180);
             o.SetVolume(grid);
         }},
    };
    for (const Bad& b : bads) {
        SCOPED_TRACE(b.name);
        ChemDoc d;
        BuildCentringDocument(d, false);
        auto* o = static_cast<IsosurfaceObject*>(Find(d, "iso"));
        b.spoil(*o);
        o->SetDisplayExtent(Point3d(0, 0, 0), Point3d(1, 2, 3));
        const std::string kept = DumpWithIsosurfaces(d);
        // Unlike a size that is not finite, a grid that cannot be used is no failure: the run
        // succeeds and leaves the box alone.
        EXPECT_TRUE(CmdIsosurfaceCenter(Point3d(1, 1, 1)).Do(&d));
        EXPECT_TRUE(DumpWithIsosurfaces(d) == kept);
        EXPECT_TRUE(CmdIsosurfaceExtents(1, 1, 1).Do(&d));
        if (o->GetVolume().GetNumPoints() == 0) {
            EXPECT_TRUE(DumpWithIsosurfaces(d) == kept);
        }
    }

    // No atom at all: nothing moves.
    ChemDoc noAtoms;
    auto* lone = new IsosurfaceObject(noAtoms.GetTreeRoot());
    lone->SetVolume(SurfaceFixtureGrid(false));
    lone->SetDisplayExtent(Point3d(0, 0, 0), Point3d(1, 2, 3));
    const std::string lonely = DumpWithIsosurfaces(noAtoms);
    // IsSuitable says no without atoms, yet Do still returns true and leaves the box as it is, so
    // the result of Do does not show that something moved.
    EXPECT_FALSE(CmdIsosurfaceCenter().IsSuitable(&noAtoms));
    EXPECT_TRUE(CmdIsosurfaceCenter(Point3d(1, 1, 1)).Do(&noAtoms));
    EXPECT_TRUE(DumpWithIsosurfaces(noAtoms) == lonely);
}

// A case pairs a name with a function that makes the command, so the command is built when there
// is a document for it. The label between them, where one is given, names an object of the fixture
// document.
const std::vector<UndoCase> kSurfaceUndoCases = {
    {"Surface", "", [](ChemDoc&) { return std::make_unique<CmdSurface>(); }},
    {"SurfaceSelected", "C2", [](ChemDoc&) { return std::make_unique<CmdSurface>(SolidSurface::SurfaceStyle::SolventExcluded); }},
    {"AddContour", "isoSkew", [](ChemDoc&) { return std::make_unique<CmdIsosurfaceAddContour>(2.5); }},
    {"AddContourNone", "", [](ChemDoc&) { return std::make_unique<CmdIsosurfaceAddContour>(2.5); }},
    {"Center", "", [](ChemDoc&) { return std::make_unique<CmdIsosurfaceCenter>(); }},
    {"CenterSized", "isoSkew", [](ChemDoc&) { return std::make_unique<CmdIsosurfaceCenter>(Point3d(1, 2, 1)); }},
    {"Extents", "", [](ChemDoc&) { return std::make_unique<CmdIsosurfaceExtents>(1, 0.5, 2); }},
    {"SetGrid", "", [](ChemDoc&) { return std::make_unique<CmdSetGrid>(0.5, true); }, false},
};

TEST(SurfaceCommandUndo, DoUndoRedoRestoreExactly)
{
    // AddContourNone is the one name expected back: it runs without a selected isosurface, which
    // CmdIsosurfaceAddContour refuses. A second name in the list would point to a case that no
    // longer behaves like the others.
    EXPECT_EQ(RunUndoCases(BuildSurfaceDocument, kSurfaceUndoCases, DumpIsosurfaceState), std::vector<std::string>{"AddContourNone"});
}

} // namespace
} // namespace commandtest

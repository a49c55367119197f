// The clipboard, property, view-synchronisation, cell, filtered-selection, monitor, tether and
// shape commands over every fixture document (and one with monitors and a tether): do, undo and
// redo through the processor give back exactly the document before and after; a Do that fails
// leaves the document as it was and records nothing.
#include "commands/CellCommands.h"
#include "commands/ClipboardCommands.h"
#include "commands/FilteredCommands.h"
#include "commands/MonitorCommands.h"
#include "commands/PropertyCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/ShapeCommands.h"
#include "commands/SyncViewCommands.h"
#include "commands/TetherCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/measure/TupleMonitor.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <functional>

namespace commandtest {
namespace {

using namespace Halcyne;

using Maker = std::function<std::unique_ptr<Command>(ChemDoc&)>;

// One row of the table: what to select, and how to make the command. Rows are run on every
// fixture, also on those that lack the labels or objects they need.
struct DocumentCommandCase {
    const char* name;
    // Labels selected (through CmdSelect in the history) before the command runs.
    std::vector<const char*> select;
    // Gets the built document, because a command such as ModifyProperty needs a pointer to an
    // object in it, and each run has its own document.
    Maker make;
};

// Everything, with a distance monitor and a tether between the two ethanols.
void BuildMonitoredFixture(ChemDoc& doc)
{
    BuildFixture(doc, Fixture::Everything);
    TreeRoot* root = doc.GetTreeRoot();
    OrdCollection pair;
    pair.Add(Find(doc, "C1"));
    pair.Add(Find(doc, "C2"));
    new DistanceMonitor(root, pair);
    OrdCollection tied;
    // The tether joins the first child of each of the root's first two children, so it relies on
    // the fixture adding the ethanols before anything else.
    tied.Add(root->GetChild(0)->GetChild(0));
    tied.Add(root->GetChild(1)->GetChild(0));
    new TupleMonitor(root, tied);
    // Monitors compute their values when first read: read them once, so that every dump of
    // the test sees settled values.
    (void)DumpDocument(doc);
}

// Builds a maker for commands that need no arguments and work from the selection or the whole
// document.
template <typename C>
Maker Plain()
{
    return [](ChemDoc&) { return std::unique_ptr<Command>(std::make_unique<C>()); };
}

// Rows and fixtures are combined in full: 27 commands over 7 fixtures make 189 runs. A row may
// fail on a fixture, but must then leave no trace.
const DocumentCommandCase kDocumentCommands[] = {
    {"SetProperty", {}, [](ChemDoc&) { return std::make_unique<CmdSetProperty>(std::string("Atom Element=O: Name=oxy")); }},
    {"SetPropertyNested", {}, [](ChemDoc&) { return std::make_unique<CmdSetProperty>(std::string("Molecule Name=EtOH2; Atom Element=C: Color=255 0 0")); }},
    {"GetProperty", {}, [](ChemDoc&) { return std::make_unique<CmdGetProperty>(std::string("Atom Element=O: Name")); }},
    {"ModifyProperty", {},
     [](ChemDoc& doc) {
         // The two lists run in parallel: "Name" gets "renamed" and "note" gets "kept".
         return std::make_unique<CmdModifyProperty>(doc.GetTreeRoot()->GetChild(0), std::vector<std::string>{"Name", "note"},
                                                    std::vector<std::string>{"renamed", "kept"});
     }},
    {"SyncView", {}, [](ChemDoc&) {
         Matrix4x4 m(Matrix4x4::IdentityMatrix);
         m.SetTranslation(Point3d(1, 2, 3));
         return std::make_unique<CmdSyncView>(m, 33.f);
     }},
    {"CellParameters", {}, [](ChemDoc&) { return std::make_unique<CmdCellParameters>(Point3d(90, 95, 90), Point3d(6, 7, 8), true); }},
    {"CellParametersCartesian", {}, [](ChemDoc&) { return std::make_unique<CmdCellParameters>(Point3d(90, 90, 90), Point3d(9, 9, 9), false); }},
    {"CellPreferences", {}, [](ChemDoc&) { return CmdCellPreferences::Create("onecell 0.01 true 2 1 1"); }},
    {"CellSpacegroup", {}, [](ChemDoc&) { return std::make_unique<CmdCellSpacegroup>("P21/c", ""); }},
    {"SelectFilteredAtoms", {},
     [](ChemDoc&) {
         auto c = std::make_unique<CmdSelectFiltered>(true);
         c->AddFilter(FilterType(Atom::classType));
         return c;
     }},
    {"UnselectFiltered", {"EtOH"}, [](ChemDoc&) { return std::make_unique<CmdSelectFiltered>(false); }},
    {"HideFiltered", {},
     [](ChemDoc&) {
         // The false makes this a hide command, limited to atoms by the filter added next.
         auto c = std::make_unique<CmdVisibleFiltered>(false);
         c->AddFilter(FilterType(Atom::classType));
         return c;
     }},
    {"SelectByRadius", {"O"}, [](ChemDoc&) { return CmdSelectByRadius::Create("2.0 Atom"); }},
    {"SelectOutsideRadius", {"O"}, [](ChemDoc&) { return CmdSelectByRadius::Create("outside 2.0"); }},
    {"DistanceMonitor", {"C1", "O"}, Plain<CmdDistanceMonitor>()},
    {"AngleMonitor", {"C1", "C2", "O"}, Plain<CmdAngleMonitor>()},
    {"TorsionMonitor", {"H1", "C1", "C2", "O"}, Plain<CmdTorsionMonitor>()},
    {"CentroidMonitor", {"C1", "C2", "O"}, Plain<CmdCentroidMonitor>()},
    {"BumpMonitor", {}, Plain<CmdBumpMonitor>()},
    {"StructureMonitor", {"C1", "O"}, Plain<CmdStructureMonitor>()},
    {"HBondMonitor", {}, [](ChemDoc&) { return std::make_unique<CmdHBondMonitor>(true); }},
    {"ChiralityMonitor", {"C1", "P"}, Plain<CmdChiralityMonitor>()},
    {"Tether", {"C1", "EtOH2/O"}, Plain<CmdTupleMonitor>()},
    {"HideShowTethers", {}, Plain<CmdHideShowAlignments>()},
    {"TetherLines", {}, Plain<CmdToggleTupleLines>()},
    {"Sphere", {}, [](ChemDoc&) { return std::make_unique<CmdCreateSphere>("ball"); }},
    {"Cylinder", {"C1"}, [](ChemDoc&) { return std::make_unique<CmdCreateCylinder>(); }},
};

// What a fixture looks like for the table: the shared ones and the monitored one.
struct DocumentFixture {
    const char* name;
    std::function<void(ChemDoc&)> build;
};

std::vector<DocumentFixture> DocumentFixtures()
{
    std::vector<DocumentFixture> fixtures;
    // The lambda captures the fixture by value, since it is called long after the loop variable is
    // gone.
    for (Fixture f : {Fixture::Molecule, Fixture::Protein, Fixture::NucleicAcid, Fixture::Cell, Fixture::Annotations,
                      Fixture::Everything})
        fixtures.push_back({FixtureName(f), [f](ChemDoc& doc) { BuildFixture(doc, f); }});
    fixtures.push_back({"Monitored", BuildMonitoredFixture});
    return fixtures;
}

// Selects through the history, not directly, so that the selection is an entry of its own beneath
// the tested command. Labels that are not found are skipped; if none is found, no selection runs
// and no entry is made.
void SelectLabels(ChemDoc& doc, CommandHistory& history, const std::vector<const char*>& labels)
{
    OrdCollection objects;
    for (const std::string label : labels) {
        // "parent/child" names a child of the first object with the parent's label.
        const std::size_t slash = label.find('/');
        // For "EtOH2/O" the slash is at 5, so the parent is "EtOH2" and the child name starts at
        // 6. Without a slash the position is npos and substr returns the whole label.
        Object* o = Find(doc, label.substr(0, slash));
        if (o != nullptr && slash != std::string::npos)
            o = o->FindChild(label.substr(slash + 1));
        if (o != nullptr)
            objects.Add(o);
    }
    if (objects.GetNumItems() == 0)
        return;
    CmdSelect select(objects, 0, 0);
    ASSERT_TRUE(history.Run(select));
}

// Dumps are compared as text at each step, so any difference the dump shows counts, including a
// selection that does not come back.
TEST(DocumentCommandUndo, DoUndoRedoRestoreTheDocumentExactly)
{
    int ran = 0;
    for (const DocumentFixture& fixture : DocumentFixtures()) {
        for (const DocumentCommandCase& c : kDocumentCommands) {
            SCOPED_TRACE(std::string(fixture.name) + " / " + c.name);
            ChemDoc doc;
            fixture.build(doc);
            CommandHistory history(doc);
            SelectLabels(doc, history, c.select);
            // The dump and the entry count are taken after the selection has run. Undo therefore
            // has to return to the selected state, and the selection's own entry is not mistaken
            // for one of the command.
            const std::string before = DumpDocument(doc);
            const int entries = history.GetNumEntries();
            std::unique_ptr<Command> command = c.make(doc);
            ASSERT_NE(command, nullptr);
            // Failing is allowed, but only without side effects: the document and the number of
            // entries must both be unchanged.
            if (!history.Run(*command)) {
                EXPECT_EQ(DumpDocument(doc), before) << "a failed Do changed the document";
                EXPECT_EQ(history.GetNumEntries(), entries);
                continue;
            }
            ++ran;
            const std::string after = DumpDocument(doc);
            ASSERT_TRUE(history.Undo());
            EXPECT_EQ(DumpDocument(doc), before);
            ASSERT_TRUE(history.Redo());
            EXPECT_EQ(DumpDocument(doc), after);
            // A second undo shows that redo leaves an entry that can be undone again, not just a
            // document that looks right.
            ASSERT_TRUE(history.Undo());
            EXPECT_EQ(DumpDocument(doc), before);
        }
    }
    // Guards against a table that passes because nearly everything fails: more than 130 of the 189
    // combinations must really run.
    EXPECT_GT(ran, 130); // the rest fail where a fixture lacks what the command needs
}

// The copy runs outside the history, so paste is the only recorded command. Its archive is read by
// the first run, and redo must still give the same document without a new archive.
TEST(DocumentCommandUndo, PasteUndoesAndRedoesFromItsCheckpoint)
{
    for (const DocumentFixture& fixture : DocumentFixtures()) {
        SCOPED_TRACE(fixture.name);
        ChemDoc doc;
        fixture.build(doc);
        CMemFile out;
        {
            // The archive buffers its output, so it is closed and goes out of scope before the
            // file's bytes are taken; otherwise the tail of the data could be missing.
            CArchive ar(&out, CArchive::store);
            CmdCopy copy(&ar);
            ASSERT_TRUE(copy.Do(&doc));
            ar.Close();
        }
        CommandHistory history(doc);
        const std::string before = DumpDocument(doc);
        // Detach hands the written bytes to a second memory file, which is then read from its
        // beginning.
        CMemFile in(out.Detach());
        CArchive ar(&in, CArchive::load);
        CmdPaste paste(&ar);
        ASSERT_TRUE(history.Run(paste));
        const std::string after = DumpDocument(doc);
        // If paste changed nothing, the undo and redo checks below would hold trivially.
        EXPECT_NE(after, before);
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(DumpDocument(doc), before);
        ASSERT_TRUE(history.Redo());
        EXPECT_EQ(DumpDocument(doc), after);
    }
}

// A command can succeed without being recorded: all three runs return true and the history still
// has no entry.
TEST(DocumentCommandUndo, CopyAndTheSwitchesRecordNothing)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    CommandHistory history(doc);
    const std::string before = DumpDocument(doc);
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    CmdCopy copy(&ar);
    CmdSetSyncedView synced(1);
    CmdSetUpdateView update(0);
    for (Command* c : std::initializer_list<Command*>{&copy, &synced, &update})
        EXPECT_TRUE(history.Run(*c)) << c->GetName();
    EXPECT_EQ(history.GetNumEntries(), 0);
    // Both dumps are compared from their first line break on, so a difference in the first line is
    // not counted.
    EXPECT_EQ(DumpDocument(doc).substr(DumpDocument(doc).find('\n')), before.substr(before.find('\n')));
    // The switch is static and outlives this document, so it is turned off again for the tests
    // that follow.
    ChemDoc::SetSyncronizedViews(false);
}

// Merging keeps the state before the first step and the view of the last one, so a series of small
// view changes is undone in one go.
TEST(DocumentCommandUndo, TwentyMergedSyncViewsAreOneEntryWithTheLastView)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    CommandHistory history(doc);
    const std::string before = DumpDocument(doc);
    for (int i = 1; i <= 20; ++i) {
        Matrix4x4 m(Matrix4x4::IdentityMatrix);
        m.SetTranslation(Point3d(i, 0, 0));
        CmdSyncView step(m, float(10 + i));
        // The second argument asks for the merge with the newest entry, which is why twenty runs
        // leave a single one.
        ASSERT_TRUE(history.Run(step, true));
    }
    ASSERT_EQ(history.GetNumEntries(), 1);
    // The cast gives null if the newest entry is another kind of command, and the check below
    // stops the test before its values are read.
    const auto* newest = dynamic_cast<const CmdSyncView*>(history.Newest());
    ASSERT_NE(newest, nullptr);
    // The last step has i = 20, so the size is 10 + 20 = 30 and the x translation is 20. The
    // translation is read from row 3 of the matrix.
    EXPECT_FLOAT_EQ(newest->GetViewSize(), 30.f);
    EXPECT_DOUBLE_EQ(newest->GetMatrix().Get(3, 0), 20.0);
    const std::string after = DumpDocument(doc);
    // One undo has to take back all twenty steps, not just the last.
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(DumpDocument(doc), before);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(DumpDocument(doc), after);
}

} // namespace
} // namespace commandtest

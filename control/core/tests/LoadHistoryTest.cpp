// Loads in the undo history: checkpoints kept as stored bytes restore what a full copy restores,
// a failed load keeps only its select and delete steps, and random sessions of loads, edits,
// deletions, undo and redo (through the dispatch calls a container makes) match a plain model of
// full copies after every step.
#include "commands/CmdImport.h"
#include "commands/ColorLabelCommands.h"
#include "commands/DeleteGroupCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/tests/CommandHistory.h"
#include "control/core/ControlModule.h"
#include "control/core/VeskControl.h"
#include "control/core/ViewerDocument.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/core/tests/TestCommands.h"
#include "control/dispatch/DispatchTable.h"
#include "datamodel/object/TreeIterators.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <unistd.h>

using namespace controltest;
using Halcyne::Object;

namespace {

constexpr int32_t kLoadNewFile = 68;
constexpr int32_t kUndo = 44;
constexpr int32_t kRedo = 45;

// The command tests' canonical dump and the control's own, which adds selection and bonds.
std::string Canonical(ChemDoc& doc)
{
    return commandtest::DumpDocument(doc) + "\n" + Dump(doc);
}

std::string TestFile(const char* relative)
{
    return std::string(HALCYNE_TESTDATA) + "/" + relative;
}

// The files a session loads: proteins in two formats, small molecules, and one of our own.
std::vector<std::string> SessionFiles(const QTemporaryDir& dir)
{
    return {TestFile("pdb/helix_standard.pdb"), TestFile("pdb/protein_models.pdb"), TestFile("cif/protein.cif"),
            TestFile("mol/drugs_rdkit.sdf"), WriteTextFile(dir, "small.xyz", kSmallXyz)};
}

// Files that cannot be loaded, each for its own reason.
struct BadFile {
    const char* why;
    std::string path;
};

std::vector<BadFile> BadFiles(const QTemporaryDir& dir)
{
    const std::string huge = dir.filePath("huge.pdb").toStdString();
    std::ofstream{huge};
    EXPECT_EQ(truncate(huge.c_str(), int64_t{2} << 30), 0); // sparse: over the 1 GiB limit
    return {{"damaged", WriteTextFile(dir, "bad.xyz", "3\nbroken\nC 0 0\nZz one two three\n")},
            {"over the size limit", huge},
            {"missing", dir.filePath("missing.pdb").toStdString()}};
}

int32_t Call(CqvxVeskCtrl& control, int32_t dispid, const std::string* path = nullptr)
{
    Variant result;
    const Variant argument = Variant::FromString(path != nullptr ? *path : std::string());
    const int32_t status = path != nullptr ? Invoke(control, dispid, InvokeKind::Method, {&argument, 1}, result)
                                           : Invoke(control, dispid, InvokeKind::Method, {}, result);
    EXPECT_EQ(status, kDunmereOk);
    return result.intValue;
}

// The document after the command, run on a full copy of the given state.
std::unique_ptr<ChemDoc> After(const ChemDoc& before, Halcyne::Command& command)
{
    std::unique_ptr<ChemDoc> copy = before.CreateCheckpoint();
    EXPECT_TRUE(command.Do(copy.get()));
    return copy;
}

struct LoadHistoryFixture : ::testing::Test {
    LoadHistoryFixture() { control.SetSite(&site); }

    TemporarySettings settings;
    QTemporaryDir dir;
    RecordingSite site;
    CqvxVeskCtrl control;
};

TEST_F(LoadHistoryFixture, StoredCheckpointsRestoreWhatAFullCopyRestores)
{
    for (const std::string& path : SessionFiles(dir)) {
        SCOPED_TRACE(path);
        ASSERT_EQ(control.LoadNewFile(path), 0);
        ChemDoc& doc = control.GetDoc();
        const std::string live = Canonical(doc);
        const std::unique_ptr<CDocumentCheckpoint> stored = CDocumentCheckpoint::Take(doc);
        const std::unique_ptr<ChemDoc> copy = doc.CreateCheckpoint();
        ASSERT_NE(stored, nullptr);
        EXPECT_FALSE(stored->IsFullCopy());
        ChemDoc fromBytes;
        ChemDoc fromCopy;
        ASSERT_TRUE(stored->RestoreInto(fromBytes));
        ASSERT_TRUE(fromCopy.RestoreCheckpoint(copy.get()));
        EXPECT_EQ(Canonical(fromBytes), Canonical(fromCopy));
        EXPECT_EQ(Canonical(fromBytes), live);
        // The history holds the load's checkpoint as bytes, and redo of the load restores it.
        const CHistoryEntry* load = control.GetViewerDocument().GetUndoList().GetHead();
        ASSERT_NE(load->GetCheckpoint(), nullptr);
        EXPECT_FALSE(load->GetCheckpoint()->IsFullCopy());
        ASSERT_EQ(Call(control, kUndo), 0);
        ASSERT_EQ(Call(control, kRedo), 0);
        EXPECT_EQ(Canonical(doc), live);
    }
}

// A save refuses a tree deeper than a load takes; its checkpoint is a full copy instead.
TEST(DocumentCheckpoint, ATreeTooDeepToStoreIsKeptAsAFullCopy)
{
    for (const int levels : {Halcyne::TreeNode::kMaxLoadedTreeDepth, Halcyne::TreeNode::kMaxLoadedTreeDepth + 1}) {
        SCOPED_TRACE(levels);
        ChemDoc doc;
        Halcyne::TreeNode* parent = doc.GetTreeRoot();
        for (int i = 0; i < levels; ++i)
            parent = new Object(parent); // owned by its parent
        const std::unique_ptr<CDocumentCheckpoint> kept = CDocumentCheckpoint::Take(doc);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->IsFullCopy(), levels > Halcyne::TreeNode::kMaxLoadedTreeDepth);
        ChemDoc restored;
        ASSERT_TRUE(kept->RestoreInto(restored));
        EXPECT_EQ(Canonical(restored), Canonical(doc));
    }
}

TEST_F(LoadHistoryFixture, AFailedLoadKeepsItsSelectAndDeleteStepsAndNothingHalfRead)
{
    const std::string good = TestFile("pdb/helix_standard.pdb");
    for (const BadFile& bad : BadFiles(dir)) {
        SCOPED_TRACE(bad.why);
        ASSERT_EQ(Call(control, kLoadNewFile, &good), 0);
        const std::string loaded = Canonical(control.GetDoc());
        CmdSelectAll selectAll;
        const std::string selected = Canonical(*After(control.GetDoc(), selectAll));
        const CViewerDocument& history = control.GetViewerDocument();
        const int entries = history.GetUndoList().GetCount();
        site.messages.clear();

        EXPECT_EQ(Call(control, kLoadNewFile, &bad.path), 1);
        EXPECT_EQ(site.messages.size(), 1u);
        EXPECT_EQ(control.GetDoc().GetTreeRoot()->GetNumChildren(), 0);
        ASSERT_EQ(history.GetUndoList().GetCount(), entries + 2);
        EXPECT_EQ(history.GetUndoList().GetAt(0)->GetName(), "Delete");
        EXPECT_EQ(history.GetUndoList().GetAt(1)->GetName(), "Select All");
        const std::string empty = Canonical(control.GetDoc());
        // A checkpoint there is only a forced one, of the states the steps left.
        const std::string after[] = {empty, selected};
        for (int i = 0; i < 2; ++i) {
            if (const CDocumentCheckpoint* kept = history.GetUndoList().GetAt(i)->GetCheckpoint()) {
                ChemDoc restored;
                ASSERT_TRUE(kept->RestoreInto(restored));
                EXPECT_EQ(Canonical(restored), after[i]) << i;
            }
        }

        ASSERT_EQ(Call(control, kUndo), 0);
        EXPECT_EQ(Canonical(control.GetDoc()), selected);
        ASSERT_EQ(Call(control, kUndo), 0);
        EXPECT_EQ(Canonical(control.GetDoc()), loaded);
        ASSERT_EQ(Call(control, kRedo), 0);
        ASSERT_EQ(Call(control, kRedo), 0);
        EXPECT_EQ(Canonical(control.GetDoc()), empty);
        EXPECT_FALSE(history.CanRedo());
    }
}

// The plain model: every recorded state as its dump, from full copies of the document; the
// states undone wait on a redo stack.
class HistoryModel {
public:
    explicit HistoryModel(std::string start) { m_states.push_back(std::move(start)); }
    void Record(std::string state)
    {
        m_states.push_back(std::move(state));
        m_redo.clear();
    }
    const std::string& Now() const { return m_states.back(); }
    bool CanUndo() const { return m_states.size() > 1; }
    bool CanRedo() const { return !m_redo.empty(); }
    void Undo()
    {
        m_redo.push_back(m_states.back());
        m_states.pop_back();
    }
    void Redo()
    {
        m_states.push_back(m_redo.back());
        m_redo.pop_back();
    }
    std::size_t GetNumStates() const { return m_states.size(); }

private:
    std::vector<std::string> m_states;
    std::vector<std::string> m_redo;
};

class LoadSession {
public:
    LoadSession(CqvxVeskCtrl& control, const QTemporaryDir& dir, unsigned seed)
        : m_control(control), m_files(SessionFiles(dir)), m_bad(BadFiles(dir)), m_random(seed),
          m_model(Canonical(control.GetDoc()))
    {
    }

    void Step()
    {
        switch (Pick(8)) {
        case 0:
        case 1:
            Load(Pick(6) == 0 ? m_bad[Pick(m_bad.size())].path : m_files[Pick(m_files.size())]);
            break;
        case 2:
            Edit();
            break;
        case 3:
            DeleteOne();
            break;
        case 4:
        case 5:
            Undo();
            break;
        default:
            Redo();
            break;
        }
        ASSERT_EQ(Canonical(m_control.GetDoc()), m_model.Now());
    }

    // Undoes as far as the history holds, then redoes to the end, checking every state.
    void UndoAllThenRedoAll()
    {
        while (m_control.GetViewerDocument().CanUndo())
            Undo();
        while (m_control.GetViewerDocument().CanRedo())
            Redo();
        ASSERT_FALSE(m_model.CanRedo());
    }

private:
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }
    ChemDoc& Doc() { return m_control.GetDoc(); }

    std::vector<Object*> Objects()
    {
        std::vector<Object*> objects;
        Halcyne::DescendentIterator all(Doc().GetTreeRoot(), false);
        while (Object* o = all.GetNext())
            objects.push_back(o);
        return objects;
    }

    // Runs the command through the control's processor after its model ran it on a copy.
    void Run(Halcyne::Command& command)
    {
        std::unique_ptr<Halcyne::Command> modelCommand = command.Copy();
        const std::string expected = Canonical(*After(Doc(), *modelCommand));
        ASSERT_EQ(m_control.Execute(command, 0, 1), 1);
        m_model.Record(expected);
    }

    void Load(const std::string& path)
    {
        CmdSelectAll selectAll;
        std::unique_ptr<ChemDoc> selected = After(Doc(), selectAll);
        CmdDelete del;
        std::unique_ptr<ChemDoc> emptied = After(*selected, del);
        const int32_t result = Call(m_control, kLoadNewFile, &path);
        m_model.Record(Canonical(*selected));
        m_model.Record(Canonical(*emptied));
        if (result == 0) {
            EXPECT_NE(Doc().GetTreeRoot()->GetNumChildren(), 0);
            m_model.Record(Canonical(Doc()));
        }
    }

    void Edit()
    {
        const std::vector<Object*> objects = Objects();
        if (objects.empty())
            return;
        CmdToggleSelect select(objects[Pick(objects.size())], true);
        Run(select);
        CmdSetLabel label("L" + std::to_string(Pick(100)));
        if (label.IsSuitable(&Doc()))
            Run(label);
    }

    void DeleteOne()
    {
        const std::vector<Object*> objects = Objects();
        if (objects.empty())
            return;
        CmdDelete del(objects[Pick(objects.size())]);
        Run(del);
    }

    void Undo()
    {
        const bool can = m_control.GetViewerDocument().CanUndo();
        // The history keeps at least the fifteen newest commands.
        if (!can) {
            EXPECT_TRUE(!m_model.CanUndo() || m_model.GetNumStates() > 16);
            return;
        }
        ASSERT_TRUE(m_model.CanUndo());
        ASSERT_EQ(Call(m_control, kUndo), 0);
        m_model.Undo();
        ASSERT_EQ(Canonical(Doc()), m_model.Now());
    }

    void Redo()
    {
        ASSERT_EQ(m_control.GetViewerDocument().CanRedo(), m_model.CanRedo());
        if (!m_model.CanRedo())
            return;
        ASSERT_EQ(Call(m_control, kRedo), 0);
        m_model.Redo();
        ASSERT_EQ(Canonical(Doc()), m_model.Now());
    }

    CqvxVeskCtrl& m_control;
    std::vector<std::string> m_files;
    std::vector<BadFile> m_bad;
    std::mt19937 m_random;
    HistoryModel m_model;
};

TEST_F(LoadHistoryFixture, RandomSessionsOfLoadsEditsAndUndoMatchThePlainModel)
{
    for (unsigned seed : {20261227u, 7u, 1999u}) {
        SCOPED_TRACE(seed);
        CqvxVeskCtrl fresh;
        RecordingSite quiet;
        fresh.SetSite(&quiet);
        LoadSession session(fresh, dir, seed);
        for (int i = 0; i < 120; ++i) {
            session.Step();
            if (HasFatalFailure())
                return;
        }
        session.UndoAllThenRedoAll();
    }
}

// The long case in small: twenty loads in turn, then back through every load the
// history still holds and forward to the last.
TEST_F(LoadHistoryFixture, UndoThroughEveryHeldLoadAndRedoToTheLast)
{
    const std::vector<std::string> files = SessionFiles(dir);
    std::vector<std::string> loaded;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(Call(control, kLoadNewFile, &files[static_cast<std::size_t>(i) % files.size()]), 0);
        loaded.push_back(Canonical(control.GetDoc()));
    }
    CViewerDocument& history = control.GetViewerDocument();
    int loadsBack = 0;
    while (history.CanUndo()) {
        const std::string name = history.GetUndoName();
        ASSERT_EQ(Call(control, kUndo), 0);
        // Undoing a select-all step lands on the load before it.
        if (name == "Select All") {
            ++loadsBack;
            ASSERT_LT(static_cast<std::size_t>(loadsBack), loaded.size());
            EXPECT_EQ(Canonical(control.GetDoc()), loaded[loaded.size() - 1 - static_cast<std::size_t>(loadsBack)]);
        }
    }
    EXPECT_GE(loadsBack, 5);
    while (history.CanRedo()) {
        const bool load = history.GetRedoName() == "Load Molecule";
        ASSERT_EQ(Call(control, kRedo), 0);
        if (load) {
            --loadsBack;
            EXPECT_EQ(Canonical(control.GetDoc()), loaded[loaded.size() - 1 - static_cast<std::size_t>(loadsBack)]);
        }
    }
    EXPECT_EQ(loadsBack, 0);
    EXPECT_EQ(Canonical(control.GetDoc()), loaded.back());
}

} // namespace

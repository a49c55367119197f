// The viewer document's history: names, recording, forced checkpoints and trimming, merges,
// failures, and long random sessions that undo and redo to exactly the recorded documents.
#include "control/core/ViewerDocument.h"
#include "control/core/tests/TestCommands.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

using namespace controltest;
using Halcyne::Atom3d;
using Halcyne::Object;
using Halcyne::Point3d;

namespace {

// Collects the atoms that sit directly under the root's children, in tree order, so a fixed index
// picks the same atom in documents of the same shape. A root child that is not an Object fails the
// cast and the inner loop skips it. The pointers belong to the document and go stale once a
// restore replaces its objects, so callers fetch them again.
std::vector<Atom3d*> AtomsOf(ChemDoc& doc)
{
    std::vector<Atom3d*> atoms;
    Halcyne::TreeRoot* root = doc.GetTreeRoot();
    for (int m = 0; m < root->GetNumChildren(); ++m) {
        auto* molecule = dynamic_cast<Object*>(root->GetChild(m));
        for (int i = 0; molecule != nullptr && i < molecule->GetNumChildren(); ++i)
            if (auto* atom = dynamic_cast<Atom3d*>(molecule->GetChild(i)))
                atoms.push_back(atom);
    }
    return atoms;
}

// Counts direct children that are atoms; other kinds of child add nothing. Session uses this to
// decide whether a molecule can spare an atom.
int AtomsIn(const Object& molecule)
{
    int count = 0;
    for (int i = 0; i < molecule.GetNumChildren(); ++i)
        count += dynamic_cast<const Atom3d*>(molecule.GetChild(i)) != nullptr;
    return count;
}

// Index 0 is the newest entry, so the result runs from newest to oldest. An entry whose checkpoint
// is still pending does not count, as HasCheckpoint is false until the checkpoint is taken.
std::vector<int> CheckpointIndexes(const CHistoryList& list)
{
    std::vector<int> indexes;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i)->HasCheckpoint())
            indexes.push_back(i);
    return indexes;
}

// Counts its runs; fails on demand.
class Counted : public TestCommand<Counted> {
public:
    // Both pointers are shared with the test, so runs made by the history's own replays and redos
    // show up in the count, and a flag flipped after Execute still reaches the recorded command.
    // The default argument is evaluated at each call, so commands built without a flag do not
    // share one.
    explicit Counted(std::shared_ptr<int> runs, std::shared_ptr<bool> fail = std::make_shared<bool>(false))
        : m_runs(std::move(runs)), m_fail(std::move(fail))
    {
    }
    const char* GetName() const override { return "Counted"; }
    bool Do(ChemDoc* doc) override
    {
        // Failing comes before the count and the document are touched, so a failed run leaves no
        // trace that a test could mistake for a partial one.
        if (*m_fail)
            return false;
        ++*m_runs;
        // Adds to the view size instead of setting it, so a replay that runs once too often or is
        // missed gives a different document.
        doc->SetViewSize(doc->GetViewSize() + 1.0);
        return true;
    }

private:
    std::shared_ptr<int> m_runs;
    std::shared_ptr<bool> m_fail;
};

TEST(ViewerDocument, FreshDocumentCannotUndoAndNamesCheckpoint)
{
    // A new document already holds one entry, the base checkpoint. It supplies the undo name but
    // cannot itself be undone, which is why the count is 1 while CanUndo is false.
    CViewerDocument vd;
    EXPECT_FALSE(vd.CanUndo());
    EXPECT_FALSE(vd.CanRedo());
    EXPECT_EQ(vd.GetUndoName(), "Checkpoint");
    EXPECT_EQ(vd.GetRedoName(), "");
    EXPECT_FALSE(vd.Undo());
    EXPECT_FALSE(vd.Redo());
    EXPECT_EQ(vd.GetUndoList().GetCount(), 1);
}

TEST(ViewerDocument, UndoThenRedoOfOneCommand)
{
    CViewerDocument vd;
    const std::string empty = Dump(vd.GetDoc());
    auto runs = std::make_shared<int>(0);
    Counted command(runs);
    ASSERT_TRUE(vd.Execute(command, false));
    const std::string after = Dump(vd.GetDoc());
    EXPECT_TRUE(vd.CanUndo());
    EXPECT_EQ(vd.GetUndoName(), "Counted");

    ASSERT_TRUE(vd.Undo());
    EXPECT_EQ(Dump(vd.GetDoc()), empty);
    EXPECT_FALSE(vd.CanUndo());
    EXPECT_TRUE(vd.CanRedo());
    EXPECT_EQ(vd.GetRedoName(), "Counted");
    // Undo went back to the base checkpoint, and no command lay between that and the undone one,
    // so nothing was replayed and the count stays at 1.
    EXPECT_EQ(*runs, 1);

    ASSERT_TRUE(vd.Redo());
    EXPECT_EQ(*runs, 2); // redo runs Do again
    EXPECT_EQ(Dump(vd.GetDoc()), after);
    EXPECT_FALSE(vd.CanRedo());
}

TEST(ViewerDocument, RedoOfACheckpointEntryRestoresInsteadOfRunning)
{
    CViewerDocument vd;
    auto runs = std::make_shared<int>(0);
    Counted command(runs);
    // Must be set before Execute, since the checkpoint is expected on the entry as soon as the
    // command has been recorded.
    command.SetWantsCheckpoint(true);
    ASSERT_TRUE(vd.Execute(command, false));
    EXPECT_TRUE(vd.GetUndoList().GetHead()->HasCheckpoint());
    const std::string after = Dump(vd.GetDoc());
    ASSERT_TRUE(vd.Undo());
    ASSERT_TRUE(vd.Redo());
    // Still 1 after the redo: the document came from the entry's stored checkpoint, not from a
    // second run of Do.
    EXPECT_EQ(*runs, 1);
    EXPECT_EQ(Dump(vd.GetDoc()), after);
}

TEST(ViewerDocument, ForcedCheckpointsAndTrimming)
{
    // Commands recorded, entries held, checkpoint indexes (0 the newest).
    struct Case {
        int commands;
        int entries;
        std::vector<int> checkpoints;
    };
    // Counts include the base entry. The fifteenth command in a row without a checkpoint gets one:
    // after 15 commands there are 16 entries, with checkpoints at 0 and 15. At 45 commands the
    // list would hold 46 entries with checkpoints at 0, 15, 30 and 45; the oldest 15 entries go,
    // leaving 31 that again end in a checkpoint. Fourteen more make 45, and the sixtieth command
    // trims back to 31.
    const Case cases[] = {
        {1, 2, {1}},
        {14, 15, {14}},
        {15, 16, {0, 15}},
        {16, 17, {1, 16}},
        {44, 45, {14, 29, 44}},
        {45, 31, {0, 15, 30}},
        {59, 45, {14, 29, 44}},
        {60, 31, {0, 15, 30}},
    };
    for (const Case& c : cases) {
        CViewerDocument vd;
        for (int i = 0; i < c.commands; ++i) {
            // Merging is off in the Execute below, so each zoom becomes an entry of its own and
            // the entry counts can be worked out from the number of commands.
            Zoom zoom(1.0 + i);
            ASSERT_TRUE(vd.Execute(zoom, false));
        }
        EXPECT_EQ(vd.GetUndoList().GetCount(), c.entries) << c.commands;
        EXPECT_EQ(CheckpointIndexes(vd.GetUndoList()), c.checkpoints) << c.commands;
        if (c.commands == 15) {
            EXPECT_EQ(vd.GetCommandsSinceCheckpoint(), 0);
        }
    }
    // From then on the history cycles between 31 and 45 entries.
    CViewerDocument vd;
    for (int i = 0; i < 400; ++i) {
        Zoom zoom(1.0 + i);
        vd.Execute(zoom, false);
        // The first trim comes with the forty-fifth command, where i is 44; before that the list
        // is still growing from 1 and the lower bound would not hold.
        if (i >= 44) {
            EXPECT_GE(vd.GetUndoList().GetCount(), 31);
            EXPECT_LE(vd.GetUndoList().GetCount(), 45);
        }
    }
}

TEST(ViewerDocument, FailingAndNotUndoableCommandsLeaveTheHistory)
{
    CViewerDocument vd;
    Zoom first(5.0), second(6.0);
    vd.Execute(first, false);
    vd.Execute(second, false);
    // Leaves a redo entry and a non-base undo entry in place, so the checks below can tell whether
    // a failed or unrecorded command disturbs either list.
    ASSERT_TRUE(vd.Undo());
    const std::string before = Dump(vd.GetDoc());

    Fails fails;
    EXPECT_FALSE(vd.Execute(fails, false));
    // Asking for a merge must make no difference: a failing command may not be folded into the
    // entry before it.
    EXPECT_FALSE(vd.Execute(fails, true));
    EXPECT_EQ(fails.GetErrorMessage(), "no luck");
    NotUndoable exportCommand;
    EXPECT_TRUE(vd.Execute(exportCommand, false));
    EXPECT_EQ(exportCommand.runs, 1);

    EXPECT_EQ(vd.GetUndoList().GetCount(), 2);
    EXPECT_EQ(vd.GetRedoList().GetCount(), 1);
    // The base entry and the first zoom make up the undo list, and the second zoom waits for redo.
    // The counter is 1 because the undo took the second zoom back out of it.
    EXPECT_EQ(vd.GetCommandsSinceCheckpoint(), 1);
    EXPECT_EQ(Dump(vd.GetDoc()), before);

    // A recorded command after an undo empties the redo list.
    Zoom third(7.0);
    vd.Execute(third, false);
    EXPECT_FALSE(vd.CanRedo());
}

TEST(ViewerDocument, ADragIsOneEntryNamedByItsFirstCommand)
{
    CViewerDocument vd;
    AddChainMolecule(vd.GetDoc(), 4);
    // Makes the document with the molecule the new base, so the undos below end at the state saved
    // in start and not at an empty document.
    vd.ResetHistory();
    const std::string start = Dump(vd.GetDoc());
    Zoom zoom(3.0);
    vd.Execute(zoom, false);
    for (int i = 0; i < 30; ++i) {
        TurnView turn(2.0);
        // The first turn does not ask to merge and so opens the entry; the other 29 fold into it.
        ASSERT_TRUE(vd.Execute(turn, i > 0));
    }
    EXPECT_EQ(vd.GetUndoList().GetCount(), 3);
    EXPECT_EQ(vd.GetUndoName(), "Rotate");
    // Thirty turns of 2 degrees add up to 60 in the stored command. The tolerance allows for
    // rounding in the repeated addition.
    EXPECT_NEAR(dynamic_cast<const TurnView*>(vd.GetUndoList().GetHead()->GetCommand())->GetDegrees(), 60.0, 1e-12);
    const std::string end = Dump(vd.GetDoc());
    ASSERT_TRUE(vd.Undo());
    ASSERT_TRUE(vd.Undo());
    EXPECT_EQ(Dump(vd.GetDoc()), start);
    ASSERT_TRUE(vd.Redo());
    ASSERT_TRUE(vd.Redo());
    EXPECT_EQ(Dump(vd.GetDoc()), end);
}

// A drag that starts at a forced checkpoint: the entry replays the second step; the third step
// becomes an entry of its own, and the second entry must not have absorbed it.
TEST(ViewerDocument, RefusedMergeLeavesTheStoredCommandAsItWas)
{
    CViewerDocument vd;
    // Fourteen zooms bring the count to one short of a forced checkpoint, so the first turn below,
    // the fifteenth command, is the one that gets it.
    for (int i = 0; i < 14; ++i) {
        Zoom zoom(1.0 + i);
        vd.Execute(zoom, false);
    }
    std::vector<std::string> states;
    for (int i = 0; i < 4; ++i) {
        TurnView turn(10.0);
        ASSERT_TRUE(vd.Execute(turn, i > 0));
        states.push_back(Dump(vd.GetDoc()));
    }
    // The first turn's entry holds the checkpoint and takes the second turn as its replay command.
    // The third turn opens the head entry and the fourth merges into that. One undo therefore
    // lands after the second turn, states[1], and the redo brings back both later turns,
    // states[3]. Had the older entry absorbed the third turn as well, the undo would show 30
    // degrees of turning instead of 20.
    const CHistoryEntry* head = vd.GetUndoList().GetHead();
    EXPECT_FALSE(head->HasCheckpoint());
    EXPECT_TRUE(vd.GetUndoList().GetAt(1)->GetReplayCommand());
    ASSERT_TRUE(vd.Undo());
    EXPECT_EQ(Dump(vd.GetDoc()), states[1]);
    ASSERT_TRUE(vd.Redo());
    EXPECT_EQ(Dump(vd.GetDoc()), states[3]);
}

// Steps of a drag whose command wants checkpoints: no copy of the document per step, one when
// the gesture ends, and undo and redo still exact.
TEST(ViewerDocument, MergedCheckpointCommandsTakeOneCheckpointPerGesture)
{
    CViewerDocument vd;
    AddChainMolecule(vd.GetDoc(), 6);
    vd.ResetHistory();
    const std::string start = Dump(vd.GetDoc());
    Atom3d* atom = AtomsOf(vd.GetDoc())[2];
    MoveAtom first(atom, Point3d(1, 0, 0));
    first.SetWantsCheckpoint(true);
    ASSERT_TRUE(vd.Execute(first, false));
    EXPECT_TRUE(vd.GetUndoList().GetHead()->HasCheckpoint());
    for (int i = 0; i < 20; ++i) {
        MoveAtom step(atom, Point3d(0, 0.5, 0));
        step.SetWantsCheckpoint(true);
        ASSERT_TRUE(vd.Execute(step, true));
        // The merge makes the checkpoint of the previous step out of date, so it is dropped and
        // marked as owed. EndGesture, or the next different command, takes it.
        EXPECT_TRUE(vd.GetUndoList().GetHead()->IsCheckpointPending());
        EXPECT_FALSE(vd.GetUndoList().GetHead()->HasCheckpoint());
    }
    // Dumped before EndGesture, so the redo below also proves that the late checkpoint holds the
    // document as the last step left it.
    const std::string end = Dump(vd.GetDoc());
    vd.EndGesture();
    EXPECT_TRUE(vd.GetUndoList().GetHead()->HasCheckpoint());
    EXPECT_EQ(vd.GetUndoList().GetCount(), 2);
    ASSERT_TRUE(vd.Undo());
    EXPECT_EQ(Dump(vd.GetDoc()), start);
    ASSERT_TRUE(vd.Redo());
    EXPECT_EQ(Dump(vd.GetDoc()), end);

    // A different command after the drag takes the pending checkpoint first. (The restores
    // made new objects: the atom is looked up again.)
    atom = AtomsOf(vd.GetDoc())[2];
    MoveAtom again(atom, Point3d(0, 0, 1));
    again.SetWantsCheckpoint(true);
    vd.Execute(again, true);
    MoveAtom more(atom, Point3d(0, 0, 1));
    more.SetWantsCheckpoint(true);
    vd.Execute(more, true);
    const std::string dragged = Dump(vd.GetDoc());
    Zoom zoom(4.0);
    vd.Execute(zoom, true);
    // The owed checkpoint has to be taken before the zoom runs. Taken afterwards, it would hold
    // the zoomed view, and undoing the zoom would restore that instead of the dragged document.
    EXPECT_TRUE(vd.GetUndoList().GetAt(1)->HasCheckpoint());
    ASSERT_TRUE(vd.Undo());
    EXPECT_EQ(Dump(vd.GetDoc()), dragged);
}

TEST(ViewerDocument, FailedUndoReplayKeepsTheEntryAndARecordedDocument)
{
    CViewerDocument vd;
    auto runs = std::make_shared<int>(0);
    auto fail = std::make_shared<bool>(false);
    Zoom zoom(2.0);
    // Gives the zoom a checkpoint of its own, so undoing b restores that point and then has to
    // replay a, the step that is made to fail.
    zoom.SetWantsCheckpoint(true);
    vd.Execute(zoom, false);
    const std::string atCheckpoint = Dump(vd.GetDoc());
    Counted a(runs, fail), b(runs, fail);
    vd.Execute(a, false);
    vd.Execute(b, false);
    *fail = true; // replaying a now fails
    EXPECT_FALSE(vd.Undo());
    EXPECT_EQ(Dump(vd.GetDoc()), atCheckpoint);
    // The base and the zoom remain. As a could not be replayed, it joins b on the redo list, so
    // the lists agree with the document, which now stands at the zoom's checkpoint.
    EXPECT_EQ(vd.GetUndoList().GetCount(), 2);
    EXPECT_EQ(vd.GetRedoList().GetCount(), 2);
    EXPECT_EQ(vd.GetUndoName(), "Zoom");
    *fail = false;
    ASSERT_TRUE(vd.Redo());
    ASSERT_TRUE(vd.Redo());
    // The zoom's 2 plus one from a and one from b. Any other value would mean that a redo was lost
    // or ran twice.
    EXPECT_EQ(vd.GetDoc().GetViewSize(), 4.0f);
}

TEST(ViewerDocument, AFailedRedoKeepsTheEntryAndTheDocument)
{
    CViewerDocument vd;
    auto runs = std::make_shared<int>(0);
    auto fail = std::make_shared<bool>(false);
    Zoom zoom(3.0);
    vd.Execute(zoom, false);
    Counted counted(runs, fail);
    vd.Execute(counted, false);
    ASSERT_TRUE(vd.Undo());
    const std::string before = Dump(vd.GetDoc());
    *fail = true;
    // This redo has no checkpoint to restore and must run Do, which fails before changing
    // anything; the entry stays on the redo list for another try.
    EXPECT_FALSE(vd.Redo());
    EXPECT_EQ(Dump(vd.GetDoc()), before);
    EXPECT_EQ(vd.GetRedoName(), "Counted");
    *fail = false;
    EXPECT_TRUE(vd.Redo());
    EXPECT_EQ(vd.GetDoc().GetViewSize(), 4.0f);
}

// Told of every restored checkpoint, in order of registration; an observer added twice is
// told once.
TEST(ViewerDocument, ObserversHearOfRestoredCheckpoints)
{
    // The listeners are declared before the document and so are destroyed after it, which matters
    // because one of them is still registered when the test ends.
    struct Listener : CDocumentObserver {
        bool WantsNotification(int code) override { return code == 1; }
        void Notify(ChemDoc&, int code) override { codes.push_back(code); }
        std::vector<int> codes;
    } listener, other;
    CViewerDocument vd;
    vd.AddObserver(&listener);
    vd.AddObserver(&listener);
    vd.AddObserver(&other);
    // A null observer must be ignored; the notifications below would otherwise go through it.
    vd.AddObserver(nullptr);
    Zoom zoom(2.0);
    vd.Execute(zoom, false);
    vd.Undo(); // restores the base checkpoint
    EXPECT_EQ(listener.codes, (std::vector<int>{1}));
    vd.RemoveObserver(&other);
    Zoom keep(3.0);
    keep.SetWantsCheckpoint(true);
    vd.Execute(keep, false);
    vd.Undo();
    vd.Redo(); // restores the entry's own checkpoint
    // One for undoing the first zoom, one for undoing the second and one for its redo, which
    // restores a checkpoint instead of running the command. The removed observer stays at the
    // first.
    EXPECT_EQ(listener.codes, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(other.codes, (std::vector<int>{1}));
}

TEST(ViewerDocument, CheckpointNowGivesTheNewestEntryACheckpoint)
{
    CViewerDocument vd;
    Zoom zoom(2.0);
    vd.Execute(zoom, false);
    EXPECT_FALSE(vd.GetUndoList().GetHead()->HasCheckpoint());
    vd.CheckpointNow();
    EXPECT_TRUE(vd.GetUndoList().GetHead()->HasCheckpoint());
    // A depth of 0 turns the history off altogether: there is not even a base entry, and executed
    // commands are not recorded.
    CViewerDocument off(0);
    EXPECT_EQ(off.GetUndoList().GetCount(), 0);
    off.Execute(zoom, false);
    EXPECT_EQ(off.GetUndoList().GetCount(), 0);
    EXPECT_FALSE(off.CanUndo());
}

TEST(ViewerDocument, ResetHistoryKeepsOnlyTheCurrentDocument)
{
    CViewerDocument vd;
    for (int i = 0; i < 20; ++i) {
        Zoom zoom(1.0 + i);
        vd.Execute(zoom, false);
    }
    // Puts an entry on the redo list, so the reset is shown to clear both lists and to take the
    // document as it stands after the undo for its base.
    vd.Undo();
    vd.ResetHistory();
    EXPECT_EQ(vd.GetUndoList().GetCount(), 1);
    EXPECT_FALSE(vd.CanUndo());
    EXPECT_FALSE(vd.CanRedo());
    EXPECT_EQ(vd.GetUndoName(), "Checkpoint");
    const std::string now = Dump(vd.GetDoc());
    Zoom zoom(50.0);
    vd.Execute(zoom, false);
    ASSERT_TRUE(vd.Undo());
    EXPECT_EQ(Dump(vd.GetDoc()), now);
}

// A random session over a document of three molecules: moves (merging when the same atom moves
// again), added and deleted atoms, labels, zooms and turns, commands that fail or are not
// undoable, some that want checkpoints.
class Session {
public:
    // Keeps a reference, so the document must outlive the session, and it must already contain
    // atoms before the first Step. The seed fixes the sequence of draws, so adding or removing a
    // Pick or Coordinate call changes the rest of the session.
    Session(CViewerDocument& vd, unsigned seed) : m_vd(vd), m_random(seed) {}

    // Runs one random command.
    void Step()
    {
        ChemDoc& doc = m_vd.GetDoc();
        std::vector<Atom3d*> atoms = AtomsOf(doc);
        // Needs at least one atom, as Pick(0) would wrap round to a huge range. The delete case
        // below keeps that true by never taking an atom from a molecule with three or fewer.
        Atom3d* atom = atoms[Pick(atoms.size())];
        // One step in ten draws true, but the wish is passed on just for moves, additions and
        // deletions; the other commands leave it unused.
        const bool checkpoint = Pick(10) == 0;
        const int undoBefore = m_vd.GetUndoList().GetCount();
        const int redoBefore = m_vd.GetRedoList().GetCount();
        bool merge = false;
        std::unique_ptr<Command> command;
        switch (Pick(10)) {
        case 0:
        case 1:
        case 2: {
            // Drag the same atom for a while.
            if (m_dragged == nullptr || Pick(4) == 0)
                m_dragged = atom;
            else
                merge = true;
            command = std::make_unique<MoveAtom>(m_dragged, Point3d(Coordinate(), Coordinate(), Coordinate()));
            break;
        }
        case 3:
            // Above 60 atoms a label replaces the addition, which keeps the document, and so each
            // dump and checkpoint, from growing with the length of the session.
            if (atoms.size() > 60)
                command = std::make_unique<SetLabel>(atom, "full");
            else
                command = std::make_unique<AddAtom>(atom, Pick(2) ? "O" : "S", Point3d(Coordinate(), Coordinate(), 4));
            break;
        case 4:
            // Molecules keep atoms: the centre of an empty molecule is not to be asked for.
            if (AtomsIn(*atom->GetParent()) > 3)
                command = std::make_unique<DeleteObject>(atom);
            else
                command = std::make_unique<SetLabel>(atom, "kept");
            break;
        case 5:
            command = std::make_unique<SetLabel>(atom, "L" + std::to_string(Pick(1000)));
            break;
        case 6:
            merge = Pick(2) == 0;
            command = std::make_unique<Zoom>(5.0 + Pick(100));
            break;
        case 7:
            merge = Pick(2) == 0;
            command = std::make_unique<TurnView>(Coordinate() * 10);
            break;
        case 8:
            command = std::make_unique<Fails>();
            merge = Pick(2) == 0;
            break;
        default:
            command = std::make_unique<NotUndoable>();
            break;
        }
        // Any other command ends the drag. This also drops the pointer before it can dangle when
        // the dragged atom is the one deleted, and it means that a merging move always follows a
        // move of the same atom.
        if (!dynamic_cast<MoveAtom*>(command.get()))
            m_dragged = nullptr;
        if (auto* move = dynamic_cast<MoveAtom*>(command.get()))
            move->SetWantsCheckpoint(checkpoint);
        else if (auto* add = dynamic_cast<AddAtom*>(command.get()))
            add->SetWantsCheckpoint(checkpoint);
        else if (auto* del = dynamic_cast<DeleteObject*>(command.get()))
            del->SetWantsCheckpoint(checkpoint);
        const bool ran = m_vd.Execute(*command, merge);
        const bool failing = dynamic_cast<Fails*>(command.get()) != nullptr;
        // Commands that cannot be undone still report success; Fails is the one kind here that
        // returns false.
        EXPECT_EQ(ran, !failing);
        if (failing || dynamic_cast<NotUndoable*>(command.get())) {
            EXPECT_EQ(m_vd.GetUndoList().GetCount(), undoBefore);
            EXPECT_EQ(m_vd.GetRedoList().GetCount(), redoBefore);
        }
    }

private:
    // Both bounds are inclusive, hence n - 1: Pick(10) gives 0 to 9. n must not be 0.
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }
    double Coordinate() { return std::uniform_real_distribution<double>(-1.0, 1.0)(m_random); }

    CViewerDocument& m_vd;
    std::mt19937 m_random;
    Atom3d* m_dragged = nullptr;
};

// The reset comes after the molecules are added, so the seeded document becomes the base entry and
// undoing everything ends there, not at an empty document.
ChemDoc& SeedDocument(CViewerDocument& vd)
{
    for (int m = 0; m < 3; ++m)
        AddChainMolecule(vd.GetDoc(), 8, 20.0 * m);
    vd.ResetHistory();
    return vd.GetDoc();
}

// With a history deep enough to hold the whole session, undoing every command gives back the
// starting document and redoing them all the final one, byte for byte.
TEST(ViewerDocument, TenThousandCommandsUndoToTheStartAndRedoToTheEnd)
{
    constexpr int kCommands = 10000;
    CViewerDocument vd(2 * kCommands);
    const std::string start = Dump(SeedDocument(vd));
    Session session(vd, 20261217);
    for (int i = 0; i < kCommands; ++i)
        session.Step();
    vd.EndGesture();
    const std::string end = Dump(vd.GetDoc());
    const int entries = vd.GetUndoList().GetCount();
    // Two of the ten cases in Step record nothing and merges fold away more, so the count falls
    // well short of the number of commands. The floor of half guards against a session that hardly
    // exercises the history.
    EXPECT_GT(entries, kCommands / 2);
    int undone = 0;
    while (vd.CanUndo()) {
        ASSERT_TRUE(vd.Undo()) << undone;
        ++undone;
    }
    // The base entry cannot be undone, so there is one undo fewer than there are entries.
    EXPECT_EQ(undone, entries - 1);
    EXPECT_EQ(Dump(vd.GetDoc()), start);
    while (vd.CanRedo())
        ASSERT_TRUE(vd.Redo());
    EXPECT_EQ(Dump(vd.GetDoc()), end);
}

// At the usual depth: undoing as far as the history reaches gives the document of that point
// of the session; every step back on the way is exact; redoing all gives the end.
TEST(ViewerDocument, LongSessionAtTheUsualDepth)
{
    CViewerDocument vd;
    std::deque<std::string> states; // the recorded states, newest last
    states.push_back(Dump(SeedDocument(vd)));
    Session session(vd, 7);
    for (int i = 0; i < 3000; ++i) {
        session.Step();
        // Stored after every step, even one that changed nothing or merged, so neighbouring states
        // may be equal and one undo may pass over several of them.
        states.push_back(Dump(vd.GetDoc()));
        // The window has to reach further back than the undo list does, counting steps that merged
        // or were not recorded. If it fell short, the search below would run out of states and
        // fail.
        if (states.size() > 200)
            states.pop_front();
    }
    vd.EndGesture();
    const std::string end = Dump(vd.GetDoc());
    // Undo one step at a time and check that each state is one the session passed through, in
    // order.
    std::size_t cursor = states.size() - 1;
    while (vd.CanUndo()) {
        ASSERT_TRUE(vd.Undo());
        const std::string now = Dump(vd.GetDoc());
        bool found = false;
        // The cursor moves back before comparing and is never reset, so each undo must match a
        // state older than the last match. Intermediate drag steps and repeated states are passed
        // over, while a document reached out of order is not found.
        while (cursor > 0 && !found) {
            --cursor;
            found = states[cursor] == now;
        }
        ASSERT_TRUE(found) << "undo reached a document the session never had";
    }
    while (vd.CanRedo())
        ASSERT_TRUE(vd.Redo());
    EXPECT_EQ(Dump(vd.GetDoc()), end);
}

} // namespace

// The monitor and tether commands: generated names, the objects a kind takes, the whole-tree
// kinds, the selection they leave, one chirality monitor per molecule, and the tether rules,
// switches and menu texts.
#include "commands/MonitorCommands.h"
#include "commands/TetherCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "datamodel/measure/BumpMonitor.h"
#include "datamodel/measure/ChiralityMonitor.h"
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/measure/HBondMonitor.h"
#include "datamodel/measure/StructureMonitor.h"
#include "datamodel/measure/TupleMonitor.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <gtest/gtest.h>

namespace commandtest {
namespace {

using namespace Halcyne;

// Clearing the whole tree first keeps earlier selections out of the next command. The order of the
// list does not set the order in which commands see the objects, since they meet them in tree
// order.
void MonitorSelectOnly(ChemDoc& doc, std::initializer_list<Object*> objects)
{
    doc.GetTreeRoot()->UnSelect(true);
    for (Object* o : objects)
        o->Select(true);
}

// The result is a snapshot in tree order. It does not follow later changes, so tests call this
// again after a command adds a monitor or a node is removed.
std::vector<Object*> OfClass(const ChemDoc& doc, unsigned type)
{
    std::vector<Object*> found;
    DescendentIterator it(doc.GetTreeRoot(), type, false);
    while (Object* o = it.GetNext())
        found.push_back(o);
    return found;
}

TEST(MonitorCommands, NamesCountTheMonitorsOfTheKindAndMayRepeat)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    for (const char* second : {"C2", "O", "H1"}) {
        MonitorSelectOnly(doc, {Find(doc, "C1"), Find(doc, second)});
        ASSERT_TRUE(CmdDistanceMonitor(&doc).Do(&doc));
    }
    std::vector<Object*> monitors = OfClass(doc, DistanceMonitor::classType);
    ASSERT_EQ(monitors.size(), 3u);
    EXPECT_EQ(monitors[0]->GetLabel(), "Distance1");
    EXPECT_EQ(monitors[1]->GetLabel(), "Distance2");
    EXPECT_EQ(monitors[2]->GetLabel(), "Distance3");
    // With Distance1 gone two monitors remain, so the next number is 2 + 1 = 3. The name comes
    // from the count and not from the highest number in use, which is why Distance3 can occur
    // twice.
    RemoveNode(monitors[0]);
    MonitorSelectOnly(doc, {Find(doc, "C2"), Find(doc, "O")});
    ASSERT_TRUE(CmdDistanceMonitor().Do(&doc));
    monitors = OfClass(doc, DistanceMonitor::classType);
    EXPECT_EQ(monitors.back()->GetLabel(), "Distance3");
    EXPECT_EQ(doc.GetTreeRoot()->GetNumSelected(TreeRoot::AllObjects), 0) << "the selection is cleared";
}

// One selected bond is enough for a distance monitor, because it stands for the atoms at its two
// ends. The value is read as text with two decimals, so the check is on the formatted number.
TEST(MonitorCommands, ABondCountsAsItsTwoAtoms)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    Object* bond = Find(doc, "C1 - C2");
    MonitorSelectOnly(doc, {bond});
    EXPECT_TRUE(CmdDistanceMonitor().IsSuitable(&doc));
    ASSERT_TRUE(CmdDistanceMonitor().Do(&doc));
    auto* monitor = static_cast<DistanceMonitor*>(OfClass(doc, DistanceMonitor::classType).front());
    EXPECT_EQ(monitor->GetPropertyAsString("Distance"), "1.52");
    EXPECT_EQ(monitor->GetParent(), Find(doc, "EtOH")) << "under the objects' common ancestor";
}

TEST(MonitorCommands, ObjectsThatDoNotFitMakeNothing)
{
    // Each case carries a factory, since the command classes differ and every command has to be
    // built after its selection is in place.
    struct Case {
        const char* name;
        std::vector<const char*> select;
        std::function<std::unique_ptr<CmdMonitor>()> make;
    };
    // Each selection falls just short of what its kind needs: two atoms for a distance, three for
    // an angle, four for a torsion, at least one object for a centroid and atoms of two molecules
    // for a tether.
    const Case cases[] = {
        {"distance of one atom", {"C1"}, [] { return std::make_unique<CmdDistanceMonitor>(); }},
        {"angle of two atoms", {"C1", "C2"}, [] { return std::make_unique<CmdAngleMonitor>(); }},
        {"torsion of three atoms", {"C1", "C2", "O"}, [] { return std::make_unique<CmdTorsionMonitor>(); }},
        {"centroid of nothing", {}, [] { return std::make_unique<CmdCentroidMonitor>(); }},
        {"tether of one molecule", {"C1", "C2"}, [] { return std::make_unique<CmdTupleMonitor>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        BuildFixture(doc, Fixture::Molecule);
        doc.GetTreeRoot()->UnSelect(true);
        for (const char* label : c.select)
            Find(doc, label)->Select(true);
        CommandHistory history(doc);
        const std::string before = DumpDocument(doc);
        std::unique_ptr<CmdMonitor> command = c.make();
        EXPECT_FALSE(command->IsSuitable(static_cast<const ChemDoc*>(&doc)));
        // Running through the history also checks that a refused command leaves no entry behind,
        // besides leaving the document unchanged.
        EXPECT_FALSE(history.Run(*command));
        EXPECT_EQ(DumpDocument(doc), before);
        EXPECT_EQ(history.GetNumEntries(), 0);
    }
}

TEST(MonitorCommands, AtomKindsWatchTheWholeTreeBelowTwoAtoms)
{
    // With 0 or 1 atoms selected the monitors watch the whole tree; with 2 they watch just those
    // atoms.
    for (const int selected : {0, 1, 2}) {
        SCOPED_TRACE(selected);
        ChemDoc doc;
        BuildFixture(doc, Fixture::Molecule);
        const std::vector<Object*> atoms{Find(doc, "C1"), Find(doc, "O")};
        // The selection is rebuilt before each command, because a monitor command can clear it, as
        // the distance test shows. Without this the second and third commands could see no atoms
        // and turn into tree monitors even in the case of two. Taking the base class by rvalue
        // reference lets temporaries of all three kinds pass through.
        auto run = [&](CmdMonitor&& command) {
            doc.GetTreeRoot()->UnSelect(true);
            for (int i = 0; i < selected; ++i)
                atoms[i]->Select(false);
            EXPECT_TRUE(command.Do(&doc));
        };
        run(CmdBumpMonitor());
        run(CmdStructureMonitor());
        run(CmdHBondMonitor(true));
        const bool tree = selected < 2;
        auto* bump = static_cast<BumpMonitor*>(OfClass(doc, BumpMonitor::classType).front());
        auto* structure = static_cast<StructureMonitor*>(OfClass(doc, StructureMonitor::classType).front());
        auto* hbond = static_cast<HBondMonitor*>(OfClass(doc, HBondMonitor::classType).front());
        EXPECT_EQ(bump->IsTreeMonitor(), tree);
        EXPECT_EQ(structure->IsTreeMonitor(), tree);
        EXPECT_EQ(hbond->IsTreeMonitor(), tree);
        EXPECT_TRUE(hbond->GetDisplayInternalHBonds());
        // Each kind has its own count, so all three are number 1 although they share a document.
        EXPECT_EQ(bump->GetLabel(), "BumpMonitor1");
        EXPECT_EQ(structure->GetLabel(), "StructureMonitor1");
        EXPECT_EQ(hbond->GetLabel(), "HBondMonitor1");
        // The bump monitor hangs under the root even when both atoms belong to one molecule,
        // unlike a distance monitor, which goes under the common ancestor.
        EXPECT_EQ(bump->GetParent(), doc.GetTreeRoot());
    }
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    // Without the constructor argument the display of internal hydrogen bonds stays off; the loop
    // above passes true and expects it on.
    CmdHBondMonitor plain;
    ASSERT_TRUE(plain.Do(&doc));
    EXPECT_FALSE(static_cast<HBondMonitor*>(OfClass(doc, HBondMonitor::classType).front())->GetDisplayInternalHBonds());
    EXPECT_TRUE(CmdBumpMonitor().DisplayWaitCursor(&doc));
    EXPECT_TRUE(CmdBumpMonitor().IsSuitable(&doc));
    // These kinds accept an empty selection but not an empty tree, where there is nothing to
    // watch.
    ChemDoc empty;
    EXPECT_FALSE(CmdBumpMonitor().IsSuitable(&empty));
    EXPECT_FALSE(CmdChiralityMonitor().IsSuitable(&empty));
    EXPECT_FALSE(CmdHBondMonitor().IsSuitable(&empty));
}

TEST(MonitorCommands, ChiralityMonitorsOnePerMoleculeInTheAtomsOrderTheLastNamed)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    // The atoms are listed with EtOH2 first, yet the monitors come out in tree order, EtOH first.
    // Two of the three atoms share EtOH2, so only two monitors are made.
    MonitorSelectOnly(doc, {Find(doc, "EtOH2")->FindChild("O"), Find(doc, "C1"), Find(doc, "EtOH2")->FindChild("C2")});
    ASSERT_TRUE(CmdChiralityMonitor().Do(&doc));
    const std::vector<Object*> monitors = OfClass(doc, ChiralityMonitor::classType);
    ASSERT_EQ(monitors.size(), 2u);
    // Each under its molecule, in the order of the selected atoms (the tree's); the last made
    // is named.
    EXPECT_EQ(monitors[0]->GetParent(), Find(doc, "EtOH"));
    EXPECT_EQ(monitors[0]->GetLabel(), "");
    EXPECT_EQ(monitors[1]->GetParent(), Find(doc, "EtOH2"));
    // The number is 2 because the count already includes the unnamed monitor made under the first
    // molecule.
    EXPECT_EQ(monitors[1]->GetLabel(), "ChiralityMonitor2");

    ASSERT_TRUE(CmdChiralityMonitor().Do(&doc)) << "nothing selected: one for the whole tree";
    // Only direct children of the root are counted here, so the two monitors under the molecules
    // do not add to the 1.
    EXPECT_EQ(doc.GetTreeRoot()->GetNumChildren(ChiralityMonitor::classType), 1);
}

// A command built from the document takes the selection at construction. It is cleared before the
// copy runs, so the copy can succeed only with the objects it carries. The 2.41 is the distance
// from C1 to O; the neighbouring C1 and C2 would give 1.52.
TEST(MonitorCommands, AReplayMonitorsTheSameObjects)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    MonitorSelectOnly(doc, {Find(doc, "C1"), Find(doc, "O")});
    CmdDistanceMonitor command(&doc);
    doc.GetTreeRoot()->UnSelect(true);
    const std::unique_ptr<Command> replay = command.Copy();
    ASSERT_TRUE(replay->Do(&doc));
    EXPECT_EQ(OfClass(doc, DistanceMonitor::classType).front()->GetPropertyAsString("Distance"), "2.41");
}

// Two ethanols and a third molecule, for the tethers.
ChemDoc* ThreeMolecules(ChemDoc& doc)
{
    // The fixture already holds EtOH and EtOH2; only the third ethanol is added here.
    BuildFixture(doc, Fixture::Molecule);
    AddEthanol(doc.GetTreeRoot(), Point3d(-6, 0, 0), "EtOH3");
    return &doc;
}

// The atom labels repeat in every ethanol, so the molecule is found first and the atom searched
// below it. The molecule must exist, because the result is used at once.
Object* AtomOf(const ChemDoc& doc, const char* molecule, const char* atom)
{
    return Find(doc, molecule)->FindChild(atom);
}

// One command class both creates and extends: a tether among the selected objects turns creation
// into extension. The steps build on each other, as the tether made first is extended and then
// decides how the second one shows its lines.
TEST(TetherCommands, CreateExtendAndTheirRules)
{
    ChemDoc doc;
    ThreeMolecules(doc);
    MonitorSelectOnly(doc, {AtomOf(doc, "EtOH", "C1"), AtomOf(doc, "EtOH2", "C1")});
    CmdTupleMonitor create;
    EXPECT_EQ(create.GetMenuName(&doc), "&Create Tether");
    ASSERT_TRUE(create.IsSuitable(static_cast<const ChemDoc*>(&doc)));
    ASSERT_TRUE(create.Do(&doc));
    auto* tether = static_cast<TupleMonitor*>(OfClass(doc, TupleMonitor::classType).front());
    EXPECT_EQ(tether->GetLabel(), "Tuple1");
    EXPECT_EQ(tether->GetID(), 1);
    EXPECT_EQ(tether->GetNumItemsMonitoring(), 2);
    EXPECT_FALSE(tether->GetDisplayLines());

    // The tether with an atom of a molecule it already reaches, or two tethers: not suitable.
    MonitorSelectOnly(doc, {tether, AtomOf(doc, "EtOH", "O")});
    // The menu text depends on the tether being selected, even when the command is not suitable,
    // as here: EtOH is already reached.
    EXPECT_EQ(CmdTupleMonitor().GetMenuName(&doc), "Add &Objects to Tether");
    EXPECT_FALSE(CmdTupleMonitor().IsSuitable(static_cast<const ChemDoc*>(&doc)));
    MonitorSelectOnly(doc, {tether, AtomOf(doc, "EtOH3", "O")});
    EXPECT_TRUE(CmdTupleMonitor().IsSuitable(static_cast<const ChemDoc*>(&doc)));
    ASSERT_TRUE(CmdTupleMonitor().Do(&doc));
    // The same tether object grows from 2 to 3 items; no new one is made.
    EXPECT_EQ(tether->GetNumItemsMonitoring(), 3);

    tether->SetDisplayLines(true);
    // Both molecules are already in the first tether, yet a new tether between them is allowed.
    // The rule about molecules already reached applies only to extending.
    MonitorSelectOnly(doc, {AtomOf(doc, "EtOH", "C2"), AtomOf(doc, "EtOH3", "C2")});
    ASSERT_TRUE(CmdTupleMonitor().Do(&doc));
    const std::vector<Object*> tethers = OfClass(doc, TupleMonitor::classType);
    ASSERT_EQ(tethers.size(), 2u);
    auto* second = static_cast<TupleMonitor*>(tethers[1]);
    EXPECT_TRUE(second->GetDisplayLines()) << "lines show when any tether shows them";
    EXPECT_EQ(second->GetLabel(), "Tuple2");
    EXPECT_EQ(second->GetID(), 2);
    // With two tethers selected it is not settled which one the atom should join, so the command
    // is refused although H1 itself is a fresh atom.
    MonitorSelectOnly(doc, {tethers[0], tethers[1], AtomOf(doc, "EtOH3", "H1")});
    EXPECT_FALSE(CmdTupleMonitor().IsSuitable(static_cast<const ChemDoc*>(&doc)));
}

TEST(TetherCommands, SwitchesShowAllWhenAnyIsHiddenAndHideAllOtherwise)
{
    ChemDoc doc;
    ThreeMolecules(doc);
    // Both switches need at least one tether in the document.
    EXPECT_FALSE(CmdHideShowAlignments().IsSuitable(&doc));
    EXPECT_FALSE(CmdToggleTupleLines().IsSuitable(&doc));
    for (const char* atom : {"C1", "O"}) {
        MonitorSelectOnly(doc, {AtomOf(doc, "EtOH", atom), AtomOf(doc, "EtOH2", atom)});
        ASSERT_TRUE(CmdTupleMonitor().Do(&doc));
    }
    const std::vector<Object*> tethers = OfClass(doc, TupleMonitor::classType);
    ASSERT_EQ(tethers.size(), 2u);
    EXPECT_TRUE(CmdHideShowAlignments().IsSuitable(&doc));
    EXPECT_TRUE(CmdToggleTupleLines().IsSuitable(&doc));

    // One tether is hidden and the other still visible, the mixed state in which the switch must
    // offer Show and not Hide.
    tethers[0]->SetInvisible(false);
    // The same command object is used for both directions: its menu text and its action read the
    // tethers at each call, so nothing is fixed at construction.
    CmdHideShowAlignments hideShow;
    EXPECT_EQ(hideShow.GetMenuName(&doc), "Show &Tethers");
    ASSERT_TRUE(hideShow.Do(&doc));
    EXPECT_TRUE(tethers[0]->IsVisible());
    EXPECT_TRUE(tethers[1]->IsVisible());
    EXPECT_EQ(hideShow.GetMenuName(&doc), "Hide &Tethers");
    ASSERT_TRUE(hideShow.Do(&doc));
    EXPECT_FALSE(tethers[0]->IsVisible());
    EXPECT_FALSE(tethers[1]->IsVisible());

    // Lines are off in a new tether, so turning them on for the second alone gives the mixed state
    // again. The first run shows the lines of both, the next hides both.
    static_cast<TupleMonitor*>(tethers[1])->SetDisplayLines(true);
    CmdToggleTupleLines lines;
    EXPECT_EQ(lines.GetMenuName(&doc), "Show Tether &Lines");
    ASSERT_TRUE(lines.Do(&doc));
    EXPECT_TRUE(static_cast<TupleMonitor*>(tethers[0])->GetDisplayLines());
    EXPECT_EQ(lines.GetMenuName(&doc), "Hide Tether &Lines");
    ASSERT_TRUE(lines.Do(&doc));
    EXPECT_FALSE(static_cast<TupleMonitor*>(tethers[1])->GetDisplayLines());
}

} // namespace
} // namespace commandtest

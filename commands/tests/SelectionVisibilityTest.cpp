// Selection and visibility rules: extend decided before any change, the root never selected or
// visible, marks that keep a subtree from being handled twice, and the stateless family acting
// on what is applicable when it runs.
#include "commands/SelectionCommands.h"
#include "commands/VisibilityCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"

#include <gtest/gtest.h>

namespace commandtest {
namespace {

using namespace Halcyne;

// The labels of the selected (visible) objects in tree order.
std::string Selected(const ChemDoc& doc)
{
    // The labels are joined in tree order without the root, so two states can be compared as plain
    // strings.
    std::string out;
    DescendentIterator it(doc.GetTreeRoot(), false);
    while (const Object* o = it.GetNext()) {
        if (o->IsSelected())
            out += o->GetLabel() + " ";
    }
    return out;
}

std::string Visible(const ChemDoc& doc)
{
    std::string out;
    DescendentIterator it(doc.GetTreeRoot(), false);
    while (const Object* o = it.GetNext()) {
        if (o->IsVisible())
            out += o->GetLabel() + " ";
    }
    return out;
}

// The root is not counted. That lets this number equal the selected or visible count after an
// "all" command, even though the root itself is never selected or shown.
int CountAll(const ChemDoc& doc)
{
    int n = 0;
    DescendentIterator it(doc.GetTreeRoot(), false);
    while (it.GetNext() != nullptr)
        ++n;
    return n;
}

// It walks the tree exactly as CountAll does, which makes the two numbers comparable.
int CountSelected(const ChemDoc& doc)
{
    int n = 0;
    DescendentIterator it(doc.GetTreeRoot(), false);
    while (const Object* o = it.GetNext())
        n += o->IsSelected() ? 1 : 0;
    return n;
}

int CountVisible(const ChemDoc& doc)
{
    int n = 0;
    DescendentIterator it(doc.GetTreeRoot(), false);
    while (const Object* o = it.GetNext())
        n += o->IsVisible() ? 1 : 0;
    return n;
}

// A document with two ethanol molecules; optionally one object selected first.
struct SmallDoc {
    ChemDoc doc;
    // Selecting a molecule also selects everything below it, so SmallDoc("A") starts with the
    // whole of A selected.
    explicit SmallDoc(const char* selected = nullptr)
    {
        AddEthanol(doc.GetTreeRoot(), Point3d(0, 0, 0), "A");
        AddEthanol(doc.GetTreeRoot(), Point3d(5, 0, 0), "B");
        if (selected != nullptr)
            Find(doc, selected)->Select(true);
    }
    // Both molecules use the same atom labels. A bare label such as "C1" gives the one in A, which
    // is added first; atoms of B are reached through B.
    Object* operator[](const char* label) const { return Find(doc, label); }
};

TEST(Selection, EmptyListClearsOrKeeps)
{
    SmallDoc d("A");
    const std::string before = Selected(d.doc);
    // The second argument chooses between extending (1) and replacing (0). An empty list therefore
    // keeps the selection in the first case and clears it in the second.
    CmdSelect extend(OIV::Array{}, 1, 0);
    ASSERT_TRUE(extend.Do(&d.doc));
    EXPECT_EQ(Selected(d.doc), before);
    CmdSelect replace(OIV::Array{}, 0, 0);
    ASSERT_TRUE(replace.Do(&d.doc));
    EXPECT_EQ(Selected(d.doc), "");
}

TEST(Selection, ExtendDecidesEveryObjectBeforeAnyChange)
{
    SmallDoc d;
    // At the start A is unselected and C1 selected, so extending means select for A and unselect
    // for C1. The list order then decides the outcome for C1, because A's change reaches it first.
    d["C1"]->Select(true); // a selected child of molecule A
    OrdCollection listed;
    listed.Add(d["A"]);
    listed.Add(d["C1"]);
    CmdSelect command(listed, 1, 0);
    ASSERT_TRUE(command.Do(&d.doc));
    // A's subtree was selected, then C1 unselected, which unselects A again.
    EXPECT_FALSE(d["A"]->IsSelected());
    EXPECT_FALSE(d["C1"]->IsSelected());
    EXPECT_TRUE(d["C2"]->IsSelected());
    EXPECT_TRUE(d["O"]->IsSelected());
}

// Each object counts once however often it is listed, in both directions, and a list handed
// over by move acts as a copied one.
TEST(Selection, RepeatedReferencesCountOnce)
{
    for (const bool moved : {false, true}) {
        SmallDoc d;
        d["A"]->Select(true);
        OIV::Array listed;
        for (int round = 0; round < 3; ++round) {
            DescendentIterator it(d.doc.GetTreeRoot(), false);
            while (const Object* o = it.GetNext()) {
                if (o->GetNumChildren() == 0)
                    listed.push_back(OIV(o));
            }
        }
        // The count is taken before the list may be moved away, since a moved-from list can no
        // longer be relied on for its size.
        const std::size_t count = listed.size();
        CmdSelect command = moved ? CmdSelect(std::move(listed), 1, 0) : CmdSelect(listed, 1, 0);
        // The command keeps the repeats in its list; they are told apart only when it runs.
        EXPECT_EQ(command.GetOivArray().size(), count);
        ASSERT_TRUE(command.Do(&d.doc));
        // Every leaf of A was selected and is now unselected; every leaf of B the reverse.
        DescendentIterator it(d.doc.GetTreeRoot(), false);
        while (const Object* o = it.GetNext()) {
            if (o->GetNumChildren() == 0) {
                // The expected state is the starting one reversed, so a leaf is selected exactly
                // when it lies under B.
                EXPECT_EQ(o->IsSelected(), o->HasAncestor(d["B"])) << o->GetLabel() << (moved ? " moved" : "");
            }
        }
    }
}

TEST(Selection, PropagateUpSelectsFullContainers)
{
    SmallDoc d;
    // The list holds A's descendants but not A itself. With the third argument at 1, A becomes
    // selected because all it contains is selected; with 0 the replacing selection leaves it out.
    OrdCollection all(DescendentIterator(d["A"], false));
    CmdSelect command(all, 0, 1);
    ASSERT_TRUE(command.Do(&d.doc));
    EXPECT_TRUE(d["A"]->IsSelected());
    CmdSelect without(all, 0, 0);
    ASSERT_TRUE(without.Do(&d.doc));
    EXPECT_FALSE(d["A"]->IsSelected());
}

TEST(Selection, SelectAllLeavesTheRootUnselected)
{
    SmallDoc d;
    CmdSelectAll all;
    ASSERT_TRUE(all.Do(&d.doc));
    EXPECT_FALSE(d.doc.GetTreeRoot()->IsSelected());
    // Everything but the root is selected, which is just what CountAll counts.
    EXPECT_EQ(CountSelected(d.doc), CountAll(d.doc));
    CmdUnSelectAll none;
    ASSERT_TRUE(none.Do(&d.doc));
    EXPECT_EQ(CountSelected(d.doc), 0);
}

TEST(Selection, ToggleSelect)
{
    {
        SmallDoc d("A");
        CmdToggleSelect toggle(d["A"]);
        ASSERT_TRUE(toggle.Do(&d.doc));
        EXPECT_EQ(CountSelected(d.doc), 0);
    }
    {
        // Toggling the unselected A replaces the selection and does not extend it: B is dropped,
        // and A's subtree comes along, as H6 shows.
        SmallDoc d("B");
        CmdToggleSelect toggle(d["A"]);
        ASSERT_TRUE(toggle.Do(&d.doc));
        EXPECT_TRUE(d["A"]->IsSelected());
        EXPECT_TRUE(d["H6"]->IsSelected());
        EXPECT_FALSE(d["B"]->IsSelected());
    }
    // Without a target the command is suitable as soon as the document holds objects.
    ChemDoc empty;
    EXPECT_FALSE(CmdToggleSelect().IsSuitable(&empty));
    SmallDoc d;
    EXPECT_TRUE(CmdToggleSelect().IsSuitable(&d.doc));
}

// Both commands refer to C1 before the tree is emptied. The selection command still succeeds, as a
// replacing one does with an empty list, while the toggle has lost its only target and fails.
TEST(Selection, ReferencesThatNoLongerResolveAreSkipped)
{
    SmallDoc d;
    CmdSelect select(d["C1"], 0, 0);
    CmdToggleSelect toggle(d["C1"]);
    d.doc.GetTreeRoot()->Empty();
    EXPECT_TRUE(select.Do(&d.doc));
    EXPECT_FALSE(toggle.Do(&d.doc));
}

TEST(Selection, InvertSelectionWithNothingSelectedSelectsEverything)
{
    SmallDoc d;
    const std::unique_ptr<CmdSelect> invert = CmdSelect::CreateInvertSelection(&d.doc);
    ASSERT_TRUE(invert->Do(&d.doc));
    EXPECT_EQ(CountSelected(d.doc), CountAll(d.doc));
    // The list of objects is worked out at creation, so the way back needs a new command made
    // after the first has run. With everything selected nothing is left to list, and running it
    // clears the selection.
    const std::unique_ptr<CmdSelect> back = CmdSelect::CreateInvertSelection(&d.doc);
    ASSERT_TRUE(back->Do(&d.doc));
    EXPECT_EQ(CountSelected(d.doc), 0);
}

TEST(Selection, SelectParentSelectsEachParentOnce)
{
    SmallDoc d;
    OIV::Array atoms;
    for (const char* label : {"C1", "C2", "H6"})
        atoms.push_back(OIV(d[label]));
    const std::unique_ptr<CmdSelect> parents = CmdSelect::CreateSelectParent(&d.doc, atoms, 0);
    // The three atoms share the parent A, so the list has one entry and not three. Here repeats
    // are dropped at creation, unlike in a list given directly to CmdSelect.
    EXPECT_EQ(parents->GetOivArray().size(), 1u);
    ASSERT_TRUE(parents->Do(&d.doc));
    EXPECT_TRUE(d["A"]->IsSelected());
}

TEST(Selection, NamesAndHints)
{
    EXPECT_STREQ(CmdSelect().GetName(), "Select");
    EXPECT_STREQ(CmdSelectAll().GetName(), "Select All");
    EXPECT_STREQ(CmdUnSelectAll().GetName(), "Un-Select All");
    EXPECT_STREQ(CmdToggleSelect().GetName(), "Select");
    // The hints are pinned as plain numbers, so a changed hint value shows up here.
    EXPECT_EQ(CmdSelect().GetUpdateHint(), 5);
    EXPECT_EQ(CmdToggleSelect().GetUpdateHint(), 1);
}

// These commands take no list and look at the selection when they run. An empty selection means
// something different to each: show does nothing, hide takes every object, and show only leaves
// nothing visible.
TEST(Visibility, StatelessFamilyActsOnWhatIsApplicable)
{
    {
        SCOPED_TRACE("show with nothing selected changes nothing");
        SmallDoc d;
        d["A"]->SetInvisible(true);
        const std::string before = Visible(d.doc);
        CmdShow show;
        // Do returns true although nothing changed, so its result does not tell whether any object
        // was shown.
        ASSERT_TRUE(show.Do(&d.doc));
        EXPECT_EQ(Visible(d.doc), before);
    }
    {
        SCOPED_TRACE("hide with nothing selected hides everything");
        SmallDoc d;
        CmdHide hide;
        ASSERT_TRUE(hide.Do(&d.doc));
        EXPECT_EQ(CountVisible(d.doc), 0);
    }
    {
        SCOPED_TRACE("show only with nothing selected hides everything and is not suitable");
        SmallDoc d;
        CmdShowOnly only;
        // Suitability does not guard Do: the command is reported as not suitable, yet running it
        // still works and hides everything.
        EXPECT_FALSE(only.IsSuitable(&d.doc));
        ASSERT_TRUE(only.Do(&d.doc));
        EXPECT_EQ(CountVisible(d.doc), 0);
    }
    {
        SCOPED_TRACE("show only the selection");
        SmallDoc d("B");
        CmdShowOnly only;
        EXPECT_TRUE(only.IsSuitable(&d.doc));
        ASSERT_TRUE(only.Do(&d.doc));
        EXPECT_FALSE(d["A"]->IsVisible());
        EXPECT_TRUE(d["B"]->IsVisible());
    }
}

TEST(Visibility, ToggleMarksHandledSubtrees)
{
    {
        // Hiding A already hides C1. Without the mark on A's subtree, C1's own turn would find it
        // hidden and show it again.
        SCOPED_TRACE("molecule then atom: the atom is skipped");
        SmallDoc d;
        OrdCollection listed;
        listed.Add(d["A"]);
        listed.Add(d["C1"]);
        CmdVisible toggle(listed, 1);
        ASSERT_TRUE(toggle.Do(&d.doc));
        EXPECT_FALSE(d["A"]->IsVisible());
        EXPECT_FALSE(d["C1"]->IsVisible());
    }
    {
        // C1 is hidden first, then A is still visible and hides its whole subtree. C1 must end up
        // hidden with the rest and not be flipped back.
        SCOPED_TRACE("atom then molecule: the molecule's new state wins");
        SmallDoc d;
        OrdCollection listed;
        listed.Add(d["C1"]);
        listed.Add(d["A"]);
        CmdVisible toggle(listed, 1);
        ASSERT_TRUE(toggle.Do(&d.doc));
        EXPECT_FALSE(d["A"]->IsVisible());
        EXPECT_FALSE(d["C1"]->IsVisible());
        EXPECT_FALSE(d["C2"]->IsVisible());
    }
}

TEST(Visibility, ShowOnlyListedKeepsAncestorsHidden)
{
    SmallDoc d;
    // With 0 as the second argument only the listed object is left visible. Showing C1 does not
    // show its parent, so A can be hidden while one of its atoms is visible.
    CmdVisible show(d["C1"], 0);
    ASSERT_TRUE(show.Do(&d.doc));
    EXPECT_TRUE(d["C1"]->IsVisible());
    EXPECT_FALSE(d["A"]->IsVisible());
    EXPECT_FALSE(d["C2"]->IsVisible());
}

TEST(Visibility, AllAndNone)
{
    SmallDoc d;
    CmdInVisibleAll none;
    ASSERT_TRUE(none.Do(&d.doc));
    EXPECT_EQ(CountVisible(d.doc), 0);
    // Show all is suitable only while something is hidden, so the answer changes once it has run.
    EXPECT_TRUE(CmdVisibleAll().IsSuitable(&d.doc));
    CmdVisibleAll all;
    ASSERT_TRUE(all.Do(&d.doc));
    EXPECT_EQ(CountVisible(d.doc), CountAll(d.doc));
    EXPECT_FALSE(CmdVisibleAll().IsSuitable(&d.doc));
    CmdHideAll hide;
    ASSERT_TRUE(hide.Do(&d.doc));
    EXPECT_EQ(CountVisible(d.doc), 0);
}

TEST(Visibility, TheListFilledAtTheFirstRunIsKeptForReplays)
{
    SmallDoc d("A");
    // The command starts without a list; its first run takes the objects from the selection and
    // keeps them.
    const std::unique_ptr<CmdInVisible> hide = CmdInVisible::CreateHide("");
    ASSERT_TRUE(hide->Do(&d.doc));
    EXPECT_FALSE(d["A"]->IsVisible());
    EXPECT_TRUE(d["B"]->IsVisible());
    // The copy is made after that run, so it carries the filled list: nine atoms, eight bonds and
    // the molecule itself make 18.
    const std::unique_ptr<Command> copy = hide->Copy();
    EXPECT_EQ(static_cast<const CmdInVisible&>(*copy).GetOivArray().size(), 18u); // A and its subtree
    // A replay after the selection moved acts on the same objects.
    d.doc.GetTreeRoot()->UnSelect(true);
    d["B"]->Select(true);
    // A is shown again so that the replay has something to hide. B is now the selected one, and it
    // stays visible because the copy does not read the selection.
    d["A"]->SetVisible(true);
    ASSERT_TRUE(copy->Do(&d.doc));
    EXPECT_FALSE(d["A"]->IsVisible());
    EXPECT_TRUE(d["B"]->IsVisible());
}

TEST(Visibility, TextFormsAndInvert)
{
    // The word is read without regard to case, and both "YES" and "Extend" switch extending on.
    EXPECT_EQ(CmdVisible::Create("YES")->GetExtend(), 1);
    EXPECT_EQ(CmdVisible::Create("Extend")->GetExtend(), 1);
    EXPECT_EQ(CmdVisible::Create("no")->GetExtend(), 0);
    EXPECT_EQ(CmdInVisible::CreateHide("")->GetExtend(), 1);
    SmallDoc d;
    // Inverting needs at least one hidden object, so a fully visible document is refused.
    EXPECT_FALSE(CmdVisible::IsInvertVisibilitySuitable(&d.doc));
    d["A"]->SetInvisible(true);
    EXPECT_TRUE(CmdVisible::IsInvertVisibilitySuitable(&d.doc));
    // The inversion is worked out from the visibility at creation, so A has to be hidden before
    // this call.
    const std::unique_ptr<CmdVisible> invert = CmdVisible::CreateInvertVisibility(&d.doc);
    ASSERT_TRUE(invert->Do(&d.doc));
    EXPECT_TRUE(d["C1"]->IsVisible()); // hidden atoms of A are shown
    EXPECT_FALSE(d["B"]->IsVisible());
    EXPECT_FALSE(d["B"]->GetChild(0)->IsVisible()); // B's shown atoms are hidden
}

// The commands that take a list and the stateless ones share names such as "Show" and "Hide", so a
// name does not identify the class. Their update hints do differ, 5 against 1.
TEST(Visibility, Names)
{
    EXPECT_STREQ(CmdVisible().GetName(), "Show");
    EXPECT_STREQ(CmdVisibleAll().GetName(), "Show All");
    EXPECT_STREQ(CmdInVisible().GetName(), "Hide");
    EXPECT_STREQ(CmdInVisibleAll().GetName(), "Hide All");
    EXPECT_STREQ(CmdHide().GetName(), "Hide");
    EXPECT_STREQ(CmdHideAll().GetName(), "Hide All");
    EXPECT_STREQ(CmdShow().GetName(), "Show");
    EXPECT_STREQ(CmdShowAll().GetName(), "Show All");
    EXPECT_STREQ(CmdShowOnly().GetName(), "Show Only");
    EXPECT_EQ(CmdVisible().GetUpdateHint(), 5);
    EXPECT_EQ(CmdHide().GetUpdateHint(), 1);
}

} // namespace
} // namespace commandtest

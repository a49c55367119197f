// TreeRoot: logical identifiers, whole-tree queries, named groups and the change broadcast;
// tree paths and copies.
#include "datamodel/object/Event.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/LogicalIdentifierList.h"
#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/SelectionQueryScope.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/tests/AtomTestTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Halcyne {
namespace {

using objtest::MakeLink;
using objtest::Placed;
using objtest::TestAtom;
using objtest::Tie;

// A root with molecule M (residues R1 with atoms A and B, R2 with atom C) and a tie A-C.
struct Document {
    // The root must stay the first member: the initialisers below pass &root to their
    // constructors, and members are built in the order of declaration. The raw pointers only
    // observe, since the tree owns its nodes. A test that deletes or moves a node must keep that
    // in mind.
    TreeRoot root;
    Placed* m = new Placed(&root, "M");
    Placed* r1 = new Placed(m, "R1");
    TestAtom* a = new TestAtom(r1, "A");
    TestAtom* b = new TestAtom(r1, "B");
    Placed* r2 = new Placed(m, "R2");
    TestAtom* c = new TestAtom(r2, "C");
    Tie* tie = new Tie(m, a, c);
};

// The root itself takes 1 and the nodes follow in order of construction. Deleting first also takes
// inner out of the table, and the next node gets 4, not the freed 2. Identifier 0 never names an
// object here.
TEST(LogicalIdentifiers, HandedOutInOrderAndNeverReused)
{
    TreeRoot root;
    EXPECT_EQ(root.GetLID(), 1u);
    Placed* first = new Placed(&root);
    EXPECT_EQ(first->GetLID(), 2u);
    Placed* inner = new Placed(first);
    EXPECT_EQ(inner->GetLID(), 3u);
    EXPECT_EQ(root.GetLogicalObject(2), first);
    delete first;
    EXPECT_EQ(root.GetLogicalObject(2), nullptr);
    EXPECT_EQ(root.GetLogicalObject(3), nullptr);
    EXPECT_EQ((new Placed(&root))->GetLID(), 4u);
    EXPECT_EQ(root.GetLogicalObject(0), nullptr);
}

TEST(LogicalIdentifiers, MovingChangesTheIdentifier)
{
    Document d;
    const LogicalIdentifier before = d.c->GetLID();
    // Even a move within the same tree takes the node out and enters it again, so code that keeps
    // an identifier across SetParent holds a stale one.
    d.c->SetParent(d.r1);
    EXPECT_NE(d.c->GetLID(), before);
    EXPECT_EQ(d.root.GetLogicalObject(d.c->GetLID()), d.c);

    // Saved before the second move, because GetLID afterwards answers for the other tree. The
    // first root must then have forgotten this entry.
    const LogicalIdentifier inFirst = d.c->GetLID();
    TreeRoot other;
    d.c->SetParent(&other);
    EXPECT_EQ(other.GetLogicalObject(d.c->GetLID()), d.c);
    EXPECT_EQ(d.root.GetLogicalObject(inFirst), nullptr);
}

TEST(LogicalIdentifiers, ListKeepsCopiesAndSkipsHeldIdentifiers)
{
    LogicalIdentifierList list;
    // Object id 0 is refused and uses up no identifier, so the next call still gets 1.
    EXPECT_EQ(list.AddObjectLid(0), 0u);
    EXPECT_EQ(list.AddObjectLid(50), 1u);
    // AddObjectLidCopy asks for a particular identifier. 7 is free, so it is granted and the
    // counter moves on to 8.
    EXPECT_EQ(list.AddObjectLidCopy(7, 60), 7u);
    EXPECT_EQ(list.GetNextLid(), 8u);
    // Asking again for the same object is harmless and returns 7 once more. A different object,
    // 61, finds 7 taken and gets the next free identifier, 8, so callers must use the returned
    // value and not the one they asked for.
    EXPECT_EQ(list.AddObjectLidCopy(7, 60), 7u);
    EXPECT_EQ(list.AddObjectLidCopy(7, 61), 8u);
    // Removal needs the matching object id. 99 does not hold 7, so the entry for 60 stays until
    // the second call names 60.
    list.RemoveObjectLid(7, 99);
    EXPECT_EQ(list.GetLogicalObject(7), 60u);
    list.RemoveObjectLid(7, 60);
    EXPECT_EQ(list.GetLogicalObject(7), 0u);
}

// LIDs from a file may lie anywhere: far ones, near ones that the table later covers in
// sequence, and removals of both keep every answer.
TEST(LogicalIdentifiers, ScatteredAndSequentialIdentifiersAnswerAlike)
{
    LogicalIdentifierList list;
    // The object ids run from 100 in this order: 4000000000 gets 100, 123456789 gets 101, 70000
    // gets 102, 9000 gets 103 and 0xFFFFFFFF gets 104. The lookups below depend on that order.
    const uint32_t far[] = {4000000000u, 123456789u, 70000u, 9000u, 0xFFFFFFFFu};
    uint32_t oid = 100;
    for (const uint32_t lid : far)
        EXPECT_EQ(list.AddObjectLidCopy(lid, oid++), lid);
    EXPECT_EQ(list.GetSize(), 5u);
    // Sequential LIDs grow the table over 9000 and 70000.
    for (uint32_t lid = 1; lid <= 40000; ++lid) {
        // 9000 already belongs to object 103. Asking for it with another object id would return a
        // different identifier and break the sequence.
        if (lid != 9000) {
            ASSERT_EQ(list.AddObjectLidCopy(lid, 1000 + lid), lid);
        }
    }
    EXPECT_EQ(list.GetLogicalObject(9000), 103u);
    EXPECT_EQ(list.GetLogicalObject(70000), 102u);
    EXPECT_EQ(list.GetLogicalObject(4000000000u), 100u);
    EXPECT_EQ(list.GetLogicalObject(0xFFFFFFFFu), 104u);
    // Sequential entries hold 1000 plus their identifier, so 20000 leads to 21000.
    EXPECT_EQ(list.GetLogicalObject(20000), 21000u);
    EXPECT_EQ(list.GetLogicalObject(40001), 0u);
    // Five scattered entries plus 40000 sequential ones, less the skipped 9000.
    EXPECT_EQ(list.GetSize(), 5u + 39999u);
    list.RemoveObjectLid(9000, 1); // another object's: kept
    EXPECT_EQ(list.GetLogicalObject(9000), 103u);
    list.RemoveObjectLid(9000, 103);
    list.RemoveObjectLid(123456789u, 101);
    list.RemoveObjectLid(20000, 21000);
    EXPECT_EQ(list.GetLogicalObject(9000), 0u);
    EXPECT_EQ(list.GetLogicalObject(123456789u), 0u);
    EXPECT_EQ(list.GetLogicalObject(20000), 0u);
    // Three removals took effect: 9000, 123456789 and 20000. The attempt with object id 1 changed
    // nothing and must not be counted.
    EXPECT_EQ(list.GetSize(), 5u + 39999u - 3u);
    // The counter wrapped after the largest LID and went on from the sequential ones.
    EXPECT_EQ(list.GetNextLid(), 40001u);
    // Clear has to drop both kinds of entry, hence one lookup of a far identifier and one of a
    // near one.
    list.Clear();
    EXPECT_EQ(list.GetSize(), 0u);
    EXPECT_EQ(list.GetLogicalObject(70000), 0u);
    EXPECT_EQ(list.GetLogicalObject(1), 0u);
}

// A second load after everything was removed: the counter stands far past the entries, and the
// entries said to come take their LIDs in sequence, every one answering, with or without the
// word; after them, a lone far LID scatters again.
TEST(LogicalIdentifiers, ExpectedEntriesAfterARemovalAnswerAsBefore)
{
    // The pass without ExpectEntries sets the baseline and the second pass must give the same
    // answers. The announcement may change how entries are stored, but never which identifiers are
    // handed out.
    for (const bool expect : {false, true}) {
        LogicalIdentifierList list;
        constexpr uint32_t kCount = 20000;
        for (uint32_t oid = 1; oid <= kCount; ++oid)
            ASSERT_EQ(list.AddObjectLid(oid), oid);
        // Removal does not turn the counter back. The list is empty now, yet the next identifier
        // is 20001, which is the state where WouldScatter answers true.
        for (uint32_t lid = 1; lid <= kCount; ++lid)
            list.RemoveObjectLid(lid, lid);
        EXPECT_EQ(list.GetSize(), 0u);
        EXPECT_TRUE(list.WouldScatter());
        if (expect)
            list.ExpectEntries(kCount);
        for (uint32_t k = 1; k <= kCount; ++k)
            ASSERT_EQ(list.AddObjectLid(100000 + k), kCount + k) << expect;
        // Withdraws the announcement, so the far identifier added below is not treated as one of
        // the expected entries.
        list.ExpectEntries(0);
        for (uint32_t k = 1; k <= kCount; ++k)
            ASSERT_EQ(list.GetLogicalObject(kCount + k), 100000 + k) << expect;
        EXPECT_EQ(list.GetLogicalObject(1), 0u);
        EXPECT_EQ(list.GetSize(), std::size_t{kCount});
        EXPECT_FALSE(list.WouldScatter());
        EXPECT_EQ(list.AddObjectLidCopy(3000000000u, 7), 3000000000u);
        EXPECT_EQ(list.GetLogicalObject(3000000000u), 7u);
        // Identifier 20005 belongs to object 100005. One far entry came and this one goes, so the
        // size is 20000 again.
        list.RemoveObjectLid(kCount + 5, 100005);
        EXPECT_EQ(list.GetLogicalObject(kCount + 5), 0u);
        EXPECT_EQ(list.GetSize(), std::size_t{kCount});
    }
}

TEST(TreeCopies, CopyKeepsShapeFlagsAndIdentifiersWithNewOids)
{
    Document d;
    // The flags are changed before copying, each on a different node, so that the copy can show it
    // took them over. Selecting R2 with true also selects C, which is what the copy is asked
    // about.
    d.r2->Select(true);
    d.b->SetHint(0);
    d.b->ClearHint(4);
    d.a->Deactivate();
    // TreeCopy returns a raw pointer to a tree without a parent, and the caller owns it.
    const std::unique_ptr<Object> copy(d.m->TreeCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(d.m->GetParent(), &d.root);
    ASSERT_EQ(copy->GetNumChildren(), 3);
    Object* r1 = copy->GetChild(0);
    Object* r2 = copy->GetChild(1);
    EXPECT_EQ(r1->GetLabel(), "R1");
    EXPECT_EQ(r1->GetChild(1)->GetHints(), d.b->GetHints());
    EXPECT_EQ(r1->GetChild(0)->GetDeactivationCount(), 1);
    EXPECT_TRUE(r2->GetChild(0)->IsSelected());
    EXPECT_NE(r1->GetOID(), d.r1->GetOID());
    // The copy may share identifiers with the original as long as it stands outside that tree.
    // Object ids are new at once.
    EXPECT_EQ(r1->GetLID(), d.r1->GetLID());
    EXPECT_EQ(r1->GetNumRegistrations(), 0);
    // The tie's ends lie in the copy.
    auto* tie = dynamic_cast<Tie*>(copy->GetChild(2));
    ASSERT_NE(tie, nullptr);
    EXPECT_EQ(tie->first, r1->GetChild(0));
    EXPECT_EQ(tie->second, r2->GetChild(0));
}

TEST(TreeCopies, TiesThatLeaveTheSubtreeStayBehind)
{
    Document d;
    // R1 now holds A, B and this tie. C lies outside R1, so a copied tie would have no copied end
    // to point to; it is left out and the copy has two children.
    new Tie(d.r1, d.a, d.c); // its ends lie in R1 and R2
    const std::unique_ptr<Object> copy(d.r1->TreeCopy());
    EXPECT_EQ(copy->GetNumChildren(), 2);
    EXPECT_EQ(d.r1->GetNumChildren(), 3);
}

// Copies another, separate node inside the running copy.
class Nester : public Object {
public:
    Nester(Object* parent, Object* elsewhere) : Object(parent), m_elsewhere(elsewhere) {}
    // Uses the implicit copy constructor, so the copy points to the same m_elsewhere. Neither of
    // them owns it.
    std::unique_ptr<Base> ShallowCopy() const override { return std::unique_ptr<Base>(new Nester(*this)); }
    void DeepenShallowCopy() override
    {
        Object::DeepenShallowCopy();
        // Remembers the root of the running copy, starts and discards a second copy, then checks
        // that the first root is back. The null test matters: with no copy running, both values
        // would be null and compare equal.
        const TreeNode* outer = GetCopyRoot();
        delete m_elsewhere->TreeCopy();
        restored = GetCopyRoot() == outer && outer != nullptr;
    }
    Object* m_elsewhere;
    // Set on the copied node, not on the original, so the test has to read it from the copy.
    bool restored = false;
};

TEST(TreeCopies, ACopyInsideACopyRestoresTheOuterRoot)
{
    Placed elsewhere(nullptr);
    new Placed(&elsewhere);
    // The nester comes before the tie, whose copy needs the outer copy root.
    TreeRoot root;
    Placed* m = new Placed(&root, "M");
    // Child order matters here. The nester is deepened first, and if its inner copy lost the outer
    // root, the tie after it could not find its ends in the copy and the count of four would fail.
    new Nester(m, &elsewhere);
    TestAtom* a = new TestAtom(m, "A");
    TestAtom* c = new TestAtom(m, "C");
    new Tie(m, a, c);
    const std::unique_ptr<Object> copy(root.TreeCopy());
    ASSERT_EQ(copy->GetChild(0)->GetNumChildren(), 4);
    EXPECT_TRUE(static_cast<Nester*>(copy->GetChild(0)->GetChild(0))->restored);
    // With no copy running the shared copy root must be null again, or a later copy would start
    // from a stale one.
    EXPECT_EQ(TreeNode::GetCopyRoot(), nullptr);
}

TEST(TreeCopies, CheckpointCopyResolvesEveryIdentifierToTheCopy)
{
    Document d;
    const std::unique_ptr<Object> copy(d.root.TreeCopy());
    auto* root = dynamic_cast<TreeRoot*>(copy.get());
    ASSERT_NE(root, nullptr);
    // A molecule, two atoms and a tie stand for the different depths and kinds of node. Each
    // identifier must lead to a node of the copy with the same label, never back to the original.
    for (Object* original : {static_cast<Object*>(d.m), static_cast<Object*>(d.a), static_cast<Object*>(d.c),
                             static_cast<Object*>(d.tie)}) {
        Object* found = root->GetLogicalObject(original->GetLID());
        ASSERT_NE(found, nullptr);
        EXPECT_NE(found, original);
        EXPECT_EQ(found->GetLabel(), original->GetLabel());
        EXPECT_EQ(found->GetRoot(), root);
    }
    // The counter goes on: a new object of the copy takes a fresh identifier.
    Placed* fresh = new Placed(root);
    EXPECT_EQ(d.root.GetLogicalObject(fresh->GetLID()), nullptr);
    // The copied counter must not fall behind the original's, or the new node could take an
    // identifier that already names something in the original.
    EXPECT_GE(fresh->GetLID(), d.root.GetLidList().GetNextLid());
}

TEST(TreeCopies, CopiedSubtreeInsertedIntoItsTreeGetsNewIdentifiers)
{
    Document d;
    // Held as a raw pointer because SetParent below hands the copy to the tree, which then deletes
    // it.
    Object* copy = d.r1->TreeCopy();
    const LogicalIdentifier old = copy->GetLID();
    EXPECT_EQ(old, d.r1->GetLID());
    // On insertion the copy's identifier collides with the one R1 still holds. The newcomer has to
    // give way, so that references to R1 stay valid.
    copy->SetParent(d.m);
    EXPECT_NE(copy->GetLID(), old);
    EXPECT_EQ(d.root.GetLogicalObject(copy->GetLID()), copy);
    EXPECT_EQ(d.root.GetLogicalObject(old), d.r1);
}

TEST(TreePaths, InvariantsAndPositions)
{
    TreeRoot root;
    Object* first = new Placed(&root);
    Object* fourth = nullptr;
    for (int i = 0; i < 4; ++i)
        fourth = new Placed(first);
    Object* thirteenth = nullptr;
    for (int i = 0; i < 13; ++i)
        thirteenth = new Placed(fourth);
    EXPECT_EQ(root.GetInvariant(), "/");
    // Each number is a position among siblings, counted from 0: first child of the root, its
    // fourth child, then the thirteenth child of that.
    EXPECT_EQ(thirteenth->GetInvariant(), "/0/3/12/");
    EXPECT_EQ(root.FindInvariant("/0/3/12/"), thirteenth);
    EXPECT_EQ(root.FindInvariant("/"), &root);
    EXPECT_EQ(root.FindInvariant(""), nullptr);
    EXPECT_EQ(root.FindInvariant("/7/"), nullptr);
    EXPECT_EQ(root.FindInvariant("/-1/"), nullptr);
    // Leading zeros are accepted, while a number too large for an integer gives null instead of
    // wrapping round to some valid position.
    EXPECT_EQ(root.FindInvariant("/0/000000000003/"), fourth);
    EXPECT_EQ(root.FindInvariant("/0/99999999999999999999/"), nullptr);
    EXPECT_EQ(root.FindInvariant("/x/"), nullptr);
    // Asking ahead for a path reads only nodes it reaches, whatever the path (the sanitizers
    // watch the reads) and changes nothing.
    for (const char* path : {"/0/3/12/", "/", "", "/7/", "/-1/", "/0/3/99/", "/0/3/12/0/", "/0/99999999999999999999/", "/x/"})
        for (int stage : {-1, 0, 1, 2, 3})
            root.PrefetchInvariant(path, stage);
    EXPECT_EQ(root.FindInvariant("/0/3/12/"), thirteenth);

    // The leftover -5 shows that GetTreePosition clears the vector before filling it. With false
    // the positions run from the node up to the root, with true from the root down; the return
    // value is the depth, 0 for the root itself.
    std::vector<int> positions(1, -5);
    EXPECT_EQ(thirteenth->GetTreePosition(positions, false), 3);
    EXPECT_EQ(positions, (std::vector<int>{12, 3, 0}));
    EXPECT_EQ(thirteenth->GetTreePosition(positions, true), 3);
    EXPECT_EQ(positions, (std::vector<int>{0, 3, 12}));
    EXPECT_EQ(root.GetTreePosition(positions, false), 0);
}

TEST(TreePaths, PathsDeeperThanSixteenLevelsRoundTrip)
{
    TreeRoot root;
    Object* node = &root;
    std::string expected = "/";
    // The path grows by one "1/" per level, so depth 3 reads "/1/1/1/". Both directions are
    // checked at every depth, which shows the first level at which a path fails.
    for (int depth = 1; depth <= 40; ++depth) {
        new Placed(node); // a sibling first, so that every position is 1
        node = new Placed(node);
        expected += "1/";
        ASSERT_EQ(node->GetInvariant(), expected) << depth;
        ASSERT_EQ(root.FindInvariant(expected), node) << depth;
    }
}

// Inside a query scope the selection queries answer as outside it, for a tree with nothing,
// one atom, one residue, or everything selected.
TEST(TreeRootQueries, QueryScopeAnswersAsTheWalks)
{
    const std::vector<std::function<void(Document&)>> selections = {
        [](Document&) {},
        [](Document& d) { d.c->Select(false); },
        [](Document& d) { d.r1->Select(true); },
        [](Document& d) { d.root.Select(true); },
    };
    for (std::size_t i = 0; i < selections.size(); ++i) {
        // A new document for each case, so that no selection carries over to the next.
        Document d;
        selections[i](d);
        struct Answers {
            bool any, anyAtom;
            int all, top, atoms, set;
            bool operator==(const Answers&) const = default;
        };
        // Runs every query kind on the current selection, so that the answers can be compared as
        // one value.
        const auto ask = [&d] {
            OrdCollection set;
            d.root.GetSelectionSet(set, Atom::classType, TreeRoot::AllObjects);
            return Answers{d.root.IsAnySelected(),
                           d.root.IsAnySelected(FilterType(Atom::classType)),
                           d.root.GetNumSelected(TreeRoot::AllObjects),
                           d.root.GetNumSelected(TreeRoot::TopObjects),
                           d.root.GetNumSelected(Atom::classType, TreeRoot::AllObjects),
                           set.GetSize()};
        };
        const Answers outside = ask();
        // Opened only after the plain answers are taken. Asking twice inside it also catches an
        // answer that changes once the scope has been used.
        SelectionQueryScope scope(d.root);
        EXPECT_TRUE(ask() == outside) << i;
        EXPECT_TRUE(ask() == outside) << i << " asked again";
    }
}

TEST(TreeRootQueries, SelectionKinds)
{
    Document d;
    d.m->Select(true);
    // M, R1, A, B, R2, C and the tie make seven. Only M counts as a top object, since the others
    // lie below a selected node.
    EXPECT_EQ(d.root.GetNumSelected(TreeRoot::AllObjects), 7);
    EXPECT_EQ(d.root.GetNumSelected(TreeRoot::TopObjects), 1);
    EXPECT_EQ(d.root.GetNumSelected(Atom::classType, TreeRoot::AllObjects), 3);
    EXPECT_TRUE(d.root.IsAnySelected());
    // The entry 99 must be gone afterwards: the size is 7, not 8, and M comes first.
    OIDArray oids{99};
    d.root.GetSelectionSetOIDArray(oids);
    EXPECT_EQ(oids.size(), 7u);
    EXPECT_EQ(oids[0], d.m->GetOID());

    // The qualified name calls TreeNode's own UnSelect, and true takes it through the whole
    // subtree. Without this clean start, the nodes selected above would be missing from the
    // unselected set.
    d.root.TreeNode::UnSelect(true);
    d.a->Select(false);
    OrdCollection unselected;
    // Naming the Atom type does not narrow the result to atoms: M, R1, R2 and the tie are counted
    // along with B and C.
    d.root.GetUnselectedSet(unselected, ClassTypeArray{Atom::classType}, TreeRoot::AllObjects);
    EXPECT_EQ(unselected.GetSize(), 6); // everything but A
}

TEST(TreeRootQueries, ApplicableObjects)
{
    Document d;
    d.b->SetInvisible(false);
    OrdCollection visible;
    // With nothing selected the visible objects apply: seven below the root, less the hidden B.
    EXPECT_EQ(d.root.GetApplicableObjects(visible), 6);
    EXPECT_FALSE(FilterLabel("\"B\"")(visible.FindChild(FilterLabel("\"B\""))));

    // Once something is selected, the selection decides instead, and B counts although it is
    // invisible.
    d.b->Select(false);
    OrdCollection selected;
    EXPECT_EQ(d.root.GetApplicableObjects(selected), 1);
    OrdCollection atoms;
    EXPECT_EQ(d.root.GetApplicableObjects(atoms, Atom::classType), 0);
    // GetFirstOneOf returns A, which is not selected, so it is not bound to the selection.
    // CheckForObjects below accepts atoms, B being selected, but not A by its label.
    EXPECT_EQ(d.root.GetFirstOneOf(FilterType(Atom::classType)), d.a);
    EXPECT_TRUE(d.root.CheckForObjects(FilterType(Atom::classType)));
    EXPECT_FALSE(d.root.CheckForObjects(FilterLabel("\"A\"")));
}

TEST(TreeRootQueries, WholeTreeSelectionAndVisibility)
{
    Document d;
    // On the root, even false reaches the whole tree, while the root's own flag stays as it was.
    // The visibility calls follow the same rule, so the root remains hidden after
    // SetVisible(false).
    d.root.Select(false);
    EXPECT_TRUE(d.c->IsSelected());
    EXPECT_FALSE(d.root.IsSelected());
    d.root.SetInvisible(true);
    d.root.SetVisible(false);
    EXPECT_TRUE(d.c->IsVisible());
    EXPECT_FALSE(d.root.IsVisible());
}

TEST(TreeRootQueries, ClassesPresent)
{
    Document d;
    ClassNameArray names;
    d.root.GetClassNames(names, false);
    // Each class appears once, although the tree has three atoms, and the root's class is left
    // out. With true, as below, the root's class comes first.
    EXPECT_EQ(names, (ClassNameArray{"XXGeometric3d", "XXAtom3d", "XXObject"}));
    ClassTypeArray types;
    d.root.GetClasses(types, true);
    EXPECT_EQ(types.front(), TreeRoot::classType);
    d.c->Select(false);
    ClassNameArray common;
    d.root.GetSelectedCommonClassNames(common);
    EXPECT_EQ(common, ClassNameArray{"Atom"});
}

TEST(TreeRootGroups, CreateAndFind)
{
    Document d;
    d.a->Select(false);
    d.c->Select(false);
    // The group is filled from the current selection, here A and C.
    NamedCollection* first = d.root.CreateNamedCollection("site");
    EXPECT_EQ(first->GetSize(), 2);
    EXPECT_EQ(first->GetParent(), &d.root);
    // A name already in use is accepted and makes a second, separate group. Lookup returns the
    // earlier one and respects case.
    NamedCollection* second = d.root.CreateNamedCollection("site");
    EXPECT_EQ(d.root.FindNamedCollection("site"), first);
    EXPECT_EQ(d.root.FindNamedCollection("Site"), nullptr);
    // Deleting a member takes it out of the group, so the group is not left with a dangling
    // pointer.
    delete d.a;
    EXPECT_EQ(second->GetSize(), 1);
}

// The handler is a plain function without a test object, so it reports through this variable. -1
// means that nothing was heard.
int broadcastHint = -1;
void HearBroadcast(Event& e)
{
    broadcastHint = *static_cast<int*>(e.GetExtraData());
}

TEST(TreeRootBroadcast, ReachesRootRegistrationsWhateverTheSwitch)
{
    TreeRoot root;
    root.RegisterEvent(TreeRoot::classType, TreeRoot::ChangeBroadcast, &HearBroadcast, false, nullptr, nullptr);
    // The switch is static and so shared by every tree. It has to be turned on again, or later
    // tests in the same process would run without events.
    TreeNode::SetEventNotify(false);
    root.BroadcastChange(4);
    TreeNode::SetEventNotify(true);
    EXPECT_EQ(broadcastHint, 4);
}

} // namespace
} // namespace Halcyne

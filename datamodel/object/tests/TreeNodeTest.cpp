// Tree structure, flags and the delivery of change events.
#include "datamodel/object/TreeNode.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/object/tests/TestClasses.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Halcyne {
namespace {

using Testing::TestTree;

// A class level with event codes of its own, made the way bonds, monitors and objects make
// theirs: its own mask, the mask operations for its type, its own test and DoNotify.
class EventLevel : public TreeNode {
    HALCYNE_DECLARE_CLASS(EventLevel)
public:
    EventLevel() = default;
    explicit EventLevel(TreeNode* parent) : TreeNode(parent) {}

    // The codes are single bits that fit the eight-bit m_levelMask, so both can be held together:
    // 2 | 16 gives 18.
    enum : unsigned short { Renamed = 2, Recoloured = 16 };

    // Keeps bits of this class in m_levelMask and hands bits of other types to the base, so equal
    // numbers at different levels cannot be confused. With the mask at 16, adding Renamed gives
    // 18.
    void SetEventMask(unsigned type, unsigned short bits) override
    {
        if (type == classType)
            m_levelMask = static_cast<uint8_t>(m_levelMask | bits);
        else
            TreeNode::SetEventMask(type, bits);
    }
    // Mirrors SetEventMask. The type is tested before the mask, so bits meant for another level
    // leave m_levelMask alone; taking Renamed from 18 leaves 16.
    void UnsetEventMask(unsigned type, unsigned short bits) override
    {
        if (type != classType)
            TreeNode::UnsetEventMask(type, bits);
        else if ((m_levelMask & bits) != 0)
            m_levelMask = static_cast<uint8_t>(m_levelMask & ~bits);
    }
    // Both levels have to be cleared. Without the base call the tree-node mask would keep its
    // bits, which ClassLevelsKeepTheirOwnMasks checks on a node registered at both levels.
    void ClearEventMask() override
    {
        m_levelMask = 0;
        TreeNode::ClearEventMask();
    }
    // True when at least one of the given bits is set at this level, not when all are: with the
    // mask at 16, asking for 18 still answers true.
    bool IsEventMaskSet(unsigned type, unsigned short bits) const
    {
        if (type == classType)
            return (m_levelMask & bits) != 0;
        return TreeNode::IsEventMaskSet(type, bits);
    }
    // The mask is tested here, where m_levelMask can be read, and the answer is passed on as a
    // flag. DoNotifyFor is called even when the flag is false, so the decision about an unheard
    // event is left to it.
    void DoNotify(unsigned type, unsigned short code, const char* attribute, void* data)
    {
        DoNotifyFor(IsEventMaskSet(type, code), type, code, attribute, data);
    }
    // Raises Renamed and changes nothing in the node. The attribute is what registrations narrowed
    // to a text are compared with; null stands for no particular attribute.
    void Rename(const char* attribute) { DoNotify(classType, Renamed, attribute, nullptr); }
    uint8_t LevelMask() const { return m_levelMask; }

private:
    uint8_t m_levelMask = 0;
};

HALCYNE_IMPLEMENT_CLASS(EventLevel, TreeNode)

// What callbacks saw: one line per delivery.
struct Delivery {
    unsigned classType;
    unsigned short eventType;
    // For comparing addresses only. After a NodeDeleted delivery the node is gone, so tests must
    // not follow this pointer.
    TreeNode* node;
    const Base* classInstance;
    void* extra;
    // A copy of the text, so a test can read it after the event has ended.
    std::string attribute;
};

// A test registers Hear together with the address of a Recorder, which comes back through GetData.
// The Recorder must therefore stay in place and outlive the last event it is registered for,
// including those a tree raises while it is destroyed.
struct Recorder {
    std::vector<Delivery> seen;
    static void Hear(Event& e)
    {
        auto* self = static_cast<Recorder*>(e.GetData());
        // A null attribute is replaced by "(none)", because a std::string cannot be built from a
        // null pointer.
        self->seen.push_back({e.GetClassType(), e.GetEventType(), e.GetTreeNode(false), e.GetClassInstance(),
                              e.GetExtraData(), e.GetAttribute() != nullptr ? e.GetAttribute() : "(none)"});
    }
    // Compares whole codes and does not test bits, so a delivery counts for exactly one code.
    int Count(unsigned short code) const
    {
        int n = 0;
        for (const auto& d : seen)
            n += d.eventType == code ? 1 : 0;
        return n;
    }
};

// A molecule with three atoms under a root.
struct SmallTree {
    // Only the root is held by a smart pointer; the other nodes belong to their parents and go
    // with it. The members are initialised in declaration order, so root, molecule and atoms must
    // stay in this order.
    std::unique_ptr<TestTree> root = std::make_unique<TestTree>();
    TestTree* molecule = new TestTree(root.get());
    // A braced list is evaluated from left to right, so atoms[i] starts as child i of the
    // molecule.
    TestTree* atoms[3] = {new TestTree(molecule), new TestTree(molecule), new TestTree(molecule)};
};

constexpr unsigned short Selection = TreeNode::SelectionChanged;

TEST(TreeNodes, ChildrenOrderIndicesAndAncestors)
{
    SmallTree t;
    EXPECT_EQ(t.molecule->GetNumChildren(), 3);
    EXPECT_EQ(t.atoms[2]->GetIndex(), 2);
    EXPECT_EQ(t.molecule->FindChildIndex(t.atoms[1]), 1);
    // The index is -1 for a node that is not a child, and likewise for a node without a parent.
    EXPECT_EQ(t.molecule->FindChildIndex(t.root.get()), -1);
    EXPECT_EQ(t.root->GetIndex(), -1);
    EXPECT_EQ(t.atoms[0]->GetRoot(), t.root.get());
    EXPECT_EQ(t.molecule->GetChild(3), nullptr);
    EXPECT_EQ(t.molecule->GetChild(-1), nullptr);
    // The molecule and its three atoms make 4; the root does not count itself. In the same way an
    // atom has 2 ancestors, the molecule and the root.
    EXPECT_EQ(t.root->GetNumDescendents(), 4);
    EXPECT_EQ(t.atoms[0]->GetNumAncestors(), 2);
    EXPECT_EQ(t.atoms[0]->FindCommonAncestor(t.atoms[2]), t.molecule);
    // A node counts as its own ancestor here: an atom and its molecule meet in the molecule, and
    // an atom meets itself in itself. Nodes of separate trees give null.
    EXPECT_EQ(t.atoms[0]->FindCommonAncestor(t.molecule), t.molecule);
    EXPECT_EQ(t.atoms[0]->FindCommonAncestor(t.atoms[0]), t.atoms[0]);
    TestTree stranger;
    EXPECT_EQ(t.atoms[0]->FindCommonAncestor(&stranger), nullptr);
    EXPECT_TRUE(t.root->HasDescendent(t.atoms[1]));
    EXPECT_TRUE(t.atoms[1]->HasAncestor(t.root.get()));
    EXPECT_TRUE(t.root->HasDescendent(TestTree::classType));
    // HasChild looks one level down: the atom is a descendant of the root but a child of the
    // molecule.
    EXPECT_FALSE(t.root->HasChild(static_cast<const TreeNode*>(t.atoms[0])));

    // Moving a child within its parent, and to another parent.
    t.atoms[2]->SetParentAt(t.molecule, 0);
    // The order is now atoms 2, 0, 1: putting the last atom in front moves the others back by one.
    EXPECT_EQ(t.molecule->GetChild(0), t.atoms[2]);
    EXPECT_EQ(t.atoms[0]->GetIndex(), 1);
    // SetParent appends, so the atom lands behind the molecule at index 1 of the root, and the
    // molecule keeps atoms 2 and 1.
    t.atoms[0]->SetParent(t.root.get());
    EXPECT_EQ(t.root->GetNumChildren(), 2);
    EXPECT_EQ(t.atoms[0]->GetIndex(), 1);
    EXPECT_EQ(t.molecule->GetNumChildren(), 2);
}

// Moving all children at once gives what SetParent on each, front first, gives: the same order
// and places, and the same events in the same order on both sides.
TEST(TreeNodes, MovingAllChildrenMatchesMovingEachInTurn)
{
    // One complete setup, built twice below, so that two ways of moving the same children can be
    // compared from equal starting points.
    struct Side {
        // Before the trees, so that they outlive the events of the trees' destruction.
        Recorder heardFrom, heardTo;
        std::unique_ptr<TestTree> from = std::make_unique<TestTree>();
        std::unique_ptr<TestTree> to = std::make_unique<TestTree>();
        std::vector<TreeNode*> children;
        Side()
        {
            // The target already has a child, so the moved ones must be appended: child i is
            // expected at index i + 1.
            new TestTree(to.get());
            for (int i = 0; i < 5; ++i) {
                children.push_back(new TestTree(from.get()));
                new TestTree(children.back()); // a subtree goes along
            }
            const unsigned short codes[] = {TreeNode::ParentChanged, TreeNode::ChildrenChanged, Selection};
            // One registration per code, since an or-ed code would match neither event. They are
            // made after the trees are built, which keeps the events of the setup out of the
            // recordings.
            for (const unsigned short code : codes) {
                from->RegisterEvent(TreeNode::classType, code, &Recorder::Hear, true, &heardFrom, nullptr);
                to->RegisterEvent(TreeNode::classType, code, &Recorder::Hear, true, &heardTo, nullptr);
            }
        }
        // Each delivery as its code and the place of its node among the moved ones (-1: a root).
        std::vector<std::pair<int, int>> Trace(const Recorder& r) const
        {
            // The two sides hold different nodes, so addresses cannot be compared. A place can: an
            // event of the third child becomes (code, 2) on both sides.
            std::vector<std::pair<int, int>> trace;
            for (const Delivery& d : r.seen) {
                const auto at = std::find(children.begin(), children.end(), d.node);
                trace.emplace_back(d.eventType, at == children.end() ? -1 : static_cast<int>(at - children.begin()));
            }
            return trace;
        }
    };
    Side oneByOne, together;
    // The front child is taken until none is left. Counting an index up instead would skip
    // children, because the list closes up after each move.
    while (oneByOne.from->GetNumChildren() > 0) {
        TreeNode* child = oneByOne.from->GetChild(0);
        child->SetParent(oneByOne.to.get());
        child->Select(true);
    }
    // The callback does what the loop above does after each SetParent. Since Selection is recorded
    // too, the traces agree only if it runs at the same point between the moves.
    together.from->MoveChildrenTo(together.to.get(), [](TreeNode* child) { child->Select(true); });

    EXPECT_EQ(together.from->GetNumChildren(), 0);
    ASSERT_EQ(together.to->GetNumChildren(), 6);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(together.to->GetChild(i + 1), together.children[static_cast<std::size_t>(i)]);
        EXPECT_EQ(together.children[static_cast<std::size_t>(i)]->GetIndex(), i + 1);
        EXPECT_EQ(together.children[static_cast<std::size_t>(i)]->GetNumChildren(), 1);
    }
    // Two empty traces would compare equal, so make sure something was heard.
    EXPECT_FALSE(together.heardTo.seen.empty());
    EXPECT_EQ(together.Trace(together.heardFrom), oneByOne.Trace(oneByOne.heardFrom));
    EXPECT_EQ(together.Trace(together.heardTo), oneByOne.Trace(oneByOne.heardTo));

    // Into a node of its own subtree nothing moves, and the children keep their order.
    Side inward;
    // The target lies below children[2]. The other four could be moved there without making a
    // cycle, but the expected result is that the whole move is refused and not carried out in
    // part.
    TreeNode* below = inward.children[2]->GetChild(0);
    inward.from->MoveChildrenTo(below);
    ASSERT_EQ(inward.from->GetNumChildren(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(inward.from->GetChild(i), inward.children[static_cast<std::size_t>(i)]);
}

TEST(TreeNodes, ANodeCannotBecomeItsOwnAncestor)
{
    SmallTree t;
    // Two forms of a cycle: a parent that is the node's own child, and the node itself. Both calls
    // leave the tree as it was and report nothing.
    t.molecule->SetParent(t.atoms[0]);
    t.molecule->SetParentAt(t.molecule, 0);
    EXPECT_EQ(t.molecule->GetParent(), t.root.get());
    EXPECT_EQ(t.atoms[0]->GetNumChildren(), 0);
}

TEST(TreeNodes, DetachedNodeBelongsToTheCaller)
{
    SmallTree t;
    // Detaching takes the atom out of the tree's ownership, so from here on it has to be deleted
    // by its holder; hence the unique_ptr. The atom behind it moves up from index 2 to 1.
    t.atoms[1]->SetParent(nullptr);
    std::unique_ptr<TestTree> detached(t.atoms[1]);
    EXPECT_EQ(detached->GetParent(), nullptr);
    EXPECT_EQ(t.molecule->GetNumChildren(), 2);
    EXPECT_EQ(t.atoms[2]->GetIndex(), 1);
}

TEST(TreeNodes, DestructionDeletesTheSubtreeLastChildFirstAndRaisesEvents)
{
    Recorder r; // outlives the tree, which reports its own deletion too
    auto root = std::make_unique<TestTree>();
    auto* molecule = new TestTree(root.get());
    // Registered on the root before a, b and bChild exist, so this also relies on nodes made later
    // below a tree registration being heard.
    root->RegisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &Recorder::Hear, true, &r, nullptr);
    auto* a = new TestTree(molecule);
    auto* b = new TestTree(molecule);
    auto* bChild = new TestTree(b);
    // The ids must be read now, as the nodes cannot be asked after the delete. They show later
    // that the objects can no longer be looked up.
    const uint32_t oids[] = {a->GetOID(), b->GetOID(), bChild->GetOID()};
    delete molecule;
    ASSERT_EQ(r.seen.size(), 4u);
    // The last child goes first, and each node after its own children: bChild, then b, then a, and
    // the molecule at the end.
    EXPECT_EQ(r.seen[0].node, bChild);
    EXPECT_EQ(r.seen[1].node, b);
    EXPECT_EQ(r.seen[2].node, a);
    EXPECT_EQ(r.seen[3].node, molecule);
    for (const uint32_t oid : oids)
        EXPECT_EQ(Base::GetObject(oid), nullptr);
    EXPECT_EQ(root->GetNumChildren(), 0);
}

TEST(TreeNodes, AVeryDeepTreeIsDestroyedWithoutRecursion)
{
    auto root = std::make_unique<TestTree>();
    TreeNode* tip = root.get();
    // A single chain, so the depth equals the number of nodes added, and the tip counts 5000
    // ancestors, root included.
    for (int i = 0; i < 5000; ++i)
        tip = new TestTree(tip);
    EXPECT_EQ(tip->GetNumAncestors(), 5000);
    // Destroyed explicitly, inside the test body. Running out of stack here would end the process,
    // not fail an expectation.
    root.reset();
}

// WalkBelow against a recursive walk over random trees with deep spines (the walk keeps its
// first levels on the stack and the rest on the heap): the same nodes in the same order,
// pruned subtrees left out, and a stop at the node asked for.
void RecursiveWalk(TreeNode* node, const std::vector<TreeNode*>& pruned, std::vector<TreeNode*>& out)
{
    // The start node is not listed, as WalkBelow does not visit it either. A pruned child is
    // listed itself; only what lies below it is left out.
    for (int i = 0; i < node->GetNumChildren(); ++i) {
        TreeNode* child = node->GetChild(i);
        out.push_back(child);
        if (std::find(pruned.begin(), pruned.end(), child) == pruned.end())
            RecursiveWalk(child, pruned, out);
    }
}

TEST(TreeNodes, WalkBelowVisitsParentsBeforeChildrenAtAnyDepth)
{
    // A fixed seed gives the same trees on each run, so a failing depth can be reproduced.
    std::mt19937 random(11);
    for (const int depth : {1, 15, 16, 17, 40, 300}) {
        auto root = std::make_unique<TestTree>();
        std::vector<TreeNode*> nodes{root.get()};
        TreeNode* tip = root.get();
        // The spine guarantees a depth of at least this many levels; the random nodes added next
        // can hang from its tip and go deeper.
        for (int i = 0; i < depth; ++i) {
            tip = new TestTree(tip);
            nodes.push_back(tip);
        }
        // Each new node joins the candidates, so later ones can become its children and the
        // branches grow to different depths.
        for (int i = 0; i < 200; ++i)
            nodes.push_back(new TestTree(nodes[random() % nodes.size()]));
        std::vector<TreeNode*> pruned;
        // Index 0 is the root, which the walk does not hand to the visitor, so picks start at 1:
        // with 202 nodes they run from 1 to 201. The same node may be picked twice without effect.
        for (int i = 0; i < 5; ++i)
            pruned.push_back(nodes[1 + random() % (nodes.size() - 1)]);

        std::vector<TreeNode*> expected, walked;
        RecursiveWalk(root.get(), pruned, expected);
        // Null means the walk came to its end without a Stop; pruning does not count as stopping.
        EXPECT_EQ(WalkBelow(*static_cast<const TreeNode*>(root.get()), [&](TreeNode* node) {
                      walked.push_back(node);
                      const bool prune = std::find(pruned.begin(), pruned.end(), node) != pruned.end();
                      return prune ? WalkStep::Prune : WalkStep::Descend;
                  }),
                  nullptr);
        ASSERT_EQ(walked, expected) << depth;

        // Taken from the pruned list, which holds at least the root's first child. The next walk
        // does not prune, so it is sure to come to this node as well.
        const TreeNode* stopAt = expected[expected.size() / 2];
        std::size_t visits = 0;
        EXPECT_EQ(WalkBelow(*static_cast<const TreeNode*>(root.get()), [&](TreeNode* node) {
                      ++visits;
                      return node == stopAt ? WalkStep::Stop : WalkStep::Descend;
                  }),
                  stopAt);
        std::vector<TreeNode*> all;
        RecursiveWalk(root.get(), {}, all);
        // The stop must come at once: if the node is at index 7 of the full walk, exactly 8 visits
        // are made, its own included.
        EXPECT_EQ(visits, static_cast<std::size_t>(std::find(all.begin(), all.end(), stopAt) - all.begin()) + 1);
    }
}

TEST(TreeNodes, SelectionRules)
{
    {
        SmallTree t;
        // With false only the molecule is marked. Select(true) then finds it selected and goes no
        // further, whereas SetSelect(true) carries the state down regardless.
        t.molecule->Select(false);
        t.molecule->Select(true); // already selected: nothing changes below
        EXPECT_FALSE(t.atoms[0]->IsSelected());
        t.molecule->SetSelect(true);
        EXPECT_TRUE(t.atoms[0]->IsSelected() && t.atoms[2]->IsSelected());
        // Taking one atom out also unselects the molecule above it, while the sibling atoms keep
        // their marks.
        t.atoms[1]->UnSelect(false);
        EXPECT_FALSE(t.atoms[1]->IsSelected());
        EXPECT_FALSE(t.molecule->IsSelected());
        EXPECT_TRUE(t.atoms[0]->IsSelected() && t.atoms[2]->IsSelected());
    }
    {
        SmallTree t;
        for (auto* atom : t.atoms)
            atom->Select(false);
        // Works upwards from the leaves: the three selected atoms select the molecule, and the
        // molecule, as the root's one child, selects the root.
        t.root->SelectIfChildrenSelected();
        EXPECT_TRUE(t.molecule->IsSelected());
        EXPECT_TRUE(t.root->IsSelected());
        // Having no children does not count as having all children selected.
        TestTree childless;
        childless.SelectIfChildrenSelected();
        EXPECT_FALSE(childless.IsSelected());
    }
    {
        SmallTree t;
        t.atoms[0]->Select(false);
        auto* late = new TestTree(t.molecule);
        EXPECT_FALSE(late->IsSelected());
        // An inactive node reports itself unselected, but its mark is kept: it shows again after
        // Activate without another Select.
        t.molecule->Deactivate();
        EXPECT_FALSE(t.atoms[0]->IsSelected());
        t.molecule->Activate();
        EXPECT_TRUE(t.atoms[0]->IsSelected());
        // A child made under a selected parent starts selected.
        t.molecule->Select(false);
        EXPECT_TRUE((new TestTree(t.molecule))->IsSelected());
    }
}

TEST(TreeNodes, ActivityNeedsAsManyActivationsAsDeactivationsAndAnnouncesOnlyTheChanges)
{
    SmallTree t;
    Recorder r;
    t.molecule->RegisterEvent(TreeNode::classType, TreeNode::ActivityChanged, &Recorder::Hear, true, &r, nullptr);
    t.atoms[2]->Deactivate(); // its own count keeps it quiet when the molecule changes
    // Drops the event from atoms[2]'s own deactivation, so the counts below start from zero.
    r.seen.clear();
    t.molecule->Deactivate();
    // The molecule's count runs 1, 2, 1, 0 over these two calls and the two activations below.
    // Only leaving 0 and coming back to 0 are announced, each by three nodes: 3 events, then 6.
    t.molecule->Deactivate();
    EXPECT_EQ(r.Count(TreeNode::ActivityChanged), 3); // molecule and two active atoms, once
    t.molecule->Activate();
    EXPECT_FALSE(t.molecule->IsActive());
    EXPECT_EQ(r.Count(TreeNode::ActivityChanged), 3);
    t.molecule->Activate();
    EXPECT_TRUE(t.molecule->IsActive());
    EXPECT_EQ(r.Count(TreeNode::ActivityChanged), 6);
    t.molecule->Activate(); // count already 0: nothing
    EXPECT_EQ(r.Count(TreeNode::ActivityChanged), 6);
    // The atom's own deactivation is still open, so the molecule becoming active again does not
    // bring it back.
    EXPECT_FALSE(t.atoms[2]->IsActive());
}

TEST(TreeNodes, VisibilityClippingHintsAndModifiedMarks)
{
    SmallTree t;
    Recorder r;
    t.root->RegisterEvent(TreeNode::classType, TreeNode::VisibilityChanged, &Recorder::Hear, true, &r, nullptr);
    // Setting the same value twice raises two events: unlike activity, clipping is announced per
    // call and not per change.
    t.atoms[0]->SetClipped(true);
    t.atoms[0]->SetClipped(true);
    EXPECT_EQ(r.seen.size(), 2u);
    // With true the call goes down the subtree: the molecule and three atoms add 4 events to the 2
    // before.
    t.molecule->SetInvisible(true);
    EXPECT_FALSE(t.atoms[1]->IsVisible());
    EXPECT_EQ(r.seen.size(), 6u);
    // The argument does not mean "hide". It says whether the subtree is included, so the molecule
    // is shown again and its atoms stay invisible.
    t.molecule->SetVisible(false);
    EXPECT_TRUE(t.molecule->IsVisible());
    EXPECT_FALSE(t.atoms[1]->IsVisible());

    EXPECT_TRUE(t.atoms[0]->CheckHint(1));
    // Clearing on the molecule reaches the atoms below, and hint 3 is left as it was.
    t.molecule->ClearHint(1);
    EXPECT_FALSE(t.atoms[0]->CheckHint(1));
    EXPECT_TRUE(t.atoms[0]->CheckHint(3));

    // The marks travel in opposite directions: ClearModified goes down the subtree, SetModified
    // goes up through the ancestors, so the sibling atom stays unmarked.
    t.root->ClearModified();
    EXPECT_FALSE(t.atoms[0]->IsModified());
    t.atoms[0]->SetModified();
    EXPECT_TRUE(t.molecule->IsModified() && t.root->IsModified());
    EXPECT_FALSE(t.atoms[1]->IsModified());
}

TEST(TreeNodes, TreeAndNodeRegistrationsHearTheirReach)
{
    SmallTree t;
    Recorder tree;
    Recorder node;
    // The fourth argument sets the reach: true hears the node and its subtree, false the node
    // alone. The atom's event therefore arrives at the first recorder only, the molecule's own at
    // both.
    t.molecule->RegisterEvent(TreeNode::classType, Selection, &Recorder::Hear, true, &tree, nullptr);
    t.molecule->RegisterEvent(TreeNode::classType, Selection, &Recorder::Hear, false, &node, nullptr);
    t.atoms[1]->Select(false);
    ASSERT_EQ(tree.seen.size(), 1u);
    EXPECT_EQ(tree.seen[0].node, t.atoms[1]);
    // Two different classes are reported: the instance tells the class of the node that raised the
    // event, the type the class level that the code belongs to.
    EXPECT_EQ(tree.seen[0].classInstance, TestTree::classInstance);
    EXPECT_EQ(tree.seen[0].classType, TreeNode::classType);
    EXPECT_TRUE(node.seen.empty());
    t.molecule->Select(false);
    EXPECT_EQ(tree.seen.size(), 2u);
    EXPECT_EQ(node.seen.size(), 1u);
}

TEST(TreeNodes, RegistrationsMatchCodesExactly)
{
    SmallTree t;
    Recorder r;
    // An or-ed code is one registration for that combined value, not two registrations. An event
    // carries a single code, so neither of the two below is equal to it.
    t.molecule->RegisterEvent(TreeNode::classType, Selection | TreeNode::VisibilityChanged, &Recorder::Hear, true, &r,
                              nullptr);
    t.atoms[0]->Select(false);
    t.atoms[0]->SetClipped(true);
    EXPECT_TRUE(r.seen.empty());
}

TEST(TreeNodes, AnyRegistrationHearsEveryClassBelowIt)
{
    Recorder r;
    auto root = std::make_unique<TestTree>();
    auto* level = new EventLevel(root.get());
    // The wildcard is given under the TreeNode type and still has to deliver a code that belongs
    // to EventLevel, as well as the tree-node code.
    root->RegisterEvent(TreeNode::classType, TreeNode::AnyEvent, &Recorder::Hear, true, &r, nullptr);
    level->Rename("Label");
    level->Select(false);
    ASSERT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(r.seen[0].classType, EventLevel::classType);
    EXPECT_EQ(r.seen[0].eventType, EventLevel::Renamed);
    EXPECT_EQ(r.seen[0].attribute, "(none)"); // the registration's attribute, not the raised one
    EXPECT_EQ(r.seen[1].eventType, Selection);
}

TEST(TreeNodes, ClassLevelsKeepTheirOwnMasks)
{
    auto root = std::make_unique<TestTree>();
    auto* level = new EventLevel(root.get());
    Recorder r;
    // The registration is made on the root, yet its bit appears in the mask of the EventLevel node
    // below, through that class's SetEventMask.
    root->RegisterEvent(EventLevel::classType, EventLevel::Renamed, &Recorder::Hear, true, &r, nullptr);
    EXPECT_EQ(level->LevelMask(), EventLevel::Renamed);
    EXPECT_EQ(level->GetEventMask(), 0); // the tree-node level is untouched
    level->Rename(nullptr);
    level->Select(false); // tree-node code 32 is not registered for
    EXPECT_EQ(r.seen.size(), 1u);

    // A subtree inserted below the registration takes the bits.
    auto* later = new EventLevel();
    auto* laterChild = new EventLevel(later);
    later->SetParent(root.get());
    EXPECT_EQ(laterChild->LevelMask(), EventLevel::Renamed);
    laterChild->Rename(nullptr);
    EXPECT_EQ(r.seen.size(), 2u);

    // Removing the one registration that wanted the bit takes it from the nodes below as well,
    // including those inserted after it was made.
    root->UnregisterEvent(EventLevel::classType, EventLevel::Renamed, &Recorder::Hear, true, &r, nullptr);
    EXPECT_EQ(level->LevelMask(), 0);
    EXPECT_EQ(laterChild->LevelMask(), 0);
    level->RegisterEvent(TreeNode::classType, Selection, &Recorder::Hear, false, &r, nullptr);
    level->RegisterEvent(EventLevel::classType, EventLevel::Recoloured, &Recorder::Hear, false, &r, nullptr);
    level->ClearEventMask();
    EXPECT_EQ(level->LevelMask(), 0);
    EXPECT_EQ(level->GetEventMask(), 0);
}

TEST(TreeNodes, NotificationOffStillMarksModified)
{
    SmallTree t;
    Recorder r;
    t.root->RegisterEvent(TreeNode::classType, Selection, &Recorder::Hear, true, &r, nullptr);
    // Clears the marks first, so those found at the end must come from the Select.
    t.root->ClearModified();
    // The switch is static and so shared by all nodes. It has to be turned on again before the
    // test ends, or later tests in the same process would hear nothing.
    TreeNode::SetEventNotify(false);
    t.atoms[0]->Select(false);
    TreeNode::SetEventNotify(true);
    // Checked after the switch is back on: events raised meanwhile are dropped, not held back for
    // later.
    EXPECT_TRUE(r.seen.empty());
    EXPECT_TRUE(t.atoms[0]->IsModified() && t.molecule->IsModified() && t.root->IsModified());
    EXPECT_TRUE(TreeNode::GetEventNotify());
}

TEST(TreeNodes, EqualRegistrationsAreKeptOnce)
{
    SmallTree t;
    Recorder r;
    for (int i = 0; i < 2; ++i)
        t.molecule->RegisterEvent(TreeNode::classType, Selection, &Recorder::Hear, false, &r, nullptr);
    // Registrations are not counted per call, so a single UnregisterEvent undoes both.
    EXPECT_EQ(t.molecule->GetNumRegistrations(), 1);
    t.molecule->UnregisterEvent(TreeNode::classType, Selection, &Recorder::Hear, false, &r, nullptr);
    EXPECT_EQ(t.molecule->GetNumRegistrations(), 0);
    // Removing a registration that is no longer there does nothing.
    t.molecule->UnregisterEvent(TreeNode::classType, Selection, &Recorder::Hear, false, &r, nullptr);
    t.molecule->Select(false);
    EXPECT_TRUE(r.seen.empty());
}

TEST(TreeNodes, AttributesNarrowRegistrations)
{
    struct Case {
        const char* raised;
        bool heard;
    };
    // The registration is for "Color". Another text is not heard, but an event without an
    // attribute is taken to concern all of them.
    const Case cases[] = {{"Color", true}, {"Label", false}, {nullptr, true}};
    for (const auto& c : cases) {
        auto node = std::make_unique<EventLevel>();
        Recorder r;
        node->RegisterEvent(EventLevel::classType, EventLevel::Renamed, &Recorder::Hear, false, &r, "Color");
        node->Rename(c.raised);
        // A null pointer must not be streamed into the message as a string, hence the substitute
        // text.
        EXPECT_EQ(r.seen.size(), c.heard ? 1u : 0u) << (c.raised ? c.raised : "none");
        if (c.heard) {
            // Holds for the null case too: the callback is given the text of its registration.
            EXPECT_EQ(r.seen[0].attribute, "Color");
        }
    }
}

// Registrations hold their attribute texts in a table shared by all nodes: a text stays while
// any registration holds it, and a number given up and taken again names the new text only.
TEST(TreeNodes, AttributeTextsOutliveEveryRegistrationButTheLast)
{
    // Everything but the attribute is the same in each registration, so the text alone decides
    // what is heard.
    const auto listen = [](EventLevel& node, Recorder& r, const char* attribute) {
        node.RegisterEvent(EventLevel::classType, EventLevel::Renamed, &Recorder::Hear, false, &r, attribute);
    };
    auto first = std::make_unique<EventLevel>();
    auto second = std::make_unique<EventLevel>();
    Recorder r;
    listen(*first, r, "shared text one");
    listen(*second, r, "shared text one");
    // Destroying the node gives up one of two holds on the text; the second node must still find
    // it.
    first.reset();
    second->Rename("shared text one");
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].attribute, "shared text one");
    second->UnregisterEvent(EventLevel::classType, EventLevel::Renamed, &Recorder::Hear, false, &r,
                            "shared text one");
    EXPECT_EQ(second->GetNumRegistrations(), 0);

    // The text is gone from the table now; new texts may take its number.
    auto third = std::make_unique<EventLevel>();
    // The new text is registered before the old one returns, so that it has the chance to take the
    // freed number.
    listen(*third, r, "shared text two");
    listen(*second, r, "shared text one");
    r.seen.clear();
    // Each node raises the text the other listens to. A number still tied to its former text would
    // show up here as a false match.
    third->Rename("shared text one");
    second->Rename("shared text two");
    EXPECT_TRUE(r.seen.empty());
    third->Rename("shared text two");
    second->Rename("shared text one");
    ASSERT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(r.seen[0].attribute, "shared text two");
    EXPECT_EQ(r.seen[1].attribute, "shared text one");
}

TEST(TreeNodes, EventsReachAncestorsWithoutTheRaisersData)
{
    auto root = std::make_unique<TestTree>();
    auto* child = new EventLevel(root.get());
    Recorder atChild;
    Recorder atRoot;
    child->RegisterEvent(EventLevel::classType, EventLevel::Renamed, &Recorder::Hear, true, &atChild, nullptr);
    root->RegisterEvent(EventLevel::classType, EventLevel::Renamed, &Recorder::Hear, true, &atRoot, nullptr);
    // Only the address matters: the node that raises the event sees it as extra data, while the
    // registration on the root hears the same event with null.
    int payload = 0;
    child->DoNotify(EventLevel::classType, EventLevel::Renamed, nullptr, &payload);
    ASSERT_EQ(atChild.seen.size(), 1u);
    ASSERT_EQ(atRoot.seen.size(), 1u);
    EXPECT_EQ(atChild.seen[0].extra, &payload);
    EXPECT_EQ(atRoot.seen[0].extra, nullptr);
}

// Callbacks that change registrations or raise events while they are being delivered.
struct Reentrant {
    TreeNode* node = nullptr;
    Recorder* log = nullptr;
    std::vector<std::pair<unsigned short, std::string>> outer; // what the outer callback read after nesting

    static void RemoveSelf(Event& e)
    {
        auto* self = static_cast<Reentrant*>(e.GetData());
        self->log->seen.push_back({e.GetClassType(), e.GetEventType(), e.GetTreeNode(false), nullptr, nullptr, "self"});
        // The arguments repeat those of the registration, since all of them together identify
        // which one to remove.
        self->node->UnregisterEvent(TreeNode::classType, Selection, &Reentrant::RemoveSelf, true, self, nullptr);
    }
    static void RaiseAnother(Event& e)
    {
        auto* self = static_cast<Reentrant*>(e.GetData());
        // Only the selection event raises another. The callback is also registered for Renamed,
        // and without this test it would raise that event from within itself without end.
        if (e.GetEventType() == Selection)
            static_cast<EventLevel*>(self->node)->Rename("Inner");
        self->outer.emplace_back(e.GetEventType(), e.GetAttribute() != nullptr ? e.GetAttribute() : "(none)");
    }
};

TEST(TreeNodes, ACallbackThatUnregistersItselfDisturbsNothing)
{
    SmallTree t;
    Recorder r;
    Reentrant self{t.molecule, &r, {}};
    t.molecule->RegisterEvent(TreeNode::classType, Selection, &Recorder::Hear, true, &r, nullptr);
    t.molecule->RegisterEvent(TreeNode::classType, Selection, &Reentrant::RemoveSelf, true, &self, nullptr);
    Recorder after;
    // Registered behind the callback that removes itself. If the delivery lost its place when the
    // list closed up, this is the one it would skip.
    t.molecule->RegisterEvent(TreeNode::classType, Selection, &Recorder::Hear, true, &after, nullptr);
    t.atoms[0]->Select(false);
    EXPECT_EQ(r.seen.size(), 2u); // the plain recorder and the self-removing callback, once each
    EXPECT_EQ(after.seen.size(), 1u);
    EXPECT_EQ(t.molecule->GetNumRegistrations(), 2);
    t.atoms[1]->Select(false);
    // The second event reaches the plain recorder alone, which makes 2 + 1 = 3.
    EXPECT_EQ(r.seen.size(), 3u);
}

TEST(TreeNodes, ANestedEventLeavesTheOuterDeliveryRecordIntact)
{
    auto node = std::make_unique<EventLevel>();
    Reentrant re{node.get(), nullptr, {}};
    node->RegisterEvent(TreeNode::classType, Selection, &Reentrant::RaiseAnother, false, &re, nullptr);
    node->RegisterEvent(EventLevel::classType, EventLevel::Renamed, &Reentrant::RaiseAnother, false, &re, "Inner");
    node->Select(false);
    ASSERT_EQ(re.outer.size(), 2u);
    // The nested delivery finishes first and is therefore entry 0: selecting calls the callback,
    // its Rename calls it again, and the inner call stores its result before the outer one goes
    // on.
    EXPECT_EQ(re.outer[0], (std::pair<unsigned short, std::string>{EventLevel::Renamed, "Inner"}));
    // The outer callback reads its own event after the nested one was delivered.
    EXPECT_EQ(re.outer[1], (std::pair<unsigned short, std::string>{Selection, "(none)"}));
}

TEST(TreeNodes, RegistrationsAddedDuringADeliveryDoNotRepeatTheOnesDelivered)
{
    // The callback adds enough registrations to move the node's list; those already heard
    // keep their marks and are not called again.
    struct Grower {
        TreeNode* node = nullptr;
        // Sized once and never extended, because the addresses of the elements are handed out as
        // registration data. Separate addresses also keep the 16 registrations from being taken as
        // equal.
        std::vector<Recorder> added = std::vector<Recorder>(16);
        int calls = 0;
        static void Grow(Event& e)
        {
            // Only the first call adds registrations; a repeated one would merely raise the count,
            // which the test expects to stay at 1.
            auto* self = static_cast<Grower*>(e.GetData());
            if (self->calls++ > 0)
                return;
            for (Recorder& r : self->added)
                self->node->RegisterEvent(TreeNode::classType, Selection, &Recorder::Hear, false, &r, nullptr);
        }
    };
    auto node = std::make_unique<EventLevel>();
    Recorder first;
    Grower grower;
    grower.node = node.get();
    node->RegisterEvent(TreeNode::classType, Selection, &Recorder::Hear, false, &first, nullptr);
    node->RegisterEvent(TreeNode::classType, Selection, &Grower::Grow, false, &grower, nullptr);
    node->Select(false);
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(grower.calls, 1);
    // The two made before the event and the 16 added during it.
    EXPECT_EQ(node->GetNumRegistrations(), 18);
    for (const Recorder& r : grower.added)
        EXPECT_EQ(r.seen.size(), 1u); // new registrations hear the event under way once
}

TEST(TreeNodes, UnregisterAllByDataAndEverything)
{
    SmallTree t;
    Recorder a;
    Recorder b;
    t.molecule->RegisterEvent(TreeNode::classType, Selection, &Recorder::Hear, true, &a, nullptr);
    t.molecule->RegisterEvent(TreeNode::classType, TreeNode::VisibilityChanged, &Recorder::Hear, true, &b, nullptr);
    // Registrations are picked by their data pointer, so the one for b remains. The atom's mask
    // below shows that the selection bit is gone and the visibility bit stays.
    t.molecule->UnregisterAllEvents(&a);
    EXPECT_EQ(t.molecule->GetNumRegistrations(), 1);
    EXPECT_EQ(t.atoms[0]->GetEventMask(), TreeNode::VisibilityChanged);
    t.atoms[0]->RegisterEvent(TreeNode::classType, Selection, &Recorder::Hear, false, &a, nullptr);
    // Without an argument the call clears the whole subtree: the root has no registration of its
    // own, but those of the molecule and the atom go.
    t.root->UnregisterAllEvents();
    EXPECT_EQ(t.molecule->GetNumRegistrations(), 0);
    EXPECT_EQ(t.atoms[0]->GetNumRegistrations(), 0);
    EXPECT_EQ(t.atoms[0]->GetEventMask(), 0);
}

TEST(TreeNodes, StructureEvents)
{
    // Declared before the root because it is registered for any event, which includes those of the
    // root's own destruction.
    Recorder r;
    auto root = std::make_unique<TestTree>();
    root->RegisterEvent(TreeNode::classType, TreeNode::AnyEvent, &Recorder::Hear, true, &r, nullptr);
    auto* child = new TestTree(root.get());
    // Insertion into the parent, the child's parent change, then its creation.
    const std::vector<unsigned short> made = {TreeNode::ChildrenChanged, TreeNode::ParentChanged,
                                              TreeNode::NodeCreated};
    // Stops the test on a wrong count, as the loop below would otherwise read past the end.
    ASSERT_EQ(r.seen.size(), made.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(r.seen[i].eventType, made[i]);
        EXPECT_EQ(r.seen[i].node, i == 0 ? static_cast<TreeNode*>(root.get()) : child);
    }
    r.seen.clear();
    child->SetParent(nullptr);
    std::unique_ptr<TestTree> owned(child);
    ASSERT_EQ(r.seen.size(), 1u); // the removal; the parent change is raised outside the tree
    EXPECT_EQ(r.seen[0].eventType, TreeNode::ChildrenChanged);
}

TEST(TreeNodes, AnOldDocumentNodeNamingItselfAsParentIsRefused)
{
    // A new class "XXTreeNode" (index 1), the node (index 2) whose parent is index 2 again.
    const std::string name = "XXTreeNode";
    // The name's length is written from the string itself and narrowed to one byte, so the name
    // must stay shorter than 256 characters; this one has 10.
    std::vector<uint8_t> bytes = {0xFF, 0xFF, 10, 0, static_cast<uint8_t>(name.size()), 0};
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), {2, 0});
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    // Loading must end in an archive exception and not return a node that is its own ancestor.
    EXPECT_THROW(ar.ReadObject(RUNTIME_CLASS(TreeNode)), CArchiveException);
}

} // namespace
} // namespace Halcyne

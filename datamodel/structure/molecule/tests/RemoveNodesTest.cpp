// Removing many nodes at once: the tree closes up once per parent, and a node that another's
// destruction takes along (an atom's bond) is destroyed only once.
#include "datamodel/object/Event.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <gtest/gtest.h>

#include <vector>

namespace Halcyne {
namespace {

void ExpectPlacesKnown(const TreeNode* node)
{
    for (int i = 0; i < node->GetNumChildren(); ++i) {
        ASSERT_EQ(node->GetChild(i)->GetIndex(), i);
        ExpectPlacesKnown(node->GetChild(i));
    }
}

TEST(RemoveNodes, TakesNestedRepeatedAndBondedNodesOnce)
{
    TreeRoot root;
    auto* molecule = new Molecule(&root);
    std::vector<Atom3d*> atoms;
    for (int i = 0; i < 10; ++i) {
        atoms.push_back(new Atom3d(molecule, "C"));
        atoms.back()->SetXYZ(Point3d(1.5 * i, 0, 0));
        if (i > 0)
            atoms[i - 1]->MakeBond(atoms[i], Bond::Single);
    }
    auto* other = new Molecule(&root);
    auto* lone = new Atom3d(other, "O");
    const uint32_t keptOid = atoms[1]->GetOID();
    // Every even atom, one of them twice, the bond between atoms 2 and 3 (which atom 2's
    // destruction also takes), the other molecule and its atom, and a null.
    std::vector<TreeNode*> doomed = {atoms[0], atoms[2], atoms[2]->FindBond(atoms[3]), atoms[4], atoms[6],
                                     atoms[8], atoms[4], other, lone, nullptr};
    TreeNode::RemoveNodes(doomed);
    EXPECT_EQ(root.GetNumChildren(), 1);
    EXPECT_EQ(molecule->GetNumChildren(Atom3d::classType), 5);
    EXPECT_EQ(molecule->GetNumChildren(Bond::classType), 0); // every bond had an even end
    EXPECT_EQ(Base::GetObject(keptOid), atoms[1]);
    EXPECT_EQ(atoms[1]->GetNumBonds(), 0);
    ExpectPlacesKnown(&root);
}

// A callback of a node being destroyed removes nodes itself: one that the running removal
// still holds goes at once and only once, and a node it names twice or that is gone is skipped.
struct NestedRemoval {
    std::vector<TreeNode*> nodes;
    uint32_t shared = 0;
    bool sharedGoneAtOnce = false;
    int calls = 0;
};

void RemoveFromCallback(Event& event)
{
    auto* nested = static_cast<NestedRemoval*>(event.GetData());
    ++nested->calls;
    TreeNode::RemoveNodes(nested->nodes);
    nested->sharedGoneAtOnce = Base::GetObject(nested->shared) == nullptr;
}

TEST(RemoveNodes, CallbackRemovalTakesOverWaitingNodes)
{
    TreeRoot root;
    auto* molecule = new Molecule(&root);
    std::vector<Atom3d*> atoms;
    for (int i = 0; i < 10; ++i) {
        atoms.push_back(new Atom3d(molecule, "C"));
        if (i > 0)
            atoms[i - 1]->MakeBond(atoms[i], Bond::Single);
    }
    NestedRemoval nested;
    nested.shared = atoms[4]->GetOID();
    nested.nodes = {atoms[5], atoms[4], atoms[4], atoms[5]->FindBond(atoms[6])};
    atoms[0]->RegisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &RemoveFromCallback, false, &nested, nullptr);
    const uint32_t eightOid = atoms[8]->GetOID();
    // Destroyed last first: atom 0 goes first and its callback takes atoms 4 and 5.
    TreeNode::RemoveNodes({atoms[4], atoms[3]->FindBond(atoms[4]), atoms[8], atoms[0]});
    EXPECT_EQ(nested.calls, 1);
    EXPECT_TRUE(nested.sharedGoneAtOnce);
    EXPECT_EQ(Base::GetObject(eightOid), nullptr);
    EXPECT_EQ(molecule->GetNumChildren(Atom3d::classType), 6);
    // Left: bonds 1-2, 2-3, 6-7.
    EXPECT_EQ(molecule->GetNumChildren(Bond::classType), 3);
    EXPECT_EQ(atoms[6]->GetNumBonds(), 1);
    ExpectPlacesKnown(&root);
}

} // namespace
} // namespace Halcyne

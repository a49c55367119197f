// The complements of the selection and of the visible set over atoms and bonds: everything of
// the tree that is not a selected (visible) atom or bond, containers and bonds included, as
// the commands that invert the selection or show what is hidden expect.
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <set>

namespace Halcyne {
namespace {

std::set<const Object*> Members(const BaseCollection& collection)
{
    std::set<const Object*> members;
    Position at = collection.GetStartPosition();
    while (at != 0)
        members.insert(collection.GetNext(at));
    return members;
}

struct BondedTree {
    TreeRoot root;
    Molecule* molecule = new Molecule(&root);
    Atom3d* a = StructureTest::AddAtom(molecule, "C", Point3d(0, 0, 0));
    Atom3d* b = StructureTest::AddAtom(molecule, "C", Point3d(1.5, 0, 0));
    Atom3d* c = StructureTest::AddAtom(molecule, "O", Point3d(2.2, 1.1, 0));
    Bond* ab = a->MakeBond(b, Bond::Single);
    Bond* bc = b->MakeBond(c, Bond::Double);
    Object* note = new Object(&root);
};

const ClassTypeArray kAtomsAndBonds{Atom::classType, Bond::classType};

TEST(ComplementSets, UnselectedSetHoldsEverythingButSelectedAtomsAndBonds)
{
    BondedTree t;
    t.a->Select(false);
    t.ab->Select(false);
    OrdCollection unselected;
    EXPECT_TRUE(t.root.GetUnselectedSet(unselected, kAtomsAndBonds, TreeRoot::AllObjects));
    EXPECT_EQ(Members(unselected), (std::set<const Object*>{t.molecule, t.b, t.c, t.bc, t.note}));

    // A selected container is still not a selected atom or bond.
    t.molecule->Select(false);
    OrdCollection again;
    t.root.GetUnselectedSet(again, kAtomsAndBonds, TreeRoot::AllObjects);
    EXPECT_EQ(Members(again), (std::set<const Object*>{t.molecule, t.b, t.c, t.bc, t.note}));
}

TEST(ComplementSets, InvisibleSetHoldsEverythingButVisibleAtomsAndBonds)
{
    BondedTree t;
    OrdCollection all;
    t.root.GetInvisibleSet(all, kAtomsAndBonds, TreeRoot::AllObjects);
    EXPECT_EQ(Members(all), (std::set<const Object*>{t.molecule, t.note}));

    t.c->SetInvisible(false);
    OrdCollection invisible;
    EXPECT_TRUE(t.root.GetInvisibleSet(invisible, kAtomsAndBonds, TreeRoot::AllObjects));
    // Visibility is each node's own flag: the bond to the hidden atom keeps its own and stays
    // out, although it is not drawn.
    ASSERT_FALSE(t.bc->IsVisible());
    const std::set<const Object*> expected{t.molecule, t.c, t.note};
    EXPECT_EQ(Members(invisible), expected);
}

} // namespace
} // namespace Halcyne

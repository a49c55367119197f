// Enumerator kinds.
#include "datamodel/object/Enumerators.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/molecule/tests/AtomTestTree.h"
#include "datamodel/structure/molecule/ElementEnumerator.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using objtest::FakeElement;
using objtest::MakeLink;
using objtest::MoleculeTree;
using objtest::TestAtom;

TEST(ListingEnumerators, EachKeyOnceInFirstSeenOrder)
{
    MoleculeTree t;
    Object* link = MakeLink(t.r1);
    OrdCollection c;
    // The casts give the list one element type, which the loop needs. Since b has the class of a,
    // four objects yield three entries.
    for (Object* o : {static_cast<Object*>(t.a), link, static_cast<Object*>(t.b), static_cast<Object*>(t.r1)})
        c.Add(o);

    // The leftover entry must be gone afterwards: the enumerator replaces the array's content
    // instead of appending to it.
    ClassNameArray names{"stale"};
    ClassNameEnumerator byName(&names, nullptr);
    EXPECT_TRUE(c.Enumerate(byName));
    EXPECT_EQ(names, (ClassNameArray{"XXAtom3d", "XXObject", "XXGeometric3d"}));

    ClassTypeArray types;
    ClassTypeEnumerator byType(&types, nullptr);
    c.Enumerate(byType);
    EXPECT_EQ(types, (ClassTypeArray{Atom3d::classType, Object::classType, Geometric3d::classType}));

    ClassNameArray common;
    const FilterType atoms(Atom::classType);
    // The filter drops the link and the residue, and both atoms fall under the one common name,
    // which differs from their class name.
    CommonClassNameEnumerator byCommon(&common, &atoms);
    c.Enumerate(byCommon);
    EXPECT_EQ(common, ClassNameArray{"Atom"});

    NamedCollection* group = new NamedCollection(&t.top, "G");
    OrdCollection groups;
    groups.Add(group);
    // The array still holds the result of the previous walk, so this also shows that it is
    // replaced.
    CommonClassNameEnumerator groupNames(&common, nullptr);
    groups.Enumerate(groupNames);
    EXPECT_EQ(common, ClassNameArray{"Group"});

    // With no array to write to, the walk breaks off and reports false.
    ClassNameEnumerator nowhere(nullptr, nullptr);
    EXPECT_FALSE(c.Enumerate(nowhere));
}

TEST(ListingEnumerators, ElementsOfAtomsOnly)
{
    Object top(nullptr);
    new TestAtom(&top, "C1", ElementCarbon);
    MakeLink(&top);
    new TestAtom(&top, "N1", ElementNitrogen);
    new TestAtom(&top, "C2", ElementCarbon);
    ElementArray elements;
    ElementEnumerator e(&elements, nullptr);
    ChildIterator it(&top);
    it.Enumerate(e);
    // The link has no element and is passed over, and the second carbon adds no entry.
    EXPECT_EQ(elements, (ElementArray{FakeElement(6), FakeElement(7)}));
}

TEST(CopyEnumerator, SecondWalkAddsNothing)
{
    MoleculeTree t;
    OrdCollection source, target;
    source.Add(t.a);
    // The repeated and the null entry are skipped without ending the walk, since b, which follows
    // them, is still copied.
    source.Add(t.a);
    source.Add(nullptr);
    source.Add(t.b);
    CopyEnumerator copier(target, nullptr);
    source.Enumerate(copier);
    source.Enumerate(copier);
    EXPECT_EQ(copier.GetCount(), 2);
    EXPECT_EQ(target.GetSize(), 2);
}

TEST(ExtentsEnumerator, BoxOfGeometricObjects)
{
    Object top(nullptr);
    new TestAtom(&top, "A", ElementCarbon, Point3d(0, 0, 0));
    MakeLink(&top);
    new TestAtom(&top, "B", ElementCarbon, Point3d(1, 2, 3));
    ExtentsEnumerator e;
    ChildIterator it(&top);
    it.Enumerate(e);
    // The link has no position, so it neither counts nor stretches the box.
    EXPECT_EQ(e.count, 2);
    EXPECT_EQ(e.low.GetX(), 0);
    EXPECT_EQ(e.high.GetZ(), 3);

    ExtentsEnumerator none;
    OrdCollection empty;
    empty.Enumerate(none);
    EXPECT_EQ(none.count, 0);
    // With nothing seen, the low corner lies above the high one, so count must be checked before
    // the box is used.
    EXPECT_GT(none.low.GetX(), none.high.GetX());
}

TEST(SearchEnumerator, StopsAtTheFirstAccepted)
{
    MoleculeTree t;
    MakeLink(t.r1);
    const FilterType atoms(Atom::classType);
    SearchEnumerator search(&atoms);
    ChildIterator it(t.r1);
    // False means that the walk was cut short, which here signals a find; true means that it ran
    // to the end.
    EXPECT_FALSE(it.Enumerate(search));
    EXPECT_EQ(search.GetObject(), t.a);

    SearchEnumerator nothing(&atoms);
    // The iterator visits the residues but not the atoms beneath them, so nothing is accepted.
    ChildIterator residues(t.m);
    EXPECT_TRUE(residues.Enumerate(nothing));
    EXPECT_EQ(nothing.GetObject(), nullptr);
}

TEST(SelectEnumerator, UnselectsDeepAndStopsAtNull)
{
    MoleculeTree t;
    t.m->Select(true);
    OrdCollection c;
    c.Add(t.r1);
    c.Add(nullptr);
    c.Add(t.r2);
    SelectEnumerator unselect(false);
    // The null ends the walk: r1 and its atom have been unselected by then, while r2, which comes
    // after it, keeps its selection.
    EXPECT_FALSE(c.Enumerate(unselect));
    EXPECT_FALSE(t.r1->IsSelected() || t.a->IsSelected());
    EXPECT_TRUE(t.r2->IsSelected());

    VisibleEnumerator hide(false);
    OrdCollection just;
    just.Add(t.r2);
    EXPECT_TRUE(just.Enumerate(hide));
    // Hiding r2 also takes the atom beneath it out of view.
    EXPECT_FALSE(t.c->IsVisible());
}

} // namespace
} // namespace Halcyne

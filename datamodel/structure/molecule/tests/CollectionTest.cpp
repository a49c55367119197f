// Collections: OrdCollection, SetCollection and its set algebra, validation and NamedCollection.
#include "datamodel/object/Enumerators.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/molecule/tests/AtomTestTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Halcyne {
namespace {

using objtest::MakeLink;
using objtest::MoleculeTree;
using objtest::Placed;
using objtest::TestAtom;

// Exercises the ordered collection, the hashed set and the named group over a small object tree.
// Walk reads a collection through positions, where 0 marks the end and GetNext moves on, so that
// tests can compare contents and order as plain vectors. The ordered collection keeps duplicates
// and null slots, while the set refuses both and still walks in insertion order. A validating set
// registers with its members and drops deleted ones; the registration counts make that visible.
// After a run of AppendNew the tests call FinishAppending before they read the set.
std::vector<Object*> Walk(const BaseCollection& c)
{
    std::vector<Object*> out;
    for (Position p = c.GetStartPosition(); p != 0;)
        out.push_back(c.GetNext(p));
    return out;
}

// Visits until the visit whose index is stopAt.
struct SlotRecorder : Enumerator {
    // Visit indices start at 0, so -1 matches none and the walk runs to its end.
    int stopAt = -1;
    bool initialized = false, finalized = false;
    std::vector<Object*> seen;
    // The assignment is also the return value: it notes the call and lets the walk begin.
    bool Initialize() override { return initialized = true; }
    bool Enumerate(Object* o, int index) override
    {
        // Recorded before the stop is decided, so the object at which the walk stops is in the
        // list too.
        seen.push_back(o);
        return index != stopAt;
    }
    void Finalize() override { finalized = true; }
};

TEST(OrdCollection, DuplicatesCountAndAddOnceFromCollection)
{
    MoleculeTree t;
    OrdCollection twice;
    twice.Add(t.a);
    twice.Add(t.a);
    EXPECT_EQ(twice.GetSize(), 2);
    EXPECT_EQ(twice.GetNumItems(Atom::classType), 2);
    OrdCollection once;
    // Adding a collection takes an object once however often the source holds it, unlike adding
    // the object directly.
    EXPECT_TRUE(once.Add(twice));
    EXPECT_EQ(once.GetSize(), 1);
    // The class type chain leaves out BaseCollection, although Walk accepts the collection as one.
    // SetCollection, tested further down, does report it.
    EXPECT_FALSE(once.IsA(BaseCollection::classType));
    EXPECT_TRUE(once.IsA(Object::classType));
}

TEST(OrdCollection, SetAtBeyondTheEndFillsWithNull)
{
    MoleculeTree t;
    OrdCollection c;
    EXPECT_EQ(c.GetAt(0), nullptr);
    EXPECT_EQ(c.GetStartPosition(), 0u);
    // Writing to slot 5 of an empty collection creates six slots, the first five of them null.
    c.SetAt(5, t.a);
    EXPECT_EQ(c.GetNumItems(), 6);
    SlotRecorder r;
    EXPECT_TRUE(c.Enumerate(r));
    EXPECT_EQ(r.seen, (std::vector<Object*>{nullptr, nullptr, nullptr, nullptr, nullptr, t.a}));
    // The end is at 6, so slots 6 and 7 become null and b lands in slot 8, which makes 9.
    c.InsertAt(8, t.b);
    EXPECT_EQ(c.GetSize(), 9);
    c.InsertAt(0, t.c);
    EXPECT_EQ(c[0], t.c);
    EXPECT_EQ(c[6], t.a);
    // Removes six slots from index 0: c and the five nulls behind it. What remains is a, null,
    // null, b, so two slots match the atom filter and two match its exclusion.
    c.RemoveAt(0, 6);
    EXPECT_EQ(c[0], t.a);
    EXPECT_EQ(c.GetNumItems(FilterType(Atom::classType)), 2);
    EXPECT_EQ(c.GetNumItems(FilterType(Atom::classType, Filter::Exclude)), 2); // the null slots
}

TEST(OrdCollection, ApplyFilterKeepsOrderAndNulls)
{
    MoleculeTree t;
    struct Case {
        BaseCollection::FilterMode mode;
        std::vector<Object*> expected;
    };
    // The null slot survives both modes; the filter decides about real objects only, and their
    // order stays.
    const Case cases[] = {{BaseCollection::KeepMatching, {nullptr, t.b}},
                          {BaseCollection::RemoveMatching, {t.a, nullptr, t.c}}};
    for (const Case& c : cases) {
        OrdCollection ord;
        for (Object* o : {static_cast<Object*>(t.a), static_cast<Object*>(nullptr), static_cast<Object*>(t.b),
                          static_cast<Object*>(t.c)})
            ord.Add(o);
        ord.ApplyFilter(FilterLabel("\"B\""), c.mode);
        EXPECT_EQ(Walk(ord), c.expected);
    }
}

TEST(OrdCollection, WalkStopsAndEquality)
{
    MoleculeTree t;
    OrdCollection ab, ba;
    ab.Add(t.a);
    ab.Add(t.b);
    ba.Add(t.b);
    ba.Add(t.a);
    // Equality takes the order into account: the same two objects the other way round are a
    // different collection.
    EXPECT_NE(ab, ba);
    EXPECT_EQ(ab, OrdCollection(ab));
    SlotRecorder r;
    r.stopAt = 0;
    // A stopped walk returns false but still calls Finalize, so an enumerator can rely on it for
    // cleaning up.
    EXPECT_FALSE(ab.Enumerate(r));
    EXPECT_EQ(r.seen.size(), 1u);
    EXPECT_TRUE(r.finalized);
    OrdCollection empty;
    SlotRecorder none;
    // Nothing to visit counts as a completed walk, not as a stopped one.
    EXPECT_TRUE(empty.Enumerate(none));
}

TEST(OrdCollection, CommonAncestor)
{
    MoleculeTree t;
    OrdCollection c;
    EXPECT_EQ(c.FindCommonAncestor(), nullptr);
    c.Add(t.a);
    // A single object is its own common ancestor. Adding b raises the result to the shared parent
    // r1, and c, from another branch, raises it to m.
    EXPECT_EQ(c.FindCommonAncestor(), t.a);
    c.Add(t.b);
    EXPECT_EQ(c.FindCommonAncestor(), t.r1);
    c.Add(t.c);
    EXPECT_EQ(c.FindCommonAncestor(), t.m);
}

TEST(SetCollection, BucketCountsFromTheTable)
{
    // A request is raised to the next size in the table, so 1 becomes 17 and 48 becomes 107. A
    // request of 30000 is kept as it is.
    const int cases[][2] = {{100, 107}, {17, 17}, {1, 17}, {25111, 25111}, {30000, 30000}, {48, 107}};
    for (const auto& c : cases)
        EXPECT_EQ(SetCollection(c[0], 50).GetHashTableSize(), c[1]) << c[0];
    SetCollection s;
    // SetSize takes 5 literally, without going through the table. It works here because the set is
    // still empty.
    s.SetSize(5, 0);
    EXPECT_EQ(s.GetHashTableSize(), 5);
}

TEST(SetCollection, MembershipAndInsertionOrder)
{
    MoleculeTree t;
    SetCollection s;
    EXPECT_FALSE(s.Add(nullptr));
    EXPECT_TRUE(s.Add(t.c));
    EXPECT_FALSE(s.Add(t.c));
    EXPECT_TRUE(s.Add(t.a));
    EXPECT_TRUE(s.Add(t.b));
    EXPECT_EQ(s.GetSize(), 3);
    EXPECT_EQ(Walk(s), (std::vector<Object*>{t.c, t.a, t.b}));
    EXPECT_TRUE(s.Remove(t.a));
    EXPECT_FALSE(s.Remove(t.a));
    // Removing the middle member leaves the order of the others alone; hashing does not show in
    // the walk.
    EXPECT_EQ(Walk(s), (std::vector<Object*>{t.c, t.b}));
    EXPECT_EQ(s.GetFirstItem(), t.c);
    s.SetSize(3, 0); // not empty: unchanged
    EXPECT_EQ(s.GetHashTableSize(), 47);
    EXPECT_TRUE(s.IsA(BaseCollection::classType));
}

TEST(SetCollection, AlgebraOnTwoPairs)
{
    MoleculeTree t;
    Object* A = t.a;
    Object* B = t.b;
    Object* C = t.c;
    SetCollection a, b;
    a.Add(A);
    a.Add(B);
    b.Add(B);
    b.Add(C);
    EXPECT_EQ(Walk(a & b), (std::vector<Object*>{B}));
    EXPECT_EQ(Walk(a | b), (std::vector<Object*>{A, B, C}));
    // The symmetric difference lists what is left of a first and then what is left of b.
    EXPECT_EQ(Walk(a ^ b), (std::vector<Object*>{A, C}));
    EXPECT_EQ(Walk(a - b), (std::vector<Object*>{A}));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    // The argument is the candidate: a.IsSubset(x) asks whether x lies within a. The empty set
    // lies within any set, so it passes below.
    EXPECT_TRUE(a.IsSubset(a & b));
    EXPECT_FALSE((a & b).IsSubset(a));
    EXPECT_TRUE(a.IsSubset(SetCollection()));

    SetCollection x = a;
    x ^= b;
    EXPECT_EQ(Walk(x), (std::vector<Object*>{A, C}));
    SetCollection y = a;
    // y runs through {B}, then {B, C} after the union with b, then {C} once A and B are taken out.
    y &= b;
    EXPECT_EQ(Walk(y), (std::vector<Object*>{B}));
    y |= b;
    EXPECT_EQ(Walk(y), (std::vector<Object*>{B, C}));
    y -= a;
    EXPECT_EQ(Walk(y), (std::vector<Object*>{C}));
    EXPECT_EQ(a, SetCollection(a));
}

TEST(SetCollection, ApplyFilterAndCopy)
{
    MoleculeTree t;
    SetCollection s;
    s.Add(t.a);
    Object* link = MakeLink(t.r1);
    s.Add(link);
    s.Add(t.b);
    s.ApplyFilter(FilterType(Atom::classType), BaseCollection::KeepMatching);
    EXPECT_EQ(Walk(s), (std::vector<Object*>{t.a, t.b}));
    OrdCollection ord;
    ord.Add(t.c);
    // Copy writes into its argument and replaces what was there, so t.c is gone from ord.
    s.Copy(ord);
    EXPECT_EQ(Walk(ord), (std::vector<Object*>{t.a, t.b}));
    ord.Add(nullptr);
    ord.Add(t.a);
    // ord now holds a, b, null and a again; the set skips the null and the repeat, which leaves 2.
    SetCollection fromOrd(ord);
    EXPECT_EQ(fromOrd.GetSize(), 2);
    SetCollection filtered;
    EXPECT_EQ(s.GetFilteredObjects(filtered, FilterLabel("\"A\"")), 1);
}

TEST(SetCollectionValidation, DeletedMemberLeavesOnlyValidatingSets)
{
    MoleculeTree t;
    NamedCollection* group = new NamedCollection(&t.top, "G");
    SetCollection plain;
    group->Add(t.a);
    group->Add(t.b);
    plain.Add(t.a);
    // The group watches its members without being told to. The plain set does not, so it keeps the
    // entry, and that pointer must not be followed any more.
    delete t.a;
    EXPECT_EQ(Walk(*group), (std::vector<Object*>{t.b}));
    EXPECT_EQ(plain.GetSize(), 1);
    EXPECT_EQ(group->GetCommonName(), "Group");
    EXPECT_EQ(Object::FindClassTypeCommon("group"), NamedCollection::classType);
}

TEST(SetCollectionValidation, MemberDeletedUnseenIsDroppedBeforeUse)
{
    MoleculeTree t;
    SetCollection s;
    s.SetValidate(true);
    s.Add(t.a);
    s.Add(t.b);
    // With events off the set is not told of the deletion and has to find the dead member by
    // itself, which it has done by the time GetSize answers. The switch is shared by all nodes and
    // must be turned on again.
    TreeNode::SetEventNotify(false);
    delete t.a;
    TreeNode::SetEventNotify(true);
    EXPECT_EQ(s.GetSize(), 1);
    EXPECT_EQ(Walk(s), (std::vector<Object*>{t.b}));
    s.SetValidate(false); // unregisters from the live member only
    EXPECT_EQ(t.b->GetNumRegistrations(), 0);
}

TEST(SetCollectionValidation, SwitchingWatchesEveryMemberOnce)
{
    MoleculeTree t;
    SetCollection s;
    s.Add(t.a);
    s.SetValidate(true);
    // Switching on twice must not register twice, or the later removal would leave a registration
    // behind.
    s.SetValidate(true);
    EXPECT_EQ(t.a->GetNumRegistrations(), 1);
    s.Add(t.b);
    EXPECT_EQ(t.b->GetNumRegistrations(), 1);
    s.Remove(t.b);
    EXPECT_EQ(t.b->GetNumRegistrations(), 0);
    {
        // The copy takes over the validating state and registers on its own, giving 2; its
        // destruction at the end of the block brings the count back to 1.
        SetCollection copy(s);
        EXPECT_TRUE(copy.GetValidate());
        EXPECT_EQ(t.a->GetNumRegistrations(), 2);
    }
    EXPECT_EQ(t.a->GetNumRegistrations(), 1);
    // The union validates although its right side does not, while the intersection of two
    // validating sets does not validate.
    SetCollection joined = s | SetCollection();
    EXPECT_TRUE(joined.GetValidate());
    EXPECT_FALSE((s & s).GetValidate());
}

// Appending against Add one by one: members, order, watches and what a deletion leaves.
TEST(SetCollectionValidation, AppendedMembersAreAsAddedOnes)
{
    MoleculeTree t;
    std::vector<Object*> many;
    // 300 members are far more than the 47 default buckets, so chains of several entries per
    // bucket are covered.
    for (int i = 0; i < 300; ++i)
        many.push_back(new TestAtom(t.r2, std::to_string(i)));
    std::vector<Object*> reversed(many.rbegin(), many.rend());
    // Appended objects are distinct and not yet in the set. The null among them must be skipped,
    // as Add does.
    const struct Case {
        const char* name;
        bool validate;
        std::vector<Object*> first; // added one by one before
        std::vector<Object*> appended;
    } cases[] = {
        {"into an empty set", true, {}, {t.c, t.a, t.b}},
        {"many", true, {}, reversed},
        {"after members", true, {t.b}, {t.a, nullptr, t.c}},
        {"without watching", false, {t.c}, {t.b, t.a}},
        {"nothing", true, {}, {}},
    };
    for (const Case& c : cases) {
        SetCollection expected, actual;
        expected.SetValidate(c.validate);
        actual.SetValidate(c.validate);
        for (Object* o : c.first) {
            expected.Add(o);
            actual.Add(o);
        }
        actual.Reserve(static_cast<int>(c.first.size() + c.appended.size()));
        for (Object* o : c.appended) {
            expected.Add(o);
            actual.AppendNew(o);
        }
        // Membership tests, removal and the walk come after this call, once the appended members
        // are complete.
        actual.FinishAppending();
        EXPECT_EQ(Walk(actual), Walk(expected)) << c.name;
        EXPECT_EQ(actual.GetSize(), expected.GetSize()) << c.name;
        for (Object* o : Walk(expected)) {
            EXPECT_TRUE(actual.IsMember(o)) << c.name;
            // Both sets watch the same object, hence 2 and not 1 when validating.
            EXPECT_EQ(o->GetNumRegistrations(), c.validate ? 2 : 0) << c.name;
        }
        // Depending on the case t.a is already a member or new; both sets must give the same
        // answer. After it t.a is present for certain, so Remove must succeed.
        EXPECT_EQ(actual.Add(t.a), expected.Add(t.a)) << c.name;
        EXPECT_TRUE(actual.Remove(t.a)) << c.name;
        EXPECT_FALSE(actual.IsMember(t.a)) << c.name;
    }
    SetCollection group;
    group.SetValidate(true);
    // No room is reserved this time, and the deletion below shows that appended members are
    // watched like added ones.
    for (Object* o : many)
        group.AppendNew(o);
    group.FinishAppending();
    delete many[7];
    many.erase(many.begin() + 7);
    EXPECT_EQ(Walk(group), many);
}

TEST(NamedCollection, SelectingTheGroupSelectsItsMembers)
{
    MoleculeTree t;
    NamedCollection* group = new NamedCollection(&t.top, "G");
    EXPECT_EQ(group->GetLabel(), "G");
    group->Add(t.r1);
    group->Add(t.c);
    group->Select(true);
    EXPECT_TRUE(group->IsSelected() && t.r1->IsSelected() && t.a->IsSelected() && t.c->IsSelected());
    // With false the call reaches the group and its direct members r1 and c. The atom a, a child
    // of r1, keeps the selection it got from Select(true).
    group->UnSelect(false);
    EXPECT_FALSE(group->IsSelected() || t.r1->IsSelected() || t.c->IsSelected());
    EXPECT_TRUE(t.a->IsSelected());
    // Hiding follows the same rule: r1 is hidden, while a keeps its own visible flag.
    group->SetInvisible(false);
    EXPECT_FALSE(t.r1->IsVisible());
    EXPECT_TRUE(t.a->IsVisible());
}

} // namespace
} // namespace Halcyne

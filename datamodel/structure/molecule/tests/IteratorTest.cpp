// Tree iterators, the collection iterator and the graph traversals.
#include "datamodel/object/CollectionIterator.h"
#include "datamodel/object/Enumerator.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/GraphTraversal.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/molecule/tests/AtomTestTree.h"

#include <gtest/gtest.h>

#include <vector>

namespace Halcyne {
namespace {

using objtest::MoleculeTree;

// Runs the iterators over one small molecule tree and compares the exact order of the objects they
// return. Drain relies on null as the end mark, so the test with a null slot in its collection
// steps by hand instead. The graph traversals know no graph of their own: Traverse seeds one with
// a start object, takes a target, and feeds that target's neighbours back until nothing is left.
std::vector<Object*> Drain(Iterator& it)
{
    std::vector<Object*> out;
    while (Object* o = it.GetNext())
        out.push_back(o);
    return out;
}

using Objects = std::vector<Object*>;

TEST(TreeIterators, OrdersOfTheWalks)
{
    MoleculeTree t;
    Object* top = &t.top;
    // Iterators of different classes share one table through the base pointer.
    struct Case {
        std::unique_ptr<Iterator> it;
        Objects expected;
    };
    // The trailing flag decides whether the start object itself is returned; a null start gives
    // nothing even when it is true. The type filter drops residues from the result but still
    // descends through them to the atoms. ParentIterator leaves out the childless atoms, and with
    // the label filter it returns r2, the parent of c, rather than c.
    Case cases[] = {
        {std::make_unique<DescendentIterator>(t.m, true), {t.m, t.r1, t.a, t.b, t.r2, t.c}},
        {std::make_unique<DescendentIterator>(t.m, false), {t.r1, t.a, t.b, t.r2, t.c}},
        {std::make_unique<DescendentIterator>(t.m, Atom::classType, false), {t.a, t.b, t.c}},
        {std::make_unique<DescendentIterator>(t.a, false), {}},
        {std::make_unique<DescendentIterator>(nullptr, true), {}},
        {std::make_unique<ChildIterator>(t.m), {t.r1, t.r2}},
        {std::make_unique<ChildIterator>(t.m, true), {t.m, t.r1, t.r2}},
        {std::make_unique<ChildIterator>(nullptr, true), {}},
        {std::make_unique<AncestorIterator>(t.a, true), {t.a, t.r1, t.m, top}},
        {std::make_unique<AncestorIterator>(t.a, false), {t.r1, t.m, top}},
        {std::make_unique<AncestorIterator>(nullptr, true), {}},
        {std::make_unique<ParentIterator>(t.m), {t.r1, t.r2}},
        {std::make_unique<ParentIterator>(t.m, true), {t.m, t.r1, t.r2}},
        {std::make_unique<ParentIterator>(t.m, FilterLabel("\"C\""), false), {t.r2}},
    };
    // An iterator that has run out must keep answering null, and Reset must bring back the full
    // sequence.
    for (Case& c : cases) {
        EXPECT_EQ(Drain(*c.it), c.expected);
        EXPECT_EQ(c.it->GetNext(), nullptr);
        c.it->Reset();
        EXPECT_EQ(Drain(*c.it), c.expected);
    }
}

TEST(TreeIterators, CopiesContinueWhereTheOriginalStands)
{
    MoleculeTree t;
    DescendentIterator it(t.m, true);
    it.GetNext();
    it.GetNext();
    // Two steps have used up m and r1, so the copy starts at a. Draining it must not advance the
    // original, which still returns a next.
    const std::unique_ptr<Iterator> copy = it.Copy();
    EXPECT_EQ(Drain(*copy), (Objects{t.a, t.b, t.r2, t.c}));
    EXPECT_EQ(it.GetNext(), t.a);
}

struct CountingEnumerator : Enumerator {
    int visits = 0;
    bool Enumerate(Object*, int index) override
    {
        ++visits;
        // Index 0 gives true and index 1 gives false, so two of the five descendants are visited.
        return index < 1;
    }
};

TEST(TreeIterators, EnumerateStopsAtAFalseVisit)
{
    MoleculeTree t;
    DescendentIterator it(t.m, false);
    CountingEnumerator e;
    EXPECT_FALSE(it.Enumerate(e));
    EXPECT_EQ(e.visits, 2);
}

TEST(CollectionIterator, StopsAtANullSlot)
{
    MoleculeTree t;
    OrdCollection c;
    c.Add(t.a);
    c.Add(nullptr);
    c.Add(t.c);
    CollectionIterator it(&c);
    EXPECT_EQ(it.GetNext(), t.a);
    // Without a filter the null slot comes back as null, just like the end, yet the next call goes
    // on to c. A loop that stops at null would miss c.
    EXPECT_EQ(it.GetNext(), nullptr);
    EXPECT_EQ(it.GetNext(), t.c);
    EXPECT_EQ(it.GetNext(), nullptr);

    CollectionIterator filtered(&c, FilterLabel("\"C\""));
    // Peeking skips a and the null slot to find the match but does not consume it, so a second
    // peek and the following GetNext return the same object.
    EXPECT_EQ(filtered.PeekNext(), t.c);
    EXPECT_EQ(filtered.PeekNext(), t.c);
    EXPECT_EQ(filtered.GetNext(), t.c);
    EXPECT_EQ(filtered.GetNext(), nullptr);
    filtered.Reset();
    EXPECT_EQ(filtered.GetNext(), t.c);

    CollectionIterator none(nullptr, FilterLabel("C"));
    EXPECT_EQ(none.GetNext(), nullptr);
}

// Takes everything a traversal hands out, feeding the targets of each object from a table.
Objects Traverse(GraphTraversal& g, Object* start, const std::vector<std::pair<Object*, Objects>>& neighbours,
                 bool asList)
{
    Objects out;
    g.InsertIteratorTarget(nullptr, start);
    for (;;) {
        // Both pointers are cleared in each round because an empty traversal leaves its arguments
        // untouched; an old target would otherwise keep the loop running.
        Object* from = nullptr;
        Object* to = nullptr;
        g.GetIteratorTarget(from, to);
        if (to == nullptr)
            return out;
        out.push_back(to);
        for (const auto& [node, targets] : neighbours) {
            if (node != to)
                continue;
            if (asList) {
                // The table is const, so the call gets a local copy of the list.
                Objects copy = targets;
                g.InsertIteratorTarget(to, copy);
            } else {
                for (Object* target : targets)
                    g.InsertIteratorTarget(to, target);
            }
        }
    }
}

TEST(GraphTraversal, OrdersOfTheThreeKinds)
{
    MoleculeTree t;
    Object* S = t.m;
    Object* A = t.a;
    Object* B = t.b;
    Object* C = t.c;
    // A and B both lead back to S. The loop ends because a traversal does not hand out an object a
    // second time.
    const std::vector<std::pair<Object*, Objects>> graph = {{S, {A, B}}, {A, {S, C}}, {B, {S}}};
    BreadthFirst bf;
    EXPECT_EQ(Traverse(bf, S, graph, false), (Objects{S, A, B, C}));
    DepthFirst df;
    // Targets inserted singly come out last first, so B precedes A. Inserted as a list they keep
    // their order, and A's neighbour C comes before B.
    EXPECT_EQ(Traverse(df, S, graph, false), (Objects{S, B, A, C}));
    // Reset forgets the objects already handed out, so the same traversal can start from S again.
    df.Reset();
    EXPECT_EQ(Traverse(df, S, graph, true), (Objects{S, A, C, B}));
    DepthLimitedBreadthFirst limited(1);
    // C is two steps from S and falls outside the limit of 1.
    EXPECT_EQ(Traverse(limited, S, graph, false), (Objects{S, A, B}));

    BreadthFirst empty;
    Object* from = A;
    Object* to = B;
    empty.GetIteratorTarget(from, to);
    EXPECT_EQ(from, A);
    EXPECT_EQ(to, B);
}

} // namespace
} // namespace Halcyne

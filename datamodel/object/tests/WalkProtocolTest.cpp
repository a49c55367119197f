// Iterators, filters and enumerators: the walk protocol.
#include "datamodel/object/Enumerator.h"
#include "datamodel/object/Filter.h"
#include "datamodel/object/Iterator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Halcyne {
namespace {

// Stand-ins for objects: the walk never looks inside them.
std::byte walkStorage[8];
// Gives distinct, comparable addresses for i from 0 to 7, the size of the storage. The results
// must never be dereferenced.
Object* FakeObject(int i)
{
    return reinterpret_cast<Object*>(&walkStorage[i]);
}

class ListWalk : public Iterator {
public:
    explicit ListWalk(int count) : m_count(count) {}
    // At the end the position stays put, so further calls keep answering null until Reset.
    Object* GetNext() override { return m_next < m_count ? FakeObject(m_next++) : nullptr; }
    void Reset() override { m_next = 0; }
    // The copy constructor carries m_next along, so a copy continues from the current position.
    std::unique_ptr<Iterator> Copy() const override { return std::make_unique<ListWalk>(*this); }

private:
    int m_count;
    int m_next = 0;
};

class EvenFilter : public Filter {
public:
    using Filter::Filter;
    std::unique_ptr<Filter> Copy() const override { return std::make_unique<EvenFilter>(*this); }

protected:
    // Recovers the index from the distance to the start of the storage. Null fails the test
    // itself, before include or exclude mode is applied.
    bool DoTest(const Object* o) const override
    {
        return o != nullptr && (reinterpret_cast<const std::byte*>(o) - walkStorage) % 2 == 0;
    }
};

class Counter : public Enumerator {
public:
    // A stopAt of 0 never stops the walk, because index + 1 is at least 1.
    explicit Counter(int stopAt, bool start = true, const Filter* filter = nullptr)
        : Enumerator(filter), m_stopAt(stopAt), m_start(start)
    {
    }
    bool Initialize() override { return m_start; }
    bool Enumerate(Object*, int index) override
    {
        indices.push_back(index);
        // Answers false on visit number stopAt: with 2, the visit with index 1 is the last.
        return index + 1 != m_stopAt;
    }
    void Finalize() override { finalized = true; }
    std::vector<int> indices;
    bool finalized = false;

private:
    int m_stopAt;
    bool m_start;
};

TEST(WalkProtocol, EnumerateVisitsUntilAVisitAnswersFalse)
{
    struct Case {
        int objects;
        int stopAt;
        bool start;
        bool result;
        std::size_t visits;
        bool finalized;
    };
    const Case cases[] = {
        {5, 2, true, false, 2, true},   // stops on the second object
        {3, 0, true, true, 3, true},    // walks everything
        {0, 0, true, false, 0, true},   // nothing to visit
        {3, 0, false, false, 0, false}, // Initialize refuses
    };
    for (const auto& c : cases) {
        ListWalk walk(c.objects);
        Counter counter(c.stopAt, c.start);
        // Finalize runs after a walk that was cut short or had no objects, but not when Initialize
        // refused. An empty walk answers false although nothing stopped it.
        EXPECT_EQ(walk.Enumerate(counter), c.result);
        EXPECT_EQ(counter.indices.size(), c.visits);
        EXPECT_EQ(counter.finalized, c.finalized);
    }
    ListWalk walk(4);
    walk.GetNext();
    std::unique_ptr<Iterator> copy = walk.Copy();
    Counter fromHere(0);
    copy->Enumerate(fromHere); // from the copied position, without a reset
    // One object was already consumed, so three of the four remain. The visit index still starts
    // at 0: it counts visits of this walk, not positions in the list.
    EXPECT_EQ(fromHere.indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(copy->GetNext(), nullptr);
}

TEST(WalkProtocol, FiltersTurnRoundInExcludeModeAndAreCopiedByTheirHolders)
{
    const EvenFilter include(Filter::Include);
    const EvenFilter exclude(Filter::Exclude);
    EXPECT_TRUE(include(FakeObject(2)));
    EXPECT_FALSE(include(FakeObject(3)));
    // Exclude mode inverts the result of DoTest as a whole. Null fails DoTest, so it is rejected
    // here but accepted by the excluding filter below.
    EXPECT_FALSE(include(nullptr));
    EXPECT_FALSE(exclude(FakeObject(2)));
    EXPECT_TRUE(exclude(FakeObject(3)));
    EXPECT_TRUE(exclude(nullptr));

    auto filter = std::make_unique<EvenFilter>(Filter::Include);
    Counter counter(0, true, filter.get());
    filter.reset(); // the enumerator keeps its own copy
    EXPECT_TRUE(counter.IsValidObject(FakeObject(4)));
    EXPECT_FALSE(counter.IsValidObject(FakeObject(5)));
    EXPECT_FALSE(counter.IsValidObject(nullptr));
    // Copying an enumerator clones its filter, so the two addresses differ while both give the
    // same answers.
    Counter copied = counter;
    EXPECT_NE(copied.GetFilter(), counter.GetFilter());
    EXPECT_FALSE(copied.IsValidObject(FakeObject(5)));
    // Without a filter every object tried here is valid, including the odd one refused above.
    EXPECT_TRUE(Counter(0).IsValidObject(FakeObject(5)));
}

} // namespace
} // namespace Halcyne

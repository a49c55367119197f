// links: brisane
// SetCollection with a million members: adding them to a default-sized set, copying the set
// and intersecting two such sets.
#include "datamodel/object/SetCollection.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using Halcyne::Object;
using Halcyne::SetCollection;

constexpr int memberCount = 1000000;

const std::vector<std::unique_ptr<Object>>& Members()
{
    // The objects are made on the first call and kept to the end of the process, so the benchmarks
    // share one list and an index means the same object in any set.
    static const std::vector<std::unique_ptr<Object>> members = [] {
        std::vector<std::unique_ptr<Object>> v;
        v.reserve(memberCount);
        for (int i = 0; i < memberCount; ++i)
            v.push_back(std::make_unique<Object>(nullptr));
        return v;
    }();
    return members;
}

// Adds the members from index from up to, but not including, index to.
void FillSet(SetCollection& set, std::size_t from, std::size_t to)
{
    const auto& members = Members();
    for (std::size_t i = from; i < to; ++i)
        set.Add(members[i].get());
}

void BM_AddToDefaultSet(benchmark::State& state)
{
    // Builds the shared objects ahead of the loop; otherwise the first pass would also time a
    // million allocations.
    Members();
    for (auto _ : state) {
        SetCollection set;
        FillSet(set, 0, memberCount);
        benchmark::DoNotOptimize(set.GetSize());
    }
}
BENCHMARK(BM_AddToDefaultSet)->Unit(benchmark::kMillisecond);

void BM_CopySet(benchmark::State& state)
{
    SetCollection set;
    FillSet(set, 0, memberCount);
    for (auto _ : state) {
        SetCollection copy(set);
        benchmark::DoNotOptimize(copy.GetSize());
    }
}
BENCHMARK(BM_CopySet)->Unit(benchmark::kMillisecond);

void BM_IntersectSets(benchmark::State& state)
{
    // Two sets of a million members that share half of them.
    SetCollection a, b;
    FillSet(a, 0, memberCount);
    // b takes indices 500000 to 999999 first and 0 to 499999 after them, so it ends with the same
    // million members as a, added in another order.
    FillSet(b, memberCount / 2, memberCount);
    FillSet(b, 0, memberCount / 2);
    for (auto _ : state) {
        SetCollection both = a & b;
        benchmark::DoNotOptimize(both.GetSize());
    }
}
BENCHMARK(BM_IntersectSets)->Unit(benchmark::kMillisecond);

} // namespace

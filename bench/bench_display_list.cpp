// links: fallox
// Filling a display list with n spheres and 2n cylinders, and reducing it to pick dots. Reports
// the heap bytes per primitive held by the list and per pick dot.
#include "core/DisplayList3D.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace Halcyne;

namespace {

// Fills a display list with spheres and cylinders and times three jobs: the filling itself, the
// filling plus the reduction to pick dots, and the rewriting of ids through a map. The first two
// build a fresh list in each iteration and read HeapInUse on either side of one step, so the
// difference is what that step left allocated. The third builds its list and map once, before the
// timed loop, and translates the same list again and again.
std::size_t HeapInUse()
{
    // The fields of mallinfo2 are size_t, so totals past 2 GB do not wrap as the int fields of
    // mallinfo would.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks and mapped ones
}

void Fill(DisplayList3D& list, int n)
{
    const Color opaque(200, 100, 50), clear(200, 100, 50, 80);
    // i % 8 is 0 for i = 0, 8, 16, so one sphere in eight gets the four-component colour.
    for (int i = 0; i < n; ++i)
        list.Add(SpherePrimitive(Point3d(i, 0, 0), 0.5, i % 8 ? opaque : clear, static_cast<unsigned>(i + 1)));
    for (int i = 0; i < 2 * n; ++i)
        list.Add(CylinderPrimitive(Point3d(i, 0, 0), opaque, Point3d(i, 1, 0), clear, 0.2,
                                   static_cast<unsigned>(i + 1), static_cast<unsigned>(i), static_cast<unsigned>(i + 2)));
}

void BM_FillDisplayList(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double bytesPerPrimitive = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        DisplayList3D list;
        Fill(list, n);
        // Read while the list is still alive; n = 10000 makes 10000 spheres and 20000 cylinders,
        // hence the division by 30000.
        bytesPerPrimitive = double(HeapInUse() - before) / (3.0 * n);
        benchmark::DoNotOptimize(list.GetNumPrim());
    }
    state.SetComplexityN(n);
    state.counters["heap_bytes_per_primitive"] = bytesPerPrimitive;
    state.counters["sizeof_sphere"] = sizeof(SpherePrimitive);
    state.counters["sizeof_cylinder"] = sizeof(CylinderPrimitive);
    state.SetItemsProcessed(state.iterations() * 3 * n);
}
BENCHMARK(BM_FillDisplayList)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_FillAndPickDots(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double bytesPerDot = 0;
    int numDots = 0;
    for (auto _ : state) {
        DisplayList3D list;
        Fill(list, n);
        DisplayList3D::DotArray dots;
        // Taken once the list is full, so its own memory stays out of the figure per dot.
        const std::size_t before = HeapInUse();
        numDots = list.GetPickDots(dots);
        bytesPerDot = double(HeapInUse() - before) / numDots;
        benchmark::DoNotOptimize(dots.data());
    }
    state.SetComplexityN(n);
    state.counters["dots"] = numDots;
    state.counters["heap_bytes_per_dot"] = bytesPerDot;
    state.SetItemsProcessed(state.iterations() * 3 * n);
}
BENCHMARK(BM_FillAndPickDots)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_TranslateOIDs(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    DisplayList3D list;
    Fill(list, n);
    DisplayList3D::OIDMap map;
    // Even keys map to odd values (0 to 7, 2 to 9), so no translated id is itself a key.
    for (int i = 0; i < n; i += 2)
        map.emplace(static_cast<unsigned>(i), static_cast<unsigned>(i + 7));
    for (auto _ : state)
        list.TranslateOIDs(map);
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * 3 * n);
}
BENCHMARK(BM_TranslateOIDs)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

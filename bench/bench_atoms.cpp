// links: brisane
// Atoms and bonds at scale: building a polymer ring of n atoms and n bonds, drawing it in the
// ball-and-stick style into a display list, and the heap taken per atom (with its bond).
#include "core/DisplayList3D.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <vector>

namespace {

using namespace Halcyne;

// Times carbon rings built by BuildRing in three ways: construction alone, drawing alone, and the
// whole life from building to destruction. The returned holder is the parent of the atoms, so
// dropping it ends a run's ring. HeapInUse is read before and after a build while the ring is
// still alive, which gives the memory figure.
std::unique_ptr<Object> BuildRing(int n)
{
    auto holder = std::make_unique<Object>(nullptr);
    Atom3d* first = nullptr;
    Atom3d* previous = nullptr;
    for (int i = 0; i < n; ++i) {
        auto* atom = new Atom3d(holder.get(), ElementCarbon);
        // Integer division folds the index into rows of 1,000 and layers of a million: atom 1,001
        // sits at (1.5, 1.5, 0).
        atom->SetXYZ(Point3d(1.5 * (i % 1000), 1.5 * (i / 1000 % 1000), 1.5 * (i / 1000000)));
        if (previous != nullptr)
            previous->MakeBond(atom, Bond::Single);
        else
            first = atom;
        previous = atom;
    }
    // Two atoms are already bonded and one would bond to itself; with none, previous is null.
    if (n > 2)
        previous->MakeBond(first, Bond::Single);
    return holder;
}

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // glibc counts large mapped blocks apart from the arena's, so both are added.
    return info.uordblks + info.hblkhd;
}

void BM_BuildAtomsAndBonds(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double bytesPerAtom = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        std::unique_ptr<Object> ring = BuildRing(n);
        bytesPerAtom = static_cast<double>(HeapInUse() - before) / n;
        // Freeing the ring stays out of the timing, but must come before the next heap reading.
        state.PauseTiming();
        ring.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.counters["bytes_per_atom"] = bytesPerAtom;
}
BENCHMARK(BM_BuildAtomsAndBonds)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_DrawBallAndStick(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<Object> ring = BuildRing(n);
    ring->SetDisplayStyle(1);
    ring->SetDisplayStyle(3, Atom::classType, true, false);
    for (auto _ : state) {
        // A fresh list per pass keeps primitives from piling up; its destruction is timed too.
        DisplayList3D list;
        ring->DisplayAll(list, false);
        benchmark::DoNotOptimize(list.GetNumOpaqueCylinders());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_DrawBallAndStick)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_BuildDrawDestroy(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // Ring and list both die inside the timed loop, the list first.
    for (auto _ : state) {
        std::unique_ptr<Object> ring = BuildRing(n);
        ring->SetDisplayStyle(1);
        ring->SetDisplayStyle(3, Atom::classType, true, false);
        DisplayList3D list;
        ring->DisplayAll(list, false);
        benchmark::DoNotOptimize(list.GetNumOpaqueSpheres());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_BuildDrawDestroy)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

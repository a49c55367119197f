// links: brisane
// Bond perception from coordinates: ConstructBonds over clouds of atoms at the density of a
// protein with its hydrogens (about 0.12 atoms per cubic angstrom), from 10^4 to 10^6 atoms.
// "Perceive" creates every bond; "Rescan" runs again over the bonded atoms, which finds every
// pair and makes nothing, so it shows the search alone.
#include "core/Point3d.h"
#include "core/RandomSequence.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace Halcyne;

// Parallel chains along x, 1.5 apart within a chain (bonded) and 2.2 apart across chains (not
// bonded for carbon), jittered; every fourth atom a nitrogen or oxygen, with a hydrogen beside
// some carbons.
std::unique_ptr<Molecule> BuildCloud(int n)
{
    auto molecule = std::make_unique<Molecule>(nullptr);
    RandomInteger generator(7);
    UniformRandomSequence jitter(generator, -0.1, 0.1);
    const int side = static_cast<int>(std::ceil(std::cbrt(n / 3.0)));
    int made = 0;
    for (int iz = 0; made < n; ++iz) {
        for (int iy = 0; iy < side && made < n; ++iy) {
            for (int ix = 0; ix < 3 * side && made < n; ++ix, ++made) {
                const char* symbol = (made % 4 == 1) ? "N" : (made % 4 == 3) ? "O" : "C";
                auto* atom = new Atom3d(molecule.get(), symbol); // owned by the molecule
                atom->SetXYZ(Point3d(1.5 * ix + jitter(), 2.2 * iy + jitter(), 2.2 * iz + jitter()));
            }
        }
    }
    return molecule;
}

void BM_ConstructBonds_Perceive(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TreeNode::SetEventNotify(false);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Molecule> molecule = BuildCloud(n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Atom::ConstructBonds(molecule.get()));
        state.PauseTiming();
        molecule.reset();
        state.ResumeTiming();
    }
    TreeNode::SetEventNotify(true);
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ConstructBonds_Perceive)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity(benchmark::oN);

void BM_ConstructBonds_Rescan(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TreeNode::SetEventNotify(false);
    std::unique_ptr<Molecule> molecule = BuildCloud(n);
    Atom::ConstructBonds(molecule.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(Atom::ConstructBonds(molecule.get()));
    molecule.reset();
    TreeNode::SetEventNotify(true);
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ConstructBonds_Rescan)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

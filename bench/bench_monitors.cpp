// links: brisane
// Distance monitors: n monitors on 2n atoms (pairs along a chain of residue-like groups), every
// atom moved and then every monitor drawn with its label (recalculation, line, text); and one
// centroid over n atoms built and its molecule deleted. Both grow linearly with n.
#include "core/DisplayList3D.h"
#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Halcyne;

namespace {

// A molecule of residue-like groups of ten bonded atoms.
std::vector<Atom3d*> BuildMolecule(Object* parent, int atoms)
{
    // The returned pointers are in creation order, so index i here is the same i that fixes an
    // atom's position, group and element.
    std::vector<Atom3d*> made;
    made.reserve(static_cast<std::size_t>(atoms));
    Object* group = nullptr;
    for (int i = 0; i < atoms; ++i) {
        // Index 0 also passes this test, so group is set before the first atom is made under it.
        if (i % 10 == 0)
            group = new Object(parent);
        auto* atom = new Atom3d(group, i % 10 == 1 ? "N" : "C");
        // Atoms fill rows of 100, layers of 100 rows, 1.5 apart; the divisions are integer ones.
        // Atom 12345 lands at x = 45 * 1.5 = 67.5, y = 23 * 1.5 = 34.5, z = 1 * 1.5 = 1.5.
        atom->SetXYZ(Point3d(1.5 * (i % 100), 1.5 * ((i / 100) % 100), 1.5 * (i / 10000)));
        // made.back() is still the previous atom, because the new one is appended only afterwards.
        // The first atom of a group gets no bond backwards, so chains end at group borders.
        if (i % 10 != 0)
            made.back()->MakeBond(atom, Bond::Single);
        made.push_back(atom);
    }
    return made;
}

void BM_MoveAndDrawDistanceMonitors(benchmark::State& state)
{
    const int monitors = static_cast<int>(state.range(0));
    auto root = std::make_unique<Molecule>(nullptr);
    // Monitor i takes atoms 2i and 2i + 1. The second index is odd, never a multiple of ten, so
    // both lie in one group, bonded and 1.5 apart: monitor 5 joins atoms 10 and 11.
    std::vector<Atom3d*> atoms = BuildMolecule(root.get(), 2 * monitors);
    auto* holder = new Object(root.get());
    std::vector<DistanceMonitor*> made;
    for (int i = 0; i < monitors; ++i)
        made.push_back(new DistanceMonitor(holder, atoms[2 * static_cast<std::size_t>(i)],
                                           atoms[2 * static_cast<std::size_t>(i) + 1]));
    double shift = 0.01;
    for (auto _ : state) {
        for (Atom3d* atom : atoms)
            atom->SetXYZ(atom->GetXYZ() + Point3d(shift, 0, 0));
        // A new list for each pass, so that lines and labels of earlier passes don't pile up.
        DisplayList3D list;
        for (DistanceMonitor* monitor : made)
            monitor->DisplayAll(list, false);
        benchmark::DoNotOptimize(list.GetNumLines());
        // Turning the shift round moves the atoms back on the next pass, so coordinates don't
        // drift however many passes run.
        shift = -shift;
    }
    // The fit is over the number of monitors, not the atoms, of which there are twice as many.
    state.SetComplexityN(monitors);
    state.counters["monitors"] = monitors;
}
BENCHMARK(BM_MoveAndDrawDistanceMonitors)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_CentroidOverAMoleculeBuiltAndDeleted(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Building the molecule and the collection is left out of the time; the centroid's
        // construction and the molecule's deletion are in it.
        state.PauseTiming();
        auto root = std::make_unique<Object>(nullptr);
        auto* molecule = new Molecule(root.get());
        std::vector<Atom3d*> atoms = BuildMolecule(molecule, count);
        OrdCollection all;
        for (Atom3d* atom : atoms)
            all.Add(atom);
        state.ResumeTiming();
        auto* centroid = new CentroidMonitor(root.get(), all);
        benchmark::DoNotOptimize(centroid->GetCenter());
        // Detached from root first, so that the unique_ptr below is the molecule's only owner and
        // root's destruction doesn't reach it again. The centroid stays behind under root.
        molecule->SetParent(nullptr);
        std::unique_ptr<Molecule> owned(molecule);
        owned.reset();
        benchmark::DoNotOptimize(root->GetNumChildren());
    }
    state.SetComplexityN(count);
}
// One pass per size keeps the untimed building of up to a million atoms from being repeated.
BENCHMARK(BM_CentroidOverAMoleculeBuiltAndDeleted)->RangeMultiplier(10)->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();

// links: fallox
// Neighbour grid at protein density (0.1 atoms per cubic angstrom, hydrogens included): build
// the grid over n points and list every pair within 4 A, then query the neighbours of every
// point. Points come in file order (residue by residue, so consecutive atoms lie close) or
// shuffled (the worst case for memory locality). Both grow linearly in n.
#include "core/NeighborList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

namespace {

Halcyne::Point3d::Array ProteinDensityCloud(std::size_t n, bool shuffled)
{
    const double side = std::cbrt(static_cast<double>(n) / 0.1);
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(-side / 2, side / 2);
    Halcyne::Point3d::Array points;
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        points.emplace_back(u(rng), u(rng), u(rng));
    if (!shuffled) {
        // File order: boxes of about one residue, walked row by row.
        const auto box = [](const Halcyne::Point3d& p) {
            return std::make_tuple(std::floor(p.GetX() / 6), std::floor(p.GetY() / 6), std::floor(p.GetZ() / 6));
        };
        std::sort(points.begin(), points.end(), [&](const auto& a, const auto& b) { return box(a) < box(b); });
    }
    return points;
}

void BM_BuildAndListPairs(benchmark::State& state)
{
    const auto points = ProteinDensityCloud(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    std::size_t pairs = 0;
    for (auto _ : state) {
        Halcyne::NeighborList grid(4.0, 1003);
        for (const auto& p : points)
            grid.Add(p);
        std::vector<int> first;
        std::vector<int> second;
        pairs = static_cast<std::size_t>(grid.GetPairs(first, second));
        benchmark::DoNotOptimize(first.data());
        benchmark::DoNotOptimize(second.data());
    }
    state.counters["pairs"] = static_cast<double>(pairs);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_NeighborsOfEveryPoint(benchmark::State& state)
{
    const auto points = ProteinDensityCloud(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    Halcyne::NeighborList grid(4.0, 1003);
    for (const auto& p : points)
        grid.Add(p);
    std::vector<int> result;
    for (auto _ : state) {
        for (const auto& p : points) {
            result.clear();
            benchmark::DoNotOptimize(grid.GetNeighbors(p, result));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"n", "shuffled"});
    for (const int shuffled : {0, 1}) {
        for (const int n : {10'000, 100'000, 1'000'000})
            b->Args({n, shuffled});
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BuildAndListPairs)->Apply(Sizes);
BENCHMARK(BM_NeighborsOfEveryPoint)->Apply(Sizes);

} // namespace

// links: brisane
// FilterRadius: a million geometric objects tested against ten thousand centres.
#include "datamodel/object/Filters.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/OrdCollection.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using namespace Halcyne;

// Scatters objects and centres through the same cube and counts the objects that FilterRadius
// accepts. The points are made once; the filter is built anew inside the timed loop, so its set-up
// is measured with the million tests.
class Point : public Geometric3d {
public:
    explicit Point(const Point3d& at) : Geometric3d(nullptr) { SetXYZ(at); }
};

std::vector<std::unique_ptr<Point>> Scatter(int count, double extent, unsigned seed)
{
    // A fixed seed repeats the same points on each run.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(0, extent);
    std::vector<std::unique_ptr<Point>> points;
    points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        points.push_back(std::make_unique<Point>(Point3d(coordinate(random), coordinate(random), coordinate(random))));
    return points;
}

void BM_RadiusFilter(benchmark::State& state)
{
    // A box of 200 Angstrom holding a million atoms, as a large protein complex would.
    const auto objects = Scatter(1000000, 200, 1);
    // With the objects' seed, the centres would coincide with the first 10000 objects.
    const auto centres = Scatter(10000, 200, 2);
    OrdCollection centreSet;
    // The collection gets raw pointers; the vector of centres keeps ownership and outlives it.
    for (const auto& c : centres)
        centreSet.Add(c.get());
    for (auto _ : state) {
        const FilterRadius within(centreSet, 5.0);
        int accepted = 0;
        for (const auto& o : objects)
            accepted += within(o.get()) ? 1 : 0;
        benchmark::DoNotOptimize(accepted);
    }
}
BENCHMARK(BM_RadiusFilter)->Unit(benchmark::kMillisecond);

} // namespace

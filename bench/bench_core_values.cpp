// links: fallox
// Speed of the core value types: superposition of large point sets, the 3x3 SVD, dihedrals
// and homogeneous transforms.
#include "core/Matrix3x3.h"
#include "core/Matrix4x4.h"
#include "core/Point3d.h"
#include "core/RandomSequence.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Halcyne;

// Uniform points in the cube from -50 to 50 on each axis; callers pass a fixed seed, so the input
// does not depend on the clock.
Point3d::Array RandomPoints(std::size_t n, uint32_t seed)
{
    RandomInteger generator(seed);
    UniformRandomSequence seq(generator, -50, 50);
    Point3d::Array points;
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        points.push_back(Point3d::Random(seq));
    return points;
}

void BM_RMSBestFit(benchmark::State& state)
{
    const Point3d::Array from = RandomPoints(static_cast<std::size_t>(state.range(0)), 1);
    const Matrix4x4 motion(Point3d(1, 2, 3), Point3d(4, 5, 6), 37);
    Point3d::Array to;
    to.reserve(from.size());
    // The target is the source put through one matrix with no noise added, so point i of one set
    // matches point i of the other.
    for (const Point3d& p : from)
        to.push_back(p * motion);
    for (auto _ : state) {
        // RMSBestFit gets its own copy to move, leaving the source intact for the next iteration;
        // the copying is inside the timed loop and counts in the result.
        Point3d::Array moved = from;
        RMSBestFit(from, to, moved);
        benchmark::DoNotOptimize(moved.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RMSBestFit)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SVD(benchmark::State& state)
{
    RandomInteger generator(2);
    UniformRandomSequence seq(generator, -1, 1);
    Matrix3x3 input;
    // Fills row by row: i = 5 lands at row 1, column 2.
    for (int i = 0; i < 9; ++i)
        input(i / 3, i % 3) = seq();
    for (auto _ : state) {
        // Copied afresh so that each pass decomposes the same matrix, whatever SVD writes into its
        // arguments.
        Matrix3x3 a = input, u, v;
        Matrix3x3::SVD(a, u, v);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_SVD);

void BM_Dihedral(benchmark::State& state)
{
    const Point3d::Array p = RandomPoints(1024, 3);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Dihedral(p[i], p[i + 1], p[i + 2], p[i + 3]));
        // Steps through separate groups of four and wraps by mask, which needs a power-of-two
        // count: after 1020 comes 1024 & 1023 = 0, so the highest index read is 1023.
        i = (i + 4) & 1023;
    }
}
BENCHMARK(BM_Dihedral);

void BM_TransformPoints(benchmark::State& state)
{
    Point3d::Array points = RandomPoints(100000, 4);
    const Matrix4x4 motion(Point3d(1, 0, 1), Point3d(3, 2, 1), 10);
    for (auto _ : state) {
        // The points are transformed in place and not reset, so each iteration starts from the
        // previous one's results.
        for (Point3d& p : points)
            motion.Transform(p);
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_TransformPoints)->Unit(benchmark::kMicrosecond);

} // namespace

// links: lodrix_core
// Point-group analysis of icosahedral clusters (group Ih) of about 100, 300 and 1000 atoms with
// four kinds of atom (and, as the worst case, one) on shells of 12, 20, 30, 60 and 120: the whole analysis at the tight
// preset, which for Ih includes the two searches for improper axes over every triple of one
// kind. Counters: atoms, and the time per atom cubed to show how the triple searches grow.
#include "host/engine/PointGroupAnalysis.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace PointGroup;

namespace {

using Matrix = std::array<double, 9>;

Matrix RotationMatrix(const Vec3& axis)
{
    const Vec3 x = RotatePoint({1, 0, 0}, axis);
    const Vec3 y = RotatePoint({0, 1, 0}, axis);
    const Vec3 z = RotatePoint({0, 0, 1}, axis);
    return {x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z};
}

Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                c[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    return c;
}

Vec3 Apply(const Matrix& m, const Vec3& p)
{
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
            m[6] * p.x + m[7] * p.y + m[8] * p.z};
}

// The 60 rotations of the icosahedron with vertices (0, +-1, +-phi) and its cyclic turns, closed
// from a five-fold and a three-fold generator.
std::vector<Matrix> IcosahedralRotations()
{
    const double phi = (1 + std::sqrt(5.0)) / 2;
    const Vec3 five{0, 1, phi};
    const Vec3 three{1, 1, 1};
    const std::vector<Matrix> generators = {RotationMatrix(VecScale(5 / VecLength(five), five)),
                                            RotationMatrix(VecScale(3 / VecLength(three), three))};
    std::vector<Matrix> group = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    const auto known = [&group](const Matrix& m) {
        for (const Matrix& g : group) {
            double d = 0;
            for (int i = 0; i < 9; ++i)
                d = std::max(d, std::fabs(g[i] - m[i]));
            if (d < 1e-9)
                return true;
        }
        return false;
    };
    for (size_t next = 0; next < group.size(); ++next)
        for (const Matrix& g : generators) {
            const Matrix m = Multiply(g, group[next]);
            if (!known(m))
                group.push_back(m);
        }
    return group;
}

// An orbit of seed under the rotations and the inversion, without repeated points.
void AddOrbit(PointGroupMolecule& cluster, const std::vector<Matrix>& rotations, const Vec3& seed,
              const std::string& label)
{
    std::vector<Vec3> orbit;
    for (const Matrix& r : rotations)
        for (const double sign : {1.0, -1.0}) {
            const Vec3 p = VecScale(sign, Apply(r, seed));
            bool repeated = false;
            for (const Vec3& q : orbit)
                repeated = repeated || VecLength(VecSub(p, q)) < 1e-6;
            if (!repeated)
                orbit.push_back(p);
        }
    for (const Vec3& p : orbit) {
        cluster.labels.push_back(label);
        cluster.positions.push_back(p);
    }
}

PointGroupMolecule IcosahedralCluster(int targetAtoms, int kindCount)
{
    static const std::vector<Matrix> rotations = IcosahedralRotations();
    const double phi = (1 + std::sqrt(5.0)) / 2;
    const char* kinds[] = {"Au", "Ag", "Cu", "Pd"};
    PointGroupMolecule cluster;
    cluster.labels.push_back("Au");
    cluster.positions.push_back({0, 0, 0});
    const std::vector<Vec3> special = {{0, 1, phi}, {1, 1, 1}, {0, 0, 1}};  // orbits of 12, 20, 30
    int shell = 0;
    while (static_cast<int>(cluster.positions.size()) < targetAtoms) {
        const double radius = 2.5 + 1.3 * shell;
        const std::string label = kinds[shell % kindCount];
        Vec3 seed;
        if (shell < 3) {
            seed = special[shell];
        } else if (shell % 2 == 1) {
            seed = {0, 0.37 + 0.05 * shell, 1.0};  // in the mirror plane x = 0: 60 atoms
        } else {
            seed = {0.21 + 0.03 * shell, 0.47, 1.0};  // general: 120 atoms
        }
        AddOrbit(cluster, rotations, VecScale(radius / VecLength(seed), seed), label);
        ++shell;
    }
    return cluster;
}

void BM_PointGroupOfIcosahedralCluster(benchmark::State& state)
{
    const PointGroupMolecule cluster =
        IcosahedralCluster(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::string name;
    for (auto _ : state) {
        PointGroupMolecule copy = cluster;
        SymmetryElementStore store;
        name = RunPointGroupAnalysis(copy, 0.001, 12, store).name;
        benchmark::DoNotOptimize(name);
    }
    if (name != "Ih")
        state.SkipWithError(("expected Ih, got " + name).c_str());
    const double n = static_cast<double>(cluster.positions.size());
    state.counters["atoms"] = n;
    // Time per iteration over n^3 / 1e9: nanoseconds per atom cubed (shown with an "s").
    state.counters["ns_per_atom3"] = benchmark::Counter(
        n * n * n * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Arguments: atoms wanted, kinds of atom (four as in a mixed cluster; one as the worst case,
// where every triple of the cluster is a candidate for an improper axis).
BENCHMARK(BM_PointGroupOfIcosahedralCluster)
    ->ArgNames({"atoms", "kinds"})
    ->Args({100, 4})
    ->Args({100, 1})
    ->Args({300, 4})
    ->Args({1000, 4})
    ->Args({300, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

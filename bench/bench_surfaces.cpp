// links: brisane
// Molecular surfaces and isosurfaces on what users open: a generated globular protein (atoms of
// chains packed at protein density inside a sphere, bonded along each chain) of 10^4 to 10^5
// atoms, and a 256^3 grid of Gaussian blobs. Measures the solvent-excluded surface at qualities
// 1 and 2, the soft and van der Waals surfaces, electrostatic recolouring of a built surface,
// and marching cubes over the whole 256^3 grid. Counters: grid_bytes (the field grid of one
// build) and mesh_bytes (vertices and triangles of the result).
#include "core/DisplayList3D.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/surface/IsoSurface.h"
#include "datamodel/surface/SolidSurface.h"
#include "datamodel/surface/SolidSurfaceMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace Halcyne;

constexpr double kLattice = 2.7;   // about 20 cubic Angstrom per heavy atom
constexpr int kChainLength = 250;  // atoms per chain before a new chain starts
const char* const kCycle[] = {"N", "C", "C", "O", "C", "C", "C", "C", "N"};

// The object tree under holder, and beside it the flat list of its atoms that the surface builders
// take. Members are destroyed in reverse order, so the list goes before the tree.
struct Protein {
    std::unique_ptr<Object> holder = std::make_unique<Object>(nullptr);
    OrdCollection atoms;
};

// Lattice points inside a sphere holding n of them, walked row by row (serpentine), jittered.
std::unique_ptr<Protein> MakeProtein(int n)
{
    auto protein = std::make_unique<Protein>();
    auto* molecule = new Molecule(protein->holder.get());
    // The sphere that holds n lattice cells, widened by one spacing so that it offers more than n
    // points and the loops end on count. For n = 10000 the radius is about 36.1 + 2.7 = 38.8, and
    // m = 14 + 1 = 15 steps to each side.
    const double radius = std::cbrt(3.0 * n * kLattice * kLattice * kLattice / (4.0 * M_PI)) + kLattice;
    const int m = static_cast<int>(radius / kLattice) + 1;
    // A fixed seed gives the same protein in each run, so timings can be compared.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    Atom3d* previous = nullptr;
    int count = 0;
    for (int i = -m; i <= m && count < n; ++i)
        for (int jj = -m; jj <= m && count < n; ++jj) {
            // Odd layers walk j backwards, and k below turns with the parity of j, so successive
            // atoms tend to be lattice neighbours that can be bonded.
            const int j = (i % 2 == 0) ? jj : -jj;
            for (int kk = -m; kk <= m && count < n; ++kk) {
                const int k = (j % 2 == 0) ? kk : -kk;
                const Point3d p(i * kLattice + jitter(random), j * kLattice + jitter(random), k * kLattice + jitter(random));
                // The jittered point is tested, and a rejected one advances neither count nor
                // previous, so the element cycle and the chain go on unbroken.
                if (p.Length() > radius)
                    continue;
                auto* atom = new Atom3d(molecule, kCycle[count % 9]);
                atom->SetXYZ(p);
                // No bond is made into atoms 250, 500 and so on, which start new chains, nor
                // across a long jump between rows. One lattice step always passes: jitter can
                // stretch it to 3.3 along the axis and 0.6 on the other two, about 3.41 in length.
                if (previous != nullptr && count % kChainLength != 0 && Distance(previous->GetXYZ(), p) < 3.5)
                    previous->MakeBond(atom, Bond::Single);
                protein->atoms.Add(atom);
                // One cycle of nine atoms nearly cancels: 0.25 - 0.4 + 7 * 0.02 = -0.01.
                atom->SetCharge(count % 9 == 0 ? 0.25 : (count % 9 == 3 ? -0.4 : 0.02));
                previous = atom;
                ++count;
            }
        }
    return protein;
}

// Keeps one protein, the last size asked for. Asking for another size destroys it, so a reference
// from an earlier call must not be used after that.
Protein& CachedProtein(int n)
{
    static std::unique_ptr<Protein> cached;
    static int cachedSize = 0;
    if (cachedSize != n) {
        cached = MakeProtein(n);
        cachedSize = n;
    }
    return *cached;
}

// Sets up a grid around the atoms again, outside the timed loop, just to count its points; the
// builders do not hand theirs out.
void Report(benchmark::State& state, const OrdCollection& atoms, const TriangleMeshPrimitive& mesh)
{
    NComponentVolume<float> grid(1);
    SetGridAroundAtoms(grid, atoms);
    state.counters["grid_bytes"] = static_cast<double>(grid.GetNumPoints()) * sizeof(float);
    state.counters["mesh_bytes"] = static_cast<double>(mesh.GetNumVertices()) * sizeof(VertexNormal) +
                                   static_cast<double>(mesh.GetNumTriangles()) * sizeof(TriangleIndex);
    state.counters["triangles"] = mesh.GetNumTriangles();
}

void BM_SolventExcluded(benchmark::State& state)
{
    Protein& protein = CachedProtein(static_cast<int>(state.range(0)));
    SetSurfaceMeshQuality(static_cast<int>(state.range(1)));
    TriangleMeshPrimitive mesh;
    float volume = 0, area = 0;
    for (auto _ : state) {
        RegenerateSurfaceMeshHelper(protein.atoms, OrdCollection(), 1.4f, mesh, volume, area);
        benchmark::DoNotOptimize(area);
    }
    Report(state, protein.atoms, mesh);
    state.counters["area"] = area;
    // The quality is set by a free function and not per mesh, so 1 is put back for later
    // benchmarks that do not set it. Report comes before this, while the requested quality still
    // holds.
    SetSurfaceMeshQuality(1);
}
BENCHMARK(BM_SolventExcluded)->Args({10000, 1})->Args({20000, 1})->Args({20000, 2})->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Soft(benchmark::State& state)
{
    Protein& protein = CachedProtein(static_cast<int>(state.range(0)));
    TriangleMeshPrimitive mesh;
    float volume = 0, area = 0;
    for (auto _ : state)
        BuildSoftSurfaceMesh(protein.atoms, OrdCollection(), mesh, volume, area);
    Report(state, protein.atoms, mesh);
}
BENCHMARK(BM_Soft)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_VanDerWaals(benchmark::State& state)
{
    Protein& protein = CachedProtein(static_cast<int>(state.range(0)));
    TriangleMeshPrimitive mesh;
    float volume = 0, area = 0;
    for (auto _ : state)
        BuildVdwSurfaceMesh(protein.atoms, OrdCollection(), mesh, volume, area);
    Report(state, protein.atoms, mesh);
}
BENCHMARK(BM_VanDerWaals)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A built surface switched between the charge schemes and drawn: recolouring only.

void BM_ElectrostaticRecolour(benchmark::State& state)
{
    Protein& protein = CachedProtein(static_cast<int>(state.range(0)));
    auto* surface = new SolidSurface(protein.holder.get(), protein.atoms);
    surface->SetDisplayStyle(1);
    DisplayList3D list;
    // Drawn once before the loop, so that building the mesh is not counted as recolouring.
    surface->Display(list);
    bool potential = false;
    for (auto _ : state) {
        // Flipping first makes each pass ask for a scheme other than the last one; the two
        // iterations registered below cover one switch to each.
        potential = !potential;
        surface->SetColorScheme(potential ? "Electrostatic Potential" : "Atom Charge");
        DisplayList3D drawn;
        surface->Display(drawn);
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["vertices"] = surface->GetTriangleMesh().GetNumVertices();
    // The surface leaves the cached protein's tree before the unique_ptr deletes it: the protein
    // outlives this function and must not keep it as a child.
    surface->SetParent(nullptr);
    std::unique_ptr<SolidSurface> owned(surface);
}
BENCHMARK(BM_ElectrostaticRecolour)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Isosurface256(benchmark::State& state)
{
    const int n = 256;
    const float origin[3] = {0, 0, 0};
    // The sizes count intervals: 255 of them give 256 points an axis, and 255 * 0.2 = 51 in
    // length. Blob centres between 5 and 46 thus stay at least 5 from each face.
    NComponentVolume<float> grid(1, n - 1, n - 1, n - 1, origin, 0.2f, 0.2f, 0.2f);
    std::vector<float>& values = grid.GetComponent(0);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> where(5.0, 46.0);
    std::vector<Point3d> blobs;
    for (int b = 0; b < 40; ++b)
        blobs.emplace_back(where(random), where(random), where(random));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                const Point3d p(i * 0.2, j * 0.2, k * 0.2);
                double v = 0;
                for (const Point3d& c : blobs) {
                    const double d2 = Distance2(p, c);
                    // Beyond a distance of 8 a blob adds at most exp(-8), about 0.0003, far below
                    // the 0.5 level, so the exponential is skipped.
                    if (d2 < 64)
                        v += std::exp(-d2 / 8.0);
                }
                values[static_cast<std::size_t>(grid.Index(i, j, k))] = static_cast<float>(v);
            }
    std::vector<VertexNormal> vertices;
    std::vector<TriangleIndex> triangles;
    for (auto _ : state) {
        // At level 0.5 a lone blob gives a sphere of radius sqrt(8 ln 2), about 2.35, or nearly 12
        // grid steps.
        IsoSurface builder(0.5f, grid, true);
        builder.BuildTriangleMesh(vertices, triangles);
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["grid_bytes"] = static_cast<double>(grid.GetNumPoints()) * sizeof(float);
    state.counters["triangles"] = static_cast<double>(triangles.size());
}
BENCHMARK(BM_Isosurface256)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

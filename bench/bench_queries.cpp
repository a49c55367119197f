// links: brisane
// Shape features and restraints on what users open: a generated globular protein (atoms of
// chains packed at protein density inside a sphere, bonded along each chain). Measures the
// shape surface of 20,000 atoms at quality 1 beside the van der Waals surface of the same atoms,
// and a harmonic restraint on every atom of 10^5 and 10^6 atoms: loading the document, a
// checkpoint, and deleting the molecule (the restraint goes with its last atom). Counter:
// bytes_per_atom (the saved document).
#include "core/DisplayList3D.h"
#include "datamodel/measure/HarmonicAtomRestraint.h"
#include "datamodel/measure/ShapeFeature.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/surface/SolidSurfaceMesh.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace Halcyne;

constexpr double kLattice = 2.7;  // about 20 cubic Angstrom per heavy atom
constexpr int kChainLength = 250; // atoms per chain before a new chain starts
const char* const kCycle[] = {"N", "C", "C", "O", "C", "C", "C", "C", "N"};

// n atoms on lattice points inside a sphere, walked row by row, jittered, bonded along chains.
Molecule* AddProtein(Object* parent, int n, OrdCollection& atoms)
{
    auto* molecule = new Molecule(parent);
    const double radius = std::cbrt(3.0 * n * kLattice * kLattice * kLattice / (4.0 * M_PI)) + kLattice;
    const int m = static_cast<int>(radius / kLattice) + 1;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    Atom3d* previous = nullptr;
    int count = 0;
    for (int i = -m; i <= m && count < n; ++i)
        for (int jj = -m; jj <= m && count < n; ++jj) {
            const int j = (i % 2 == 0) ? jj : -jj;
            for (int kk = -m; kk <= m && count < n; ++kk) {
                const int k = (j % 2 == 0) ? kk : -kk;
                const Point3d p(i * kLattice + jitter(random), j * kLattice + jitter(random), k * kLattice + jitter(random));
                if (p.Length() > radius)
                    continue;
                auto* atom = new Atom3d(molecule, kCycle[count % 9]);
                atom->SetXYZ(p);
                if (previous != nullptr && count % kChainLength != 0 && Distance(previous->GetXYZ(), p) < 3.5)
                    previous->MakeBond(atom, Bond::Single);
                atoms.Add(atom);
                previous = atom;
                ++count;
            }
        }
    return molecule;
}

std::vector<uint8_t> Save(ChemDoc& doc)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

std::unique_ptr<ChemDoc> Load(const std::vector<uint8_t>& bytes)
{
    auto doc = std::make_unique<ChemDoc>();
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    doc->Serialize(ar);
    return doc;
}

void BM_ShapeSurface(benchmark::State& state)
{
    SetSurfaceMeshQuality(1);
    auto holder = std::make_unique<Object>(nullptr);
    OrdCollection atoms;
    AddProtein(holder.get(), static_cast<int>(state.range(0)), atoms);
    auto* shape = new ShapeFeature(holder.get(), atoms);
    int vertices = 0;
    for (auto _ : state) {
        shape->Translate(Point3d(0.01f, 0, 0)); // a move makes the surface due again
        DisplayList3D list;
        shape->Display(list);
        vertices = list.GetNumTransparentTriangleMeshes() > 0 ? list.GetTransparentTriangleMesh(0).GetNumVertices() : 0;
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_ShapeSurface)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_VdwSurface(benchmark::State& state)
{
    SetSurfaceMeshQuality(1);
    auto holder = std::make_unique<Object>(nullptr);
    OrdCollection atoms;
    AddProtein(holder.get(), static_cast<int>(state.range(0)), atoms);
    for (auto _ : state) {
        TriangleMeshPrimitive mesh;
        float volume = 0, area = 0;
        BuildVdwSurfaceMesh(atoms, OrdCollection(), mesh, volume, area);
        benchmark::DoNotOptimize(mesh.GetNumVertices());
    }
}
BENCHMARK(BM_VdwSurface)->Arg(20000)->Unit(benchmark::kMillisecond);

// A document with the protein and (unless bare) one harmonic restraint on every atom.
struct RestrainedDocument {
    ChemDoc doc;
    explicit RestrainedDocument(int n, bool bare = false)
    {
        OrdCollection atoms;
        Molecule* molecule = AddProtein(doc.GetTreeRoot(), n, atoms);
        if (!bare)
            new HarmonicAtomRestraint(molecule, atoms);
    }
};

// The same protein without the restraint, for scale.
void BM_ProteinLoad(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    {
        RestrainedDocument made(static_cast<int>(state.range(0)), true);
        bytes = Save(made.doc);
    }
    for (auto _ : state) {
        std::unique_ptr<ChemDoc> loaded = Load(bytes);
        benchmark::DoNotOptimize(loaded.get());
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProteinLoad)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_HarmonicLoad(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::vector<uint8_t> bytes;
    {
        RestrainedDocument made(n);
        bytes = Save(made.doc);
    }
    for (auto _ : state) {
        std::unique_ptr<ChemDoc> loaded = Load(bytes);
        benchmark::DoNotOptimize(loaded.get());
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_atom"] = static_cast<double>(bytes.size()) / n;
}
BENCHMARK(BM_HarmonicLoad)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_HarmonicCheckpoint(benchmark::State& state)
{
    RestrainedDocument made(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<ChemDoc> checkpoint = made.doc.CreateCheckpoint();
        benchmark::DoNotOptimize(checkpoint.get());
        state.PauseTiming();
        checkpoint.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HarmonicCheckpoint)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_HarmonicGoesWithMolecule(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto made = std::make_unique<RestrainedDocument>(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        made->doc.GetTreeRoot()->Empty();
        state.PauseTiming();
        made.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HarmonicGoesWithMolecule)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

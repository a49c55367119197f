// links: brisane
// Exclusion features on a binding site the size of a protein: a generated protein (alanine
// helices of 250 residues with bonds, residues and chains, the chains 20 apart) with one
// exclusion feature per atom under a query, as the feature command builds them. Measures
// building the features, moving every atom and drawing, a checkpoint, saving and loading, at
// 10^4 and 10^5 atoms; each reports its growth as a fitted O(N) coefficient. Counter:
// bytes_per_atom (the saved document).
#include "core/DisplayList3D.h"
#include "datamodel/measure/LocationFeature.h"
#include "datamodel/measure/QueryFeature.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/tests/RealisticDocument.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Halcyne;

constexpr std::size_t kResiduesPerChain = 250;
constexpr double kChainSpacing = 20.0;

// Chains until the protein has at least n atoms; answers its atoms.
std::vector<Atom3d*> AddProtein(Object* parent, int n)
{
    std::vector<Atom3d*> atoms;
    auto* protein = new Molecule(parent);
    protein->SetLabel("Protein");
    for (int chain = 0; static_cast<int>(atoms.size()) < n; ++chain) {
        AminoAcidChain* made = realistic::AddProteinChain(protein, kResiduesPerChain);
        const Point3d shift((chain % 20) * kChainSpacing, (chain / 20) * kChainSpacing, 0);
        for (int r = 0; r < made->GetNumChildren(); ++r) {
            Object* residue = made->GetChild(r);
            for (int a = 0; a < residue->GetNumChildren(); ++a) {
                auto* atom = static_cast<Atom3d*>(residue->GetChild(a));
                atom->SetXYZ(atom->GetXYZ() + shift);
                atoms.push_back(atom);
            }
        }
    }
    return atoms;
}

struct ExcludedSite {
    ChemDoc doc;
    std::vector<Atom3d*> atoms;
    Query* query = nullptr;

    explicit ExcludedSite(int n, bool withFeatures = true)
    {
        atoms = AddProtein(doc.GetTreeRoot(), n);
        query = new Query(doc.GetTreeRoot());
        if (withFeatures)
            AddExclusions();
    }
    void AddExclusions()
    {
        for (Atom3d* atom : atoms)
            new ExclusionFeature(query, atom, 3.0f);
    }
};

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

void BM_BuildExclusions(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto site = std::make_unique<ExcludedSite>(static_cast<int>(state.range(0)), false);
        state.ResumeTiming();
        site->AddExclusions();
        state.PauseTiming();
        site.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildExclusions)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);

void BM_MoveAndDraw(benchmark::State& state)
{
    ExcludedSite site(static_cast<int>(state.range(0)));
    int arcs = 0;
    for (auto _ : state) {
        for (Atom3d* atom : site.atoms)
            atom->SetXYZ(atom->GetXYZ() + Point3d(0.01f, 0, 0));
        DisplayList3D list;
        site.doc.GetTreeRoot()->DisplayAll(list, false);
        arcs = list.GetNumArcs();
        benchmark::DoNotOptimize(arcs);
    }
    state.counters["arcs"] = arcs;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MoveAndDraw)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);

void BM_Checkpoint(benchmark::State& state)
{
    ExcludedSite site(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<ChemDoc> checkpoint = site.doc.CreateCheckpoint();
        benchmark::DoNotOptimize(checkpoint.get());
        state.PauseTiming();
        checkpoint.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Checkpoint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);

void BM_Save(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    ExcludedSite site(n);
    std::size_t size = 0;
    for (auto _ : state) {
        size = Save(site.doc).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["bytes_per_atom"] = static_cast<double>(size) / n;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);

// The protein without features (Arg 0), then with them: the features' share of loading.
void BM_Load(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    {
        ExcludedSite site(static_cast<int>(state.range(0)), state.range(1) != 0);
        bytes = Save(site.doc);
    }
    for (auto _ : state) {
        std::unique_ptr<ChemDoc> loaded = Load(bytes);
        benchmark::DoNotOptimize(loaded.get());
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Load)->Args({100000, 0})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Load)->Args({10000, 1})->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);

} // namespace

// links: corlith
// ImportZLV at scale: a protein-like document of n atoms (chains of 1000 alanine residues,
// N CA C O CB per residue, bonded along the chain) saved and loaded in the plain form through
// MoleculeIO ("zlv") and in the compound form through ExportStream and ImportStream, in memory.
// Counters: atoms per second and the bytes written per atom.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/CompoundStorage.h"
#include "formats/ImportZLV.h"
#include "formats/MoleculeIO.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Halcyne;

std::unique_ptr<ChemDoc> MakeProtein(long atoms)
{
    auto doc = std::make_unique<ChemDoc>();
    auto* molecule = new Molecule(doc->GetTreeRoot());
    const char* names[] = {"N", "CA", "C", "O", "CB"};
    const char* symbols[] = {"N", "C", "C", "O", "C"};
    AminoAcidChain* chain = nullptr;
    Atom3d* previousC = nullptr;
    for (long r = 0; r * 5 < atoms; ++r) {
        if (r % 1000 == 0) {
            chain = new AminoAcidChain(molecule);
            previousC = nullptr;
        }
        auto* residue = new AminoAcid(chain);
        residue->SetType("ALA");
        residue->SetID(static_cast<int>(r % 1000 + 1));
        Atom3d* made[5];
        for (int i = 0; i < 5; ++i) {
            made[i] = new Atom3d(residue, symbols[i]);
            made[i]->SetLabel(names[i]);
            made[i]->SetXYZ(Point3d(3.8 * (r % 1000) + 0.9 * i, 1.0 * (i % 2), 20.0 * (r / 1000)));
        }
        made[0]->MakeBond(made[1], Bond::Single);
        made[1]->MakeBond(made[2], Bond::Single);
        made[2]->MakeBond(made[3], Bond::Double);
        made[1]->MakeBond(made[4], Bond::Single);
        if (previousC != nullptr)
            previousC->MakeBond(made[0], Bond::Single);
        previousC = made[2];
    }
    return doc;
}

MoleculeIO& Registry()
{
    static MoleculeIO io = [] {
        MoleculeIO r;
        r.RegisterImporter(new ImportZLV);
        r.RegisterExporter(new ImportZLV);
        return r;
    }();
    return io;
}

std::vector<uint8_t> SavePlain(ChemDoc& doc)
{
    CMemFile file(1 << 24);
    CArchive ar(&file, CArchive::store);
    Registry().ExportMol(doc, ar, "zlv");
    ar.Close();
    return file.Detach();
}

void SaveZLV(benchmark::State& state)
{
    const auto doc = MakeProtein(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = SavePlain(*doc).size();
    state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/atom"] = static_cast<double>(bytes) / static_cast<double>(state.range(0));
}
BENCHMARK(SaveZLV)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

void LoadZLV(benchmark::State& state)
{
    // The file reads the saved bytes where they are: a copy would time memcpy, not the load.
    const auto bytes = std::make_shared<const std::vector<uint8_t>>(SavePlain(*MakeProtein(state.range(0))));
    for (auto _ : state) {
        auto doc = std::make_unique<ChemDoc>();
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        if (!Registry().ImportMol(*doc, ar, "zlv")) {
            state.SkipWithError("load failed");
            break;
        }
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(LoadZLV)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

void SaveZLVCompound(benchmark::State& state)
{
    const auto doc = MakeProtein(state.range(0));
    for (auto _ : state) {
        auto root = CompoundStorage::CreateRoot("");
        if (!ImportZLV::ExportStream(root.get(), *doc)) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(SaveZLVCompound)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

void LoadZLVCompound(benchmark::State& state)
{
    // Shared with the storage, as a file opened from a path shares its bytes: the document's
    // stream is read where it lies in them.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    {
        auto root = CompoundStorage::CreateRoot("");
        ImportZLV::ExportStream(root.get(), *MakeProtein(state.range(0)));
        bytes = std::make_shared<const std::vector<uint8_t>>(root->GetFileBytes());
    }
    for (auto _ : state) {
        auto doc = std::make_unique<ChemDoc>();
        auto root = CompoundStorage::OpenRoot(bytes);
        if (root == nullptr || !ImportZLV::ImportStream(root.get(), *doc)) {
            state.SkipWithError("load failed");
            break;
        }
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(LoadZLVCompound)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

} // namespace

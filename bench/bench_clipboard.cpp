// links: estrava brisane
// Copy and paste through the clipboard's document bytes, on protein-like documents of 10^4 to
// 10^6 atoms (helical alanine chains with their bonds under one molecule, 6 atoms a residue,
// 250 residues a chain, chains side by side): copying everything, copying every other residue
// (each becomes a top-level object of the block), pasting a whole copy into an empty document;
// and selecting 5 Angstrom around a selected 50-atom ligand. Counter block_bytes_per_atom: the
// size of the clipboard block.
#include "commands/ClipboardCommands.h"
#include "commands/FilteredCommands.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/tests/RealisticDocument.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace Halcyne;

constexpr int64_t kResiduesPerChain = 250;
constexpr int64_t kAtomsPerResidue = 6;

std::unique_ptr<ChemDoc> MakeProtein(int64_t atoms)
{
    auto doc = std::make_unique<ChemDoc>();
    auto* molecule = new Molecule(doc->GetTreeRoot());
    const int64_t chains = std::max<int64_t>(1, atoms / (kResiduesPerChain * kAtomsPerResidue));
    for (int64_t c = 0; c < chains; ++c) {
        AminoAcidChain* chain = realistic::AddProteinChain(molecule, kResiduesPerChain);
        const Point3d shift(25.0 * double(c % 30), 25.0 * double(c / 30), 0);
        DescendentIterator it(chain, Atom3d::classType, false);
        while (Object* o = it.GetNext())
            static_cast<Atom3d*>(o)->SetXYZ(static_cast<Atom3d*>(o)->GetXYZ() + shift);
    }
    return doc;
}

// One document per size, built once: building a million atoms takes longer than copying them.
ChemDoc& Protein(int64_t atoms)
{
    static std::map<int64_t, std::unique_ptr<ChemDoc>> documents;
    std::unique_ptr<ChemDoc>& doc = documents[atoms];
    if (doc == nullptr)
        doc = MakeProtein(atoms);
    return *doc;
}

std::vector<uint8_t> Copy(ChemDoc& doc)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    CmdCopy copy(&ar);
    copy.Do(&doc);
    ar.Close();
    return file.Detach();
}

void CopyBench(benchmark::State& state, bool half)
{
    ChemDoc& doc = Protein(state.range(0));
    doc.GetTreeRoot()->UnSelect(true);
    if (half) {
        DescendentIterator residues(doc.GetTreeRoot(), AminoAcid::classType, false);
        bool take = true;
        while (Object* residue = residues.GetNext()) {
            if (take)
                residue->Select(true);
            take = !take;
        }
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> block = Copy(doc);
        bytes = block.size();
        benchmark::DoNotOptimize(block.data());
    }
    doc.GetTreeRoot()->UnSelect(true);
    const double atoms = double(doc.GetTreeRoot()->GetNumDescendents(Atom::classType));
    state.counters["atoms"] = atoms;
    state.counters["block_bytes_per_atom"] = double(bytes) / atoms;
}

void BM_CopyEverything(benchmark::State& state)
{
    CopyBench(state, false);
}
BENCHMARK(BM_CopyEverything)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CopyHalfTheResidues(benchmark::State& state)
{
    CopyBench(state, true);
}
BENCHMARK(BM_CopyHalfTheResidues)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PasteIntoAnEmptyDocument(benchmark::State& state)
{
    const std::vector<uint8_t> block = Copy(Protein(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<ChemDoc>();
        CMemFile file(block);
        CArchive ar(&file, CArchive::load);
        CmdPaste paste(&ar);
        state.ResumeTiming();
        benchmark::DoNotOptimize(paste.Do(target.get()));
        state.PauseTiming();
        target.reset(); // freeing the pasted million atoms is not the paste
        state.ResumeTiming();
    }
    state.counters["atoms"] = double(Protein(state.range(0)).GetTreeRoot()->GetNumDescendents(Atom::classType));
}
BENCHMARK(BM_PasteIntoAnEmptyDocument)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

// 5 Angstrom around a 50-atom ligand lying against the middle of the first chain.
void BM_SelectAroundALigand(benchmark::State& state)
{
    ChemDoc& doc = Protein(state.range(0));
    DescendentIterator residues(doc.GetTreeRoot(), AminoAcid::classType, false);
    Object* middle = nullptr;
    for (int i = 0; i < int(kResiduesPerChain / 2); ++i)
        middle = residues.GetNext();
    const Point3d centre = static_cast<Geometric*>(middle->GetChild(1))->GetXYZ() + Point3d(4, 0, 0);
    auto* ligand = new Molecule(doc.GetTreeRoot());
    for (int i = 0; i < 50; ++i) {
        const double t = 0.4 * i;
        realistic::AddAtom(ligand, "C", "L", centre + Point3d(2 * std::cos(t), 2 * std::sin(t), 0.1 * i - 2.5));
    }
    const std::unique_ptr<CmdSelectByRadius> select = CmdSelectByRadius::Create("5 Atom");
    for (auto _ : state) {
        state.PauseTiming();
        doc.GetTreeRoot()->UnSelect(true);
        ligand->Select(true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(select->Do(&doc));
    }
    state.counters["selected_atoms"] = double(doc.GetTreeRoot()->GetNumSelected(Atom::classType, TreeRoot::AllObjects));
    RemoveNode(ligand);
    doc.GetTreeRoot()->UnSelect(true);
}
BENCHMARK(BM_SelectAroundALigand)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

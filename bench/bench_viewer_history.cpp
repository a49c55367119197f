// links: dunmere brisane
// The viewer's undo history on protein-like documents of 10^4 to 10^6 atoms (helical alanine
// chains with their bonds under one molecule, 6 atoms a residue, 250 residues a chain): one edit
// (an atom moved) and its undo, which restores the newest checkpoint and replays what came
// after it; the redo of an entry that holds its own checkpoint; taking a checkpoint; and the
// heap a full history holds, in documents (counter history_documents).
#include "control/core/ViewerDocument.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Command.h"
#include "datamodel/object/OIV.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/tests/RealisticDocument.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <memory>

namespace {

using namespace Halcyne;

constexpr std::size_t kResiduesPerChain = 250;
constexpr std::size_t kAtomsPerResidue = 6;

// Moves one atom by a small step; may ask for a checkpoint of its own.
class MoveOneAtom : public Command {
public:
    MoveOneAtom(const Object* atom, bool checkpoint) : m_atom(atom), m_checkpoint(checkpoint) {}
    std::unique_ptr<Command> Copy() const override { return std::make_unique<MoveOneAtom>(*this); }
    const char* GetName() const override { return "Move"; }
    HowBadly WantsCheckpoint() const override { return m_checkpoint ? NeedsCheckpoint : NoCheckpoint; }
    bool Do(ChemDoc* doc) override
    {
        auto* atom = dynamic_cast<Atom3d*>(m_atom.GetObject(*doc->GetTreeRoot()));
        if (atom == nullptr)
            return false;
        atom->SetXYZ(atom->GetXYZ() + Point3d(0.01, 0, 0));
        return true;
    }

private:
    OIV m_atom;
    bool m_checkpoint;
};

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A viewer document holding the protein, its history reset.
std::unique_ptr<CViewerDocument> MakeViewerDocument(int64_t atoms)
{
    auto vd = std::make_unique<CViewerDocument>();
    auto* molecule = new Molecule(vd->GetDoc().GetTreeRoot());
    const int64_t chains = std::max<int64_t>(1, atoms / static_cast<int64_t>(kResiduesPerChain * kAtomsPerResidue));
    for (int64_t c = 0; c < chains; ++c)
        realistic::AddProteinChain(molecule, kResiduesPerChain);
    vd->ResetHistory();
    return vd;
}

Atom3d* SomeAtom(ChemDoc& doc)
{
    Object* residue = dynamic_cast<Object*>(doc.GetTreeRoot()->GetChild(0)->GetChild(0)->GetChild(3));
    return dynamic_cast<Atom3d*>(residue->GetChild(1));
}

int64_t AtomCount(int64_t asked)
{
    return std::max<int64_t>(1, asked / static_cast<int64_t>(kResiduesPerChain * kAtomsPerResidue)) *
           static_cast<int64_t>(kResiduesPerChain * kAtomsPerResidue);
}

// One edit and its undo: the undo restores the newest checkpoint (here the base one, 14
// commands back at worst) and replays the commands after it.
void BM_EditUndo(benchmark::State& state)
{
    std::unique_ptr<CViewerDocument> vd = MakeViewerDocument(state.range(0));
    Atom3d* atom = SomeAtom(vd->GetDoc());
    for (int i = 0; i < 13; ++i) {
        MoveOneAtom move(atom, false);
        vd->Execute(move, false);
    }
    for (auto _ : state) {
        state.PauseTiming();
        MoveOneAtom move(SomeAtom(vd->GetDoc()), false);
        state.ResumeTiming();
        vd->Execute(move, false);
        if (!vd->Undo()) {
            state.SkipWithError("undo failed");
            break;
        }
    }
    state.counters["atoms"] = static_cast<double>(AtomCount(state.range(0)));
    state.SetComplexityN(state.range(0));
}

// Redo of an entry that holds its own checkpoint: the checkpoint is restored.
void BM_RedoCheckpointEntry(benchmark::State& state)
{
    std::unique_ptr<CViewerDocument> vd = MakeViewerDocument(state.range(0));
    MoveOneAtom move(SomeAtom(vd->GetDoc()), true);
    vd->Execute(move, false);
    for (auto _ : state) {
        state.PauseTiming();
        vd->Undo();
        state.ResumeTiming();
        if (!vd->Redo()) {
            state.SkipWithError("redo failed");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}

// Taking a checkpoint of the document into the newest entry.
void BM_Checkpoint(benchmark::State& state)
{
    std::unique_ptr<CViewerDocument> vd = MakeViewerDocument(state.range(0));
    for (auto _ : state)
        vd->CheckpointNow();
    state.SetComplexityN(state.range(0));
}

// The heap of a history at its fullest (44 commands: three checkpoints besides the document),
// in documents.
void BM_HistoryMemory(benchmark::State& state)
{
    for (auto _ : state) {
        const std::size_t start = HeapInUse();
        std::unique_ptr<CViewerDocument> vd = MakeViewerDocument(state.range(0));
        vd->ResetHistory();
        const std::size_t withDocument = HeapInUse();
        // ResetHistory keeps one base checkpoint: the document is counted from it.
        const double document = static_cast<double>(withDocument - start) / 2.0;
        Atom3d* atom = SomeAtom(vd->GetDoc());
        for (int i = 0; i < 44; ++i) {
            MoveOneAtom move(atom, false);
            vd->Execute(move, false);
        }
        const double total = static_cast<double>(HeapInUse() - start);
        state.counters["history_documents"] = total / document;
        state.counters["bytes_per_atom_document"] = document / static_cast<double>(AtomCount(state.range(0)));
        state.counters["undo_entries"] = vd->GetUndoList().GetCount();
    }
}

} // namespace

BENCHMARK(BM_EditUndo)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);
BENCHMARK(BM_RedoCheckpointEntry)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);
BENCHMARK(BM_Checkpoint)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);
BENCHMARK(BM_HistoryMemory)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

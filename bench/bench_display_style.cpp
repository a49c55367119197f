// links: estrava
// An atom display style (style, colour and ball size) on protein-like documents of 10^4 to
// 10^6 atoms: lysine chains of 250 residues, nine bonded atoms each. Measures priming the
// command from the document (SetInitialValues), running it (Do) and undoing it (restoring the
// checkpoint taken before it, as the history does when no later command needs replaying);
// each should grow linearly and stay within 2 s at 10^6 atoms.
#include "commands/AtomCellDisplayStyles.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

namespace {

using namespace Halcyne;

// Builds a document of chains, residues and bonded atoms, then times one style command against it
// in three ways. Each benchmark builds its own document before the timed loop, so construction is
// not counted. BM_Do and BM_Undo take the same prepared command from StyleCommand, while
// BM_SetInitialValues starts from an empty one and lets the document fill it. BM_Undo also needs a
// checkpoint made before the first Do, since that is the state it returns to.
constexpr int kResiduesPerChain = 250;
// Parallel to kSymbols: index k gives an atom's label here and its element there, so both must
// keep the same order and length.
constexpr std::array<const char*, 9> kNames = {"N", "CA", "C", "O", "CB", "CG", "CD", "CE", "NZ"};
constexpr std::array<const char*, 9> kSymbols = {"N", "C", "C", "O", "C", "C", "C", "C", "N"};

std::unique_ptr<ChemDoc> BuildDocument(int atoms)
{
    auto doc = std::make_unique<ChemDoc>();
    auto* molecule = new Molecule(doc->GetTreeRoot()); // owned by the root
    ResiduePool* pool = ResiduePool::GetResiduePool();
    int made = 0;
    // A full chain has 250 x 9 = 2250 atoms. For 10000 atoms, four chains take 9000 and the fifth
    // gets 111 whole residues and one residue with just its N, because every loop level stops at
    // the exact count.
    for (int c = 0; made < atoms; ++c) {
        Chain* chain = pool->CreateChain(molecule, "LYS");
        // Reset for each chain, so the first N of a chain is not bonded to the chain before it.
        Atom3d* previousC = nullptr;
        for (int r = 0; r < kResiduesPerChain && made < atoms; ++r) {
            Residue* residue = pool->CreateResidue(chain, "LYS");
            Atom3d* previous = nullptr;
            for (std::size_t k = 0; k < kNames.size() && made < atoms; ++k, ++made) {
                auto* atom = new Atom3d(residue, kSymbols[k]); // owned by the residue
                atom->SetLabel(kNames[k]);
                atom->SetXYZ(Point3d(20.0 * c + 1.2 * k, 1.5 * r, 0));
                // Within a residue each atom bonds to the one made just before it; the first atom
                // has none and bonds to the C of the preceding residue instead.
                if (previous != nullptr)
                    previous->MakeBond(atom, Bond::Single);
                else if (previousC != nullptr)
                    previousC->MakeBond(atom, Bond::Single);
                // Index 2 is the "C" entry of kNames, kept for the link to the next residue's N.
                if (k == 2)
                    previousC = atom;
                previous = atom;
            }
        }
    }
    return doc;
}

std::unique_ptr<CmdDisplayStyleAtom> StyleCommand()
{
    auto command = std::make_unique<CmdDisplayStyleAtom>();
    command->SetStyle(3);
    command->SetColor(Color(200, 120, 40));
    command->SetBallSize(0.35f);
    return command;
}

void BM_SetInitialValues(benchmark::State& state)
{
    const std::unique_ptr<ChemDoc> doc = BuildDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new command each time, so no iteration starts with values read by the one before.
        CmdDisplayStyleAtom command;
        command.SetInitialValues(doc->GetTreeRoot());
        benchmark::DoNotOptimize(command.IsStyleDefined());
    }
    state.SetComplexityN(state.range(0));
}

void BM_Do(benchmark::State& state)
{
    const std::unique_ptr<ChemDoc> doc = BuildDocument(static_cast<int>(state.range(0)));
    const std::unique_ptr<CmdDisplayStyleAtom> command = StyleCommand();
    for (auto _ : state)
        benchmark::DoNotOptimize(command->Do(doc.get()));
    state.SetComplexityN(state.range(0));
}

void BM_Undo(benchmark::State& state)
{
    const std::unique_ptr<ChemDoc> doc = BuildDocument(static_cast<int>(state.range(0)));
    // Stays owned here and is only lent to RestoreCheckpoint, so one checkpoint serves all
    // iterations.
    const std::unique_ptr<ChemDoc> before = doc->CreateCheckpoint();
    const std::unique_ptr<CmdDisplayStyleAtom> command = StyleCommand();
    for (auto _ : state) {
        // The style has to be applied again before each restore, or there would be nothing to
        // undo; the pause keeps that cost out of the result.
        state.PauseTiming();
        command->Do(doc.get());
        state.ResumeTiming();
        benchmark::DoNotOptimize(doc->RestoreCheckpoint(before.get()));
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_SetInitialValues)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Do)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Undo)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

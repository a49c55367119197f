// links: estrava
// Colours, labels and surfaces on protein-like documents (lysine chains of 250 residues, nine
// bonded atoms each): CmdSetColor with nothing selected and CmdSetElementColor, the run (also
// the redo) and the undo (the checkpoint before it restored) timed apart, at 10^4 to 10^6 atoms; a property label on
// every atom (CmdLabel) at 10^4 and 10^5 atoms; and CmdSurface against building the same
// surface directly, at 20,000 atoms.
#include "commands/ColorLabelCommands.h"
#include "commands/SurfaceCommands.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/surface/SolidSurface.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

using namespace Halcyne;

constexpr int kResiduesPerChain = 250;
constexpr std::array<const char*, 9> kNames = {"N", "CA", "C", "O", "CB", "CG", "CD", "CE", "NZ"};
constexpr std::array<const char*, 9> kSymbols = {"N", "C", "C", "O", "C", "C", "C", "C", "N"};

std::unique_ptr<ChemDoc> BuildProtein(int atoms)
{
    auto doc = std::make_unique<ChemDoc>();
    auto* molecule = new Molecule(doc->GetTreeRoot()); // owned by the root
    ResiduePool* pool = ResiduePool::GetResiduePool();
    int made = 0;
    for (int c = 0; made < atoms; ++c) {
        Chain* chain = pool->CreateChain(molecule, "LYS");
        Atom3d* previousC = nullptr;
        for (int r = 0; r < kResiduesPerChain && made < atoms; ++r) {
            Residue* residue = pool->CreateResidue(chain, "LYS");
            Atom3d* previous = nullptr;
            for (std::size_t k = 0; k < kNames.size() && made < atoms; ++k, ++made) {
                auto* atom = new Atom3d(residue, kSymbols[k]); // owned by the residue
                atom->SetLabel(kNames[k]);
                atom->SetXYZ(Point3d(20.0 * c + 1.2 * k, 1.5 * r, 0));
                if (previous != nullptr)
                    previous->MakeBond(atom, Bond::Single);
                else if (previousC != nullptr)
                    previousC->MakeBond(atom, Bond::Single);
                if (k == 2)
                    previousC = atom;
                previous = atom;
            }
        }
    }
    return doc;
}

// Either the run (which is also the redo: the history replays the command) or the undo (the
// checkpoint taken before it restored); the other step is left out of the timing.
enum class ColourStep { Run, Undo };

template <typename Make>
void TimeStep(benchmark::State& state, Make make, ColourStep step, bool awayFromElementColours)
{
    const std::unique_ptr<ChemDoc> doc = BuildProtein(static_cast<int>(state.range(0)));
    if (awayFromElementColours) {
        DescendentIterator it(doc->GetTreeRoot(), Atom::classType, false);
        while (Object* atom = it.GetNext())
            atom->SetColor(Color(1, 2, 3));
    }
    const std::unique_ptr<ChemDoc> before = doc->CreateCheckpoint();
    for (auto _ : state) {
        auto command = make();
        if (step == ColourStep::Undo)
            state.PauseTiming();
        benchmark::DoNotOptimize(command->Do(doc.get()));
        if (step == ColourStep::Undo)
            state.ResumeTiming();
        else
            state.PauseTiming();
        benchmark::DoNotOptimize(doc->RestoreCheckpoint(before.get()));
        if (step == ColourStep::Run)
            state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

auto MakeSetColor()
{
    return std::make_unique<CmdSetColor>(Color(200, 120, 40));
}

auto MakeSetElementColor()
{
    return std::make_unique<CmdSetElementColor>();
}

void BM_SetColorAllRun(benchmark::State& state)
{
    TimeStep(state, MakeSetColor, ColourStep::Run, false);
}

void BM_SetColorAllUndo(benchmark::State& state)
{
    TimeStep(state, MakeSetColor, ColourStep::Undo, false);
}

// Every atom starts away from its element colour, so each run recolours all of them.
void BM_SetElementColorRun(benchmark::State& state)
{
    TimeStep(state, MakeSetElementColor, ColourStep::Run, true);
}

void BM_SetElementColorUndo(benchmark::State& state)
{
    TimeStep(state, MakeSetElementColor, ColourStep::Undo, true);
}

void BM_LabelEveryAtom(benchmark::State& state)
{
    const std::unique_ptr<ChemDoc> doc = BuildProtein(static_cast<int>(state.range(0)));
    const std::unique_ptr<ChemDoc> before = doc->CreateCheckpoint();
    CmdLabel command("Name", Atom::classType, "", Font::DefaultFont(), Color::Green());
    for (auto _ : state) {
        benchmark::DoNotOptimize(command.Do(doc.get()));
        state.PauseTiming();
        doc->RestoreCheckpoint(before.get());
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// The surface built directly on every atom, the baseline the command adds to.
void BM_SurfaceDirect(benchmark::State& state)
{
    const std::unique_ptr<ChemDoc> doc = BuildProtein(static_cast<int>(state.range(0)));
    const std::unique_ptr<ChemDoc> before = doc->CreateCheckpoint();
    for (auto _ : state) {
        Object* molecule = doc->GetTreeRoot()->GetChild(0);
        const OrdCollection atoms(DescendentIterator(doc->GetTreeRoot(), Atom::classType, false));
        benchmark::DoNotOptimize(new SolidSurface(molecule, atoms)); // owned by the molecule
        state.PauseTiming();
        doc->RestoreCheckpoint(before.get());
        state.ResumeTiming();
    }
}

void BM_SurfaceCommand(benchmark::State& state)
{
    const std::unique_ptr<ChemDoc> doc = BuildProtein(static_cast<int>(state.range(0)));
    const std::unique_ptr<ChemDoc> before = doc->CreateCheckpoint();
    for (auto _ : state) {
        CmdSurface command;
        benchmark::DoNotOptimize(command.Do(doc.get()));
        state.PauseTiming();
        doc->RestoreCheckpoint(before.get());
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_SetColorAllRun)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_SetColorAllUndo)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_SetElementColorRun)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_SetElementColorUndo)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_LabelEveryAtom)->RangeMultiplier(10)->Range(10000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_SurfaceDirect)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceCommand)->Arg(20000)->Unit(benchmark::kMillisecond);

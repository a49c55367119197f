// links: estrava
// Deleting half of a large model, as a user who selects every second residue (or every second
// atom of one flat molecule) and presses Delete waits for it: the delete itself, its undo (the
// checkpoint from before restored) and its redo (the delete run again on the restored model).
// Protein-like documents of 10^4 to 10^6 atoms: chains of 250 lysine-like residues of ten atoms
// (N, CA, C, O, a five-atom side chain and the amide hydrogen), bonded within each residue and
// by peptide bonds; the flat molecule is a zigzag of carbons, each with one hydrogen. Also the
// tiling of 10^3 to 10^5 small molecules (three bonded atoms each).
#include "commands/DeleteGroupCommands.h"
#include "commands/TileCommand.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

using namespace Halcyne;

constexpr int kResiduesPerChain = 250;
constexpr int kAtomsPerResidue = 10;

struct Model {
    std::unique_ptr<ChemDoc> doc;
    OrdCollection victims; // every second residue, or every second carbon with its hydrogen
};

Model BuildProtein(int atoms)
{
    Model model;
    model.doc = std::make_unique<ChemDoc>();
    auto* molecule = new Molecule(model.doc->GetTreeRoot()); // owned by the root
    const int residues = atoms / kAtomsPerResidue;
    const std::array<const char*, kAtomsPerResidue> symbols = {"N", "C", "C", "O", "C", "C", "C", "C", "N", "H"};
    // N-CA, CA-C, C=O, CA-CB, CB-CG, CG-CD, CD-CE, CE-NZ, N-H.
    const std::array<std::array<int, 2>, 9> bonds = {{{0, 1}, {1, 2}, {2, 3}, {1, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {0, 9}}};
    AminoAcidChain* chain = nullptr;
    Atom3d* previousC = nullptr;
    for (int r = 0; r < residues; ++r) {
        if (r % kResiduesPerChain == 0) {
            chain = new AminoAcidChain(molecule);
            previousC = nullptr;
        }
        auto* residue = new AminoAcid(chain);
        residue->SetType("LYS");
        residue->SetID(r % kResiduesPerChain + 1);
        std::array<Atom3d*, kAtomsPerResidue> made{};
        const Point3d base(20.0 * (r / kResiduesPerChain), 0, 3.8 * (r % kResiduesPerChain));
        for (int k = 0; k < kAtomsPerResidue; ++k) {
            made[k] = new Atom3d(residue, symbols[k]);
            made[k]->SetXYZ(base + Point3d(1.2 * (k % 5), 1.3 * (k / 5), 0.3 * k));
        }
        for (const auto& b : bonds)
            made[b[0]]->MakeBond(made[b[1]], b == bonds[2] ? Bond::Double : Bond::Single);
        if (previousC != nullptr)
            previousC->MakeBond(made[0], Bond::Single);
        previousC = made[2];
        if (r % 2 == 0)
            model.victims.Add(residue);
    }
    return model;
}

Model BuildFlatMolecule(int atoms)
{
    Model model;
    model.doc = std::make_unique<ChemDoc>();
    auto* molecule = new Molecule(model.doc->GetTreeRoot()); // owned by the root
    Atom3d* previous = nullptr;
    for (int i = 0; i < atoms / 2; ++i) {
        auto* carbon = new Atom3d(molecule, "C");
        carbon->SetXYZ(Point3d(1.26 * i, (i % 2) * 0.9, 0));
        auto* hydrogen = new Atom3d(molecule, "H");
        hydrogen->SetXYZ(Point3d(1.26 * i, (i % 2) * 0.9 + (i % 2 ? 1.0 : -1.0), 0));
        carbon->MakeBond(hydrogen, Bond::Single);
        if (previous != nullptr)
            previous->MakeBond(carbon, Bond::Single);
        previous = carbon;
        if (i % 2 == 0)
            model.victims.Add(carbon); // its hydrogen goes with it
    }
    return model;
}

enum class Step { Delete, Undo, Redo };

void Measure(benchmark::State& state, Model (*build)(int), Step step)
{
    const int atoms = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Model model = build(atoms);
        CmdDelete command(&model.victims);
        std::unique_ptr<ChemDoc> before;
        if (step != Step::Delete)
            before = model.doc->CreateCheckpoint();
        if (step != Step::Delete)
            command.Do(model.doc.get());
        state.ResumeTiming();
        switch (step) {
        case Step::Delete: benchmark::DoNotOptimize(command.Do(model.doc.get())); break;
        case Step::Undo: benchmark::DoNotOptimize(model.doc->RestoreCheckpoint(before.get())); break;
        case Step::Redo: break;
        }
        if (step == Step::Redo) {
            state.PauseTiming();
            model.doc->RestoreCheckpoint(before.get());
            const std::unique_ptr<Command> again = command.Copy();
            state.ResumeTiming();
            benchmark::DoNotOptimize(again->Do(model.doc.get()));
        }
        state.PauseTiming();
        model.doc.reset();
        model.victims.RemoveAll();
        before.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_DeleteHalfProtein(benchmark::State& state) { Measure(state, BuildProtein, Step::Delete); }
void BM_UndoDeleteHalfProtein(benchmark::State& state) { Measure(state, BuildProtein, Step::Undo); }
void BM_RedoDeleteHalfProtein(benchmark::State& state) { Measure(state, BuildProtein, Step::Redo); }
void BM_DeleteHalfFlatMolecule(benchmark::State& state) { Measure(state, BuildFlatMolecule, Step::Delete); }
void BM_UndoDeleteHalfFlatMolecule(benchmark::State& state) { Measure(state, BuildFlatMolecule, Step::Undo); }
void BM_RedoDeleteHalfFlatMolecule(benchmark::State& state) { Measure(state, BuildFlatMolecule, Step::Redo); }

void BM_TileMolecules(benchmark::State& state)
{
    const int molecules = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<ChemDoc>();
        for (int m = 0; m < molecules; ++m) {
            auto* molecule = new Molecule(doc->GetTreeRoot()); // owned by the root
            Atom3d* previous = nullptr;
            for (int k = 0; k < 3; ++k) {
                auto* atom = new Atom3d(molecule, k == 2 ? "O" : "C");
                atom->SetXYZ(Point3d(0.1 * m + 1.4 * k, 0.05 * m, 0));
                if (previous != nullptr)
                    previous->MakeBond(atom, Bond::Single);
                previous = atom;
            }
        }
        CmdTileMolecules tile;
        state.ResumeTiming();
        benchmark::DoNotOptimize(tile.Do(doc.get()));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TileMolecules)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity(benchmark::oN);

#define EDIT_SIZES RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity(benchmark::oN)
BENCHMARK(BM_DeleteHalfProtein)->EDIT_SIZES;
BENCHMARK(BM_UndoDeleteHalfProtein)->EDIT_SIZES;
BENCHMARK(BM_RedoDeleteHalfProtein)->EDIT_SIZES;
BENCHMARK(BM_DeleteHalfFlatMolecule)->EDIT_SIZES;
BENCHMARK(BM_UndoDeleteHalfFlatMolecule)->EDIT_SIZES;
BENCHMARK(BM_RedoDeleteHalfFlatMolecule)->EDIT_SIZES;

} // namespace

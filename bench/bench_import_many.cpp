// links: dunmere
// Imports of many small parts through the import command, as a user opens such files: one
// structure per frame, model or data block, and copies of one molecule concatenated with their
// CONECT records. Each is measured at 10^4 and 10^5 parts (10^6 for the frames), so that the
// growth from one to the next shows whether the import stays linear. The PDB files are also
// loaded through the viewer control's LoadNewFile (Qt's offscreen platform), as a user opens
// them in the viewer.
// - XYZFrames: one-atom XYZ frames (one molecule each, an animation over them);
// - PDBModels: MODEL records of one atom each;
// - CIFBlocks: CIF data blocks of one site in a cubic cell (one structure each);
// - PDBConcatenatedCONECT: copies of a 36-atom PDB with 68 CONECT records on one spot, serials
//   repeating, each ended by END as docking programs write their poses; ...Apart: the same
//   copies side by side;
// - LoadNewFile/PDBModels, LoadNewFile/PDBConcatenatedCONECT: the same files through the
//   control.
// Counters: parts per second and bytes of heap per part after the import (the heap that the
// control holds for LoadNewFile).
#include "bench/ControlBench.h"
#include "commands/CmdImport.h"
#include "control/core/ControlSite.h"
#include "control/core/VeskControl.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"
#include "formats/ImportCIF.h"
#include "formats/ImportPDB.h"
#include "formats/ImportXYZ.h"
#include "formats/MoleculeIO.h"
#include "platform/NumberText.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace Halcyne;

const MoleculeIO& Registry()
{
    static const MoleculeIO io = [] {
        MoleculeIO r;
        r.RegisterImporter(new ImportXYZ);
        r.RegisterImporter(new ImportPDB);
        r.RegisterImporter(new ImportCIF);
        return r;
    }();
    return io;
}

// Heap in use, the large blocks that malloc maps on their own included (the node slabs are).
std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::string XYZFrames(long n)
{
    std::string text;
    for (long i = 0; i < n; ++i)
        text += FormatText("1\nframe %ld\nC %8.3f 0.000 0.000\n", i, 0.001 * static_cast<double>(i % 1000));
    return text;
}

std::string AtomLine(int serial, const char* name, const char* element, double x, double y, double z)
{
    return FormatText("HETATM%5d %-4s LIG A   1    %8.3f%8.3f%8.3f  1.00  0.00          %2s\n", serial, name, x, y,
                      z, element);
}

std::string PDBModels(long n)
{
    std::string text;
    for (long i = 0; i < n; ++i) {
        text += FormatText("MODEL     %4ld\n", (i + 1) % 10000);
        text += AtomLine(1, " C1", " C", 0.001 * static_cast<double>(i % 1000), 0, 0);
        text += "ENDMDL\n";
    }
    return text + "END\n";
}

// Each block a small-molecule structure of its own: a cubic cell and one carbon site.
std::string CIFBlocks(long n)
{
    std::string text;
    for (long i = 0; i < n; ++i) {
        text += FormatText("data_block_%07ld\n", i);
        text += "_cell_length_a 5.0\n_cell_length_b 5.0\n_cell_length_c 5.0\n"
                "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                "_atom_site_fract_z\n";
        text += FormatText("C1 C %.3f 0.250 0.250\n", 0.001 * static_cast<double>(i % 1000));
    }
    return text;
}

// Decane (32 atoms, 31 bonds) beside ammonia (4 atoms, 3 bonds): 36 atoms and a CONECT record
// from each end of each bond, 68 in all, as a ligand file lists them.
std::string Ligand(double shift, double lift)
{
    std::string text;
    std::vector<std::pair<int, int>> bonds;
    int serial = 0;
    int previousCarbon = 0;
    for (int c = 0; c < 10; ++c) {
        const int carbon = ++serial;
        const double x = 1.25 * c, y = shift + (c % 2 == 0 ? 0.0 : 0.85);
        text += AtomLine(carbon, FormatText("C%d", c + 1).c_str(), " C", x, y, lift);
        if (previousCarbon != 0)
            bonds.emplace_back(previousCarbon, carbon);
        previousCarbon = carbon;
        const int hydrogens = c == 0 || c == 9 ? 3 : 2;
        for (int h = 0; h < hydrogens; ++h) {
            const int hydrogen = ++serial;
            const double hy = shift + (c % 2 == 0 ? -0.63 : 1.48);
            const double hz = h == 0 ? 0.89 : h == 1 ? -0.89 : 0.0;
            const double hx = h == 2 ? x + (c == 0 ? -1.0 : 1.0) : x;
            text += AtomLine(hydrogen, FormatText("H%d", hydrogen).c_str(), " H", hx, h == 2 ? y : hy, lift + hz);
            bonds.emplace_back(carbon, hydrogen);
        }
    }
    const int nitrogen = ++serial;
    text += AtomLine(nitrogen, " N1", " N", 0, shift + 6, lift);
    const double hydrogenAt[3][3] = {{0.94, 6.33, 0}, {-0.47, 6.33, 0.82}, {-0.47, 6.33, -0.82}};
    for (const auto& at : hydrogenAt) {
        const int hydrogen = ++serial;
        text += AtomLine(hydrogen, FormatText("H%d", hydrogen).c_str(), " H", at[0], shift + at[1], lift + at[2]);
        bonds.emplace_back(nitrogen, hydrogen);
    }
    for (const auto& [a, b] : bonds)
        text += FormatText("CONECT%5d%5d\n", a, b);
    for (const auto& [a, b] : bonds)
        text += FormatText("CONECT%5d%5d\n", b, a);
    return text;
}

// Copies on the same spot (as one file saved many times over), or apart on a 10 A grid.
std::string PDBConcatenated(long copies, bool apart)
{
    std::string text;
    for (long i = 0; i < copies; ++i) {
        text += apart ? Ligand(10.0 * static_cast<double>(i % 500), 10.0 * static_cast<double>(i / 500)) : Ligand(0, 0);
        text += "END\n";
    }
    return text;
}

// Writes the text to a file named for its type, imports it into a fresh document through the
// import command and reports the counters; the document's teardown is left out of the time.
void ImportThroughCommand(benchmark::State& state, const std::string& text, const char* extension)
{
    const std::string path = FormatText("/tmp/bench_import_many_%d.%s", static_cast<int>(::getpid()), extension);
    std::ofstream(path, std::ios::binary) << text;
    std::size_t heap = 0;
    int atoms = 0, bonds = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<ChemDoc>();
        const std::size_t before = HeapInUse();
        CmdImport command(Registry(), path.c_str(), CmdImport::LoadMolecule, true);
        if (!command.Do(doc.get())) {
            // No timing call may follow a skip: the run ends here.
            state.SkipWithError("import failed");
            break;
        }
        state.PauseTiming();
        heap = HeapInUse() - before;
        atoms = doc->GetTreeRoot()->GetNumDescendents(Atom::classType);
        bonds = doc->GetTreeRoot()->GetNumDescendents(Bond::classType);
        doc.reset();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
    const double parts = static_cast<double>(state.range(0));
    state.counters["parts/s"] = benchmark::Counter(parts, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["B/part"] = static_cast<double>(heap) / parts;
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["atoms"] = atoms;
    state.counters["bonds"] = bonds;
}

void XYZFramesBench(benchmark::State& state)
{
    ImportThroughCommand(state, XYZFrames(state.range(0)), "xyz");
}
BENCHMARK(XYZFramesBench)
    ->Name("ImportMany/XYZFrames")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

void PDBModelsBench(benchmark::State& state)
{
    ImportThroughCommand(state, PDBModels(state.range(0)), "pdb");
}
BENCHMARK(PDBModelsBench)->Name("ImportMany/PDBModels")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void CIFBlocksBench(benchmark::State& state)
{
    ImportThroughCommand(state, CIFBlocks(state.range(0)), "cif");
}
BENCHMARK(CIFBlocksBench)->Name("ImportMany/CIFBlocks")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The argument is the number of CONECT records: 68 per copy. Copies on one spot bond by distance
// to every other copy's neighbours, so their bonds grow with the square of the copies: 10, 30
// and 100 copies show whether the time stays linear in the bonds.
void PDBConcatenatedBench(benchmark::State& state)
{
    ImportThroughCommand(state, PDBConcatenated(state.range(0) / 68, false), "pdb");
}
BENCHMARK(PDBConcatenatedBench)
    ->Name("ImportMany/PDBConcatenatedCONECT")
    ->Arg(680)
    ->Arg(2040)
    ->Arg(6800)
    ->Unit(benchmark::kMillisecond);

// Copies apart, their serials repeating: the CONECT records alone grow.
void PDBConcatenatedApartBench(benchmark::State& state)
{
    ImportThroughCommand(state, PDBConcatenated(state.range(0) / 68, true), "pdb");
}
BENCHMARK(PDBConcatenatedApartBench)
    ->Name("ImportMany/PDBConcatenatedCONECTApart")
    ->Arg(10200)
    ->Arg(102000)
    ->Unit(benchmark::kMillisecond);

using controlbench::Application;
using controlbench::QuietSite;

// As ImportThroughCommand, through a fresh control's LoadNewFile; the control's teardown is
// left out of the time.
void LoadThroughControl(benchmark::State& state, const std::string& text)
{
    Application();
    const std::string path = FormatText("/tmp/bench_import_many_%d.pdb", static_cast<int>(::getpid()));
    std::ofstream(path, std::ios::binary) << text;
    std::size_t heap = 0;
    int atoms = 0, bonds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QuietSite site;
        auto control = std::make_unique<CqvxVeskCtrl>();
        control->SetSite(&site);
        malloc_trim(0);
        const std::size_t before = HeapInUse();
        state.ResumeTiming();
        if (control->LoadNewFile(path) != 0 || site.messages != 0) {
            state.SkipWithError("the load failed");
            break;
        }
        state.PauseTiming();
        heap = HeapInUse() - before;
        atoms = control->GetDoc().GetTreeRoot()->GetNumDescendents(Atom::classType);
        bonds = control->GetDoc().GetTreeRoot()->GetNumDescendents(Bond::classType);
        control.reset();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
    const double parts = static_cast<double>(state.range(0));
    state.counters["parts/s"] = benchmark::Counter(parts, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["B/part"] = static_cast<double>(heap) / parts;
    state.counters["atoms"] = atoms;
    state.counters["bonds"] = bonds;
}

void LoadPDBModels(benchmark::State& state)
{
    LoadThroughControl(state, PDBModels(state.range(0)));
}
BENCHMARK(LoadPDBModels)->Name("LoadNewFile/PDBModels")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void LoadPDBConcatenated(benchmark::State& state)
{
    LoadThroughControl(state, PDBConcatenated(state.range(0) / 68, false));
}
BENCHMARK(LoadPDBConcatenated)->Name("LoadNewFile/PDBConcatenatedCONECT")->Arg(6800)->Unit(benchmark::kMillisecond);

} // namespace

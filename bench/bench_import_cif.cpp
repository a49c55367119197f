// links: corlith
// The CIF and car/mdf readers at scale, on generated files:
// - ImportCIF/read: a macromolecular CIF (chains of 250 lysine-like residues of nine atoms,
//   helical traces 20 angstrom apart, the layout gemmi writes) read into a document with its
//   cell and template bonds, without the post-processing pipeline;
// - ImportCIF: the same with the whole pipeline (rings, charges, collections);
// - ImportCAR/read: a car and mdf water box (archive 3, no periodicity) read with its mdf bonds,
//   without the pipeline.
// Sizes 10^4 to 10^6 atoms (whole residues and waters); counters: atoms per second and heap bytes per atom read.
// With BENCH_CIF_DUMP set to a folder, the generated CIF files are written there as
// protein_<atoms>.cif so that other readers can be timed on the same bytes.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "formats/ImportCAR.h"
#include "formats/ImportCIF.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/NumberText.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace Halcyne;

// Generates protein CIF text and water car/mdf text, then times the importers on them with Google
// Benchmark. Text generation, dumping and file writing happen before the measuring loop, so they
// stay out of the reported time. Within the loop, timing pauses while a fresh document and archive
// are set up, runs for the import, and pauses again while the heap is sampled and the document
// destroyed. CIF text is read from memory, while the car/mdf pair goes through a temporary folder.
// The generators round down to whole residues or waters, but the counters divide by the requested
// atom count, so the registered sizes must be exact multiples.
constexpr int kResiduesPerChain = 250;
// Offsets are in angstrom from the residue's point on the helix, so one table serves every residue
// without rotation.
struct ResidueAtom {
    const char* name;
    const char* element;
    double dx, dy, dz;
};
const ResidueAtom kLysine[] = {{"N", "N", 0, 0, 0},        {"CA", "C", 1.2, 0.6, 0.3},  {"C", "C", 2.3, -0.2, 0.9},
                               {"O", "O", 2.4, -1.4, 0.8}, {"CB", "C", 1.4, 2.0, -0.4}, {"CG", "C", 0.9, 3.3, 0.2},
                               {"CD", "C", 1.2, 4.6, -0.5}, {"CE", "C", 0.7, 5.9, 0.1}, {"NZ", "N", 1.0, 7.1, -0.6}};
// Must equal the number of rows in kLysine: it bounds the loop over the table and spaces the atom
// serials.
constexpr int kAtomsPerResidue = 9;

// Writes the chain number in base 26 with the lowest digit first: 0 gives "A", 25 gives "Z", 26
// gives "AB". The order is unusual but the ids stay distinct, which is all the file needs. The
// do-while makes chain 0 yield one letter instead of an empty id.
std::string ChainId(long chain)
{
    std::string id;
    do {
        id += static_cast<char>('A' + chain % 26);
        chain /= 26;
    } while (chain > 0);
    return id;
}

std::string MakeCIF(long atoms)
{
    // The order of the _atom_site tags fixes the order of the fifteen values in the row format
    // below; change both together.
    std::string text = "data_generated\n_cell.length_a 500.0\n_cell.length_b 500.0\n_cell.length_c 500.0\n"
                       "_cell.angle_alpha 90\n_cell.angle_beta 90\n_cell.angle_gamma 90\n"
                       "_symmetry.space_group_name_H-M 'P 1'\n\nloop_\n_atom_site.group_PDB\n_atom_site.id\n"
                       "_atom_site.type_symbol\n_atom_site.label_atom_id\n_atom_site.label_alt_id\n"
                       "_atom_site.label_comp_id\n_atom_site.label_asym_id\n_atom_site.label_seq_id\n"
                       "_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n_atom_site.occupancy\n"
                       "_atom_site.B_iso_or_equiv\n_atom_site.auth_seq_id\n_atom_site.auth_asym_id\n";
    // Rows run to a little under 72 characters at the largest size, so the string seldom has to
    // grow while it is filled.
    text.reserve(static_cast<std::size_t>(atoms) * 72);
    const long residues = atoms / kAtomsPerResidue;
    for (long r = 0; r < residues; ++r) {
        const long chain = r / kResiduesPerChain;
        const long seq = r % kResiduesPerChain + 1;
        // An alpha helix: 100 degrees of turn and 1.5 angstrom of rise per residue, at a radius of
        // 2.3.
        const double t = static_cast<double>(seq) * 100.0 * M_PI / 180.0;
        // Chains fill a 20 by 20 grid in x and y, then start a new layer in z. Chain 21 stands at
        // x 20, y 20; chain 400 is back at the origin, 400 higher. A chain of 250 residues rises
        // 375 angstrom, so layers do not overlap.
        const double bx = 2.3 * std::cos(t) + 20.0 * static_cast<double>(chain % 20);
        const double by = 2.3 * std::sin(t) + 20.0 * static_cast<double>(chain / 20 % 20);
        const double bz = 1.5 * static_cast<double>(seq) + 400.0 * static_cast<double>(chain / 400);
        const std::string id = ChainId(chain);
        for (int k = 0; k < kAtomsPerResidue; ++k) {
            const ResidueAtom& a = kLysine[k];
            // Serials start at 1 and run on across chains: residue r = 1, atom k = 0 gets 10.
            // Sequence numbers restart at 1 in each chain, and the label and auth columns carry
            // the same values.
            text += FormatText("ATOM %ld %s %s . LYS %s %ld %.3f %.3f %.3f 1 20.0 %ld %s\n",
                               r * kAtomsPerResidue + k + 1, a.element, a.name, id.c_str(), seq, bx + a.dx,
                               by + a.dy, bz + a.dz, seq, id.c_str());
        }
    }
    return text;
}

// The car coordinate field, 15 wide with 9 decimals. Three of them after the 5-character name end
// at column 50, just short of the residue name at 51.
std::string Fixed(double v)
{
    return FormatText("%15.9f", v);
}

// A water box as car and mdf text: one molecule of HOH residues on a 3.1 angstrom grid.
void MakeWaterBox(long atoms, std::string& car, std::string& mdf)
{
    const long waters = atoms / 3;
    // Smallest cube edge that holds all the waters: 3334 waters have a cube root of about 14.94,
    // so side is 15 and the grid has 3375 places.
    const long side = static_cast<long>(std::ceil(std::cbrt(static_cast<double>(waters))));
    car = "!TARVEN archive 3\nPBC=OFF\nwater box\n!DATE generated\n";
    mdf = "!TARVEN molecular_data 4\n!Date: generated\n\n#topology\n\n@column 1 element\n\n@molecule water\n\n";
    car.reserve(static_cast<std::size_t>(atoms) * 82);
    mdf.reserve(static_cast<std::size_t>(atoms) * 80);
    const std::string pad(71, ' ');
    for (long w = 0; w < waters; ++w) {
        const double x = 3.1 * static_cast<double>(w % side);
        const double y = 3.1 * static_cast<double>(w / side % side);
        const double z = 3.1 * static_cast<double>(w / (side * side));
        const std::string number = std::to_string(w + 1);
        // The charges sum to zero per water. All three atoms lie in one z plane, so there is no
        // dz.
        const struct {
            const char* name;
            const char* element;
            double dx, dy;
            double charge;
        } parts[3] = {{"O", "O", 0, 0, -0.82}, {"H1", "H", 0.96, 0, 0.41}, {"H2", "H", -0.24, 0.93, 0.41}};
        for (const auto& p : parts) {
            std::string line = p.name;
            // Each resize pads with blanks to the start of the next fixed column, but would also
            // cut a longer field. The residue number has columns 56 to 62, so six digits still
            // leave a blank before the type.
            line.resize(5, ' ');
            line += Fixed(x + p.dx) + Fixed(y + p.dy) + Fixed(z);
            line.resize(51, ' ');
            line += "HOH";
            line.resize(56, ' ');
            line += number;
            line.resize(63, ' ');
            line += p.element[0] == 'O' ? "o*" : "h*";
            line.resize(71, ' ');
            line += p.element;
            line.resize(74, ' ');
            line += FormatText("%6.3f", p.charge);
            car += line;
            car += '\n';
            // Residue name, number and atom name must match those in the car line, since they tie
            // the mdf row to its atom.
            std::string atom = "HOH_" + number + ":" + p.name;
            atom.resize(71, ' ');
            mdf += atom;
            // The bonded partners within the same water. The bond is listed from both ends: O
            // names H1 and H2, and each hydrogen names O.
            mdf += p.element[0] == 'O' ? "H1 H2\n" : "O\n";
        }
    }
    car += "end\nend\n";
    mdf += "\n#end\n";
}

// Overrides the pipeline hook with nothing, so that RunCIF can time the parsing and building alone
// through the same Import call.
class NoPostProcessCIF : public ImportCIF {
public:
    void PostProcess(Object*) override {}
};

class NoPostProcessCAR : public ImportCAR {
public:
    void PostProcess(Object*) override {}
};

// Bytes currently allocated, not a running total: the difference of two calls gives what is still
// held, with buffers freed in between left out.
std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// An unset and an empty variable both mean no dump. The benchmark function may be run several
// times per size; each run rewrites the file with the same bytes.
void DumpIfAsked(long atoms, const std::string& text)
{
    const char* folder = std::getenv("BENCH_CIF_DUMP");
    if (folder != nullptr && *folder != '\0')
        std::ofstream(std::string(folder) + "/protein_" + std::to_string(atoms) + ".cif", std::ios::binary) << text;
}

// Reader is the importer class to time; the rest of the measurement is shared, so the two CIF
// benchmarks differ by the pipeline alone.
template <class Reader>
void RunCIF(benchmark::State& state)
{
    const long atoms = state.range(0);
    const std::string text = MakeCIF(atoms);
    DumpIfAsked(atoms, text);
    double heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<ChemDoc>();
        CMemFile file(text.data(), text.size());
        CArchive ar(&file, CArchive::load);
        // Sampled after the document, file and archive exist, so their own allocations are not
        // charged to the import.
        const std::size_t before = HeapInUse();
        state.ResumeTiming();
        Reader reader;
        benchmark::DoNotOptimize(reader.Import(ar, doc->GetTreeRoot()));
        state.PauseTiming();
        // Must come before doc.reset(), while the imported tree is alive. The reader is alive too,
        // so whatever it still holds is counted. The value of the last iteration is the one
        // reported.
        heap = static_cast<double>(HeapInUse() - before) / static_cast<double>(atoms);
        doc.reset();
        state.ResumeTiming();
    }
    // The rate multiplies the count by the iterations before dividing by time: 9999 atoms in 10
    // iterations taking 1 second give 99990 per second.
    state.counters["atoms_per_s"] = benchmark::Counter(static_cast<double>(atoms), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes_per_atom"] = heap;
    state.SetComplexityN(atoms);
}

void ImportCIFRead(benchmark::State& state)
{
    RunCIF<NoPostProcessCIF>(state);
}
// The sizes are multiples of nine (9999 is 1111 residues), so no atom is lost to rounding. The fit
// to oN uses the value given to SetComplexityN.
BENCHMARK(ImportCIFRead)->Name("ImportCIF/read")->Arg(9999)->Arg(99999)->Arg(999999)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void ImportCIFWhole(benchmark::State& state)
{
    RunCIF<ImportCIF>(state);
}
BENCHMARK(ImportCIFWhole)->Name("ImportCIF")->Arg(9999)->Arg(99999)->Unit(benchmark::kMillisecond);

void ImportCARRead(benchmark::State& state)
{
    const long atoms = state.range(0);
    std::string car, mdf;
    MakeWaterBox(atoms, car, mdf);
    std::string pattern = (std::filesystem::temp_directory_path() / "benchcarXXXXXX").string();
    // mkdtemp replaces the six X in place, so from here on pattern holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string carPath = pattern + "/water.car";
    // The temporary streams close at the end of their statements, so both files are flushed before
    // the first read. They share a folder and base name because only the car file is handed to the
    // reader.
    std::ofstream(carPath, std::ios::binary) << car;
    std::ofstream(pattern + "/water.mdf", std::ios::binary) << mdf;
    double heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<ChemDoc>();
        // Opened anew in each iteration, so every import starts at the beginning of the file.
        CFile file(carPath, CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        const std::size_t before = HeapInUse();
        state.ResumeTiming();
        NoPostProcessCAR reader;
        benchmark::DoNotOptimize(reader.Import(ar, doc->GetTreeRoot()));
        state.PauseTiming();
        if (!reader.GetErrorMessage().empty()) {
            state.SkipWithError(reader.GetErrorMessage().c_str());
            // Leaves the loop without returning, so the temporary folder is still removed below.
            break;
        }
        heap = static_cast<double>(HeapInUse() - before) / static_cast<double>(atoms);
        doc.reset();
        state.ResumeTiming();
    }
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing, and the result is
    // dropped because it does not affect the measurement.
    std::filesystem::remove_all(pattern, ignored);
    state.counters["atoms_per_s"] = benchmark::Counter(static_cast<double>(atoms), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes_per_atom"] = heap;
    state.SetComplexityN(atoms);
}
// Multiples of three, so whole waters: 10002 atoms are 3334 molecules.
BENCHMARK(ImportCARRead)->Name("ImportCAR/read")->Arg(10002)->Arg(100002)->Arg(1000002)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

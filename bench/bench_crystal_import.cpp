// links: corlith
// Crystal cells that files ask the reader to build, where the build is most of the load:
// - CrossoverCIF: testdata/cif/crossover_fau_organic.cif, the head of a zeolite's file (group
//   227, a 24 A cubic cell) on the tail of a molecular crystal's (66 sites): a crowded cell
//   whose proximity bonds reach images across every face, 123,822 atoms in all; the whole
//   import, post-processing included, and the reader alone (the cell build);
// - DamagedZelTile: the fuzzer's damaged Vantor2 file of fuzz/corpus/zel_import, two atoms in
//   group 228 built into 342 per cell with 12 proximity bonds each, tiled as its damaged range
//   line asks: 30, 100 and 300 cells (10^4, 3.4 x 10^4 and 10^5 atoms), the reader alone.
// Counters: atoms made per second, and the atoms and bonds of the built document.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"
#include "formats/ImportCIF.h"
#include "formats/ImportZEL.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace Halcyne;

std::string ReadTreeFile(const std::string& path)
{
    std::ifstream in(std::string(HALCYNE_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ZelReader : public ImportZEL {
public:
    void PostProcess(Object*) override {}
};

class CifReader : public ImportCIF {
public:
    void PostProcess(Object*) override {}
};

// Imports the text into a fresh document per iteration; the teardown is left out of the time.
template <class Reader>
void Load(benchmark::State& state, const std::string& text)
{
    if (text.empty()) {
        state.SkipWithError("file not found");
        return;
    }
    int atoms = 0, bonds = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<ChemDoc>();
        CMemFile file(text.data(), text.size());
        CArchive ar(&file, CArchive::load);
        Reader reader;
        reader.Import(ar, doc->GetTreeRoot());
        state.PauseTiming();
        atoms = doc->GetTreeRoot()->GetNumDescendents(Atom::classType);
        bonds = doc->GetTreeRoot()->GetNumDescendents(Bond::classType);
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["atoms"] = atoms;
    state.counters["bonds"] = bonds;
    state.counters["atoms/s"] = benchmark::Counter(atoms, benchmark::Counter::kIsIterationInvariantRate);
}

void CrossoverCIF(benchmark::State& state)
{
    Load<ImportCIF>(state, ReadTreeFile("testdata/cif/crossover_fau_organic.cif"));
}
BENCHMARK(CrossoverCIF)->Unit(benchmark::kMillisecond);

// The same file without the post-processing (rings and charges): the cell build alone.
void CrossoverCIFReaderAlone(benchmark::State& state)
{
    Load<CifReader>(state, ReadTreeFile("testdata/cif/crossover_fau_organic.cif"));
}
BENCHMARK(CrossoverCIFReaderAlone)->Unit(benchmark::kMillisecond);

// The argument is the tile the damaged range line asks for (100 in the file as found).
void DamagedZelTile(benchmark::State& state)
{
    std::string text = ReadTreeFile("fuzz/corpus/zel_import/slow_tile_build_group228.zel");
    const std::string range = "ARange3 (iodicType ";
    const std::string cells = std::to_string(state.range(0));
    for (std::size_t at = text.find(range + "100"); at != std::string::npos;
         at = text.find(range + "100", at + range.size() + cells.size()))
        text.replace(at + range.size(), 3, cells);
    Load<ZelReader>(state, text);
}
BENCHMARK(DamagedZelTile)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace

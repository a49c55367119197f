// links: corlith
// ImportPDB at scale, on the generated protein-like files of GeneratedProtein.h:
// - ImportPDB/read: the reading with bonds, secondary structure and chain kinds, without the
//   post-processing pipeline;
// - ImportPDB/postprocess: the pipeline alone on what the reading made;
// - ExportPDB: writing the atoms back.
// Counters: atoms per second, heap bytes per atom read. With HALCYNE_BENCH_PDB_DIR set, the
// generated files are also written there as pdb_<atoms>.pdb for the peers (gemmi, obabel).
#include "bench/GeneratedProtein.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "formats/ImportPDB.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace Halcyne;

// Runs before the timing loops, so neither generation nor the optional write is measured. The
// stream does not create the directory, which must exist; benchmarks of equal size rewrite the
// same file, such as pdb_10000.pdb.
std::string MakePDB(long atoms)
{
    std::string text = benchdata::MakePDB(atoms);
    if (const char* dir = std::getenv("HALCYNE_BENCH_PDB_DIR"))
        std::ofstream(std::string(dir) + "/pdb_" + std::to_string(atoms) + ".pdb", std::ios::binary) << text;
    return text;
}

// Empties the PostProcess hook so that Import leaves just what the reading made; PostProcessPDB
// later calls the real hook through a plain ImportPDB.
class NoPostProcessPDB : public ImportPDB {
public:
    void PostProcess(Object*) override {}
};

// glibc counts blocks served by mmap in another field, so this figure covers arena memory and is
// useful as a difference between two calls.
std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void ReadPDB(benchmark::State& state)
{
    const std::string text = MakePDB(state.range(0));
    CMemFile file(text.data(), text.size());
    std::size_t heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<ChemDoc>();
        // Taken after the empty document exists, so its own size stays out of the per-atom figure.
        const std::size_t before = HeapInUse();
        file.SeekToBegin();
        state.ResumeTiming();
        {
            // The inner scope destroys the archive and the reader before the heap is sampled,
            // leaving the document's growth to be counted.
            CArchive ar(&file, CArchive::load);
            NoPostProcessPDB reader;
            reader.Import(ar, doc->GetTreeRoot());
        }
        state.PauseTiming();
        heap = HeapInUse() - before;
        // Freed while the clock is stopped; left to the end of the loop body, the teardown would
        // be timed as reading.
        doc.reset();
        state.ResumeTiming();
    }
    // kIsRate divides by elapsed time, so the total over all iterations is needed: 10000 atoms in
    // 50 iterations over 2 s give 250000 atoms/s.
    state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    state.counters["heap B/atom"] = static_cast<double>(heap) / static_cast<double>(state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ReadPDB)->Name("ImportPDB/read")->Arg(10000)->Arg(20000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void PostProcessPDB(benchmark::State& state)
{
    const std::string text = MakePDB(state.range(0));
    CMemFile file(text.data(), text.size());
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<ChemDoc>();
        file.SeekToBegin();
        // A different object does the reading below, so this one works from the tree alone.
        ImportPDB reader;
        {
            CArchive ar(&file, CArchive::load);
            NoPostProcessPDB().Import(ar, doc->GetTreeRoot());
        }
        state.ResumeTiming();
        reader.PostProcess(doc->GetTreeRoot());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(PostProcessPDB)->Name("ImportPDB/postprocess")->Arg(10000)->Arg(20000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void ExportPDB(benchmark::State& state)
{
    const std::string text = MakePDB(state.range(0));
    CMemFile file(text.data(), text.size());
    // Filled once and exported again in each iteration.
    ChemDoc doc;
    {
        CArchive ar(&file, CArchive::load);
        NoPostProcessPDB().Import(ar, doc.GetTreeRoot());
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        CMemFile out;
        CArchive ar(&out, CArchive::store);
        ImportPDB().Export(ar, doc.GetTreeRoot());
        // Closed before the length is taken, so that output still buffered in the archive is
        // counted.
        ar.Close();
        bytes = static_cast<std::size_t>(out.GetLength());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ExportPDB)->Name("ExportPDB")->Arg(10000)->Arg(20000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

// links: corlith
// The MOL, mol2 and grid readers at scale:
// - ImportMOL: SD files of RDKit's 43-atom ranitidine record (charges, data items) repeated,
//   10^4 to 10^6 atoms (23,255 records, 86 MB), read with bonds and ring perception, the
//   post-processing pipeline apart;
// - ExportMOL: writing the 10^6 atoms back as SD;
// - ImportTripos: Open Babel's mol2 of a 327-atom hydrogenated peptide repeated to 10^6 atoms,
//   residues and bonds, the pipeline apart;
// - ImportGRD: a grid file of 256^3 points.
// Counters: atoms (points) per second and bytes of heap per atom read. With BENCH_MOL_FILES set
// to a folder, the generated SD and mol2 files are also written there for the peer timing
// (bench/peer_rdkit_sdf.py).
#include "datamodel/object/Object.h"
#include "formats/ImportGRD.h"
#include "formats/ImportMOL.h"
#include "formats/ImportTripos.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/NumberText.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using namespace Halcyne;

constexpr long kRecordAtoms = 43;
constexpr long kPeptideAtoms = 327;

// A fixture of testdata/mol, found beside the source or from the working folder.
std::string TestFile(const char* name)
{
    const std::string source = __FILE__;
    const std::string folders[] = {source.substr(0, source.rfind('/') + 1) + "../testdata/mol/", "testdata/mol/",
                                   "../testdata/mol/", "../../testdata/mol/"};
    for (const std::string& folder : folders) {
        std::ifstream in(folder + name, std::ios::binary);
        if (!in)
            continue;
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    throw std::runtime_error(std::string("run from the source tree: testdata/mol/") + name + " not found");
}

void KeepForPeers(const std::string& name, const std::string& text)
{
    if (const char* folder = std::getenv("BENCH_MOL_FILES"))
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << text;
}

// The record repeated until it holds atoms atoms, each with its own ID data item.
std::string MakeSD(long atoms)
{
    std::string record = TestFile("ranitidine_rdkit.sdf");
    record.erase(record.find("$$$$"));
    std::string text;
    const long records = atoms / kRecordAtoms;
    text.reserve(static_cast<std::size_t>(records) * (record.size() + 32));
    for (long i = 0; i < records; ++i) {
        text += record;
        text += FormatText(">  <ID>  (%ld) \nRAN-%07ld\n\n$$$$\n", i + 1, i + 1);
    }
    KeepForPeers(FormatText("ranitidine_%ld.sdf", atoms), text);
    return text;
}

std::string MakeMol2(long atoms)
{
    const std::string peptide = TestFile("peptide_obabel.mol2");
    std::string text;
    for (long n = 0; n + kPeptideAtoms <= atoms; n += kPeptideAtoms)
        text += peptide;
    KeepForPeers(FormatText("peptide_%ld.mol2", atoms), text);
    return text;
}

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

template <class Format>
class NoPostProcess : public Format {
public:
    void PostProcess(Object*) override {}
};

template <class Format>
void Read(benchmark::State& state, const std::string& text, long atoms)
{
    CMemFile file(text.data(), text.size());
    double bytesPerAtom = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        auto root = std::make_unique<Object>(nullptr);
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        NoPostProcess<Format> format;
        if (!format.Import(ar, root.get())) {
            state.SkipWithError("import failed");
            break;
        }
        state.PauseTiming();
        bytesPerAtom = static_cast<double>(HeapInUse() - before) / static_cast<double>(atoms);
        root.reset();
        state.ResumeTiming();
    }
    state.counters["atoms/s"] =
        benchmark::Counter(static_cast<double>(atoms), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/atom"] = bytesPerAtom;
}

void ImportMOLRead(benchmark::State& state)
{
    const long atoms = state.range(0) / kRecordAtoms * kRecordAtoms;
    Read<ImportMOL>(state, MakeSD(state.range(0)), atoms);
}
BENCHMARK(ImportMOLRead)->Name("ImportMOL")->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

void ExportMOL(benchmark::State& state)
{
    const std::string text = MakeSD(state.range(0));
    auto root = std::make_unique<Object>(nullptr);
    {
        CMemFile file(text.data(), text.size());
        CArchive ar(&file, CArchive::load);
        NoPostProcess<ImportMOL>().Import(ar, root.get());
    }
    std::size_t written = 0;
    for (auto _ : state) {
        CMemFile out(1 << 20);
        CArchive ar(&out, CArchive::store);
        ImportMOL().Export(ar, root.get());
        ar.Close();
        written = out.GetLength();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
    state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(state.range(0) / kRecordAtoms * kRecordAtoms),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ExportMOL)->Arg(1000000)->Unit(benchmark::kMillisecond);

void ImportTriposRead(benchmark::State& state)
{
    const long atoms = state.range(0) / kPeptideAtoms * kPeptideAtoms;
    Read<ImportTripos>(state, MakeMol2(state.range(0)), atoms);
}
BENCHMARK(ImportTriposRead)->Name("ImportTripos")->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

void ImportGRDRead(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::string text = FormatText("density\nbenchmark\n25.5 25.5 25.5 90 90 90\n%d %d %d\n1 0 %d 0 %d 0 %d 0\n", n - 1,
                                  n - 1, n - 1, n - 1, n - 1, n - 1);
    const long points = static_cast<long>(n) * n * n;
    for (long i = 0; i < points; ++i) {
        text += FormatText("%.5e", std::sin(0.001 * static_cast<double>(i)));
        text += (i % 6 == 5 || i + 1 == points) ? '\n' : ' ';
    }
    CMemFile file(text.data(), text.size());
    for (auto _ : state) {
        auto root = std::make_unique<Object>(nullptr);
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        if (!ImportGRD().Import(ar, root.get())) {
            state.SkipWithError("import failed");
            break;
        }
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ImportGRDRead)->Name("ImportGRD")->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace

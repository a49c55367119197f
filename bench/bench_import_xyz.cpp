// links: corlith
// ImportXYZ at scale, on generated files of protein-like coordinates (atoms 1.5 angstrom apart
// along a folded chain, elements N C C O C repeating) in structures of up to 10^5 atoms:
// - XYZTextPass: the line reader alone over the file's text (bytes per second);
// - CreateAtoms: making the molecules and atoms in the data model alone, no text;
// - ReadXYZ: the reading into a document, without bonds or post-processing;
// - ImportXYZ: the whole import with bonds by distance and the post-processing pipeline;
// - ExportXYZ: writing the atoms back.
// Counters: atoms per second and bytes of heap per atom read.
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/ImportXYZ.h"
#include "formats/TextArchiveParser.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/NumberText.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Halcyne;

constexpr int kStructureSize = 100000;
const char* const kSymbols[] = {"N", "C", "C", "O", "C"};

Point3d ChainPosition(long i)
{
    // A chain folded into layers of 40 rows of 40 sites: 1.5 angstrom apart along a row, the
    // rows and layers 3.8 apart, so that only neighbours along the chain are bonded (at 1.5
    // every way the atoms would make a lattice, a network of rings no molecule has).
    const long site = i % 1600;
    const long layer = i / 1600;
    const long row = site / 40;
    const long column = row % 2 == 0 ? site % 40 : 39 - site % 40;
    return Point3d(1.5 * column + 0.1 * std::sin(0.7 * i), 3.8 * row, 3.8 * layer + 0.1 * std::cos(0.3 * i));
}

std::string MakeXYZ(long atoms)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(atoms) * 40);
    for (long first = 0; first < atoms; first += kStructureSize) {
        const long n = std::min<long>(kStructureSize, atoms - first);
        text += FormatText("%ld\nchain%ld generated\n", n, first / kStructureSize);
        for (long i = first; i < first + n; ++i) {
            const Point3d p = ChainPosition(i);
            text += FormatText("%s %10.5f %10.5f %10.5f\n", kSymbols[i % 5], p.GetX(), p.GetY(), p.GetZ());
        }
    }
    return text;
}

class ReadOnlyXYZ : public ImportXYZ {
public:
    using ImportXYZ::ReadStructures;
};

class NoPostProcessXYZ : public ImportXYZ {
public:
    void PostProcess(Object*) override {}
};

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void XYZTextPass(benchmark::State& state)
{
    const std::string text = MakeXYZ(state.range(0));
    CMemFile file(text.data(), text.size());
    for (auto _ : state) {
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        CTextArchiveParser parser(ar);
        std::string line;
        std::size_t lines = 0;
        while (parser.ReadString(line))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(XYZTextPass)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

void CreateAtoms(benchmark::State& state)
{
    const long n = state.range(0);
    for (auto _ : state) {
        auto root = std::make_unique<Object>(nullptr);
        Molecule* molecule = nullptr;
        for (long i = 0; i < n; ++i) {
            if (i % kStructureSize == 0)
                molecule = new Molecule(root.get());
            auto* atom = new Atom3d(molecule, kSymbols[i % 5]);
            atom->SetID(static_cast<int>(i % kStructureSize + 1));
            atom->SetLabel(std::string(kSymbols[i % 5]) + std::to_string(i % kStructureSize + 1));
            atom->SetXYZ(ChainPosition(i));
        }
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(CreateAtoms)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

void ReadXYZ(benchmark::State& state)
{
    const long n = state.range(0);
    const std::string text = MakeXYZ(n);
    CMemFile file(text.data(), text.size());
    double bytesPerAtom = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        auto root = std::make_unique<Object>(nullptr);
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        ReadOnlyXYZ xyz;
        if (!xyz.ReadStructures(ar, root.get())) {
            state.SkipWithError("read failed");
            break;
        }
        state.PauseTiming();
        bytesPerAtom = static_cast<double>(HeapInUse() - before) / static_cast<double>(n);
        root.reset();
        state.ResumeTiming();
    }
    state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/atom"] = bytesPerAtom;
}
BENCHMARK(ReadXYZ)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

void ImportXYZWhole(benchmark::State& state)
{
    const long n = state.range(0);
    const std::string text = MakeXYZ(n);
    CMemFile file(text.data(), text.size());
    for (auto _ : state) {
        auto root = std::make_unique<Object>(nullptr);
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        ImportXYZ xyz;
        if (!xyz.Import(ar, root.get())) {
            state.SkipWithError("import failed");
            break;
        }
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ImportXYZWhole)->Name("ImportXYZ")->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

void ImportXYZBondsOnly(benchmark::State& state)
{
    const long n = state.range(0);
    const std::string text = MakeXYZ(n);
    CMemFile file(text.data(), text.size());
    for (auto _ : state) {
        auto root = std::make_unique<Object>(nullptr);
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        NoPostProcessXYZ xyz;
        if (!xyz.Import(ar, root.get())) {
            state.SkipWithError("import failed");
            break;
        }
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ImportXYZBondsOnly)->Name("ImportXYZ/bonds,no-postprocess")->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

void ExportXYZ(benchmark::State& state)
{
    const long n = state.range(0);
    auto root = std::make_unique<Object>(nullptr);
    {
        const std::string text = MakeXYZ(n);
        CMemFile file(text.data(), text.size());
        CArchive ar(&file, CArchive::load);
        ReadOnlyXYZ().ReadStructures(ar, root.get());
    }
    std::size_t written = 0;
    for (auto _ : state) {
        CMemFile out(1 << 20);
        CArchive ar(&out, CArchive::store);
        ImportXYZ().Export(ar, root.get());
        ar.Close();
        written = out.GetLength();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
    state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ExportXYZ)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

} // namespace

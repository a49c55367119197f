// links: corlith
// The Pharlane compound reader and writer at scale: a generated compound of 10^4 to 10^6 atoms
// in 10^3 fragments (chains of C, N, O and H with single, double and aromatic bonds and a few
// charges), each fragment with a second conformation. ImportPharlane reads the written text,
// the post-processing pipeline apart; ExportPharlane writes the document to a file on disk, as an
// export does (a memory file would time its own growth and page faults instead of the writer).
// Counters: atoms per second, bytes of heap per atom read, bytes written per atom.
#include "datamodel/object/Object.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/ImportPharlane.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/NumberText.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace Halcyne;

constexpr long kFragments = 1000;

// Fragments of atoms / kFragments atoms on a helix, each with a shifted second conformation.
std::unique_ptr<Object> MakeCompound(long atoms)
{
    auto root = std::make_unique<Object>(nullptr);
    const long perFragment = atoms / kFragments;
    static const char* const kSymbols[] = {"N", "C", "C", "O", "C", "H"};
    for (long f = 0; f < kFragments; ++f) {
        auto* molecule = new Molecule(root.get());
        molecule->SetLabel(FormatText("frag %ld", f));
        Atom3d* previous = nullptr;
        for (long i = 0; i < perFragment; ++i) {
            auto* atom = new Atom3d(molecule, kSymbols[i % 6]);
            const double t = 0.5 * static_cast<double>(i);
            atom->SetXYZ(Point3d(2.0 * std::cos(t) + 30.0 * static_cast<double>(f % 40), 2.0 * std::sin(t),
                                 0.15 * static_cast<double>(i) + 50.0 * static_cast<double>(f / 40)));
            if (i % 50 == 7)
                atom->SetFormalCharge(i % 100 == 7 ? 1 : -1, 1);
            if (previous != nullptr)
                previous->MakeBond(atom, i % 9 == 3 ? Bond::Double : i % 9 == 5 ? Bond::Aromatic : Bond::Single);
            previous = atom;
        }
        auto* second = new Conformation(molecule, false);
        second->SetLabel("shifted");
        for (long i = 0; i < perFragment; ++i) {
            Point3d p = second->GetPosition(static_cast<int>(i));
            second->SetPosition(static_cast<int>(i), Point3d(p.GetX() + 0.5, p.GetY(), p.GetZ()));
        }
    }
    return root;
}

std::string Write(Object& root)
{
    CMemFile out(1 << 20);
    {
        CArchive ar(&out, CArchive::store);
        ImportPharlane().Export(ar, &root);
        ar.Close();
    }
    const auto& bytes = out.Data();
    return std::string(bytes.begin(), bytes.end());
}

class NoPostProcess : public ImportPharlane {
public:
    void PostProcess(Object*) override {}
};

void ImportPharlaneRead(benchmark::State& state)
{
    const long atoms = state.range(0);
    std::string text;
    {
        auto source = MakeCompound(atoms);
        text = Write(*source);
    }
    CMemFile file(text.data(), text.size());
    double bytesPerAtom = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        auto root = std::make_unique<Object>(nullptr);
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        NoPostProcess format;
        if (!format.Import(ar, root.get())) {
            state.SkipWithError("import failed");
            break;
        }
        state.PauseTiming();
        bytesPerAtom = static_cast<double>(mallinfo2().uordblks - before) / static_cast<double>(atoms);
        root.reset();
        state.ResumeTiming();
    }
    state.counters["atoms/s"] =
        benchmark::Counter(static_cast<double>(atoms), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/atom"] = bytesPerAtom;
}
BENCHMARK(ImportPharlaneRead)->Name("ImportPharlane")->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

void ExportPharlane(benchmark::State& state)
{
    const long atoms = state.range(0);
    auto root = MakeCompound(atoms);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench_pharlane_" + std::to_string(getpid()) + ".mol")).string();
    uint64_t written = 0;
    for (auto _ : state) {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ImportPharlane().Export(ar, root.get());
        ar.Close();
        written = file.GetLength();
    }
    std::remove(path.c_str());
    state.counters["atoms/s"] =
        benchmark::Counter(static_cast<double>(atoms), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file bytes/atom"] = static_cast<double>(written) / static_cast<double>(atoms);
}
BENCHMARK(ExportPharlane)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

} // namespace

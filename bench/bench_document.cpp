// links: brisane
// A document of a million objects (a thousand molecules of a thousand placed objects each):
// taking a checkpoint (deep copy), and writing and reading its content, from memory and through
// a file.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/TreeRoot.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace Halcyne;

// Times copying, saving and loading of one large object tree. MillionDocument builds the tree on
// first use and hands the same one to all benchmarks, so none of them may change it. Save turns it
// into bytes, which is the timed work in BM_Save but only preparation for the two loading
// benchmarks. Those read the bytes into a new document in each iteration, one from memory and one
// through a temporary file.
class Point : public Geometric3d {
public:
    Point(Object* parent, const Point3d& at) : Geometric3d(parent) { SetXYZ(at); }
};

ChemDoc& MillionDocument()
{
    // A local static is initialised once, on the first call; the benchmarks make that call before
    // their timed loops, so building is not measured.
    static const std::unique_ptr<ChemDoc> doc = [] {
        auto d = std::make_unique<ChemDoc>();
        for (int m = 0; m < 1000; ++m) {
            auto* molecule = new Point(d->GetTreeRoot(), Point3d(m, 0, 0));
            molecule->SetLabel("M");
            // 999 children and the molecule itself make 1000 objects, and 1000 molecules make the
            // million.
            for (int a = 0; a < 999; ++a)
                new Point(molecule, Point3d(m, a, 0.5));
        }
        return d;
    }();
    return *doc;
}

std::vector<uint8_t> Save(ChemDoc& doc)
{
    CMemFile file;
    {
        // The archive buffers its output, so it is flushed and destroyed before Detach takes the
        // bytes from the file.
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Flush();
    }
    return file.Detach();
}

void BM_Checkpoint(benchmark::State& state)
{
    ChemDoc& doc = MillionDocument();
    for (auto _ : state) {
        // The copy is destroyed at the end of the iteration, so freeing it is timed too.
        std::unique_ptr<ChemDoc> checkpoint = doc.CreateCheckpoint();
        benchmark::DoNotOptimize(checkpoint->GetTreeRoot()->GetNumChildren());
    }
}
BENCHMARK(BM_Checkpoint)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Save(benchmark::State& state)
{
    ChemDoc& doc = MillionDocument();
    for (auto _ : state) {
        const std::vector<uint8_t> bytes = Save(doc);
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Load(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Save(MillionDocument());
    for (auto _ : state) {
        ChemDoc loaded;
        // Declared before the archive so that it is destroyed after it.
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
        benchmark::DoNotOptimize(loaded.GetTreeRoot()->GetNumChildren());
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(2);

// Through a file on disk: what the archive asks the file for on top of the reads shows here.
void BM_LoadFromFile(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Save(MillionDocument());
    // The process id keeps runs at the same time from sharing a file.
    const std::string path = "/tmp/bench_document_" + std::to_string(::getpid()) + ".bin";
    {
        CFile out(path, CFile::modeCreate | CFile::modeWrite);
        out.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        out.Close();
    }
    for (auto _ : state) {
        ChemDoc loaded;
        CFile file(path, CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
        benchmark::DoNotOptimize(loaded.GetTreeRoot()->GetNumChildren());
    }
    // Each iteration's file object is gone by now, so nothing still holds the file open.
    std::remove(path.c_str());
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

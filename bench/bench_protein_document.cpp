// links: brisane
// A protein-like document of 10^4 to 10^6 atoms: one molecule of helical chains of 250 lysine
// residues (N, CA, C, O and a five-atom side chain, about one bond per atom), the chains side by
// side 20 Å apart. Measures what a user waits for on a large model: saving the document to a
// file and loading it back (also from memory), taking an undo checkpoint and restoring it, perceiving the bonds
// from coordinates, and the heap the model holds per atom (its bond, residue and chain share
// included), reported as the counter bytes_per_atom.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Halcyne;

constexpr int kResiduesPerChain = 250;
constexpr int kAtomsPerResidue = 9;
constexpr double kChainSpacing = 20.0;

struct ResidueAtom {
    const char* name;
    const char* symbol;
};
constexpr std::array<ResidueAtom, kAtomsPerResidue> kLysine = {{{"N", "N"},
                                                                {"CA", "C"},
                                                                {"C", "C"},
                                                                {"O", "O"},
                                                                {"CB", "C"},
                                                                {"CG", "C"},
                                                                {"CD", "C"},
                                                                {"CE", "C"},
                                                                {"NZ", "N"}}};
// Bonds inside a residue by atom position; the peptide bond joins C to the next residue's N.
constexpr std::array<std::array<int, 3>, 8> kLysineBonds = {{{0, 1, Bond::Single},
                                                             {1, 2, Bond::Single},
                                                             {2, 3, Bond::Double},
                                                             {1, 4, Bond::Single},
                                                             {4, 5, Bond::Single},
                                                             {5, 6, Bond::Single},
                                                             {6, 7, Bond::Single},
                                                             {7, 8, Bond::Single}}};

Point3d Place(const Point3d& a, const Point3d& b, const Point3d& c, double length, double angle, double torsion)
{
    const double rad = 3.14159265358979323846 / 180.0;
    const Point3d bc = Normalize(c - b);
    const Point3d n = Normalize(CrossProduct(b - a, bc));
    const Point3d m = CrossProduct(n, bc);
    return c + (-length * std::cos(angle * rad)) * bc + (length * std::sin(angle * rad) * std::cos(torsion * rad)) * m +
           (length * std::sin(angle * rad) * std::sin(torsion * rad)) * n;
}

// One alpha-helical chain with extended side chains, turned so that its axis runs along z.
const std::vector<Point3d>& ChainTemplate()
{
    static const std::vector<Point3d> points = [] {
        std::vector<Point3d> p;
        Point3d N(0, 0, 0), CA(1.458, 0, 0);
        Point3d C = Place(Point3d(0, 1, 0), N, CA, 1.525, 111.2, -60);
        for (int i = 0; i < kResiduesPerChain; ++i) {
            const Point3d O = Place(N, CA, C, 1.231, 120.5, -47 + 180);
            const Point3d CB = Place(C, N, CA, 1.53, 110.5, -122);
            const Point3d CG = Place(N, CA, CB, 1.52, 114, 180);
            const Point3d CD = Place(CA, CB, CG, 1.52, 111, 180);
            const Point3d CE = Place(CB, CG, CD, 1.52, 111, 180);
            const Point3d NZ = Place(CG, CD, CE, 1.49, 111, 180);
            for (const Point3d& at : {N, CA, C, O, CB, CG, CD, CE, NZ})
                p.push_back(at);
            const Point3d nextN = Place(N, CA, C, 1.329, 116.2, -47);
            const Point3d nextCA = Place(CA, C, nextN, 1.458, 121.7, 180);
            const Point3d nextC = Place(C, nextN, nextCA, 1.525, 111.2, -57);
            N = nextN;
            CA = nextCA;
            C = nextC;
        }
        // Axis from the mean of the first ten residues' CA to that of the last ten.
        Point3d head(0, 0, 0), tail(0, 0, 0);
        for (int i = 0; i < 10; ++i) {
            head = head + p[static_cast<std::size_t>(i * kAtomsPerResidue + 1)];
            tail = tail + p[static_cast<std::size_t>((kResiduesPerChain - 1 - i) * kAtomsPerResidue + 1)];
        }
        const Point3d axis = Normalize(tail - head);
        const Point3d u = Normalize(CrossProduct(axis, std::abs(axis.GetX()) < 0.9 ? Point3d(1, 0, 0) : Point3d(0, 1, 0)));
        const Point3d v = CrossProduct(axis, u);
        const Point3d origin = (1.0 / 10) * head;
        for (Point3d& at : p) {
            const Point3d d = at - origin;
            at = Point3d(DotProduct(d, u), DotProduct(d, v), DotProduct(d, axis));
        }
        return p;
    }();
    return points;
}

// Builds the model into a new document; bonds from the residue topology when asked.
std::unique_ptr<ChemDoc> BuildDocument(int atoms, bool withBonds)
{
    auto doc = std::make_unique<ChemDoc>();
    auto* molecule = new Molecule(doc->GetTreeRoot()); // owned by the root
    molecule->SetLabel("Protein");
    ResiduePool* pool = ResiduePool::GetResiduePool();
    const std::vector<Point3d>& chainPoints = ChainTemplate();
    const int residues = (atoms + kAtomsPerResidue - 1) / kAtomsPerResidue;
    const int chains = (residues + kResiduesPerChain - 1) / kResiduesPerChain;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(chains))));
    int made = 0;
    for (int c = 0; c < chains && made < atoms; ++c) {
        Chain* chain = pool->CreateChain(molecule, "LYS");
        chain->SetLabel(std::string(1, static_cast<char>('A' + c % 26)));
        const Point3d offset(kChainSpacing * (c % side), kChainSpacing * (c / side), 0);
        Atom3d* previousC = nullptr;
        for (int r = 0; r < kResiduesPerChain && made < atoms; ++r) {
            Residue* residue = pool->CreateResidue(chain, "LYS");
            residue->SetID(r + 1);
            std::array<Atom3d*, kAtomsPerResidue> residueAtoms{};
            for (int k = 0; k < kAtomsPerResidue && made < atoms; ++k, ++made) {
                auto* atom = new Atom3d(residue, kLysine[static_cast<std::size_t>(k)].symbol); // owned by the residue
                atom->SetLabel(kLysine[static_cast<std::size_t>(k)].name);
                atom->SetID(made + 1);
                atom->SetXYZ(chainPoints[static_cast<std::size_t>(r * kAtomsPerResidue + k)] + offset);
                residueAtoms[static_cast<std::size_t>(k)] = atom;
            }
            if (!withBonds)
                continue;
            for (const auto& bond : kLysineBonds) {
                Atom3d* a = residueAtoms[static_cast<std::size_t>(bond[0])];
                Atom3d* b = residueAtoms[static_cast<std::size_t>(bond[1])];
                if (a != nullptr && b != nullptr)
                    a->MakeBond(b, static_cast<Bond::BondType>(bond[2]));
            }
            if (previousC != nullptr && residueAtoms[0] != nullptr)
                previousC->MakeBond(residueAtoms[0], Bond::Single);
            previousC = residueAtoms[2];
        }
    }
    return doc;
}

// The document of the size asked for, built once and kept for the benchmarks of that size.
struct CachedDocument {
    int atoms = 0;
    std::unique_ptr<ChemDoc> doc;
};
CachedDocument& Cache()
{
    static CachedDocument cache;
    return cache;
}

ChemDoc& Document(int atoms)
{
    CachedDocument& cache = Cache();
    if (cache.atoms != atoms || !cache.doc) {
        cache.doc.reset();
        cache.doc = BuildDocument(atoms, true);
        cache.atoms = atoms;
    }
    return *cache.doc;
}

void ForgetDocument()
{
    Cache().doc.reset();
}

std::string DocumentPath()
{
    return (std::filesystem::temp_directory_path() / ("bench_protein_document_" + std::to_string(getpid()) + ".zlv"))
        .string();
}

void SaveToFile(ChemDoc& doc, const std::string& path)
{
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    doc.Serialize(ar);
    ar.Flush();
}

void Finish(benchmark::State& state, int atoms)
{
    state.SetComplexityN(atoms);
    state.counters["atoms"] = atoms;
}

// Resident memory of the process in bytes: what any allocator takes from the system.
double ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// bytes_per_atom: heap in use by glibc's malloc (0 under another allocator); rss_per_atom:
// resident memory gained while building, for any allocator.
void BM_HeapPerAtom(benchmark::State& state)
{
    const int atoms = static_cast<int>(state.range(0));
    double perAtom = 0, rssPerAtom = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ForgetDocument(); // a document built for another benchmark would hide freed memory
        malloc_trim(0);
        state.ResumeTiming();
        const std::size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
        const double residentBefore = ResidentBytes();
        std::unique_ptr<ChemDoc> doc = BuildDocument(atoms, true);
        const std::size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
        perAtom = static_cast<double>(after - before) / atoms;
        rssPerAtom = (ResidentBytes() - residentBefore) / atoms;
        state.PauseTiming();
        doc.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.counters["bytes_per_atom"] = perAtom;
    state.counters["rss_per_atom"] = rssPerAtom;
    Finish(state, atoms);
}

void BM_SaveFile(benchmark::State& state)
{
    const int atoms = static_cast<int>(state.range(0));
    ChemDoc& doc = Document(atoms);
    const std::string path = DocumentPath();
    for (auto _ : state)
        SaveToFile(doc, path);
    state.counters["file_bytes_per_atom"] = static_cast<double>(std::filesystem::file_size(path)) / atoms;
    std::filesystem::remove(path);
    Finish(state, atoms);
}

void BM_LoadFile(benchmark::State& state)
{
    const int atoms = static_cast<int>(state.range(0));
    const std::string path = DocumentPath();
    SaveToFile(Document(atoms), path);
    for (auto _ : state) {
        auto loaded = std::make_unique<ChemDoc>();
        {
            CFile file(path, CFile::modeRead);
            CArchive ar(&file, CArchive::load);
            loaded->Serialize(ar);
        }
        benchmark::DoNotOptimize(loaded->GetTreeRoot()->GetNumChildren());
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    Finish(state, atoms);
}

// The same from bytes in memory: the document's own share of loading, without the file.
void BM_LoadMemory(benchmark::State& state)
{
    const int atoms = static_cast<int>(state.range(0));
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            Document(atoms).Serialize(ar);
            ar.Flush();
        }
        bytes = std::make_shared<const std::vector<uint8_t>>(file.Detach());
    }
    for (auto _ : state) {
        auto loaded = std::make_unique<ChemDoc>();
        {
            CMemFile file(bytes); // reads the bytes where they are: a copy would time memcpy
            CArchive ar(&file, CArchive::load);
            loaded->Serialize(ar);
        }
        benchmark::DoNotOptimize(loaded->GetTreeRoot()->GetNumChildren());
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    Finish(state, atoms);
}

void BM_Checkpoint(benchmark::State& state)
{
    const int atoms = static_cast<int>(state.range(0));
    ChemDoc& doc = Document(atoms);
    for (auto _ : state) {
        std::unique_ptr<ChemDoc> checkpoint = doc.CreateCheckpoint();
        benchmark::DoNotOptimize(checkpoint->GetTreeRoot()->GetNumChildren());
        state.PauseTiming();
        checkpoint.reset();
        state.ResumeTiming();
    }
    Finish(state, atoms);
}

// Undo: the document is replaced by a copy of the checkpoint (the old tree is destroyed).
void BM_Restore(benchmark::State& state)
{
    const int atoms = static_cast<int>(state.range(0));
    ChemDoc& doc = Document(atoms);
    const std::unique_ptr<ChemDoc> checkpoint = doc.CreateCheckpoint();
    for (auto _ : state)
        doc.RestoreCheckpoint(checkpoint.get());
    Finish(state, atoms);
}

// Bond perception over the same atoms, built without bonds; change notification off as
// importers have it.
void BM_ConstructBonds(benchmark::State& state)
{
    const int atoms = static_cast<int>(state.range(0));
    TreeNode::SetEventNotify(false);
    int bonds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ChemDoc> doc = BuildDocument(atoms, false);
        state.ResumeTiming();
        bonds = Atom::ConstructBonds(doc->GetTreeRoot());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    TreeNode::SetEventNotify(true);
    state.counters["bonds"] = bonds;
    Finish(state, atoms);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Complexity(benchmark::oN);
}

BENCHMARK(BM_HeapPerAtom)->Apply(Sizes);
BENCHMARK(BM_SaveFile)->Apply(Sizes);
BENCHMARK(BM_LoadFile)->Apply(Sizes);
BENCHMARK(BM_LoadMemory)->Apply(Sizes);
BENCHMARK(BM_Checkpoint)->Apply(Sizes);
BENCHMARK(BM_Restore)->Apply(Sizes);
BENCHMARK(BM_ConstructBonds)->Apply(Sizes);

} // namespace

// links: corlith
// ImportPDB at scale, on generated protein-like files: chains of 500 table residues (every atom
// their bond templates name, 3.8 angstrom apart along a folded path), a HELIX and a SHEET record
// per 50 residues, TER between chains, and a tenth of the atoms as waters with hydrogens.
// Serials past 99,999 are hybrid-36, as the wwPDB writes them.
// - ImportPDB/read: the reading with bonds, secondary structure and chain kinds, without the
//   post-processing pipeline;
// - ImportPDB/postprocess: the pipeline alone on what the reading made;
// - ExportPDB: writing the atoms back.
// Counters: atoms per second, heap bytes per atom read. With HALCYNE_BENCH_PDB_DIR set, the
// generated files are also written there as pdb_<atoms>.pdb for the peers (gemmi, obabel).
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/ResidueBondTemplateData.h"
#include "datamodel/structure/biopolymer/ResidueTable.h"
#include "formats/ImportPDB.h"
#include "formats/PDBColumns.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/NumberText.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Halcyne;

constexpr int kResiduesPerChain = 500;
const char kChainIDs[] = "ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz0123456789";

struct ResidueShape {
    std::string name;
    std::vector<std::string> atoms;
};

// The twenty standard residues with the atom names of their bond templates, N CA C O first.
const std::vector<ResidueShape>& Shapes()
{
    static const std::vector<ResidueShape> shapes = [] {
        std::vector<ResidueShape> out;
        for (int k = 1; k <= 20; ++k) {
            const auto& row = BuiltInResidueTable()[k];
            ResidueShape shape{row.pdbName, {"N", "CA", "C", "O"}};
            for (const auto& bond : TemplateBondsOf(row.bondTemplate)) {
                for (const char* name : {bond.first, bond.second}) {
                    if (std::find(shape.atoms.begin(), shape.atoms.end(), name) == shape.atoms.end())
                        shape.atoms.push_back(name);
                }
            }
            out.push_back(shape);
        }
        return out;
    }();
    return shapes;
}

// Residue sites along a path folded into layers of 30 x 30 sites.
Point3d Site(long i)
{
    const long site = i % 900;
    const long layer = i / 900;
    const long row = site / 30;
    const long column = row % 2 == 0 ? site % 30 : 29 - site % 30;
    return Point3d(3.8 * column, 6.0 * row, 6.0 * layer);
}

void AppendAtom(std::string& text, const char* record, long serial, const std::string& name, const std::string& residue,
                char chain, long number, const Point3d& p, const char* element)
{
    text += record;
    pdb::FormatHybrid36(serial, 5, text);
    text += ' ';
    const std::string field = name.size() >= 4 ? name.substr(0, 4) : " " + name;
    text += field;
    text.append(4 - std::min<std::size_t>(4, field.size()), ' ');
    text += ' ';
    text += residue;
    text += ' ';
    text += chain;
    pdb::FormatHybrid36(number, 4, text);
    text += FormatText("    %8.3f%8.3f%8.3f  1.00 20.00          %2s\n", p.GetX(), p.GetY(), p.GetZ(), element);
}

std::string MakePDB(long atoms)
{
    std::string text = "HEADER    GENERATED PROTEIN                       17-DEC-26   9GEN              \n";
    text.reserve(static_cast<std::size_t>(atoms) * 82 + 4096);
    const long proteinAtoms = atoms - atoms / 10;
    const auto& shapes = Shapes();
    // Secondary-structure records first, as files have them.
    long residueCount = 0;
    for (long made = 0; made < proteinAtoms; ++residueCount)
        made += static_cast<long>(shapes[static_cast<std::size_t>(residueCount % 20)].atoms.size());
    for (long r = 0; r + 45 < residueCount; r += 50) {
        const char chain = kChainIDs[(r / kResiduesPerChain) % (sizeof kChainIDs - 1)];
        const auto name = [&](long k) { return shapes[static_cast<std::size_t>(k % 20)].name.c_str(); };
        const long base = r % kResiduesPerChain + 1;
        if (base + 45 > kResiduesPerChain)
            continue;
        text += FormatText("HELIX  %3ld %3ld %3s %c %4ld  %3s %c %4ld  1                                  16\n",
                           r / 50 + 1, r / 50 + 1, name(r + 5), chain, base + 5, name(r + 20), chain, base + 20);
        text += FormatText("SHEET  %3ld %3s 2 %3s %c%4ld  %3s %c%4ld  0                                        \n",
                           r / 50 + 1, "S1", name(r + 30), chain, base + 30, name(r + 38), chain, base + 38);
    }
    long serial = 1;
    long made = 0;
    for (long r = 0; made < proteinAtoms; ++r) {
        const ResidueShape& shape = shapes[static_cast<std::size_t>(r % 20)];
        const char chain = kChainIDs[(r / kResiduesPerChain) % (sizeof kChainIDs - 1)];
        const Point3d base = Site(r);
        for (std::size_t k = 0; k < shape.atoms.size(); ++k) {
            const std::string& name = shape.atoms[k];
            Point3d at = base + Point3d(0.35 * static_cast<double>(k), 1.2 + 0.25 * static_cast<double>(k), 0.5);
            if (name == "N")
                at = base;
            else if (name == "C")
                at = base + Point3d(2.5, 0, 0);
            const char element[2] = {name[0], '\0'};
            AppendAtom(text, "ATOM  ", serial++, name, shape.name, chain, r % kResiduesPerChain + 1, at, element);
            ++made;
        }
        if ((r + 1) % kResiduesPerChain == 0)
            text += "TER\n";
    }
    text += "TER\n";
    const Point3d waterOrigin(0, 0, -10);
    for (long w = 0; made < atoms; ++w) {
        const Point3d o = waterOrigin + Point3d(3.1 * (w % 40), 3.1 * (w / 40 % 40), -3.1 * (w / 1600));
        const char* names[] = {"O", "H1", "H2"};
        const Point3d offsets[] = {Point3d(0, 0, 0), Point3d(0.96, 0, 0), Point3d(-0.24, 0.93, 0)};
        for (int k = 0; k < 3 && made < atoms; ++k, ++made)
            AppendAtom(text, "HETATM", serial++, names[k], "HOH", 'W', w % 9999 + 1, o + offsets[k], k == 0 ? "O" : "H");
    }
    text += "END\n";
    if (const char* dir = std::getenv("HALCYNE_BENCH_PDB_DIR"))
        std::ofstream(std::string(dir) + "/pdb_" + std::to_string(atoms) + ".pdb", std::ios::binary) << text;
    return text;
}

class NoPostProcessPDB : public ImportPDB {
public:
    void PostProcess(Object*) override {}
};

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
        const std::size_t before = HeapInUse();
        file.SeekToBegin();
        state.ResumeTiming();
        {
            CArchive ar(&file, CArchive::load);
            NoPostProcessPDB reader;
            reader.Import(ar, doc->GetTreeRoot());
        }
        state.PauseTiming();
        heap = HeapInUse() - before;
        doc.reset();
        state.ResumeTiming();
    }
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
        ar.Close();
        bytes = static_cast<std::size_t>(out.GetLength());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ExportPDB)->Name("ExportPDB")->Arg(10000)->Arg(20000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

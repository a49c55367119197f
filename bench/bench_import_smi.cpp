// links: corlith
// ImportSMI at scale:
// - WriteDrugLike: 10^4 drug-like molecules with hydrogens (about 43 atoms each, built once by
//   our reader and copied) written as one SMILES file;
// - WriteProtein: a protein-like molecule (backbone N CA C O and a CB per residue, bonded)
//   with one water per residue, 10^3 to 10^5 atoms, written as one line (linear growth);
// - ParseBuild: 10^4 drug-like lines parsed with first coordinates built, no force field;
// - ReadWithCleanUp: the whole reader (force field and stereo checks), per line.
// Counters: molecules or atoms per second.
#include "datamodel/object/TreeNode.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/ImportSMI.h"
#include "formats/SmilesGraph.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Halcyne;

const std::vector<std::string>& DrugLines()
{
    static const std::vector<std::string> lines = {
        "CC(C)NC[C@H](O)c1ccc(O)c(CO)c1",          // salbutamol, 38 atoms with hydrogens
        "CC(C)Cc1ccc(cc1)[C@@H](C)C(=O)O",         // ibuprofen, 33
        "CCN(CC)CC(=O)Nc1c(C)cccc1C",              // lidocaine, 39
        "CN(C)CCOC(c1ccccc1)c1ccccc1",             // diphenhydramine, 40
        "CC(C)NCC(O)COc1cccc2ccccc12",             // propranolol, 40
        "CN[C@H]1CC[C@@H](c2ccc(Cl)c(Cl)c2)c2ccccc21", // sertraline, 37
        "COc1ccc2cc([C@H](C)C(=O)O)ccc2c1",        // naproxen, 31
        "CC(=O)Oc1ccccc1C(=O)O",                   // aspirin, 21
        "CCCC[C@@H](CC)COC(=O)c1ccccc1C(=O)OC[C@H](CC)CCCC", // a phthalate, 66
        "CC1=C(C(=O)OC)[C@H](c2cccc([N+](=O)[O-])c2)C(C(=O)OC)=C(C)N1", // nifedipine-like, 41
    };
    return lines;
}

class QuietSMI : public ImportSMI {
public:
    void PostProcess(Object*) override {}
};

// The drug-like molecules with hydrogens, read once.
const Object& DrugTemplates()
{
    static const std::unique_ptr<Object> root = [] {
        auto r = std::make_unique<Object>(nullptr);
        std::string text;
        for (const std::string& line : DrugLines())
            text += line + "\n";
        CMemFile file(text.data(), text.size());
        CArchive ar(&file, CArchive::load);
        QuietSMI().Import(ar, r.get());
        for (int i = 0; i < r->GetNumChildren(); ++i)
            static_cast<Molecule*>(r->GetChild(i))->AddHydrogens(Atom::AllHydrogens);
        return r;
    }();
    return *root;
}

std::size_t Written(Object& root)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    QuietSMI().Export(ar, &root);
    ar.Close();
    return file.Data().size();
}

void WriteDrugLike(benchmark::State& state)
{
    TreeNode::SetEventNotify(false);
    const Object& templates = DrugTemplates();
    Object root(nullptr);
    const int n = static_cast<int>(state.range(0));
    int atoms = 0;
    for (int i = 0; i < n; ++i) {
        auto* copy = static_cast<Object*>(templates.GetChild(i % templates.GetNumChildren())->TreeCopy());
        copy->SetParent(&root);
        atoms += copy->GetNumChildren(Atom3d::classType);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Written(root));
    state.counters["atoms_per_molecule"] = static_cast<double>(atoms) / n;
    state.counters["molecules_per_s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(WriteDrugLike)->Arg(10000)->Unit(benchmark::kMillisecond);

// One residue: N CA C O CB bonded as a backbone, the next residue's N on C; a water per residue.
void BuildProtein(Object& root, int atoms)
{
    auto* m = new Molecule(&root);
    Atom3d* previousC = nullptr;
    int made = 0;
    for (int r = 0; made < atoms; ++r) {
        const double t = r * 1.745;
        const Point3d axis(std::cos(t) * 2.3, std::sin(t) * 2.3, r * 1.5);
        const auto at = [&](const char* symbol, double dx, double dy, double dz) {
            auto* a = new Atom3d(m, symbol);
            a->SetXYZ(axis + Point3d(dx, dy, dz));
            ++made;
            return a;
        };
        Atom3d* n = at("N", 0, 0, 0);
        Atom3d* ca = at("C", 1.2, 0.6, 0.3);
        Atom3d* c = at("C", 2.4, 0, 0.6);
        Atom3d* o = at("O", 2.6, -1.2, 0.6);
        Atom3d* cb = at("C", 1.2, 2.1, 0.3);
        n->MakeBond(ca, Bond::Single);
        ca->MakeBond(c, Bond::Single);
        c->MakeBond(o, Bond::Double);
        ca->MakeBond(cb, Bond::Single);
        if (previousC != nullptr)
            previousC->MakeBond(n, Bond::Single);
        previousC = c;
        Atom3d* w = at("O", 8 + std::cos(t) * 6, 8 + std::sin(t) * 6, r * 1.5);
        Atom3d* h1 = at("H", 8.96 + std::cos(t) * 6, 8 + std::sin(t) * 6, r * 1.5);
        Atom3d* h2 = at("H", 7.76 + std::cos(t) * 6, 8.93 + std::sin(t) * 6, r * 1.5);
        w->MakeBond(h1, Bond::Single);
        w->MakeBond(h2, Bond::Single);
    }
}

void WriteProtein(benchmark::State& state)
{
    TreeNode::SetEventNotify(false);
    Object root(nullptr);
    BuildProtein(root, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Written(root));
    state.SetComplexityN(state.range(0));
    state.counters["atoms_per_s"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(WriteProtein)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void ParseBuild(benchmark::State& state)
{
    const auto& lines = DrugLines();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::size_t atoms = 0;
        for (int i = 0; i < n; ++i) {
            auto graph = parseSmiles(lines[static_cast<std::size_t>(i) % lines.size()], kParseSmiles);
            BuildSmilesCoordinates(*graph);
            atoms += graph->atoms.size();
        }
        benchmark::DoNotOptimize(atoms);
    }
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ParseBuild)->Arg(10000)->Unit(benchmark::kMillisecond);

void ReadWithCleanUp(benchmark::State& state)
{
    TreeNode::SetEventNotify(false);
    std::string text;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        text += DrugLines()[static_cast<std::size_t>(i) % DrugLines().size()] + "\n";
    for (auto _ : state) {
        Object root(nullptr);
        CMemFile file(text.data(), text.size());
        CArchive ar(&file, CArchive::load);
        benchmark::DoNotOptimize(QuietSMI().Import(ar, &root));
    }
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ReadWithCleanUp)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

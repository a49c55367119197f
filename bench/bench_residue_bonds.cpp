// links: brisane
// Bonding a protein model through the residue templates: ConstructResidueBonds over chains of
// standard amino acids, whose time should grow linearly with the number of residues.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResidueBondTemplateData.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/biopolymer/ResidueTable.h"
#include "datamodel/structure/molecule/Atom3d.h"

using namespace Halcyne;

namespace {

// Chains of 500 residues cycling through the 20 standard amino acids; each residue holds every
// atom its template names, its C 1.3 Å before the next residue's N.
std::unique_ptr<Object> BuildModel(int residues)
{
    auto root = std::make_unique<Object>(nullptr);
    ResiduePool* pool = ResiduePool::GetResiduePool();
    Chain* chain = nullptr;
    for (int i = 0; i < residues; ++i) {
        if (i % 500 == 0)
            chain = pool->CreateChain(root.get(), "ALA");
        const auto& row = BuiltInResidueTable()[1 + i % 20];
        Residue* residue = pool->CreateResidue(chain, row.pdbName);
        const Point3d base(3.8 * (i % 500), 10.0 * (i / 500 % 100), 10.0 * (i / 50000));
        std::vector<std::string> names;
        for (const auto& bond : TemplateBondsOf(row.bondTemplate))
            for (const char* name : {bond.first, bond.second})
                if (std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
        int k = 0;
        for (const auto& name : names) {
            Point3d at = base + Point3d(0.4 * k, 2.0 + 0.3 * k, 0);
            if (name == "N")
                at = base;
            else if (name == "C")
                at = base + Point3d(2.5, 0, 0);
            auto* atom = new Atom3d(residue, std::string(1, name[0]).c_str());
            atom->SetLabel(name);
            atom->SetXYZ(at);
            ++k;
        }
    }
    return root;
}

void BM_ConstructResidueBonds(benchmark::State& state)
{
    const int residues = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto model = BuildModel(residues);
        state.ResumeTiming();
        ResiduePool::GetResiduePool()->ConstructResidueBonds(model.get());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(residues);
}

}  // namespace

BENCHMARK(BM_ConstructResidueBonds)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

namespace {
// A second bonding of the same model makes no bond: the cost of the templates' look-ups alone.
void BM_ConstructResidueBondsAgain(benchmark::State& state)
{
    const int residues = static_cast<int>(state.range(0));
    auto model = BuildModel(residues);
    ResiduePool::GetResiduePool()->ConstructResidueBonds(model.get());
    for (auto _ : state)
        ResiduePool::GetResiduePool()->ConstructResidueBonds(model.get());
}
}  // namespace
BENCHMARK(BM_ConstructResidueBondsAgain)->Arg(20000)->Unit(benchmark::kMillisecond);

// links: brisane
// Speed of the crystal build: a P 21/c cell of 100 atoms (25 own atoms in five bonded chains
// and their symmetry images), packed and tiled 10 x 10 x 10 (10^5 atoms with their bonds), and
// the same build at smaller tilings to show that the time grows linearly with the atoms made.
#include "datamodel/object/TreeNode.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace Halcyne;

// Five chains of five carbons in the asymmetric unit, 1.5 A bonds, spread through a
// 24 x 26 x 28 A cell so that no images touch and none lies on a face.
std::unique_ptr<Cell3d> MakeCell()
{
    auto cell = std::make_unique<Cell3d>();
    cell->SetGeometry(24, 26, 28, 90, 100, 90);
    cell->GetSymmetry()->LoadSpaceGroup(14, "", 0);
    const Matrix3x3 toCart = cell->GetFracToCart();
    for (int m = 0; m < 5; ++m) {
        const double x = 0.05 + 0.04 * m, y = 0.05 + 0.08 * m, z = 0.08 + 0.03 * m;
        Atom3d* previous = nullptr;
        for (int k = 0; k < 5; ++k) {
            auto* atom = new Atom3d(cell.get(), ElementCarbon);
            atom->SetXYZ(Point3d(x, y, z) * toCart + Point3d(0.3 * (k % 2), 0, 1.5 * k));
            if (previous != nullptr)
                previous->MakeBond(atom, Bond::Single);
            previous = atom;
        }
    }
    return cell;
}

void BM_CrystalBuildTiled(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TreeNode::SetEventNotify(false);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Cell3d> cell = MakeCell();
        cell->SetDirty(true);
        state.ResumeTiming();
        cell->Build(Cell3d::BuildInfo(SymBuildDefault, 0.05, true, LatticeOffset(n, n, n)));
        state.PauseTiming();
        state.counters["atoms"] = static_cast<double>(cell->GetNumDescendents(Atom::classType));
        cell.reset();
        state.ResumeTiming();
    }
    TreeNode::SetEventNotify(true);
}
BENCHMARK(BM_CrystalBuildTiled)->Arg(2)->Arg(5)->Arg(10)->Arg(14)->Unit(benchmark::kMillisecond);

void BM_CrystalUnbuildTiled(benchmark::State& state)
{
    TreeNode::SetEventNotify(false);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Cell3d> cell = MakeCell();
        cell->SetDirty(true);
        cell->Build(Cell3d::BuildInfo(SymBuildDefault, 0.05, true, LatticeOffset(10, 10, 10)));
        state.ResumeTiming();
        cell->Unbuild();
    }
    TreeNode::SetEventNotify(true);
}
BENCHMARK(BM_CrystalUnbuildTiled)->Unit(benchmark::kMillisecond);

} // namespace

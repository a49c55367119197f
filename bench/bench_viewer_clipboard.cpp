// links: dunmere
// The control's Copy, Paste and SelectFromSpec on protein-like documents of 10^4 to 10^6 atoms
// (helical alanine chains with their bonds under one molecule, 6 atoms a residue, 250 residues
// a chain), through the offscreen clipboard and the command processor with its history: Copy
// of everything, Paste of that block into an empty control, and selecting every alpha carbon
// by a specification. Counter block_bytes_per_atom: the size of the viewer block.
#include "control/commands/Clipboard.h"
#include "control/core/VeskControl.h"
#include "control/dispatch/SelectionMembers.h"
#include "control/transfer/PasteBlock.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/tests/RealisticDocument.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

using namespace Halcyne;

constexpr int64_t kResiduesPerChain = 250;
constexpr int64_t kAtomsPerResidue = 6;

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_viewer_clipboard";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

class QuietControl : public CqvxVeskCtrl {
protected:
    void InvalidateControl() override {}
};

std::unique_ptr<QuietControl> MakeProteinControl(int64_t atoms)
{
    Application();
    auto control = std::make_unique<QuietControl>();
    auto* molecule = new Molecule(control->GetDoc().GetTreeRoot());
    molecule->SetLabel("protein");
    const int64_t chains = std::max<int64_t>(1, atoms / (kResiduesPerChain * kAtomsPerResidue));
    for (int64_t c = 0; c < chains; ++c) {
        AminoAcidChain* chain = realistic::AddProteinChain(molecule, kResiduesPerChain);
        const Point3d shift(25.0 * double(c % 30), 25.0 * double(c / 30), 0);
        DescendentIterator it(chain, Atom3d::classType, false);
        while (Object* o = it.GetNext())
            static_cast<Atom3d*>(o)->SetXYZ(static_cast<Atom3d*>(o)->GetXYZ() + shift);
    }
    control->GetViewerDocument().ResetHistory();
    return control;
}

// One control per size, built once and kept to the end of the process: widgets must not be
// destroyed by static destruction, after the application's windowing is gone.
QuietControl& Protein(int64_t atoms)
{
    static auto* controls = new std::map<int64_t, std::unique_ptr<QuietControl>>;
    std::unique_ptr<QuietControl>& control = (*controls)[atoms];
    if (control == nullptr)
        control = MakeProteinControl(atoms);
    return *control;
}

double AtomCount(QuietControl& control)
{
    return double(control.GetDoc().GetTreeRoot()->GetNumDescendents(Atom::classType));
}

void BM_Copy(benchmark::State& state)
{
    QuietControl& control = Protein(state.range(0));
    control.GetDoc().GetTreeRoot()->UnSelect(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipboardCopy(control));
    const QByteArray block =
        QApplication::clipboard()->mimeData()->data(QString::fromStdString(ClipboardFormatMime(ClipboardFormat::ViewerData)));
    state.counters["atoms"] = AtomCount(control);
    state.counters["block_bytes_per_atom"] = double(block.size()) / AtomCount(control);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Copy)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(2)->Complexity(benchmark::oN);

void BM_Paste(benchmark::State& state)
{
    QuietControl& source = Protein(state.range(0));
    source.GetDoc().GetTreeRoot()->UnSelect(true);
    ClipboardCopy(source);
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<QuietControl>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ClipboardPaste(*target));
        state.PauseTiming();
        state.counters["atoms"] = AtomCount(*target);
        target.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Paste)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(2)->Complexity(benchmark::oN);

void BM_SelectFromSpec(benchmark::State& state)
{
    QuietControl& control = Protein(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        control.GetDoc().GetTreeRoot()->UnSelect(true);
        control.GetViewerDocument().ResetHistory();
        state.ResumeTiming();
        benchmark::DoNotOptimize(SelectFromSpec(control, "atom name=CA"));
    }
    state.counters["atoms"] = AtomCount(control);
    state.SetComplexityN(state.range(0));
}
// Timed over at least half a second at each size: two runs of a few milliseconds at 10^4 are
// at the mercy of one preemption, and they decide the fitted growth.
BENCHMARK(BM_SelectFromSpec)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Complexity(benchmark::oN);

} // namespace

// links: dunmere brisane estrava gorvent Qt6::Widgets
// The select tool's box enclosing a whole protein-like document of 10^4 to 10^6 atoms (helical
// alanine chains under one molecule, ball and stick, fitted into a 1024 x 768 window): the press
// pick, the box pick of every atom, the references and one CmdSelect with propagate up through
// the viewer's history; and the states of every item of the context menu on such a document.
#include "commands/ViewCommands.h"
#include "control/core/VeskControl.h"
#include "control/core/ViewerDocument.h"
#include "control/menu/ContextMenu.h"
#include "control/settings/ViewerSettings.h"
#include "control/tools/SelectionTool.h"
#include "core/DisplayList3D.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/tests/RealisticDocument.h"
#include "renderer/OffscreenPicture.h"
#include "renderer/RenderWGL.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace {

using namespace Halcyne;

constexpr std::size_t kResiduesPerChain = 250;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kBallAndStick = 3;

// Chains of helical alanine under one molecule, about the asked number of atoms.
void FillProtein(ChemDoc& doc, int64_t atoms)
{
    auto* molecule = new Molecule(doc.GetTreeRoot());
    const int64_t perChain = static_cast<int64_t>(kResiduesPerChain) * 6;
    const int64_t chains = std::max<int64_t>(1, atoms / perChain);
    for (int64_t c = 0; c < chains; ++c) {
        AminoAcidChain* chain = realistic::AddProteinChain(molecule, kResiduesPerChain);
        // Chains side by side, so that the model fills a box.
        const Point3d shift(static_cast<double>(c % 30) * 12.0, static_cast<double>(c / 30 % 30) * 12.0,
                            static_cast<double>(c / 900) * 12.0);
        for (int r = 0; r < chain->GetNumChildren(); ++r)
            for (int i = 0; i < chain->GetChild(r)->GetNumChildren(); ++i)
                if (auto* atom = dynamic_cast<Atom3d*>(chain->GetChild(r)->GetChild(i))) {
                    atom->SetXYZ(atom->GetXYZ() + shift);
                    atom->SetDisplayStyle(kBallAndStick);
                }
    }
    CmdFitView fit;
    fit.Do(&doc);
}

// A tool site over a viewer document and an off-screen renderer drawing its display list.
class BenchSite : public MouseToolSite {
public:
    explicit BenchSite(int64_t atoms)
    {
        FillProtein(m_document.GetDoc(), atoms);
        m_document.ResetHistory();
        created = m_renderer.Create(&m_picture, 0);
        m_renderer.SetWindowSize(kWidth, kHeight);
        m_renderer.SetViewSize(m_document.GetDoc().GetViewSize());
        m_renderer.SetModelMatrix(&m_document.GetDoc().GetMatrix());
        m_list.SetRenderMode(DisplayList3D::Normal);
        m_document.GetDoc().Display(m_list, false);
    }
    ChemDoc* GetChemDoc() override { return &m_document.GetDoc(); }
    int Execute(Command& command, int merge, int) override { return m_document.Execute(command, merge != 0); }
    void RequestUpdate(unsigned) override {}
    void SetDragging(bool) override {}
    void SetCapture(bool) override {}
    bool HasCapture() const override { return false; }
    CRect GetClientRect() const override { return CRect(0, 0, kWidth, kHeight); }
    bool RenderPick(const CRect& rect, OIDArray& hits) override
    {
        m_renderer.Pick(m_list, rect, hits);
        return true;
    }
    bool RenderPickLasso(const CRect& client, const std::vector<CPoint>& points, OIDArray& hits) override
    {
        hits.clear();
        m_renderer.Pick(m_list, client, points, hits);
        return true;
    }
    bool ModelToScreen(Point3d& p) override { return m_renderer.ModelToScreen(p); }
    bool ScreenToModel(Point3d& p) override { return m_renderer.ScreenToModel(p); }
    bool ModelToScreen2d(Point3d& p) override { return m_renderer.ModelToScreen2d(p); }
    bool ScreenToModel2d(Point3d& p) override { return m_renderer.ScreenToModel2d(p); }
    float GetFontScale() override { return 1.0f; }
    void SetTrackBallRadius(int) override {}

    int SelectedAtoms() const { return m_document.GetDoc().GetTreeRoot()->GetNumSelected(Atom::classType, 0); }
    int64_t Atoms() const { return m_document.GetDoc().GetTreeRoot()->GetNumChildren() > 0 ? CountAtoms() : 0; }
    bool created = false;

private:
    int64_t CountAtoms() const
    {
        return m_document.GetDoc().GetTreeRoot()->GetNumVisible(Atom::classType, 0);
    }

    CViewerDocument m_document;
    OffscreenPicture m_picture{kWidth, kHeight, 24};
    CRenderWGL m_renderer;
    DisplayList3D m_list;
};

void BM_BoxSelectEverything(benchmark::State& state)
{
    ProcessOptions::SetSelectMode(0);
    BenchSite site(state.range(0));
    if (!site.created) {
        state.SkipWithError("no off-screen context");
        return;
    }
    SelectionTool tool(&site);
    for (auto _ : state) {
        // From one corner of the window to the other, pressing on empty space.
        tool.OnLButtonDown(0, CPoint(0, 0));
        tool.OnMouseMove(0, CPoint(kWidth / 2, kHeight / 2));
        tool.OnMouseMove(0, CPoint(kWidth - 1, kHeight - 1));
        tool.OnLButtonUp(0, CPoint(kWidth - 1, kHeight - 1));
    }
    state.counters["atoms"] = static_cast<double>(site.Atoms());
    state.counters["selected"] = static_cast<double>(site.SelectedAtoms());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BoxSelectEverything)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_viewer_tools";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

void BM_MenuStates(benchmark::State& state)
{
    Application();
    CqvxVeskCtrl control;
    FillProtein(control.GetDoc(), state.range(0));
    control.GetViewerDocument().ResetHistory();
    int enabled = 0;
    for (auto _ : state) {
        enabled = 0;
        const MenuStateBatch batch(control);
        for (const MenuRow& row : ContextMenuRows())
            if (row.kind == MenuRowKind::Item)
                enabled += GetMenuItemState(control, row.id).enabled;
    }
    state.counters["enabled"] = enabled;
}
BENCHMARK(BM_MenuStates)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

} // namespace


// links: dunmere estrava brisane
// Opening the display-style sheet and the label dialog on protein-like documents of 10^4 to
// 10^6 atoms: bonded alanine chains of 250 residues (six atoms a residue with the amide
// hydrogen), a ligand with a label on each of its atoms, and a crystal cell. "Sheet" surveys the
// document once for the six pages, as the sheet does, asks each page whether it applies and
// runs the read and opening steps of those that do;
// "LabelDialog" gathers the class list and the atom class's attributes. Both should grow
// linearly and stay within 1 s at 10^6 atoms.
#include "control/styles/LabelDialogModel.h"
#include "control/styles/StylePageModels.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/tests/RealisticDocument.h"
#include "datamodel/surface/Annotation.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

using namespace Halcyne;

constexpr std::size_t kResiduesPerChain = 250;
constexpr int kAtomsPerResidue = 6;

std::unique_ptr<ChemDoc> BuildDocument(int atoms)
{
    auto doc = std::make_unique<ChemDoc>();
    TreeRoot* root = doc->GetTreeRoot();
    const int chains = std::max(1, atoms / (kAtomsPerResidue * static_cast<int>(kResiduesPerChain)));
    for (int c = 0; c < chains; ++c)
        realistic::AddProteinChain(root, kResiduesPerChain);
    Molecule* ligand = realistic::AddLigand(root);
    for (int i = 0; i < ligand->GetNumChildren(); ++i)
        if (auto* atom = dynamic_cast<Atom3d*>(ligand->GetChild(i)))
            Annotation::Create(atom, atom->GetLabel());
    realistic::AddCrystal(root);
    return doc;
}

// One document per size, built once.
ChemDoc& Document(int atoms)
{
    static std::map<int, std::unique_ptr<ChemDoc>> documents;
    auto& doc = documents[atoms];
    if (!doc)
        doc = BuildDocument(atoms);
    return *doc;
}

void Sheet(benchmark::State& state)
{
    ChemDoc& doc = Document(static_cast<int>(state.range(0)));
    int added = 0;
    for (auto _ : state) {
        const auto pages = MakeStylePageModels();
        std::vector<DisplayStyleSurvey::Kind> kinds;
        for (const auto& page : pages) {
            const std::vector<DisplayStyleSurvey::Kind> own = page->GetSurveyKinds();
            kinds.insert(kinds.end(), own.begin(), own.end());
        }
        const DisplayStyleSurvey survey(doc.GetTreeRoot(), std::move(kinds));
        added = 0;
        for (const auto& page : pages) {
            if (!page->IsApplicable(survey))
                continue;
            page->Read(survey);
            page->Open(&doc);
            ++added;
        }
        benchmark::DoNotOptimize(added);
    }
    state.counters["pages"] = added;
    state.SetComplexityN(state.range(0));
}

void LabelDialog(benchmark::State& state)
{
    ChemDoc& doc = Document(static_cast<int>(state.range(0)));
    std::size_t classes = 0;
    for (auto _ : state) {
        LabelDialogModel model;
        model.Open(doc.GetTreeRoot(), {"Arial", "DejaVu Sans"});
        classes = model.GetClassEntries().size();
        benchmark::DoNotOptimize(classes);
    }
    state.counters["classes"] = static_cast<double>(classes);
    state.SetComplexityN(state.range(0));
}

BENCHMARK(Sheet)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(LabelDialog)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

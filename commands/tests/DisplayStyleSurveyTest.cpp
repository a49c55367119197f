// The survey of the display-style commands against the tree's own queries, on a document with
// every kind under several selections, hidden and inactive objects; and the commands'
// suitability asked both ways.
#include "commands/AtomCellDisplayStyles.h"
#include "commands/ChainDisplayStyles.h"
#include "commands/DisplayStyleSurvey.h"
#include "commands/LabelSurfaceDisplayStyles.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/SurfaceStyleFixture.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/crystal/Cell.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/surface/Annotation.h"
#include "datamodel/surface/SolidSurface.h"
#include "datamodel/surface/TextAnnotation.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace commandtest {
namespace {

using namespace Halcyne;

// The cases below use the result at once without a null test, so the survey document must hold at
// least one object of each type they ask for.
Object* FirstOf(ChemDoc& doc, unsigned type)
{
    return doc.GetTreeRoot()->FindDescendent(FilterType(type));
}

// Copies the pointers in collection order, so that a comparison of two results fails on a
// different order as well as on a missing or extra object.
std::vector<Object*> Items(const OrdCollection& c)
{
    std::vector<Object*> items;
    for (int i = 0; i < c.GetSize(); ++i)
        items.push_back(c.GetAt(i));
    return items;
}

// Takes an rvalue so that a temporary iterator can be passed in place. The iterator is used up by
// the call: the walk ends at the first null from GetNext.
std::vector<Object*> Walked(Iterator&& it)
{
    std::vector<Object*> items;
    while (Object* o = it.GetNext())
        items.push_back(o);
    return items;
}

// Every kind the pages ask about: the command fixture with surfaces, labels and 2-D texts.
void BuildSurveyDocument(ChemDoc& doc)
{
    BuildSurfaceDocument(doc);
}

// One state of the document: the change is applied to a freshly built document and the name goes
// into the failure trace.
struct SurveyCase {
    const char* name;
    std::function<void(ChemDoc&)> change;
};

// The cases do not build on each other, because both tests make a new document for each one. They
// aim at states where selected, visible and active disagree, which is where a survey made in one
// go could part from the separate tree queries.
const SurveyCase kSurveyCases[] = {
    {"nothing selected", [](ChemDoc&) {}},
    {"one atom", [](ChemDoc& doc) { FirstOf(doc, Atom3d::classType)->Select(false); }},
    {"a residue and its atoms", [](ChemDoc& doc) { FirstOf(doc, AminoAcid::classType)->Select(true); }},
    {"a chain with a hidden residue",
     [](ChemDoc& doc) {
         // The chain is selected with its contents first and one residue is hidden afterwards,
         // which leaves an object that is selected but not visible.
         FirstOf(doc, AminoAcidChain::classType)->Select(true);
         FirstOf(doc, AminoAcid::classType)->SetInvisible(true);
     }},
    {"a surface", [](ChemDoc& doc) { FirstOf(doc, SolidSurface::classType)->Select(false); }},
    {"a hidden selected label",
     [](ChemDoc& doc) {
         Object* label = FirstOf(doc, Annotation::classType);
         label->SetInvisible(false);
         label->Select(false);
     }},
    {"a selected molecule made inactive",
     [](ChemDoc& doc) {
         // Selection comes before deactivation, so the survey meets an inactive molecule that was
         // selected while it was still active.
         Object* molecule = FirstOf(doc, Molecule::classType);
         molecule->Select(true);
         molecule->Deactivate();
     }},
    {"everything", [](ChemDoc& doc) { doc.GetTreeRoot()->Select(true); }},
    {"everything, the nucleic-acid chain hidden",
     [](ChemDoc& doc) {
         doc.GetTreeRoot()->Select(true);
         FirstOf(doc, NucleicAcidChain::classType)->SetInvisible(false);
     }},
};

// This list both feeds the survey and drives the comparisons. A type added here also needs an
// object in the survey document, or the presence check in the first test stops it.
const unsigned kSurveyTypes[] = {Atom::classType,           Atom3d::classType,     Annotation::classType,
                                 TextStringAnnotation::classType, AminoAcidChain::classType, AminoAcid::classType,
                                 NucleicAcidChain::classType,     NucleicAcid::classType,    Cell::classType,
                                 SolidSurface::classType};

// The tree's live queries serve as the reference: each survey answer is compared with what the
// root returns for the same document, so no expected values are written out by hand.
TEST(DisplayStyleSurvey, AnswersAsTheTreeDoes)
{
    for (const SurveyCase& c : kSurveyCases) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        BuildSurveyDocument(doc);
        c.change(doc);
        const TreeRoot& root = *doc.GetTreeRoot();
        std::vector<DisplayStyleSurvey::Kind> kinds;
        // The three flags are requested together because GetAll, GetTopSelected and GetParents are
        // all compared further down.
        for (const unsigned type : kSurveyTypes)
            kinds.push_back({type, DisplayStyleSurvey::kAll | DisplayStyleSurvey::kTopSelected |
                                       DisplayStyleSurvey::kParents});
        // The survey is built after the change has been applied, so that it and the tree queries
        // describe the same state.
        const DisplayStyleSurvey survey(&root, kinds);
        EXPECT_EQ(survey.IsAnySelected(), root.IsAnySelected());
        // Without this check, a type missing from the document would give null or empty on both
        // sides, and the comparisons would pass without proving anything.
        for (const unsigned type : kSurveyTypes) {
            ASSERT_NE(root.FindDescendent(FilterType(type)), nullptr) << "the document holds every kind: " << type;
        }
        for (const unsigned type : kSurveyTypes) {
            SCOPED_TRACE(type);
            const FilterType kind(type);
            EXPECT_EQ(survey.IsAnyVisible(type), root.IsAnyVisible(kind));
            EXPECT_EQ(survey.IsAnySelectedVisible(type), root.IsAnySelected(FilterVisible(kind, false)));
            OrdCollection applicable;
            root.GetApplicableObjects(applicable, type);
            EXPECT_EQ(Items(survey.GetApplicable(type)), Items(applicable));
            EXPECT_EQ(survey.GetFirst(type), root.FindDescendent(kind));
            EXPECT_EQ(Items(survey.GetAll(type)), Walked(DescendentIterator(&root, kind, false)));
            OrdCollection top;
            root.GetSelectionSet(top, type, TreeRoot::TopObjects);
            EXPECT_EQ(Items(survey.GetTopSelected(type)), Items(top));
            // GetParents returns pointers to const, and vectors of different pointer types do not
            // compare, so the walked parents are copied into a matching vector first.
            const std::vector<Object*> parents = Walked(ParentIterator(&root, kind, false));
            EXPECT_EQ(std::vector<const Object*>(parents.begin(), parents.end()), survey.GetParents(type));
        }
    }
}

// Asks each command twice, once through the shared survey and once through the document. Only the
// agreement of the two answers is tested, not which answer is right for a case.
TEST(DisplayStyleSurvey, CommandsSuitAsTheyDoWithoutIt)
{
    for (const SurveyCase& c : kSurveyCases) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        BuildSurveyDocument(doc);
        c.change(doc);
        CmdDisplayStyleAtom atom;
        CmdDisplayStyleCell cell;
        CmdDisplayStyleLabel label;
        CmdDisplayStyleSurface surface;
        CmdDisplayStyleAminoAcidChain protein;
        CmdDisplayStyleNucleicAcidChain nucleic;
        // One survey serves all six commands. Their lists are simply joined without merging, so a
        // type named by two commands would appear twice, and the survey has to cope with that.
        std::vector<DisplayStyleSurvey::Kind> kinds;
        for (const auto& own : {CmdDisplayStyleAtom::SurveyKinds(), CmdDisplayStyleCell::SurveyKinds(),
                                CmdDisplayStyleLabel::SurveyKinds(), CmdDisplayStyleSurface::SurveyKinds(),
                                CmdDisplayStyleAminoAcidChain::SurveyKinds(),
                                CmdDisplayStyleNucleicAcidChain::SurveyKinds()})
            kinds.insert(kinds.end(), own.begin(), own.end());
        const DisplayStyleSurvey survey(doc.GetTreeRoot(), kinds);
        EXPECT_EQ(atom.IsSuitableFor(survey), atom.IsSuitable(&doc));
        EXPECT_EQ(cell.IsSuitableFor(survey), cell.IsSuitable(&doc));
        EXPECT_EQ(label.IsSuitableFor(survey), label.IsSuitable(&doc));
        EXPECT_EQ(surface.IsSuitableFor(survey), surface.IsSuitable(&doc));
        EXPECT_EQ(protein.IsSuitableFor(survey), protein.IsSuitable(&doc));
        EXPECT_EQ(nucleic.IsSuitableFor(survey), nucleic.IsSuitable(&doc));
        // These two styles depend on how many residues are selected: the ProteinStyle tests find 5
        // suitable with three selected residues, where 6 is still refused.
        for (const long style : {5L, 6L})
            EXPECT_EQ(protein.IsDisplayStyleSuitableFor(survey, style), protein.IsDisplayStyleSuitable(&doc, style));
    }
}

// With a null root there is nothing to walk, so the questions must come back as false, null or
// empty instead of reaching into a tree.
TEST(DisplayStyleSurvey, WithoutATreeNothingApplies)
{
    const DisplayStyleSurvey survey(nullptr, CmdDisplayStyleAtom::SurveyKinds());
    EXPECT_FALSE(survey.IsAnySelected());
    EXPECT_FALSE(survey.IsAnyVisible(Atom::classType));
    EXPECT_EQ(survey.GetFirst(Atom::classType), nullptr);
    EXPECT_FALSE(CmdDisplayStyleAtom().IsSuitableFor(survey));
    EXPECT_TRUE(survey.GetApplicable(Cell::classType).IsEmpty()) << "a kind not surveyed has no objects";
}

} // namespace
} // namespace commandtest

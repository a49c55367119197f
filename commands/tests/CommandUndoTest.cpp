// Every command of the library, over every fixture document: do, undo and redo through the
// processor give back exactly the document before and after.
#include "commands/AtomCellDisplayStyles.h"
#include "commands/ChainDisplayStyles.h"
#include "commands/MoveCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/ViewCommands.h"
#include "commands/VisibilityCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"

#include <gtest/gtest.h>

#include <functional>

namespace commandtest {
namespace {

using namespace Halcyne;

using Maker = std::function<std::unique_ptr<Command>(ChemDoc&)>;

// One row of the command table. The test finds the object labelled select, selects it through the
// history, then calls make on the same document and runs the result, so a row describes both the
// command and the state it starts from.
struct CommandCase {
    const char* name;
    // Selected (through a CmdSelect in the history) before the command runs; "" for nothing.
    const char* select;
    // A factory rather than a finished command, because each run has a new document and some
    // commands need objects or references taken from it.
    Maker make;
};

// Every atom's reference, for the commands that take a list.
OIV::Array AllAtoms(const ChemDoc& doc)
{
    return OIV::Array(OrdCollection(DescendentIterator(doc.GetTreeRoot(), Atom::classType, false)));
}

template <typename C>
Maker Primed(std::function<void(C&)> set)
{
    // The setter is captured by value: the returned function is stored in the table and called
    // long after the argument of Primed is gone.
    return [set](ChemDoc& doc) {
        auto command = std::make_unique<C>();
        // Initial values are read from the document first, so that the setter's choices override
        // them and whatever it leaves alone keeps its initial value.
        command->SetInitialValues(doc.GetTreeRoot());
        set(*command);
        return std::unique_ptr<Command>(std::move(command));
    };
}

// Each row runs on every fixture, including those without a matching object: a style for protein
// chains is also tried on a document holding only ethanol. A row therefore must not assume that
// its target exists.
const CommandCase kCommands[] = {
    {"Rotate", "", [](ChemDoc&) { return std::make_unique<CmdRotate>(10.f, 20.f, 30.f, 0); }},
    {"RotateReplace", "", [](ChemDoc&) { return std::make_unique<CmdRotate>(10.f, 20.f, 30.f, 1); }},
    {"Translate", "", [](ChemDoc&) { return std::make_unique<CmdTranslate>(1.f, -2.f, 3.f); }},
    {"Zoom", "", [](ChemDoc&) { return std::make_unique<CmdZoom>(42.f); }},
    {"Center", "", [](ChemDoc&) { return std::make_unique<CmdCenter>(); }},
    {"CenterSelected", "C1", [](ChemDoc&) { return std::make_unique<CmdCenter>(); }},
    {"FitView", "", [](ChemDoc&) { return std::make_unique<CmdFitView>(); }},
    {"FitViewSelected", "C2", [](ChemDoc&) { return std::make_unique<CmdFitView>(); }},
    {"Stereo", "", [](ChemDoc&) { return std::make_unique<CmdStereo>(true); }},
    {"SelectAtoms", "", [](ChemDoc& doc) { return std::make_unique<CmdSelect>(AllAtoms(doc), 0, 1); }},
    {"SelectExtend", "C1", [](ChemDoc& doc) { return std::make_unique<CmdSelect>(AllAtoms(doc), 1, 0); }},
    {"SelectAll", "", [](ChemDoc&) { return std::make_unique<CmdSelectAll>(); }},
    {"UnSelectAll", "C1", [](ChemDoc&) { return std::make_unique<CmdUnSelectAll>(); }},
    {"ToggleSelect", "C1", [](ChemDoc& doc) { return std::make_unique<CmdToggleSelect>(doc.GetTreeRoot()->GetChild(0)); }},
    {"SelectParent", "C2", [](ChemDoc& doc) { return CmdSelect::CreateSelectParent(&doc, 0); }},
    {"InvertSelection", "C2", [](ChemDoc& doc) { return CmdSelect::CreateInvertSelection(&doc); }},
    {"Visible", "C1", [](ChemDoc&) { return std::make_unique<CmdVisible>(); }},
    {"VisibleToggle", "C1", [](ChemDoc& doc) { return std::make_unique<CmdVisible>(AllAtoms(doc), 1); }},
    {"VisibleAll", "", [](ChemDoc&) { return std::make_unique<CmdVisibleAll>(); }},
    {"InVisible", "C1", [](ChemDoc&) { return std::make_unique<CmdInVisible>(); }},
    {"InVisibleAll", "", [](ChemDoc&) { return std::make_unique<CmdInVisibleAll>(); }},
    {"InvertVisibility", "", [](ChemDoc& doc) { return CmdVisible::CreateInvertVisibility(&doc); }},
    {"Hide", "C2", [](ChemDoc&) { return std::make_unique<CmdHide>(); }},
    {"HideAll", "", [](ChemDoc&) { return std::make_unique<CmdHideAll>(); }},
    {"Show", "", [](ChemDoc&) { return std::make_unique<CmdShow>(); }},
    {"ShowAll", "", [](ChemDoc&) { return std::make_unique<CmdShowAll>(); }},
    {"ShowOnly", "C2", [](ChemDoc&) { return std::make_unique<CmdShowOnly>(); }},
    {"RotateSelection", "C1", [](ChemDoc&) { return std::make_unique<CmdRotateSelection>(15.f, -5.f, 40.f, false); }},
    {"RotateMolecules", "", [](ChemDoc&) { return std::make_unique<CmdRotateSelection>(15.f, -5.f, 40.f, false); }},
    {"TranslateSelection", "C2",
     [](ChemDoc&) {
         auto command = std::make_unique<CmdTranslateSelection>(0.5f, 1.f, -1.f);
         command->Set2DTranslation(3.f, 4.f);
         return command;
     }},
    {"Torsion", "",
     [](ChemDoc& doc) {
         // The two points are fixed coordinates, the same in every fixture; only the atom list
         // comes from the document.
         return std::make_unique<CmdTorsion>(Point3d(1, 0, 0), Point3d(0, 0, 0), AllAtoms(doc), 33.0);
     }},
    {"AtomStyle", "",
     Primed<CmdDisplayStyleAtom>([](CmdDisplayStyleAtom& c) {
         c.SetStyle(3);
         c.SetColor(Color(10, 20, 30));
         c.SetBallSize(0.4f);
     })},
    {"AtomScheme", "C1", Primed<CmdDisplayStyleAtom>([](CmdDisplayStyleAtom& c) { c.SetScheme("Element"); })},
    {"CellStyle", "",
     Primed<CmdDisplayStyleCell>([](CmdDisplayStyleCell& c) {
         c.SetStyle(2);
         c.SetAxisFlag(true);
         c.SetStickRadius(0.3f);
     })},
    {"ProteinStyle", "",
     Primed<CmdDisplayStyleAminoAcidChain>([](CmdDisplayStyleAminoAcidChain& c) {
         c.SetStyle(5);
         c.SetDisplaySize(2.0);
         c.SetColor(Color(200, 0, 0));
     })},
    {"NucleicStyle", "",
     Primed<CmdDisplayStyleNucleicAcidChain>([](CmdDisplayStyleNucleicAcidChain& c) {
         c.SetStyle(4);
         c.SetColor(Color(0, 0, 200));
     })},
};

// Listed by hand: a new enumerator of Fixture is not tested until it is added here.
constexpr Fixture kFixtures[] = {Fixture::Molecule, Fixture::Protein, Fixture::NucleicAcid, Fixture::Cell,
                                 Fixture::Annotations, Fixture::Everything};

// Compares text dumps taken around each command, so a difference counts only if DumpDocument
// writes it. An ASSERT that fails ends the whole test, leaving the remaining pairs untried, while
// a failed EXPECT lets the loops go on; the trace names the pair in both cases.
TEST(CommandUndo, DoUndoRedoRestoreTheDocumentExactly)
{
    for (const Fixture fixture : kFixtures) {
        for (const CommandCase& c : kCommands) {
            SCOPED_TRACE(std::string(FixtureName(fixture)) + " / " + c.name);
            // A new document and history for each pair keep the effects of one command out of the
            // next case.
            ChemDoc doc;
            BuildFixture(doc, fixture);
            CommandHistory history(doc);
            if (*c.select != '\0') {
                Object* selected = Find(doc, c.select);
                // Labels such as C1 are not present in every fixture. The first child of the root
                // then stands in, so that the command still starts with something selected.
                if (selected == nullptr)
                    selected = doc.GetTreeRoot()->GetChild(0);
                CmdSelect select(selected, 0, 0);
                // Going through the history makes the selection an earlier entry. Undoing the
                // tested command must then bring the selection back too, by replay or from a
                // checkpoint.
                ASSERT_TRUE(history.Run(select));
            }
            const std::string before = DumpDocument(doc);
            // Made after the selection has run, since makers such as the one for InvertSelection
            // work from the document as it is at this moment.
            std::unique_ptr<Command> command = c.make(doc);
            if (!history.Run(*command))
                continue; // a command that cannot act records nothing
            const std::string after = DumpDocument(doc);
            // Where nothing was selected first, this also shows that the command was recorded,
            // because Undo returns false on an empty history.
            ASSERT_TRUE(history.Undo());
            EXPECT_EQ(DumpDocument(doc), before);
            // Redo either restores the entry's checkpoint or runs the recorded copy again; both
            // have to reach the same dump as the first run.
            ASSERT_TRUE(history.Redo());
            EXPECT_EQ(DumpDocument(doc), after);
            // The second undo checks that Redo put the entry back in a state that can be undone
            // again.
            ASSERT_TRUE(history.Undo());
            EXPECT_EQ(DumpDocument(doc), before);
        }
    }
}

} // namespace
} // namespace commandtest

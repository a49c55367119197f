// Every structure-editing command, over every editing fixture: do, undo and redo through the
// processor give back exactly the document before and after; a Do that fails changes nothing.
#include "commands/AtomEditCommands.h"
#include "commands/CleanAlignCommands.h"
#include "commands/DeleteGroupCommands.h"
#include "commands/FuseCommand.h"
#include "commands/InvertCommands.h"
#include "commands/MarkerCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/TileCommand.h"
#include "commands/SketchCommands.h"
#include "commands/SproutCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "commands/tests/EditFixtures.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Bondable.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace commandtest {
namespace {

using namespace Halcyne;

using EditMaker = std::function<std::unique_ptr<Command>(ChemDoc&)>;

struct EditCase {
    const char* name;
    // Labels selected (through a CmdSelect in the history) before the command runs, blank
    // separated; a label "a-b" selects the bond between a and b.
    const char* select;
    // Called after the selection has run, with the document under test, so objects looked up by
    // label belong to the tree the command will edit.
    EditMaker make;
};

Object* FindBondOrObject(const ChemDoc& doc, const std::string& label)
{
    // The first dash splits the text, so "C1-C2" asks for the bond between C1 and C2. An object
    // whose own label held a dash could not be found this way.
    const auto dash = label.find('-');
    if (dash == std::string::npos)
        return Find(doc, label);
    // An end that is missing, or is not Bondable, becomes null in the cast. The result is then
    // null, just as when the two are not bonded.
    auto* a = dynamic_cast<Bondable*>(Find(doc, label.substr(0, dash)));
    auto* b = dynamic_cast<Bondable*>(Find(doc, label.substr(dash + 1)));
    return a != nullptr && b != nullptr ? a->FindBond(b) : nullptr;
}

// The first of the labelled atoms the fixture has.
const Atom3d* Atom3dNamed(const ChemDoc& doc, const char* label, const char* otherwise)
{
    // The second label is tried if the first finds nothing, not if it finds an object of another
    // class. With neither present the result is null, and the command is built with it: in the
    // Ligand fixture, SketchBondMolecules finds neither B2 nor MC for its second atom.
    Object* o = Find(doc, label);
    if (o == nullptr)
        o = Find(doc, otherwise);
    return o != nullptr && o->IsA(Atom3d::classType) ? static_cast<const Atom3d*>(o) : nullptr;
}

// Collects the labelled objects in the order of the text. A label the document lacks is skipped,
// which lets one case serve several fixtures: "LC MO AsmEtOH CA" gives just LC in Loose. An empty
// text gives an empty collection.
OrdCollection Labelled(const ChemDoc& doc, const std::string& labels)
{
    OrdCollection objects;
    std::istringstream words(labels);
    std::string label;
    while (words >> label) {
        if (Object* o = FindBondOrObject(doc, label))
            objects.Add(o);
    }
    return objects;
}

// Each row runs on each fixture. A row may name things from several of them, and those the current
// one lacks drop out. Rows with an unknown element or bond type, a null object or an empty
// collection are there for the edges: the test accepts a refusal as long as the document stays the
// same.
const EditCase kEdits[] = {
    {"DeleteSelection", "C2 N", [](ChemDoc&) { return std::make_unique<CmdDelete>(); }},
    {"DeleteEverything", "", [](ChemDoc&) { return std::make_unique<CmdDelete>(); }},
    {"DeleteAtomsByClass", "", [](ChemDoc&) { return std::make_unique<CmdDelete>(Atom::classType); }},
    {"DeleteSelectedBondsByClass", "C1-C2 B1-B7",
     [](ChemDoc&) { return std::make_unique<CmdDelete>(Bond::classType); }},
    {"DeleteObject", "", [](ChemDoc& doc) { return std::make_unique<CmdDelete>(Find(doc, "B4")); }},
    {"DeleteNullObject", "", [](ChemDoc&) { return std::make_unique<CmdDelete>(static_cast<const Object*>(nullptr)); }},
    {"DeleteCollection", "",
     [](ChemDoc& doc) {
         // The collection ends with this lambda, before the command runs, so the command has to
         // take what it needs from it while being constructed.
         const OrdCollection objects = Labelled(doc, "LC MO AsmEtOH CA");
         return std::make_unique<CmdDelete>(&objects);
     }},
    {"DeleteEmptyCollection", "C1",
     [](ChemDoc&) {
         // C1 is selected at the same time, so an empty list is handed over while there is a
         // selection the command could see.
         const OrdCollection none;
         return std::make_unique<CmdDelete>(&none);
     }},
    {"GroupCreate", "C1 CA B2", [](ChemDoc&) { return std::make_unique<CmdGroup>("Site1", true); }},
    {"GroupCreateNothingSelected", "", [](ChemDoc&) { return std::make_unique<CmdGroup>("Site1", true); }},
    {"GroupRemoveMissing", "C1", [](ChemDoc&) { return std::make_unique<CmdGroup>("Site1", false); }},
    {"ExpandCarbonBond", "C1-C2 B2-B3", [](ChemDoc&) { return std::make_unique<CmdExpand>(); }},
    {"ExpandHydrogenBond", "C1-H1 B7-BH1 N-H", [](ChemDoc&) { return std::make_unique<CmdExpand>(); }},
    {"ContractBond", "C2-O B1-B2 LC-LN", [](ChemDoc&) { return std::make_unique<CmdContract>(); }},
    {"ContractHydrogenOnly", "C1-H1", [](ChemDoc&) { return std::make_unique<CmdContract>(); }},
    {"BondCycle", "C1-C2 B2-B3 CA-C C-O", [](ChemDoc&) { return std::make_unique<CmdChangeBondType>(0); }},
    {"BondAromatic", "C1-C2 B2-B3", [](ChemDoc&) { return std::make_unique<CmdChangeBondType>(3); }},
    {"BondToHydrogen", "C1-H1", [](ChemDoc&) { return std::make_unique<CmdChangeBondType>(4); }},
    {"BondTypeUnknown", "C1-C2 B2-B3", [](ChemDoc&) { return std::make_unique<CmdChangeBondType>(9); }},
    {"ElementNitrogen", "C1 B7 R1 LC CA", [](ChemDoc&) { return std::make_unique<CmdChangeElement>("N"); }},
    {"ElementHydrogen", "O B1 LN", [](ChemDoc&) { return std::make_unique<CmdChangeElement>("H"); }},
    {"ElementUnknown", "C1 B7 R1 LC", [](ChemDoc&) { return std::make_unique<CmdChangeElement>("Qx"); }},
    {"ChargeUp", "O B4 LN N", [](ChemDoc&) { return std::make_unique<CmdChangeFormalCharge>(1); }},
    {"ChargeReset", "O", [](ChemDoc&) { return std::make_unique<CmdChangeFormalCharge>(0); }},
    {"HybridizationSp2", "C1 B1", [](ChemDoc&) { return std::make_unique<CmdHybridization>(Atom::Sp2); }},
    {"HybridizationAll", "", [](ChemDoc&) { return std::make_unique<CmdHybridization>(Atom::PerceiveNow); }},
    {"HydrogensAdd", "", [](ChemDoc&) { return std::make_unique<CmdHydrogens>(CmdHydrogens::hAdd, Atom::AllHydrogens); }},
    {"HydrogensAddPolar", "", [](ChemDoc&) { return std::make_unique<CmdHydrogens>(CmdHydrogens::hAdd, Atom::NonCarbonHydrogens); }},
    {"HydrogensRemove", "", [](ChemDoc&) { return std::make_unique<CmdHydrogens>(CmdHydrogens::hRemove, Atom::AllHydrogens); }},
    {"HydrogensHide", "", [](ChemDoc&) { return std::make_unique<CmdHydrogens>(CmdHydrogens::hHide, Atom::AllHydrogens); }},
    {"HydrogensShow", "", [](ChemDoc&) { return std::make_unique<CmdHydrogens>(CmdHydrogens::hShow, Atom::AllHydrogens); }},
    {"CreateAtom", "C1", [](ChemDoc&) { return std::make_unique<CmdCreateAtom>(Point3d(3, 3, 3), "N", 3, 1); }},
    {"SketchAtom", "",
     [](ChemDoc& doc) { return std::make_unique<CmdSketchAtom>(Atom3dNamed(doc, "C1", "B1"), Point3d(1, 2, 3), "O", 1); }},
    {"SketchBondMolecules", "",
     [](ChemDoc& doc) { return std::make_unique<CmdSketchBond>(Atom3dNamed(doc, "C1", "CA"), Atom3dNamed(doc, "B2", "MC"), 2); }},
    {"SketchBondLoose", "",
     [](ChemDoc& doc) { return std::make_unique<CmdSketchBond>(Atom3dNamed(doc, "LC", "LO"), Atom3dNamed(doc, "MC", "LN"), 1); }},
    {"SproutAtom", "", [](ChemDoc& doc) { return std::make_unique<CmdSproutAtom>(Atom3dNamed(doc, "H1", "R1"), "N", 1); }},
    {"SproutChainNew", "",
     [](ChemDoc&) { return std::make_unique<CmdSproutChain>(nullptr, OrdCollection(), Point3d(), Point3d(1, 0, 0), 5, 1, 1, 0); }},
    {"SproutChainFromAtom", "",
     [](ChemDoc& doc) {
         // Fixtures with neither C1 nor B1, such as Loose, pass a null atom here.
         return std::make_unique<CmdSproutChain>(Atom3dNamed(doc, "C1", "B1"), OrdCollection(), Point3d(), Point3d(), 3, 0, 1, 0);
     }},
    {"SproutRingOnBond", "",
     [](ChemDoc& doc) -> std::unique_ptr<Command> {
         // The cage bond is preferred, so Everything, which has both bonds, grows the ring on the
         // bicycle and not on the ethanol.
         Object* bond = FindBondOrObject(doc, "B2-B3");
         if (bond == nullptr)
             bond = FindBondOrObject(doc, "C1-C2");
         // The bond is still null where neither pair exists, as in Loose, and the command is built
         // and run all the same.
         return std::make_unique<CmdSproutRing>(bond, OrdCollection(), Point3d(), Point3d(0, 0, 1), 5, 0, 1);
     }},
    {"SproutRingOnLoneAtom", "",
     [](ChemDoc& doc) { return std::make_unique<CmdSproutRing>(Find(doc, "LO"), OrdCollection(), Point3d(), Point3d(0, 0, 1), 6, 1, 1); }},
    {"MarkerRGroup", "H1 BH1 LO MO", [](ChemDoc&) { return std::make_unique<CmdAddMarker>(CmdAddMarker::MarkerRGroup); }},
    {"MarkerNoneQualifies", "C1 B1", [](ChemDoc&) { return std::make_unique<CmdAddMarker>(CmdAddMarker::MarkerHead); }},
    {"TileMolecules", "", [](ChemDoc&) { return std::make_unique<CmdTileMolecules>(); }},
    {"Clean", "", [](ChemDoc&) { return std::make_unique<CmdClean>(50); }},
    {"CleanSelected", "C1 B2 CA", [](ChemDoc&) { return std::make_unique<CmdClean>(50); }},
    {"AlignWithoutTethers", "", [](ChemDoc&) { return std::make_unique<CmdAlign>(); }},
    {"FuseAtoms", "C1 B7", [](ChemDoc&) { return std::make_unique<CmdFuse>(); }},
    {"FuseBonds", "C1-C2 B2-B3", [](ChemDoc&) { return std::make_unique<CmdFuse>(); }},
    {"FuseTwoAtomsAndABond", "C1 B2 C1-C2", [](ChemDoc&) { return std::make_unique<CmdFuse>(); }},
    {"InvertMolecule", "EtOH Bicycle", [](ChemDoc&) { return std::make_unique<CmdInvert>(); }},
    {"InvertAtoms", "C2 B1 CA", [](ChemDoc&) { return std::make_unique<CmdInvert>(); }},
    {"InvertBond", "C-O C2-O", [](ChemDoc&) { return std::make_unique<CmdInvert>(); }},
    {"StereoStar", "C2 CA", [](ChemDoc&) { return std::make_unique<CmdStereochemistry>(Atom::ChiralityMarkStar); }},
    {"StereoR", "C2 CA", [](ChemDoc&) { return std::make_unique<CmdStereochemistry>(Atom::ChiralityR); }},
    {"CreateAtomUnknown", "C1", [](ChemDoc&) { return std::make_unique<CmdCreateAtom>(Point3d(3, 3, 3), "Zz", 3, 1); }},
};

// Lists each enumerator of EditFixture. A fixture added to the enum has to be added here too, or
// no edit case runs on it.
constexpr EditFixture kEditFixtures[] = {EditFixture::Ligand,  EditFixture::Protein,  EditFixture::Bicycle,
                                         EditFixture::Loose,   EditFixture::Markers,  EditFixture::Assembly,
                                         EditFixture::Everything};

// Documents are compared as the text DumpDocument gives, so a difference is caught as far as that
// text shows it. The path is select, dump, run, dump, then undo, redo and undo, with a comparison
// after each.
TEST(EditUndo, DoUndoRedoRestoreTheDocumentExactly)
{
    for (const EditFixture fixture : kEditFixtures) {
        for (const EditCase& c : kEdits) {
            SCOPED_TRACE(std::string(EditFixtureName(fixture)) + " / " + c.name);
            // Each pair of fixture and case gets its own document and history, so no edit can
            // influence a later one.
            ChemDoc doc;
            BuildEditFixture(doc, fixture);
            CommandHistory history(doc);
            const OrdCollection selected = Labelled(doc, c.select);
            // An empty select text means that the case wants nothing selected, and it runs. A text
            // that names things, none of which are here, skips the pair. If some are found the
            // case runs with those: "C1-C2 B1-B7" selects just B1-B7 in Bicycle.
            if (*c.select != '\0' && selected.IsEmpty())
                continue; // the fixture lacks what the case needs
            if (!selected.IsEmpty()) {
                // The selection is an entry of its own, so a single Undo later takes back the edit
                // and leaves the selection step in place.
                CmdSelect select(selected, 0, 0);
                ASSERT_TRUE(history.Run(select));
            }
            const int entries = history.GetNumEntries();
            // Taken after the selection, so the undo is measured against the document with its
            // selection made, and before make, so a change caused by merely constructing the
            // command would show up as well.
            const std::string before = DumpDocument(doc);
            std::unique_ptr<Command> command = c.make(doc);
            // Whether a command applies depends on the fixture, so a refusal is a valid outcome
            // here. It must leave the document text and the number of entries as they were.
            if (!history.Run(*command)) {
                EXPECT_EQ(DumpDocument(doc), before);
                EXPECT_EQ(history.GetNumEntries(), entries);
                continue;
            }
            // Kept for the redo, which has to reproduce the first run exactly, including whatever
            // the command created.
            const std::string after = DumpDocument(doc);
            ASSERT_TRUE(history.Undo());
            EXPECT_EQ(DumpDocument(doc), before);
            ASSERT_TRUE(history.Redo());
            EXPECT_EQ(DumpDocument(doc), after);
            // The second undo checks that a redone command can be taken back again. A command that
            // recorded its undo data on the first run and used it up in the first undo would fail
            // here.
            ASSERT_TRUE(history.Undo());
            EXPECT_EQ(DumpDocument(doc), before);
        }
    }
}

} // namespace
} // namespace commandtest

// Atom and bond editing: bond types, elements, charges, hybridization, hydrogens and new atoms.
#include "commands/AtomEditCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "commands/tests/EditFixtures.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/molecule/PseudoAtoms.h"
#include "datamodel/structure/tests/RealisticDocument.h"

#include <gtest/gtest.h>

namespace commandtest {
namespace {

using namespace Halcyne;

// The cast is unchecked, so the label must belong to an Atom3d. The marker R1 is fetched through
// Find with its own cast for that reason.
Atom3d* EditNamed(const ChemDoc& doc, const char* label)
{
    return static_cast<Atom3d*>(Find(doc, label));
}

void EditSelect(ChemDoc& doc, Object* o)
{
    // A gtest ASSERT returns only from the function it stands in, so after a null object the
    // calling test is marked as failed but runs on.
    ASSERT_NE(o, nullptr);
    CmdSelect(o, 0, 0).Do(&doc);
}

TEST(ChangeBondType, CyclesSingleDoubleTripleAndLeavesHydrogenBonds)
{
    struct Case {
        Bond::BondType from;
        int requested;
        Bond::BondType to;
    };
    // A request of 0 moves one step on: single to double, double to triple, triple back to single,
    // and aromatic also to single. Another value sets a type whatever the bond was, 6 giving
    // triple and 1 giving single.
    const Case cases[] = {{Bond::Single, 0, Bond::Double},   {Bond::Double, 0, Bond::Triple},
                          {Bond::Triple, 0, Bond::Single},   {Bond::Aromatic, 0, Bond::Single},
                          {Bond::Single, 6, Bond::Triple},   {Bond::Double, 1, Bond::Single}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.requested));
        ChemDoc doc;
        BuildEditFixture(doc, EditFixture::Ligand);
        Bond* cc = EditNamed(doc, "C1")->FindBond(EditNamed(doc, "C2"));
        // The control: this bond is selected with all the others and must stay single, even in the
        // case that asks for triple.
        Bond* ch = EditNamed(doc, "C1")->FindBond(EditNamed(doc, "H1"));
        cc->SetType(c.from);
        CmdSelect(doc.GetTreeRoot(), 0, 0).Do(&doc); // every bond, hydrogen bonds too
        ASSERT_TRUE(CmdChangeBondType(c.requested).Do(&doc));
        EXPECT_EQ(cc->GetType(), c.to);
        EXPECT_EQ(ch->GetType(), Bond::Single);
    }
}

TEST(ChangeBondType, KeepsTheLonePairMarkOnlyForAromaticAndRefusesUnknownTypes)
{
    // The nLP property must survive type 3 and be gone after type 4. Each type gets its own
    // document, so the first change cannot influence the second.
    for (const int type : {3, 4}) {
        ChemDoc doc;
        BuildEditFixture(doc, EditFixture::Ligand);
        Atom3d* o = EditNamed(doc, "O");
        o->SetProperty("nLP", int32_t{2}, 0);
        // The selected bond ends at O, which is what puts the property on O at stake.
        EditSelect(doc, o->FindBond(EditNamed(doc, "C2")));
        ASSERT_TRUE(CmdChangeBondType(type).Do(&doc));
        EXPECT_EQ(o->HasProperty("nLP"), type == 3);
    }
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Ligand);
    EditSelect(doc, EditNamed(doc, "C1")->FindBond(EditNamed(doc, "C2")));
    const std::string before = DumpDocument(doc);
    // 0 is not among the refused values because it asks for the next type in the cycle.
    for (const int type : {-1, 8, 9, 15, 1000}) {
        EXPECT_FALSE(CmdChangeBondType(type).Do(&doc)) << type;
        // Compared after every attempt, so that a partial change by one refused type cannot be
        // covered up by a later one.
        EXPECT_EQ(DumpDocument(doc), before);
    }
}

TEST(ChangeElement, AMarkerBecomesAnAtomWithItsBondsAndStyle)
{
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Markers);
    auto* marker = static_cast<RGroup*>(Find(doc, "R1"));
    marker->SetDisplayStyle(3);
    // Read before the command runs: the marker is replaced by a new atom, so its pointer must not
    // be used afterwards.
    const Point3d at = marker->GetXYZ();
    EditSelect(doc, marker);
    ASSERT_TRUE(CmdChangeElement("N").Do(&doc));
    EXPECT_EQ(doc.GetTreeRoot()->GetNumDescendents(RGroup::classType), 0);
    Atom3d* carbon = EditNamed(doc, "MC");
    ASSERT_EQ(carbon->GetNumBonds(), 2);
    // The new atom is reached through its neighbour, as nothing here promises it a label. Index 1
    // is valid because the carbon was just checked to have two bonds.
    auto* nitrogen = static_cast<Atom3d*>(carbon->GetAttached(1));
    EXPECT_EQ(nitrogen->GetElementType(), ElementNitrogen);
    EXPECT_EQ(nitrogen->GetDisplayStyle(), 3);
    EXPECT_EQ(carbon->GetBond(1)->GetType(), Bond::Single);
    EXPECT_NEAR(Distance(nitrogen->GetXYZ(), at), 0.0, 1e-6);
    EXPECT_EQ(nitrogen->GetNumBonds(), 1); // no hydrogen update: its identifier is new
}

TEST(ChangeElement, HydrogenExactlyMakesBondsSingleAndUnknownSymbolsChangeNothing)
{
    struct Case {
        const char* symbol;
        bool done;
        Bond::BondType bond;
    };
    // "H" turns the double bond into a single one, while "h" is accepted as an element but leaves
    // the bond double, so that step depends on the exact symbol. "Xq" and the empty string are
    // refused.
    const Case cases[] = {{"H", true, Bond::Single}, {"h", true, Bond::Double}, {"Xq", false, Bond::Double},
                          {"", false, Bond::Double}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        ChemDoc doc;
        BuildEditFixture(doc, EditFixture::Ligand);
        Atom3d* o = EditNamed(doc, "O");
        Bond* co = o->FindBond(EditNamed(doc, "C2"));
        co->SetType(Bond::Double);
        EditSelect(doc, o);
        // Taken after the bond was made double and O was selected, so a refused symbol has to
        // leave both as they are.
        const std::string before = DumpDocument(doc);
        ASSERT_EQ(CmdChangeElement(c.symbol).Do(&doc), c.done);
        EXPECT_EQ(co->GetType(), c.bond);
        if (!c.done)
            EXPECT_EQ(DumpDocument(doc), before); // the selection too
        else
            EXPECT_FALSE(o->IsSelected());
    }
}

TEST(ChangeFormalCharge, AddsTheStepToTheWholeCharge)
{
    struct Case {
        Rational from;
        long step;
        Rational to;
    };
    // The step is added without rounding, so -1/2 plus 1 gives 1/2. A step of 0 does not mean "add
    // nothing": it resets the charge, and 2 becomes 0.
    const Case cases[] = {{Rational(-1), 1, Rational(0)}, {Rational(-1, 2), 1, Rational(1, 2)},
                          {Rational(2), 0, Rational(0)},  {Rational(0), -2, Rational(-2)}};
    for (const Case& c : cases) {
        ChemDoc doc;
        BuildEditFixture(doc, EditFixture::Ligand);
        Atom3d* o = EditNamed(doc, "O");
        o->SetFormalCharge(c.from);
        EditSelect(doc, o);
        ASSERT_TRUE(CmdChangeFormalCharge(c.step).Do(&doc));
        // The charges used are whole numbers or halves, which a double holds exactly, so no
        // tolerance is needed.
        EXPECT_EQ(double(o->GetFormalCharge()), double(c.to)) << double(c.from) << " + " << c.step;
    }
}

TEST(Hybridization, TextFormsAndTheHydrogenFlagThatStaysSet)
{
    // Case is ignored, and a word that is not known, such as "sp4" or the empty string, gives the
    // same result as "autodetect".
    const std::pair<const char*, Atom::HybridizationType> words[] = {
        {"SP3", Atom::Sp3}, {"linear", Atom::Sp}, {"Trigonal", Atom::Sp2}, {"octahedral", Atom::Octahedral},
        {"autodetect", Atom::PerceiveNow}, {"sp4", Atom::PerceiveNow}, {"", Atom::PerceiveNow}};
    for (const auto& [text, type] : words)
        EXPECT_EQ(CmdHybridization::Create(text)->GetType(), type) << text;

    // Hydrogen updating off: the bare carbon before the ethanol carbon gets none, the one after does.
    ChemDoc doc;
    doc.SetUpdateHydrogens(false);
    TreeRoot* root = doc.GetTreeRoot();
    // The two bare carbons differ only in position and in their place in the list, so a different
    // hydrogen count must come from their order around C1.
    Atom3d* before = realistic::AddAtom(root, "C", "Before", Point3d(-9, 0, 0));
    AddEthanol(root, Point3d(0, 0, 0), "EtOH");
    Atom3d* after = realistic::AddAtom(root, "C", "After", Point3d(9, 0, 0));
    OrdCollection atoms;
    // The order matters: C1 in the middle turns the hydrogen flag on, and it stays on for the
    // atoms after it. The first carbon therefore ends with 0 hydrogens and the last, having no
    // other bonds, with 4.
    for (Atom3d* a : {before, EditNamed(doc, "C1"), after})
        atoms.Add(a);
    CmdSelect(atoms, 0, 0).Do(&doc);
    ASSERT_TRUE(CmdHybridization(Atom::Sp3).Do(&doc));
    EXPECT_EQ(before->GetNumHydrogens(), 0);
    EXPECT_EQ(after->GetNumHydrogens(), 4);
}

TEST(Hydrogens, TextFormsNamesAndSuitability)
{
    struct Case {
        const char* text;
        CmdHydrogens::hOperation operation;
        Atom::HydrogenSet set;
        const char* name;
    };
    // "delete" is the word for removal. "remove" is not recognised and falls back to adding all
    // hydrogens, despite the display name "Remove Hydrogens".
    const Case cases[] = {{"add", CmdHydrogens::hAdd, Atom::AllHydrogens, "Add Hydrogens"},
                          {"AddPolar", CmdHydrogens::hAdd, Atom::NonCarbonHydrogens, "Add Hydrogens"},
                          {"SHOW", CmdHydrogens::hShow, Atom::AllHydrogens, "Show Hydrogens"},
                          {"delete", CmdHydrogens::hRemove, Atom::AllHydrogens, "Remove Hydrogens"},
                          {"hide", CmdHydrogens::hHide, Atom::AllHydrogens, "Hide Hydrogens"},
                          {"remove", CmdHydrogens::hAdd, Atom::AllHydrogens, "Add Hydrogens"}};
    for (const Case& c : cases) {
        const std::unique_ptr<CmdHydrogens> command = CmdHydrogens::Create(c.text);
        EXPECT_EQ(command->GetOperation(), c.operation) << c.text;
        EXPECT_EQ(command->GetSet(), c.set) << c.text;
        EXPECT_STREQ(command->GetName(), c.name);
    }
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Ligand);
    // The steps from here on share one document and depend on their order: the hydrogens start out
    // active, so showing them is not suitable until they have been hidden.
    EXPECT_FALSE(CmdHydrogens(CmdHydrogens::hShow).IsSuitable(&doc));
    EXPECT_TRUE(CmdHydrogens(CmdHydrogens::hHide).IsSuitable(&doc));
    ASSERT_TRUE(CmdHydrogens(CmdHydrogens::hHide).Do(&doc));
    // Hiding keeps the hydrogens in the document and only makes them inactive, so H1 can still be
    // found by its label.
    EXPECT_FALSE(EditNamed(doc, "H1")->IsObjectActive());
    EXPECT_TRUE(CmdHydrogens(CmdHydrogens::hShow).IsSuitable(&doc));
    ASSERT_TRUE(CmdHydrogens(CmdHydrogens::hShow).Do(&doc));
    EXPECT_TRUE(EditNamed(doc, "H1")->IsObjectActive());
    ASSERT_TRUE(CmdHydrogens(CmdHydrogens::hRemove).Do(&doc));
    // Only the bond to C2 is left, which shows that the hydrogens were really removed and not just
    // hidden.
    EXPECT_EQ(EditNamed(doc, "C1")->GetNumBonds(), 1);
    EXPECT_FALSE(CmdHydrogens(CmdHydrogens::hRemove).IsSuitable(&doc));
    ASSERT_TRUE(CmdHydrogens(CmdHydrogens::hAdd, Atom::NonCarbonHydrogens).Do(&doc));
    // With the carbons passed over, C1 stays bare, while O, which has one bond to C2, gets a
    // single hydrogen.
    EXPECT_EQ(EditNamed(doc, "C1")->GetNumHydrogens(), 0);
    EXPECT_EQ(EditNamed(doc, "O")->GetNumHydrogens(), 1);
}

TEST(CreateAtom, TheCreatedAtomIsFoundInTheDocumentGivenAfterAnUndo)
{
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Ligand);
    CommandHistory history(doc);
    CmdCreateAtom create(Point3d(5, 5, 5), "N", 3, 2);
    // Before the first run there is nothing to find, and the lookup must answer null.
    EXPECT_EQ(create.GetCreatedAtom(&doc), nullptr);
    ASSERT_TRUE(history.Run(create));
    Atom3d* atom = create.GetCreatedAtom(&doc);
    ASSERT_NE(atom, nullptr);
    EXPECT_EQ(atom->GetElementType(), ElementNitrogen);
    // The last constructor argument comes back as the display style.
    EXPECT_EQ(atom->GetDisplayStyle(), 2);
    EXPECT_TRUE(atom->GetParent()->IsSelected());
    ASSERT_TRUE(history.Undo());
    // The lookup goes through the document each time, so after the undo it must give null and not
    // the atom it returned before.
    EXPECT_EQ(create.GetCreatedAtom(&doc), nullptr);
    ASSERT_TRUE(history.Redo());
    // Looked up afresh, because the redo may have put a different object in place; the pointer
    // held from before the undo is not used again.
    ASSERT_NE(create.GetCreatedAtom(&doc), nullptr);
    EXPECT_EQ(create.GetCreatedAtom(&doc)->GetElementType(), ElementNitrogen);
}

} // namespace
} // namespace commandtest

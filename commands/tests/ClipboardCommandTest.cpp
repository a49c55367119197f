// Copy and paste through the clipboard's document bytes: what a copy writes for a selection,
// where pasted parts go, the options a paste takes over, and clipboard blocks that do not read.
#include "commands/ClipboardCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

namespace commandtest {
namespace {

using namespace Halcyne;

// Runs a copy into an archive over a memory file and returns what was written. A failed copy is
// reported but does not end the test, so the caller still gets the bytes there are.
std::vector<uint8_t> CopyBytes(ChemDoc& doc)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    CmdCopy copy(&ar);
    EXPECT_TRUE(copy.Do(&doc));
    // The archive is closed before Detach takes the bytes away, so it has finished with the file
    // by then.
    ar.Close();
    return file.Detach();
}

// Pastes from a loading archive over the bytes and returns the result of Do. The message is
// optional and is filled in after success as well as failure.
bool PasteBytes(ChemDoc& doc, const std::vector<uint8_t>& bytes, std::string* message = nullptr)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CmdPaste paste(&ar);
    const bool ok = paste.Do(&doc);
    if (message != nullptr)
        *message = paste.GetErrorMessage();
    return ok;
}

// The clipboard document the bytes hold.
std::unique_ptr<ChemDoc> ReadBlock(const std::vector<uint8_t>& bytes)
{
    // The block is a serialized document, so a plain ChemDoc can read it. That lets tests look at
    // what a copy wrote without going through CmdPaste.
    auto doc = std::make_unique<ChemDoc>();
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    doc->Serialize(ar);
    return doc;
}

// Clears the selection of the whole tree first, then selects each object together with its parts:
// EtOH2 selected this way is copied with all nine of its atoms.
void ClipboardSelectOnly(ChemDoc& doc, std::initializer_list<Object*> objects)
{
    doc.GetTreeRoot()->UnSelect(true);
    for (Object* o : objects)
        o->Select(true);
}

// The names follow child order, so comparing two lists checks number, kind and order of the
// top-level objects at once.
std::vector<std::string> TopClasses(const ChemDoc& doc)
{
    std::vector<std::string> names;
    for (int i = 0; i < doc.GetTreeRoot()->GetNumChildren(); ++i)
        names.push_back(doc.GetTreeRoot()->GetChild(i)->GetClassName());
    return names;
}

TEST(Clipboard, CopyWithNothingSelectedWritesTheWholeDocument)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Everything);
    const std::string before = DumpDocument(doc);
    const std::unique_ptr<ChemDoc> block = ReadBlock(CopyBytes(doc));
    EXPECT_EQ(DumpDocument(doc), before) << "copying changed the source";
    EXPECT_EQ(TopClasses(*block), TopClasses(doc));
    // Atoms are counted at every depth, as the top-level names alone would not show contents lost
    // further down.
    EXPECT_EQ(block->GetTreeRoot()->GetNumDescendents(Atom::classType),
              doc.GetTreeRoot()->GetNumDescendents(Atom::classType));
}

// With nothing selected a copy writes everything as selected: the same document, in as many
// bytes, as a copy of the whole document selected, whatever it holds (monitors, cells, labels,
// shapes). Identifiers differ from copy to copy, so the blocks are compared read back.
TEST(Clipboard, CopyingWithNothingSelectedWritesTheBlockOfEverythingSelected)
{
    for (const Fixture fixture : {Fixture::Molecule, Fixture::Protein, Fixture::NucleicAcid, Fixture::Cell,
                                  Fixture::Annotations, Fixture::Everything}) {
        ChemDoc doc;
        BuildFixture(doc, fixture);
        // Starts from a known state, whatever selection the fixture may have left.
        doc.GetTreeRoot()->UnSelect(true);
        const std::vector<uint8_t> unselected = CopyBytes(doc);
        // However the copy marks everything as selected in the block, the source has to come out
        // with nothing selected.
        EXPECT_FALSE(doc.GetTreeRoot()->IsAnySelected()) << FixtureName(fixture);
        doc.GetTreeRoot()->Select(true);
        const std::vector<uint8_t> selected = CopyBytes(doc);
        EXPECT_EQ(selected.size(), unselected.size()) << FixtureName(fixture);
        EXPECT_EQ(DumpDocument(*ReadBlock(selected)), DumpDocument(*ReadBlock(unselected))) << FixtureName(fixture);
    }
}

TEST(Clipboard, ASelectedAtomIsCopiedAloneAndPastedIntoANewMolecule)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    ClipboardSelectOnly(doc, {Find(doc, "O")});
    const std::vector<uint8_t> bytes = CopyBytes(doc);
    const std::unique_ptr<ChemDoc> block = ReadBlock(bytes);
    // The atom is written at the top of the block, without the molecule it came from.
    ASSERT_EQ(TopClasses(*block), std::vector<std::string>{"XXAtom3d"});
    EXPECT_EQ(block->GetTreeRoot()->GetChild(0)->GetNumChildren(), 0) << "the label was not selected";

    ChemDoc target;
    BuildFixture(target, Fixture::Molecule);
    ASSERT_TRUE(PasteBytes(target, bytes));
    TreeRoot* root = target.GetTreeRoot();
    // The fixture has two top-level molecules, so the pasted object is the third, at index 2.
    ASSERT_EQ(root->GetNumChildren(), 3);
    Object* pasted = root->GetChild(2);
    // A loose atom does not join a molecule already in the target; the paste makes a new one to
    // hold it.
    EXPECT_TRUE(pasted->IsA(Molecule::classType));
    ASSERT_EQ(pasted->GetNumChildren(), 1);
    EXPECT_EQ(pasted->GetChild(0)->GetLabel(), "O");
    EXPECT_TRUE(pasted->IsSelected());
    EXPECT_FALSE(root->GetChild(0)->IsSelected());
}

TEST(Clipboard, SelectedObjectsAtEveryDepthBecomeTopLevelWithTheirSelectedParts)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Everything);
    Object* ethanol2 = Find(doc, "EtOH2");
    // The order of this list does not matter: C2 is named first but comes second in the block.
    ClipboardSelectOnly(doc, {Find(doc, "C2"), ethanol2, Find(doc, "DC")});
    const std::unique_ptr<ChemDoc> block = ReadBlock(CopyBytes(doc));
    // Top-level selections first, in their order, then the deeper ones in pre-order.
    const std::vector<std::string> expected{"XXMolecule", "XXAtom3d", "XXNucleicAcid"};
    ASSERT_EQ(TopClasses(*block), expected);
    TreeRoot* root = block->GetTreeRoot();
    EXPECT_EQ(root->GetChild(0)->GetLabel(), "EtOH2");
    // Ethanol, C2H6O, has nine atoms and eight bonds. Those eight and the nucleotide's one make up
    // the nine bonds counted below, which leaves none for the lone C2.
    EXPECT_EQ(root->GetChild(0)->GetNumDescendents(Atom::classType), 9);
    EXPECT_EQ(root->GetChild(1)->GetLabel(), "C2");
    Object* nucleotide = root->GetChild(2);
    EXPECT_EQ(nucleotide->GetNumDescendents(Atom::classType), 2);
    EXPECT_EQ(nucleotide->GetNumDescendents(Bond::classType), 1);
    EXPECT_EQ(root->GetNumDescendents(Bond::classType), 9) << "the bonds of the lone C2 stay behind";
}

TEST(Clipboard, AtomsAndBondsOfOnePasteGoIntoOneNewMolecule)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    Object* c1 = Find(doc, "C1");
    Object* c2 = Find(doc, "C2");
    // The bond is selected by its own label as a child of the atoms' molecule, since selecting its
    // two end atoms does not by itself select it.
    ClipboardSelectOnly(doc, {c1, c2, c1->GetParent()->FindChild("C1 - C2")});
    const std::vector<uint8_t> bytes = CopyBytes(doc);
    ChemDoc target;
    ASSERT_TRUE(PasteBytes(target, bytes));
    ASSERT_EQ(TopClasses(target), std::vector<std::string>{"XXMolecule"});
    Object* molecule = target.GetTreeRoot()->GetChild(0);
    EXPECT_EQ(molecule->GetNumDescendents(Atom::classType), 2);
    EXPECT_EQ(molecule->GetNumDescendents(Bond::classType), 1);
    // The bytes can be pasted again because each call reads them through an archive of its own.
    // The second paste does not add to the molecule made by the first.
    ASSERT_TRUE(PasteBytes(target, bytes));
    EXPECT_EQ(TopClasses(target), (std::vector<std::string>{"XXMolecule", "XXMolecule"})) << "one per paste";
}

TEST(Clipboard, AminoAcidsAndNucleotidesGoIntoOneChainOfTheirKindEach)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Everything);
    Object* protein = Find(doc, "A");
    // Two residues of the protein chain and one nucleotide, each taken without its chain, so the
    // paste has to supply the chains.
    ClipboardSelectOnly(doc, {protein->GetChild(0), protein->GetChild(1), Find(doc, "DA")});
    const std::vector<uint8_t> bytes = CopyBytes(doc);
    ChemDoc target;
    BuildFixture(target, Fixture::Protein);
    ASSERT_TRUE(PasteBytes(target, bytes));
    TreeRoot* root = target.GetTreeRoot();
    // The protein fixture has one top-level object, so everything pasted has gone into a single
    // new one at index 1.
    ASSERT_EQ(root->GetNumChildren(), 2);
    Object* molecule = root->GetChild(1);
    ASSERT_TRUE(molecule->IsA(Molecule::classType));
    // One molecule holds both chains, the amino acid chain before the nucleic acid chain.
    ASSERT_EQ(molecule->GetNumChildren(), 2);
    Object* amino = molecule->GetChild(0);
    Object* nucleic = molecule->GetChild(1);
    ASSERT_TRUE(amino->IsA(AminoAcidChain::classType));
    ASSERT_TRUE(nucleic->IsA(NucleicAcidChain::classType));
    // Counting by class within each chain shows that the two kinds are sorted, not merely all
    // present.
    EXPECT_EQ(amino->GetNumChildren(AminoAcid::classType), 2);
    EXPECT_EQ(amino->GetNumChildren(NucleicAcid::classType), 0);
    EXPECT_EQ(nucleic->GetNumChildren(NucleicAcid::classType), 1);
    EXPECT_TRUE(molecule->IsSelected());
}

TEST(Clipboard, WholeMoleculesAndMonitorsArePastedAtTheTopSelected)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    OrdCollection pair;
    pair.Add(Find(doc, "C1"));
    pair.Add(Find(doc, "O"));
    // The monitor hangs from the root and not from the molecule whose atoms it measures, so it has
    // to be selected separately to be copied.
    auto* monitor = new DistanceMonitor(doc.GetTreeRoot(), pair);
    ClipboardSelectOnly(doc, {Find(doc, "EtOH"), monitor});
    const std::vector<uint8_t> bytes = CopyBytes(doc);
    ChemDoc target;
    // This object takes index 0 and is unselected, so the pasted ones start at index 1 and must be
    // the selected ones. A whole molecule is not wrapped in another.
    new Object(target.GetTreeRoot());
    ASSERT_TRUE(PasteBytes(target, bytes));
    const std::vector<std::string> expected{"XXObject", "XXMolecule", "XXDistanceMonitor"};
    ASSERT_EQ(TopClasses(target), expected);
    EXPECT_FALSE(target.GetTreeRoot()->GetChild(0)->IsSelected());
    EXPECT_TRUE(target.GetTreeRoot()->GetChild(1)->IsSelected());
    EXPECT_TRUE(target.GetTreeRoot()->GetChild(2)->IsSelected());
}

TEST(Clipboard, AnEmptyTargetTakesTheCopiedOptionsAndAFullOneKeepsItsOwn)
{
    ChemDoc source;
    BuildFixture(source, Fixture::Molecule);
    // The view size stands for the document's options: 77 has to reach the empty target, while the
    // full one has to stay at its own 12.
    source.SetViewSize(77.0);
    const std::vector<uint8_t> bytes = CopyBytes(source);

    ChemDoc empty;
    ASSERT_TRUE(PasteBytes(empty, bytes));
    EXPECT_FLOAT_EQ(empty.GetViewSize(), 77.f);

    ChemDoc full;
    BuildFixture(full, Fixture::Molecule);
    full.SetViewSize(12.0);
    ASSERT_TRUE(PasteBytes(full, bytes));
    EXPECT_FLOAT_EQ(full.GetViewSize(), 12.f);
}

TEST(Clipboard, ABlockThatDoesNotReadLeavesTheTargetAsItWas)
{
    ChemDoc source;
    BuildFixture(source, Fixture::Everything);
    const std::vector<uint8_t> good = CopyBytes(source);
    // Nothing at all, the first half of a good block, text that is no document, and the first 30
    // bytes of a good block. The two cut blocks begin correctly, so the paste has read valid data
    // before it fails and must still leave the target alone.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> blocks = {
        {"empty", {}},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"foreign text", std::vector<uint8_t>{'H', 'E', 'L', 'L', 'O', ' ', 'M', 'O', 'L', '\n'}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
    };
    for (const auto& [name, bytes] : blocks) {
        SCOPED_TRACE(name);
        ChemDoc target;
        BuildFixture(target, Fixture::Molecule);
        // Selected before the dump is taken, so the failing paste meets a target that has a
        // selection of its own.
        Find(target, "C1")->Select(false);
        const std::string before = DumpDocument(target);
        std::string message;
        EXPECT_FALSE(PasteBytes(target, bytes, &message));
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(DumpDocument(target), before);
    }
}

// The archive belongs to the caller and is passed by pointer, so a copied command drops it and
// could not outlive it by mistake. Without an archive Do returns false.
TEST(Clipboard, CopiesOfTheCommandsCarryNoArchive)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    const std::unique_ptr<Command> copy = CmdCopy(&ar).Copy();
    const std::unique_ptr<Command> paste = CmdPaste(&ar).Copy();
    const std::string before = DumpDocument(doc);
    EXPECT_FALSE(copy->Do(&doc));
    EXPECT_FALSE(paste->Do(&doc));
    EXPECT_FALSE(CmdPaste(&ar).Do(&doc)) << "a storing archive does not paste";
    EXPECT_EQ(DumpDocument(doc), before);
    // Suitability depends on the document having contents, not on the archive: this command has
    // none and is still suitable.
    EXPECT_TRUE(CmdCopy().IsSuitable(&doc));
    ChemDoc empty;
    EXPECT_FALSE(CmdCopy().IsSuitable(&empty));
}

} // namespace
} // namespace commandtest

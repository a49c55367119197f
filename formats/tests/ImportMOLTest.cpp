// The MOL and SD reader: records into molecules, symbols, charges, bonds, 2-D drawings, data
// items, atom lists and the exact messages, with what stays when a record fails.
#include "datamodel/measure/QueryAtom.h"
#include "datamodel/measure/QueryBond.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/molecule/PseudoAtoms.h"
#include "formats/ImportMOL.h"
#include "formats/tests/FormatsTestUtil.h"
#include "formats/tests/MolTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace mol_read_tests {

using namespace Halcyne;
using formats_test::TextArchive;
using namespace moltest;

// Feeds short MOL and SD texts held in memory to the reader and checks the object tree that
// results. A test builds its text, usually with Record from atom and bond rows, passes it with an
// empty root to ReadMolText, then collects molecules, atoms or bonds below that root and compares
// them. PlainMOL is the reader in these runs, and its postProcessed count shows whether the step
// after reading took place. Roots and readers are made afresh for every text, so the tests share
// no state and can run in any order.
TEST(ImportMOL, AnswersAsAFormat)
{
    ImportMOL mol;
    for (const char* type : {"mol", "mdl", "sd", "sdf"})
        EXPECT_TRUE(mol.IsFileType(type)) << type;
    EXPECT_FALSE(mol.IsFileType("MOL"));
    EXPECT_FALSE(mol.IsFileType("mol2"));
    EXPECT_EQ(mol.GetFileType(), "mol");
    EXPECT_EQ(mol.GetFilterString(), "MDL MOL Files (*.mol,*.sdf,*.sd,*.mdl) |*.mol;*.sdf;*.sd;*.mdl|");
    std::vector<std::string> types;
    mol.AppendFileTypeFilter(types);
    EXPECT_EQ(types, (std::vector<std::string>{"mol", "mdl", "sd", "sdf"}));
    EXPECT_TRUE(mol.IsExporter());
    EXPECT_FALSE(mol.IsBinary());
}

// Test decides from the second line alone here: the title, the blank third line and the zero
// counts are the same in each case. The mark counts only at index 20, so the second row fails with
// "2D" at index 19, one blank short.
TEST(ImportMOL, TestLooksForTheDimensionAtIndex20)
{
    const struct {
        const char* second;
        bool accepted;
    } cases[] = {
        {"  ZAViewer          2D                             0", true},
        {"  ZAViewer         2D", false},
        {"  RDKit             3D", true},
        {"  2D                3D", true}, // the first "2D" is elsewhere, the first "3D" at 20
        {"  3D                2D", true},
        {"  3D                3D", false}, // only the first "3D" counts
        {"", false},
    };
    for (const auto& c : cases) {
        // The zero counts show that a text is accepted as this format without holding a single
        // atom.
        TextArchive text(std::string("title\n") + c.second + "\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\n");
        EXPECT_EQ(ImportMOL().Test(text.ar), c.accepted) << c.second;
    }
}

// The item called name replaces the title as the label, so "first" becomes "Aspirin", while other
// items become properties. Lines of a value are joined with a backslash and an n, two characters
// and not a line break. An item without a value sets no property, and blanks before a value are
// dropped.
TEST(ImportMOL, RecordsBecomeMoleculesWithDataItems)
{
    // The third record ends without "$$$$", so the end of the text must close a record as well as
    // a separator does.
    const std::string sd = Record("first", {{"C", 0, 0, 0}}, {}) + "> <name>\nAspirin\n\n> <MW>\n180.16\n\n$$$$\n" +
                           Record("second", {{"O", 1, 0, 0}}, {}) + "> <notes>\na\nb\n\n$$$$\n" +
                           Record("third", {{"N", 2, 0, 0}}, {}) + "> <empty>\n\n>  <spaced>\n   x\n\n";
    Object root(nullptr);
    PlainMOL mol;
    ASSERT_TRUE(ReadMolText(mol, sd, root));
    const auto molecules = MolMoleculesBelow(root);
    ASSERT_EQ(molecules.size(), 3u);
    EXPECT_EQ(molecules[0]->GetLabel(), "Aspirin");
    EXPECT_EQ(molecules[0]->GetPropertyAsString("MW"), "180.16");
    EXPECT_EQ(molecules[1]->GetLabel(), "second");
    EXPECT_EQ(molecules[1]->GetPropertyAsString("notes"), "a\\nb");
    EXPECT_FALSE(molecules[2]->HasProperty("empty"));
    EXPECT_EQ(molecules[2]->GetPropertyAsString("spaced"), "x");
    // Post-processing runs once for the whole text, not once for each of the three records.
    EXPECT_EQ(mol.postProcessed, 1);
    // A successful read leaves this message too, so callers must go by the return value and not by
    // whether the message is empty.
    EXPECT_EQ(mol.GetErrorMessage(), "End of file reached.");
}

TEST(ImportMOL, DataHeadsWithoutANameAreIgnored)
{
    // Three malformed heads: one without angle brackets, one with nothing between them, and one
    // with text after an empty pair. Their value lines must be skipped along with them and must
    // not end up as properties.
    const std::string sd = Record("m", {{"C", 0, 0, 0}}, {}) + "> no name\nvalue\n\n><>\nv\n\n> <>x\nw\n\n";
    Object root(nullptr);
    PlainMOL mol;
    ASSERT_TRUE(ReadMolText(mol, sd, root));
    ObjectPropertyArray properties;
    EXPECT_EQ(MolMoleculesBelow(root)[0]->GetUserProperties(properties), 0);
}

// R followed by a digit or # makes an RGroup, but "Rb" must stay rubidium, so a leading R is not
// enough to decide. Case matters for the other markers: J1 gives a Tail and j2 a Head.
TEST(ImportMOL, SymbolsMakeAtomsAndMarkers)
{
    Object root(nullptr);
    PlainMOL mol;
    ASSERT_TRUE(ReadMolText(mol,
                         Record("m", {{"C", 0, 0, 0}, {"O", 1, 0, 0}, {"R1", 2, 0, 0}, {"Rb", 3, 0, 0},
                                      {"J1", 4, 0, 0}, {"j2", 5, 0, 0}, {"R#", 6, 0, 0}, {"Cl", 7, 0, 0}},
                                {}),
                         root));
    const auto atoms = MolAtomsBelow(root);
    ASSERT_EQ(atoms.size(), 8u);
    EXPECT_EQ(atoms[0]->GetLabel(), "C1");
    EXPECT_EQ(atoms[1]->GetLabel(), "O2");
    EXPECT_TRUE(atoms[2]->IsA(RGroup::classType));
    EXPECT_EQ(atoms[3]->GetAtomicNumber(), 37);
    // The number in a label is the atom's place in the record, so the fourth row gives "Rb4"
    // although it is the only rubidium.
    EXPECT_EQ(atoms[3]->GetLabel(), "Rb4");
    EXPECT_TRUE(atoms[4]->IsA(Tail::classType));
    EXPECT_TRUE(atoms[5]->IsA(Head::classType));
    EXPECT_TRUE(atoms[6]->IsA(RGroup::classType));
    EXPECT_EQ(atoms[7]->GetAtomicNumber(), 17);
    // Markers take part in the numbering like ordinary atoms; otherwise the identifiers after R1
    // would fall behind the row numbers that bond lines refer to.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(atoms[static_cast<std::size_t>(i)]->GetID(), i + 1);
    EXPECT_FLOAT_EQ(static_cast<float>(atoms[7]->GetXYZ().GetX()), 7.0f);
}

// For codes 1 to 3 and 5 to 7 the charge is 4 minus the code, so 1 gives +3 and 7 gives -3. Codes
// 0, 4 and 8 leave the atom neutral.
TEST(ImportMOL, ChargeCodesAndChargeLines)
{
    const struct {
        int code;
        int charge;
    } codes[] = {{0, 0}, {1, 3}, {2, 2}, {3, 1}, {4, 0}, {5, -1}, {6, -2}, {7, -3}, {8, 0}};
    for (const auto& c : codes) {
        Object root(nullptr);
        PlainMOL mol;
        ASSERT_TRUE(ReadMolText(mol, Record("m", {{"N", 0, 0, 0, c.code}}, {}), root));
        EXPECT_EQ(MolAtomsBelow(root)[0]->GetFormalCharge().GetNumerator(), c.charge) << c.code;
    }
    Object root(nullptr);
    PlainMOL mol;
    // The line announces three pairs of atom number and charge: 1 gets +1, 2 gets -1, and 9 lies
    // past the three atoms. The pair for 9 is skipped without failing the record, unlike a bond to
    // a missing atom.
    ASSERT_TRUE(ReadMolText(
        mol, Record("m", {{"N", 0, 0, 0}, {"O", 1, 0, 0}, {"C", 2, 0, 0}}, {}, "M  CHG  3   1   1   2  -1   9   2\n"),
        root));
    const auto atoms = MolAtomsBelow(root);
    EXPECT_EQ(atoms[0]->GetFormalCharge().GetNumerator(), 1);
    EXPECT_EQ(atoms[1]->GetFormalCharge().GetNumerator(), -1);
    EXPECT_EQ(atoms[2]->GetFormalCharge().GetNumerator(), 0); // atom 9 is none of them
}

// A mapping number in the atom line takes the place of the running number. The values 5, 6 and 7
// differ from the places 1, 2 and 3, so the test can tell the two sources apart.
TEST(ImportMOL, MappingNumbersBecomeIdentifiers)
{
    Object root(nullptr);
    PlainMOL mol;
    ASSERT_TRUE(ReadMolText(mol, Record("m", {{"C", 0, 0, 0, 0, 5}, {"C", 1, 0, 0, 0, 6}, {"C", 2, 0, 0, 0, 7}}, {}), root));
    const auto atoms = MolAtomsBelow(root);
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_EQ(atoms[0]->GetID(), 5);
    EXPECT_EQ(atoms[1]->GetID(), 6);
    EXPECT_EQ(atoms[2]->GetID(), 7);
}

// Bond code 4 reads as Aromatic inside the ring but as PartialDouble on the chain, so the final
// type depends on the whole structure and not on the bond line alone.
TEST(ImportMOL, BondTypesWedgesAndAromaticBondsOutsideRings)
{
    std::vector<AtomRow> atoms;
    std::vector<BondRow> bonds;
    for (int i = 0; i < 6; ++i) {
        // Six points 60 degrees apart on a circle of radius 1.39 make a regular hexagon, whose
        // side equals the radius, so the ring has benzene-like bond lengths.
        const double a = i * M_PI / 3;
        atoms.push_back({"C", 1.39 * std::cos(a), 1.39 * std::sin(a), 0});
        // Atom numbers in bond lines start at 1. The remainder closes the ring: for i = 5 the bond
        // runs from 6 to (6 % 6) + 1 = 1.
        bonds.push_back({i + 1, (i + 1) % 6 + 1, 4});
    }
    atoms.push_back({"C", 2.9, 0, 0});
    atoms.push_back({"O", 4.1, 0, 0});
    atoms.push_back({"N", 5.3, 0, 0});
    atoms.push_back({"C", 6.5, 0, 0});
    atoms.push_back({"S", 7.7, 0, 0});
    // The fourth value of a row is the wedge code: 1 reads as Wedged, 6 as Hashed and 4 as Either.
    // Rows without it give NoWedge.
    bonds.push_back({1, 7, 1, 1});
    bonds.push_back({7, 8, 4});
    bonds.push_back({8, 9, 2, 6});
    bonds.push_back({9, 10, 3, 4});
    bonds.push_back({10, 11, 6});
    Object root(nullptr);
    PlainMOL mol;
    ASSERT_TRUE(ReadMolText(mol, Record("m", atoms, bonds), root));
    const auto found = MolBondsBelow(root);
    ASSERT_EQ(found.size(), 11u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(found[static_cast<std::size_t>(i)]->GetType(), Bond::Aromatic);
    const struct {
        Bond::BondType type;
        Bond::WedgeType wedge;
    } expected[] = {{Bond::Single, Bond::Wedged},
                    {Bond::PartialDouble, Bond::NoWedge},
                    {Bond::Double, Bond::Hashed},
                    {Bond::Triple, Bond::Either},
                    {Bond::Single, Bond::NoWedge}};
    // The offset of 6 skips the ring bonds. This relies on bonds being found in the order of their
    // lines.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(found[static_cast<std::size_t>(6 + i)]->GetType(), expected[i].type) << i;
        EXPECT_EQ(found[static_cast<std::size_t>(6 + i)]->GetWedge(), expected[i].wedge) << i;
    }
    // Type 6 is a query bond on a single bond.
    const auto queries = ObjectsBelow<QueryBond>(root);
    ASSERT_EQ(queries.size(), 1u);
    // The query hangs below the bond it qualifies, the eleventh and last one, which itself is a
    // plain single bond for code that knows nothing of queries.
    EXPECT_EQ(queries[0]->GetParent(), found[10]);
    EXPECT_EQ(queries[0]->GetList(), "Single Aromatic ");
}

TEST(ImportMOL, TwoDimensionalRecordsKeepTheirDrawing)
{
    std::string text = Record("drawing", {{"C", 1, 2, 0}, {"O", 3, 4, 0}}, {{1, 2, 2}});
    // Only the first "3D" is replaced, the one in the header. Both marks have two characters, so
    // the new one stays at index 20.
    text.replace(text.find("3D"), 2, "2D");
    Object root(nullptr);
    PlainMOL mol;
    ASSERT_TRUE(ReadMolText(mol, text, root));
    Molecule* molecule = MolMoleculesBelow(root)[0];
    EXPECT_TRUE(molecule->Is2D());
    // Starts as null so that the assertion after the walk fails if no Conformation lies below the
    // molecule.
    Conformation* drawing = nullptr;
    ForEachBelowOfClass<Conformation>(*molecule, [&](Conformation* c) { drawing = c; });
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->GetLabel(), "2D Conformation");
    EXPECT_TRUE(drawing->Is2D());
    // The drawing is stored but not made the active conformation. The atoms still take their own
    // coordinates from the record, which is why the second atom also stands at x = 3.
    EXPECT_FALSE(drawing->IsActive());
    // Positions count from 0, so index 1 is the second atom, whose y is 4 in the record.
    EXPECT_FLOAT_EQ(static_cast<float>(drawing->GetPosition(1).GetY()), 4.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(MolAtomsBelow(root)[1]->GetXYZ().GetX()), 3.0f);
}

TEST(ImportMOL, AtomListsSetTheFirstElementAndBecomeQueryAtoms)
{
    // The old-form list of atom 1 (7 and 8) comes first: the "M  ALS" line of atom 1 is passed over.
    const std::string text =
        Record("q", {{"L", 0, 0, 0}, {"C", 1, 0, 0}, {"C", 2, 0, 0}}, {{1, 2, 1}, {2, 3, 1}},
               "M  ALS   1  2 F O   N   \nM  ALS   2  3 T S   Cl  Q   \nM  ALS   3 99 F P\n", {"  1 F    2   7   8"});
    Object root(nullptr);
    PlainMOL mol;
    ASSERT_TRUE(ReadMolText(mol, text, root));
    const auto atoms = MolAtomsBelow(root);
    // The old-form list starts with 7, nitrogen, while the passed-over line starts with O, so the
    // symbol shows which of the two was used.
    EXPECT_EQ(atoms[0]->GetElementSymbol(), "N");
    // The atom takes the first listed element even when the list excludes it: the query says
    // neither S nor Cl, yet the atom itself is sulfur.
    EXPECT_EQ(atoms[1]->GetElementSymbol(), "S");
    // Entries past the line's end are blanks: the one entry there gives phosphorus.
    EXPECT_EQ(atoms[2]->GetElementSymbol(), "P");
    // Each listed atom carries one query atom: its known elements, "T" excluding them.
    const struct {
        const char* list;
        // The unknown symbol Q is left out of the list, so three announced entries give "S Cl ".
        // The letter F in the line gives Or and T gives Exclude.
        QueryOp::OpType op;
    } expected[] = {{"N O ", QueryOp::Or}, {"S Cl ", QueryOp::Exclude}, {"P ", QueryOp::Or}};
    for (std::size_t i = 0; i < 3; ++i) {
        // Searching below each atom, not below the root, proves that the query belongs to that
        // atom. A count of one shows that atom 1 did not get a second query from its other list.
        const auto queries = ObjectsBelow<QueryAtom>(*atoms[i]);
        ASSERT_EQ(queries.size(), 1u) << i;
        EXPECT_EQ(queries[0]->GetList(), expected[i].list) << i;
        EXPECT_EQ(queries[0]->GetOp(), expected[i].op) << i;
    }
}

// A record with zero atoms is dropped without disturbing the one after it, and an empty text is a
// successful read that adds nothing to the root.
TEST(ImportMOL, EmptyRecordsLeaveNoMolecule)
{
    Object root(nullptr);
    PlainMOL mol;
    ASSERT_TRUE(ReadMolText(mol, Record("nothing", {}, {}) + "$$$$\n" + Record("one", {{"C", 0, 0, 0}}, {}), root));
    const auto molecules = MolMoleculesBelow(root);
    ASSERT_EQ(molecules.size(), 1u);
    EXPECT_EQ(molecules[0]->GetLabel(), "one");

    Object empty(nullptr);
    PlainMOL mol2;
    EXPECT_TRUE(ReadMolText(mol2, "", empty));
    EXPECT_EQ(empty.GetNumChildren(), 0);
}

// A failure stops the read at the damaged record, but nothing built up to then is removed. The
// caller finds the two good molecules and the partial third, and must discard them itself if it
// wants all or nothing.
TEST(ImportMOL, FailuresGiveTheExactMessagesAndKeepWhatWasBuilt)
{
    const std::string good = Record("ok", {{"C", 0, 0, 0}, {"O", 1.2, 0, 0}}, {{1, 2, 2}});
    // Announces one atom and no bonds, so the given text is read as the atom line and the failure
    // comes before any atom exists.
    const auto atomLine = [](const char* text) {
        return "bad\n  test              3D\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n" + std::string(text) + "\nM  END\n";
    };
    // Ten valid atoms and one bond line to damage. The tail holds property lines, which are read
    // after the bonds, so in either case the ten atoms are already built when the read fails.
    const auto ten = [](const std::string& bondLine, const std::string& tail = "") {
        std::vector<AtomRow> atoms(10, AtomRow{"C", 0, 0, 0});
        for (int i = 0; i < 10; ++i)
            atoms[static_cast<std::size_t>(i)].x = 1.5 * i;
        std::string text = Record("ten", atoms, {{1, 2, 1}}, tail);
        // The 21 characters are the seven fields of three columns in the bond line. A shorter
        // replacement such as "  1  2" really shortens the line, because the line break after it
        // stays.
        text.replace(text.find("  1  2  1  0  0  0  0"), 21, bondLine);
        return text;
    };
    const struct {
        std::string record;
        const char* message;
        int atomsKept; // in the failing record
    } cases[] = {
        {ten(" 12  1  1  0  0  0  0"), "Unrecognizable MDL Mol (atom index).", 10},
        {ten("  3  3  1  0  0  0  0"), "Unrecognizable MDL Mol (atom index).", 10},
        {ten("  1  2"), "Unrecognizable MDL Mol file format (Bond).", 10},
        {atomLine("    0.0000    1.0000 C"), "Unrecognizable MDL Mol file format (Atom).", 0},
        {atomLine("    0.0000       nan    0.0000 C   0  0"), "Unrecognizable MDL Mol file format (Atom).", 0},
        {atomLine("    0.0000    1e+999    0.0000 C   0  0"), "Unrecognizable MDL Mol file format (Atom).", 0},
        {ten("  1  2  1  0  0  0  0", "M  CHG\n"), "Unrecognizable MDL Mol file format (CHG).", 10},
        // A count larger than its line: the pair past the end reads as blanks.
        {ten("  1  2  1  0  0  0  0", "M  CHG  2   1   1\n"), "Unrecognizable MDL Mol file format (CHG2).", 10},
        {ten("  1  2  1  0  0  0  0", "M  ALS   1\n"), "Unrecognizable MDL Mol File format (atom lists).", 10},
        {ten("  1  2  1  0  0  0  0", "M  $3D\n"), "Unrecognizable MDL Mol file format (nFeatures).", 10},
    };
    for (const auto& c : cases) {
        // The damaged record is the third of five.
        Object root(nullptr);
        PlainMOL mol;
        // Two good records follow the damaged one. If the reader skipped ahead and went on, five
        // molecules would turn up instead of three.
        EXPECT_FALSE(ReadMolText(mol, good + "$$$$\n" + good + "$$$$\n" + c.record + "$$$$\n" + good + "$$$$\n" + good, root))
            << c.message;
        EXPECT_EQ(mol.GetErrorMessage(), c.message) << c.record;
        // Post-processing is left out after a failure, so the molecules that remain are in the
        // state the records gave them.
        EXPECT_EQ(mol.postProcessed, 0);
        const auto molecules = MolMoleculesBelow(root);
        ASSERT_EQ(molecules.size(), 3u) << c.message;
        // The third molecule is present even when its first atom line failed, with no atoms below
        // it.
        EXPECT_EQ(static_cast<int>(MolAtomsBelow(*molecules[2]).size()), c.atomsKept) << c.message;
        EXPECT_EQ(MolAtomsBelow(*molecules[1]).size(), 2u);
    }
}

// Missing fields count as blank and take their defaults: no charge, no mapping, no wedge. The
// columns that are there still count, so charge code 3 on the first atom gives +1.
TEST(ImportMOL, ShortLinesReadAsBlanksPastTheirEnd)
{
    // An atom line cut at column 40 has no mapping field; counts and bond lines cut short.
    const std::string text = "cut\n  test              3D\n\n  2  1\n"
                             "    0.0000    0.0000    0.0000 N   0  3\n"
                             "    1.2000    0.0000    0.0000 O\n"
                             "  1  2  2\nM  END\n";
    Object root(nullptr);
    PlainMOL mol;
    ASSERT_TRUE(ReadMolText(mol, text, root));
    const auto atoms = MolAtomsBelow(root);
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_EQ(atoms[0]->GetFormalCharge().GetNumerator(), 1);
    // Without a mapping field the atom falls back to its place in the record.
    EXPECT_EQ(atoms[0]->GetID(), 1);
    ASSERT_EQ(MolBondsBelow(root).size(), 1u);
    EXPECT_EQ(MolBondsBelow(root)[0]->GetType(), Bond::Double);
}

TEST(ImportMOL, LinesLongerThan1023CharactersAreReadInPieces)
{
    // A title that fills the line buffer exactly is one line; one character more starts a
    // second line, which shifts the header.
    const std::string record = Record("", {{"C", 0, 0, 0}}, {});
    for (const std::size_t length : {std::size_t{1023}, std::size_t{1024}}) {
        // The record begins with an empty title line, so the characters put before it become the
        // title itself and do not add a line.
        const std::string text = std::string(length, 't') + record;
        formats_test::TextArchive archive(text);
        EXPECT_EQ(ImportMOL().Test(archive.ar), length == 1023) << length;
        Object root(nullptr);
        PlainMOL mol;
        // The import succeeds for both lengths. With 1024 characters the lines shift by one, the
        // counts are looked for in the wrong line and the record passes for an empty one, so only
        // the missing molecule shows the difference.
        EXPECT_TRUE(ReadMolText(mol, text, root));
        const auto molecules = MolMoleculesBelow(root);
        ASSERT_EQ(molecules.size(), length == 1023 ? 1u : 0u) << length;
        if (length == 1023) {
            EXPECT_EQ(molecules[0]->GetLabel(), std::string(1023, 't'));
        }
    }
}

TEST(ImportMOL, ParityThreeMarksEitherChirality)
{
    std::string text = Record("c", {{"C", 0, 0, 0}}, {});
    // The last of the three fields is the parity. The new text is also 12 characters long, so the
    // columns after it stay in place.
    text.replace(text.find(" C   0  0  0"), 12, " C   0  0  3");
    Object root(nullptr);
    PlainMOL mol;
    ASSERT_TRUE(ReadMolText(mol, text, root));
    // Starts at 0 so that the value checked below can only have come from the property.
    int32_t mark = 0;
    EXPECT_TRUE(MolAtomsBelow(root)[0]->GetProperty("ChiralityPlus", mark));
    EXPECT_EQ(mark, 7);
}

} // namespace mol_read_tests

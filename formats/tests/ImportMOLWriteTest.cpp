// The MOL and SD writer: exact bytes of records, limits, refused records, 2-D drawings and their
// restored coordinates, text that cannot break a record, stereo parities and round trips.
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "formats/ClipboardMOL.h"
#include "formats/tests/MolTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mol_write_tests {

using namespace Halcyne;
using namespace moltest;

// Builds small documents in memory, writes them as MOL or SD text and compares the text, in places
// byte for byte. AddWriterAtom and BuildGoldenDocument supply the molecules, WrittenText returns
// what the writer produced along with its success flag, and the messages come from the writer
// object afterwards. Some tests pass the text on to the reader to show that it survives the way
// back. The last two do the same with the clipboard form, which packs the lines into records with
// a length byte in front.
Atom3d* AddWriterAtom(Object* parent, const char* symbol, const Point3d& p, int id = 0)
{
    auto* atom = new Atom3d(parent, symbol);
    atom->SetXYZ(p);
    atom->SetID(id);
    return atom;
}

// A charged pair with a wedge over a 2-D drawing, two data items, then an unnamed oxide.
void BuildGoldenDocument(Object& root)
{
    auto* first = new Molecule(&root);
    first->SetLabel("first");
    // The atoms lie at z = 0.5 and the drawing at z = 0, so the written coordinates show which of
    // the two the writer took.
    Atom3d* n = AddWriterAtom(first, "N", Point3d(0, 0, 0.5), 1);
    n->SetFormalCharge(1, 1);
    Atom3d* c = AddWriterAtom(first, "C", Point3d(1.5, 0, 0.5), 2);
    n->MakeBond(c, Bond::Single)->SetWedge(Bond::Wedged);
    auto* drawing = new Conformation(first, true);
    drawing->SetLabel("2D Conformation");
    // Positions go by the index of the atom, counted from 0, so the atoms have to be made before
    // the drawing is filled.
    drawing->SetPosition(0, Point3d(0, 0, 0));
    drawing->SetPosition(1, Point3d(1, 1, 0));
    first->SetProperty("MW", "17.03", 6);
    // The value holds a backslash and an n as two characters, the form the reader uses to join
    // lines. The writer turns it back into a real line break.
    first->SetProperty("notes", "a\\nb", 6);

    // No label is set, so the writer has to make a title from the molecule's place in the
    // document: "Molecule-2".
    auto* second = new Molecule(&root);
    // A minus sign and a three-digit value check that coordinates stay right-aligned in ten
    // columns. The identifier keeps its default of 0, which appears as 0 in the last column of the
    // atom line.
    AddWriterAtom(second, "O", Point3d(-1.25, 2.5, 100))->SetFormalCharge(-2, 1);
}

// Charges appear as 4 minus the charge: +1 becomes code 3 and -2 becomes code 6. The first record
// takes its coordinates and wedge from the drawing, the second has none and is marked 3D. The last
// "$$$$" has no line break after it.
TEST(ImportMOLWriter, GoldenBytesOfTwoRecords)
{
    Object root(nullptr);
    BuildGoldenDocument(root);
    ImportMOL mol;
    bool ok = false;
    EXPECT_EQ(WrittenText(mol, root, &ok), "first\n"
                                       "  ZAViewer          2D                             0\n"
                                       "\n"
                                       "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
                                       "    0.0000    0.0000    0.0000 N   0  3  0  0  0  0  0  0  0  1\n"
                                       "    1.0000    1.0000    0.0000 C   0  0  0  0  0  0  0  0  0  2\n"
                                       "  1  2  1  1  0  0\n"
                                       "M  END\n"
                                       "> <MW>\n17.03\n\n"
                                       "> <notes>\na\nb\n\n"
                                       "$$$$\n"
                                       "Molecule-2\n"
                                       "  ZAViewer          3D                             0\n"
                                       "\n"
                                       "  1  0  0  0  0  0  0  0  0  0999 V2000\n"
                                       "   -1.2500    2.5000  100.0000 O   0  6  0  0  0  0  0  0  0  0\n"
                                       "M  END\n"
                                       "$$$$");
    EXPECT_TRUE(ok);
    // The atoms stand where they stood before the drawing was written.
    const auto atoms = MolAtomsBelow(root);
    // Writing a drawing moves the atoms to its positions for a while. Had they not been put back,
    // x would read 1.0 and z 0 here, and saving a file would change the open document.
    EXPECT_FLOAT_EQ(static_cast<float>(atoms[1]->GetXYZ().GetX()), 1.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(atoms[1]->GetXYZ().GetZ()), 0.5f);
}

// With the drawing switched off, the same molecule goes out with its own coordinates, and the
// wedge column is 0 even though the bond still has its wedge.
TEST(ImportMOLWriter, WithoutTheDrawingTheCurrentCoordinatesAndNoWedges)
{
    Object root(nullptr);
    BuildGoldenDocument(root);
    ImportMOL mol;
    mol.SetWrite2D(false);
    const std::string text = WrittenText(mol, root);
    EXPECT_NE(text.find("  ZAViewer          3D                             0\n\n  2  1"), std::string::npos);
    EXPECT_NE(text.find("    1.5000    0.0000    0.5000 C "), std::string::npos);
    EXPECT_NE(text.find("  1  2  1  0  0  0\n"), std::string::npos);
}

// Only one of the two molecules gives a record, and it has no data items, so the text is a plain
// MOL file. Two records, or a single one with data items, would bring in "$$$$".
TEST(ImportMOLWriter, SingleRecordWithoutPropertiesHasNoSeparator)
{
    Object root(nullptr);
    AddWriterAtom(new Molecule(&root), "C", Point3d(0, 0, 0));
    new Molecule(&root); // no atoms: no record
    ImportMOL mol;
    const std::string text = WrittenText(mol, root);
    EXPECT_EQ(text.find("$$$$"), std::string::npos);
    EXPECT_EQ(text.substr(0, 11), "Molecule-1\n");
    EXPECT_EQ(text.substr(text.size() - 7), "M  END\n");
}

// The counts line has three columns for each number, so 999 is the largest count that fits, for
// atoms and for bonds alike.
TEST(ImportMOLWriter, AtomAndBondLimits)
{
    // A chain of n atoms has n - 1 bonds and closing the ring adds one more, so 999 atoms in a
    // ring reach exactly 999 bonds, the last count allowed.
    const auto chain = [](Object& root, int atoms, bool ring) {
        auto* molecule = new Molecule(&root);
        std::vector<Atom3d*> made;
        for (int i = 0; i < atoms; ++i)
            made.push_back(AddWriterAtom(molecule, "C", Point3d(1.5 * i, 0, 0)));
        for (int i = 1; i < atoms; ++i)
            made[static_cast<std::size_t>(i - 1)]->MakeBond(made[static_cast<std::size_t>(i)], Bond::Single);
        if (ring)
            made.back()->MakeBond(made.front(), Bond::Single);
        return molecule;
    };
    const struct {
        int atoms;
        bool ring;
        const char* message; // null: written
    } cases[] = {
        {999, false, nullptr},
        {1000, false, "Molecule has too many atoms for an MDL MOL file."},
        {999, true, nullptr}, // 999 bonds
        {1000, true, "Molecule has too many atoms for an MDL MOL file."},
    };
    for (const auto& c : cases) {
        Object root(nullptr);
        chain(root, 2, false)->SetLabel("before");
        chain(root, c.atoms, c.ring);
        chain(root, 2, false)->SetLabel("after");
        ImportMOL mol;
        bool ok = false;
        const std::string text = WrittenText(mol, root, &ok);
        // One refused molecule makes the whole write report failure, although the text still holds
        // the other two records.
        EXPECT_EQ(ok, c.message == nullptr) << c.atoms;
        if (c.message != nullptr) {
            EXPECT_EQ(mol.GetErrorMessage(), c.message);
        }
        // The refused record leaves no trace, not even a separator; the others are written.
        const std::size_t separators = static_cast<std::size_t>(std::count(text.begin(), text.end(), '$')) / 4;
        EXPECT_EQ(separators, c.message == nullptr ? 3u : 2u) << c.atoms;
        // The record after the refused one must start straight after a separator.
        EXPECT_NE(text.find("$$$$\nafter\n"), std::string::npos);
    }

    Object bonds(nullptr);
    Molecule* dense = chain(bonds, 600, false);
    std::vector<Atom3d*> atoms = MolAtomsBelow(*dense);
    // Bonds between next-but-one neighbours add 598 to the 599 of the chain. The 1197 bonds exceed
    // the limit while the 600 atoms stay below it, so only the bond check can refuse.
    for (int i = 0; i + 2 < 600; ++i)
        atoms[static_cast<std::size_t>(i)]->MakeBond(atoms[static_cast<std::size_t>(i + 2)], Bond::Single);
    ImportMOL mol;
    // Starts as true so that the false checked below must have been set by the write.
    bool ok = true;
    EXPECT_EQ(WrittenText(mol, bonds, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(mol.GetErrorMessage(), "Molecule has too many bonds for an MDL MOL file.");
}

TEST(ImportMOLWriter, TextCannotBreakARecord)
{
    Object root(nullptr);
    auto* molecule = new Molecule(&root);
    // The title must stay on one line or the header would shift. The line feed and the carriage
    // return each become a blank, which leaves "two lines " with its trailing blank.
    molecule->SetLabel("two\nlines\r");
    AddWriterAtom(molecule, "C", Point3d(0, 0, 0));
    // A line feed and a carriage return with line feed both count as one break. Writing the pair
    // as two would make a blank line, and a blank line ends a data item.
    molecule->SetProperty("multi", "x\ny\r\nz", 6);
    molecule->SetProperty("lead", "\\nq", 6);
    molecule->SetProperty("long", std::string(450, 'w').c_str(), 6);
    molecule->SetProperty("empty", "", 6);
    // A data item named like a built-in property keeps its own text.
    molecule->SetProperty("ID", "DRUG-001", 6);
    ImportMOL mol;
    const std::string text = WrittenText(mol, root);
    EXPECT_EQ(text.substr(0, 11), "two lines \n");
    EXPECT_NE(text.find("> <multi>\nx\ny\nz\n\n"), std::string::npos);
    // A backslash-n with nothing of its line before it is written as it is.
    EXPECT_NE(text.find("> <lead>\n\\nq\n\n"), std::string::npos);
    // Long values are cut into lines of 200 characters, so 450 gives 200, 200 and 50.
    EXPECT_NE(text.find("> <long>\n" + std::string(200, 'w') + "\n" + std::string(200, 'w') + "\n" +
                        std::string(50, 'w') + "\n\n"),
              std::string::npos);
    // An item without a value is left out altogether, head included; the reader would set no
    // property for it anyway.
    EXPECT_EQ(text.find("<empty>"), std::string::npos);
    EXPECT_NE(text.find("> <ID>\nDRUG-001\n\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 5), "\n$$$$");

    Object back(nullptr);
    PlainMOL reader;
    ASSERT_TRUE(ReadMolText(reader, text, back));
    const auto molecules = MolMoleculesBelow(back);
    ASSERT_EQ(molecules.size(), 1u);
    EXPECT_EQ(molecules[0]->GetLabel(), "two lines ");
    // The breaks come back as a backslash and an n, not as the original characters, so a value
    // with real line breaks changes its form on the way through a file.
    EXPECT_EQ(molecules[0]->GetPropertyAsString("multi"), "x\\ny\\nz");
}

TEST(ImportMOLWriter, BondOrdersChargeCodesAndWedgeValues)
{
    ImportMOL mol;
    const struct {
        Bond::BondType type;
        int order;
    } orders[] = {{Bond::Single, 1},        {Bond::Double, 2},  {Bond::Triple, 3}, {Bond::Aromatic, 4},
                  {Bond::PartialDouble, 4}, {Bond::Dative, 1}, {Bond::Ionic, 1}};
    Object root(nullptr);
    auto* molecule = new Molecule(&root);
    Atom3d* a = AddWriterAtom(molecule, "C", Point3d(0, 0, 0));
    Atom3d* b = AddWriterAtom(molecule, "C", Point3d(1.5, 0, 0));
    Bond* bond = a->MakeBond(b, Bond::Single);
    for (const auto& o : orders) {
        bond->SetType(o.type);
        EXPECT_EQ(mol.GetMDLBondOrder(bond), o.order) << o.type;
    }
    for (int charge = -4; charge <= 4; ++charge) {
        a->SetFormalCharge(charge, 1);
        // Indexed by charge + 4, so -3 is at index 1 with code 7. Charges of -4 and +4 have no
        // code and give 0, the same as a neutral atom.
        const int expected[] = {0, 7, 6, 5, 0, 3, 2, 1, 0};
        EXPECT_EQ(mol.InterpretChargeAndGet(a), expected[charge + 4]) << charge;
    }
    a->SetFormalCharge(3, 2); // 1.5 divides out to 1
    EXPECT_EQ(mol.InterpretChargeAndGet(a), 3);
    // These are the codes the reader turns back into Wedged, Hashed and Either. The value 4, past
    // the known ones, gives 0 for no wedge.
    const int wedges[][2] = {{0, 0}, {1, 1}, {2, 6}, {3, 4}, {4, 0}};
    for (const auto& w : wedges)
        EXPECT_EQ(mol.GetWedgeValue(w[0]), w[1]);
}

// The centre has four different neighbours, so it is a real stereocentre. Parity depends on the
// geometry and on the order in which the neighbours are numbered, and that order is the same in
// both passes.
TEST(ImportMOLWriter, StereoParityFollowsTheNumbering)
{
    // A carbon with four different neighbours; the mirror image swaps the parity.
    for (const double mirror : {1.0, -1.0}) {
        Object root(nullptr);
        auto* molecule = new Molecule(&root);
        Atom3d* centre = AddWriterAtom(molecule, "C", Point3d(0, 0, 0));
        const struct {
            const char* symbol;
            Point3d p;
        } around[] = {{"F", Point3d(0, 0, 1.4)},
                      {"Cl", Point3d(1.7, 0, -0.6)},
                      {"Br", Point3d(-0.9, 1.6 * mirror, -0.6)},
                      {"I", Point3d(-0.9, -1.6 * mirror, -0.6)}};
        for (const auto& n : around)
            centre->MakeBond(AddWriterAtom(molecule, n.symbol, n.p), Bond::Single);
        ImportMOL mol;
        const std::string text = WrittenText(mol, root);
        // The centre's line: charge code 0, then the parity (Open Babel writes 2 for the first).
        const std::string centreLine = text.substr(text.find(" C   0"), 12);
        EXPECT_EQ(centreLine, mirror > 0 ? " C   0  0  2" : " C   0  0  1");

        // The query mark outranks the geometry: the neighbours have not moved, yet the parity
        // becomes 3, the value the reader takes for either chirality.
        centre->SetChiralityExt(Atom::ChiralityMarkQuery);
        EXPECT_EQ(mol.GetStereoParity(centre), 3);
    }
}

// The first text is not compared with the second, since reading may settle details such as
// identifiers. From the second write on, another round must change nothing.
TEST(ImportMOLWriter, ReadAndWrittenTwiceGivesTheSameBytes)
{
    Object root(nullptr);
    BuildGoldenDocument(root);
    ImportMOL writer;
    const std::string once = WrittenText(writer, root);
    Object back(nullptr);
    PlainMOL reader;
    ASSERT_TRUE(ReadMolText(reader, once, back));
    const std::string twice = WrittenText(writer, back);
    Object again(nullptr);
    PlainMOL reader2;
    ASSERT_TRUE(ReadMolText(reader2, twice, again));
    EXPECT_EQ(WrittenText(writer, again), twice);
    // The drawing survives: the second write is still 2-D with its wedge.
    EXPECT_NE(twice.find("  ZAViewer          2D"), std::string::npos);
    EXPECT_NE(twice.find("  1  2  1  1  0  0\n"), std::string::npos);
}

TEST(ClipboardMOL, RecordsToTextAndBack)
{
    ClipboardMOL clip;
    EXPECT_FALSE(clip.IsFileType("mol"));
    EXPECT_TRUE(clip.IsBinary());
    // The format does not offer itself as an exporter, yet it can write: the code below gets its
    // bytes through WrittenText with this same object.
    EXPECT_FALSE(clip.IsExporter());

    // Records ab, an empty one and cd are three lines of MOL text: here a title, a blank
    // second line and a third line, which read as one empty record.
    const std::string records = std::string("\x02" "ab" "\x00" "\x02" "cd", 7);
    Object root(nullptr);
    formats_test::TextArchive in(records);
    EXPECT_TRUE(clip.Import(in.ar, &root));

    // An empty clipboard is empty MOL text, which the reader takes.
    Object empty(nullptr);
    formats_test::TextArchive none("");
    EXPECT_TRUE(clip.Import(none.ar, &empty));

    // A record cut short ends the text before it: the molecule before it is read whole.
    Object source(nullptr);
    auto* molecule = new Molecule(&source);
    molecule->SetLabel(std::string(200, 't'));
    AddWriterAtom(molecule, "N", Point3d(1, 2, 3), 1);
    const std::string bytes = WrittenText(clip, source);
    // The title of 126 characters goes as one record; every record is at most 127 long.
    ASSERT_GE(bytes.size(), 128u);
    // The first byte is the length of the first record, so the label of 200 characters was cut to
    // 126 before packing.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 126u);
    Object back(nullptr);
    // The length byte promises ten characters but only four follow. The import must neither fail
    // nor take these four as text.
    formats_test::TextArchive cut(bytes + std::string("\x0A" "abcd", 5));
    EXPECT_TRUE(clip.Import(cut.ar, &back));
    const auto atoms = MolAtomsBelow(back);
    ASSERT_EQ(atoms.size(), 1u);
    EXPECT_EQ(atoms[0]->GetElementSymbol(), "N");
    EXPECT_FLOAT_EQ(static_cast<float>(atoms[0]->GetXYZ().GetZ()), 3.0f);
}

// The SD writer itself cuts values only past 200 characters, so this value reaches the packing as
// a single line and only the record limit splits it.
TEST(ClipboardMOL, LongLinesAreSplitAt127)
{
    // A data value of 200 characters is one line of the MOL text: two records of 127 and 73.
    Object source(nullptr);
    auto* molecule = new Molecule(&source);
    AddWriterAtom(molecule, "C", Point3d(0, 0, 0));
    molecule->SetProperty("v", std::string(200, 'v').c_str(), 6);
    const std::string bytes = WrittenText(*std::make_unique<ClipboardMOL>(), source);
    // The length bytes 7F and 49 are 127 and 73 in hexadecimal. The two records follow each other
    // directly, with nothing between them to mark that they belong to one line.
    const std::string piece127 = std::string(1, '\x7F') + std::string(127, 'v');
    const std::string piece73 = std::string(1, '\x49') + std::string(73, 'v');
    EXPECT_NE(bytes.find(piece127 + piece73), std::string::npos);
}

} // namespace mol_write_tests

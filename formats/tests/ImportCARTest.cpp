// The car and mdf reader: headers, periodicity and the cell, the column tables of both versions,
// molecules and residues, the mdf bonds (periodic ones included) and every way the mdf stage
// fails. Files are written by the tests into a private temporary folder, since the mdf file is
// found beside the car file by path.
#include "core/Point3d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/ReplicateAtom.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/molecule/SubUnit.h"
#include "formats/ImportCAR.h"
#include "formats/ImportCIF.h"
#include "formats/MoleculeIO.h"
#include "formats/tests/FormatsTestUtil.h"
#include "formats/tests/StructureTestUtil.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace car_test {

using namespace Halcyne;
using formats_test::TextArchive;

using formats_test::Below;
using formats_test::OwnAtoms;
using Read = formats_test::ReadResult;

// One atom record at the columns of its version.
struct CarAtom {
    std::string name;
    double x, y, z;
    std::string residue;
    // Kept as text because a residue number may begin with a key letter, as in A1.
    std::string number;
    std::string element;
    double charge = 0;
};

// Pads a short line with blanks up to the column and then overwrites in place, so fields can be
// set in any order. Text that is too long for its column runs into the next one, and a later Put
// there replaces the overlap.
void Put(std::string& line, std::size_t at, const std::string& text)
{
    if (line.size() < at + text.size())
        line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
}

// The width is a minimum. At width 15, 1.45 becomes four blanks and 1.450000000, while a number
// needing 16 characters, such as -10000.0, would spill into the next column.
std::string Fixed(double v, int width)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%*.9f", width, v);
    return buffer;
}

// Columns count from zero. The coordinates fill 5 to 19, 20 to 34 and 35 to 49 in both versions;
// the fields after the residue name shift. In version 2 the number starts at 55, directly behind a
// four-letter name, so XXXX and 1 stand as XXXX1, whereas version 3 leaves a blank between them.
std::string CarLine(const CarAtom& a, bool archive3)
{
    std::string line;
    Put(line, 0, a.name);
    Put(line, 5, Fixed(a.x, 15));
    Put(line, 20, Fixed(a.y, 15));
    Put(line, 35, Fixed(a.z, 15));
    Put(line, 51, a.residue);
    Put(line, archive3 ? 56 : 55, a.number);
    Put(line, archive3 ? 63 : 61, "xx");
    Put(line, archive3 ? 71 : 64, a.element);
    char charge[16];
    std::snprintf(charge, sizeof charge, "%6.3f", a.charge);
    Put(line, archive3 ? 74 : 66, charge);
    return line;
}

// The cell line doubles as the switch: an empty one writes PBC=OFF and no cell line, any other
// writes PBC=ON followed by the line itself. Each molecule closes with "end", and one more "end"
// closes the frame.
std::string CarFile(const std::string& pbc, const std::vector<std::vector<CarAtom>>& molecules, bool archive3 = true)
{
    std::string text = archive3 ? "!TARVEN archive 3\n" : "!TARVEN archive 2\n";
    text += pbc.empty() ? "PBC=OFF\n" : "PBC=ON\n";
    text += "a title\n!DATE today\n";
    if (!pbc.empty())
        text += pbc + "\n";
    for (const auto& molecule : molecules) {
        for (const CarAtom& a : molecule)
            text += CarLine(a, archive3) + "\n";
        text += "end\n";
    }
    return text + "end\n";
}

// The default column is where the connections are expected. Blanks fill the gap after the atom's
// label, also when there are no connections.
std::string MdfLine(const std::string& atom, const std::string& connections, std::size_t column = 71)
{
    std::string line = atom;
    Put(line, column, connections);
    return line;
}

// Each name opens an "@molecule" section. The tests list the sections in the order of the
// molecules in the car file.
std::string MdfFile(const std::vector<std::pair<std::string, std::vector<std::string>>>& molecules)
{
    std::string text = "!TARVEN molecular_data 4\n!Date: today\n\n#topology\n\n@column 1 element\n\n";
    for (const auto& [name, lines] : molecules) {
        text += "@molecule " + name + "\n\n";
        for (const std::string& l : lines)
            text += l + "\n";
        text += "\n";
    }
    return text + "#end\n";
}

// A private folder for one test's files, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "carXXXXXX").string();
        // mkdtemp replaces the X's inside the string's own buffer, so the pattern holds the real
        // folder name once the call succeeds. An empty path records a failure.
        m_path = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempFolder()
    {
        // The overload with an error code is used so that a failed removal does not throw out of
        // the destructor.
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = m_path + "/" + name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed to a reader.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

private:
    std::string m_path;
};

// A null mdf pointer writes no mdf file at all, which is a different case from an mdf file with
// bad content. The mdf has to be on disk before Import runs, because the reader looks for it
// beside the car file.
void ReadCar(Read& r, const TempFolder& folder, const std::string& car, const std::string* mdf,
             const std::string& name = "model.car")
{
    const std::string path = folder.Write(name, car);
    if (mdf != nullptr)
        folder.Write(ImportCAR::MdfPath(name), *mdf);
    ImportCAR reader;
    CFile file(path, CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    r.ok = reader.Import(ar, r.doc.GetTreeRoot());
    r.message = reader.GetErrorMessage();
}

// A small peptide: ALA 1 and GLY 2.
std::vector<CarAtom> Peptide()
{
    // The tests address these atoms by position: 2 and 3 are the C and O of ALA, 5 is the N of
    // GLY, 7 and 8 are the C and O of GLY. Adding or reordering atoms means changing those
    // indices.
    return {{"N", 0.0, 0.0, 0.0, "ALA", "12", "N"},   {"CA", 1.45, 0.0, 0.0, "ALA", "12", "C"},
            {"C", 2.0, 1.4, 0.0, "ALA", "12", "C"},   {"O", 1.3, 2.4, 0.0, "ALA", "12", "O"},
            {"CB", 2.0, -0.8, 1.2, "ALA", "12", "C"}, {"N", 3.3, 1.5, 0.0, "GLY", "13", "N"},
            {"CA", 3.9, 2.8, 0.0, "GLY", "13", "C"},  {"C", 5.4, 2.7, 0.0, "GLY", "13", "C"},
            {"O", 6.0, 1.6, 0.0, "GLY", "13", "O"}};
}

std::string PeptideMdf()
{
    // A bare name means an atom of the same residue, and a prefix such as GLY_13: reaches another
    // one; the number after a slash is the bond order. Bonds are listed from both ends but must be
    // built once, which gives eight for the nine atoms. The N that the first line names for itself
    // adds none.
    return MdfFile({{"peptide",
                     {MdfLine("ALA_12:N", "CA N"), MdfLine("ALA_12:CA", "N C CB"), MdfLine("ALA_12:C", "CA O/2.0 GLY_13:N"),
                      MdfLine("ALA_12:O", "C/2.0"), MdfLine("ALA_12:CB", "CA"), MdfLine("GLY_13:N", "ALA_12:C CA"),
                      MdfLine("GLY_13:CA", "N C"), MdfLine("GLY_13:C", "CA O/1.5"), MdfLine("GLY_13:O", "C/1.5,x")}}});
}

TEST(ImportCAR, AnswersAsAFormat)
{
    ImportCAR reader;
    EXPECT_TRUE(reader.IsFileType("car"));
    EXPECT_FALSE(reader.IsFileType("mdf"));
    EXPECT_EQ(reader.GetFileType(), "car");
    EXPECT_EQ(reader.GetFilterString(), "Korvantix CAR Files (*.car) |*.car|");
    // The accepted form is '!' directly followed by one word, a single blank, lower-case
    // "archive", a blank, and 2 or 3; text after the number is allowed. The very short entries
    // check that input ending before the header is answered with false.
    const std::pair<const char*, bool> headers[] = {
        {"!TARVEN archive 2\n", true}, {"!TARVEN archive 3 extra\n", true}, {"!TARVEN archive 4\n", false},
        {"!", false}, {"", false}, {" !TARVEN archive 3\n", false},
        // Programs write their own name after '!': any one word is taken, nothing else changes.
        {"!tarven archive 3\n", true}, {"!MAKER archive 3\n", true}, {"!X archive 2\r\n", true},
        {"! archive 3\n", false}, {"!TWO WORDS archive 3\n", false}, {"!MAKER archive  3\n", false},
        {"!MAKER Archive 3\n", false}, {"!MAKER archive 1\n", false}, {"!MAKER molecular_data 4\n", false}};
    for (const auto& [text, expected] : headers) {
        // Testing consumes the archive, so each header gets a fresh one.
        TextArchive in(text);
        EXPECT_EQ(reader.Test(in.ar), expected) << text;
    }
}

TEST(ImportCAR, MdfPathReplacesTheExtensionOnly)
{
    EXPECT_EQ(ImportCAR::MdfPath("dir/a.car"), "dir/a.mdf");
    // The dot in the folder name must not be taken for an extension, so ".mdf" is appended here
    // instead of cutting at "v1".
    EXPECT_EQ(ImportCAR::MdfPath("v1.2/model"), "v1.2/model.mdf");
    EXPECT_EQ(ImportCAR::MdfPath("a.b.car"), "a.b.mdf");
    EXPECT_EQ(ImportCAR::MdfPath("model"), "model.mdf");
}

TEST(ImportCAR, BadHeaderBuildsNothing)
{
    TempFolder folder;
    Read r;
    ReadCar(r, folder, "!TARVEN archive 9\nPBC=OFF\n", nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Car file is not in Archive format 2 or 3.");
    // The header is judged before anything is created, so the tree has no molecule to clean up.
    EXPECT_TRUE(Below<Molecule>(r.root()).empty());
}

TEST(ImportCAR, PeptideWithItsMdf)
{
    TempFolder folder;
    Read r;
    const std::string mdf = PeptideMdf();
    ReadCar(r, folder, CarFile("", {Peptide()}), &mdf, "pep.car");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.message, "");
    EXPECT_TRUE(Below<Cell3d>(r.root()).empty());
    const auto molecules = Below<Molecule>(r.root());
    ASSERT_EQ(molecules.size(), 1u);
    // Without periodicity the molecule hangs directly under the root; with a cell it is found
    // below the cell, as the periodic test checks.
    EXPECT_EQ(molecules[0]->GetParent(), &r.root());
    // One molecule keeps its name from the file even though the mdf names it.
    EXPECT_EQ(molecules[0]->GetLabel(), "PEP");
    const auto residues = Below<Residue>(r.root());
    ASSERT_EQ(residues.size(), 2u);
    EXPECT_EQ(residues[0]->GetLabel(), "ALA_12");
    EXPECT_EQ(residues[0]->GetID(), 12);
    EXPECT_EQ(residues[1]->GetID(), 13);
    EXPECT_EQ(Below<Chain>(r.root()).size(), 1u);
    const auto atoms = OwnAtoms(r.root());
    ASSERT_EQ(atoms.size(), 9u);
    // Atom IDs count from one in reading order, so the ninth atom has ID 9.
    EXPECT_EQ(atoms[8]->GetID(), 9);
    const auto bonds = Below<Bond>(r.root());
    EXPECT_EQ(bonds.size(), 8u);
    const Bond* co = atoms[2]->FindBond(atoms[3]);
    ASSERT_NE(co, nullptr);
    EXPECT_EQ(co->GetType(), Bond::Double);
    ASSERT_NE(atoms[7]->FindBond(atoms[8]), nullptr);
    // The order 1.5 becomes a partial double bond, and the ",x" behind it in one of the two
    // entries does not disturb that.
    EXPECT_EQ(atoms[7]->FindBond(atoms[8])->GetType(), Bond::PartialDouble);
    // This bond joins the two residues and comes from connections that carry a residue prefix.
    EXPECT_NE(atoms[2]->FindBond(atoms[5]), nullptr);
    // "3DMol" on every molecule and no empty collection left.
    EXPECT_TRUE(molecules[0]->HasProperty("3DMol"));
    for (NamedCollection* c : Below<NamedCollection>(r.root()))
        EXPECT_FALSE(c->IsEmpty()) << c->GetLabel();
}

TEST(ImportCAR, AnotherMakerWordReadsTheSameAtomsCellAndBonds)
{
    // Every program writes its own name after '!' in both files.
    auto retag = [](std::string text, const std::string& from, const std::string& to) {
        // Only the first occurrence is replaced. Should the helper's header text change, find
        // returns npos and replace throws, so the test cannot go on quietly with the old word.
        return text.replace(text.find(from), from.size(), to);
    };
    const std::string pbc = "PBC   20.0000   21.0000   22.0000   90.0000  100.0000   90.0000 (P1)";
    const std::string mdf = retag(PeptideMdf(), "!TARVEN molecular_data 4", "!MAKER molecular_data 4");
    TempFolder folder;
    Read r;
    ReadCar(r, folder, retag(CarFile(pbc, {Peptide()}), "!TARVEN archive 3", "!MAKER archive 3"), &mdf, "pep.car");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.message, "");
    const auto cells = Below<Cell3d>(r.root());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_NEAR(cells[0]->GetB(), 21.0, 1e-9);
    EXPECT_EQ(cells[0]->GetSymmetry()->GetTableNumber(), 1);
    EXPECT_EQ(OwnAtoms(r.root()).size(), 9u);
    EXPECT_EQ(Below<Bond>(r.root()).size(), 8u);
}

TEST(ImportCAR, WithoutMdfBondsByDistance)
{
    TempFolder folder;
    Read r;
    ReadCar(r, folder, CarFile("", {Peptide()}), nullptr);
    EXPECT_TRUE(r.ok);
    // A missing mdf file is reported through the message while the import still counts as a
    // success.
    EXPECT_EQ(r.message, "Could not open MDF file");
    // Distances decide the bonds here, so only a lower bound is checked: the eight that the
    // peptide needs.
    EXPECT_GE(Below<Bond>(r.root()).size(), 8u);
}

// Every failure of the mdf stage keeps what was read, leaves its message and bonds by distance.
TEST(ImportCAR, FailedMdfStages)
{
    const std::string inconsistent = "MDF file is not consistent with CAR file.";
    struct Case {
        const char* name;
        std::string mdf;
        std::string message;
    };
    // The entry with a line before its connections puts C at column 10, far short of column 71.
    // The last entry opens a second molecule section although the car file holds only one
    // molecule.
    const Case cases[] = {
        {"header", "!TARVEN molecular_data 2\n", "Not MDF type 3 or 4 file."},
        {"residue", MdfFile({{"p", {MdfLine("XXX_9:N", "CA")}}}), inconsistent},
        {"atom", MdfFile({{"p", {MdfLine("ALA_12:ZZ", "CA")}}}), inconsistent},
        {"connection residue", MdfFile({{"p", {MdfLine("ALA_12:N", "XXX_1:CA")}}}), inconsistent},
        {"line before its connections", MdfFile({{"p", {"ALA_12:N  C"}}}), inconsistent},
        {"molecule beyond the car's", MdfFile({{"p", {MdfLine("ALA_12:N", "CA")}}, {"q", {}}}), inconsistent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        Read r;
        ReadCar(r, folder, CarFile("", {Peptide()}), &c.mdf);
        // The result stays true in each case, so the message alone tells a caller that the mdf was
        // not used.
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(OwnAtoms(r.root()).size(), 9u);
        EXPECT_GE(Below<Bond>(r.root()).size(), 8u);
    }
}

TEST(ImportCAR, ColumnsOfBothVersions)
{
    for (const bool archive3 : {false, true}) {
        SCOPED_TRACE(archive3 ? "archive 3" : "archive 2");
        // The charge option is process-wide. The guard must exist before the option is set so that
        // the old value is saved and comes back at the end of each pass.
        formats_test::OptionsGuard options;
        Importer::SetUseAtomChargesFromFile(true);
        std::string full = CarLine({"CL1", 1.0, 2.0, 3.0, "XXXX", "1", "CL", -0.25}, archive3);
        // A line of exactly this many characters has its coordinates but no element or charge. For
        // version 3 that means columns 0 to 62, and the 64th character is what makes the reader
        // look at the last fields.
        const std::size_t limit = archive3 ? 63 : 61;
        std::string shortLine = full.substr(0, limit);
        std::string justLonger = full.substr(0, limit + 1);
        TempFolder folder;
        Read r;
        // The text is written out by hand to leave out the "!DATE" line and to slip in a line that
        // is no atom record; just three atoms may result.
        const std::string text = std::string(archive3 ? "!TARVEN archive 3\n" : "!TARVEN archive 2\n") +
                                 "PBC=OFF\ntitle\n" + full + "\n" + shortLine + "\n" + justLonger +
                                 "\nnot an atom line\nend\nend\n";
        ReadCar(r, folder, text, nullptr);
        const auto atoms = OwnAtoms(r.root());
        ASSERT_EQ(atoms.size(), 3u);
        // The file spells the element CL, and the atom answers with the usual Cl.
        EXPECT_EQ(atoms[0]->GetElementSymbol(), "Cl");
        EXPECT_NEAR(atoms[0]->GetCharge(), -0.25, 1e-6);
        EXPECT_FLOAT_EQ(atoms[0]->GetXYZ().GetZ(), 3.0f);
        EXPECT_EQ(atoms[0]->GetLabel(), "CL1");
        EXPECT_EQ(atoms[1]->GetAtomicNumber(), 0);
        EXPECT_EQ(atoms[1]->GetCharge(), 0.0);
        // One character more reads the last fields, here blanks past the line's end.
        EXPECT_EQ(atoms[2]->GetAtomicNumber(), 0);
        const auto residues = Below<SubUnit>(r.root());
        // All three lines carry residue XXXX 1, so they share a single subunit.
        ASSERT_EQ(residues.size(), 1u);
        EXPECT_EQ(residues[0]->GetLabel(), "XXXX_1");
    }
}

TEST(ImportCAR, MoleculesAndEndLines)
{
    TempFolder folder;
    Read r;
    std::string text = CarFile("", {{{"O1", 0, 0, 0, "HOH", "1", "O"}, {"H1", 0.96, 0, 0, "HOH", "1", "H"}},
                                    {{"O1", 5, 0, 0, "HOH", "1", "O"}}});
    // A second frame after the two "end" lines is not read.
    text += CarLine({"O1", 9, 9, 9, "HOH", "1", "O"}, true) + "\nend\nend\n";
    // Both molecules have a residue HOH_1 with an atom O1, so the labels are unique only within a
    // molecule and each section has to be matched with its own.
    const std::string mdf = MdfFile({{"first", {MdfLine("HOH_1:O1", "H1"), MdfLine("HOH_1:H1", "O1")}},
                                     {"second", {MdfLine("HOH_1:O1", "")}}});
    ReadCar(r, folder, text, &mdf);
    EXPECT_EQ(r.message, "");
    const auto molecules = Below<Molecule>(r.root());
    ASSERT_EQ(molecules.size(), 2u);
    // With several molecules the mdf names win.
    EXPECT_EQ(molecules[0]->GetLabel(), "first");
    EXPECT_EQ(molecules[1]->GetLabel(), "second");
    EXPECT_EQ(OwnAtoms(r.root()).size(), 3u);
    // The numbering runs on across molecules: two atoms in the first make this one the third.
    EXPECT_EQ(OwnAtoms(*molecules[1])[0]->GetID(), 3);
    EXPECT_EQ(Below<Bond>(r.root()).size(), 1u);
}

TEST(ImportCAR, PeriodicCells)
{
    struct Case {
        std::string pbc;
        int group;
    };
    // A cell line without a group in parentheses falls back to table number 1; P21/c gives 14.
    const Case cases[] = {{"PBC   10.0000   11.0000   12.0000   90.0000   90.0000   90.0000", 1},
                          {"PBC   10.0000   11.0000   12.0000   90.0000   100.0000   90.0000 (P21/c)", 14}};
    for (const Case& c : cases) {
        TempFolder folder;
        Read r;
        ReadCar(r, folder, CarFile(c.pbc, {{{"C1", 1, 1, 1, "XXXX", "1", "C"}}}), nullptr);
        EXPECT_TRUE(r.ok);
        const auto cells = Below<Cell3d>(r.root());
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0]->GetSymmetry()->GetTableNumber(), c.group);
        EXPECT_EQ(cells[0]->GetOrientation(false), 18);
        EXPECT_NEAR(cells[0]->GetB(), 11.0, 1e-9);
        // In a periodic file the molecule is placed below the cell.
        EXPECT_EQ(Below<Molecule>(*cells[0]).size(), 1u);
    }
    // Fewer than six numbers: no cell.
    TempFolder folder;
    Read r;
    // PBC=ON is still written, but four numbers do not describe a cell. The molecule must be read
    // all the same.
    ReadCar(r, folder, CarFile("PBC 10 10 10 90", {{{"C1", 1, 1, 1, "XXXX", "1", "C"}}}), nullptr);
    EXPECT_TRUE(Below<Cell3d>(r.root()).empty());
    EXPECT_EQ(Below<Molecule>(r.root()).size(), 1u);
}

// C1%0-10#1/2.0: a double bond to the image of C1 one cell down along b. Operators outside the
// group's are dropped; "%" alone means the identity.
TEST(ImportCAR, PeriodicBonds)
{
    const std::string pbc = "PBC   10.0000   10.0000   10.0000   90.0000   90.0000   90.0000 (P1)";
    // The pairs are close only across a cell face. C1 at y 9.3 moved down one cell lies at -0.7,
    // which is 1.4 from C2 at 0.7; C4 at x 9.4 moves to -0.6, which is 1.2 from C3 at 0.6.
    const std::vector<CarAtom> atoms = {{"C1", 5, 9.3, 5, "XXXX", "1", "C"},
                                        {"C2", 5, 0.7, 5, "XXXX", "1", "C"},
                                        {"C3", 0.6, 5, 5, "XXXX", "1", "C"},
                                        {"C4", 9.4, 5, 5, "XXXX", "1", "C"}};
    const std::string mdf = MdfFile(
        {{"m", {MdfLine("XXXX_1:C1", ""), MdfLine("XXXX_1:C2", "C1%0-10#1/2.0"), MdfLine("XXXX_1:C3", "C4%-100 C4%000#7")}}});
    TempFolder folder;
    Read r;
    ReadCar(r, folder, CarFile(pbc, {atoms}), &mdf);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.message, "");
    const auto own = OwnAtoms(r.root());
    ASSERT_EQ(own.size(), 4u);
    const Atom3d* c2 = own[1];
    bool found = false;
    for (int i = 0; i < c2->GetNumBonds(); ++i) {
        // Bonds within the cell end on ordinary atoms, for which the cast gives null; those are
        // skipped.
        const auto* image = dynamic_cast<const ReplicateAtom*>(c2->GetAttached(i));
        if (image == nullptr)
            continue;
        EXPECT_EQ(image->GetChemicalParent(), own[0]);
        // The digits after "%" are one signed offset per axis, so 0-10 reads as 0, -1, 0.
        EXPECT_TRUE(image->GetLatticeOffset().IsSame(LatticeOffset(0, -1, 0)));
        EXPECT_EQ(c2->GetBond(i)->GetType(), Bond::Double);
        found = true;
    }
    EXPECT_TRUE(found);
    // C3 to C4 one cell down along a (identity operator), once: operator 7 does not exist.
    const Atom3d* c3 = own[2];
    int images = 0;
    for (int i = 0; i < c3->GetNumBonds(); ++i) {
        const auto* image = dynamic_cast<const ReplicateAtom*>(c3->GetAttached(i));
        if (image != nullptr && image->GetChemicalParent() == own[3]) {
            EXPECT_TRUE(image->GetLatticeOffset().IsSame(LatticeOffset(-1, 0, 0)));
            ++images;
        }
    }
    // A second image would mean that the entry with operator 7 had been followed instead of
    // dropped.
    EXPECT_EQ(images, 1);
    // The bond belongs to the image alone; the two atoms inside the cell are nearly nine units
    // apart and must stay unbonded.
    EXPECT_EQ(c3->FindBond(own[3]), nullptr);
}


// In P21/c, C2 is C1's inversion image, so the build keeps one of them; the connections that
// named the other are dropped rather than followed.
TEST(ImportCAR, PeriodicBondsToAtomsTheBuildMerged)
{
    const std::string pbc = "PBC   10.0000   10.0000   10.0000   90.0000   90.0000   90.0000 (P21/c)";
    // With edges of 10, C1 lies at the fractions 0.5, 0.93, 0.5. Inversion gives -0.5, -0.93,
    // -0.5, which is 0.5, 0.07, 0.5 after adding whole cells, and that is C2.
    const std::vector<CarAtom> atoms = {{"C1", 5, 9.3, 5, "XXXX", "1", "C"}, {"C2", 5, 0.7, 5, "XXXX", "1", "C"}};
    const std::string mdf =
        MdfFile({{"m", {MdfLine("XXXX_1:C1", "C2%000#2"), MdfLine("XXXX_1:C2", "C1%0-10#1/2.0 C1%000#2")}}});
    TempFolder folder;
    Read r;
    ReadCar(r, folder, CarFile(pbc, {atoms}), &mdf);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "");
    // Which of the two atoms stays is left open; the test asks only that the import succeeds
    // without a message and that atoms remain.
    EXPECT_FALSE(OwnAtoms(r.root()).empty());
}

// Amino-acid residues share a chain within a molecule until the residue number's key letter
// changes; other residues are plain subunits.
TEST(ImportCAR, ChainsByKeyLetter)
{
    TempFolder folder;
    Read r;
    ReadCar(r, folder,
            CarFile("", {{{"N", 0, 0, 0, "ALA", "A1", "N"}, {"N", 3, 0, 0, "GLY", "A2", "N"},
                          {"N", 6, 0, 0, "SER", "B1", "N"}, {"C1", 9, 0, 0, "LIG", "B2", "C"}},
                         {{"N", 20, 0, 0, "ALA", "B3", "N"}}}),
            nullptr);
    // A1 and A2 share the first chain, B1 starts the second, and B3 gets a third because it is in
    // another molecule, even though its letter is B as well.
    EXPECT_EQ(Below<Chain>(r.root()).size(), 3u);
    EXPECT_EQ(Below<Residue>(r.root()).size(), 4u);
    // The four amino-acid residues count as subunits too, and LIG makes the fifth.
    EXPECT_EQ(Below<SubUnit>(r.root()).size(), 5u);
}

TEST(ImportCAR, TwoDimensionalPeriodicityMakesNoCell)
{
    TempFolder folder;
    Read r;
    ReadCar(r, folder,
            "!TARVEN archive 3\nPBC=2D\ntitle\n!DATE\nPBC 10 10 90\n" +
                CarLine({"C1", 1, 1, 1, "XXXX", "1", "C"}, true) + "\nend\nend\n",
            nullptr);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(Below<Cell3d>(r.root()).empty());
    EXPECT_EQ(OwnAtoms(r.root()).size(), 1u);
}

} // namespace car_test

namespace car_test {

// The registry takes car files by extension and by content, CIF files by extension only.
TEST(ImportCAR, ChosenByTheRegistry)
{
    MoleculeIO io;
    io.RegisterImporter(new ImportCIF);
    io.RegisterImporter(new ImportCAR);
    TempFolder folder;
    const std::string car = CarFile("", {Peptide()});
    EXPECT_EQ(io.DetermineFileType(folder.Write("a.car", car)), "car");
    // The extension txt belongs to neither format, so the answer comes from the content test, and
    // the CIF reader registered first must not claim the file.
    EXPECT_EQ(io.DetermineFileType(folder.Write("a.txt", car)), "car");
    EXPECT_EQ(io.DetermineFileType(folder.Write("a.cif", "data_x\n")), "cif");
    EXPECT_EQ(io.DetermineFileType(folder.Write("b.txt", "data_x\n")), "");

    ChemDoc doc;
    // No pep.mdf is written here, so this import also takes the path that bonds by distance and
    // still has to return true.
    CFile file(folder.Write("pep.car", car), CFile::modeRead);
    EXPECT_TRUE(io.ImportMol(doc, file));
    EXPECT_EQ(OwnAtoms(*doc.GetTreeRoot()).size(), 9u);
}

} // namespace car_test

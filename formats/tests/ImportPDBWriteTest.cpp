// The PDB writer: golden lines of the three name forms, the cell line, model framing, TER
// between chains, remarks written once, fields that keep their columns, hybrid-36 numbers and
// the failure for coordinates that do not fit.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/PDBColumns.h"
#include "formats/tests/PDBTestUtil.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

namespace {

using namespace Halcyne;
using namespace pdb_test;

// TZ=UTC for the duration of a test.
class UtcZone {
public:
    // Saves the old zone, then sets TZ to UTC. tzset makes the C library take up the new value,
    // and without it the old zone could stay in force.
    UtcZone()
    {
        // The value is copied into a string before setenv runs, because setenv may invalidate the
        // pointer that getenv returned.
        if (const char* tz = std::getenv("TZ")) {
            m_saved = tz;
            m_had = true;
        }
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~UtcZone()
    {
        // m_had tells a TZ that was unset from one that was set to an empty string. The first is
        // removed again, the second is set back to empty.
        if (m_had)
            setenv("TZ", m_saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore the zone a second time, perhaps in the middle of another test, so
    // copying is ruled out.
    UtcZone(const UtcZone&) = delete;
    UtcZone& operator=(const UtcZone&) = delete;

private:
    std::string m_saved;
    bool m_had = false;
};

// Result of one export: the writer's return value and the bytes that reached the file. Failure
// tests look at both, since a failed export must also leave the text empty.
struct PDBWritten {
    bool ok = false;
    std::string text;
};

// Exports the tree below root into a memory file and returns the text. The archive is closed and
// out of scope before the length is taken, so that buffered output is in the file by then. An
// empty file skips the read and gives an empty string.
PDBWritten Write(ImportPDB& writer, Object* root)
{
    CMemFile file;
    PDBWritten result;
    {
        CArchive ar(&file, CArchive::store);
        result.ok = writer.Export(ar, root);
        ar.Close();
    }
    const auto length = static_cast<std::size_t>(file.GetLength());
    result.text.resize(length);
    file.SeekToBegin();
    if (length > 0)
        file.Read(result.text.data(), static_cast<unsigned>(length));
    return result;
}

// getline drops the newline, so a text that ends in one gives no extra empty line at the end.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Keeps the lines that begin with ATOM, in file order, so index i is the atom with serial i + 1 as
// long as there is one model.
std::vector<std::string> AtomLines(const std::string& text)
{
    std::vector<std::string> atoms;
    for (const std::string& line : SplitLines(text)) {
        if (line.rfind("ATOM", 0) == 0)
            atoms.push_back(line);
    }
    return atoms;
}

// Occupancy is set to 1 so that expected lines show 1.00. The atom is returned for tests that
// change it further.
Atom3d* AddAtom(Object* parent, const char* symbol, const char* label, double x, double y, double z)
{
    auto* atom = new Atom3d(parent, symbol);
    atom->SetLabel(label);
    atom->SetXYZ(Point3d(x, y, z));
    atom->SetOccupancy(1.0f);
    return atom;
}

// The label joins name and number, such as ALA12, while the number is also stored as the ID. The
// ID is what the round trip below compares.
Residue* AddResidue(Object* chain, const char* name, int id)
{
    Residue* residue = ResiduePool::GetResiduePool()->CreateResidue(chain, name);
    residue->SetLabel(name + std::to_string(id));
    residue->SetID(id);
    return residue;
}

Chain* AddChain(Object* molecule, const char* label)
{
    Chain* chain = ResiduePool::GetResiduePool()->CreateChain(molecule, "ALA");
    chain->SetLabel(label);
    return chain;
}

// The element decides where a name starts. Carbon CA begins in column 14, calcium CA in column 13,
// and the hydrogen's four-character HB21 fills columns 13 to 16 as 1HB2, with its last digit moved
// to the front.
TEST(ImportPDBWriteTest, NameFormsAndHeaderLines)
{
    // The Created line contains the local time and the zone name, so the zone is fixed before the
    // export. On a machine in another zone the header would differ even with a fixed clock.
    UtcZone utc;
    ChemDoc doc;
    auto* molecule = new Molecule(doc.GetTreeRoot());
    Residue* residue = AddResidue(AddChain(molecule, "A"), "ALA", 12);
    AddAtom(residue, "C", "CA", 1, 2, 3);
    AddAtom(residue, "Ca", "CA", -1.5, 0.25, 10);
    AddAtom(residue, "H", "HB21", 0.0004, -0.0004, 123.4565);
    AddAtom(residue, "N", "N", 7, 8, 9)->SetIsotropicDisplacement(15.5f);
    FixedClockPDB writer;
    const PDBWritten written = Write(writer, doc.GetTreeRoot());
    ASSERT_TRUE(written.ok);
    // The three forms as the original printf formats give them.
    const char* kColumn13 = "ATOM  %5d %-4s %3s %c%4d%1s   %8.3f%8.3f%8.3f  %4.2f %5.2f              \n";
    const char* kColumn14 = "ATOM  %5d  %-4s%3s %c%4d%1s   %8.3f%8.3f%8.3f  %4.2f %5.2f              \n";
    // This format ends with one blank more than the other two, and the exact comparison below
    // depends on it.
    const char* kHydrogen = "ATOM  %5d %-4s %3s %c%4d%1s   %8.3f%8.3f%8.3f  %4.2f %5.2f               \n";
    const std::string expected =
        "REMARK   Quorvane Ormilux PDB file\n"
        "REMARK   Created:  Thu Dec 17 18:18:03 UTC 2026\n" +
        FormatText(kColumn14, 1, "CA", "ALA", 'A', 12, "", 1.0, 2.0, 3.0, 1.0, 0.0) +
        FormatText(kColumn13, 2, "CA", "ALA", 'A', 12, "", -1.5, 0.25, 10.0, 1.0, 0.0) +
        FormatText(kHydrogen, 3, "1HB2", "ALA", 'A', 12, "", 0.0004f, -0.0004f, 123.4565f, 1.0, 0.0) +
        FormatText(kColumn14, 4, "N", "ALA", 'A', 12, "", 7.0, 8.0, 9.0, 1.0, 15.5) + "TER\n";
    EXPECT_EQ(written.text, expected);
    // Float coordinates print as printf prints the float: -0.0004 as -0.000, 123.4565f (just
    // below the half) as 123.456.
    EXPECT_NE(written.text.find("   0.000  -0.000 123.456"), std::string::npos) << written.text;
}

// The two REMARK lines come first, so CRYST1 is at index 2. Lengths take nine columns with three
// decimals, angles seven with two. Comparing a prefix leaves the end of the line open.
TEST(ImportPDBWriteTest, CellLineOfATenAngstromCube)
{
    ChemDoc doc;
    const double angles[3] = {90, 90, 90};
    const double lengths[3] = {10, 10, 10};
    auto* cell = new Cell3d(doc.GetTreeRoot(), angles, lengths, "P 1", "", 0);
    // The export starts at the tree root, so the cell has to hang there for its line to be
    // written.
    ASSERT_EQ(cell->GetParent(), doc.GetTreeRoot());
    AddAtom(new Molecule(cell), "C", "C1", 1, 1, 1);
    FixedClockPDB writer;
    const auto lines = SplitLines(Write(writer, doc.GetTreeRoot()).text);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2].rfind("CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 ", 0), 0u) << lines[2];
}

// Three molecules make three models. Serials start again at 1 in each, and TER closes every chain.
// The chain labelled Water is cut to W. Atoms without a residue get the name MOL and the model's
// number, and their own names join element and position: C0, H1.
TEST(ImportPDBWriteTest, ModelsChainsAndUnlabelledAtoms)
{
    ChemDoc doc;
    for (int k = 0; k < 3; ++k) {
        auto* molecule = new Molecule(doc.GetTreeRoot());
        if (k == 0) {
            AddAtom(AddResidue(AddChain(molecule, "A"), "ALA", 1), "C", "CA", 0, 0, 0);
            AddAtom(AddResidue(AddChain(molecule, "Water"), "HOH", 5), "O", "O", 3, 0, 0);
        } else {
            // Atoms straight under the molecule, without labels.
            (new Atom3d(molecule, "C"))->SetLabel("");
            (new Atom3d(molecule, "H"))->SetLabel("");
        }
    }
    FixedClockPDB writer;
    const auto lines = SplitLines(Write(writer, doc.GetTreeRoot()).text);
    std::vector<std::string> framing;
    for (const std::string& line : lines) {
        // The first 27 characters run from the record name to the insertion code, which leaves
        // coordinates out of the comparison. Shorter lines such as TER stay whole.
        if (line.rfind("REMARK", 0) != 0)
            framing.push_back(line.substr(0, 27));
    }
    const std::vector<std::string> expected = {
        "MODEL        1", "ATOM      1  CA  ALA A   1 ", "TER", "ATOM      2  O   HOH W   5 ", "TER", "ENDMDL",
        "MODEL        2", "ATOM      1  C0  MOL     2 ", "ATOM      2  H1  MOL     2 ", "TER", "ENDMDL",
        "MODEL        3", "ATOM      1  C0  MOL     3 ", "ATOM      2  H1  MOL     3 ", "TER", "ENDMDL",
    };
    EXPECT_EQ(framing, expected);
    // The labels were made for the text only.
    EXPECT_EQ(doc.GetTreeRoot()->GetChild(1)->GetChild(0)->Object::GetLabel(), "");
}

// One object reads and then writes twice. The remarks it parsed stay with it until the first
// export puts them before its own header, and the second export begins with that header at once.
TEST(ImportPDBWriteTest, RemarksAreWrittenOnce)
{
    ChemDoc doc;
    PlainPDB reader;
    reader.SetParseRemarks(true);
    ASSERT_TRUE(Read(reader, "HEADER    PLANT PROTEIN\nREMARK   1 FIRST\n" + AtomLine({}), doc));
    const std::string first = Write(reader, doc.GetTreeRoot()).text;
    EXPECT_EQ(first.rfind("HEADER    PLANT PROTEIN\nREMARK   1 FIRST\nREMARK   Quorvane Ormilux PDB file\n", 0), 0u);
    const std::string second = Write(reader, doc.GetTreeRoot()).text;
    EXPECT_EQ(second.rfind("REMARK   Quorvane Ormilux PDB file\n", 0), 0u);
}

// Fields here fill or exceed their width. C1000 is cut to C100, XY to X, and residue 10000 becomes
// A000. The values 123.46, -999.400 and 9999.400 leave no blank beside their neighbours, so a
// reader has to split by column and not by blanks.
TEST(ImportPDBWriteTest, FieldsKeepTheirColumns)
{
    ChemDoc doc;
    auto* molecule = new Molecule(doc.GetTreeRoot());
    Residue* big = AddResidue(AddChain(molecule, "A"), "ALA", 10000);
    big->SetInsertionCode("XY");
    AddAtom(big, "C", "C1000", 1.5, -2.5, 3.5)->SetIsotropicDisplacement(123.456f);
    Atom3d* odd = AddAtom(big, "N", "N", -999.4, 9999.4, 0);
    odd->SetOccupancy(-0.5f);
    odd->SetIsotropicDisplacement(-12.5f);
    FixedClockPDB writer;
    const PDBWritten written = Write(writer, doc.GetTreeRoot());
    ASSERT_TRUE(written.ok);
    const auto atoms = AtomLines(written.text);
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_EQ(atoms[0], "ATOM      1 C100 ALA AA000X      1.500  -2.500   3.500  1.00123.46              ");
    EXPECT_EQ(atoms[1], "ATOM      2  N   ALA AA000X   -999.4009999.400   0.000 -0.50-12.50              ");
    // What the writer wrote reads back the same.
    ChemDoc back;
    PlainPDB reader;
    ASSERT_TRUE(Read(reader, written.text, back));
    const auto read = Below<Atom3d>(*back.GetTreeRoot());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_NEAR(read[1]->GetXYZ().GetY(), 9999.4, 1e-3);
    // The file holds two decimals, so 123.456 comes back as 123.46.
    EXPECT_NEAR(read[0]->GetIsotropicDisplacement(), 123.46, 1e-4);
    EXPECT_EQ(read[0]->GetParent()->GetID(), 10000);
}

// A coordinate has eight columns with three decimals. 10000.000 and -1000.000 each need nine,
// while 9999.400 and -999.400 still fit. The text must be empty, so not even the header may remain
// after the failure.
TEST(ImportPDBWriteTest, ACoordinateBeyondItsColumnsFailsTheExport)
{
    for (const double x : {10000.0, -1000.0, 1e30}) {
        ChemDoc doc;
        AddAtom(new Molecule(doc.GetTreeRoot()), "C", "C1", x, 0, 0);
        FixedClockPDB writer;
        const PDBWritten written = Write(writer, doc.GetTreeRoot());
        EXPECT_FALSE(written.ok) << x;
        EXPECT_EQ(written.text, "") << x;
        EXPECT_EQ(writer.GetErrorMessage(), "A coordinate does not fit the columns of a PDB file.");
    }
}

TEST(ImportPDBWriteTest, ACellLengthBeyondItsColumnsFailsTheExport)
{
    ChemDoc doc;
    const double angles[3] = {90, 90, 90};
    // 4.4e22 has 23 digits before the point, far more than the nine columns of a cell length.
    const double lengths[3] = {4.4e22, 10, 10};
    auto* cell = new Cell3d(doc.GetTreeRoot(), angles, lengths, "P 1", "", 0);
    ASSERT_EQ(cell->GetParent(), doc.GetTreeRoot());
    AddAtom(new Molecule(cell), "C", "C1", 1, 1, 1);
    FixedClockPDB writer;
    const PDBWritten written = Write(writer, doc.GetTreeRoot());
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.text, "");
}

TEST(ImportPDBWriteTest, SerialsPastTheirWidthGoToHybrid36)
{
    struct Case {
        long long value;
        int width;
        const char* text;
    };
    // Decimal serves while it fits. In width 5, 99999 is followed by A0000 for 100000, and the
    // upper-case range holds 26 * 36^4 = 43670016 values, up to 43770015. The lower-case range
    // then starts at a0000 and ends with zzzzz at 87440031.
    const Case cases[] = {
        {99999, 5, "99999"}, {100000, 5, "A0000"}, {100001, 5, "A0001"}, {43770015, 5, "ZZZZZ"},
        {43770016, 5, "a0000"}, {87440031, 5, "zzzzz"}, {9999, 4, "9999"}, {10000, 4, "A000"},
        {-999, 4, "-999"},     {1, 4, "   1"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(pdb::FormatHybrid36(c.value, c.width, out)) << c.value;
        EXPECT_EQ(out, c.text);
        int back = 0;
        ASSERT_TRUE(pdb::ReadHybrid36(out, back)) << out;
        EXPECT_EQ(back, c.value);
    }
    std::string out;
    // One past zzzzz has no form in five columns, and -1000 needs five characters where four are
    // given. Both are refused, not shortened.
    EXPECT_FALSE(pdb::FormatHybrid36(87440032, 5, out));
    EXPECT_FALSE(pdb::FormatHybrid36(-1000, 4, out));
}

TEST(ImportPDBWriteTest, ManyAtomsTakeHybrid36Serials)
{
    ChemDoc doc;
    auto* molecule = new Molecule(doc.GetTreeRoot());
    for (int i = 0; i < 100001; ++i)
        new Atom3d(molecule, "C");
    FixedClockPDB writer;
    const auto atoms = AtomLines(Write(writer, doc.GetTreeRoot()).text);
    ASSERT_EQ(atoms.size(), 100001u);
    // Index 99998 is the atom with serial 99999, the last decimal one. The serial occupies columns
    // 7 to 11, and the length of 80 shows that the switch moves nothing behind it.
    EXPECT_EQ(atoms[99998].substr(6, 5), "99999");
    EXPECT_EQ(atoms[99999].substr(6, 5), "A0000");
    EXPECT_EQ(atoms[100000].substr(6, 5), "A0001");
    EXPECT_EQ(atoms[100000].size(), 80u);
}

} // namespace

// The Cambridge entry reader: the columns of the first two lines, the decimals digits, the
// skipped and connectivity lines counted from the entry's counts, atoms in fractional units,
// the cell build below 100 atoms, several entries and cells that cannot be made.
#include "core/Point3d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/ReplicateAtom.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/ImportCambridge.h"
#include "formats/tests/FormatsTestUtil.h"
#include "formats/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace cambridge_test {

using namespace Halcyne;
using formats_test::Below;
using formats_test::OwnAtoms;
using formats_test::TextArchive;
using Read = formats_test::ReadResult;

// Builds small Cambridge entries as fixed-column text, reads them through ImportCambridge and
// checks the tree that results. Each test sets the fields of an Entry, whose Text() derives the
// line counts from them and lays the numbers out by column; ReadCsd then fills a Read with the
// return value, the message and the document. Entries are joined by adding their texts, so a later
// entry is found only if the reader consumed exactly the lines of the one before it.
void Put(std::string& line, std::size_t at, const std::string& text)
{
    // The padding must come first: replace() throws when its start lies beyond the end of the
    // string. Existing text is never shortened, so fields may be put in any order.
    if (line.size() < at + text.size())
        line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
}

std::string Number(int value, int width)
{
    char text[16];
    // The width is a minimum. A value with more digits is printed whole and pushes whatever
    // follows it to the right.
    std::snprintf(text, sizeof text, "%*d", width, value);
    return text;
}

struct Entry {
    std::string code = "ABCDEF";
    int atoms = 2;
    int connections = 0;
    int extraLines = 3; // lines between line 2 and the atoms
    // Read together with digits: 10000 with 3 decimals is a length of 10.0, and 9000 with 2
    // decimals is an angle of 90.0.
    int cell[6] = {10000, 11000, 12000, 9000, 9000, 9000};
    std::string digits = "333222";
    std::string group = "P-1";
    // Fractions of the cell edges times 100000, so 12345 on an edge of 10 lies at 1.2345.
    int first[3] = {12345, 20000, 30000};

    std::string Text() const
    {
        // Three atoms share a line, rounded up: 98 atoms take 33 lines and 100 take 34.
        const int atomLines = (atoms + 2) / 3;
        const int per = atoms >= 99 ? 26 : 40;
        const int connectionLines = (connections + per - 1) / per;
        std::string line1;
        Put(line1, 0, code);
        // The entry's total number of lines, both header lines included. The default entry gives 2
        // + 3 + 1 + 0 = 6.
        Put(line1, 24, Number(2 + extraLines + atomLines + connectionLines, 3));
        Put(line1, 44, Number(atoms, 3));
        Put(line1, 47, Number(0, 3));
        Put(line1, 53, Number(connections, 3));
        std::string line2;
        for (int k = 0; k < 6; ++k)
            Put(line2, 6 * static_cast<std::size_t>(k), Number(cell[k], 6));
        Put(line2, 36, digits);
        Put(line2, 63, group);
        std::string text = line1 + "\n" + line2 + "\n";
        for (int i = 0; i < extraLines; ++i)
            text += "REMARK LINE\n";
        for (int n = 0; n < atoms; n += 3) {
            std::string line;
            for (int j = 0; j < 3 && n + j < atoms; ++j) {
                const int i = n + j;
                const std::string label = i == 0 ? "CL1" : i == 1 ? "C12" : "O" + std::to_string(i);
                // The multipliers scatter the atoms and the remainder keeps each fraction below 1.
                // Atom 1 lies at 0.07919, 0.04513, 0.02749.
                const int x = i == 0 ? first[0] : (i * 7919) % 100000;
                const int y = i == 0 ? first[1] : (i * 4513) % 100000;
                const int z = i == 0 ? first[2] : (i * 2749) % 100000;
                Put(line, 27 * static_cast<std::size_t>(j), label + Number(x, 7) + Number(y, 7) + Number(z, 7));
            }
            text += line + "\n";
        }
        // These lines are filler: their number follows from connections, their content does not.
        for (int i = 0; i < connectionLines; ++i)
            text += "  1  2  3\n";
        return text;
    }
};

void ReadCsd(Read& r, const std::string& text)
{
    TextArchive archive(text);
    ImportCambridge reader;
    r.ok = reader.Import(archive.ar, r.doc.GetTreeRoot());
    r.message = reader.GetErrorMessage();
}

TEST(ImportCambridge, TwoEntriesGiveTwoCellsWithTheirMolecules)
{
    Entry a;
    Entry b;
    b.code = "XYZ123";
    b.digits = "000000";
    b.cell[0] = 12;
    b.cell[1] = 13;
    b.cell[2] = 14;
    b.cell[3] = b.cell[4] = b.cell[5] = 90;
    Read r;
    // With digits of 000000 the second entry's 12 and 90 are taken as they stand, while the first
    // entry's numbers are scaled.
    ReadCsd(r, a.Text() + b.Text());
    ASSERT_TRUE(r.ok);
    const auto cells = Below<Cell3d>(r.root());
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_NEAR(cells[0]->GetA(), 10.0, 1e-6);
    EXPECT_NEAR(cells[0]->GetC(), 12.0, 1e-6);
    EXPECT_NEAR(cells[0]->GetAlpha(), 90.0, 1e-6);
    EXPECT_NEAR(cells[1]->GetA(), 12.0, 1e-6);
    for (Cell3d* cell : cells) {
        const auto molecules = Below<Molecule>(*cell);
        ASSERT_EQ(molecules.size(), 1u);
        EXPECT_EQ(OwnAtoms(*molecules[0]).size(), 2u);
    }
    EXPECT_EQ(Below<Molecule>(*cells[1])[0]->GetLabel(), "XYZ123");
    const auto atoms = OwnAtoms(*cells[0]);
    // CL1 must give chlorine, although C12 beside it gives carbon.
    EXPECT_EQ(atoms[0]->GetElementSymbol(), "Cl");
    EXPECT_EQ(atoms[0]->GetLabel(), "CL1");
    EXPECT_EQ(atoms[0]->GetID(), 1);
    EXPECT_EQ(atoms[1]->GetElementSymbol(), "C");
    // 0.12345 x 10, 0.2 x 11 and 0.3 x 12 on the edges of the first cell.
    EXPECT_TRUE(atoms[0]->GetXYZ().Compare(Point3d(1.2345, 2.2, 3.6), 1e-4));
}

// Connectivity lines count 40 numbers below 99 atoms and 26 from 99; cells are built below
// 100 atoms. A miscounted connectivity block would shift the next entry.
TEST(ImportCambridge, AtomCountsDecideConnectivityLinesAndTheBuild)
{
    struct Case {
        int atoms;
        bool built;
    } cases[] = {{98, true}, {99, true}, {100, false}};
    for (const Case& c : cases) {
        Entry e;
        e.atoms = c.atoms;
        // 80 connections take 2 lines at 40 each but 4 lines at 26 each, so a wrong choice of
        // width is off by two lines.
        e.connections = 80;
        e.cell[0] = e.cell[1] = e.cell[2] = 40000;
        e.group = "P1";
        Entry next;
        next.code = "NEXT";
        Read r;
        ReadCsd(r, e.Text() + next.Text());
        ASSERT_TRUE(r.ok);
        const auto cells = Below<Cell3d>(r.root());
        ASSERT_EQ(cells.size(), 2u) << c.atoms;
        EXPECT_EQ(OwnAtoms(*cells[0]).size(), static_cast<std::size_t>(c.atoms));
        EXPECT_EQ(Below<Molecule>(*cells[1])[0]->GetLabel(), "NEXT") << c.atoms;
        // Two truth values are compared, so the case of 100 atoms also requires that the method is
        // not SymBuildAsymmetricOnly.
        EXPECT_EQ(cells[0]->GetBuildInfo().GetSymMethod() == SymBuildAsymmetricOnly, c.built) << c.atoms;
    }
}

TEST(ImportCambridge, EmptyStartsAndRefusedCellsStopReading)
{
    Read empty;
    ReadCsd(empty, "\nABC\n");
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.root().GetNumChildren(), 0);

    Entry good;
    Entry bad;
    bad.code = "BADCELL";
    bad.cell[0] = 0; // no cell of length 0
    Read r;
    // The last entry is sound, but it must stay unread because the one before it has no usable
    // cell.
    ReadCsd(r, good.Text() + bad.Text() + good.Text());
    // Import still answers true since an entry was read before; the message alone tells that
    // reading stopped early.
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "Could not create Cell.");
    EXPECT_EQ(Below<Cell3d>(r.root()).size(), 1u);
    const auto molecules = Below<Molecule>(r.root());
    ASSERT_EQ(molecules.size(), 2u);
    EXPECT_EQ(molecules[1]->GetLabel(), "BADCELL");
    // Without a cell to hold it, the refused entry's molecule hangs directly under the root.
    EXPECT_EQ(molecules[1]->GetParent(), r.doc.GetTreeRoot());
}

// A damaged entry that stacks its atoms on one spot: they are kept, unbonded (each would bond
// to every other), and the cell stays unbuilt.
TEST(ImportCambridge, StackedSitesAreNotBondedEachToEvery)
{
    Entry e;
    e.atoms = 90;
    std::string text = e.Text();
    // Cuts everything from the first atom on. The header still announces 90 atoms, which the 30
    // lines of three added below supply.
    text.erase(text.find("CL1"));
    std::string line;
    for (int j = 0; j < 3; ++j)
        Put(line, 27 * static_cast<std::size_t>(j), "C1       100    100    100");
    for (int i = 0; i < 30; ++i)
        text += line + "\n";
    Read r;
    ReadCsd(r, text);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(OwnAtoms(r.root()).size(), 90u);
    EXPECT_TRUE(Below<Bond>(r.root()).empty());
}

} // namespace cambridge_test

// The PDB reader and writer against gemmi. testdata/pdb/make_pdb_reference.py writes the
// fixtures and what gemmi reads from them (models, chains, residues, atoms with element,
// coordinates, occupancy and B; the cell; space-group numbers); these tests read the same files
// and compare. Our writer's output of the fixture is kept beside it, and gemmi's reading of
// that file must give the same atoms again.
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/tests/PDBTestUtil.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace Halcyne;
using namespace pdb_test;

// The test data folder is compiled in as a string literal. The closing slash lets file names be
// appended directly.
const std::string kDir = std::string(HALCYNE_TESTDATA) + "/pdb/";

// Opens in binary mode so that line ends and byte counts come through unchanged, which the
// comparison of written text below depends on. A file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An atom name as PDB files spell it with a leading digit moved behind (1HB gives HB1), so that
// both readings compare whichever form they keep.
std::string NameKey(std::string name)
{
    // Just the first character moves, so 1HB becomes HB1 and HB1 stays as it is. The empty check
    // has to come before name[0] is looked at.
    if (!name.empty() && name[0] >= '0' && name[0] <= '9')
        name = name.substr(1) + name[0];
    return name;
}

// Ours() fills this by position in a braced list, so the order of the fields is part of the
// contract: name, element, x, y, z, occupancy, B.
struct RefAtom {
    std::string name, element;
    double x, y, z, occupancy, b;
};
struct RefResidue {
    // Residue name, number and insertion code run together, as in ALA12 or ALA12A, because both
    // readings are compared as one string.
    std::string label;
    std::vector<RefAtom> atoms;
};
struct RefChain {
    std::string name;
    bool water;
    std::vector<RefResidue> residues;
};
struct RefCell {
    double a = 0, b = 0, c = 0, alpha = 0, beta = 0, gamma = 0;
    // Zero stands for no space group; Ours() gives the same value when a cell has no symmetry
    // object.
    int number = 0;
};
struct Reading {
    std::vector<std::vector<RefChain>> models;
    RefCell cell;
};

// The first word of each line selects the record, and each record is attached to the last parent
// read. The lines must therefore come in the order MODEL, CHAIN, RES, ATOM, since back() on an
// empty list is undefined. Lines with another first word are passed over.
Reading ParseReference(const std::string& path)
{
    Reading reading;
    std::istringstream in(Slurp(path));
    EXPECT_TRUE(in.good()) << path;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "MODEL") {
            reading.models.emplace_back();
        } else if (kind == "CHAIN") {
            RefChain chain;
            int count = 0;
            std::string type;
            // The count is read only to step over its column and reach the type.
            fields >> chain.name >> count >> type;
            chain.water = type == "water";
            reading.models.back().push_back(chain);
        } else if (kind == "RES") {
            std::string name, icode;
            int number = 0, count = 0;
            fields >> name >> number >> icode >> count;
            // A dash marks a missing insertion code: "ALA 12 - 5" gives the label ALA12, while
            // "ALA 12 A 5" gives ALA12A.
            reading.models.back().back().residues.push_back({name + std::to_string(number) + (icode == "-" ? "" : icode), {}});
        } else if (kind == "ATOM") {
            RefAtom atom;
            fields >> atom.name >> atom.element >> atom.x >> atom.y >> atom.z >> atom.occupancy >> atom.b;
            reading.models.back().back().residues.back().atoms.push_back(atom);
        } else if (kind == "CELL") {
            RefCell& c = reading.cell;
            std::string group;
            // The group name is taken as a single word, so it must hold no blanks or the number
            // after it would not be read.
            fields >> c.a >> c.b >> c.c >> c.alpha >> c.beta >> c.gamma >> group >> c.number;
        }
    }
    return reading;
}

// Our tree in the reference's shape: the molecules' chains, residues and atoms.
Reading Ours(const Object& root)
{
    Reading reading;
    // Each molecule in the tree counts as one model, which is how several MODEL records are
    // expected to arrive.
    for (Molecule* molecule : Below<Molecule>(root)) {
        auto& model = reading.models.emplace_back();
        for (int i = 0; i < molecule->GetNumChildren(); ++i) {
            // Only direct children that are chains are taken; anything else under the molecule is
            // left out of the comparison and so cannot make it fail.
            const Object* chain = molecule->GetChild(i);
            if (chain == nullptr || !chain->IsA(Chain::classType))
                continue;
            RefChain& out = model.emplace_back();
            out.name = chain->GetLabel();
            out.water = out.name == "Water";
            for (Residue* residue : Below<Residue>(*chain)) {
                RefResidue& r = out.residues.emplace_back();
                r.label = residue->GetLabel();
                for (Atom3d* atom : Below<Atom3d>(*residue)) {
                    const Point3d p = atom->GetXYZ();
                    r.atoms.push_back({atom->GetLabel(), atom->GetElementSymbol(), p.GetX(), p.GetY(), p.GetZ(),
                                       atom->GetOccupancy(), atom->GetIsotropicDisplacement()});
                }
            }
        }
    }
    // Should the tree hold more than one cell, the last one visited is the one kept.
    for (Cell3d* cell : Below<Cell3d>(root)) {
        reading.cell = {cell->GetA(), cell->GetB(), cell->GetC(), cell->GetAlpha(), cell->GetBeta(), cell->GetGamma(),
                        cell->GetSymmetry() != nullptr ? cell->GetSymmetry()->GetTableNumber() : 0};
    }
    return reading;
}

// The sizes are asserted before each loop because the same index is used on both sides. A failed
// ASSERT leaves only this function, so the calling test goes on to its own checks afterwards.
void ExpectSameAtoms(const Reading& ours, const Reading& theirs, bool chainNames)
{
    ASSERT_EQ(ours.models.size(), theirs.models.size());
    for (std::size_t m = 0; m < ours.models.size(); ++m) {
        const auto& a = ours.models[m];
        const auto& b = theirs.models[m];
        ASSERT_EQ(a.size(), b.size()) << "model " << m;
        for (std::size_t c = 0; c < a.size(); ++c) {
            if (chainNames) {
                EXPECT_EQ(a[c].water, b[c].water);
                // Our tree labels the water chain "Water" whereas the reference calls it W, so the
                // name is translated before comparing.
                EXPECT_EQ(a[c].water ? std::string("W") : a[c].name, b[c].name);
            }
            ASSERT_EQ(a[c].residues.size(), b[c].residues.size()) << b[c].name;
            for (std::size_t r = 0; r < a[c].residues.size(); ++r) {
                const RefResidue& x = a[c].residues[r];
                const RefResidue& y = b[c].residues[r];
                EXPECT_EQ(x.label, y.label);
                ASSERT_EQ(x.atoms.size(), y.atoms.size()) << y.label;
                for (std::size_t k = 0; k < x.atoms.size(); ++k) {
                    const RefAtom& p = x.atoms[k];
                    const RefAtom& q = y.atoms[k];
                    EXPECT_EQ(NameKey(p.name), NameKey(q.name)) << y.label;
                    EXPECT_EQ(p.element, q.element) << y.label << " " << q.name;
                    EXPECT_NEAR(p.x, q.x, 1e-3);
                    EXPECT_NEAR(p.y, q.y, 1e-3);
                    EXPECT_NEAR(p.z, q.z, 1e-3);
                    EXPECT_NEAR(p.occupancy, q.occupancy, 1e-3);
                    EXPECT_NEAR(p.b, q.b, 1e-3);
                }
            }
        }
    }
}

TEST(GemmiPDBTest, ReadingMatchesGemmi)
{
    ChemDoc doc;
    PlainPDB reader;
    ASSERT_TRUE(Read(reader, Slurp(kDir + "protein_models.pdb"), doc));
    const Reading theirs = ParseReference(kDir + "protein_models.ref");
    const Reading ours = Ours(*doc.GetTreeRoot());
    ExpectSameAtoms(ours, theirs, true);
    // The cell is checked apart from the atoms, since ExpectSameAtoms looks only at the models.
    EXPECT_NEAR(ours.cell.a, theirs.cell.a, 1e-3);
    EXPECT_NEAR(ours.cell.b, theirs.cell.b, 1e-3);
    EXPECT_NEAR(ours.cell.c, theirs.cell.c, 1e-3);
    EXPECT_NEAR(ours.cell.gamma, theirs.cell.gamma, 1e-3);
    EXPECT_EQ(ours.cell.number, theirs.cell.number);
}

// The test works in two steps. The writer's output must equal the kept file, and gemmi's stored
// reading of that kept file must equal its reading of the source fixture. Gemmi itself is not run
// here.
TEST(GemmiPDBTest, GemmiReadsOurWritingAsTheOriginal)
{
    ChemDoc doc;
    PlainPDB reader;
    ASSERT_TRUE(Read(reader, Slurp(kDir + "protein_models.pdb"), doc));
    CMemFile file;
    FixedClockPDB writer;
    {
        // The archive buffers its output, so it is closed before the length of the memory file is
        // taken.
        CArchive ar(&file, CArchive::store);
        ASSERT_TRUE(writer.Export(ar, doc.GetTreeRoot()));
        ar.Close();
    }
    std::string written(static_cast<std::size_t>(file.GetLength()), '\0');
    // Writing leaves the position at the end, so it goes back to the start before the bytes are
    // read.
    file.SeekToBegin();
    file.Read(written.data(), static_cast<unsigned>(written.size()));
    // The date line depends on the zone the test runs in; it is not compared.
    const auto withoutDate = [](std::string text) {
        // Erases from the marker up to the line end but keeps the newline, so the line count stays
        // the same. Text without the marker is returned unchanged.
        const std::size_t at = text.find("REMARK   Created:");
        return at == std::string::npos ? text : text.erase(at, text.find('\n', at) - at);
    };
    const std::string kept = kDir + "protein_models.written.pdb";
    // With this variable set, the kept file is replaced first and the comparison below then checks
    // it against itself. The matching .written.ref is not rewritten here and has to be regenerated
    // separately.
    if (std::getenv("HALCYNE_UPDATE_PDB_FIXTURES") != nullptr)
        std::ofstream(kept, std::ios::binary) << written;
    EXPECT_EQ(withoutDate(written), withoutDate(Slurp(kept)));
    const Reading again = ParseReference(kDir + "protein_models.written.ref");
    const Reading original = ParseReference(kDir + "protein_models.ref");
    ExpectSameAtoms(again, original, true);
    EXPECT_EQ(again.cell.number, original.cell.number);
    EXPECT_NEAR(again.cell.c, original.cell.c, 1e-3);
}

TEST(GemmiPDBTest, CrystGroupsGiveGemmisTableNumbers)
{
    std::istringstream in(Slurp(kDir + "cryst1_groups.ref"));
    int cases = 0;
    for (std::string line; std::getline(in, line);) {
        const std::size_t bar = line.find('|');
        ASSERT_NE(bar, std::string::npos);
        const std::string group = line.substr(0, bar);
        const int number = std::stoi(line.substr(bar + 1));
        // The cell must fit the crystal system of the group. Numbers 1, 2 and 16 to 74 keep this
        // cell with three different edges and right angles.
        std::string cryst = "CRYST1   10.000   11.000   12.000  90.00  90.00  90.00 " + group;
        // The order of the branches matters: 143 to 194 take a 120 degree gamma and 195 upwards a
        // cube, so the later test for 75 is left with the tetragonal groups 75 to 142.
        if (number >= 143 && number <= 194)
            cryst = "CRYST1   10.000   10.000   12.000  90.00  90.00 120.00 " + group;
        else if (number >= 195)
            cryst = "CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 " + group;
        else if (number >= 75)
            cryst = "CRYST1   10.000   10.000   12.000  90.00  90.00  90.00 " + group;
        else if (number >= 3 && number <= 15)
            cryst = "CRYST1   10.000   11.000   12.000  90.00 100.00  90.00 " + group;
        ChemDoc doc;
        PlainPDB reader;
        Read(reader, cryst + "\n" + AtomLine({}), doc);
        const auto cells = Below<Cell3d>(*doc.GetTreeRoot());
        ASSERT_EQ(cells.size(), 1u) << group;
        ASSERT_NE(cells[0]->GetSymmetry(), nullptr);
        EXPECT_EQ(cells[0]->GetSymmetry()->GetTableNumber(), number) << group;
        ++cases;
    }
    // Keeps an empty or cut-off reference file from passing with hardly a case run.
    EXPECT_GE(cases, 10);
}

} // namespace

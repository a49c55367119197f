// The CIF reader: cells, sites and unit-cell contents against gemmi's reading of the same files
// (testdata/cif_reference.txt from tools/make_cif_references.py), a protein that gemmi wrote, and
// the reader's edge cases in small texts.
#include "core/Matrix3x3.h"
#include "core/Point3d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/ChainSequences.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/ReplicateAtom.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/CifSymmetry.h"
#include "formats/ImportCIF.h"
#include "formats/tests/FormatsTestUtil.h"
#include "formats/tests/StructureTestUtil.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace cif_test {

using namespace Halcyne;
using formats_test::TextArchive;

using formats_test::Below;
using formats_test::OwnAtoms;
using Read = formats_test::ReadResult;

void ReadText(Read& r, const std::string& text, bool alternates = false)
{
    ImportCIF cif;
    cif.SetReadAltLocations(alternates);
    TextArchive in(text);
    r.ok = cif.Import(in.ar, r.doc.GetTreeRoot());
    r.message = cif.GetErrorMessage();
}

void ReadFile(Read& r, const std::string& name)
{
    ImportCIF cif;
    CFile file(std::string(HALCYNE_TESTDATA) + "/cif/" + name, CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    r.ok = cif.Import(ar, r.doc.GetTreeRoot());
    r.message = cif.GetErrorMessage();
}

Point3d Frac(const Cell3d& cell, const Point3d& p)
{
    return cell.GetCartToFrac().Transform(p);
}

// The smallest difference of two fractional values modulo whole cells.
double PeriodicDiff(double a, double b)
{
    const double d = a - b;
    return std::fabs(d - std::round(d));
}

bool SamePeriodic(const Point3d& a, const double b[3], double tol)
{
    for (int k = 0; k < 3; ++k) {
        if (PeriodicDiff(a[k], b[k]) > tol)
            return false;
    }
    return true;
}

struct Site {
    std::string label, element;
    double f[3];
};

struct BlockReference {
    std::string file;
    int block = 0;
    double cell[6];
    int group = 0;
    std::vector<Site> sites;
    // Sites gemmi reads with a coordinate that is not a number; this reader makes none of them.
    std::vector<std::string> unread;
    std::vector<Site> unitCell;
};

std::vector<BlockReference> LoadReference()
{
    std::ifstream in(std::string(HALCYNE_TESTDATA) + "/cif_reference.txt");
    std::vector<BlockReference> blocks;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "B") {
            blocks.emplace_back();
            words >> blocks.back().file >> blocks.back().block;
        } else if (tag == "CELL") {
            for (double& v : blocks.back().cell)
                words >> v;
        } else if (tag == "SG") {
            words >> blocks.back().group;
        } else if (tag == "S") {
            Site s;
            words >> s.label >> s.element >> s.f[0] >> s.f[1] >> s.f[2];
            blocks.back().sites.push_back(s);
        } else if (tag == "X") {
            std::string label;
            words >> label;
            blocks.back().unread.push_back(label);
        } else if (tag == "U") {
            Site s;
            words >> s.element >> s.f[0] >> s.f[1] >> s.f[2];
            blocks.back().unitCell.push_back(s);
        }
    }
    return blocks;
}

TEST(ImportCIF, AnswersAsAFormat)
{
    ImportCIF cif;
    EXPECT_TRUE(cif.IsFileType("cif"));
    EXPECT_FALSE(cif.IsFileType("mmcif"));
    EXPECT_EQ(cif.GetFileType(), "cif");
    EXPECT_EQ(cif.GetFilterString(), "Crystallographic Information Files (*.cif) |*.cif|");
    TextArchive in("data_x\n");
    EXPECT_FALSE(cif.Test(in.ar));
    EXPECT_FALSE(cif.GetReadAltLocations());
    cif.SetReadAltLocations(true);
    auto copy = cif.Copy();
    EXPECT_TRUE(dynamic_cast<ImportCIF&>(*copy).GetReadAltLocations());
}

// Cell, table number, sites and unit-cell contents of every block equal gemmi's, in files with
// comments after rows and items, text fields whose lines look like keywords, and sites with
// unknown values. A site gemmi reads with a coordinate that is not a number is not made here,
// and the message names its row.
TEST(ImportCIF, SmallMoleculeBlocksEqualGemmi)
{
    const std::map<std::string, std::string> messages = {
        {"unknown_values.cif", "Atoms O1 on line 19 and 1 more were not read: a coordinate is not a number."}};
    const auto reference = LoadReference();
    ASSERT_GE(reference.size(), 11u);
    std::map<std::string, std::unique_ptr<Read>> files;
    for (const BlockReference& ref : reference) {
        SCOPED_TRACE(ref.file + " block " + std::to_string(ref.block));
        auto& read = files[ref.file];
        if (!read) {
            read = std::make_unique<Read>();
            ReadFile(*read, ref.file);
            EXPECT_TRUE(read->ok);
            const auto message = messages.find(ref.file);
            EXPECT_EQ(read->message, message != messages.end() ? message->second : "");
        }
        const auto cells = Below<Cell3d>(read->root());
        ASSERT_LT(static_cast<std::size_t>(ref.block), cells.size());
        const Cell3d& cell = *cells[static_cast<std::size_t>(ref.block)];
        const double got[6] = {cell.GetA(), cell.GetB(), cell.GetC(), cell.GetAlpha(), cell.GetBeta(), cell.GetGamma()};
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(got[k], ref.cell[k], 1e-4) << k;
        ASSERT_NE(cell.GetSymmetry(), nullptr);
        EXPECT_EQ(cell.GetSymmetry()->GetTableNumber(), ref.group);

        const auto atoms = OwnAtoms(cell);
        ASSERT_EQ(atoms.size(), ref.sites.size());
        for (std::size_t i = 0; i < atoms.size(); ++i) {
            std::string label = atoms[i]->GetLabel();
            std::replace(label.begin(), label.end(), ' ', '_');
            EXPECT_EQ(label, ref.sites[i].label);
            EXPECT_EQ(atoms[i]->GetElementSymbol(), ref.sites[i].element);
            EXPECT_TRUE(SamePeriodic(Frac(cell, atoms[i]->GetXYZ()), ref.sites[i].f, 1e-4)) << ref.sites[i].label;
        }

        // Every atom of the built crystal folded into the cell, images within the tolerance merged.
        std::vector<Site> built;
        ForEachBelowOfClass<Atom>(cell, [&](Atom* a) {
            const Point3d f = Frac(cell, a->GetXYZ());
            Site s{"", a->GetElementSymbol(), {f[0], f[1], f[2]}};
            for (const Site& b : built) {
                if (b.element == s.element && SamePeriodic(Point3d(b.f[0], b.f[1], b.f[2]), s.f, 1e-3))
                    return;
            }
            built.push_back(s);
        });
        EXPECT_EQ(built.size(), ref.unitCell.size());
        for (const Site& expected : ref.unitCell) {
            bool found = false;
            for (const Site& b : built)
                found = found || (b.element == expected.element &&
                                  SamePeriodic(Point3d(b.f[0], b.f[1], b.f[2]), expected.f, 1e-3));
            EXPECT_TRUE(found) << expected.element << " " << expected.f[0] << " " << expected.f[1] << " " << expected.f[2];
        }
    }
}

TEST(ImportCIF, ProteinEqualsGemmi)
{
    std::ifstream in(std::string(HALCYNE_TESTDATA) + "/cif_reference.txt");
    std::string line;
    std::size_t atomCount = 0, residueCount = 0;
    struct Expected {
        std::string chain, residue, name;
        int seq;
        double xyz[3];
    };
    std::vector<Expected> expected;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag, file;
        words >> tag;
        if (tag == "P") {
            words >> file >> atomCount >> residueCount;
        } else if (tag == "A") {
            Expected e;
            words >> e.chain >> e.residue >> e.seq >> e.name >> e.xyz[0] >> e.xyz[1] >> e.xyz[2];
            expected.push_back(e);
        }
    }
    ASSERT_EQ(expected.size(), atomCount);

    Read r;
    ReadFile(r, "protein.cif");
    ASSERT_TRUE(r.ok);
    const auto atoms = OwnAtoms(r.root());
    const auto residues = Below<Residue>(r.root());
    ASSERT_EQ(atoms.size(), atomCount);
    EXPECT_EQ(residues.size(), residueCount);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(atoms[i]->GetLabel(), e.name);
        const auto* residue = dynamic_cast<const Residue*>(atoms[i]->GetParent());
        ASSERT_NE(residue, nullptr);
        EXPECT_EQ(residue->GetLabel(), e.residue + std::to_string(e.seq));
        EXPECT_EQ(residue->GetID(), e.seq);
        const Point3d p = atoms[i]->GetXYZ();
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], e.xyz[k], 1e-3);
    }
    // Template bonds, no crystal build, a sequence kept.
    EXPECT_GT(Below<Bond>(r.root()).size(), atomCount / 2);
    EXPECT_TRUE(Below<ReplicateAtom>(r.root()).empty());
    EXPECT_EQ(Below<ProteinSequence>(r.root()).size(), 1u);
    const auto cells = Below<Cell3d>(r.root());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->GetSymmetry()->GetTableNumber(), 19);
}

constexpr const char* kCellP1 =
    "_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";

std::string SmallFile(const std::string& group, const std::string& extra, const std::string& atoms)
{
    return "data_t\n" + group + extra + kCellP1 +
           "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n" + atoms;
}

// Which group a small file's cell ends with: the name form, quotes, the table number over P1,
// setting suffixes and the newer item names.
TEST(ImportCIF, SpaceGroupOfTheCell)
{
    struct Case {
        const char* name;
        std::string header;
        int group;
        int operators;
    };
    const Case cases[] = {
        {"quoted with blanks", "_symmetry_space_group_name_H-M 'P 21/c'\n", 14, 4},
        {"double quotes", "_symmetry_space_group_name_H-M \"P 21/c\"\n", 14, 4},
        {"unquoted word", "_symmetry_space_group_name_H-M P21/c\n", 14, 4},
        {"number over P1", "_symmetry_space_group_name_H-M 'P 1'\n_symmetry_Int_Tables_number 14\n", 14, 4},
        {"long tables item", "_symmetry_space_group_name_H-M 'P 1'\n_symmetry_long_Tables_number 2\n", 2, 2},
        {"newer names", "_space_group_name_H-M_alt 'P -1'\n_space_group_IT_number 2\n", 2, 2},
        {"newer dotted names", "_space_group.name_H-M_alt 'C 2/c'\n_space_group.IT_number 15\n", 15, 8},
        {"origin choice 2", "_symmetry_space_group_name_H-M 'F d -3 m:2'\n", 227, 192},
        {"rhombohedral axes", "_symmetry_space_group_name_H-M 'R -3:R'\n", 148, 6},
        {"hexagonal axes", "_symmetry_space_group_name_H-M 'R -3:H'\n", 148, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read r;
        ReadText(r, SmallFile(c.header, "", "C1 0.1 0.2 0.3\n"));
        ASSERT_TRUE(r.ok);
        const auto cells = Below<Cell3d>(r.root());
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0]->GetSymmetry()->GetTableNumber(), c.group);
        EXPECT_EQ(cells[0]->GetSymmetry()->GetNumSymmetryOps(), c.operators);
        EXPECT_EQ(Below<Molecule>(*cells[0]).size(), 1u);
    }
}

// The operator loop picks the setting of the group; one that fits none leaves the name's
// setting and says so.
TEST(ImportCIF, OperatorLoopChoosesTheSetting)
{
    const std::string origin2Ops =
        "loop_\n_space_group_symop_operation_xyz\n"
        "x,y,z\n-x+1/2,-y,z+1/2\n-x,y+1/2,-z+1/2\nx+1/2,-y+1/2,-z\n"
        "-x,-y,-z\nx+1/2,y,-z+1/2\nx,-y+1/2,z+1/2\n-x+1/2,y+1/2,z\n";
    Read p21n;
    ReadText(p21n, SmallFile("_symmetry_space_group_name_H-M 'P 21/c'\n",
                             "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'-x+1/2, y+1/2, -z+1/2'\n-x,-y,-z\n"
                             "'x+1/2, -y+1/2, z+1/2'\n",
                             "C1 0.1 0.2 0.3\n"));
    ASSERT_TRUE(p21n.ok);
    EXPECT_EQ(p21n.message, "");
    const Cell3d* cell = Below<Cell3d>(p21n.root()).at(0);
    EXPECT_EQ(cell->GetSymmetry()->GetTableNumber(), 14);
    // P21/n puts the image of (0.1, 0.2, 0.3) by the screw axis at (0.4, 0.7, 0.2).
    bool screwImage = false;
    ForEachBelowOfClass<Atom>(*cell, [&](Atom* a) {
        const double want[3] = {0.4, 0.7, 0.2};
        screwImage = screwImage || SamePeriodic(Frac(*cell, a->GetXYZ()), want, 1e-4);
    });
    EXPECT_TRUE(screwImage);

    // The same name in either axes, told by the loop.
    const std::pair<std::string, int> r3[] = {
        {"loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\nz,x,y\ny,z,x\n-x,-y,-z\n-z,-x,-y\n-y,-z,-x\n", 6},
        {"loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-y,x-y,z\n-x+y,-x,z\n-x,-y,-z\ny,-x+y,-z\nx-y,x,-z\n"
         "x+2/3,y+1/3,z+1/3\n-y+2/3,x-y+1/3,z+1/3\n-x+y+2/3,-x+1/3,z+1/3\n-x+2/3,-y+1/3,-z+1/3\n"
         "y+2/3,-x+y+1/3,-z+1/3\nx-y+2/3,x+1/3,-z+1/3\nx+1/3,y+2/3,z+2/3\n-y+1/3,x-y+2/3,z+2/3\n"
         "-x+y+1/3,-x+2/3,z+2/3\n-x+1/3,-y+2/3,-z+2/3\ny+1/3,-x+y+2/3,-z+2/3\nx-y+1/3,x+2/3,-z+2/3\n",
         18}};
    for (const auto& [loop, operators] : r3) {
        Read r;
        ReadText(r, SmallFile("_symmetry_space_group_name_H-M 'R -3'\n", loop, "C1 0.1 0.2 0.3\n"));
        EXPECT_EQ(r.message, "");
        EXPECT_EQ(Below<Cell3d>(r.root()).at(0)->GetSymmetry()->GetNumSymmetryOps(), operators);
    }

    // Operators of another group hold over the name.
    Read other;
    ReadText(other, SmallFile("_symmetry_space_group_name_H-M 'P 21/c'\n", origin2Ops, "C1 0.1 0.2 0.3\n"));
    EXPECT_EQ(other.message, "");
    EXPECT_EQ(Below<Cell3d>(other.root()).at(0)->GetSymmetry()->GetNumSymmetryOps(), 8);

    // A loop that fails its checks leaves the name's group, and the message says why.
    const std::pair<std::string, std::string> faults[] = {
        {"loop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z,x'\n-x,-y,-z\n",
         "The symmetry operation 'x,y,z,x' of the file cannot be read; the group of its name P21/c is used."},
        {"loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'2x,y,z'\n",
         "The symmetry operation '2x,y,z' of the file cannot be read; the group of its name P21/c is used."},
        {"loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'x,x,z'\n",
         "The symmetry operation 'x,x,z' of the file is singular; the group of its name P21/c is used."},
        {"loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'x+1/3,y,z'\n",
         "The symmetry operations of the file do not form a group; the group of its name P21/c is used."},
        {"loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'x+y,y,z'\n",
         "The symmetry operations of the file do not form a group; the group of its name P21/c is used."},
    };
    for (const auto& [loop, message] : faults) {
        SCOPED_TRACE(loop);
        Read r;
        ReadText(r, SmallFile("_symmetry_space_group_name_H-M 'P 21/c'\n", loop, "C1 0.1 0.2 0.3\n"));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.message, message);
        EXPECT_EQ(Below<Cell3d>(r.root()).at(0)->GetSymmetry()->GetNumSymmetryOps(), 4);
    }
}

// The images of (0.1, 0.2, 0.3) in a built cell, folded into it, each once.
std::vector<Point3d> FoldedImages(const Cell3d& cell)
{
    std::vector<Point3d> images;
    ForEachBelowOfClass<Atom>(cell, [&](Atom* a) {
        Point3d f = Frac(cell, a->GetXYZ());
        for (int k = 0; k < 3; ++k)
            f[k] = static_cast<float>(f[k] - std::floor(f[k] + 1e-4));
        const double p[3] = {f[0], f[1], f[2]};
        for (const Point3d& q : images)
            if (SamePeriodic(q, p, 1e-3))
                return;
        images.push_back(f);
    });
    return images;
}

bool SameImages(const std::vector<Point3d>& got, const std::vector<std::array<double, 3>>& want)
{
    if (got.size() != want.size())
        return false;
    for (const auto& w : want) {
        bool found = false;
        for (const Point3d& g : got)
            found = found || SamePeriodic(g, w.data(), 1e-3);
        if (!found)
            return false;
    }
    return true;
}

// A cell without a name: from the operator loop, the Hall symbol, the table number, or P1 with a
// warning. Either way the fractions are converted with the cell, and the images of the site are
// gemmi's (the expected sets are gemmi's expansion of the site).
TEST(ImportCIF, CellWithoutAName)
{
    const std::string p21cLoop =
        "loop_\n_space_group_symop_operation_xyz\nx,y,z\n-x,y+1/2,-z+1/2\n-x,-y,-z\nx,-y+1/2,z+1/2\n";
    const std::vector<std::array<double, 3>> p21c = {{0.1, 0.2, 0.3}, {0.9, 0.7, 0.2}, {0.9, 0.8, 0.7}, {0.1, 0.3, 0.8}};
    const std::vector<std::array<double, 3>> p1 = {{0.1, 0.2, 0.3}};
    struct Case {
        const char* name;
        std::string header;
        int group;
        std::vector<std::array<double, 3>> images;
        std::string message;
    };
    const Case cases[] = {
        {"loop only", p21cLoop, 14, p21c, ""},
        {"Hall symbol only", "_space_group_name_Hall '-P 2ybc'\n", 14, p21c, ""},
        {"older Hall item, unquoted", "_symmetry_space_group_name_Hall -P_2ybc\n", 14, p21c, ""},
        {"Hall symbol that is none", "_space_group_name_Hall 'P 5'\n", 1, p1,
         "The Hall symbol 'P 5' of the file cannot be read; the cell is built in P1."},
        {"table number only", "_space_group_IT_number 14\n", 14, p21c, ""},
        {"nothing", "", 1, p1, "The file names no space group; the cell is built in P1."},
        {"unknown name", "_symmetry_space_group_name_H-M 'Q 9'\n", 1, p1,
         "The space group 'Q9' of the file is not in the table; the cell is built in P1."},
        {"unknown name and a number", "_symmetry_space_group_name_H-M 'Q 9'\n_space_group_IT_number 14\n", 14, p21c,
         "The space group 'Q9' of the file is not in the table; the first setting of its table number 14 is used."},
        {"unknown name with its Hall symbol", "_symmetry_space_group_name_H-M 'Q 9'\n_space_group_name_Hall '-P 2ybc'\n",
         14, p21c, ""},
        {"bad loop and a Hall symbol", "_space_group_name_Hall '-P 2ybc'\nloop_\n_space_group_symop_operation_xyz\nx,y\n",
         14, p21c, "The symmetry operation 'x,y' of the file cannot be read; its Hall symbol -P 2ybc is used."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read r;
        ReadText(r, SmallFile(c.header, "", "C1 0.1 0.2 0.3\n"));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.message, c.message);
        const auto cells = Below<Cell3d>(r.root());
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0]->GetSymmetry()->GetTableNumber(), c.group);
        const auto own = OwnAtoms(*cells[0]);
        ASSERT_EQ(own.size(), 1u);
        EXPECT_NEAR(own[0]->GetXYZ().GetY(), 1.2, 1e-5); // 0.2 of b = 6
        EXPECT_TRUE(SameImages(FoldedImages(*cells[0]), c.images));
    }
}

// Settings outside the table keep their own operators: a name the table lacks, and one whose
// table setting has another origin. A loop that left out its name's centring gets it back.
TEST(ImportCIF, SettingsOutsideTheTableKeepTheirOperators)
{
    struct Case {
        const char* name;
        std::string header;
        int group;
        std::vector<std::array<double, 3>> images;
        std::string message;
    };
    const std::vector<std::array<double, 3>> c121 = {{0.1, 0.2, 0.3}, {0.4, 0.2, 0.7}, {0.6, 0.7, 0.3}, {0.9, 0.7, 0.7}};
    const std::vector<std::array<double, 3>> p2212 = {{0.1, 0.2, 0.3}, {0.1, 0.3, 0.7}, {0.9, 0.7, 0.7}, {0.9, 0.8, 0.3}};
    const std::vector<std::array<double, 3>> c2c = {{0.1, 0.2, 0.3}, {0.1, 0.8, 0.8}, {0.4, 0.3, 0.7}, {0.4, 0.7, 0.2},
                                                    {0.6, 0.3, 0.8}, {0.6, 0.7, 0.3}, {0.9, 0.2, 0.2}, {0.9, 0.8, 0.7}};
    const Case cases[] = {
        {"name the table lacks",
         "_symmetry_space_group_name_H-M 'C 1 21 1'\nloop_\n_symmetry_equiv_pos_as_xyz\n"
         "x,y,z\n-x,y+1/2,-z\nx+1/2,y+1/2,z\n-x+1/2,y,-z\n",
         5, c121, ""},
        {"its Hall symbol", "_space_group_name_Hall 'C 2yb'\n", 5, c121, ""},
        {"name of another origin",
         "_symmetry_space_group_name_H-M 'P 2 21 2'\nloop_\n_symmetry_equiv_pos_as_xyz\n"
         "x,y,z\n-x,-y,z\nx,-y+1/2,-z\n-x,y+1/2,-z\n",
         17, p2212, ""},
        {"loop without the centring of its name",
         "_symmetry_space_group_name_H-M 'C 1 2/c 1'\nloop_\n_symmetry_equiv_pos_as_xyz\n"
         "x,y,z\n-x,y,-z+1/2\n-x,-y,-z\nx,-y,z+1/2\n",
         15, c2c,
         "The symmetry operations of the file lack the centring translations of its name; the group of its name C12/c1 "
         "is used."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read r;
        ReadText(r, SmallFile(c.header, "", "C1 0.1 0.2 0.3\n"));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.message, c.message);
        const auto cells = Below<Cell3d>(r.root());
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0]->GetSymmetry()->GetTableNumber(), c.group);
        EXPECT_TRUE(SameImages(FoldedImages(*cells[0]), c.images));
    }
}

// Hall symbols: group orders, origin shifts and texts that are none.
TEST(ImportCIF, HallSymbols)
{
    const std::pair<const char*, std::size_t> groups[] = {
        {"P 1", 1},        {"-P 1", 2},         {"-P 2ybc", 4},   {"C 2yb", 4},       {"P 2 2ab (0 0 1)", 4},
        {"-R 3", 18},      {"P 3*", 3},         {"P 61 2 (0 0 5)", 12}, {"-P 6 2", 24}, {"P 4nw 2abw", 8},
        {"F 4d 2 3 -1d", 192}, {"-I 4bd 2c 3", 96}, {"p 2\"", 2},
    };
    for (const auto& [symbol, order] : groups) {
        const auto group = CifSymmetry::HallGroup(symbol);
        ASSERT_TRUE(group.has_value()) << symbol;
        EXPECT_EQ(group->size(), order) << symbol;
    }
    for (const char* bad : {"", "Q 2", "P 5", "P 2 2 2 2 2", "P 2x 3", "P 4 (1 2)", "P 2 (0 0 1", "-", "P 21x'"})
        EXPECT_FALSE(CifSymmetry::HallGroup(bad).has_value()) << bad;
    // A shift along z leaves a twofold axis along z alone and gives one along x twice the shift.
    const auto shifted = CifSymmetry::HallGroup("P 2 (0 0 3)");
    ASSERT_TRUE(shifted.has_value());
    ASSERT_EQ(shifted->size(), 2u);
    EXPECT_NEAR((*shifted)[1].translation[2], 0.0, 1e-9);
    const auto moved = CifSymmetry::HallGroup("P 2x (0 0 3)");
    ASSERT_TRUE(moved.has_value());
    EXPECT_NEAR((*moved)[1].translation[2], 0.5, 1e-9);
}

TEST(ImportCIF, CellBeforeOrAfterTheAtoms)
{
    const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                              "C1 0.5 0.5 0.5\n\n";
    const std::string group = "_symmetry_space_group_name_H-M 'P 1'\n";
    for (const std::string& text : {"data_a\n" + group + kCellP1 + atoms, "data_a\n" + atoms + group + kCellP1}) {
        Read r;
        ReadText(r, text);
        const auto own = OwnAtoms(r.root());
        ASSERT_EQ(own.size(), 1u);
        EXPECT_NEAR(own[0]->GetXYZ().GetX(), 2.5, 1e-5);
        EXPECT_NEAR(own[0]->GetXYZ().GetY(), 3.0, 1e-5);
        EXPECT_NEAR(own[0]->GetXYZ().GetZ(), 3.5, 1e-5);
    }
}

// Cells that are not made: a parameter missing, a length of 1 or less, a value that
// is no finite number, an indented b; the fractional coordinates then stay.
TEST(ImportCIF, IncompleteCellsMakeNoCell)
{
    const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                              "C1 0.5 0.25 0.125\n";
    const std::string group = "_symmetry_space_group_name_H-M 'P 1'\n";
    const std::string rest = "_cell_length_c 7\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";
    const std::string cases[] = {
        "data_a\n" + group + "_cell_length_a 5\n" + rest + atoms,
        "data_a\n" + group + "_cell_length_a 5\n_cell_length_b 1\n" + rest + atoms,
        "data_a\n" + group + "_cell_length_a 5\n _cell_length_b 6\n" + rest + atoms,
        "data_a\n" + group + "_cell_length_a nan\n_cell_length_b 6\n" + rest + atoms,
        "data_a\n" + group + "_cell_length_a inf\n_cell_length_b 6\n" + rest + atoms,
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        Read r;
        ReadText(r, text);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(Below<Cell3d>(r.root()).empty());
        const auto own = OwnAtoms(r.root());
        ASSERT_EQ(own.size(), 1u);
        EXPECT_FLOAT_EQ(own[0]->GetXYZ().GetY(), 0.25f);
    }
    // An indented length a is still a length a.
    Read r;
    ReadText(r, "data_a\n" + group + " _cell_length_a 5\n_cell_length_b 6\n" + rest + atoms);
    EXPECT_EQ(Below<Cell3d>(r.root()).size(), 1u);
}

// A cell that refuses its geometry is dropped and the molecule stays; a table number read makes
// the cell at the end as it does for P1.
TEST(ImportCIF, RefusedCellKeepsTheMolecule)
{
    const std::string badAngles = "_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
                                  "_cell_angle_alpha 10\n_cell_angle_beta 10\n_cell_angle_gamma 170\n";
    const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                              "C1 0.5 0.25 0.125\n";
    Read r;
    ReadText(r, "data_a\n_symmetry_space_group_name_H-M 'P 1'\n" + badAngles + atoms);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(Below<Cell3d>(r.root()).empty());
    ASSERT_EQ(Below<Molecule>(r.root()).size(), 1u);
    EXPECT_EQ(OwnAtoms(r.root()).size(), 1u);

    // Without a name the cell is made at the end, and refused the same way.
    Read unnamed;
    ReadText(unnamed, "data_a\n" + badAngles + atoms);
    EXPECT_TRUE(Below<Cell3d>(unnamed.root()).empty());
    EXPECT_EQ(OwnAtoms(unnamed.root()).size(), 1u);
    EXPECT_EQ(unnamed.message, "");

    Read numbered;
    ReadText(numbered, "data_a\n_symmetry_space_group_name_H-M '?'\n_symmetry_Int_Tables_number 2\n" +
                           std::string(kCellP1) + atoms);
    const auto cells = Below<Cell3d>(numbered.root());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->GetSymmetry()->GetTableNumber(), 2);
    EXPECT_EQ(OwnAtoms(*cells[0]).size(), 1u);
}

TEST(ImportCIF, RowsAndWords)
{
    const std::string group = "_symmetry_space_group_name_H-M 'P 1'\n";
    // Rows before the first block have nowhere to go.
    {
        Read r;
        ReadText(r, "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0 0 0\n");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(Below<Atom3d>(r.root()).empty());
    }
    // A comment ends the header; each row takes as many words as there are columns, across lines.
    {
        Read r;
        ReadText(r, "data_a\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                    "# a comment\nC1 0.1 0.2\n0.3 N2\n# between rows\n0.4 0.5 0.6\n");
        const auto atoms = OwnAtoms(r.root());
        ASSERT_EQ(atoms.size(), 2u);
        EXPECT_EQ(atoms[0]->GetLabel(), "C1");
        EXPECT_FLOAT_EQ(atoms[0]->GetXYZ().GetZ(), 0.3f);
        EXPECT_EQ(atoms[1]->GetLabel(), "N2");
        EXPECT_FLOAT_EQ(atoms[1]->GetXYZ().GetX(), 0.4f);
    }
    // Quoted words lose their quotes and keep their blanks without shifting the columns.
    {
        Read r;
        ReadText(r, "data_a\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                    "_atom_site_fract_z\n\"O5'\" O 0.1 0.2 0.3\n'C 2' C 0.4 0.5 0.6\n");
        const auto atoms = OwnAtoms(r.root());
        ASSERT_EQ(atoms.size(), 2u);
        EXPECT_EQ(atoms[0]->GetLabel(), "O5'");
        EXPECT_EQ(atoms[1]->GetLabel(), "C 2");
        EXPECT_FLOAT_EQ(atoms[1]->GetXYZ().GetZ(), 0.6f);
    }
    // A loop without a z column makes no atoms.
    {
        Read r;
        ReadText(r, "data_a\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\nC1 0.1 0.2\n");
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(OwnAtoms(r.root()).empty());
    }
    // A "loop_" right after the rows is taken by them; its items then match nothing.
    {
        Read r;
        ReadText(r, "data_a\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                    "C1 0.1 0.2 0.3\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                    "_atom_site_fract_z\nN1 0.4 0.5 0.6\n");
        EXPECT_EQ(OwnAtoms(r.root()).size(), 1u);
    }
    // Elements from the symbol column or from the name. A coordinate that is no number makes
    // no atom, and the message names its row; an unknown occupancy is 1, not the previous row's,
    // while other text there carries the previous value over.
    {
        Read r;
        ReadText(r, "data_a\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                    "_atom_site_fract_z\n_atom_site_occupancy\n"
                    "Fe1 Fe3+ 0.1 0.2 0.3 0.5(1)\nX2 Cl 0.4 ? 0.6 0.7\nX3 Cl 0.4 0.5 0.6 ?\nO4 O 0.1 0.1 0.1 0.25\n"
                    "O5 O 0.2 0.2 0.2 n/a\nX6 Cl 0.4 0.5 0.6\n");
        const auto atoms = OwnAtoms(r.root());
        ASSERT_EQ(atoms.size(), 4u);
        EXPECT_EQ(atoms[0]->GetElementSymbol(), "Fe");
        EXPECT_EQ(atoms[1]->GetLabel(), "X3");
        EXPECT_EQ(atoms[1]->GetElementSymbol(), "Cl");
        EXPECT_FLOAT_EQ(atoms[1]->GetXYZ().GetY(), 0.5f);
        EXPECT_FLOAT_EQ(atoms[1]->GetOccupancy(), 1.0f);
        EXPECT_FLOAT_EQ(atoms[3]->GetOccupancy(), 0.25f);
        EXPECT_EQ(r.message, "Atom X2 on line 10 was not read: a coordinate is not a number.");
    }
    // Comments end a row's line, not the row: words after "#" are not values, and a "#"
    // inside a word or a quoted value is no comment.
    {
        Read r;
        ReadText(r, "data_a # block\nloop_\n_atom_site_label # the label\n# between the items\n_atom_site_fract_x\n"
                    "_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3 # one\nC#2 0.4 0.5 0.6#\n"
                    "'N 3 # quoted' 0.7 # two lines\n  0.8 0.9\nO4 0.11 0.12 0.13\n");
        const auto atoms = OwnAtoms(r.root());
        ASSERT_EQ(atoms.size(), 4u);
        EXPECT_EQ(atoms[1]->GetLabel(), "C#2");
        EXPECT_FLOAT_EQ(atoms[1]->GetXYZ().GetZ(), 0.6f);
        EXPECT_EQ(atoms[2]->GetLabel(), "N 3 # quoted");
        EXPECT_FLOAT_EQ(atoms[2]->GetXYZ().GetZ(), 0.9f);
        EXPECT_EQ(atoms[3]->GetLabel(), "O4");
        EXPECT_FLOAT_EQ(atoms[3]->GetXYZ().GetX(), 0.11f);
        EXPECT_EQ(r.message, "");
    }
    // A text field is one value wherever it stands, and ends only at a line that starts with
    // ";": lines in it that look like items, loops or blocks are text.
    {
        Read r;
        ReadText(r, "data_a\n_publ_section_comment\n;\n_symmetry_space_group_name_H-M 'P 21/c'\ndata_b\n"
                    " ;indented\n;\n" + group + kCellP1 +
                    "loop_\n_atom_site_label\n_atom_site_calc_details\n_atom_site_fract_x\n_atom_site_fract_y\n"
                    "_atom_site_fract_z\nC1\n;riding\n_atom_site_label\nloop_\n; 0.1 0.2\n0.3\nN2 . 0.4 0.5 0.6\n");
        ASSERT_TRUE(r.ok);
        const auto cells = Below<Cell3d>(r.root());
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0]->GetSymmetry()->GetTableNumber(), 1);
        const auto atoms = OwnAtoms(*cells[0]);
        ASSERT_EQ(atoms.size(), 2u);
        EXPECT_NEAR(atoms[0]->GetXYZ().GetX(), 0.5, 1e-5); // 0.1 of the 5 Angstrom cell
        EXPECT_EQ(atoms[1]->GetLabel(), "N2");
        EXPECT_NEAR(atoms[1]->GetXYZ().GetZ(), 4.2, 1e-5);
    }
    // A text field the file leaves open ends the rows; the complete rows stay.
    {
        Read r;
        ReadText(r, "data_a\nloop_\n_atom_site_label\n_atom_site_calc_details\n_atom_site_fract_x\n_atom_site_fract_y\n"
                    "_atom_site_fract_z\nC1 . 0.1 0.2 0.3\nN2\n;open\n0.4 0.5 0.6\n");
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(OwnAtoms(r.root()).size(), 1u);
    }
    {
        Read r;
        ReadText(r, "data_a\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                    "Cl1 0 0 0\nC12 0 0 0\nCA 0 0 0\n");
        const auto atoms = OwnAtoms(r.root());
        ASSERT_EQ(atoms.size(), 3u);
        EXPECT_EQ(atoms[0]->GetElementSymbol(), "Cl");
        EXPECT_EQ(atoms[1]->GetElementSymbol(), "C");
        EXPECT_EQ(atoms[2]->GetElementSymbol(), "C");
    }
    // A long word is read whole.
    {
        Read r;
        const std::string label(300, 'C');
        ReadText(r, "data_a\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n" +
                        label + " 0.1 0.2 0.3\n");
        const auto atoms = OwnAtoms(r.root());
        ASSERT_EQ(atoms.size(), 1u);
        EXPECT_EQ(atoms[0]->GetLabel(), label);
    }
}

std::string MacroFile(const std::string& rows)
{
    return "data_m\nloop_\n_atom_site.id\n_atom_site.type_symbol\n_atom_site.label_atom_id\n_atom_site.label_alt_id\n"
           "_atom_site.label_comp_id\n_atom_site.label_asym_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
           "_atom_site.Cartn_z\n_atom_site.occupancy\n_atom_site.B_iso_or_equiv\n_atom_site.auth_seq_id\n" +
           rows;
}

TEST(ImportCIF, ResiduesWithInsertionCodes)
{
    Read r;
    ReadText(r, MacroFile("1 N N . ALA A 1.0 2.0 3.0 1 10 12\n"
                          "2 C CA . ALA A 2.0 2.0 3.0 1 10 12\n"
                          "3 N N . GLY A 3.0 2.0 3.0 1 10 13A\n"
                          "4 N N . GLY B 9.0 2.0 3.0 1 10 13A\n"));
    const auto residues = Below<Residue>(r.root());
    ASSERT_EQ(residues.size(), 3u);
    EXPECT_EQ(residues[0]->GetLabel(), "ALA12");
    EXPECT_EQ(residues[0]->GetID(), 12);
    EXPECT_EQ(residues[1]->GetLabel(), "GLY13A");
    EXPECT_EQ(residues[1]->GetID(), 13);
    EXPECT_EQ(residues[1]->GetInsertionCode(), "A");
    // Another chain starts its own residue even with the same number.
    EXPECT_EQ(residues[2]->GetParent()->GetLabel(), "B");
    const auto chains = Below<Chain>(r.root());
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(chains[0]->GetLabel(), "A");
    EXPECT_EQ(OwnAtoms(*residues[0]).size(), 2u);
}

TEST(ImportCIF, AlternateLocations)
{
    const std::string rows = "1 N N . ALA A 1.0 2.0 3.0 1 10 12\n"
                             "2 C CA A ALA A 2.0 2.0 3.0 0.6 10 12\n"
                             "3 C CA B ALA A 2.5 2.5 3.5 0.4 11 12\n"
                             "4 C CB B ALA A 3.0 3.0 3.0 0.4 11 12\n"
                             "5 N N . GLY A 3.0 2.0 3.0 1 10 13\n"
                             "6 C CA C GLY A 4.0 2.0 3.0 1 10 13\n";
    {
        Read r;
        ReadText(r, MacroFile(rows));
        EXPECT_EQ(OwnAtoms(r.root()).size(), 3u);
        EXPECT_TRUE(Below<Conformation>(r.root()).empty());
    }
    Read r;
    ReadText(r, MacroFile(rows), true);
    const auto residues = Below<Residue>(r.root());
    ASSERT_EQ(residues.size(), 2u);
    // CB has no atom of its own yet and becomes one; GLY's CA, of the last residue, stays alone.
    const auto first = OwnAtoms(*residues[0]);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[2]->GetLabel(), "CB");
    EXPECT_EQ(OwnAtoms(*residues[1]).size(), 2u);
    const auto conformations = Below<Conformation>(*residues[0]);
    ASSERT_EQ(conformations.size(), 1u);
    const Conformation& b = *conformations[0];
    EXPECT_EQ(b.GetLabel(), "Conformation B");
    ASSERT_EQ(b.GetAtomCount(), 3);
    const int ca = b.GetAtomIndex(first[1]);
    EXPECT_FLOAT_EQ(b.GetPosition(ca).GetX(), 2.5f);
    EXPECT_NEAR(b.GetOccupancy(ca), 0.4, 1e-6);
    EXPECT_NEAR(b.GetIsotropicDisplacement(ca), 11, 1e-6);
    const int n = b.GetAtomIndex(first[0]);
    EXPECT_FLOAT_EQ(b.GetPosition(n).GetX(), 1.0f);
    EXPECT_NEAR(b.GetOccupancy(n), 1.0, 1e-9);
    EXPECT_TRUE(Below<Conformation>(*residues[1]).empty());
}

// Blocks are read apart: the cell of the second block follows its atoms and its sites are
// converted even though the first block converted while reading; a block without residues
// loses its sequence.
TEST(ImportCIF, BlocksAreFinishedOneByOne)
{
    Read r;
    ReadFile(r, "two_blocks.cif");
    ASSERT_TRUE(r.ok);
    const auto cells = Below<Cell3d>(r.root());
    ASSERT_EQ(cells.size(), 2u);
    const auto second = OwnAtoms(*cells[1]);
    ASSERT_EQ(second.size(), 2u);
    const double site[3] = {0.21, 0.17, 0.09};
    EXPECT_TRUE(SamePeriodic(Frac(*cells[1], second[0]->GetXYZ()), site, 1e-4));
    EXPECT_TRUE(Below<ProteinSequence>(r.root()).empty());
    // Crystal builds with bonds.
    EXPECT_FALSE(Below<ReplicateAtom>(*cells[1]).empty());
}

// Damaged files that stack sites, or put more in a cell than it holds, are read but not built:
// the build would bond every image to every other.
TEST(ImportCIF, OvercrowdedCellsAreNotBuilt)
{
    std::string stacked, packed;
    for (int i = 0; i < 12; ++i)
        stacked += "C" + std::to_string(i) + " 0.1 0.2 0.3\n";
    for (int i = 0; i < 60; ++i)
        packed += "C" + std::to_string(i) + " 0.0" + std::to_string(i % 10) + " 0." + std::to_string(i / 10) + " 0.5\n";
    const std::string group = "_symmetry_space_group_name_H-M 'P 1'\n";
    const std::string cases[] = {
        SmallFile(group, "", "C 0.1 0.2 0.3\n" + stacked),
        "data_t\n" + group + "_cell_length_a 3\n_cell_length_b 3\n_cell_length_c 3\n_cell_angle_alpha 90\n"
            "_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
            "_atom_site_fract_y\n_atom_site_fract_z\n" + packed,
        SmallFile(group, "", "C1 0.1 0.2 1e30\n"),
    };
    for (const std::string& text : cases) {
        Read r;
        ReadText(r, text);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.message, "The crystal was not built: its sites do not fit in its cell.");
        EXPECT_TRUE(Below<ReplicateAtom>(r.root()).empty());
        EXPECT_EQ(Below<Cell3d>(r.root()).size(), 1u);
    }
    // Beyond a float a value is no number, and its site is not made.
    Read r;
    ReadText(r, SmallFile(group, "", "C1 0.1 0.2 0.3\nC2 0.4 0.5 1e39\n"));
    const auto atoms = OwnAtoms(r.root());
    ASSERT_EQ(atoms.size(), 1u);
    EXPECT_EQ(atoms[0]->GetLabel(), "C1");
    EXPECT_EQ(r.message, "Atom C2 on line 15 was not read: a coordinate is not a number.");
}

// A crossover of two files, as a fuzzer makes them: the head of a zeolite's file (group 227 with
// its 192 operators, a 24 A cubic cell) and the tail of a molecular crystal's (three organic
// molecules, 66 sites). The crowded cell passes the density check, and the whole build is made:
// every image with the images its proximity bonds reach across the faces.
TEST(ImportCIF, ACrossoverOfTwoFilesBuildsItsCrowdedCell)
{
    struct Reader : ImportCIF {
        void PostProcess(Object*) override {}
    } cif;
    Read r;
    CFile file(std::string(HALCYNE_TESTDATA) + "/cif/crossover_fau_organic.cif", CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    r.ok = cif.Import(ar, r.doc.GetTreeRoot());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(cif.GetErrorMessage(), "");
    const auto cells = Below<Cell3d>(r.root());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->GetSymmetry()->GetTableNumber(), 227);
    EXPECT_EQ(OwnAtoms(r.root()).size(), 66u);
    // 12,606 symmetry images and the periodic images that bonds or packing reach; the 19,392
    // hidden images without a bond that proximity bonding once made besides are not made, nor
    // the bonds (and the images only they reached) between sites closer than 0.4.
    EXPECT_EQ(Below<Atom>(r.root()).size(), 121770u);
    EXPECT_EQ(Below<Bond>(r.root()).size(), 270066u);
    for (const Bond* bond : Below<Bond>(r.root()))
        ASSERT_GE(Distance2(bond->GetAtom1()->GetXYZ(), bond->GetAtom2()->GetXYZ()), 0.16);
    for (const Atom* atom : Below<Atom>(r.root()))
        ASSERT_FALSE(atom->IsPeriodic() && atom->IsClipped() && atom->GetNumBonds() == 0);
}

TEST(ImportCIF, NoBlockIsAFailure)
{
    for (const std::string text : {"", "# only a comment\n", "_cell_length_a 5\n"}) {
        Read r;
        ReadText(r, text);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(Below<Molecule>(r.root()).empty());
    }
}

} // namespace cif_test

// The mol2 reader: molecules, residues by substructure, elements from atom types, bonds by
// position, the exact messages, and the faults mended (stale atom tables, records before any
// molecule, values that are no numbers).
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/molecule/SubUnit.h"
#include "formats/ImportTripos.h"
#include "formats/tests/MolTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mol2_read_tests {

using namespace Halcyne;
using namespace moltest;

// Replaces the step after reading with a counter, so the tests see the tree just as the reader
// built it and can tell whether the step was reached.
class PlainTripos : public ImportTripos {
public:
    void PostProcess(Object*) override { ++postProcessed; }
    int postProcessed = 0;
};

// The counts line is taken from the sizes of the vectors, so it always agrees with the lines
// written. Tests of wrong counts have to write their text by hand. The bond header is written even
// when there are no bonds.
std::string Molecule2(const std::string& name, const std::vector<std::string>& atoms,
                      const std::vector<std::string>& bonds)
{
    std::string text = "@<TRIPOS>MOLECULE\n" + name + "\n" + std::to_string(atoms.size()) + " " +
                       std::to_string(bonds.size()) + " 1\nSMALL\nUSER_CHARGES\n\n@<TRIPOS>ATOM\n";
    for (const std::string& a : atoms)
        text += a + "\n";
    text += "@<TRIPOS>BOND\n";
    for (const std::string& b : bonds)
        text += b + "\n";
    return text;
}

// The columns are number, name, position, type, substructure number and name, and charge. Two
// amino acids and a ligand share one molecule, so the reader has to sort atoms into residues and a
// plain group.
const std::vector<std::string> kPeptide = {
    "      1 N          -1.4580    0.0000    0.0000 N.am      1 ALA1       -0.4157",
    "      2 CA          0.0000    0.0000    0.0000 C.3       1 ALA1        0.0337",
    "      3 C           0.5510    1.4200    0.0000 C.2       2 GLY2        0.5973",
    "      4 O          -0.2000    2.3900    0.0000 O.2       2 GLY2       -0.5679",
    "      5 C1          4.0000    0.0000    0.0000 C.ar      3 LIG1        0.0000",
    "      6 CL          5.7000    0.0000    0.0000 CL        3 LIG1       -0.1000",
};

TEST(ImportTripos, AnswersAsAFormat)
{
    ImportTripos tripos;
    EXPECT_TRUE(tripos.IsFileType("mol2"));
    EXPECT_FALSE(tripos.IsFileType("mol"));
    EXPECT_EQ(tripos.GetFileType(), "mol2");
    EXPECT_EQ(tripos.GetFilterString(), "Sybyl MOL2 Files (*.mol2) |*.mol2|");
    EXPECT_FALSE(tripos.IsExporter());
    // The record mark has to start a line and be in capitals. Comments, blank lines and a first
    // line of 300 characters before it do no harm.
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {"# comment\n\n@<TRIPOS>MOLECULE\n", true},
        {std::string(300, 'x') + "\n@<TRIPOS>ATOM\n", true},
        {" @<TRIPOS>ATOM\n", false},
        {"@<tripos>ATOM\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        formats_test::TextArchive text(c.text);
        EXPECT_EQ(tripos.Test(text.ar), c.accepted) << c.text;
    }
}

TEST(ImportTripos, ResiduesChainsAndElements)
{
    // A bond line holds its number, the places of its two atoms counted from 1, and its type. In
    // the peptide, "2 2 3 am" joins CA to C.
    const std::string text = "# made by hand\n" +
                             Molecule2("peptide", kPeptide, {"1 1 2 1", "2 2 3 am", "3 3 4 2", "4 5 6 1"}) +
                             Molecule2("water", {"1 O 0 0 0 O.3 1 HOH1 -0.8", "2 H1 0.96 0 0 H 1 HOH1 0.4"},
                                       {"1 1 2 1"});
    Object root(nullptr);
    PlainTripos tripos;
    ASSERT_TRUE(ReadMolText(tripos, text, root));
    // Two molecules are read, but the step after reading runs once for the whole text.
    EXPECT_EQ(tripos.postProcessed, 1);
    const auto molecules = MolMoleculesBelow(root);
    ASSERT_EQ(molecules.size(), 2u);
    EXPECT_EQ(molecules[0]->GetLabel(), "peptide");

    // ALA1 and GLY2 go into one chain as residues, while LIG1 is no amino acid and has to stay
    // outside them.
    const auto chains = ObjectsBelow<Chain>(*molecules[0]);
    ASSERT_EQ(chains.size(), 1u);
    const auto residues = ObjectsBelow<Residue>(*chains[0]);
    ASSERT_EQ(residues.size(), 2u);
    EXPECT_TRUE(residues[0]->IsA(AminoAcid::classType));
    EXPECT_EQ(residues[0]->GetLabel(), "ALA1");
    EXPECT_EQ(residues[0]->GetPDBName(), "ALA");
    EXPECT_EQ(residues[0]->GetID(), 1);
    EXPECT_EQ(residues[1]->GetLabel(), "GLY2");
    EXPECT_EQ(residues[1]->GetPDBName(), "GLY");
    const auto subunits = ObjectsBelow<SubUnit>(*molecules[0]);
    // Residues turn up among the subunits as well, so the ligand is found as the first one that is
    // not a residue.
    const auto ligand =
        std::find_if(subunits.begin(), subunits.end(), [](SubUnit* s) { return !s->IsA(Residue::classType); });
    ASSERT_NE(ligand, subunits.end());
    EXPECT_EQ((*ligand)->GetLabel(), "LIG1");

    const auto atoms = MolAtomsBelow(*molecules[0]);
    ASSERT_EQ(atoms.size(), 6u);
    // The element comes from the part of the type before the dot: N.am gives N and C.ar gives C.
    // The type CL, in capitals, must give Cl.
    const char* elements[] = {"N", "C", "C", "O", "C", "Cl"};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(atoms[i]->GetElementSymbol(), elements[i]) << i;
    EXPECT_EQ(atoms[1]->GetLabel(), "CA");
    EXPECT_EQ(atoms[1]->GetID(), 2);
    EXPECT_FLOAT_EQ(static_cast<float>(atoms[3]->GetCharge()), -0.5679f);
    EXPECT_FLOAT_EQ(static_cast<float>(atoms[2]->GetXYZ().GetY()), 1.42f);

    const auto bonds = MolBondsBelow(*molecules[0]);
    ASSERT_EQ(bonds.size(), 4u);
    EXPECT_EQ(atoms[1]->FindBond(atoms[2])->GetType(), Bond::Single); // am
    EXPECT_EQ(atoms[2]->FindBond(atoms[3])->GetType(), Bond::Double);
    // The water is its own molecule with a SubUnit of its own.
    EXPECT_EQ(ObjectsBelow<SubUnit>(*molecules[1]).size(), 1u);
    EXPECT_EQ(MolBondsBelow(*molecules[1]).size(), 1u);
}

TEST(ImportTripos, ResiduesAreFoundAgainByNumber)
{
    // Atoms of residue 1 on both sides of residue 2 join the residue made first.
    Object root(nullptr);
    PlainTripos tripos;
    ASSERT_TRUE(ReadMolText(tripos,
                         Molecule2("m", {"1 N 0 0 0 N.am 1 ALA1 0", "2 CA 1.5 0 0 C.3 2 GLY2 0", "3 C 3 0 0 C.2 1 ALA1 0"},
                                   {}),
                         root));
    // The third atom names substructure 1 again, so there are two residues and not three, and the
    // first holds N and C.
    const auto residues = ObjectsBelow<Residue>(root);
    ASSERT_EQ(residues.size(), 2u);
    EXPECT_EQ(MolAtomsBelow(*residues[0]).size(), 2u);
}

TEST(ImportTripos, FieldsALineLacksKeepThePreviousValues)
{
    Object root(nullptr);
    PlainTripos tripos;
    // The second line stops after the type, so its charge stays -0.5. The third has only a number
    // and a name: it keeps z = 6 and the type C.3, which is why an atom labelled O is a carbon.
    ASSERT_TRUE(ReadMolText(tripos, Molecule2("m", {"1 N 1 2 3 N.3 1 LIG1 -0.5", "2 C 4 5 6 C.3", "3 O"}, {}), root));
    const auto atoms = MolAtomsBelow(root);
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_EQ(atoms[1]->GetElementSymbol(), "C");
    EXPECT_FLOAT_EQ(static_cast<float>(atoms[1]->GetCharge()), -0.5f);
    EXPECT_EQ(atoms[2]->GetLabel(), "O");
    EXPECT_EQ(atoms[2]->GetElementSymbol(), "C");
    EXPECT_FLOAT_EQ(static_cast<float>(atoms[2]->GetXYZ().GetZ()), 6.0f);
}

TEST(ImportTripos, FailuresAndMendedFaults)
{
    // A sound molecule with two atoms and one bond. Placed before a second molecule without atoms,
    // it shows that bonds look only at the atoms of their own molecule.
    const std::string first = Molecule2("a", {"1 C 0 0 0 C.3 1 LIG1 0", "2 C 1.5 0 0 C.3 1 LIG1 0"}, {"1 1 2 1"});
    // The counts describe the tree after a failure too, since what was read stays: a counts line
    // with one number leaves its molecule, and the cut bond line "2 1" leaves both atoms and the
    // first bond. In the case with nan and inf only atom 3 is made, so bond 1-3 lacks an end and
    // 3-3 joins an atom to itself.
    const struct {
        std::string text;
        bool result;
        const char* message;
        std::size_t molecules, atoms, bonds;
    } cases[] = {
        {"", true, "", 0, 0, 0},
        {"@<TRIPOS>MOLECULE\nm\n5\n", false, "Unrecognizable file format, Molecule record.", 1, 0, 0},
        {"@<TRIPOS>ATOM\n1 C 0 0 0 C.3 1 LIG1 0\n", false, "Unrecognizable file format, Molecule record.", 0, 0, 0},
        {"@<TRIPOS>BOND\n1 1 2 1\n", false, "Unrecognizable file format, Molecule record.", 0, 0, 0},
        {Molecule2("a", {"1 C 0 0 0 C.3 1 LIG1 0", "2 C 1.5 0 0 C.3 1 LIG1 0"}, {"1 1 2 1", "2 1"}), false,
         "Unrecognizable file format, Bond records.", 1, 2, 1},
        // The second molecule's bond names atoms of the first only: no bond.
        {first + "@<TRIPOS>MOLECULE\nb\n1 1\n\n\n@<TRIPOS>BOND\n1 1 2 1\n", true, "", 2, 2, 1},
        // A position or charge that is no number makes no atom; its place stays empty.
        {Molecule2("n", {"1 C nan 0 0 C.3 1 LIG1 0", "2 C 1 0 0 C.3 1 LIG1 inf", "3 C 2 0 0 C.3 1 LIG1 0"},
                   {"1 1 3 1", "2 3 3 1"}),
         true, "", 1, 1, 0},
        // Counts far beyond the lines: the record ends with the text.
        {"@<TRIPOS>MOLECULE\nbig\n2000000000 2000000000\n\n\n@<TRIPOS>ATOM\n1 C 0 0 0 C.3 1 LIG1 0\n", true, "", 1, 1,
         0},
    };
    for (const auto& c : cases) {
        Object root(nullptr);
        PlainTripos tripos;
        EXPECT_EQ(ReadMolText(tripos, c.text, root), c.result) << c.text;
        EXPECT_EQ(tripos.GetErrorMessage(), c.message) << c.text;
        // The step after reading runs once on success, even for an empty text, and not at all
        // after a failure.
        EXPECT_EQ(tripos.postProcessed, c.result ? 1 : 0);
        EXPECT_EQ(MolMoleculesBelow(root).size(), c.molecules) << c.text;
        EXPECT_EQ(MolAtomsBelow(root).size(), c.atoms) << c.text;
        EXPECT_EQ(MolBondsBelow(root).size(), c.bonds) << c.text;
    }
}

} // namespace mol2_read_tests

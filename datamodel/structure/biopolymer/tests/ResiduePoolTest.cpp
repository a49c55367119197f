// ResiduePool: records, creation of residues and chains, and the links between residues.
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"

#include <gtest/gtest.h>

#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/tests/StructureBuild.h"

using namespace Halcyne;
using structtest::AddAtom;

namespace {

// Exercises the shared pool from look-up to linking: it finds records by type or name, creates
// chains and residues whose class follows from the name and the parent, and then bonds atoms
// inside and between residues. The creation tests compare classes and record names, while the
// bonding tests add a few atoms at chosen distances and inspect the attachments. The pool is one
// object for the whole process, and so are the makers that supply its protein classes. A test that
// replaces those makers has to put working ones back before it ends.
ResiduePool& Pool() { return *ResiduePool::GetResiduePool(); }

TEST(ResiduePool, HoldsTheTableInItsOrder)
{
    EXPECT_EQ(Pool().GetCount(), 56);
    EXPECT_EQ(ResiduePool::GetResiduePool(), &Pool());
    struct Case { int type; const char* pdb; };
    // Types are plain integers here so that values with no record, such as 99, can be cast and
    // passed in. They give the same UNK record as type 0, so a caller gets a usable record either
    // way.
    const Case byType[] = {{21, "ADE"}, {24, "CYT"}, {40, "OMU"}, {99, "UNK"}, {0, "UNK"}, {5, "CYS"}};
    for (const auto& c : byType)
        EXPECT_EQ(Pool().GetResidueData(static_cast<ResidueStuff::ResidueType>(c.type))->GetPDBName(), c.pdb);
    // Names match by exact case: "ala" is unknown although "ALA" exists.
    EXPECT_EQ(Pool().GetResidueData("ala")->GetPDBName(), "UNK");
    EXPECT_EQ(Pool().GetResidueData("")->GetPDBName(), "UNK");
    // The class is 0 for unknown names, 1 for amino acids and 2 for nucleic acids. UNK itself has
    // class 0, so a name without a record and the unknown record cannot be told apart by class.
    EXPECT_EQ(Pool().GetLSType(""), 0);
    EXPECT_EQ(Pool().GetLSType("HOH"), 0);
    EXPECT_EQ(Pool().GetLSType("UNK"), 0);
    EXPECT_EQ(Pool().GetLSType("TRP"), 1);
    EXPECT_EQ(Pool().GetLSType("U3'"), 2);
    EXPECT_EQ(Pool().GetResidueType("PCA"), 26);
    EXPECT_EQ(Pool().GetResidueType("ZN"), 0);
}

TEST(ResiduePool, CreatesResiduesOfTheClassTheNameAndParentImply)
{
    Object root(nullptr);
    auto* dna = static_cast<NucleicAcidChain*>(Pool().CreateChain(&root, "G"));
    ASSERT_TRUE(dna->IsA(NucleicAcidChain::classType));
    Chain* other = Pool().CreateChain(&root, "UNK");
    EXPECT_EQ(other->GetClassType(), Chain::classType);

    // HOH has no record, so the parent decides the class: a nucleic acid under this chain, a plain
    // Residue under the other one below. The record is UNK in this case, and its grey 125, 125,
    // 125 becomes the residue's colour.
    Residue* water = Pool().CreateResidue(dna, "HOH");
    EXPECT_TRUE(water->IsA(NucleicAcid::classType));
    EXPECT_EQ(water->GetPDBName(), "UNK");
    EXPECT_EQ(water->GetColor(), Color(125, 125, 125));
    Residue* plain = Pool().CreateResidue(other, "HOH");
    EXPECT_EQ(plain->GetClassType(), Residue::classType);
    // A name that has a record outweighs the parent: 2MG becomes a nucleic acid even in a plain
    // chain, and it is still attached to that chain.
    Residue* guanosine = Pool().CreateResidue(other, "2MG");
    EXPECT_TRUE(guanosine->IsA(NucleicAcid::classType));
    EXPECT_EQ(guanosine->GetParent(), other);

    struct Case { const char* name; const char* pdb; };
    // One-letter names ignore case, so "a" gives ADE, while longer names must match exactly: the
    // trailing blank makes "GUA " unknown. An unmatched letter also gives UNK.
    const Case letters[] = {{"a", "ADE"}, {"G", "GUA"}, {"u", "URD"}, {"OMC", "OMC"}, {"x", "UNK"}, {"GUA ", "UNK"}};
    for (const auto& c : letters)
        EXPECT_EQ(Pool().CreateNucleicAcid(dna, c.name)->GetPDBName(), c.pdb) << c.name;
    EXPECT_EQ(Pool().CreateAminoAcid(other, "w")->GetPDBName(), "TRP");
    // Several amino acid records share the symbol X; the first of them in table order is ACE.
    EXPECT_EQ(Pool().CreateAminoAcid(other, "X")->GetPDBName(), "ACE");
    EXPECT_EQ(Pool().CreateAminoAcid(other, "LYS")->GetPDBName(), "LYS");
}

// Stand-ins for the protein classes that fill the pool's makers.
class MadeAminoAcid : public Residue {
public:
    using Residue::Residue;
};
class MadeProteinChain : public Chain {
public:
    using Chain::Chain;
};

TEST(ResiduePool, AminoAcidClassesComeFromTheProteinMakers)
{
    Object root(nullptr);
    // The protein classes fill the makers when the library loads.
    EXPECT_EQ(Pool().CreateChain(&root, "ALA")->GetClassType(), AminoAcidChain::classType);
    // The pool calls these makers instead of naming the protein classes itself. Distinct classes
    // are used so that the casts below prove which maker ran.
    ResiduePool::ProteinMakers makers;
    makers.makeAminoAcid = [](Object* parent) -> Residue* { return new MadeAminoAcid(parent); };
    makers.makeAminoAcidChain = [](Object* parent) -> Chain* { return new MadeProteinChain(parent); };
    ResiduePool::SetProteinMakers(makers);
    Chain* chain = Pool().CreateChain(&root, "ALA");
    Residue* residue = Pool().CreateResidue(chain, "CYS");
    // The normal makers go back before the expectations run. Without this step, later tests in the
    // same process would receive the classes made above.
    ResiduePool::ProteinMakers proteins;
    proteins.makeAminoAcid = [](Object* parent) -> Residue* { return new AminoAcid(parent); };
    proteins.makeAminoAcidChain = [](Object* parent) -> Chain* { return new AminoAcidChain(parent); };
    ResiduePool::SetProteinMakers(proteins);
    EXPECT_NE(dynamic_cast<MadeProteinChain*>(chain), nullptr);
    EXPECT_NE(dynamic_cast<MadeAminoAcid*>(residue), nullptr);
    // The maker only constructs the object; the CYS record is set by the pool afterwards, so a
    // replacement maker need not look up anything.
    EXPECT_EQ(residue->GetPDBName(), "CYS");
}

// Two consecutive residues whose C and N are d apart.
struct Pair {
    // A member, so the chain is already constructed when the constructor's body makes the two
    // residues its children.
    Chain chain{nullptr};
    Residue* first;
    Residue* second;
    explicit Pair(double d, const char* a = "ALA", const char* b = "GLY")
    {
        first = Pool().CreateResidue(&chain, a);
        second = Pool().CreateResidue(&chain, b);
        AddAtom(first, "C", "C", Point3d(0, 0, 0));
        AddAtom(second, "N", "N", Point3d(d, 0, 0));
    }
};

TEST(ResiduePool, PeptideLinkNeedsBondingDistance)
{
    Pair close(1.3);
    // The later residue is the first argument and the earlier one the second. The link runs from
    // the earlier residue's C to the later one's N, here 1.3 apart.
    EXPECT_TRUE(Pool().BondBetweenResidues(close.second, close.first));
    EXPECT_NE(structtest::AtomOf(close.first, "C")->FindBond(structtest::AtomOf(close.second, "N")), nullptr);
    EXPECT_TRUE(Pool().BondBetweenResidues(close.second, close.first));  // already bonded

    Pair far(5.0);
    // At 5.0 the call reports false and leaves N without attachments, so failure has no partial
    // effect.
    EXPECT_FALSE(Pool().BondBetweenResidues(far.second, far.first));
    EXPECT_EQ(structtest::AtomOf(far.second, "N")->GetNumAttached(), 0);
}

TEST(ResiduePool, PhosphodiesterLinkRunsFromO3ToP)
{
    NucleicAcidChain chain(nullptr);
    Residue* first = Pool().CreateResidue(&chain, "A");
    Residue* second = Pool().CreateResidue(&chain, "C");
    // The sugar oxygen is found under both namings: O3* is used here and links at 1.6, O3' is used
    // further down.
    AddAtom(first, "O3*", "O", Point3d(0, 0, 0));
    Atom3d* p = AddAtom(second, "P", "P", Point3d(1.6, 0, 0));
    EXPECT_TRUE(Pool().BondBetweenResidues(second, first));
    EXPECT_EQ(p->GetNumAttached(), 1);
    p->SetXYZ(Point3d(5, 0, 0));
    Residue* distant = Pool().CreateResidue(&chain, "U");
    // This O3' and the next P are 5 apart, so the refusal below comes from distance and not from a
    // missing atom.
    AddAtom(second, "O3'", "O", Point3d(0, 5, 0));
    AddAtom(distant, "P", "P", Point3d(0, 10, 0));
    EXPECT_FALSE(Pool().BondBetweenResidues(distant, second));
    // Detached before deletion so that the chain does not keep a deleted child.
    distant->SetParent(nullptr);
    delete distant;

    // Without P nothing links; an N after a residue without C is not linked to its O3'.
    Residue* third = Pool().CreateResidue(&chain, "G");
    EXPECT_FALSE(Pool().BondBetweenResidues(third, second));
    AddAtom(third, "N", "N", Point3d(3.5, 0, 0));
    EXPECT_FALSE(Pool().BondBetweenResidues(third, second));
}

// A hydrogen may end up with two bonds: HA is 1.0 from the carbon and 1.15 from the nitrogen, and
// both are bonded. HA and H2 are only 0.8 apart, yet hydrogens are not bonded to each other. The
// lower distance limit leaves H3 bare although it is the closest to the oxygen.
TEST(ResiduePool, HydrogensBondToEveryHeavyAtomWithinReach)
{
    Residue residue(nullptr);
    Atom3d* c = AddAtom(&residue, "CA", "C", Point3d(0, 0, 0));
    Atom3d* h = AddAtom(&residue, "HA", "H", Point3d(1.0, 0, 0));
    // 1.15 from the hydrogen, 1.86 from the carbon.
    Atom3d* n = AddAtom(&residue, "N", "N", Point3d(1.575, 0.996, 0));
    Atom3d* far = AddAtom(&residue, "O", "O", Point3d(5, 0, 0));
    Atom3d* h2 = AddAtom(&residue, "H2", "H", Point3d(1.0, 0.8, 0));
    // 0.3 from the oxygen: two atoms on one spot are never bonded.
    Atom3d* h3 = AddAtom(&residue, "H3", "H", Point3d(5.3, 0, 0));
    EXPECT_TRUE(Pool().BondHydrogens(&residue));
    EXPECT_EQ(h3->GetNumAttached(), 0);
    EXPECT_TRUE(h->IsBonded(c));
    EXPECT_TRUE(h->IsBonded(n));
    EXPECT_FALSE(h->IsBonded(h2));
    EXPECT_EQ(far->GetNumAttached(), 0);
    EXPECT_EQ(h->FindBond(c)->GetType(), Bond::Single);
}

// Bonding by name ignores distance: CA and the first CB are 10 apart and are still bonded. Of two
// atoms named CB the first child wins, so the one at index 2 stays free. A label in the wrong case
// makes the call fail without creating a bond.
TEST(ResiduePool, MakeBondFindsAtomsByExactLabel)
{
    Residue residue(nullptr);
    Atom3d* a = AddAtom(&residue, "CA", "C", Point3d(0, 0, 0));
    AddAtom(&residue, "CB", "C", Point3d(10, 0, 0));
    AddAtom(&residue, "CB", "C", Point3d(20, 0, 0));
    EXPECT_FALSE(Pool().MakeBond(&residue, "CA", "cb", Bond::Double));
    EXPECT_EQ(a->GetNumAttached(), 0);
    ASSERT_TRUE(Pool().MakeBond(&residue, "CA", "CB", Bond::Double));
    Bond* bond = structtest::BondOf(&residue, "CA", "CB");
    ASSERT_NE(bond, nullptr);
    EXPECT_EQ(bond->GetType(), Bond::Double);
    // The residue becomes the bond's parent, so the bond sits in the same tree as its atoms.
    EXPECT_EQ(bond->GetParent(), &residue);
    EXPECT_EQ(static_cast<Atom3d*>(residue.GetChild(2))->GetNumAttached(), 0);
    // An existing bond only changes type.
    ASSERT_TRUE(Pool().MakeBond(&residue, "CB", "CA", Bond::Single));
    // The names were given in reverse order this time, yet the same bond was found: its type
    // changed and the number of attachments did not.
    EXPECT_EQ(a->GetNumAttached(), 1);
    EXPECT_EQ(bond->GetType(), Bond::Single);
}

// The four atoms of both residues follow one pattern, so each CA must have two neighbours, N and
// C, both 1.4 away. The link at the end joins the last residue of one chain to the first of the
// next, which shows that bonding carries on past the end of a chain.
TEST(ResiduePool, ChainsAreLinkedAcrossTheirEnds)
{
    Object root(nullptr);
    Chain* a = Pool().CreateChain(&root, "UNK");
    Chain* b = Pool().CreateChain(&root, "UNK");
    Residue* last = Pool().CreateResidue(a, "GLY");
    Residue* first = Pool().CreateResidue(b, "GLY");
    const char* names[] = {"N", "CA", "C", "O"};
    const char* symbols[] = {"N", "C", "C", "O"};
    const Point3d at[] = {Point3d(0, 0, 0), Point3d(1.4, 0, 0), Point3d(2.8, 0, 0), Point3d(2.8, 1.2, 0)};
    // The second chain begins 1.33 after the first one's C.
    const Point3d shift(4.13, 0, 0);
    for (int i = 0; i < 4; ++i) {
        AddAtom(last, names[i], symbols[i], at[i]);
        AddAtom(first, names[i], symbols[i], at[i] + shift);
    }
    EXPECT_TRUE(Pool().ConstructResidueBonds(&root));
    EXPECT_EQ(structtest::AtomOf(last, "CA")->GetNumAttached(), 2);
    EXPECT_TRUE(structtest::AtomOf(last, "C")->IsBonded(structtest::AtomOf(first, "N")));
}

}  // namespace

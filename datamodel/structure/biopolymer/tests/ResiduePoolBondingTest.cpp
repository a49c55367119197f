// ResiduePool: bonding of whole models: templates with their fallback to distance, disulfide
// bridges within a molecule and the water chain.
#include <gtest/gtest.h>

#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureBuild.h"

using namespace Halcyne;
using structtest::AddAtom;
using structtest::AtomOf;

namespace {

// Builds small structures atom by atom, has the shared pool bond them and checks which atoms end
// up joined and by what bond type. The hand-placed coordinates carry the tests: a pair lies either
// at bonding distance or several units away, so one wrong rule changes a count. The helpers put
// residues under a chain, the chain goes under a molecule or straight under a root object, and the
// pool is then called on that root. Bridges are searched with FindDisulfides, whole models with
// ConstructResidueBonds. All tests share the single pool, so nothing they do may depend on its
// starting fresh.
ResiduePool& BondingPool() { return *ResiduePool::GetResiduePool(); }

// A cysteine with only its sulphur, placed at the point.
Residue* Cysteine(Object* chain, const Point3d& sg)
{
    Residue* residue = BondingPool().CreateResidue(chain, "CYS");
    AddAtom(residue, "SG", "S", sg);
    return residue;
}

// Two sulphur pairs are equally close, 2.04 apart: c1 with c3 and c2 with c4. Only the second pair
// spans two molecules, so distance cannot explain why it stays unbonded.
TEST(ResiduePoolBonding, DisulfidesOnlyWithinOneMolecule)
{
    Object root(nullptr);
    auto* one = new Molecule(&root);
    auto* other = new Molecule(&root);
    Chain* a = BondingPool().CreateChain(one, "UNK");
    Chain* b = BondingPool().CreateChain(other, "UNK");
    Residue* c1 = Cysteine(a, Point3d(0, 0, 0));
    Residue* c2 = Cysteine(a, Point3d(20, 0, 0));
    Residue* c3 = Cysteine(a, Point3d(2.04, 0, 0));
    Residue* c4 = Cysteine(b, Point3d(20, 2.04, 0));
    EXPECT_TRUE(BondingPool().FindDisulfides(&root));
    EXPECT_TRUE(AtomOf(c1, "SG")->IsBonded(AtomOf(c3, "SG")));
    EXPECT_EQ(AtomOf(c1, "SG")->FindBond(AtomOf(c3, "SG"))->GetType(), Bond::Single);
    EXPECT_FALSE(AtomOf(c2, "SG")->IsBonded(AtomOf(c4, "SG")));
    EXPECT_EQ(AtomOf(c2, "SG")->GetNumAttached(), 0);
    // A repeated search still reports success but must not add a second bond between the same
    // sulphurs, so c1 keeps one attachment.
    EXPECT_TRUE(BondingPool().FindDisulfides(&root));
    EXPECT_EQ(AtomOf(c1, "SG")->GetNumAttached(), 1);
}

// A molecule inside another: its cysteines are the outer molecule's too, whichever call finds
// the bridges (the bonding of whole models finds them at its first cysteine).
TEST(ResiduePoolBonding, DisulfidesOfANestedMoleculeBelongToTheOuterOne)
{
    // The model is rebuilt for each entry point, because bonds left by the first pass would hide a
    // failure of the second.
    for (const bool throughModelBonding : {false, true}) {
        Object root(nullptr);
        auto* outer = new Molecule(&root);
        Residue* c1 = Cysteine(BondingPool().CreateChain(outer, "UNK"), Point3d(0, 0, 0));
        auto* inner = new Molecule(outer);
        // The inner chain holds one cysteine for each outcome. c2 is 2.04 from c1 of the enclosing
        // molecule and must bond; c3 is 2.04 from c4, which sits in a sibling molecule, and must
        // not.
        Chain* b = BondingPool().CreateChain(inner, "UNK");
        Residue* c2 = Cysteine(b, Point3d(2.04, 0, 0));
        Residue* c3 = Cysteine(b, Point3d(40, 0, 0));
        auto* apart = new Molecule(&root);
        Residue* c4 = Cysteine(BondingPool().CreateChain(apart, "UNK"), Point3d(40, 2.04, 0));
        if (throughModelBonding)
            EXPECT_TRUE(BondingPool().ConstructResidueBonds(&root));
        else
            EXPECT_TRUE(BondingPool().FindDisulfides(&root));
        EXPECT_TRUE(AtomOf(c1, "SG")->IsBonded(AtomOf(c2, "SG"))) << throughModelBonding;
        EXPECT_FALSE(AtomOf(c3, "SG")->IsBonded(AtomOf(c4, "SG"))) << throughModelBonding;
        EXPECT_EQ(AtomOf(c1, "SG")->GetNumAttached(), 1) << throughModelBonding;
    }
}

// Three water molecules as residues of a chain with that label.
Chain* WaterChain(Object* parent, const char* label)
{
    Chain* chain = BondingPool().CreateChain(parent, "HOH");
    chain->SetLabel(label);
    for (int i = 0; i < 3; ++i) {
        Residue* water = BondingPool().CreateResidue(chain, "HOH");
        // Oxygens stand 5 apart while both O-H distances are about 0.96. The nearest atoms of
        // neighbouring waters are still more than 3.9 apart, so bonding by distance cannot join
        // two molecules.
        const Point3d at(5.0 * i, 0, 0);
        AddAtom(water, "O", "O", at);
        AddAtom(water, "H1", "H", at + Point3d(0.96, 0, 0));
        AddAtom(water, "H2", "H", at + Point3d(-0.24, 0.93, 0));
    }
    return chain;
}

// Exactly two attachments per oxygen are expected under either spelling of the label, so a missing
// hydrogen and a stray bond to a neighbour both fail.
TEST(ResiduePoolBonding, WaterChainIsBondedByDistance)
{
    for (const char* label : {"Water", "water"}) {
        Object root(nullptr);
        Chain* chain = WaterChain(&root, label);
        EXPECT_TRUE(BondingPool().ConstructResidueBonds(&root));
        for (int i = 0; i < 3; ++i) {
            auto* water = static_cast<Residue*>(chain->GetChild(i));
            EXPECT_EQ(AtomOf(water, "O")->GetNumAttached(), 2) << label;
        }
    }
}

// The bond type reveals which path was taken. C and O are about 1.20 apart, so both paths bond
// them, but distance gives a single bond and the glycine template a double one. The label match is
// case-sensitive: "Water" yields Single and "water" yields Double.
TEST(ResiduePoolBonding, OnlyTheChainLabelledWaterSkipsTheTemplates)
{
    for (const char* label : {"Water", "water"}) {
        Object root(nullptr);
        Chain* chain = BondingPool().CreateChain(&root, "GLY");
        chain->SetLabel(label);
        Residue* gly = BondingPool().CreateResidue(chain, "GLY");
        AddAtom(gly, "N", "N", Point3d(0, 0, 0));
        AddAtom(gly, "CA", "C", Point3d(1.46, 0, 0));
        AddAtom(gly, "C", "C", Point3d(2.0, 1.4, 0));
        AddAtom(gly, "O", "O", Point3d(3.2, 1.5, 0));
        // A chain of one child would be left alone.
        AddAtom(BondingPool().CreateResidue(chain, "HOH"), "O", "O", Point3d(9, 0, 0));
        EXPECT_TRUE(BondingPool().ConstructResidueBonds(&root));
        const Bond* carbonyl = AtomOf(gly, "C")->FindBond(AtomOf(gly, "O"));
        // The assertion stops the test on a missing bond, since the next line dereferences the
        // pointer.
        ASSERT_NE(carbonyl, nullptr) << label;
        // Wrapping the label in std::string compares its text; comparing the two char pointers
        // would compare addresses.
        EXPECT_EQ(carbonyl->GetType(), std::string(label) == "Water" ? Bond::Single : Bond::Double) << label;
    }
}

// CB1 is about 1.53 from CA, so distance finds the bond that the template cannot name. C-O is
// still Double, whereas bonding by distance alone gives Single for the same positions in the
// water-label test, so the fallback must not discard the template's bond types.
TEST(ResiduePoolBonding, IncompleteTemplatesFallBackToDistance)
{
    Object root(nullptr);
    Chain* chain = BondingPool().CreateChain(&root, "ALA");
    Residue* ala = BondingPool().CreateResidue(chain, "ALA");
    AddAtom(ala, "N", "N", Point3d(0, 0, 0));
    AddAtom(ala, "CA", "C", Point3d(1.46, 0, 0));
    AddAtom(ala, "C", "C", Point3d(2.0, 1.4, 0));
    AddAtom(ala, "O", "O", Point3d(3.2, 1.5, 0));
    // CB is written under another name: the template is incomplete.
    AddAtom(ala, "CB1", "C", Point3d(2.0, -1.4, 0.3));
    EXPECT_TRUE(BondingPool().ConstructResidueBonds(&root));
    EXPECT_TRUE(AtomOf(ala, "CA")->IsBonded(AtomOf(ala, "CB1")));
    EXPECT_EQ(AtomOf(ala, "C")->FindBond(AtomOf(ala, "O"))->GetType(), Bond::Double);
}

}  // namespace

// The residue bond templates: bonds by name, required bonds, hydrogens, protonation, renaming
// of amide atoms and the two sugar namings.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/Rational.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResidueBondTemplateData.h"
#include "datamodel/structure/biopolymer/ResidueBondTemplates.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/biopolymer/ResidueTable.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/elements/ElementTable.h"
#include "datamodel/structure/tests/StructureBuild.h"

using namespace Halcyne;
using structtest::AddAtom;
using structtest::AtomOf;
using structtest::BondOf;

namespace {

ResidueBondTemplate BuiltInResidueTemplate(const char* pdbName)
{
    return BuiltInResidueTable()[ResidueTableRowByName(pdbName)].bondTemplate;
}

// A residue of the PDB name holding every atom its template names except those in skip, 3 Å
// apart so that only the hydrogens added later come within bonding reach.
Residue* TemplateResidue(Object* parent, const char* pdbName, const std::set<std::string>& skip = {},
                         bool starNames = false)
{
    Residue* residue = ResiduePool::GetResiduePool()->CreateResidue(parent, pdbName);
    const auto id = BuiltInResidueTemplate(pdbName);
    // A vector and not a set, so that the atoms are created in the order the template first names
    // them. An atom named by several bonds is still added only once.
    std::vector<std::string> names;
    for (const auto& bond : TemplateBondsOf(id, starNames))
        for (const char* name : {bond.first, bond.second})
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    int i = 0;
    for (const auto& name : names) {
        // Skipped names take no place on the line, because the counter moves only when an atom is
        // added. They must use the same sugar naming as the template asked for: "O2*" skips
        // nothing among the "'" names.
        if (skip.count(name))
            continue;
        // The first letter of the name is enough as the element here: "OD1" gives O, "CA" gives C
        // and "P" gives P.
        const std::string symbol(1, name[0]);
        AddAtom(residue, name.c_str(), symbol.c_str(), Point3d(3.0 * i++, 0, 0));
    }
    return residue;
}

// count hydrogens 1 Å from the atom, off the line of heavy atoms.
void AddHydrogens(Residue* residue, const char* label, int count)
{
    const Point3d at = AtomOf(residue, label)->GetXYZ();
    // Three offsets, so count may be at most 3. They point along y and z while the heavy atoms lie
    // along x, which leaves each hydrogen 1 Å from its own atom and more than 3 Å from the next.
    const Point3d offsets[] = {Point3d(0, 1, 0), Point3d(0, 0, 1), Point3d(0, -1, 0)};
    for (int k = 0; k < count; ++k)
        AddAtom(residue, "H", "H", at + offsets[k]);
}

int NumBonds(const Residue* residue) { return residue->GetNumChildren(Bond::classType); }

// A missing bond gives -1, which matches none of the types the tests expect, so the comparison
// fails without reading through a null pointer.
Bond::BondType TypeOf(const Residue* residue, const char* a, const char* b)
{
    const Bond* bond = BondOf(residue, a, b);
    return bond != nullptr ? bond->GetType() : static_cast<Bond::BondType>(-1);
}

Rational ChargeOf(const Residue* residue, const char* label) { return AtomOf(residue, label)->GetFormalCharge(); }

// The fractions are compared by cross-multiplication, so 2/4 counts as 1/2 because 2 * 2 equals 1
// * 4. A zero charge never matches, not even when zero is asked for, and Uncharged covers that
// case.
bool HasCharge(const Residue* residue, const char* label, int numerator, int denominator)
{
    const Rational charge = ChargeOf(residue, label);
    return charge.GetNumerator() * denominator == numerator * charge.GetDenominator() && charge.GetNumerator() != 0;
}

bool Uncharged(const Residue* residue, const char* label) { return ChargeOf(residue, label).GetNumerator() == 0; }

TEST(ResidueBondTemplates, AlanineNeedsEveryListedAtom)
{
    Chain chain(nullptr);
    Residue* full = TemplateResidue(&chain, "ALA");
    AddHydrogens(full, "CA", 1);
    EXPECT_EQ(BondAla(full), 1);
    // Four bonds between heavy atoms, N-CA, CA-C, C-O and CA-CB, plus the one to the added
    // hydrogen.
    EXPECT_EQ(NumBonds(full), 5);
    EXPECT_EQ(TypeOf(full, "C", "O"), Bond::Double);

    // A missing CB makes the result 0, but the three bonds whose atoms are present are still made.
    Residue* partial = TemplateResidue(&chain, "ALA", {"CB"});
    EXPECT_EQ(BondAla(partial), 0);
    EXPECT_EQ(NumBonds(partial), 3);
}

// The atoms are looked up once per residue: the answers must stay FindChild's, the first direct
// child atom of the label, whatever else carries it.
TEST(ResidueBondTemplates, TheFirstAtomOfALabelIsBonded)
{
    Chain chain(nullptr);
    Residue* residue = ResiduePool::GetResiduePool()->CreateResidue(&chain, "ALA");
    (new Chain(residue))->SetLabel("CB");
    // The residue already holds a chain labelled "CB", which comes first but is no atom and must
    // be passed over. Of the two CB atoms, number 4 is then bonded and number 5 stays without
    // bonds.
    const char* names[] = {"N", "CA", "C", "O", "CB", "CB"};
    std::vector<Atom3d*> atoms;
    int i = 0;
    for (const char* name : names)
        atoms.push_back(AddAtom(residue, name, name[0] == 'O' ? "O" : name[0] == 'N' ? "N" : "C", Point3d(3.0 * i++, 0, 0)));
    EXPECT_EQ(BondAla(residue), 1);
    EXPECT_NE(atoms[1]->FindBond(atoms[4]), nullptr);
    EXPECT_EQ(atoms[5]->GetNumAttached(), 0);
    EXPECT_EQ(NumBonds(residue), 4);
}

TEST(ResidueBondTemplates, ArginineByItsHydrogens)
{
    Chain chain(nullptr);
    // Without hydrogens the group is taken as charged: both CZ-NH bonds are partial doubles and
    // the charge of +1 is split into two halves.
    Residue* bare = TemplateResidue(&chain, "ARG");
    EXPECT_EQ(BondArg(bare), 1);
    EXPECT_EQ(TypeOf(bare, "CZ", "NH1"), Bond::PartialDouble);
    EXPECT_EQ(TypeOf(bare, "CZ", "NH2"), Bond::PartialDouble);
    EXPECT_TRUE(HasCharge(bare, "NH1", 1, 2));
    EXPECT_TRUE(HasCharge(bare, "NH2", 1, 2));

    // Two hydrogens on each NH but none on NE make it neutral, and the double bond moves to NE-CZ.
    // The third residue adds the one on NE and is charged again.
    Residue* neutral = TemplateResidue(&chain, "ARG");
    AddHydrogens(neutral, "NH1", 2);
    AddHydrogens(neutral, "NH2", 2);
    EXPECT_EQ(BondArg(neutral), 1);
    EXPECT_EQ(TypeOf(neutral, "NE", "CZ"), Bond::Double);
    EXPECT_EQ(TypeOf(neutral, "CZ", "NH1"), Bond::Single);
    EXPECT_EQ(TypeOf(neutral, "CZ", "NH2"), Bond::Single);
    EXPECT_TRUE(Uncharged(neutral, "NH1"));
    EXPECT_TRUE(Uncharged(neutral, "NH2"));

    Residue* charged = TemplateResidue(&chain, "ARG");
    AddHydrogens(charged, "NH1", 2);
    AddHydrogens(charged, "NH2", 2);
    AddHydrogens(charged, "NE", 1);
    BondArg(charged);
    EXPECT_TRUE(HasCharge(charged, "NH1", 1, 2));
    EXPECT_EQ(TypeOf(charged, "NE", "CZ"), Bond::Single);
}

TEST(ResidueBondTemplates, CarboxylatesByTheirHydrogens)
{
    Chain chain(nullptr);
    Residue* asp = TemplateResidue(&chain, "ASP");
    // The oxygen with the hydrogen gets the single bond and the other the double one. The last
    // residue below puts its hydrogen on the first oxygen, to show that the choice follows the
    // hydrogen and not the order of names.
    AddHydrogens(asp, "OD2", 1);
    EXPECT_EQ(BondAsp(asp), 1);
    EXPECT_EQ(TypeOf(asp, "CG", "OD1"), Bond::Double);
    EXPECT_EQ(TypeOf(asp, "CG", "OD2"), Bond::Single);
    EXPECT_TRUE(Uncharged(asp, "OD1"));

    Residue* glu = TemplateResidue(&chain, "GLU");
    // With no hydrogen on either oxygen the group is ionised, and its charge of -1 is shared as
    // two halves.
    EXPECT_EQ(BondGlu(glu), 1);
    EXPECT_TRUE(HasCharge(glu, "OE1", -1, 2));
    EXPECT_TRUE(HasCharge(glu, "OE2", -1, 2));
    EXPECT_EQ(TypeOf(glu, "CD", "OE1"), Bond::PartialDouble);

    Residue* glu1 = TemplateResidue(&chain, "GLU");
    AddHydrogens(glu1, "OE1", 1);
    BondGlu(glu1);
    EXPECT_EQ(TypeOf(glu1, "CD", "OE1"), Bond::Single);
    EXPECT_EQ(TypeOf(glu1, "CD", "OE2"), Bond::Double);
}

TEST(ResidueBondTemplates, HistidineAndLysineByTheirHydrogens)
{
    Chain chain(nullptr);
    Residue* hid = TemplateResidue(&chain, "HIS");
    AddHydrogens(hid, "NE2", 1);
    BondHis(hid);
    EXPECT_EQ(TypeOf(hid, "ND1", "CE1"), Bond::Double);
    EXPECT_EQ(TypeOf(hid, "CE1", "NE2"), Bond::Single);

    Residue* hip = TemplateResidue(&chain, "HIS");
    AddHydrogens(hip, "NE2", 1);
    AddHydrogens(hip, "ND1", 1);
    BondHis(hip);
    EXPECT_TRUE(HasCharge(hip, "NE2", 1, 1));

    // Without ring hydrogens the double bond goes to CE1-NE2 and nothing is charged, unlike
    // arginine, which is taken as charged when bare.
    Residue* bare = TemplateResidue(&chain, "HIS");
    BondHis(bare);
    EXPECT_EQ(TypeOf(bare, "ND1", "CE1"), Bond::Single);
    EXPECT_EQ(TypeOf(bare, "CE1", "NE2"), Bond::Double);
    EXPECT_TRUE(Uncharged(bare, "NE2"));

    // Lysine with no hydrogens is treated like one with three, as charged. Two hydrogens make it
    // neutral.
    for (const auto& [hydrogens, charged] : {std::pair{0, true}, {2, false}, {3, true}}) {
        Residue* lys = TemplateResidue(&chain, "LYS");
        AddHydrogens(lys, "NZ", hydrogens);
        EXPECT_EQ(BondLys(lys), 1);
        EXPECT_EQ(HasCharge(lys, "NZ", 1, 1), charged) << hydrogens;
    }
}

TEST(ResidueBondTemplates, AmbiguousAmideAtomsAreNamed)
{
    Chain chain(nullptr);
    Residue* asn = TemplateResidue(&chain, "ASN", {"OD1", "ND2"});
    // The two atoms stand in for the missing OD1 and ND2 under ambiguous names. Bonding must leave
    // one oxygen called OD1 and one nitrogen called ND2, each in its element's colour, before the
    // amide bonds can be placed.
    AddAtom(asn, "AD1", "N", Point3d(0, 5, 0));
    AddAtom(asn, "AD2", "O", Point3d(0, 8, 0));
    EXPECT_EQ(BondAsn(asn), 1);
    Atom3d* o = AtomOf(asn, "OD1");
    Atom3d* n = AtomOf(asn, "ND2");
    ASSERT_NE(o, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(o->GetElementType(), 8);
    EXPECT_EQ(n->GetElementType(), 7);
    EXPECT_EQ(o->GetColor(), o->GetElement()->GetColor());
    EXPECT_EQ(n->GetColor(), n->GetElement()->GetColor());
    EXPECT_EQ(TypeOf(asn, "CG", "OD1"), Bond::Double);
    EXPECT_EQ(TypeOf(asn, "CG", "ND2"), Bond::Single);

    Residue* gln = TemplateResidue(&chain, "GLN", {"OE1", "NE2"});
    // Both atoms enter as carbon, so the right elements afterwards can only come from the
    // renaming.
    AddAtom(gln, "AE1", "C", Point3d(0, 5, 0));
    AddAtom(gln, "AE2", "C", Point3d(0, 8, 0));
    EXPECT_EQ(BondGln(gln), 1);
    EXPECT_EQ(AtomOf(gln, "OE1")->GetElementType(), 8);
    EXPECT_EQ(AtomOf(gln, "NE2")->GetElementType(), 7);
}

TEST(ResidueBondTemplates, NucleosidesAtTheFivePrimeEnd)
{
    struct Case { const char* name; ResidueBondMethod method; int result; };
    // The result is for a residue without its phosphate. The first four accept that and return 1,
    // while the other three return 0, though all seven return 1 when complete.
    const Case cases[] = {
        {"ADE", &BondAde, 1}, {"GUA", &BondGua, 1}, {"THY", &BondThy, 1}, {"CYT", &BondCyt, 1},
        {"URD", &BondUrd, 0}, {"PSU", &BondPSU, 0}, {"H2U", &BondH2U, 0},
    };
    for (const auto& c : cases) {
        Chain chain(nullptr);
        Residue* terminal = TemplateResidue(&chain, c.name, {"P", "O1P", "O2P"});
        EXPECT_EQ(c.method(terminal), c.result) << c.name;
        Residue* inner = TemplateResidue(&chain, c.name);
        EXPECT_EQ(c.method(inner), 1) << c.name;
        // A complete residue gets every bond its template lists, except GUA, which ends up with
        // one fewer.
        EXPECT_EQ(NumBonds(inner), static_cast<int>(TemplateBondsOf(BuiltInResidueTemplate(c.name)).size()) -
                                       (std::string(c.name) == "GUA" ? 1 : 0))
            << c.name;
    }
}

TEST(ResidueBondTemplates, TheTwoHydroxylAndTheSugarNaming)
{
    Chain chain(nullptr);
    // Cytidine without its 2' oxygen still counts as complete, as in DNA, whereas uridine does
    // not. Under the "*" naming uridine lacks the same atom and returns 1.
    EXPECT_EQ(BondCyt(TemplateResidue(&chain, "CYT", {"O2'"})), 1);
    EXPECT_EQ(BondUrd(TemplateResidue(&chain, "URD", {"O2'"})), 0);
    EXPECT_EQ(BondUrd(TemplateResidue(&chain, "URD", {"O2*"}, true)), 1);
    Residue* star = TemplateResidue(&chain, "CYT", {}, true);
    EXPECT_EQ(BondCyt(star), 1);
    EXPECT_NE(BondOf(star, "C1*", "N1"), nullptr);
    // "*" names without O5* are read with "'" names and find no sugar.
    EXPECT_EQ(BondCyt(TemplateResidue(&chain, "CYT", {"O5*"}, true)), 0);
    // Pseudouridine joins its sugar to the base at C5 and not at N1, so both the bond that must
    // exist and the one that must not are checked.
    Residue* psu = TemplateResidue(&chain, "PSU");
    EXPECT_EQ(BondPSU(psu), 1);
    EXPECT_NE(BondOf(psu, "C1'", "C5"), nullptr);
    EXPECT_EQ(BondOf(psu, "C1'", "N1"), nullptr);
}

TEST(ResidueBondTemplates, BaseCharges)
{
    Chain chain(nullptr);
    Residue* gua = TemplateResidue(&chain, "G");
    BondGua(gua);
    // The halves cancel: +1/2 on the nitrogen and -1/2 on the oxygen leave the base neutral
    // overall. Pseudouridine below has two such pairs, and adenine's N1 has no charge.
    EXPECT_TRUE(HasCharge(gua, "N1", 1, 2));
    EXPECT_TRUE(HasCharge(gua, "O6", -1, 2));
    Residue* psu = TemplateResidue(&chain, "PSU");
    BondPSU(psu);
    for (const char* label : {"N3", "N1"})
        EXPECT_TRUE(HasCharge(psu, label, 1, 2)) << label;
    for (const char* label : {"O4", "O2"})
        EXPECT_TRUE(HasCharge(psu, label, -1, 2)) << label;
    Residue* ade = TemplateResidue(&chain, "A");
    BondAde(ade);
    EXPECT_TRUE(Uncharged(ade, "N1"));
}

}  // namespace

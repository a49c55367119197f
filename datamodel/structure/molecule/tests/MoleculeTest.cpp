// Molecules: formula, composition, weights, volume, centre of mass, properties and hydrogens;
// Gasteiger charges of atoms; link and R-group pseudo-atoms.
#include "core/DisplayList3D.h"
#include "core/Rational.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/RuntimeMap.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "datamodel/structure/molecule/GasteigerCharge.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/molecule/PseudoAtoms.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace Halcyne {
namespace {

using namespace StructureTest;

// Builds small molecules atom by atom and compares formulas, weights, volumes and charges with
// numbers worked out by hand. Water comes from a shared helper with its hydrogens as real atoms;
// other tests leave hydrogens implicit, and several results depend on that difference.
// GasteigerCharge does its work in the constructor, from a molecule or a collection of atoms. Its
// flag decides whether the charges are also written to the atoms, and results are then read back
// per atom or as totals. The pseudo-atom tests check that link and R-group atoms sit in a molecule
// without taking part in its chemistry.
std::unique_ptr<Molecule> WaterMolecule()
{
    auto water = std::make_unique<Molecule>(nullptr);
    Atom3d* o = AddAtom(water.get(), "O");
    o->MakeBond(AddAtom(water.get(), "H", Point3d(0.96, 0, 0)), Bond::Single);
    o->MakeBond(AddAtom(water.get(), "H", Point3d(-0.24, 0.93, 0)), Bond::Single);
    return water;
}

std::vector<std::string> MoleculePropertyNames(const Object& o)
{
    ObjectPropertyArray properties;
    o.GetProperties(properties);
    std::vector<std::string> names;
    for (const ObjectProperty& p : properties)
        names.push_back(p.GetName());
    return names;
}

// The comparison is exact, including case, although reading a property by name ignores case.
bool ListsProperty(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(Molecule, FormulaAndCompositionWithImplicitHydrogens)
{
    auto water = WaterMolecule();
    EXPECT_EQ(water->CalculateNumberAtoms(), 3);
    EXPECT_EQ(water->CalculateMolFormula(), "H2 O");
    // These are mass fractions: 2 * 1.008 / 18.016 = 0.112 and 16 / 18.016 = 0.888.
    EXPECT_EQ(water->CalculateComposition(), "H: 0.112, O: 0.888");
    EXPECT_FLOAT_EQ(water->CalculateMolWeight(), 16.0f + 2 * 1.008f);
    // The exact weight adds single-isotope masses, so it differs from the average weight above.
    EXPECT_NEAR(water->CalculateExactWeight(), 15.99491464 + 2 * 1.007825037, 1e-9);
    EXPECT_EQ(water->GetPropertyAsString("molecular weight"), "18.016");

    Molecule methane(nullptr);
    AddAtom(&methane, "C");
    // The formula includes the four hydrogens that the lone carbon lacks, while the atom count
    // covers only the atoms present.
    EXPECT_EQ(methane.CalculateMolFormula(), "C H4");
    EXPECT_EQ(methane.CalculateNumberAtoms(), 1);

    Molecule methanol(nullptr);
    Atom3d* c = AddAtom(&methanol, "C");
    Atom3d* o = AddAtom(&methanol, "O", Point3d(1.4, 0, 0));
    c->MakeBond(o, Bond::Single);
    c->UpdateHydrogens(Atom::AllHydrogens, true);
    o->UpdateHydrogens(Atom::AllHydrogens, true);
    // Carbon has three hydrogens and oxygen one, merged into a single H4. Counting them again as
    // implicit would give H8.
    EXPECT_EQ(methanol.CalculateMolFormula(), "C H4 O");

    Molecule glucoseLike(nullptr);
    // Six separate C=O units stand 10 apart with no bonds between them. Each carbon has two
    // valences left, which makes 12 hydrogens, and the formula adds up the units regardless of
    // connection.
    for (int i = 0; i < 6; ++i) {
        Atom3d* carbon = AddAtom(&glucoseLike, "C", Point3d(10.0 * i, 0, 0));
        Atom3d* oxygen = AddAtom(&glucoseLike, "O", Point3d(10.0 * i, 1.4, 0));
        carbon->MakeBond(oxygen, Bond::Double);
        carbon->UpdateHydrogens(Atom::AllHydrogens, true);
    }
    EXPECT_EQ(glucoseLike.CalculateMolFormula(), "C6 H12 O6");
}

// A molecule through the property stream and back.
std::unique_ptr<CObject> MoleculeRoundTrip(Molecule& molecule)
{
    CMemFile stored;
    {
        // The inner block ends the archives' lives before the bytes are taken, and the flush
        // pushes buffered data into the memory file first.
        CArchive ar(&stored, CArchive::store);
        ar.SetObjectSchema(10);
        SchemaDictionaryArchive archive(ar);
        molecule.WriteProperties(archive, molecule.GetOID());
        ar.Flush();
    }
    const std::vector<uint8_t> bytes = stored.Detach();
    // The byte vector is declared before the file that reads from it, so it outlives the file.
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    // The schema number matches the writing side and is set before the dictionary archive is laid
    // over the stream.
    ar.SetObjectSchema(10);
    SchemaDictionaryArchive archive(ar);
    return Catalog::ReadProperties(archive);
}

TEST(Molecule, TwoDimensionalFlagIsStored)
{
    // Both values are tried, since a flag that was not stored could still match one of them by
    // default.
    for (const bool flat : {true, false}) {
        Molecule m(nullptr);
        m.Set2D(flat);
        const std::unique_ptr<CObject> loaded = MoleculeRoundTrip(m);
        const auto* copy = dynamic_cast<const Molecule*>(loaded.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Is2D(), flat);
    }
}

TEST(Molecule, ClassesAreRegisteredUnderTheirNames)
{
    for (const char* name : {"Molecule", "Head", "Tail", "RGroup"}) {
        auto made = RuntimeMap::CreateObject(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(dynamic_cast<Base*>(made.get())->GetClassHierarchyName(), name);
    }
    EXPECT_NE(Base::FindClassType("XXRGroup"), 0u);
}

TEST(Molecule, UnknownElementsAndEmptyMolecules)
{
    Molecule empty(nullptr);
    EXPECT_EQ(empty.CalculateNumberAtoms(), 0);
    EXPECT_EQ(empty.CalculateMolFormula(), "");
    EXPECT_EQ(empty.CalculateComposition(), "");
    EXPECT_EQ(empty.GetPropertyAsString("Molecular Weight"), "0.000");
    EXPECT_EQ(empty.GetPropertyAsString("Exact Mol. Weight"), "0.0000000");
    EXPECT_EQ(empty.GetPropertyAsString("Molecular Volume"), "0.0");
    // With no mass to divide by, the centre of mass is the origin.
    EXPECT_EQ(empty.CalculateCenterOfMass(), Point3d::origin);

    Molecule unknown(nullptr);
    // An unknown element counts as an atom but adds nothing to the formula or the weight.
    AddAtom(&unknown, "Xx");
    EXPECT_EQ(unknown.CalculateNumberAtoms(), 1);
    EXPECT_EQ(unknown.CalculateMolFormula(), "");
    EXPECT_EQ(unknown.CalculateMolWeight(), 0.0f);
}

TEST(Molecule, VolumeAndCentreOfMass)
{
    Molecule carbon(nullptr);
    AddAtom(&carbon, "C", Point3d(1, 2, 3));
    // This is 4/3 pi r^3 with a radius of 1.55, about 15.60. The reported volume is 0.95 of it,
    // about 14.82.
    const double sphere = 12.566370614359172 * 1.55 * 1.55 * 1.55 * 0.3333333;
    EXPECT_NEAR(carbon.CalculateFastVolume(), sphere * 0.95, 1e-5);

    Molecule pair(nullptr);
    Atom3d* a = AddAtom(&pair, "C");
    a->MakeBond(AddAtom(&pair, "C", Point3d(1.5, 0, 0)), Bond::Single);
    // Two radii of 1.55 at a distance of 1.5 overlap by 1.6, and h is half of that, 0.8.
    const double h = (1.5 - 1.55 - 1.55) * -0.5;
    const double lens = 2 * ((3 * h - h) * h * h * 3.141592653589793 * 0.3333333);
    EXPECT_NEAR(pair.CalculateFastVolume(), (2 * sphere - 2 * lens) * 0.95, 1e-4);

    auto water = WaterMolecule();
    const Point3d centre = water->CalculateCenterOfMass();
    // The oxygen lies at the origin and adds only to the total mass, so x is 1.008 * 0.72 /
    // 18.016, about 0.040.
    EXPECT_NEAR(centre.GetX(), 1.008 * (0.96 - 0.24) / 18.016, 1e-5);
    EXPECT_NEAR(centre.GetY(), 1.008 * 0.93 / 18.016, 1e-5);
    // The molecule's own position is the unweighted centre, not the centre of mass.
    EXPECT_EQ(water->GetXYZ(), water->CalculateCenter());
}

TEST(Molecule, ShownPropertiesAreReadOnly)
{
    auto water = WaterMolecule();
    const auto names = MoleculePropertyNames(*water);
    for (const char* name : {"Number of Atoms", "Molecular Formula", "Molecular Composition", "Molecular Weight",
                             "Exact Mol. Weight", "Molecular Volume"})
        EXPECT_TRUE(ListsProperty(names, name)) << name;
    EXPECT_FALSE(ListsProperty(names, "XYZ"));
    // An energy that has not been set stays out of the listing but can still be read by name,
    // which gives a text instead of a number.
    EXPECT_FALSE(ListsProperty(names, "Clean Energy"));
    EXPECT_EQ(water->GetPropertyAsString("Clean Energy"), "Not Calculated");
    EXPECT_EQ(water->GetPropertyAsString("number of atoms"), "3");
    EXPECT_EQ(water->GetPropertyAsObjectProperty("Molecular Formula").GetAccess(), 1);

    // Setting the energy makes it appear in the listing; it is shown with one decimal, so -12.34
    // reads -12.3.
    water->SetProperty("Clean Energy", -12.34f, 0);
    EXPECT_EQ(water->GetPropertyAsString("Clean Energy"), "-12.3");
    EXPECT_TRUE(ListsProperty(MoleculePropertyNames(*water), "Clean Energy"));

    // Weight and volume refuse text outright, and the lower-case name shows that the refusal
    // ignores case.
    EXPECT_FALSE(water->SetPropertyFromString("Molecular Weight", "3"));
    EXPECT_FALSE(water->SetPropertyFromString("", "3"));
    EXPECT_FALSE(water->SetPropertyFromString("molecular volume", "3"));
    // Formula, composition and energy are handed to the base, which keeps the text as a user
    // property under the name as given; the shown values stay computed.
    EXPECT_TRUE(water->SetPropertyFromString("molecular formula", "C60"));
    EXPECT_TRUE(water->HasProperty("molecular formula"));
    EXPECT_EQ(water->GetPropertyAsString("Molecular Formula"), "H2 O");
    EXPECT_TRUE(water->SetPropertyFromString("Molecular Composition", "x"));
    EXPECT_TRUE(water->SetPropertyFromString("Clean Energy", "7.5"));
    EXPECT_EQ(water->GetPropertyAsString("Clean Energy"), "7.5");

    water->Set2D(true);
    EXPECT_TRUE(water->Is2D());
    // Set2D changes what Is2D reports but not the answer of Has2D.
    EXPECT_FALSE(water->Has2D());
}

TEST(Molecule, AddAndRemoveHydrogens)
{
    Molecule ethylene(nullptr);
    Atom3d* a = AddAtom(&ethylene, "C");
    a->MakeBond(AddAtom(&ethylene, "C", Point3d(1.34, 0, 0)), Bond::Double);
    // Each carbon of the double bond has two valences left, so four hydrogens join the two carbons
    // as real atoms and the count becomes 6.
    ethylene.AddHydrogens(Atom::AllHydrogens);
    EXPECT_EQ(ethylene.CalculateMolFormula(), "C2 H4");
    EXPECT_EQ(ethylene.CalculateNumberAtoms(), 6);
    ethylene.RemoveHydrogens(Atom::AllHydrogens);
    EXPECT_EQ(ethylene.CalculateNumberAtoms(), 2);
}

// Methane drawn as a lone carbon, acetate, nitromethane and ammonium.
TEST(GasteigerCharge, ChargesOfSmallMolecules)
{
    Molecule methane(nullptr);
    Atom3d* c = AddAtom(&methane, "C");
    GasteigerCharge methaneCharges(&methane, true);
    // The atom's charge includes its implicit hydrogens: about -0.078 on carbon plus 4 * 0.0195
    // gives 0. The minimum and maximum below are taken before this folding, so they still show the
    // separate values.
    EXPECT_NEAR(methaneCharges.GetCharge(c), 0.0, 1e-12);
    EXPECT_NEAR(c->GetCharge(), 0.0, 1e-6);
    // The total starts at 1 so that a call which left it untouched would fail the check for 0.
    float lowest = 0, highest = 0, total = 1;
    methaneCharges.GetMinMaxCharge(lowest, highest);
    methaneCharges.GetTotalCharge(total);
    EXPECT_NEAR(lowest, -0.078, 0.002);
    EXPECT_NEAR(highest, 0.0195, 0.001);
    EXPECT_NEAR(total, 0.0, 1e-6);

    Molecule acetate(nullptr);
    Atom3d* methyl = AddAtom(&acetate, "C");
    Atom3d* carboxyl = AddAtom(&acetate, "C", Point3d(1.5, 0, 0));
    Atom3d* o1 = AddAtom(&acetate, "O", Point3d(2.2, 1, 0));
    Atom3d* o2 = AddAtom(&acetate, "O", Point3d(2.2, -1, 0));
    methyl->MakeBond(carboxyl, Bond::Single);
    carboxyl->MakeBond(o1, Bond::Double);
    carboxyl->MakeBond(o2, Bond::Single);
    // Formal charges are given as numerator and denominator, here -1/1.
    o2->SetFormalCharge(-1, 1);
    GasteigerCharge acetateCharges(&acetate, true);
    double sum = 0;
    // The methyl hydrogens are implicit and already folded into their carbon, so the four heavy
    // atoms alone must add up to -1.
    for (const Atom3d* atom : {methyl, carboxyl, o1, o2})
        sum += atom->GetCharge();
    EXPECT_NEAR(sum, -1.0, 1e-5);
    // Both oxygens carry a large share of the charge, although one is drawn with a double bond and
    // the other with a single one.
    EXPECT_LT(o1->GetCharge(), -0.5);
    EXPECT_LT(o2->GetCharge(), -0.5);

    Molecule nitro(nullptr);
    Atom3d* n = AddAtom(&nitro, "N");
    Atom3d* on1 = AddAtom(&nitro, "O", Point3d(0.7, 1, 0));
    Atom3d* on2 = AddAtom(&nitro, "O", Point3d(0.7, -1, 0));
    n->MakeBond(on1, Bond::Double);
    n->MakeBond(on2, Bond::Single);
    n->MakeBond(AddAtom(&nitro, "C", Point3d(-1.5, 0, 0)), Bond::Single);
    n->SetFormalCharge(1, 1);
    on2->SetFormalCharge(-1, 1);
    GasteigerCharge nitroCharges(&nitro, true);
    // The nitrogen's positive charge is balanced by the two oxygens, so the whole molecule stays
    // neutral.
    EXPECT_GT(n->GetCharge(), 0.5);
    EXPECT_LT(on1->GetCharge(), -0.3);
    EXPECT_NEAR(on1->GetCharge(), on2->GetCharge(), 1e-6); // both carry the group's fixed terms
    nitroCharges.GetTotalCharge(total);
    EXPECT_NEAR(total, 0.0, 1e-5);

    Molecule ammonium(nullptr);
    Atom3d* nh4 = AddAtom(&ammonium, "N");
    for (int i = 0; i < 4; ++i)
        nh4->MakeBond(AddAtom(&ammonium, "H", Point3d(i == 0, i == 1, i == 2)), Bond::Single);
    nh4->SetFormalCharge(1, 1);
    // With the flag false the results stay inside the calculation and the atoms keep their own
    // charge values. The hydrogens here are real atoms, so their shares are not folded into the
    // nitrogen as they are for methane's carbon.
    GasteigerCharge ammoniumCharges(&ammonium, false);
    ammoniumCharges.GetTotalCharge(total);
    EXPECT_NEAR(total, 1.0, 1e-5);
    EXPECT_EQ(nh4->GetCharge(), 0.0); // not set
    // The nitrogen's group charge of +1 less what its hydrogens' equalisation moved to it.
    EXPECT_NEAR(ammoniumCharges.GetCharge(nh4), 0.1, 0.05);
}

TEST(GasteigerCharge, CollectionsAndAtomsOutsideTheSet)
{
    auto water = WaterMolecule();
    OrdCollection oxygenOnly;
    Atom3d* o = static_cast<Atom3d*>(water->GetChild(0));
    Atom3d* h = static_cast<Atom3d*>(water->GetChild(1));
    oxygenOnly.Add(o);
    GasteigerCharge charges(&oxygenOnly, false);
    // An atom outside the collection reads as 0, just as a null pointer does, even though it is
    // bonded to a member.
    EXPECT_EQ(charges.GetCharge(h), 0.0);
    EXPECT_EQ(charges.GetCharge(nullptr), 0.0);
    // The oxygen alone, with its two missing hydrogens implicit, is neutral overall.
    EXPECT_NEAR(charges.GetCharge(o), 0.0, 1e-12);

    // The cast selects the constructor that takes an object, since a bare null pointer would fit
    // the collection form as well.
    GasteigerCharge empty(static_cast<Object*>(nullptr), true);
    // Starting at 1 shows that an empty calculation really writes zeros to its outputs.
    float lowest = 1, highest = 1, total = 1;
    empty.GetMinMaxCharge(lowest, highest);
    empty.GetTotalCharge(total);
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_EQ(highest, 0.0f);
    EXPECT_EQ(total, 0.0f);
}

// The calculation finds its atoms' places by identifier: a neighbour outside the set whose
// scratch word happens to be an index is still no member, and the callers' words stay.
TEST(GasteigerCharge, ScratchWordsComeBackAndStaleOnesJoinNothing)
{
    auto water = WaterMolecule();
    Atom3d* o = static_cast<Atom3d*>(water->GetChild(0));
    Atom3d* h1 = static_cast<Atom3d*>(water->GetChild(1));
    ASSERT_TRUE(water->GetChild(3)->IsA(Atom3d::classType)); // the first bond comes between
    Atom3d* h2 = static_cast<Atom3d*>(water->GetChild(3));
    OrdCollection set;
    // The hydrogen goes in first, so the oxygen gets index 1, the very value later planted in the
    // other hydrogen's scratch word.
    set.Add(h1);
    set.Add(o);
    // The reference charge is taken before the test sets any scratch words. The temporary
    // calculation is gone by the end of this statement.
    const double alone = GasteigerCharge(&set, false).GetCharge(o);

    int oMark = 0, h1Mark = 0;
    o->SetTempData(&oMark, false);
    h1->SetTempData(&h1Mark, false);
    h2->SetTempData(reinterpret_cast<void*>(std::intptr_t{1}), false); // the oxygen's index
    const GasteigerCharge charges(&set, false);
    // The same arithmetic must run both times, so the charges are compared exactly. Taking the
    // planted 1 for a membership index would add a link to the second hydrogen and change the
    // result.
    EXPECT_EQ(charges.GetCharge(o), alone);
    EXPECT_EQ(charges.GetCharge(h2), 0.0);
    // The markers must be back as soon as construction is over, while the calculation object still
    // exists.
    EXPECT_EQ(o->GetTempData(), &oMark);
    EXPECT_EQ(h1->GetTempData(), &h1Mark);
    EXPECT_EQ(h2->GetTempData(), reinterpret_cast<void*>(std::intptr_t{1}));
}

// HO-(CH2)n-OH with a carbon outside the set bonded to each end, small sets and larger ones:
// the set's charges mirror each other and the outsiders join nothing.
TEST(GasteigerCharge, NeighboursAreFoundAlikeInSmallAndLargeSets)
{
    // With the two oxygens, the sets hold 4, 7, 8, 9, 10 and 14 atoms.
    for (const int carbons : {2, 5, 6, 7, 8, 12}) {
        Molecule chain(nullptr);
        std::vector<Atom3d*> members;
        members.push_back(AddAtom(&chain, "O"));
        for (int i = 0; i < carbons; ++i) {
            members.push_back(AddAtom(&chain, "C", Point3d(1.5 * (i + 1), 0, 0)));
            // After the push, size() - 2 is the previous member, so each new carbon is bonded to
            // the atom before it.
            members[members.size() - 2]->MakeBond(members.back(), Bond::Single);
        }
        members.push_back(AddAtom(&chain, "O", Point3d(1.5 * (carbons + 1), 0, 0)));
        members[members.size() - 2]->MakeBond(members.back(), Bond::Single);
        Atom3d* outsiders[2] = {AddAtom(&chain, "C", Point3d(1.5, 1.5, 0)),
                                AddAtom(&chain, "C", Point3d(1.5 * carbons, 1.5, 0))};
        // Each end carbon has an oxygen, a carbon and an outsider as neighbours, which leaves room
        // for one implicit hydrogen. Without the outsider the calculation sees three bonds, one
        // short of carbon's four.
        members[1]->MakeBond(outsiders[0], Bond::Single);
        members[members.size() - 2]->MakeBond(outsiders[1], Bond::Single);
        OrdCollection set;
        for (Atom3d* atom : members)
            set.Add(atom);
        const GasteigerCharge charges(&set, false);
        const std::size_t n = members.size();
        // Atom k is paired with its mirror image n - 1 - k; with two carbons that pairs 0 with 3
        // and 1 with 2. An order-dependent lookup mistake would upset this symmetry.
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_NEAR(charges.GetCharge(members[k]), charges.GetCharge(members[n - 1 - k]), 1e-12)
                << carbons << " carbons, atom " << k;
        for (const Atom3d* outsider : outsiders)
            EXPECT_EQ(charges.GetCharge(outsider), 0.0) << carbons;
        // The bond to an outsider is no link: each end carbon looks a carbanion, -1 apiece.
        float total = 0;
        charges.GetTotalCharge(total);
        EXPECT_NEAR(total, -2.0, 1e-6) << carbons;
        // The per-atom charges, implicit hydrogens included, must add up to the same total as the
        // one reported above.
        double sum = 0;
        for (const Atom3d* atom : members)
            sum += charges.GetCharge(atom);
        EXPECT_NEAR(sum, -2.0, 1e-6) << carbons;
    }
}

TEST(PseudoAtoms, LabelsNumbersAndNoChemistry)
{
    Molecule m(nullptr);
    auto* head = new Head(&m);
    auto* tail = new Tail(&m);
    auto* r1 = new RGroup(&m);
    auto* r2 = new RGroup(&m);
    // Head and Tail have fixed labels, while an R group's label is built from its number, which
    // GetID also returns.
    EXPECT_EQ(head->GetLabel(), "J2");
    EXPECT_EQ(tail->GetLabel(), "J1");
    EXPECT_EQ(r1->GetLabel(), "R1");
    EXPECT_EQ(r2->GetLabel(), "R2");
    EXPECT_EQ(r2->GetID(), 2);
    EXPECT_EQ(head->GetElementSymbol(), "J2");
    EXPECT_EQ(head->GetColor(), Color::Green());
    EXPECT_EQ(r1->GetColor(), Color::White());
    EXPECT_EQ(head->GetCommonName(), "Head");
    EXPECT_TRUE(r1->IsA(Atom3d::classType));

    // Both calls are accepted but have no effect: the element stays unknown, and the small fixed
    // mass remains.
    head->SetElement("C");
    head->ChangeElement("N");
    EXPECT_EQ(head->GetElementType(), ElementUnknown);
    EXPECT_EQ(head->GetMass(), 0.1f);
    EXPECT_EQ(head->GetHybridization(), Atom::NoHybridization);
    head->SetHybridization(Atom::Sp2);
    EXPECT_EQ(head->GetHybridization(), Atom::NoHybridization);
    EXPECT_EQ(head->GetChirality(true), Atom::NotStereoCenter);
    // Partial and formal charges are dropped in the same way, so a pseudo-atom reads as neutral
    // whatever was set.
    r1->SetCharge(0.5);
    r1->SetFormalCharge(1, 1);
    EXPECT_EQ(r1->GetCharge(), 0.0);
    EXPECT_EQ(r1->GetFormalCharge().GetNumerator(), 0);

    Atom3d* carbon = AddAtom(&m, "C", Point3d(1.5, 0, 0));
    // The bond to the head uses one of carbon's four valences, so three hydrogens are added to the
    // carbon and none to the head.
    carbon->MakeBond(head, Bond::Single);
    m.AddHydrogens(Atom::AllHydrogens);
    EXPECT_EQ(head->GetNumHydrogens(), 0);
    EXPECT_EQ(carbon->GetNumHydrogens(), 3);
    EXPECT_EQ(m.CalculateMolFormula(), "C H3");
    // The four pseudo-atoms, one carbon and three hydrogens make 8. Pseudo-atoms count as atoms
    // here although the formula leaves them out.
    EXPECT_EQ(m.CalculateNumberAtoms(), 8);

    // Numbers count the R groups present: after deleting the first, the next repeats R2.
    delete r1;
    auto* r3 = new RGroup(&m);
    // One R group is left, so the new one becomes number 2 and shares its label with r2. R-group
    // labels are therefore not unique keys.
    EXPECT_EQ(r3->GetLabel(), "R2");
}

TEST(PseudoAtoms, DrawTheirNameBesideTheAtom)
{
    Molecule m(nullptr);
    auto* tail = new Tail(&m);
    auto* r = new RGroup(&m);
    DisplayList3D list;
    // The render mode is set before drawing, because what a display call adds to the list can
    // depend on it.
    list.SetRenderMode(DisplayList3D::Normal);
    tail->Display(list);
    r->Display(list);
    ASSERT_EQ(list.GetNumText3D(), 2);
    // The tail draws its common name, not its label J1, whereas the R group draws its label.
    EXPECT_STREQ(list.GetText3D(0).GetText(), "Tail");
    // The text carries the atom's own object identifier, so the drawn name can be traced back to
    // its atom.
    EXPECT_EQ(list.GetText3D(0).GetID(), tail->GetOID());
    EXPECT_EQ(list.GetText3D(0).GetPosition(), tail->GetAnnotationXYZ());
    EXPECT_STREQ(list.GetText3D(1).GetText(), "R1");
}

} // namespace
} // namespace Halcyne

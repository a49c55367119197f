// Residue: its record, refusals and parsing of its properties, insertion code, copies and
// stored forms. Monomer: backbone marks and weight.
#include <gtest/gtest.h>

#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/RuntimeMap.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResidueBondTemplates.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Monomer.h"
#include "datamodel/structure/tests/StructureStore.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/NumberText.h"

using namespace Halcyne;

namespace {

// A residue made the way the factory makes one, with no record.
std::unique_ptr<Residue> BlankResidue()
{
    // The factory returns the general base type. The cast is unchecked and relies on the name
    // "Residue" producing a Residue; release then hands ownership to the new pointer, so the
    // object is deleted once.
    std::unique_ptr<CObject> made = RuntimeMap::CreateObject("Residue");
    return std::unique_ptr<Residue>(static_cast<Residue*>(made.release()));
}

// A residue fresh from the factory has no record at all, which differs from having the UNK record:
// the symbol is empty here, whereas UNK gives "?". The getters must therefore cope with a missing
// record.
TEST(Residue, WithoutARecordEveryGetterFallsBack)
{
    auto residue = BlankResidue();
    residue->SetID(12);
    EXPECT_EQ(residue->GetType(), 0);
    EXPECT_EQ(residue->GetSymbol(), "");
    EXPECT_EQ(residue->GetAbbreviation(), "");
    EXPECT_EQ(residue->GetLongName(), "");
    EXPECT_EQ(residue->GetPDBName(), "");
    EXPECT_EQ(residue->GetHydrophobicity(), 0.0f);
    EXPECT_EQ(residue->GetResiduepKa(), 0.0f);
    EXPECT_EQ(residue->GetResidueColor(), Color::White());
    EXPECT_EQ(residue->GetBondMethod(), &BondNull);
    // The two ways of asking differ without a record: the getter returns an empty text, while the
    // property still shows the number 12.
    EXPECT_EQ(residue->GetSymbolAndID(), "");
    EXPECT_EQ(residue->GetPropertyAsString("1-Letter & ID#"), "12");
}

TEST(Residue, TypeByNameSetsRecordAndColour)
{
    Residue residue(nullptr);
    // An unknown name is not refused. It selects the UNK record, and its colour is applied as
    // well.
    residue.SetType("WAT");
    EXPECT_EQ(residue.GetType(), 0);
    EXPECT_EQ(residue.GetSymbol(), "?");
    EXPECT_EQ(residue.GetAbbreviation(), "Unk");
    EXPECT_EQ(residue.GetLongName(), "Unknown");
    EXPECT_EQ(residue.GetColor(), Color(125, 125, 125));

    residue.SetType("ARG");
    residue.SetID(7);
    EXPECT_EQ(residue.GetType(), ResidueStuff::Arg);
    EXPECT_EQ(residue.GetColor(), Color(20, 220, 255));
    EXPECT_EQ(residue.GetResiduepKa(), 12.5f);
    EXPECT_EQ(residue.GetSymbolAndID(), "R7");
    EXPECT_EQ(residue.GetBondMethod(), &BondArg);

    // By type: the first record of the type; the colour stays.
    residue.SetType(ResidueStuff::Ade);
    EXPECT_EQ(residue.GetPDBName(), "ADE");
    EXPECT_EQ(residue.GetColor(), Color(20, 220, 255));
    // Takes the colour from the current record, adenosine's 255, 0, 0, and so ends the mismatch
    // that setting the type by number left behind.
    residue.SetDefaultColor();
    EXPECT_EQ(residue.GetColor(), Color(255, 0, 0));
}

TEST(Residue, ShowsSixPropertiesAfterThoseOfSubUnit)
{
    Residue residue(nullptr);
    residue.SetType("ALA");
    residue.SetID(3);
    // A plain SubUnit supplies the number of inherited properties, so the test holds when the base
    // class gains or loses one.
    SubUnit plain(nullptr);
    ObjectPropertyArray base, all;
    const int before = plain.GetProperties(base);
    // Asserted, because the loop below indexes the six entries after the inherited ones.
    ASSERT_EQ(residue.GetProperties(all), before + 6);
    struct Shown { const char* name; const char* text; int access; };
    const Shown shown[] = {
        {"Type", "Alanine", 1},        {"1-Letter", "A", 1},          {"1-Letter & ID#", "A3", 1},
        {"3-Letter", "Ala", 1},        {"Hydrophobicity", "1.800", 1}, {"Ribbon Size", "1.00", 3},
    };
    for (int i = 0; i < 6; ++i) {
        const auto& property = all[before + i];
        EXPECT_EQ(property.GetName(), shown[i].name);
        EXPECT_EQ(property.GetAccess(), shown[i].access) << shown[i].name;
        EXPECT_EQ(property.GetPropertyType(), ObjectProperty::Text);
        EXPECT_EQ(residue.GetPropertyAsString(shown[i].name), shown[i].text);
    }
    // Property names ignore case, unlike the residue names in the table.
    EXPECT_EQ(residue.GetPropertyAsString("1-LETTER"), "A");
    EXPECT_EQ(residue.GetPropertyAsString(""), "");
    EXPECT_FALSE(residue.GetPropertyAsObjectProperty("").HasValue());
}

TEST(Residue, SetsOnlyTheRibbonSizeFromText)
{
    Residue residue(nullptr);
    residue.SetType("GLY");
    // The five descriptive properties come from the record and refuse text, as does an empty name.
    // The type must still be glycine's afterwards.
    for (const char* name : {"Type", "1-letter", "1-Letter & ID#", "3-Letter", "Hydrophobicity", ""})
        EXPECT_FALSE(residue.SetPropertyFromString(name, "2")) << name;
    EXPECT_EQ(residue.GetLongName(), "Glycine");

    struct Case { const char* text; bool taken; float size; };
    // The cases build on each other: a refused text leaves the size of the case before it. After "
    // 2.5xyz" gives 2.5, both "nan" and "1e40", which is too large for a float, keep 2.5. Leading
    // blanks and trailing text are tolerated, and negative sizes are accepted.
    const Case cases[] = {
        {"abc", false, 1.0f}, {"", false, 1.0f}, {"  2.5xyz", true, 2.5f}, {"nan", false, 2.5f},
        {"1e40", false, 2.5f}, {"-3", true, -3.0f}, {"0.75 1", true, 0.75f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(residue.SetPropertyFromString("ribbon size", c.text), c.taken) << c.text;
        EXPECT_EQ(residue.GetRibbonSize(), c.size) << c.text;
    }
    // A name that Residue does not handle itself is passed on to its base classes, where "Name"
    // sets the label.
    EXPECT_TRUE(residue.SetPropertyFromString("Name", "G12"));
    EXPECT_EQ(residue.GetLabel(), "G12");
}

// The code is kept as the user property "_IC" and not in a field of its own. Setting an empty code
// removes the property, so absent and empty read the same.
TEST(Residue, InsertionCodeLivesInTheUserProperties)
{
    Residue residue(nullptr);
    EXPECT_EQ(residue.GetInsertionCode(), "");
    residue.SetInsertionCode("B");
    EXPECT_EQ(residue.GetInsertionCode(), "B");
    EXPECT_TRUE(residue.HasProperty("_IC"));
    residue.SetInsertionCode("");
    EXPECT_FALSE(residue.HasProperty("_IC"));
}

TEST(Residue, CopiesKeepTheRibbonSize)
{
    Residue residue(nullptr);
    residue.SetType("LEU");
    residue.SetRibbonSize(2.25f);
    // The copy comes back as a pointer to Base, so the fields that Residue adds have to be checked
    // through a cast.
    const std::unique_ptr<Base> copy = residue.ShallowCopy();
    const auto* copied = static_cast<const Residue*>(copy.get());
    EXPECT_EQ(copied->GetRibbonSize(), 2.25f);
    EXPECT_EQ(copied->GetType(), ResidueStuff::Leu);
}

TEST(Residue, StoredResidueTakesTheFirstRecordOfItsType)
{
    Residue residue(nullptr);
    // A5' and ADE share type 21. The stored form keeps the type and not the name, so the first
    // record of that type comes back and the exact name is lost.
    residue.SetType("A5'");
    residue.SetColor(Color(1, 2, 3));
    residue.SetRibbonSize(1.5f);
    const auto loaded = structtest::RoundTrip(residue);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetPDBName(), "ADE");
    // The stored colour must survive loading: setting the record by name would have replaced it
    // with the record's red.
    EXPECT_EQ(loaded->GetColor(), Color(1, 2, 3));
    EXPECT_EQ(loaded->GetRibbonSize(), 1.5f);
}

TEST(Residue, OlderFormHoldsTheTypeAsAnInteger)
{
    const auto bytes = structtest::OldBytes(10, [](CArchive& ar) {
        // The order of writing is the layout that the reader expects: the inherited part, a text,
        // then the type. The braces fix the type at 32 bits, so the byte count does not vary.
        structtest::WriteOldPlacedObject(ar, Color(9, 9, 9));
        ar << std::string() << int32_t{23};
    });
    // Starts without a record, so THY, the first record of type 23, can only have come from the
    // bytes.
    auto read = BlankResidue();
    structtest::ReadOld(*read, bytes, 10);
    EXPECT_EQ(read->GetPDBName(), "THY");
    EXPECT_EQ(read->GetColor(), Color(9, 9, 9));
}

TEST(Monomer, BackboneAtomsAreMarkedDirectChildren)
{
    Monomer monomer(nullptr);
    auto* n = new Atom3d(&monomer, "N");
    auto* ca = new Atom3d(&monomer, "C");
    new Atom3d(&monomer, "O");
    SubUnit* inner = new SubUnit(&monomer);
    auto* deep = new Atom3d(inner, "C");
    // Marked, but one level down inside a SubUnit, so the backbone count must leave it out.
    deep->SetProperty("_Backbone", int32_t{1}, 0);
    // Marked with 0 and still counted below: the presence of the property makes a backbone atom,
    // not its value.
    ca->SetProperty("_Backbone", int32_t{0}, 0);

    OrdCollection mark;
    mark.Add(n);
    monomer.AssignBackboneAtoms(mark);
    int32_t value = 0;
    EXPECT_TRUE(n->GetProperty("_Backbone", value));
    EXPECT_EQ(value, 1);

    OrdCollection found;
    // The two found are n, marked through the collection, and ca, marked by hand. Assigning n did
    // not clear the older mark on ca, and the results follow the order of the children.
    EXPECT_EQ(monomer.GetBackboneAtoms(found), 2);
    EXPECT_EQ(found.GetAt(0), n);
    EXPECT_EQ(found.GetAt(1), ca);
    EXPECT_EQ(monomer.GetNumberBackboneAtoms(), 2);

    // Two carbons are summed because the weight, unlike the backbone search, includes the atom
    // inside the nested SubUnit. The total is about 54.028.
    const float weight = 14.0067f + 12.011f + 15.9994f + 12.011f;
    EXPECT_NEAR(monomer.CalculateWeight(), weight, 0.01);
    EXPECT_EQ(monomer.GetPropertyAsString("Monomer Weight"), FormatText("%.3f", monomer.CalculateWeight()));
    EXPECT_EQ(monomer.GetPropertyAsObjectProperty("monomer weight").GetAccess(), 1);
    EXPECT_FALSE(monomer.SetPropertyFromString("", "1"));
    // Read-only as shown, yet its name is handed to SubUnit's, which keeps a user property.
    EXPECT_TRUE(monomer.SetPropertyFromString("Monomer Weight", "1"));
    // The computed weight wins over the stored user property of the same name, so the text "1"
    // does not show up here.
    EXPECT_EQ(monomer.GetPropertyAsString("Monomer Weight"), FormatText("%.3f", monomer.CalculateWeight()));
}

}  // namespace

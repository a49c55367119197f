// The element table: look-ups, the built-in values, bonding radii, process-wide changes and
// user elements.
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/elements/ElementTable.h"

#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <set>

namespace Halcyne {

// The factory's private door for tests: user elements can only be made by the factory.
struct ElementTestAccess {
    // Clones a built-in row through the factory's private CopyElement and gives the clone another
    // symbol. The clone is not in the pool yet: the test owns it until AddUserElement takes it.
    static std::unique_ptr<Element> Copy(int atomicNumber, const std::string& symbol)
    {
        auto element = ElementFactory::GetElementFactory()->CopyElement(atomicNumber);
        element->SetSymbol(symbol);
        return element;
    }
    // An element without built-in values, used as the target of a load; its name stays empty until
    // a load succeeds.
    static std::unique_ptr<Element> Blank() { return std::unique_ptr<Element>(new Element); }
};

namespace {

ElementFactory& Factory() { return *ElementFactory::GetElementFactory(); }

class ElementFactoryTest : public ::testing::Test {
protected:
    // The factory is shared by the whole process, so a radius or colour changed in one test would
    // still be there in the next. The reset refills values only; tests that add user elements take
    // them out themselves.
    void TearDown() override { Factory().ResetElementData(); }
};

TEST_F(ElementFactoryTest, FreshTableHas103Elements)
{
    // The pool has 104 entries, rows 0 to 103, and the count leaves out the unknown element.
    EXPECT_EQ(Factory().GetNumElements(), 103);
}

TEST_F(ElementFactoryTest, FindElementNormalisesTheSymbol)
{
    // The length of the text decides the path: "CA1" has three characters, so only "C" is looked
    // up and carbon is found, not calcium, while "C1" has two, is looked up whole and misses.
    const struct { const char* text; const char* symbol; } cases[] = {
        {"cl", "Cl"}, {"CL", "Cl"}, {"cL", "Cl"}, {"CA", "Ca"}, {"CA1", "C"}, {"C1", "?"},
        {"o", "O"}, {"", "?"}, {"Xx", "?"}, {"h", "H"}, {"Lr", "Lr"}, {"?", "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Factory().FindElement(c.text)->GetSymbol(), c.symbol) << c.text;
}

TEST_F(ElementFactoryTest, SearchesByNameTypeAndNumberFallBackToUnknown)
{
    EXPECT_EQ(Factory().FindElementByName("CARBON")->GetSymbol(), "C");
    EXPECT_EQ(Factory().FindElementByName("aluminum")->GetSymbol(), "Al");
    // The whole name has to match; a leading part of it is a miss.
    EXPECT_EQ(Factory().FindElementByName("Carbo")->GetSymbol(), "?");
    EXPECT_EQ(Factory().FindElementByType(ElementIron)->GetSymbol(), "Fe");
    // Type 104 is one past the last built-in row.
    EXPECT_EQ(Factory().FindElementByType(ElementType(104))->GetSymbol(), "?");
    EXPECT_EQ(Factory().FindElementByAtomicNumber(92)->GetName(), "Uranium");
    EXPECT_EQ(Factory().FindElementByAtomicNumber(-3)->GetName(), "Unknown");
    EXPECT_EQ(Factory().GetElementName(ElementOxygen), "Oxygen");
    EXPECT_EQ(Factory().GetElementSymbol(ElementSodium), "Na");
    // Index forms count pool positions from the entry after the unknown element.
    EXPECT_EQ(Factory().GetElementSymbol(0), "H");
    EXPECT_EQ(Factory().GetElementName(102), "Lawrencium");
    // Index 102 is pool position 103, the last built-in row, and index 103 is past the end. This
    // holds only while no user element is in the pool, since one would take position 104.
    EXPECT_EQ(Factory().GetElementSymbol(103), "?");
}

TEST_F(ElementFactoryTest, RowsAreNumberedAndWellFormed)
{
    std::set<std::string> symbols;
    for (int z = 0; z <= 103; ++z) {
        const Element* e = Factory().FindElementByType(ElementType(z));
        EXPECT_EQ(e->GetType(), z);
        EXPECT_EQ(e->GetAtomicNumber(), z);
        EXPECT_FALSE(e->GetUser());
        EXPECT_EQ(e->GetColor().GetA(), 0);
        // The second member of insert's result is false when the symbol is already in the set, so
        // two rows with one symbol fail here.
        EXPECT_TRUE(symbols.insert(e->GetSymbol()).second) << e->GetSymbol();
        // Comparing pointers shows that each symbol, "?" included, survives the normalising of the
        // look-up and leads back to its own record.
        EXPECT_EQ(Factory().FindElement(e->GetSymbol()), e);
    }
}

TEST_F(ElementFactoryTest, BuiltInValuesAreKept)
{
    const Element* n = Factory().FindElement("N");
    EXPECT_EQ(n->GetName(), "Nitrogen");
    EXPECT_FLOAT_EQ(n->GetVDWRadius(), 1.4f);
    EXPECT_FLOAT_EQ(n->GetCovalentRadius(), 0.75f);
    EXPECT_EQ(n->GetCommonOxidationState(), 3);
    // The 9s mark slots that have not been written: nitrogen has four states, so the fifth slot
    // must still hold 9 after the call.
    int32_t states[5] = {9, 9, 9, 9, 9};
    ASSERT_EQ(n->GetOxidationStates(states), 4);
    EXPECT_EQ((std::vector<int32_t>(states, states + 5)), (std::vector<int32_t>{3, 5, 4, 2, 9}));
    EXPECT_FLOAT_EQ(n->GetAtomicWeight(), 14.007f);
    EXPECT_DOUBLE_EQ(n->GetExactMass(), 14.003074008);
    EXPECT_EQ(n->GetColor(), Color(143, 143, 255));

    const Element* unknown = Factory().FindElement("?");
    EXPECT_EQ(unknown->GetName(), "Unknown");
    EXPECT_FLOAT_EQ(unknown->GetVDWRadius(), 0.65f);
    EXPECT_FLOAT_EQ(unknown->GetCovalentRadius(), 0.7f);
    EXPECT_EQ(unknown->GetColor(), Color(255, 16, 147));
    EXPECT_EQ(unknown->GetNumOxidationStates(), 0);

    // The table's own oddities stay.
    EXPECT_EQ(Factory().FindElement("Ga")->GetCommonOxidationState(), 2);
    EXPECT_EQ(Factory().FindElement("Eu")->GetNumOxidationStates(), 2);
    EXPECT_EQ(Factory().FindElement("C")->GetNumOxidationStates(), 3);
    EXPECT_EQ(Factory().FindElement("Pm")->GetExactMass(), Factory().FindElement("Pr")->GetExactMass());
    EXPECT_EQ(Factory().FindElement("Mn")->GetNumOxidationStates(), 5);
    EXPECT_EQ(Factory().FindElement("Al")->GetName(), "Aluminum");
}

TEST_F(ElementFactoryTest, WeightTyposAreMended)
{
    EXPECT_FLOAT_EQ(Factory().FindElement("V")->GetAtomicWeight(), 50.9415f);
    EXPECT_FLOAT_EQ(Factory().FindElement("Y")->GetAtomicWeight(), 88.906f);
    EXPECT_FLOAT_EQ(Factory().FindElement("Ta")->GetAtomicWeight(), 180.948f);
    EXPECT_DOUBLE_EQ(Factory().FindElement("Ar")->GetExactMass(), 39.9623831);
}

TEST_F(ElementFactoryTest, BondingRadiusIsZeroForTheListedMetals)
{
    // Together with the two ranges below these are the elements with no bonding radius. The ranges
    // stop at 70 and 102, so 71 and 103 keep theirs.
    const std::set<int> zero = {3, 4, 11, 12, 19, 20, 37, 38, 55, 56, 87, 88};
    for (int z = 0; z <= 103; ++z) {
        const Element* e = Factory().FindElementByAtomicNumber(z);
        const bool none = zero.count(z) || (z >= 57 && z <= 70) || (z >= 89 && z <= 102);
        // The comparison is exact, so the expected value has to use the same float factor and
        // order of multiplication as the element does.
        EXPECT_EQ(e->GetBondingRadius(), none ? 0.0f : e->GetCovalentRadius() * 1.15f) << z;
    }
    // Carbon's covalent radius 0.77 times 1.15 is 0.8855, and 1.56 times 1.15 gives 1.794 for
    // lutetium; the tolerance absorbs float rounding.
    EXPECT_NEAR(Factory().FindElement("C")->GetBondingRadius(), 0.8855, 1e-6);
    EXPECT_NEAR(Factory().FindElement("Lu")->GetBondingRadius(), 1.794, 1e-6);
}

TEST_F(ElementFactoryTest, ChangesLastUntilReset)
{
    // One pointer is read after each change and after the reset, so the test also fails if a
    // change swaps the record instead of editing it in place. Atoms that point at the record
    // depend on this.
    const Element* carbon = Factory().FindElement("C");
    Factory().ChangeVDWRadius(ElementCarbon, 2.0f);
    Factory().ChangeCovalentRadius(ElementCarbon, 0.5f);
    Factory().ChangeColor(ElementCarbon, Color(1, 2, 3));
    EXPECT_EQ(carbon->GetVDWRadius(), 2.0f);
    EXPECT_EQ(carbon->GetCovalentRadius(), 0.5f);
    EXPECT_EQ(carbon->GetColor(), Color(1, 2, 3));

    Factory().ChangeVDWRadius(ElementOxygen, 3.0f);
    // Resetting one type must leave the others alone: oxygen keeps 3.0 until the full reset below.
    Factory().ResetElementData(ElementCarbon);
    EXPECT_FLOAT_EQ(carbon->GetVDWRadius(), 1.55f);
    EXPECT_EQ(carbon->GetColor(), Color(146, 146, 146));
    EXPECT_EQ(Factory().FindElement("O")->GetVDWRadius(), 3.0f);
    Factory().ResetElementData();
    EXPECT_FLOAT_EQ(Factory().FindElement("O")->GetVDWRadius(), 1.35f);
}

TEST_F(ElementFactoryTest, ChangingAMissingTypeChangesTheUnknownElement)
{
    const Element* unknown = Factory().FindElement("?");
    Factory().ChangeColor(ElementUnknown, Color(9, 9, 9));
    EXPECT_EQ(unknown->GetColor(), Color(255, 16, 147));
    // No element has type 200, so the change lands on the "?" record, which the call for the
    // unknown type above left alone.
    Factory().ChangeColor(ElementType(200), Color(9, 9, 9));
    EXPECT_EQ(unknown->GetColor(), Color(9, 9, 9));
    // The full reset covers row 0 as well, so the unknown element gets its colour back.
    Factory().ResetElementData();
    EXPECT_EQ(unknown->GetColor(), Color(255, 16, 147));
}

TEST_F(ElementFactoryTest, UserElementsComeAndGo)
{
    auto owned = ElementTestAccess::Copy(6, "Qq");
    // The raw pointer is taken before the move, because the unique_ptr is null afterwards.
    const Element* user = owned.get();
    EXPECT_TRUE(Factory().AddUserElement(std::move(owned)));
    EXPECT_TRUE(user->GetUser());
    EXPECT_EQ(Factory().FindElement("Qq"), user);
    EXPECT_EQ(Factory().GetNumElements(), 104);
    // A built-in entry of the same type comes first.
    EXPECT_EQ(Factory().FindElementByType(ElementCarbon)->GetSymbol(), "C");

    // A null result means refused: carbon is in the pool but is not a user element.
    EXPECT_FALSE(Factory().RemoveUserElement(Factory().FindElement("C")));
    auto back = Factory().RemoveUserElement(user);
    ASSERT_EQ(back.get(), user);
    EXPECT_EQ(Factory().FindElement("Qq")->GetSymbol(), "?");
    EXPECT_EQ(Factory().GetNumElements(), 103);
    // The element is still alive here because back owns it; it is refused since the pool no longer
    // has it.
    EXPECT_FALSE(Factory().RemoveUserElement(user));
    EXPECT_FALSE(Factory().AddUserElement(nullptr));
}

TEST_F(ElementFactoryTest, ReplacingAUserElementKeepsTheOldOneAlive)
{
    auto first = ElementTestAccess::Copy(7, "Qr");
    const Element* old = first.get();
    Factory().AddUserElement(std::move(first));
    auto second = ElementTestAccess::Copy(8, "Qr");
    const Element* replacement = second.get();
    Factory().AddUserElement(std::move(second));

    // Two additions under one symbol raise the count once, from 103 to 104.
    EXPECT_EQ(Factory().GetNumElements(), 104);
    EXPECT_EQ(Factory().FindElement("Qr"), replacement);
    EXPECT_EQ(old->GetName(), "Nitrogen"); // still readable by atoms that point at it
    // The entry under "Qr" is now the second element, so the first is refused although the factory
    // still keeps it alive.
    EXPECT_FALSE(Factory().RemoveUserElement(old));
    // The returned owner is a temporary, so the element is destroyed once the comparison is done
    // and replacement must not be read after this.
    EXPECT_EQ(Factory().RemoveUserElement(replacement).get(), replacement);
    EXPECT_EQ(Factory().GetNumElements(), 103);
}

TEST_F(ElementFactoryTest, RemovingAUserCopyNeverRemovesTheBuiltIn)
{
    // A user copy of oxygen under the symbol "O" that was never added.
    auto copy = ElementTestAccess::Copy(8, "O");
    // Symbol and values equal the built-in oxygen's, so only the pointer tells them apart;
    // matching by symbol alone would take the wrong record.
    EXPECT_FALSE(Factory().RemoveUserElement(copy.get()));
    EXPECT_EQ(Factory().FindElement("O")->GetName(), "Oxygen");
    EXPECT_FALSE(Factory().FindElement("O")->GetUser());
    EXPECT_EQ(Factory().GetNumElements(), 103);
}

TEST_F(ElementFactoryTest, ArchiveFormRoundTrips)
{
    auto copy = ElementTestAccess::Copy(17, "Cl");
    CMemFile file;
    {
        // The inner block ends the storing archive before Detach takes the bytes, so the archive
        // is finished with the file by then.
        CArchive ar(&file, CArchive::store);
        copy->Serialize(ar);
    }
    const std::vector<uint8_t> bytes = file.Detach();
    auto read = ElementTestAccess::Blank();
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    read->Serialize(ar);
    EXPECT_EQ(read->GetName(), "Chlorine");
    EXPECT_EQ(read->GetType(), ElementChlorine);
    EXPECT_EQ(read->GetNumOxidationStates(), 4);
    EXPECT_EQ(read->GetColor(), Color(32, 240, 32));
    EXPECT_DOUBLE_EQ(read->GetExactMass(), 34.968852729);

    // A cut stream raises the archive exception and leaves the record as it was.
    auto target = ElementTestAccess::Blank();
    // With just the last three bytes missing the load fails late, the case in which a record
    // filled field by field would be left half changed.
    CMemFile cut(bytes.data(), bytes.size() - 3);
    CArchive cutAr(&cut, CArchive::load);
    EXPECT_THROW(target->Serialize(cutAr), CArchiveException);
    EXPECT_EQ(target->GetName(), "");
}

} // namespace
} // namespace Halcyne

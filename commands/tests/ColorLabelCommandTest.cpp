// The colour, element and label commands: text forms, which objects each touches, failure
// leaving the document as it was, and undo and redo back to the exact document.
#include "commands/ColorLabelCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "commands/tests/SurfaceStyleFixture.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/surface/Annotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace commandtest {
namespace {

using namespace Halcyne;

// Counts at every depth, including classes derived from the given one: the Atom3d objects of the
// fixtures are found as Atom.
int CountOf(const ChemDoc& doc, unsigned type)
{
    return doc.GetTreeRoot()->GetNumDescendents(type);
}

// Creating the command succeeds for any text here; components that were not read are 0.
TEST(SetColorText, ReadsThreeClampedIntegers)
{
    struct Case {
        const char* text;
        int r, g, b;
    };
    // Values are held to 0 to 255, and numbers too long for an integer end at the near limit
    // instead of wrapping round. Reading stops at the first text that is no number: "1 2 x 4"
    // never reaches the 4, and "12abc 5" gives 12 and loses the 5.
    const Case cases[] = {
        {"300 -5 128", 255, 0, 128},
        {"10", 10, 0, 0},
        {"", 0, 0, 0},
        {"1 2 x 4", 1, 2, 0},
        {"99999999999999999999999 7 -99999999999999999999", 255, 7, 0},
        {"  12abc 5", 12, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto command = CmdSetColor::Create(c.text);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->GetColor().GetRGB(), Color(c.r, c.g, c.b, 0).GetRGB());
    }
    // Null text reads like empty text and gives black.
    EXPECT_EQ(CmdSetColor::Create(nullptr)->GetColor().GetRGB(), Color(0, 0, 0, 0).GetRGB());
}

TEST(LabelText, ClassPropertyAndCustomText)
{
    struct Case {
        const char* text;
        bool made;
        const char* property;
        const char* custom;
    };
    // The word CustomText is matched without regard to case and stored as "Custom Text". Exactly
    // one blank after it is dropped, so two blanks before "lead" leave one in the label. An
    // unknown or absent class makes no command, while a class alone leaves the property empty.
    const Case cases[] = {
        {"Atom CustomText two words", true, "Custom Text", "two words"},
        {"Atom customtext  lead", true, "Custom Text", " lead"},
        {"Atom CustomText", true, "Custom Text", ""},
        {"Atom CustomText ", true, "Custom Text", ""},
        {"Atom Charge", true, "Charge", ""},
        {"Atom", true, "", ""},
        {"NoSuchClass Charge", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto command = CmdLabel::Create(c.text);
        ASSERT_EQ(command != nullptr, c.made);
        if (!c.made)
            continue;
        EXPECT_EQ(command->GetPropertyName(), c.property);
        EXPECT_EQ(command->GetCustomText(), c.custom);
        EXPECT_EQ(command->GetClassType(), Object::FindClassTypeCommon("Atom"));
        EXPECT_EQ(command->GetFont(), Font::DefaultFont());
        EXPECT_EQ(command->GetColor().GetRGB(), Color::Green().GetRGB());
    }
    // Made without arguments, the command applies to Object, the base class, and so is not limited
    // to atoms.
    EXPECT_EQ(CmdLabel().GetClassType(), Object::classType);
    EXPECT_EQ(CmdSetLabel::Create(nullptr)->GetText(), "");
}

TEST(SetColor, NothingSelectedColoursEveryVisibleObjectAndUnselectsIt)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    CmdSetColor command(Color(1, 2, 3));
    // Suitability asks for a selection, but Do works without one and then colours everything
    // visible.
    EXPECT_FALSE(command.IsSuitable(&doc));
    ASSERT_TRUE(command.Do(&doc));
    EXPECT_EQ(Find(doc, "C1")->GetColor().GetRGB(), Color(1, 2, 3).GetRGB());

    // With C2 alone selected the second colour reaches just that atom, and C1 keeps the colour of
    // the first run. The selection is gone afterwards.
    Find(doc, "C2")->Select(false);
    EXPECT_TRUE(command.IsSuitable(&doc));
    CmdSetColor red(Color(255, 0, 0));
    ASSERT_TRUE(red.Do(&doc));
    EXPECT_EQ(Find(doc, "C2")->GetColor().GetRGB(), Color(255, 0, 0).GetRGB());
    EXPECT_EQ(Find(doc, "C1")->GetColor().GetRGB(), Color(1, 2, 3).GetRGB());
    EXPECT_FALSE(doc.GetTreeRoot()->IsAnySelected());
}

TEST(SetElementColor, SecondRunChangesNothing)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    // Gives C1 a colour its element does not have, so the first run has something to change. Do
    // reports whether anything changed, which is why the second run returns false.
    Find(doc, "C1")->SetColor(Color(9, 9, 9));
    CmdSetElementColor command;
    EXPECT_TRUE(command.Do(&doc));
    const Atom* c1 = static_cast<const Atom*>(Find(doc, "C1"));
    EXPECT_EQ(c1->GetColor().GetRGB(), c1->GetElement()->GetColor().GetRGB());
    const std::string after = DumpDocument(doc);
    EXPECT_FALSE(command.Do(&doc));
    EXPECT_EQ(DumpDocument(doc), after);
}

// The radii live in a table shared by the whole process and not in a document, so this test has to
// put back what it changes.
TEST(SetElementVDWRadius, ChangesTheProcessTableAndRefusesBadArguments)
{
    ElementFactory* factory = ElementFactory::GetElementFactory();
    const float carbon = factory->FindElementByType(ElementCarbon)->GetVDWRadius();
    const float unknown = factory->FindElementByType(ElementUnknown)->GetVDWRadius();
    struct Case {
        ElementType element;
        float radius;
    };
    // Refused are the unknown element, element numbers outside the table, and radii that are zero,
    // negative, not a number or infinite. Both table entries are compared with their first values
    // afterwards.
    const Case refused[] = {
        {ElementUnknown, 2.0f},
        {static_cast<ElementType>(5000), 2.0f},
        {static_cast<ElementType>(-3), 2.0f},
        {ElementCarbon, 0.0f},
        {ElementCarbon, -1.0f},
        {ElementCarbon, std::numeric_limits<float>::quiet_NaN()},
        {ElementCarbon, std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : refused) {
        CmdSetElementVDWRadius command(c.element, c.radius);
        // Null will do as the document because the command works on the element table alone.
        EXPECT_FALSE(command.Do(nullptr));
    }
    EXPECT_EQ(factory->FindElementByType(ElementCarbon)->GetVDWRadius(), carbon);
    EXPECT_EQ(factory->FindElementByType(ElementUnknown)->GetVDWRadius(), unknown);

    CmdSetElementVDWRadius command(ElementCarbon, 2.25f);
    EXPECT_FALSE(command.IsUndoable());
    ASSERT_TRUE(command.Do(nullptr));
    ChemDoc doc;
    // This document is built after the change and still sees 2.25, since its atoms look the radius
    // up through the shared element.
    BuildFixture(doc, Fixture::Molecule);
    EXPECT_EQ(static_cast<const Atom*>(Find(doc, "C1"))->GetElement()->GetVDWRadius(), 2.25f);
    // Undo cannot restore the radius, so it is reset here; otherwise later tests in the same
    // process would run with 2.25.
    factory->ResetElementData(ElementCarbon);
    EXPECT_EQ(factory->FindElementByType(ElementCarbon)->GetVDWRadius(), carbon);
}

TEST(SetLabel, LabelsEverySelectedObject)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    CmdSetLabel command("tag");
    EXPECT_FALSE(command.IsSuitable(&doc));
    // Unlike CmdSetColor, this command fails when nothing is selected and does not fall back to
    // the whole document.
    EXPECT_FALSE(command.Do(&doc));
    for (const char* label : {"C1", "C2", "O"})
        Find(doc, label)->Select(false);
    ASSERT_TRUE(command.Do(&doc));
    // The lambda counts the atoms whose label is not "tag". All but the three selected ones must
    // be left, so a label spread too widely shows up as well as a missing one.
    EXPECT_EQ(CountOf(doc, Atom::classType) - 3, [&] {
        int untouched = 0;
        DescendentIterator it(doc.GetTreeRoot(), Atom::classType, false);
        while (const Object* o = it.GetNext())
            untouched += o->GetLabel() != "tag";
        return untouched;
    }());
}

TEST(Label, PutsPropertyLabelsAndRemovesThoseOfOneClass)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Annotations);
    const int atoms = CountOf(doc, Atom::classType);
    const int before = CountOf(doc, Annotation::classType);
    const Font font("DejaVu Sans", 17);
    CmdLabel custom(CmdLabel::kCustomTextProperty, Atom::classType, "hello", font, Color(1, 2, 3));
    ASSERT_TRUE(custom.Do(&doc));
    // One property label for each atom, so the number of labels equals the number of atoms.
    EXPECT_EQ(CountOf(doc, AnnotationProperty::classType), atoms);
    const auto* label = static_cast<const AnnotationProperty*>(
        Find(doc, "C1")->FindDescendent(FilterType(AnnotationProperty::classType)));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel(), "hello");
    EXPECT_EQ(label->GetFont(), font);
    // A second run reuses each atom's property label.
    ASSERT_TRUE(custom.Do(&doc));
    EXPECT_EQ(CountOf(doc, AnnotationProperty::classType), atoms);

    // Removing the labels of atoms keeps those on other objects (the screen title).
    CmdLabel remove("", Atom::classType, "", Font::DefaultFont(), Color::Green());
    // An empty property name turns the command into a removal, limited to labels on objects of the
    // given class.
    ASSERT_TRUE(remove.Do(&doc));
    // One of the annotations counted at the start sits on an atom and goes with the labels added
    // since, so the total ends one below where it began.
    EXPECT_EQ(CountOf(doc, Annotation::classType), before - 1);
    EXPECT_NE(Find(doc, "title"), nullptr);
}

// The commands through the history: do, undo and redo give back the exact documents, and a
// failing command changes nothing and records nothing.
const std::vector<UndoCase> kColorLabelUndoCases = {
    {"SetColorAll", "", [](ChemDoc&) { return std::make_unique<CmdSetColor>(Color(4, 5, 6)); }},
    {"SetColorSelected", "C1", [](ChemDoc&) { return std::make_unique<CmdSetColor>(Color(4, 5, 6)); }},
    {"SetElementColor", "", [](ChemDoc&) { return std::make_unique<CmdSetElementColor>(); }},
    {"SetLabel", "O", [](ChemDoc&) { return std::make_unique<CmdSetLabel>("renamed"); }},
    {"SetLabelNothingSelected", "", [](ChemDoc&) { return std::make_unique<CmdSetLabel>("renamed"); }},
    {"LabelProperty", "",
     [](ChemDoc&) { return std::make_unique<CmdLabel>("PartialCharge", Atom::classType, "", Font::DefaultFont(), Color::Green()); }},
    {"LabelCustom", "C2",
     [](ChemDoc&) {
         return std::make_unique<CmdLabel>(CmdLabel::kCustomTextProperty, Atom::classType, "x y", Font("Mono", 9),
                                           Color(7, 8, 9));
     }},
    {"LabelRemoveAtoms", "",
     [](ChemDoc&) { return std::make_unique<CmdLabel>("", Atom::classType, "", Font::DefaultFont(), Color::Green()); }},
    {"LabelRemoveAll", "", [](ChemDoc&) { return std::make_unique<CmdLabel>(); }},
};

// A case gives its name, the label of the object to select, where an empty one selects nothing,
// and a function that makes the command.
TEST(ColorLabelUndo, DoUndoRedoRestoreExactlyAndFailuresChangeNothing)
{
    for (const Fixture fixture : {Fixture::Annotations, Fixture::Everything}) {
        SCOPED_TRACE(FixtureName(fixture));
        // The fixture is captured by value. The builder recolours C1 each time it runs, so every
        // document it fills starts out the same.
        const auto build = [fixture](ChemDoc& doc) {
            BuildFixture(doc, fixture);
            Find(doc, "C1")->SetColor(Color(200, 100, 50)); // so element colours change something
        };
        // The names returned are those of the cases whose command failed. Only CmdSetLabel without
        // a selection should, so a new case that is meant to fail has to be added to this list.
        EXPECT_EQ(RunUndoCases(build, kColorLabelUndoCases), std::vector<std::string>{"SetLabelNothingSelected"});
    }
}

} // namespace
} // namespace commandtest

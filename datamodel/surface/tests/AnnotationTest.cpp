// Three-dimensional labels: creation and reuse, drawing rules, property texts and the legacy
// font forms.
#include "core/DisplayList3D.h"
#include "core/TextPrimitives.h"
#include "datamodel/object/Catalog.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "datamodel/structure/tests/StructureStore.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/surface/Annotation.h"
#include "platform/File.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using StructureTest::MakeHolder;
using structuretest::TestMarker;

// Exposes drawing for the tests.
struct Draw {
    // Each call uses a fresh list, so the result counts the texts of this draw alone. Drawing also
    // refreshes the text of a property label, which is why some tests call this and ignore the
    // result.
    static int Texts(Object* label)
    {
        DisplayList3D list;
        label->Display(list);
        return list.GetNumText3D();
    }
};

// The force flag of the property label does not help here: without a target there is nothing to
// attach to, and the answer is null.
TEST(AnnotationTest, CreateWithNullTargetGivesNull)
{
    EXPECT_EQ(Annotation::Create(nullptr, "x"), nullptr);
    EXPECT_EQ(AnnotationProperty::Create(nullptr, "XYZ", true), nullptr);
    EXPECT_EQ(ScreenAnnotation::Create(nullptr, "x", Point3d()), nullptr);
}

// Create finds the property label already under the target and only replaces its text, so the
// pointer is the same and the child count stays at 1. The object is still a property label, which
// makes the new text temporary.
TEST(AnnotationTest, CreateReusesTheLabelAPropertyLabelIncluded)
{
    auto holder = MakeHolder();
    auto* target = new TestMarker(holder.get(), Point3d(1, 2, 3));
    AnnotationProperty* property = AnnotationProperty::Create(target, "XYZ", true);
    ASSERT_NE(property, nullptr);
    Annotation* label = Annotation::Create(target, "hello");
    EXPECT_EQ(label, property);
    EXPECT_EQ(target->GetNumChildren(), 1);
    EXPECT_EQ(label->GetLabel(), "hello");
    // The next draw shows the property again.
    EXPECT_EQ(Draw::Texts(label), 1);
    // The marker's position (1, 2, 3), written with four decimals for each coordinate.
    EXPECT_EQ(label->GetLabel(), "1.0000 2.0000 3.0000");
}

// With force, an unknown property name still leaves a label on the target. Without it, the
// existing label is removed and null is returned, so the child count falls from 1 to 0 and
// pointers from the earlier calls must not be used again.
TEST(AnnotationTest, PropertyLabelWithoutValueIsDeletedUnlessForced)
{
    auto holder = MakeHolder();
    auto* target = new TestMarker(holder.get());
    ASSERT_NE(AnnotationProperty::Create(target, "XYZ", true), nullptr);
    EXPECT_NE(AnnotationProperty::Create(target, "No Such Property", true), nullptr);
    EXPECT_EQ(target->GetNumChildren(), 1);
    EXPECT_EQ(AnnotationProperty::Create(target, "No Such Property", false), nullptr);
    EXPECT_EQ(target->GetNumChildren(), 0);
}

// Only the exact spelling "Custom Text" keeps its text through a draw here. The lower-case name is
// looked up on the target like other property names, finds nothing and leaves the label empty.
TEST(AnnotationTest, CustomTextInAnotherCaseIsRefreshed)
{
    auto holder = MakeHolder();
    auto* target = new TestMarker(holder.get());
    AnnotationProperty* custom = AnnotationProperty::Create(target, "Custom Text", true);
    custom->SetLabel("mine");
    Draw::Texts(custom);
    EXPECT_EQ(custom->GetLabel(), "mine");
    AnnotationProperty* other = AnnotationProperty::Create(target, "custom text", true);
    Draw::Texts(other);
    EXPECT_EQ(other->GetLabel(), "") << "refreshed from the target, which has no such property";
    // The switch is static, so a draw that left it off would also silence the tests that run
    // afterwards.
    EXPECT_TRUE(TreeNode::GetEventNotify()) << "the notification switch is restored";
}

TEST(AnnotationTest, DisplayStyleTwoDrawsOnlyScreenLabels)
{
    auto holder = MakeHolder();
    auto* target = new TestMarker(holder.get());
    Annotation* label = Annotation::Create(target, "model");
    ScreenAnnotation* screen = ScreenAnnotation::Create(target, "screen", Point3d(10, 20, 0));
    // Both labels hang on the same visible target and get the same style, so the different counts
    // come from the class of the label.
    label->SetDisplayStyle(2);
    screen->SetDisplayStyle(2);
    EXPECT_EQ(Draw::Texts(label), 0);
    EXPECT_EQ(Draw::Texts(screen), 1);
}

TEST(AnnotationTest, HiddenTargetsHideModelLabelsButNotScreenLabels)
{
    auto holder = MakeHolder();
    auto* target = new TestMarker(holder.get());
    Annotation* label = Annotation::Create(target, "model");
    ScreenAnnotation* screen = ScreenAnnotation::Create(target, "screen", Point3d(10, 20, 0));
    // Drawn once while the target is visible, so that the later 0 can be put down to hiding the
    // target.
    EXPECT_EQ(Draw::Texts(label), 1);
    target->SetInvisible(false);
    EXPECT_EQ(Draw::Texts(label), 0);
    DisplayList3D list;
    // Uses its own list instead of the counting helper, because the primitive itself is inspected
    // for the flag that tells screen text from model text.
    static_cast<Object*>(screen)->Display(list);
    ASSERT_EQ(list.GetNumText3D(), 1);
    EXPECT_TRUE(list.GetText3D(0).GetIsAnnotation());
}

TEST(AnnotationTest, FontSizeTexts)
{
    struct Case {
        const char* text;
        bool accepted;
        int size;
    };
    // Leading blanks and trailing letters are tolerated, so "14pt" gives 14. Zero, negative
    // numbers and text without digits are refused, and so is 2147483648, one more than a 32-bit
    // int can hold. A refused text leaves the size at 12.
    const Case cases[] = {{"14pt", true, 14}, {" 20", true, 20},          {"0", false, 12},
                          {"-3", false, 12},  {"abc", false, 12},        {"", false, 12},
                          {"99999999999", false, 12}, {"2147483648", false, 12}};
    for (const Case& c : cases) {
        // A fresh label for each case, so that the 12 after a refusal is the initial size and not
        // left over from the case before.
        auto holder = MakeHolder();
        Annotation* label = Annotation::Create(new TestMarker(holder.get()), "x");
        EXPECT_EQ(label->SetPropertyFromString("Font Size", c.text), c.accepted) << c.text;
        EXPECT_EQ(label->GetFont().GetSize(), c.size) << c.text;
    }
}

// "Movable" reads as the opposite of GetUpdatePosition: setting "0" makes it true and "1" makes it
// false. Case does not matter in the name or in the value, and a refused text such as "yes" keeps
// the previous state.
TEST(AnnotationTest, MovableTexts)
{
    auto holder = MakeHolder();
    AnnotationProperty* label = AnnotationProperty::Create(new TestMarker(holder.get()), "XYZ", true);
    EXPECT_EQ(label->GetPropertyAsString("Movable"), "False");
    EXPECT_TRUE(label->SetPropertyFromString("movable", "TRUE"));
    EXPECT_EQ(label->GetPropertyAsString("Movable"), "True");
    EXPECT_TRUE(label->SetPropertyFromString("Movable", "0"));
    EXPECT_TRUE(label->GetUpdatePosition());
    EXPECT_TRUE(label->SetPropertyFromString("Movable", "1"));
    EXPECT_FALSE(label->GetUpdatePosition());
    EXPECT_FALSE(label->SetPropertyFromString("Movable", "yes"));
    EXPECT_FALSE(label->GetUpdatePosition());
}

// The older object-graph form of a label: legacy font code and size after the placed object.
std::vector<uint8_t> OldLabel(int schema, int32_t code, int32_t size)
{
    return structtest::OldBytes(schema, [&](CArchive& ar) {
        structtest::WriteOldPlacedObject(ar, Color(1, 2, 3));
        // The reader takes the fields in this order, and int32_t fixes each at four bytes. Another
        // integer type could shift whatever follows.
        ar << code << size;
    });
}

TEST(AnnotationTest, LegacyFontCodesOfOldDocuments)
{
    struct Case {
        int32_t code;
        const char* face;
    };
    // Code 7 has no face of its own here and falls back to Arial. The size of 18 differs from the
    // usual 12, so the second check shows that the stored size was really read.
    const Case cases[] = {{1, "Arial"}, {2, "Times New Roman"}, {3, "Courier New"}, {7, "Arial"}};
    for (const Case& c : cases) {
        auto label = std::unique_ptr<Annotation>(static_cast<Annotation*>(Annotation::CreateObject()));
        structtest::ReadOld(*label, OldLabel(9, c.code, 18), 9);
        EXPECT_EQ(label->GetFont().GetFace(), c.face) << c.code;
        EXPECT_EQ(label->GetFont().GetSize(), 18) << c.code;
    }
}

// The old mark comes from reading at schema 4 and must survive ShallowCopy. The copy is then drawn
// to show that the mark matters: an old screen label gives model text, where a newly created one
// gives screen text.
TEST(AnnotationTest, ScreenLabelOfSchemaFourIsOldAndCopiesStayOld)
{
    const std::vector<uint8_t> bytes = structtest::OldBytes(4, [](CArchive& ar) {
        structtest::WriteOldPlacedObject(ar, Color(1, 2, 3));
        ar << int32_t{1} << int32_t{12};
    });
    auto screen = std::unique_ptr<ScreenAnnotation>(static_cast<ScreenAnnotation*>(ScreenAnnotation::CreateObject()));
    structtest::ReadOld(*screen, bytes, 4);
    EXPECT_TRUE(screen->GetIsOldAnnotation());
    std::unique_ptr<Base> copy = screen->ShallowCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(static_cast<ScreenAnnotation*>(copy.get())->GetIsOldAnnotation());
    // Drawn as model text under a parent.
    auto holder = MakeHolder();
    // Released because the holder takes over the copy through SetParent below. Keeping the smart
    // pointer as well would delete it twice.
    auto* copied = static_cast<ScreenAnnotation*>(copy.release());
    copied->SetParent(holder.get());
    copied->SetDisplayStyle(1);
    copied->SetLabel("old"); // the stored label text is empty
    DisplayList3D list;
    static_cast<Object*>(copied)->Display(list);
    ASSERT_EQ(list.GetNumText3D(), 1);
    EXPECT_FALSE(list.GetText3D(0).GetIsAnnotation()) << "drawn in model space";
}

std::unique_ptr<CObject> LoadAtSchema(const std::vector<uint8_t>& bytes, uint32_t schema)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    // Only the schema the reader is told changes, not the bytes. It has to be set before the
    // properties are read, since it decides which fields count.
    ar.SetObjectSchema(schema);
    SchemaDictionaryArchive archive(ar);
    return Catalog::ReadProperties(archive);
}

TEST(AnnotationTest, PropertyStreamKeepsTheFontAndSchemaNineUsesTheLegacyFields)
{
    auto holder = MakeHolder();
    Annotation* label = Annotation::Create(new TestMarker(holder.get()), "x");
    label->SetFont(Font("Courier New", 30));
    // Written on its own, as a copied label is: a record whose parent writes it again as a
    // child would be the same object twice, which the loader refuses.
    label->SetParent(nullptr);
    // After SetParent(nullptr) no parent deletes the label, so the test has to own it.
    const std::unique_ptr<Annotation> owned(label);
    const std::vector<uint8_t> bytes = structtest::StoreObject(*label, label->GetOID());
    auto current = structtest::LoadAs<Annotation>(bytes);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetFont().GetFace(), "Courier New");
    EXPECT_EQ(current->GetFont().GetSize(), 30);
    // The loaded copy is written under the first label's identifier so that the identifier cannot
    // make the bytes differ. The comparison is between the second and the third write, which shows
    // that loading and storing have settled.
    const std::vector<uint8_t> again = structtest::StoreObject(*current, label->GetOID());
    EXPECT_EQ(structtest::StoreObject(*structtest::LoadAs<Annotation>(again), label->GetOID()), again);
    // The same bytes, read as schema 9, give Arial 12 although they hold Courier New 30: the newer
    // font is passed over.
    std::unique_ptr<CObject> old = LoadAtSchema(bytes, 9);
    auto* oldLabel = dynamic_cast<Annotation*>(old.get());
    ASSERT_NE(oldLabel, nullptr);
    EXPECT_EQ(oldLabel->GetFont().GetFace(), "Arial");
    EXPECT_EQ(oldLabel->GetFont().GetSize(), 12);
}

TEST(AnnotationTest, PropertyLabelRoundTripIsByteIdentical)
{
    auto holder = MakeHolder();
    AnnotationProperty* label = AnnotationProperty::Create(new TestMarker(holder.get()), "XYZ", true);
    // New property labels start with this on, so a false value after loading must have come from
    // the stream.
    label->SetUpdatePosition(false);
    label->SetParent(nullptr);
    const std::unique_ptr<AnnotationProperty> owned(label);
    const std::vector<uint8_t> bytes = structtest::StoreObject(*label, label->GetOID());
    auto loaded = structtest::LoadAs<AnnotationProperty>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetPropertyName(), "XYZ");
    EXPECT_FALSE(loaded->GetUpdatePosition());
    const std::vector<uint8_t> again = structtest::StoreObject(*loaded, label->GetOID());
    EXPECT_EQ(structtest::StoreObject(*structtest::LoadAs<AnnotationProperty>(again), label->GetOID()), again);
}

} // namespace
} // namespace Halcyne

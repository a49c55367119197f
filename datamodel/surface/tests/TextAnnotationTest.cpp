// Text strings, boxes and callouts: frames and colours, font texts, box widths, the stored
// keys and legacy fonts, and a callout's life bound to its target (deletion, re-targeting,
// checkpoint copies and loading).
#include "core/TextPrimitives.h"
#include "datamodel/object/Catalog.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/surface/TextAnnotation.h"
#include "datamodel/surface/tests/Annotation2dTestUtil.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Halcyne {
namespace {

using annotation2dtest::Detach;
using annotation2dtest::Drawn;
using annotation2dtest::RoundTrip;
using StructureTest::MakeHolder;
using structuretest::TestMarker;

// Differs from the default Arial in both face and size, so a font that was dropped on the way
// shows up in the comparisons.
const Font kCourier("Courier New", 30);

// The arguments are distinct values, so that two swapped ones would be noticed. The parent owns
// the result; callers hold a borrowed pointer.
TextStringAnnotation* MakeText(Object* parent, const std::string& text)
{
    return TextStringAnnotation::Create(parent, text, Point2d(1, 2), Color(1, 2, 3), 2.9f, false, Color(4, 5, 6, 7),
                                        true, kCourier);
}

// The width is passed on unchecked so that tests can give negative and NaN values. When the parent
// is itself a text box, that box is set up again and returned instead of a new one.
TextBoxAnnotation* MakeBox(Object* parent, float boxWidth)
{
    return TextBoxAnnotation::Create(parent, "box", Point2d(3, 4), Color(1, 2, 3), 1.0f, true, Color(4, 5, 6),
                                     false, kCourier, boxWidth);
}

// With a callout as parent this re-targets that callout and returns it, which several tests below
// rely on.
TextCalloutAnnotation* MakeCallout(Object* parent, Geometric* target)
{
    return TextCalloutAnnotation::Create(parent, "callout", Point2d(5, 6), Color(1, 2, 3), 1.0f, true,
                                         Color(4, 5, 6), true, kCourier, 80.0f, target);
}

// A stored record's compressed small integer after the key (its flag and kind bytes between).
void PatchSmallInt(std::vector<uint8_t>& bytes, const std::string& key, uint8_t value)
{
    // Takes the first occurrence of the key, and the value must fit the single byte it overwrites.
    // A failed ASSERT leaves this helper only; the calling test carries on with unpatched bytes.
    const auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    ASSERT_NE(at, bytes.end()) << key;
    *(at + static_cast<std::ptrdiff_t>(key.size()) + 2) = value;
}

std::unique_ptr<CObject> LoadTextAtSchema(const std::vector<uint8_t>& bytes, uint32_t schema)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    // The schema must be set before anything is read, as the reader chooses by it which stored
    // keys to use. This lets the same bytes be read as if an older program had written them.
    ar.SetObjectSchema(schema);
    SchemaDictionaryArchive archive(ar);
    return Catalog::ReadProperties(archive);
}

TEST(TextAnnotationTest, FrameShowsWhileSelectedOrOutlined)
{
    struct Case {
        bool outlined;
        bool selected;
        bool frame;
    };
    // The full truth table: the frame shows when either flag is set. Selecting must not change the
    // outlined flag's own meaning, which is why both are varied.
    const Case cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, true}};
    for (const Case& c : cases) {
        auto holder = MakeHolder();
        TextStringAnnotation* text = MakeText(holder.get(), "x");
        text->SetIsOutlined(c.outlined);
        if (c.selected)
            text->Select(false);
        // The list must stay alive in a local, because the primitive below is a reference into it.
        const auto list = Drawn(text);
        ASSERT_EQ(list->GetNumTextStrings(), 1);
        const TextStringPrimitive& drawn = list->GetTextString(0);
        EXPECT_EQ(drawn.GetIsOutlined(), c.frame) << c.outlined << c.selected;
        EXPECT_EQ(drawn.GetForegroundColor(), c.selected ? Color::Selected() : Color(1, 2, 3));
        EXPECT_EQ(drawn.GetBackgroundColor(), Color(4, 5, 6, 7));
        // The width was given as 2.9 and is drawn as 2: it is cut to a whole number, not rounded
        // to 3.
        EXPECT_EQ(drawn.GetOutlineWidth(), 2);
        EXPECT_EQ(drawn.GetFont(), kCourier);
        EXPECT_EQ(drawn.GetOrigin(), Point2d(1, 2));
        EXPECT_EQ(drawn.GetID(), text->GetOID());
        // The frame is part of the text primitive; a separate rectangle would be drawn twice.
        EXPECT_EQ(list->GetNumRect2D(), 0);
    }
}

TEST(TextAnnotationTest, EmptyTextStillDrawsAndHiddenParentsDoNot)
{
    auto holder = MakeHolder();
    TextStringAnnotation* text = MakeText(holder.get(), "");
    ASSERT_EQ(Drawn(text)->GetNumTextStrings(), 1);
    EXPECT_EQ(Drawn(text)->GetTextString(0).GetTextString(), "");
    // The flag is set on the parent, not on the text, so the text has to look up the tree before
    // it draws.
    holder->SetClipped(true);
    EXPECT_EQ(Drawn(text)->GetNumTextStrings(), 0);
}

TEST(TextAnnotationTest, FontTexts)
{
    struct Case {
        const char* name;
        const char* text;
        bool accepted;
        const char* shown;
    };
    // Zero, negative, non-numeric and too large sizes are refused and leave 30 in place;
    // 99999999999 does not fit a 32-bit integer. "14pt" is read up to the first non-digit. A face
    // is any text, even an empty one.
    const Case cases[] = {
        {"Font Size", "0", false, "30"},  {"Font Size", "-3", false, "30"},  {"Font Size", "abc", false, "30"},
        {"font size", "14pt", true, "14"}, {"Font Size", "99999999999", false, "30"},
        {"Font Face", "", true, ""},       {"font face", "Times New Roman", true, "Times New Roman"},
    };
    for (const Case& c : cases) {
        // A fresh text for each row, so that an accepted value cannot carry over and hide a
        // refused one.
        auto holder = MakeHolder();
        TextStringAnnotation* text = MakeText(holder.get(), "x");
        EXPECT_EQ(text->SetPropertyFromString(c.name, c.text), c.accepted) << c.name << " " << c.text;
        EXPECT_EQ(text->GetPropertyAsString(c.name), c.shown) << c.name << " " << c.text;
    }
    auto holder = MakeHolder();
    TextBoxAnnotation* box = MakeBox(holder.get(), 10.0f);
    EXPECT_EQ(box->GetPropertyAsObjectProperty("Font Face").GetPropertyType(), ObjectProperty::FontFace);
    EXPECT_EQ(box->GetPropertyAsObjectProperty("Font Size").GetPropertyType(), ObjectProperty::FontSize);
    ObjectPropertyArray properties;
    const int count = box->GetProperties(properties);
    // Stops the test before the indices below could go negative and, cast to size_t, point far
    // outside the array.
    ASSERT_GE(count, 6);
    EXPECT_EQ(properties[size_t(count - 3)].GetName(), "Filled");
    EXPECT_EQ(properties[size_t(count - 2)].GetName(), "Font Face");
    EXPECT_EQ(properties[size_t(count - 1)].GetName(), "Font Size");
}

TEST(TextAnnotationTest, BoxWidths)
{
    // Negative widths and NaN both become 0. NaN is the case a plain comparison with zero lets
    // through, since comparisons with it are false.
    const std::pair<float, float> cases[] = {
        {-5.0f, 0.0f}, {120.5f, 120.5f}, {0.0f, 0.0f}, {std::nanf(""), 0.0f}};
    for (const auto& [given, kept] : cases) {
        auto holder = MakeHolder();
        TextBoxAnnotation* box = MakeBox(holder.get(), given);
        // NaN is not equal even to itself, so this passes only if the stored width really was
        // replaced by 0.
        EXPECT_EQ(box->GetBoxWidth(), kept) << given;
        const auto list = Drawn(box);
        ASSERT_EQ(list->GetNumTextBoxes(), 1);
        EXPECT_EQ(list->GetTextBox(0).GetBoxWidth(), kept);
        EXPECT_FALSE(list->GetTextBox(0).GetShowHandles());
    }
}

TEST(TextAnnotationTest, CreateAppliesTheFontAndCommonNames)
{
    auto holder = MakeHolder();
    auto* target = new TestMarker(holder.get());
    TextStringAnnotation* text = MakeText(holder.get(), "t");
    TextBoxAnnotation* box = MakeBox(holder.get(), 1.0f);
    TextCalloutAnnotation* callout = MakeCallout(holder.get(), target);
    for (const TextStringAnnotation* t : {text, static_cast<TextStringAnnotation*>(box),
                                           static_cast<TextStringAnnotation*>(callout)})
        EXPECT_EQ(t->GetFont(), kCourier);
    EXPECT_EQ(text->GetCommonName(), "Annotation");
    EXPECT_EQ(box->GetCommonName(), "Text Box");
    EXPECT_EQ(callout->GetCommonName(), "Text Callout");
    EXPECT_EQ(std::string(callout->GetClassName()), "XXTextCalloutAnnotation");
    EXPECT_EQ(callout->GetClassHierarchyName(), "TextCalloutAnnotation");
    // Reuse only for the exact class.
    EXPECT_EQ(MakeBox(box, 5.0f), box);
    // A callout is not taken for a box: a new object is made and the callout stays what it is.
    EXPECT_NE(static_cast<Object*>(MakeBox(callout, 5.0f)), static_cast<Object*>(callout));
    // A callout cannot exist without a target, so Create returns null and callers that may pass
    // none must check.
    EXPECT_EQ(TextCalloutAnnotation::Create(holder.get(), "x", Point2d(), Color(), 1.0f, false, Color(), false,
                                            kCourier, 1.0f, nullptr),
              nullptr);
}

TEST(TextAnnotationTest, CalloutFollowsItsTargetAndHidesWithIt)
{
    auto holder = MakeHolder();
    auto* target = new TestMarker(holder.get(), Point3d(1, 2, 3));
    TextCalloutAnnotation* callout = MakeCallout(holder.get(), target);
    auto list = Drawn(callout);
    ASSERT_EQ(list->GetNumTextCallouts(), 1);
    EXPECT_EQ(list->GetTextCallout(0).GetLocation(), Point3d(1, 2, 3));
    EXPECT_FLOAT_EQ(list->GetTextCallout(0).GetBoxWidth(), 80.0f);
    target->SetXYZ(Point3d(4, 5, 6));
    // Moves the text and not the point it refers to: the origin goes from (5, 6) to (15, 16),
    // while the location is the target's new position.
    callout->Translate(Point2d(10, 10));
    list = Drawn(callout);
    EXPECT_EQ(list->GetTextCallout(0).GetLocation(), Point3d(4, 5, 6));
    EXPECT_EQ(list->GetTextCallout(0).GetOrigin(), Point2d(15, 16));
    // The method's name sets the state and the argument does not negate it: SetInvisible(false)
    // hides the target, and SetVisible(false) two lines on shows it again.
    target->SetInvisible(false);
    EXPECT_EQ(Drawn(callout)->GetNumTextCallouts(), 0);
    target->SetVisible(false);
    EXPECT_EQ(Drawn(callout)->GetNumTextCallouts(), 1);
    target->Deactivate();
    EXPECT_EQ(Drawn(callout)->GetNumTextCallouts(), 0);
    target->Activate();
    // Each cause of hiding is undone before the next is tried, so every check has a single reason.
    // Style 0 hides the callout just as it draws nothing for a surface.
    target->SetDisplayStyle(0);
    EXPECT_EQ(Drawn(callout)->GetNumTextCallouts(), 0);
    target->SetDisplayStyle(1);
    callout->Select(false);
    list = Drawn(callout);
    ASSERT_EQ(list->GetNumTextCallouts(), 1);
    EXPECT_TRUE(list->GetTextCallout(0).GetShowHandles());
}

TEST(TextAnnotationTest, DeletingTheTargetDeletesTheCallout)
{
    auto holder = MakeHolder();
    auto* target = new TestMarker(holder.get());
    TextCalloutAnnotation* callout = MakeCallout(holder.get(), target);
    MakeCallout(target, target); // one below its own target goes with it
    // The callout is about to be deleted, so its identifier is kept for the lookup; the pointer
    // may not be used after that.
    const uint32_t oid = callout->GetOID();
    // One registration per callout: the one beside the target and the one below it.
    EXPECT_EQ(target->GetNumRegistrations(), 2);
    structuretest::DestroyNode(target);
    EXPECT_EQ(Base::GetObject(oid), nullptr);
    EXPECT_EQ(holder->GetNumChildren(), 0);
}

TEST(TextAnnotationTest, TargetBelowItsCalloutIsDeletedOnce)
{
    // The holder's deletion takes the target first, as the callout's child: the callout lets
    // it go and is deleted after it, once.
    auto holder = MakeHolder();
    TextCalloutAnnotation* callout = MakeCallout(holder.get(), new TestMarker(holder.get()));
    // The two need each other: the target must exist before its callout is made, but also sit
    // below it. So the callout starts with an outside target and is then pointed at its own child.
    auto* inner = new TestMarker(callout);
    EXPECT_EQ(MakeCallout(callout, inner), callout);
    const uint32_t oid = callout->GetOID();
    holder.reset();
    EXPECT_EQ(Base::GetObject(oid), nullptr);
    // Deleting the callout with its target below it unregisters before the child goes.
    auto other = MakeHolder();
    TextCalloutAnnotation* second = MakeCallout(other.get(), new TestMarker(other.get()));
    MakeCallout(second, new TestMarker(second));
    structuretest::DestroyNode(second);
    // The one child left is the marker that was the second callout's first target. Re-targeting
    // had released it, so it outlives the callout.
    EXPECT_EQ(other->GetNumChildren(), 1);
}

TEST(TextAnnotationTest, DeletingTheCalloutFirstLeavesNoRegistration)
{
    auto holder = MakeHolder();
    auto* target = new TestMarker(holder.get());
    TextCalloutAnnotation* callout = MakeCallout(holder.get(), target);
    EXPECT_EQ(target->GetNumRegistrations(), 1);
    structuretest::DestroyNode(callout);
    // A registration left behind would have the target notify a deleted callout when it is
    // destroyed below.
    EXPECT_EQ(target->GetNumRegistrations(), 0);
    structuretest::DestroyNode(target);
    EXPECT_EQ(holder->GetNumChildren(), 0);
}

TEST(TextAnnotationTest, RetargetedCalloutOutlivesItsOldTarget)
{
    auto holder = MakeHolder();
    auto* first = new TestMarker(holder.get(), Point3d(1, 0, 0));
    auto* second = new TestMarker(holder.get(), Point3d(2, 0, 0));
    TextCalloutAnnotation* callout = MakeCallout(holder.get(), first);
    EXPECT_EQ(MakeCallout(callout, second), callout);
    // Re-targeting must drop the old watch before the old target dies; otherwise deleting it would
    // take the callout along.
    EXPECT_EQ(first->GetNumRegistrations(), 0);
    EXPECT_EQ(second->GetNumRegistrations(), 1);
    const uint32_t oid = callout->GetOID();
    structuretest::DestroyNode(first);
    // The callout must still be alive before it is used again; ASSERT stops the test here if it
    // was deleted with its old target.
    ASSERT_EQ(Base::GetObject(oid), callout);
    EXPECT_EQ(callout->GetTarget(), second);
    EXPECT_EQ(Drawn(callout)->GetTextCallout(0).GetLocation(), Point3d(2, 0, 0));
    // Re-targeting at the same target keeps one watch.
    MakeCallout(callout, second);
    EXPECT_EQ(second->GetNumRegistrations(), 1);
    // Shows that the single watch kept is a working one: the callout now goes with its second
    // target.
    structuretest::DestroyNode(second);
    EXPECT_EQ(Base::GetObject(oid), nullptr);
}

TEST(TextAnnotationTest, CheckpointCopyPointsAtTheCopiedTarget)
{
    ChemDoc doc;
    auto* target = new TestMarker(doc.GetTreeRoot(), Point3d(1, 1, 1), "target");
    TextCalloutAnnotation* callout = MakeCallout(doc.GetTreeRoot(), target);
    // Copies are different objects with their own identifiers, so labels are how the test finds
    // them again.
    callout->SetLabel("note");
    std::unique_ptr<ChemDoc> checkpoint = doc.CreateCheckpoint();
    auto* copiedTarget = structuretest::FindLabelledAs<TestMarker>(checkpoint->GetTreeRoot(), "target");
    auto* copied = structuretest::FindLabelledAs<TextCalloutAnnotation>(checkpoint->GetTreeRoot(), "note");
    ASSERT_NE(copiedTarget, nullptr);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copiedTarget, target);
    // The copied callout must follow the copied marker. Pointing at the original would tie the
    // checkpoint to the live document.
    EXPECT_EQ(copied->GetTarget(), copiedTarget);
    EXPECT_EQ(target->GetNumRegistrations(), 1) << "the copy left the original's watch alone";
    EXPECT_EQ(copiedTarget->GetNumRegistrations(), 1);
    // Restoring copies again; the restored callout follows the restored target.
    ASSERT_TRUE(doc.RestoreCheckpoint(checkpoint.get()));
    // Looked up afresh, because restoring puts copies into the document; target and callout from
    // before must not be used from here on.
    auto* restoredTarget = structuretest::FindLabelledAs<TestMarker>(doc.GetTreeRoot(), "target");
    auto* restored = structuretest::FindLabelledAs<TextCalloutAnnotation>(doc.GetTreeRoot(), "note");
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetTarget(), restoredTarget);
    const uint32_t copiedOid = copied->GetOID();
    // Deleting inside the checkpoint takes the checkpoint's callout only. The document's own note
    // survives, so restoring left no watch between the two trees.
    structuretest::DestroyNode(copiedTarget);
    EXPECT_EQ(Base::GetObject(copiedOid), nullptr);
    EXPECT_EQ(structuretest::FindLabelled(checkpoint->GetTreeRoot(), "note"), nullptr);
    EXPECT_NE(structuretest::FindLabelled(doc.GetTreeRoot(), "note"), nullptr);
}

TEST(TextAnnotationTest, CalloutCopiedWithoutItsTargetIsRefused)
{
    auto holder = MakeHolder();
    auto* target = new TestMarker(holder.get());
    // The group holds the callout but not its target, so copying the group alone leaves the
    // callout with nothing in the copy to point at.
    auto* group = new Object(holder.get());
    MakeCallout(group, target);
    std::unique_ptr<TreeNode> copy(group->TreeCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetNumChildren(), 0) << "a copy would point into the source tree";
    // Still the original's one watch: the refused copy must not leave a registration behind.
    EXPECT_EQ(target->GetNumRegistrations(), 1);
}

TEST(TextAnnotationTest, StoredTextsRoundTripByteIdentical)
{
    auto holder = MakeHolder();
    auto text = Detach(MakeText(holder.get(), "string"));
    bool identical = false;
    // RoundTrip reports through the second argument whether storing the loaded object again gave
    // the same bytes.
    auto loadedText = RoundTrip(*text, identical);
    ASSERT_NE(loadedText, nullptr);
    EXPECT_TRUE(identical);
    EXPECT_EQ(loadedText->GetFont(), kCourier);
    // No label was set, so Create itself uses the text as the label.
    EXPECT_EQ(loadedText->GetLabel(), "string");
    EXPECT_EQ(loadedText->GetFillColor(), Color(4, 5, 6, 7));

    auto box = Detach(MakeBox(holder.get(), 42.5f));
    auto loadedBox = RoundTrip(*box, identical);
    ASSERT_NE(loadedBox, nullptr);
    EXPECT_TRUE(identical);
    EXPECT_FLOAT_EQ(loadedBox->GetBoxWidth(), 42.5f);
    EXPECT_EQ(loadedBox->GetXY(), Point2d(3, 4));
}

TEST(TextAnnotationTest, SchemaNineTextBoxKeepsItsLegacyFont)
{
    auto holder = MakeHolder();
    auto box = Detach(MakeBox(holder.get(), 10.0f));
    // One record serves both schemas, since it holds the old family and size keys as well as the
    // full font. The patches change the old keys only, so the font that comes back tells which
    // ones were read.
    std::vector<uint8_t> bytes = structtest::StoreObject(*box, box->GetOID());
    PatchSmallInt(bytes, "FontFamily", 2);
    PatchSmallInt(bytes, "FontSize", 20);
    struct Case {
        uint32_t schema;
        Font font;
    };
    // Schema 9 takes the patched pair, family code 2 and size 20, and ignores the stored Courier
    // font. Schema 10 does the opposite, so the patches have no effect there.
    const Case cases[] = {{9, Font("Times New Roman", 20)}, {10, kCourier}};
    for (const Case& c : cases) {
        std::unique_ptr<CObject> loaded = LoadTextAtSchema(bytes, c.schema);
        auto* loadedBox = dynamic_cast<TextBoxAnnotation*>(loaded.get());
        ASSERT_NE(loadedBox, nullptr) << c.schema;
        EXPECT_EQ(loadedBox->GetFont(), c.font) << c.schema;
    }
    // An unknown code gives the whole default font, then the legacy size.
    PatchSmallInt(bytes, "FontFamily", 9);
    std::unique_ptr<CObject> loaded = LoadTextAtSchema(bytes, 9);
    auto* loadedBox = dynamic_cast<TextBoxAnnotation*>(loaded.get());
    ASSERT_NE(loadedBox, nullptr);
    EXPECT_EQ(loadedBox->GetFont(), Font("Arial", 20));
}

TEST(TextAnnotationTest, DocumentKeepsCalloutsBoundToTheirTargets)
{
    ChemDoc doc;
    auto* target = new TestMarker(doc.GetTreeRoot(), Point3d(1, 2, 3), "target");
    MakeCallout(doc.GetTreeRoot(), target)->SetLabel("note");
    MakeText(doc.GetTreeRoot(), "text");
    MakeBox(doc.GetTreeRoot(), 7.0f)->SetLabel("box");
    const std::vector<uint8_t> bytes = structuretest::SaveDocument(doc);
    auto loaded = structuretest::LoadDocument(bytes);
    ASSERT_NE(loaded, nullptr);
    // Records carry live identifiers, which differ from load to load; the layout is the same.
    EXPECT_EQ(structuretest::SaveDocument(*loaded).size(), bytes.size());
    auto* loadedTarget = structuretest::FindLabelledAs<TestMarker>(loaded->GetTreeRoot(), "target");
    auto* callout = structuretest::FindLabelledAs<TextCalloutAnnotation>(loaded->GetTreeRoot(), "note");
    ASSERT_NE(loadedTarget, nullptr);
    ASSERT_NE(callout, nullptr);
    // The binding must lead to the marker of the loaded document, found there by its label, and
    // not to the one that was saved.
    EXPECT_EQ(callout->GetTarget(), loadedTarget);
    EXPECT_EQ(callout->GetFont(), kCourier);
    // Loading registers the callout with its target again; deleting the target below proves that
    // this watch works.
    EXPECT_EQ(loadedTarget->GetNumRegistrations(), 1);
    const uint32_t oid = callout->GetOID();
    structuretest::DestroyNode(loadedTarget);
    EXPECT_EQ(Base::GetObject(oid), nullptr);
}

} // namespace
} // namespace Halcyne

// Animation: stepping, frame list changes, the selection override, extents, deletion watches,
// copies and documents.
#include "datamodel/structure/dynamics/Animation.h"

#include "core/DisplayList3D.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <string>

namespace Halcyne::animationtest {

using structuretest::DestroyNode;
using structuretest::TestMarker;

// Drives an animation over three small frames and reads the result from the lowest bit of each
// node's hints, which tells whether the node is shown. Film builds the document, the frames A, B
// and C with two markers each, and the animation; its Shown turns the visible frames into a string
// such as "AC". The tests step, select, remove, destroy, copy and store, then compare that string,
// the frame count or the corners of the extents. DrawnBox measures a real drawing of the frames as
// an independent check on the extents that ExtentDots reads.
bool IsShown(const TreeNode* node)
{
    return (node->GetHints() & 1) != 0;
}

// Exposes what the tests need of the protected side.
class TestAnimation : public Animation {
public:
    using Animation::Animation;
    using Animation::DeactivateIndexedFrame;
    using Animation::GetFrameIterator;
};

// Three frames A, B and C, each an object holding two markers, and an animation over them.
struct Film {
    // The document comes first because root, the frames and the animation are initialised from it
    // in the order of declaration.
    ChemDoc doc;
    TreeRoot* root = doc.GetTreeRoot();
    Object* a = MakeFrame("A", 0);
    Object* b = MakeFrame("B", 1);
    Object* c = MakeFrame("C", 2);
    TestAnimation* animation = new TestAnimation(root);

    Film()
    {
        // Tests that copy or load the document find the new animation by this label, as the
        // pointers here stay with the original.
        animation->SetLabel("film");
        for (Object* frame : {a, b, c})
            animation->AddFrame(frame);
    }

    // The number i spreads the markers: frame C with i = 2 has them at (2, 0, 0) and (2, 1, -2).
    // The labels become C1 and C2, so a search for "C" finds the frame and not a marker.
    Object* MakeFrame(const std::string& label, int i)
    {
        auto* frame = new Object(root);
        frame->SetLabel(label);
        new TestMarker(frame, Point3d(i, 0, 0), label + "1");
        new TestMarker(frame, Point3d(i, 1, -i), label + "2");
        return frame;
    }

    // The labels of the frames shown, in order: "B", "AC", "".
    std::string Shown() const
    {
        // All three pointers are read, so a test that destroys a frame has to replace its pointer
        // before calling this again. The order is A, B, C whatever the order of play, and other
        // frames are not reported.
        std::string shown;
        for (const Object* frame : {a, b, c})
            if (IsShown(frame))
                shown += frame->GetLabel();
        return shown;
    }
};

TEST(AnimationTest, NewFramesAreHiddenUntilActivated)
{
    Film film;
    EXPECT_EQ(film.animation->GetFrameCount(), 3);
    // The frames were visible as plain objects; adding them to the animation is what hid them.
    EXPECT_EQ(film.Shown(), "");
    EXPECT_TRUE(film.animation->ActivateFirstFrame());
    EXPECT_EQ(film.Shown(), "A");
}

TEST(AnimationTest, SteppingStopsAtEitherEndAndThenStartsAgain)
{
    struct Step {
        // A pointer to member lets each row of the table name the call to make.
        bool (Animation::*step)();
        bool result;
        const char* shown;
    };
    // Stepping past an end is a state of its own: the call returns false and hides the last frame
    // shown, and the call after it enters again from the other side. Forwards this gives A, B, C,
    // nothing, A; backwards C, B, A, nothing, C. The last case shows that leaving at the front
    // does not keep ActivateLastFrame from working.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"next from the start",
         {{&Animation::ActivateNextFrame, true, "A"},
          {&Animation::ActivateNextFrame, true, "B"},
          {&Animation::ActivateNextFrame, true, "C"},
          {&Animation::ActivateNextFrame, false, ""},
          {&Animation::ActivateNextFrame, true, "A"}}},
        {"previous from the start",
         {{&Animation::ActivatePreviousFrame, true, "C"},
          {&Animation::ActivatePreviousFrame, true, "B"},
          {&Animation::ActivatePreviousFrame, true, "A"},
          {&Animation::ActivatePreviousFrame, false, ""},
          {&Animation::ActivatePreviousFrame, true, "C"}}},
        {"first and last",
         {{&Animation::ActivateLastFrame, true, "C"},
          {&Animation::ActivateFirstFrame, true, "A"},
          {&Animation::ActivatePreviousFrame, false, ""},
          {&Animation::ActivateLastFrame, true, "C"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new film, because the position of the animation carries over from step
        // to step.
        Film film;
        for (const Step& step : c.steps) {
            EXPECT_EQ((film.animation->*step.step)(), step.result);
            EXPECT_EQ(film.Shown(), step.shown);
        }
    }
}

TEST(AnimationTest, AnEmptyAnimationShowsNothing)
{
    ChemDoc doc;
    Animation* animation = new Animation(doc.GetTreeRoot());
    EXPECT_FALSE(animation->ActivateFirstFrame());
    EXPECT_FALSE(animation->ActivateLastFrame());
    EXPECT_FALSE(animation->ActivateNextFrame());
    EXPECT_FALSE(animation->ActivatePreviousFrame());
    // Style 1 is what a new animation has; with style 0 DisplayExtents draws nothing, as a later
    // test checks.
    EXPECT_EQ(animation->GetDisplayStyle(), 1);
}

TEST(AnimationTest, OnlyNewFramesOfTheSameDocumentAreAdded)
{
    Film film;
    ChemDoc other;
    // This object hangs below the root of a second document, which is the reason for its refusal.
    Object* stranger = new Object(other.GetTreeRoot());
    film.animation->AddFrame(stranger);
    film.animation->AddFrame(film.b);
    film.animation->AddFrame(nullptr);
    // The three calls offer a foreign object, a frame already present and null, and each leaves
    // the count at 3.
    EXPECT_EQ(film.animation->GetFrameCount(), 3);
    // Adding would have hidden the object, so its visibility shows that the refusal came before
    // any change to it.
    EXPECT_TRUE(IsShown(stranger));
}

TEST(AnimationTest, RemovingTheShownFrameShowsTheNextAndLeavesItVisible)
{
    Film film;
    film.animation->ActivateFirstFrame();
    film.animation->ActivateNextFrame();
    // B is current and shown here, so its removal has to hand the display on to C.
    film.animation->RemoveFrame(film.b);
    EXPECT_EQ(film.animation->GetFrameCount(), 2);
    EXPECT_EQ(film.Shown(), "BC"); // B as a plain object, C as the frame shown

    // C is current but not shown: removing it moves past the end and shows nothing.
    film.animation->DeactivateIndexedFrame();
    film.animation->RemoveFrame(film.c);
    // B and C are both plain objects by now, visible because removal gives a frame its visibility
    // back.
    EXPECT_EQ(film.Shown(), "BC");
    EXPECT_FALSE(IsShown(film.a));
    // The position is past the end and A is the one frame left, so the step starts again at A. The
    // string becomes "ABC" although the animation itself shows just A.
    EXPECT_TRUE(film.animation->ActivateNextFrame());
    EXPECT_EQ(film.Shown(), "ABC");

    film.animation->RemoveFrame(film.c); // not a frame any more: nothing changes
    EXPECT_EQ(film.animation->GetFrameCount(), 1);
}

TEST(AnimationTest, ReplacingTheFramesShowsNothingUntilActivation)
{
    Film film;
    film.animation->ActivateFirstFrame();
    Object* d = film.MakeFrame("D", 3);
    Object* e = film.MakeFrame("E", 4);
    OrdCollection frames;
    frames.Add(d);
    frames.Add(e);
    film.animation->ReplaceFrameList(frames);
    // The old frames turn visible on release. The new ones are checked one by one below, as Shown
    // does not look at D and E.
    EXPECT_EQ(film.Shown(), "ABC");
    EXPECT_FALSE(IsShown(d));
    EXPECT_FALSE(IsShown(e));
    EXPECT_TRUE(film.animation->ActivateFirstFrame());
    EXPECT_TRUE(IsShown(d));
    EXPECT_FALSE(IsShown(e));
}

TEST(AnimationTest, TheCollectionConstructorShowsTheFirstFrame)
{
    Film film;
    OrdCollection frames;
    frames.Add(film.c);
    frames.Add(film.a);
    // The first animation lets go of its frames, so that the second one alone decides which of
    // them are hidden.
    film.animation->RemoveAllFrames();
    auto* animation = new Animation(film.root, frames);
    EXPECT_EQ(animation->GetFrameCount(), 2);
    // The collection order C, A is the order of play: C is shown first and A hidden, while B
    // belongs to no animation and stays visible.
    EXPECT_EQ(film.Shown(), "BC");
    animation->ActivateNextFrame();
    EXPECT_EQ(film.Shown(), "AB");
}

TEST(AnimationTest, SelectedFramesAreShownWhileTheyStaySelected)
{
    Film film;
    film.animation->ActivateFirstFrame();
    // Selecting an atom of the frame shown is not selecting a frame.
    film.a->GetChild(0)->Select(false);
    EXPECT_EQ(film.Shown(), "A");
    film.a->GetChild(0)->UnSelect(false);
    EXPECT_EQ(film.Shown(), "A");

    // A selection takes precedence over the position: A is current but hidden while B is selected.
    film.b->Select(true);
    EXPECT_EQ(film.Shown(), "B");
    // Several selected frames are shown together.
    film.c->Select(true);
    EXPECT_EQ(film.Shown(), "BC");
    film.b->UnSelect(true);
    EXPECT_EQ(film.Shown(), "C");
    // With the last selection gone the current frame returns. The step that follows leads from A
    // to B, so selecting did not move the position.
    film.c->UnSelect(true);
    EXPECT_EQ(film.Shown(), "A");
    EXPECT_TRUE(film.animation->ActivateNextFrame());
    EXPECT_EQ(film.Shown(), "B");
}

// The dots that drawing every frame into a fast list gives, reduced to their box.
void DrawnBox(Film& film, Point3d& upper, Point3d& lower)
{
    // Serves as the reference for the extents, built by drawing and not by asking the animation.
    DisplayList3D list;
    list.SetRenderMode(DisplayList3D::Fast);
    for (Object* frame : {film.a, film.b, film.c}) {
        const bool shown = IsShown(frame);
        // A hidden frame is made visible for the drawing and hidden again afterwards, so that the
        // caller's later checks of Shown still hold.
        frame->SetHint(1);
        frame->DisplayAll(list, false);
        if (!shown)
            frame->ClearHint(1);
    }
    DisplayList3D::DotArray dots;
    list.GetPickDots(dots);
    // Starting from the inverted box lets the first dot set both corners.
    upper = Point3d::minimum;
    lower = Point3d::maximum;
    for (const DotPrimitive& dot : dots) {
        upper.Maximum(dot.GetCoord());
        lower.Minimum(dot.GetCoord());
    }
}

// The extents arrive as two dots, the upper corner first, both carrying the animation's
// identifier. A failed ASSERT leaves this function alone, with both corners unchanged, and the
// calling test goes on.
void ExtentDots(Animation& animation, Point3d& upper, Point3d& lower)
{
    DisplayList3D list;
    list.SetRenderMode(DisplayList3D::Fast);
    animation.DisplayExtents(list);
    DisplayList3D::DotArray dots;
    ASSERT_EQ(list.GetPickDots(dots), 2);
    EXPECT_EQ(dots[0].GetID(), animation.GetOID());
    upper = dots[0].GetCoord();
    lower = dots[1].GetCoord();
}

TEST(AnimationTest, ExtentsEncloseEveryFrameAsDrawn)
{
    Film film;
    film.animation->ActivateFirstFrame();
    // A hidden marker of a frame is not drawn and not counted.
    film.c->GetChild(1)->SetInvisible(false);
    Point3d upper, lower, drawnUpper, drawnLower;
    ExtentDots(*film.animation, upper, lower);
    DrawnBox(film, drawnUpper, drawnLower);
    EXPECT_EQ(upper, drawnUpper);
    EXPECT_EQ(lower, drawnLower);
    // C2 at (2, 1, -2) is hidden, so the lowest z is -1 from B2 at (1, 1, -1). The greatest x
    // still comes from C1 at (2, 0, 0).
    EXPECT_EQ(upper, Point3d(2, 1, 0));
    EXPECT_EQ(lower, Point3d(0, 0, -1));
    EXPECT_EQ(film.Shown(), "A"); // the frames' hints are left alone

    // Moving an atom of a hidden frame marks the extents stale.
    static_cast<Geometric3d*>(film.b->GetChild(0))->SetXYZ(Point3d(-5, 7, 3));
    ExtentDots(*film.animation, upper, lower);
    DrawnBox(film, drawnUpper, drawnLower);
    // B1 went from (1, 0, 0) to (-5, 7, 3) and now sets the upper y and z and the lower x. The
    // upper x of 2 stays with C1 and the lower z of -1 with B2.
    EXPECT_EQ(upper, Point3d(2, 7, 3));
    EXPECT_EQ(lower, Point3d(-5, 0, -1));
    EXPECT_EQ(upper, drawnUpper);
    EXPECT_EQ(lower, drawnLower);
}

TEST(AnimationTest, ExtentsOfFramesWithNothingDrawnAreTheOrigin)
{
    ChemDoc doc;
    Object* frame = new Object(doc.GetTreeRoot());
    auto* animation = new Animation(doc.GetTreeRoot());
    animation->AddFrame(frame);
    Point3d upper, lower;
    // The frame has no children to draw, so there is no dot to start a box from. Two dots are
    // still given, both at the origin, and not the corners of an inverted box.
    ExtentDots(*animation, upper, lower);
    EXPECT_EQ(upper, Point3d(0, 0, 0));
    EXPECT_EQ(lower, Point3d(0, 0, 0));

    animation->SetDisplayStyle(0);
    DisplayList3D list;
    animation->DisplayExtents(list);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(AnimationTest, ADestroyedFrameLeavesTheAnimation)
{
    Film film;
    film.animation->ActivateFirstFrame();
    film.animation->ActivateNextFrame();
    // B is the frame shown, so the deletion event has to move the display to C as well as shorten
    // the list.
    DestroyNode(film.b);
    film.b = nullptr;
    EXPECT_EQ(film.animation->GetFrameCount(), 2);
    EXPECT_TRUE(IsShown(film.c));
    // C is the last frame, so this step leaves the end, and the next one enters again at A.
    EXPECT_FALSE(film.animation->ActivateNextFrame());
    EXPECT_TRUE(film.animation->ActivateNextFrame());
    EXPECT_TRUE(IsShown(film.a));
}

TEST(AnimationTest, FramesDestroyedUnheardAreDroppedBeforeUse)
{
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "the destroyed frame was shown" : "the destroyed frame was hidden");
        Film film;
        film.animation->ActivateFirstFrame();
        if (shown)
            film.animation->ActivateNextFrame();
        // With notification off the animation's deletion watch is not called, and it has to find
        // out later that the frame is gone. The switch is static and affects the whole tree code,
        // so it is turned on again right after the destruction.
        TreeNode::SetEventNotify(false);
        DestroyNode(film.b);
        TreeNode::SetEventNotify(true);
        // The pointer is reused for a new object that is no frame yet. If it has the old address,
        // it must not pass for the destroyed B.
        film.b = film.MakeFrame("X", 9); // may reuse the address

        EXPECT_EQ(film.animation->GetFrameCount(), 2);
        std::string seen;
        for (int i = 0; i < 4; ++i) {
            // The question mark would appear if a step reported success without showing A or C.
            if (film.animation->ActivateNextFrame())
                seen += IsShown(film.a) ? "A" : IsShown(film.c) ? "C" : "?";
            else
                seen += "-";
        }
        // From A the step over the dropped B leads to C; from the destroyed B itself it leads to C
        // too. Then come the end, A and C again, so both cases give the same string.
        EXPECT_EQ(seen, shown ? "C-AC" : "C-AC");
        film.animation->AddFrame(film.b);
        // X counts as new, which it would not if the stale entry for its address were still
        // matched.
        EXPECT_EQ(film.animation->GetFrameCount(), 3);
        Point3d upper, lower;
        ExtentDots(*film.animation, upper, lower);
        // X was made with i = 9, so its markers stand at (9, 0, 0) and (9, 1, -9).
        EXPECT_EQ(upper, Point3d(9, 1, 0));
    }
}

TEST(AnimationTest, DestroyingTheAnimationShowsEveryFrame)
{
    Film film;
    film.animation->ActivateLastFrame();
    // A and B are hidden at this point, and nothing could show them again once the animation is
    // gone.
    DestroyNode(film.animation);
    EXPECT_EQ(film.Shown(), "ABC");
    film.b->Select(true); // no callback of the animation is left behind
    EXPECT_EQ(film.Shown(), "ABC");
}

TEST(AnimationTest, TheFrameIteratorGivesTheFramesInOrder)
{
    Film film;
    auto it = film.animation->GetFrameIterator();
    // Peeking does not advance: the next call gives A once more.
    EXPECT_EQ(it.PeekNext(), film.a);
    EXPECT_EQ(it.GetNext(), film.a);
    EXPECT_EQ(it.GetNext(), film.b);
    EXPECT_EQ(it.GetNext(), film.c);
    // Past the last frame the iterator gives null, and Reset makes it usable again.
    EXPECT_EQ(it.GetNext(), nullptr);
    it.Reset();
    EXPECT_EQ(it.GetNext(), film.a);
}

TEST(AnimationTest, ACopiedDocumentAnimatesTheCopiedFrames)
{
    Film film;
    film.animation->ActivateLastFrame();
    const auto copy = film.doc.CreateCheckpoint();
    TreeRoot* root = copy->GetTreeRoot();
    Animation* animation = structuretest::FindLabelledAs<Animation>(root, "film");
    ASSERT_NE(animation, nullptr);
    Object* a = root->FindDescendent("A");
    Object* c = root->FindDescendent("C");
    ASSERT_TRUE(a && c);
    EXPECT_NE(a, film.a);
    EXPECT_EQ(animation->GetFrameCount(), 3);
    // The position is copied along with the frames: C was current in the original.
    EXPECT_TRUE(IsShown(c));
    EXPECT_TRUE(animation->ActivateFirstFrame());
    EXPECT_TRUE(IsShown(a));
    EXPECT_FALSE(IsShown(c));
    EXPECT_EQ(film.Shown(), "C"); // the original is not touched

    // The copy's frames are its own: destroying an original frame changes nothing there.
    DestroyNode(film.a);
    // The new A is a plain object that nobody adds to the animation, so the original has 2 frames
    // left while the copy keeps 3.
    film.a = film.MakeFrame("A", 0);
    EXPECT_EQ(animation->GetFrameCount(), 3);
    EXPECT_EQ(film.animation->GetFrameCount(), 2);
}

TEST(AnimationTest, ADocumentKeepsTheCurrentFrame)
{
    Film film;
    film.animation->ActivateFirstFrame();
    film.animation->ActivateNextFrame();
    const auto loaded = structuretest::LoadDocument(structuretest::SaveDocument(film.doc));
    TreeRoot* root = loaded->GetTreeRoot();
    Animation* animation = structuretest::FindLabelledAs<Animation>(root, "film");
    ASSERT_NE(animation, nullptr);
    Object* a = root->FindDescendent("A");
    Object* b = root->FindDescendent("B");
    Object* c = root->FindDescendent("C");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(animation->GetFrameCount(), 3);
    EXPECT_FALSE(IsShown(a));
    EXPECT_TRUE(IsShown(b));
    EXPECT_FALSE(IsShown(c));
    // The step goes on from B, so the position was stored and not just the visibility of the
    // frames.
    EXPECT_TRUE(animation->ActivateNextFrame());
    EXPECT_TRUE(IsShown(c));
    EXPECT_FALSE(IsShown(b));

    // The loaded frames are watched.
    c->Select(true);
    EXPECT_TRUE(IsShown(c));
    // C is current and was visible already; A becoming visible is what shows that selection is
    // heard after loading.
    a->Select(true);
    EXPECT_TRUE(IsShown(a));
    static_cast<Geometric3d*>(a->GetChild(0))->SetXYZ(Point3d(0, 0, 10));
    Point3d upper, lower;
    ExtentDots(*animation, upper, lower);
    // The z of 10 comes from the marker just moved in A, the x of 2 from C1.
    EXPECT_EQ(upper, Point3d(2, 1, 10));
}

TEST(AnimationTest, TheOldFormIsReadAndItsTrailingBytesSkipped)
{
    // The object part of an old record, an empty frame array, the fourteen ignored bytes, and a
    // word that belongs to whatever follows.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // No parent, no children array, visible; no user properties, a colour, the label, the
        // identifier 3, no event mask, display style 1.
        ar << uint16_t(0) << uint16_t(0) << uint8_t(0) << uint8_t(1) << uint8_t(0);
        ar << int32_t(0) << uint32_t(0xFFFFFFFF) << std::string("old film") << int32_t(3) << uint8_t(0) << uint8_t(1);
        // Each null frame is a zero word, matching the two zeros that follow the count.
        ar.WriteCount(2); // two null frames
        ar << uint16_t(0) << uint16_t(0);
        // Four plus four plus one plus four plus one bytes make the fourteen that the reader has
        // to skip.
        ar << int32_t(7) << int32_t(8) << uint8_t(1) << int32_t(9) << uint8_t(0);
        ar << uint32_t(0x12345678);
        ar.Close();
    }
    // The writing archive has been closed by now, so the detached bytes are complete.
    CMemFile in(file.Detach());
    CArchive ar(&in, CArchive::load);
    Animation animation;
    animation.Serialize(ar);
    EXPECT_EQ(animation.GetLabel(), "old film");
    // The null entries of the array are dropped and not counted as frames.
    EXPECT_EQ(animation.GetFrameCount(), 0);
    uint32_t next = 0;
    ar >> next;
    // Reading one byte too many or too few would spoil this word.
    EXPECT_EQ(next, 0x12345678u);

    // Nothing is written in the old form.
    CMemFile out;
    {
        CArchive store(&out, CArchive::store);
        animation.Serialize(store);
        store.Close();
    }
    EXPECT_EQ(out.GetLength(), 0u);
}

} // namespace Halcyne::animationtest

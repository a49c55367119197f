// Frames drawn off screen and checked by regions and colours: clearing, spheres, fog,
// transparency, split-screen stereo, clip planes, cylinders, fast lists and failed contexts.
#include "renderer/tests/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using Halcyne::Color;
using Halcyne::CylinderPrimitive;
using Halcyne::DisplayList3D;
using Halcyne::LinePrimitive;
using Halcyne::Matrix4x4;
using Halcyne::Plane;
using Halcyne::Point3d;
using Halcyne::SpherePrimitive;
using rendertest::CountNot;
using rendertest::CountPixels;
using rendertest::InkBox;
using rendertest::Near;
using rendertest::SavePng;
using rendertest::Scene;

namespace {

// Renders small scenes into off-screen pictures and compares the pixels with positions and colours
// worked out by hand. Each test sets the background and options on a renderer before the frame,
// and reads the picture only after the frame has ended, which is when the pixels are copied into
// it. Many positions rest on a view of 10 units across the shorter side, 20 pixels per unit at 200
// pixels. The later tests turn to the context itself: renderers without one, rejected pictures and
// several renderers on one thread. The shared background has three different channels, so swapped
// channels or a black picture cannot pass for it.
const Color kBackground(20, 30, 60);

TEST(Frame, EmptyListClearsToTheBackground)
{
    for (const bool split : {false, true}) {
        Scene s(160, 120);
        ASSERT_TRUE(s.created);
        s.renderer->SetBkColor(kBackground);
        s.renderer->SetStereo(split);
        DisplayList3D list;
        s.renderer->Render(&list);
        EXPECT_EQ(s.renderer->GetError(), 0);
        // The tolerance is 0: in split mode too, both halves and the seam between them must be
        // cleared exactly.
        EXPECT_EQ(CountNot(s.picture, kBackground, 0), 0) << "split " << split;
    }
}

TEST(Frame, PicturesOfThirtyTwoBitsKeepTheLayout)
{
    Scene s(33, 17, 32);
    ASSERT_TRUE(s.created);
    // Four bytes a pixel make every row a multiple of four, so no padding is added.
    EXPECT_EQ(s.picture.GetStride(), 33 * 4);
    s.renderer->SetBkColor(Color(200, 100, 50));
    DisplayList3D list;
    s.renderer->Render(&list);
    // The bytes lie in the order blue, green, red. One uniform colour makes the first pixel
    // enough, whichever row is stored first.
    EXPECT_EQ(s.picture.GetBits()[0], 50);
    EXPECT_EQ(s.picture.GetBits()[1], 100);
    EXPECT_EQ(s.picture.GetBits()[2], 200);
    Scene odd(33, 17, 24);
    EXPECT_EQ(odd.picture.GetStride(), 100); // 99 bytes padded to four
}

TEST(Frame, OpaqueSphereCoversItsDiscAndIsBrightestAtItsCentre)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    s.renderer->SetBkColor(kBackground);
    DisplayList3D list;
    list.Add(SpherePrimitive(Point3d(0, 0, 0), 2.0, Color(230, 40, 40), 1));
    s.renderer->Render(&list);
    SavePng(s.picture, "sphere_opaque");

    // 20 pixels per unit: a disc of radius 40 around the window centre (100, 100).
    int inside = 0, insideMissed = 0, outsideHit = 0;
    int brightest = 0, brightestX = 0, brightestY = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            // The half added to each index measures from the pixel's centre rather than its
            // corner.
            const double r = std::hypot(x + 0.5 - 100, y + 0.5 - 100);
            const Color c = s.picture.GetPixel(x, y);
            const bool background = Near(c, kBackground, 3);
            if (r < 39) {
                ++inside;
                insideMissed += background;
            } else if (r > 41) {
                outsideHit += !background;
            }
            // The strict comparison keeps the first of equally bright pixels in scan order, which
            // is one reason the check below allows 4 pixels of distance.
            if (c.GetR() > brightest) {
                brightest = c.GetR();
                brightestX = x;
                brightestY = y;
            }
        }
    }
    // The disc of radius 39 has about 4780 pixels; this guards the zero counts below against a
    // loop that classified nothing.
    EXPECT_GT(inside, 4000);
    EXPECT_EQ(insideMissed, 0);
    EXPECT_EQ(outsideHit, 0);
    EXPECT_LE(std::hypot(brightestX + 0.5 - 100, brightestY + 0.5 - 100), 4.0);
    // The second pixel lies 35 of 40 pixels out from the centre, where the surface turns away from
    // the viewer and must be clearly darker.
    EXPECT_GT(s.picture.GetPixel(100, 100).GetR(), s.picture.GetPixel(100, 135).GetR() + 40);
}

TEST(Frame, FogMovesTheFartherSphereTowardTheBackground)
{
    Scene s(300, 200);
    ASSERT_TRUE(s.created);
    const Color bk(40, 60, 200);
    s.renderer->SetBkColor(bk);
    s.renderer->SetFog(true);
    DisplayList3D list;
    list.Add(SpherePrimitive(Point3d(-3, 0, 3), 1.5, Color(240, 200, 0), 1));  // near
    list.Add(SpherePrimitive(Point3d(3, 0, -3), 1.5, Color(240, 200, 0), 2));  // far
    s.renderer->Render(&list);
    SavePng(s.picture, "fog_two_spheres");
    // The scale follows the 200-pixel height, so x = -3 and x = 3 fall 60 pixels either side of
    // the centre column 150.
    const Color nearCentre = s.picture.GetPixel(90, 100);
    const Color farCentre = s.picture.GetPixel(210, 100);
    EXPECT_FALSE(Near(nearCentre, bk, 20));
    // The far sphere must be nearer to the background colour by a margin of more than 40, not just
    // by rounding.
    EXPECT_LT(rendertest::ColorDistance(farCentre, bk) + 40, rendertest::ColorDistance(nearCentre, bk));

    // The same list without fog must give equal centres, which shows that the fog alone made the
    // difference.
    s.renderer->SetFog(false);
    s.renderer->Render(&list);
    EXPECT_TRUE(Near(s.picture.GetPixel(90, 100), s.picture.GetPixel(210, 100), 2));
}

TEST(Frame, TransparentSphereBlendsWithTheOpaqueOneBehindItWhicheverComesFirst)
{
    const SpherePrimitive opaque(Point3d(0, 0, 0), 3.0, Color(220, 0, 0), 1);
    // The glass reaches to z = 5 and the opaque sphere to z = 3, so at the centre the glass is in
    // front whichever is added first.
    const SpherePrimitive glass(Point3d(0, 0, 3.5), 1.5, Color(0, 220, 0, 128), 2);
    Color centres[2];
    for (int order = 0; order < 2; ++order) {
        Scene s(200, 200);
        ASSERT_TRUE(s.created);
        s.renderer->SetAntialiasing(true); // blending comes with it
        DisplayList3D list;
        if (order == 0) {
            list.Add(opaque);
            list.Add(glass);
        } else {
            list.Add(glass);
            list.Add(opaque);
        }
        s.renderer->Render(&list);
        SavePng(s.picture, order == 0 ? "transparent_after" : "transparent_before");
        centres[order] = s.picture.GetPixel(100, 100);
        // Both channels must show: red alone would mean a hidden glass, green alone a glass that
        // blended with the background instead of the sphere.
        EXPECT_GT(centres[order].GetR(), 50) << order;
        EXPECT_GT(centres[order].GetG(), 50) << order;
        // Outside the glass only the opaque sphere shows.
        const Color rim = s.picture.GetPixel(100, 155);
        // The rim pixel is 55 pixels from the centre, within the opaque sphere's 60 and beyond the
        // glass's 30.
        EXPECT_GT(rim.GetR(), 50);
        EXPECT_LT(rim.GetG(), 5);
    }
    // Blending depends on drawing order, so equal centres mean that the renderer does not simply
    // follow the order of the list.
    EXPECT_TRUE(Near(centres[0], centres[1], 1));
}

TEST(Frame, SplitStereoShowsADepthOffsetDifferentlyInTheTwoHalves)
{
    Scene s(400, 200);
    ASSERT_TRUE(s.created);
    s.renderer->SetBkColor(kBackground);
    s.renderer->SetStereo(true);
    s.renderer->SetStereoAngle(10);
    DisplayList3D list;
    list.Add(SpherePrimitive(Point3d(0, 0, 3), 1.0, Color(255, 255, 255), 1));
    s.renderer->Render(&list);
    SavePng(s.picture, "split_stereo");
    // Each half is 200 pixels wide with its own centre, at x = 100 and x = 300; the offsets below
    // are taken from those.
    const auto left = InkBox(s.picture, kBackground, 0, 0, 200, 200);
    const auto right = InkBox(s.picture, kBackground, 200, 0, 400, 200);
    ASSERT_FALSE(left.Empty());
    ASSERT_FALSE(right.Empty());
    const double leftOffset = (left.x0 + left.x1) / 2.0 - 100;
    const double rightOffset = (right.x0 + right.x1) / 2.0 - 300;
    // The left half shows the unturned view and the right half carries the whole stereo angle.
    EXPECT_NEAR(leftOffset, 0, 1.5);
    // Turned 10° about y: 3 · sin 10° = 0.52 units, 10.4 pixels at 20 pixels per unit.
    EXPECT_NEAR(rightOffset - leftOffset, 10.4, 2.0);
    EXPECT_LE(left.x1, 199);
}

TEST(Frame, ModelClipPlaneTurnsWithTheModelAndViewClipPlaneStays)
{
    const Matrix4x4 halfTurn(Point3d(0, 1, 0), 180.0);
    const Matrix4x4 identity(Matrix4x4::IdentityMatrix);
    struct Case {
        CRender3D::ClipPlaneType type;
        // Points at the two matrices above, which must outlive the loop.
        const Matrix4x4* matrix;
        bool rightKept;
    } cases[] = {
        {CRender3D::ModelFixed, &identity, true},
        {CRender3D::ModelFixed, &halfTurn, false},
        {CRender3D::ViewFixed, &identity, true},
        {CRender3D::ViewFixed, &halfTurn, true},
    };
    // The plane keeps x >= 0. Turned half way about y together with the model it keeps the left
    // side, while a view-fixed plane keeps the right side under either matrix. The sphere looks
    // the same after the turn, so the kept side depends on the plane alone.
    for (const Case& c : cases) {
        Scene s(200, 200);
        ASSERT_TRUE(s.created);
        s.renderer->SetBkColor(kBackground);
        s.renderer->SetClipPlane(0, Plane(Point3d(0, 0, 0), Point3d(1, 0, 0))); // keeps x >= 0
        s.renderer->SetClipPlaneType(0, c.type);
        s.renderer->SetClipPlaneEnabled(0, true);
        s.renderer->SetModelMatrix(c.matrix);
        DisplayList3D list;
        list.Add(SpherePrimitive(Point3d(0, 0, 0), 3.0, Color(250, 250, 250), 1));
        s.renderer->Render(&list);
        SavePng(s.picture, std::string("clip_type") + std::to_string(c.type) +
                               (c.matrix == &halfTurn ? "_turned" : "_still"));
        const auto notBk = [](const Color& p) { return !Near(p, kBackground, 3); };
        // Columns 98 to 101 are skipped, as the cut edge runs through the centre. Half the disc
        // has about 5650 pixels, far above the 1000 asked for.
        const int leftInk = CountPixels(s.picture, 0, 0, 98, 200, notBk);
        const int rightInk = CountPixels(s.picture, 102, 0, 200, 200, notBk);
        if (c.rightKept) {
            EXPECT_GT(rightInk, 1000);
            EXPECT_EQ(leftInk, 0);
        } else {
            EXPECT_GT(leftInk, 1000);
            EXPECT_EQ(rightInk, 0);
        }
    }
}

TEST(Frame, TwoColouredCylinderShowsEachColourOnItsHalf)
{
    // The ends face sideways in this view, so caps must change neither the colours nor the
    // silhouette.
    for (const bool capped : {true, false}) {
        Scene s(200, 200);
        ASSERT_TRUE(s.created);
        s.renderer->SetBkColor(kBackground);
        DisplayList3D list;
        CylinderPrimitive c(Point3d(-3, 0, 0), Color(230, 0, 0), Point3d(3, 0, 0), Color(0, 0, 230), 1.0, 7);
        c.SetIsCapped(capped);
        list.Add(c);
        s.renderer->Render(&list);
        SavePng(s.picture, capped ? "cylinder_two_colours_capped" : "cylinder_two_colours");
        // The samples lie 1.5 units either side of the middle, halfway along each colour's part.
        const Color left = s.picture.GetPixel(70, 100);
        const Color right = s.picture.GetPixel(130, 100);
        // The other colour's channel holds no more than the background and the white highlight.
        EXPECT_GT(left.GetR(), 80);
        EXPECT_LT(left.GetB(), 30);
        EXPECT_GT(right.GetB(), 80);
        EXPECT_LT(right.GetR(), 30);
        // 6 units long and 2 wide: 120 × 40 pixels.
        const auto box = InkBox(s.picture, kBackground);
        EXPECT_NEAR(box.Width(), 120, 2);
        EXPECT_NEAR(box.Height(), 40, 2);
    }
}

TEST(Frame, ZeroLengthCylinderDrawsNothing)
{
    Scene s(100, 100);
    ASSERT_TRUE(s.created);
    s.renderer->SetBkColor(kBackground);
    DisplayList3D list;
    // Equal end points give no axis direction, and not even a cap or a dot may be drawn.
    list.Add(CylinderPrimitive(Point3d(1, 1, 1), Color(255, 0, 0), Point3d(1, 1, 1), Color(255, 0, 0), 1.0, 1));
    s.renderer->Render(&list);
    EXPECT_EQ(CountNot(s.picture, kBackground, 0), 0);
}

TEST(Frame, FastListDrawsOnePixelLinesWhateverTheLineWidth)
{
    for (const auto mode : {DisplayList3D::Fast, DisplayList3D::Normal}) {
        Scene s(100, 100);
        ASSERT_TRUE(s.created);
        s.renderer->SetLineWidth(5);
        DisplayList3D list;
        list.SetRenderMode(mode);
        // At 10 pixels per unit, y = 0.01 lifts the line a tenth of a pixel off the boundary
        // between two rows, so rounding cannot move it from one to the other.
        list.Add(LinePrimitive(Point3d(-4, 0.01, 0), Point3d(4, 0.01, 0), Color(255, 255, 255), 1, 1));
        s.renderer->Render(&list);
        // Counts in a single column, so the number of lit pixels is the line's thickness.
        const int rows = CountPixels(s.picture, 50, 0, 51, 100, [](const Color& c) { return c.GetR() > 0; });
        EXPECT_EQ(rows, mode == DisplayList3D::Fast ? 1 : 5);
    }
}

TEST(Frame, RendererWithoutContextNeverDrawsIntoAnother)
{
    Scene s(80, 80);
    ASSERT_TRUE(s.created);
    s.renderer->SetBkColor(kBackground);
    DisplayList3D empty;
    s.renderer->Render(&empty); // its context is now current

    // Never created, so it has no context of its own; any OpenGL call it let through would land in
    // the current one, that of the scene above.
    rendertest::TestRenderer orphan;
    orphan.SetBkColor(Color(255, 255, 255));
    DisplayList3D list;
    list.Add(SpherePrimitive(Point3d(0, 0, 0), 3.0, Color(255, 255, 255), 1));
    orphan.Render(&list);
    orphan.Clear();
    EXPECT_EQ(orphan.GetError(), CRenderWGL::kNoContext);
    Point3d p(0, 0, 0);
    EXPECT_FALSE(orphan.ModelToScreen(p));

    // Nothing reached the other context: drawing there again reads back its own clear colour.
    s.renderer->EndRender();
    // The orphan's clear colour and sphere are both white, so either would show up here.
    EXPECT_EQ(CountNot(s.picture, kBackground, 0), 0);
    EXPECT_EQ(s.renderer->GetError(), 0);
}

TEST(Frame, CreateRejectsPicturesOpenGLCannotDraw)
{
    OffscreenPicture empty(0, 10);
    CRenderWGL r;
    EXPECT_FALSE(r.Create(&empty, 0));
    EXPECT_FALSE(r.Create(nullptr, 0));
    OffscreenPicture tooWide(20000, 2); // beyond the largest viewport
    EXPECT_FALSE(r.Create(&tooWide, 0));
    // Rejection is told by the return value alone and leaves no error behind.
    EXPECT_EQ(r.GetError(), 0);
}

TEST(Frame, PictureAbovePbufferLimitUsesAFramebuffer)
{
    Scene s(4200, 40);
    ASSERT_TRUE(s.created);
    // In this test, single buffering is the sign that the framebuffer path was taken.
    EXPECT_FALSE(s.renderer->IsDoubleBuffered());
    s.renderer->SetBkColor(kBackground);
    DisplayList3D list;
    list.Add(SpherePrimitive(Point3d(0, 0, 0), 2.0, Color(255, 255, 255), 1));
    s.renderer->Render(&list);
    // The last column must have been cleared and read back, so the picture is not cut off at a
    // smaller width. The sphere has a radius of only 8 pixels here, as 40 pixels of height span
    // the view.
    EXPECT_TRUE(Near(s.picture.GetPixel(4199, 0), kBackground, 0));
    EXPECT_FALSE(Near(s.picture.GetPixel(2100, 20), kBackground, 3));
}

TEST(Frame, SeveralRenderersShareTheThread)
{
    // Different sizes, so a frame drawn or read with the other renderer's dimensions would not
    // fill its picture.
    Scene a(50, 50), b(60, 40);
    ASSERT_TRUE(a.created && b.created);
    a.renderer->SetBkColor(Color(255, 0, 0));
    b.renderer->SetBkColor(Color(0, 0, 255));
    DisplayList3D list;
    a.renderer->Render(&list);
    b.renderer->Render(&list);
    a.renderer->Render(&list);
    EXPECT_EQ(CountNot(a.picture, Color(255, 0, 0), 0), 0);
    EXPECT_EQ(CountNot(b.picture, Color(0, 0, 255), 0), 0);

    // A frame interrupted by another renderer's whole frame still ends in its own picture.
    a.renderer->SetBkColor(Color(0, 255, 0));
    // The frame of a is cleared here, then b's frame makes another context current. EndRender has
    // to switch back to a's context before reading, or a's picture would not turn green.
    a.renderer->BeginRender();
    b.renderer->Render(&list);
    a.renderer->EndRender();
    EXPECT_EQ(CountNot(a.picture, Color(0, 255, 0), 0), 0);
}

} // namespace

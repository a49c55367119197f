// Picking: selection-mode clicks (spheres, split lines, labels, repeats, overflowing hit
// lists, split stereo), pick-dot lassos and rectangles by the nonzero rule, and that skipping
// primitives off the pick rectangle changes no result.
#include "renderer/tests/RenderTestSupport.h"

#include "renderer/LassoMask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using Halcyne::Color;
using Halcyne::CylinderPrimitive;
using Halcyne::DisplayList3D;
using Halcyne::DotPrimitive;
using Halcyne::Font;
using Halcyne::LinePrimitive;
using Halcyne::OIDArray;
using Halcyne::Point2d;
using Halcyne::Point3d;
using Halcyne::SpherePrimitive;
using Halcyne::Text3DPrimitive;
using rendertest::InkBox;
using rendertest::SavePng;
using rendertest::Scene;

namespace {

const Color kRed(255, 0, 0);

// The window pixel of a model point.
CPoint Pixel(CRender3D& r, const Point3d& p)
{
    Point3d q = p;
    r.ModelToScreen(q);
    return CPoint(static_cast<int>(q.GetX()), static_cast<int>(q.GetY()));
}

// The click square of the window-side driver: tolerance 2 around the point.
OIDArray Click(CRenderGL& r, const DisplayList3D& list, CPoint p)
{
    // The 99999 must not survive: callers compare the whole array, so a click pick that appended
    // instead of starting from an empty result would fail them.
    OIDArray result{99999};
    r.Pick(list, CRect(p.x - 2, p.y - 2, p.x + 2, p.y + 2), result);
    return result;
}

TEST(SelectionPick, ClickOnASphereGivesItsIdentifierAndBackgroundNothing)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    DisplayList3D list;
    // A 200 pixel window at view size 10 has 20 pixels per unit, so the spheres are discs of
    // radius 20 about pixels (140, 100) and (60, 100), with background from column 80 to 120
    // between them.
    list.Add(SpherePrimitive(Point3d(2, 0, 0), 1, kRed, 7));
    list.Add(SpherePrimitive(Point3d(-2, 0, 0), 1, kRed, 8));
    EXPECT_EQ(Click(*s.renderer, list, Pixel(*s.renderer, Point3d(2, 0, 0))), OIDArray{7});
    EXPECT_EQ(Click(*s.renderer, list, Pixel(*s.renderer, Point3d(-2, 0.5, 0))), OIDArray{8});
    EXPECT_TRUE(Click(*s.renderer, list, Pixel(*s.renderer, Point3d(0, 3, 0))).empty());
    // The picture drawn afterwards is unchanged by picking.
    s.renderer->Render(&list);
    SavePng(s.picture, "pick_spheres");
    EXPECT_TRUE(rendertest::Near(s.picture.GetPixel(100, 100), Color()));
    EXPECT_GT(s.picture.GetPixel(140, 100).GetR(), 100);
}

TEST(SelectionPick, LineWithTwoIdentifiersGivesTheHalfUnderThePoint)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    DisplayList3D list;
    list.Add(LinePrimitive(Point3d(-4, 0, 0), Point3d(4, 0, 0), kRed, 2, 11, 12));
    EXPECT_EQ(Click(*s.renderer, list, Pixel(*s.renderer, Point3d(-2, 0, 0))), OIDArray{11});
    EXPECT_EQ(Click(*s.renderer, list, Pixel(*s.renderer, Point3d(3, 0, 0))), OIDArray{12});
}

// Glyphs with holes ("A", "4") tessellate into several contours.
TEST(SelectionPick, LabelIsPickedThroughItsGlyphs)
{
    for (const char* text : {"MW", "A4"}) {
        Scene s(240, 160);
        ASSERT_TRUE(s.created);
        DisplayList3D list;
        list.Add(Text3DPrimitive(text, Point3d(-2, 0, 0), 0.0, Color(255, 255, 255), Font("Arial", 28), 21));
        s.renderer->Render(&list);
        SavePng(s.picture, std::string("pick_label_") + text);
        const auto ink = InkBox(s.picture, Color());
        ASSERT_FALSE(ink.Empty()) << text;
        // A pixel of ink in the middle row of the label.
        const int y = (ink.y0 + ink.y1) / 2;
        // The middle row may start with a gap or a hole, so the scan walks right from the ink
        // box's left edge until a pixel differs from the background by more than 60, passing over
        // faint edge pixels.
        int x = ink.x0;
        while (x <= ink.x1 && rendertest::Near(s.picture.GetPixel(x, y), Color(), 60))
            ++x;
        ASSERT_LE(x, ink.x1) << text;
        EXPECT_EQ(Click(*s.renderer, list, CPoint(x + 1, y)), OIDArray{21}) << text;
        // Click reaches 2 pixels to each side, so its square starts 18 columns past the last ink
        // and cannot touch a glyph.
        EXPECT_TRUE(Click(*s.renderer, list, CPoint(ink.x1 + 20, y)).empty()) << text;
    }
}

TEST(SelectionPick, ObjectDrawnTwiceUnderTheRectangleComesTwice)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    DisplayList3D list;
    list.Add(SpherePrimitive(Point3d(0, 0, 0), 1, kRed, 5));
    list.Add(SpherePrimitive(Point3d(0.5, 0, 0), 1, kRed, 6));
    list.Add(SpherePrimitive(Point3d(0, 0, 0), 1, kRed, 5));
    // Column 105 is x = 0.25, inside both the disc about column 100 and the one about 110. The
    // answer follows list order and keeps the second 5, since the selection pick does not merge
    // repeats.
    EXPECT_EQ(Click(*s.renderer, list, CPoint(105, 100)), (OIDArray{5, 6, 5}));
}

TEST(SelectionPick, SixHundredStackedHitsAllComeInOrder)
{
    Scene s(100, 100);
    ASSERT_TRUE(s.created);
    DisplayList3D list;
    OIDArray expected;
    for (unsigned id = 1; id <= 600; ++id) {
        // Each sphere sits 0.001 behind the one before; the last is at z = -0.6, so with radius 1
        // they all cover the clicked centre. An OpenGL hit record with one name takes four
        // integers, so 600 hits need 2400, and a list cut short by a full buffer would fail the
        // comparison.
        list.Add(SpherePrimitive(Point3d(0, 0, -0.001 * id), 1, kRed, id));
        expected.push_back(id);
    }
    EXPECT_EQ(Click(*s.renderer, list, CPoint(50, 50)), expected);
}

TEST(SelectionPick, SplitStereoTestsTheLeftViewOnly)
{
    Scene s(200, 100);
    ASSERT_TRUE(s.created);
    // Split stereo divides the 200 × 100 window into two 100 × 100 views, so the one sphere
    // appears at both (50, 50) and (150, 50).
    s.renderer->SetStereo(true);
    DisplayList3D list;
    list.Add(SpherePrimitive(Point3d(0, 0, 0), 1, kRed, 3));
    s.renderer->Render(&list);
    SavePng(s.picture, "pick_split_stereo");
    EXPECT_GT(s.picture.GetPixel(150, 50).GetR(), 100); // drawn in the right view too
    EXPECT_EQ(Click(*s.renderer, list, CPoint(50, 50)), OIDArray{3});
    EXPECT_TRUE(Click(*s.renderer, list, CPoint(150, 50)).empty());
}

TEST(SelectionPick, RendererInErrorPicksNothing)
{
    Scene s(50, 50);
    ASSERT_TRUE(s.created);
    DisplayList3D list;
    list.Add(SpherePrimitive(Point3d(0, 0, 0), 3, kRed, 3));
    // The sphere of radius 3 covers the rectangle (5 pixels per unit, so 15 pixels about the
    // centre), so a count of 0 comes from the error state and not from a miss.
    s.renderer->SetError(CRenderWGL::kNoContext);
    OIDArray result{1};
    EXPECT_EQ(s.renderer->Pick(list, CRect(20, 20, 30, 30), result), 0);
}

// Random spheres and cylinders under random rectangles, orthographic and perspective: skipping
// what misses the rectangle must not change the answer or its order.
TEST(SelectionPick, SkippingPrimitivesOffTheRectangleChangesNothing)
{
    Scene s(160, 120);
    ASSERT_TRUE(s.created);
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> coord(-7, 7), radius(0.1, 1.2);
    std::uniform_int_distribution<int> px(0, 159), py(0, 119), side(1, 40);
    int nonEmpty = 0;
    for (const auto projection : {CRender3D::Orthographic, CRender3D::Perspective}) {
        s.renderer->SetProjection(projection);
        for (int scene = 0; scene < 6; ++scene) {
            DisplayList3D list;
            unsigned id = 1;
            for (int i = 0; i < 60; ++i) {
                // C++ leaves the order of the three draws open, so scenes may differ between
                // builds. The test does not depend on it, because both picks see the same list.
                const Point3d a(coord(random), coord(random), coord(random) * 0.5);
                list.Add(SpherePrimitive(a, radius(random), kRed, id++));
                const Point3d b(coord(random), coord(random), coord(random) * 0.5);
                list.Add(CylinderPrimitive(a, kRed, b, kRed, radius(random) * 0.3, id++));
            }
            for (int pick = 0; pick < 8; ++pick) {
                const int x = px(random), y = py(random);
                const CRect rect(x, y, x + side(random), y + side(random));
                OIDArray culled, full;
                s.renderer->SetPickCulling(true);
                s.renderer->Pick(list, rect, culled);
                s.renderer->SetPickCulling(false);
                s.renderer->Pick(list, rect, full);
                EXPECT_EQ(culled, full);
                nonEmpty += full.empty() ? 0 : 1;
            }
        }
    }
    // Two empty answers also compare equal, so this demands real hits in more than 20 of the 2 × 6
    // × 8 = 96 picks.
    EXPECT_GT(nonEmpty, 20);
}

// The dots of a 200 × 200 window at view size 10: pixel (100 + 20x, 100 - 20y).
struct DotCase {
    const char* name;
    std::vector<CPoint> lasso;
    std::vector<unsigned> expected; // identifiers of the dots below, in list order
};

const std::vector<std::pair<CPoint, unsigned>> kDots = {
    {{100, 100}, 1}, // centre
    {{100, 40}, 2},  // top
    {{40, 100}, 3},  // left
    {{160, 100}, 4}, // right
    {{10, 10}, 5},   // corner
};

// Inverts the window mapping, with the added 0.5 aiming at the pixel's centre. Pixel (160, 100)
// gives x = 60.5 / 20 = 3.025 and y = -0.5 / 20 = -0.025, which project back to (160.5, 100.5) and
// truncate to (160, 100).
Point3d DotModel(CPoint p) { return Point3d((p.x + 0.5 - 100) / 20.0, (100 - p.y - 0.5) / 20.0, 0); }

// Steps of 144 degrees visit every second corner of a pentagon (90, 234, 18, 162 and 306 degrees),
// so the outline crosses itself and winds twice round the centre. The sine is subtracted because
// window rows count downwards; the first point is (100, 20).
std::vector<CPoint> Star()
{
    std::vector<CPoint> star;
    for (int k = 0; k < 5; ++k) {
        const double a = (90 + 144 * k) * M_PI / 180;
        star.emplace_back(static_cast<int>(std::lround(100 + 80 * std::cos(a))),
                          static_cast<int>(std::lround(100 - 80 * std::sin(a))));
    }
    return star;
}

TEST(LassoPick, DotsInsideByTheNonzeroRule)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    DisplayList3D list;
    for (const auto& [pixel, id] : kDots)
        list.Add(DotPrimitive(DotModel(pixel), kRed, 1, id));
    for (const auto& [pixel, id] : kDots)
        ASSERT_EQ(Pixel(*s.renderer, DotModel(pixel)).x, pixel.x) << id;

    // Dot 1 has winding number 2 in the star, which the nonzero rule counts and an even-odd rule
    // would drop. The bow tie's lobes wind +1 and -1; both are nonzero, so dots 3 and 4 count. Dot
    // 1 there has its pixel centre (100.5, 100.5) exactly on the edge y = x and is expected
    // inside.
    const DotCase cases[] = {
        {"star, centre wound twice", Star(), {1, 2}},
        {"bow tie, lobes of opposite sense", {{20, 20}, {180, 180}, {180, 20}, {20, 180}}, {1, 3, 4}},
        {"square around the centre", {{80, 80}, {120, 80}, {120, 120}, {80, 120}}, {1}},
        {"whole window", {{0, 0}, {200, 0}, {200, 200}, {0, 200}}, {1, 2, 3, 4, 5}},
        {"two points enclose nothing", {{0, 0}, {200, 200}}, {}},
        {"beyond the window", {{-500, -500}, {-300, -500}, {-300, -300}}, {}},
    };
    for (const auto& c : cases) {
        OIDArray result;
        s.renderer->Pick(list, CRect(0, 0, 200, 200), c.lasso, result);
        EXPECT_EQ(result, OIDArray(c.expected.begin(), c.expected.end())) << c.name;
    }
}

TEST(LassoPick, RepeatsOfThePreviousIdentifierOnlyAreSkipped)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    DisplayList3D list;
    // Dots 7, 7, 8, 7: the second 7 is a repeat; the last is not.
    list.Add(DotPrimitive(Point3d(-1, 0, 0), kRed, 1, 7));
    list.Add(DotPrimitive(Point3d(0, 0, 0), kRed, 1, 7));
    list.Add(DotPrimitive(Point3d(1, 0, 0), kRed, 1, 8));
    list.Add(DotPrimitive(Point3d(2, 0, 0), kRed, 1, 7));
    // A line without identifiers has no pick dots.
    list.Add(LinePrimitive(Point3d(-3, 1, 0), Point3d(3, 1, 0), kRed, 2, 0));
    const std::vector<CPoint> all = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
    OIDArray result{42};
    // The lasso pick appends, and its return value is the length of the whole array, the earlier
    // 42 included, although this pick added three entries.
    EXPECT_EQ(s.renderer->Pick(list, CRect(0, 0, 200, 200), all, result), 4);
    EXPECT_EQ(result, (OIDArray{42, 7, 8, 7}));
}

TEST(LassoPick, DotsThatProjectToNothingFiniteAreOutside)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    DisplayList3D list;
    const float inf = std::numeric_limits<float>::infinity();
    // Converting NaN, infinity or a value beyond the int range to int is undefined in C++, so such
    // dots have to be sorted out while still floating point. The third dot's coordinates are
    // finite, but at 20 pixels per unit it lands near column 2e31.
    list.Add(DotPrimitive(Point3d(std::nan(""), 0, 0), kRed, 1, 1));
    list.Add(DotPrimitive(Point3d(inf, 0, 0), kRed, 1, 2));
    list.Add(DotPrimitive(Point3d(1e30, -1e30, 0), kRed, 1, 3));
    list.Add(DotPrimitive(Point3d(0, 0, 0), kRed, 1, 4));
    const std::vector<CPoint> all = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
    OIDArray result;
    s.renderer->Pick(list, CRect(0, 0, 200, 200), all, result);
    EXPECT_EQ(result, OIDArray{4});
    result.clear();
    // The qualified name calls the base class's rectangle pick directly, bypassing any override.
    // The rectangle nearly fills the int range, and its width of 4000000000 does not fit in a
    // 32-bit int, so a test against the width would overflow.
    s.renderer->CRender3D::Pick(list, CRect(-2000000000, -2000000000, 2000000000, 2000000000), result);
    EXPECT_EQ(result, OIDArray{4});
}

TEST(RectanglePick, DotsInTheHalfOpenRectangleOnAnEmptiedResult)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    DisplayList3D list;
    for (const auto& [pixel, id] : kDots)
        list.Add(DotPrimitive(DotModel(pixel), kRed, 1, id));
    // Dot 1 sits in pixel (100, 100): the rectangle from 100 to 101 holds just that pixel, while
    // the one from 90 to 100 ends before it.
    const struct {
        CRect rect;
        OIDArray expected;
    } cases[] = {
        {CRect(90, 90, 110, 110), {1}},
        {CRect(30, 30, 170, 110), {1, 2, 3, 4}},
        {CRect(100, 100, 101, 101), {1}},
        {CRect(90, 90, 100, 100), {}}, // right and bottom edges are outside
        {CRect(0, 0, 200, 200), {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        // Unlike the lasso pick, the rectangle pick replaces the array: the 77 must be gone even
        // where the expected answer is empty.
        OIDArray result{77};
        s.renderer->CRender3D::Pick(list, c.rect, result);
        EXPECT_EQ(result, c.expected) << c.rect.left << "," << c.rect.top;
    }
}

TEST(LassoPick, TextBoxIsPickedAtItsUpperRightCorner)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    s.renderer->SetFontScale(2);
    DisplayList3D list;
    list.Add(Halcyne::TextBoxPrimitive(30, false, "box", Font("Arial", 12), Point2d(0, 0), false, kRed, 1, false,
                                       Color(), 31));
    Point3d origin(0, 0, 0);
    s.renderer->ModelToScreen2d(origin);
    // The box is 30 wide and the font scale of 2 doubles that, so its right edge lies 60 pixels
    // right of the projected origin.
    const int x = static_cast<int>(origin.GetX()) + 60, y = static_cast<int>(origin.GetY());
    const auto around = [](int cx, int cy) {
        return std::vector<CPoint>{{cx - 3, cy - 3}, {cx + 3, cy - 3}, {cx + 3, cy + 3}, {cx - 3, cy + 3}};
    };
    OIDArray result;
    s.renderer->Pick(list, CRect(0, 0, 200, 200), around(x, y), result);
    EXPECT_EQ(result, OIDArray{31});
    result.clear();
    // Between the origin (the box's own pick dot) and the corner nothing counts.
    s.renderer->Pick(list, CRect(0, 0, 200, 200), around(x - 30, y), result);
    EXPECT_TRUE(result.empty());
}

TEST(LassoMaskFill, PixelCentresByWinding)
{
    // A 10 × 10 square from (2, 2): pixels 2..11 (centres 2.5..11.5).
    const LassoMask square(20, 20, {{2, 2}, {12, 2}, {12, 12}, {2, 12}});
    // Column 11 has its centre at 11.5, below the edge at 12; column 12 has 12.5 and is out. The
    // queries at column -1 and row 20 lie outside the 20 × 20 mask and must give false all the
    // same.
    EXPECT_TRUE(square.IsInside(2, 2));
    EXPECT_TRUE(square.IsInside(11, 11));
    EXPECT_FALSE(square.IsInside(12, 5));
    EXPECT_FALSE(square.IsInside(1, 5));
    EXPECT_FALSE(square.IsInside(-1, 5));
    EXPECT_FALSE(square.IsInside(5, 20));
    // Winding the square twice still counts once; an empty window holds nothing.
    const LassoMask twice(20, 20, {{2, 2}, {12, 2}, {12, 12}, {2, 12}, {2, 2}, {12, 2}, {12, 12}, {2, 12}});
    EXPECT_TRUE(twice.IsInside(6, 6));
    const LassoMask empty(0, 10, {{0, 0}, {5, 0}, {5, 5}});
    EXPECT_FALSE(empty.IsInside(1, 1));
    // Extreme coordinates neither overflow nor allocate beyond the window.
    const LassoMask huge(20, 20, {{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000},
                                  {-2000000000, 2000000000}});
    EXPECT_TRUE(huge.IsInside(0, 0));
    EXPECT_TRUE(huge.IsInside(19, 19));
    EXPECT_FALSE(huge.IsInside(20, 19));
}

} // namespace

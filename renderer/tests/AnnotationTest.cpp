// 2-D annotations: the text-box word layout (wrapping, line feeds, empty and very long words),
// callout leaders, stipple fills and shapes that keep their pixel size under zoom.
#include "renderer/tests/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using Halcyne::Color;
using Halcyne::DisplayList3D;
using Halcyne::Font;
using Halcyne::Point2d;
using Halcyne::Point3d;
using Halcyne::RectanglePrimitive;
using rendertest::CountPixels;
using rendertest::InkBox;
using rendertest::SavePng;
using rendertest::Scene;

namespace {

// Checks annotation text in two ways. The layout test asks the renderer for a box's corners
// without drawing; the others render a display list into an off-screen picture and measure the
// pixels that differ from the background. Expected layout values are built from the same
// renderer's metrics and word widths, so they hold for whichever face is chosen for this font.
// Metrics exist only once the font's display list has been made, so that call has to come before
// any measuring.
const Font kFont("Arial", 14);

// Advance of a word in pixels, taken from the right edge of its string rectangle. A trailing blank
// counts, so "first " is wider than "first". The font must already be cached, because the
// rectangle call leaves its outputs untouched otherwise.
double Width(CRenderGL& r, const char* word)
{
    Point2d ll, ur;
    float scale = 0;
    r.GetStringRectangle(kFont, word, ll, ur, scale);
    return ur.GetX();
}

// Corners relative to the box's top-left corner, with y running up: everything below the top edge
// has a negative y.
struct Extent {
    Point2d lowerLeft, upperRight;
};

// The layout holds bare pointers to the text and the font, so both must outlive the call; the
// reference parameter and the file-wide font do.
Extent Layout(CRenderGL& r, const std::string& text, double boxWidth)
{
    CRenderGL::TextBoxLayout layout;
    layout.text = text.c_str();
    layout.font = &kFont;
    layout.boxWidth = boxWidth;
    Extent e;
    r.Text2DBox(layout, e.lowerLeft, e.upperRight);
    return e;
}

TEST(TextBoxLayout, WrapAndLineFeedRules)
{
    Scene s(100, 100);
    ASSERT_TRUE(s.created);
    CRenderGL& r = *s.renderer;
    // Makes the font; until then height, ascent and descent are all 0 and every expectation below
    // would collapse.
    r.GetBitmapDisplayList(kFont);
    const double A = r.GetFontAscent(kFont), L = r.GetFontHeight(kFont), D = r.GetFontDescent(kFont);
    const double first = Width(r, "first "), second = Width(r, "second ");
    // Stops early if the widths were not measured, since a box of width 0 would make the wrapping
    // cases meaningless.
    ASSERT_GT(first, 10);
    // The first baseline lies at -A and each further line lowers it by L, so "first\n\nsecond"
    // ends at -A - 2L. A line feed directly after a blank does not start a line, so "first
    // \nsecond" stays at -A and both widths add up.
    const struct {
        const char* name;
        std::string text;
        double box;
        double lowestBaseline; // the last line's baseline
        // Right edge of the widest line, with the blank after a word counted in its width.
        double right;
    } cases[] = {
        {"both words fit", "first second", first + second + 1, -A, first + second},
        {"box just wide enough for the first word", "first second", first, -A - L, std::max(first, second)},
        {"two line feeds leave one empty line", "first\n\nsecond", 500, -A - 2 * L, std::max(Width(r, "first"), second)},
        {"one line feed starts the next line", "first\nsecond", 500, -A - L, std::max(Width(r, "first"), second)},
        {"a blank before a line feed keeps the line", "first \nsecond", 500, -A, first + second},
        {"a word wider than the box starts one line lower", "first", 5, -A - L, first},
    };
    for (const auto& c : cases) {
        const Extent e = Layout(r, c.text, c.box);
        // The box ends one descent below the last baseline, not one full line height below the
        // last line's top.
        EXPECT_NEAR(e.lowerLeft.GetY(), c.lowestBaseline - D, 1e-6) << c.name;
        EXPECT_NEAR(e.upperRight.GetX(), c.right, 1e-6) << c.name;
        EXPECT_EQ(e.lowerLeft.GetX(), 0) << c.name;
        EXPECT_EQ(e.upperRight.GetY(), 0) << c.name;
    }
    // An empty box is one line high and the box wide.
    const Extent empty = Layout(r, "", 80);
    // Here the height is the full font height, line gap included, whereas a single line of text
    // ends at -A - D.
    EXPECT_EQ(empty.lowerLeft.GetY(), -L);
    EXPECT_EQ(empty.upperRight.GetX(), 80);
    // A word of any length is laid out whole.
    const std::string longWord(1000, 'm');
    // Half the width of the 1000 letters is demanded, which leaves room for rounding but fails if
    // the word is cut at 500 letters or fewer.
    EXPECT_GT(Layout(r, longWord + " x", 50).upperRight.GetX(), 500 * Width(r, "m") / 1.0 - 1);
}

TEST(TextBoxDrawing, EmptyFilledBoxHasTheBoxWidthAndOneLine)
{
    Scene s(200, 160);
    ASSERT_TRUE(s.created);
    DisplayList3D list;
    // With no text and no outline, the blue fill is the only ink, so the ink box measures the
    // filled box itself.
    list.Add(Halcyne::TextBoxPrimitive(60, false, "", kFont, Point2d(0, 0), false, Color(), 1, true,
                                       Color(0, 0, 255), 5));
    s.renderer->Render(&list);
    SavePng(s.picture, "textbox_empty");
    const auto ink = InkBox(s.picture, Color());
    ASSERT_FALSE(ink.Empty());
    EXPECT_NEAR(ink.Width(), 60, 1);
    EXPECT_NEAR(ink.Height(), s.renderer->GetFontHeight(kFont), 1);
    EXPECT_EQ(ink.x0, 100); // top-left corner at the mapped origin, the view centre
}

TEST(TextBoxDrawing, WrappedTextIsDrawnInsideItsFilledBox)
{
    Scene s(240, 160);
    ASSERT_TRUE(s.created);
    DisplayList3D list;
    list.Add(Halcyne::TextBoxPrimitive(70, true, "Several words wrapped here", kFont, Point2d(-3, 2), true,
                                       Color(255, 255, 0), 1, true, Color(0, 0, 160), 5));
    s.renderer->Render(&list);
    SavePng(s.picture, "textbox_wrapped");
    const auto ink = InkBox(s.picture, Color());
    ASSERT_FALSE(ink.Empty());
    // The ink box is that of the fill, so its height tells how many lines the 70-pixel box needed.
    EXPECT_GT(ink.Height(), 2 * s.renderer->GetFontHeight(kFont)); // at least three lines
    // Text in the foreground colour lies in the box.
    const int yellow = CountPixels(s.picture, ink.x0 + 2, ink.y0 + 2, ink.x1 - 1, ink.y1 - 1,
                                   [](const Color& c) { return c.GetR() > 150 && c.GetG() > 150 && c.GetB() < 100; });
    EXPECT_GT(yellow, 40);
}

// A callout box at the view centre; its anchor at a model point.
int LeaderPixels(const Point3d& anchor, const char* name)
{
    // A new scene for each call keeps ink from an earlier anchor out of the count. The check does
    // not stop the function, because gtest's ASSERT macros need a function returning void.
    Scene s(200, 200);
    EXPECT_TRUE(s.created);
    DisplayList3D list;
    // No fill is asked for, so the red pixels come from the text, the frame and the leader; taking
    // away those in and just around the box leaves the leader.
    list.Add(Halcyne::TextCalloutPrimitive(anchor, 60, false, "Note", kFont, Point2d(0, 0), true, Color(255, 0, 0), 1,
                                           false, Color(), 9));
    s.renderer->Render(&list);
    SavePng(s.picture, name);
    // Red pixels outside the box (the box spans x 100..160 and y 100..~117 downward).
    return CountPixels(s.picture, 0, 0, 200, 200, [](const Color& c) { return c.GetR() > 150; }) -
           CountPixels(s.picture, 99, 99, 162, 125, [](const Color& c) { return c.GetR() > 150; });
}

// At 20 pixels per unit the anchor (1.5, -0.3) falls on pixel (130, 106), inside the box, and (0,
// 0) on its corner. The anchor (-3, 3) falls on (40, 40), 60 pixels left of and above the corner,
// so its leader gives well over 30 red pixels.
TEST(Callout, LeaderOnlyWhenTheAnchorIsOutsideTheBox)
{
    // View size 10 in 200 px: 20 px per unit; the box's top-left is the centre.
    EXPECT_EQ(LeaderPixels(Point3d(1.5, -0.3, 0), "callout_inside"), 0);
    EXPECT_EQ(LeaderPixels(Point3d(0, 0, 0), "callout_on_edge"), 0);
    EXPECT_GT(LeaderPixels(Point3d(-3, 3, 0), "callout_leader"), 30);
}

TEST(Stipple, PatternsAndOutOfRangeIndices)
{
    const struct {
        uint32_t index;
        bool stippled;
        // Share of the rectangle's 32 × 32 pixels that are green. Indices from 6 upward fill solid
        // although stippling is switched on.
        double coverage;
    } cases[] = {{0, true, 0.5}, {2, true, 0.5}, {3, true, 0.5}, {5, true, 0.5}, {6, true, 1.0}, {1000, true, 1.0},
                 {0, false, 1.0}};
    for (const auto& c : cases) {
        Scene s(64, 64);
        ASSERT_TRUE(s.created);
        // The 64-pixel picture has 6.4 pixels per unit, so the origin lies about 5 pixels left of
        // and below the centre and the whole rectangle stays in the picture.
        RectanglePrimitive rect(Point2d(32, 32), Point2d(-0.8, -0.8), false, Color(), 1, true, Color(0, 255, 0), 4);
        rect.SetIsStippled(c.stippled);
        rect.SetStipplePattern(static_cast<RectanglePrimitive::StipplePattern>(c.index));
        DisplayList3D list;
        list.Add(rect);
        s.renderer->Render(&list);
        // The suffix keeps the two cases with index 0 from writing the same file.
        SavePng(s.picture, "stipple_" + std::to_string(c.index) + (c.stippled ? "" : "_plain"));
        const int green = CountPixels(s.picture, 0, 0, 64, 64, [](const Color& p) { return p.GetG() > 200; });
        // The tolerance is about 51 of the 1024 pixels, so half coverage means roughly 461 to 563
        // green ones.
        EXPECT_NEAR(green / (32.0 * 32.0), c.coverage, 0.05) << c.index;
    }
}

TEST(Shapes, KeepTheirPixelSizeUnderZoom)
{
    rendertest::Box boxes[2];
    const float sizes[2] = {10, 20};
    for (int i = 0; i < 2; ++i) {
        Scene s(200, 200);
        ASSERT_TRUE(s.created);
        // The view sizes 10 and 20 give 20 and 10 pixels per unit; only the origins may move with
        // that.
        s.renderer->SetViewSize(sizes[i]);
        DisplayList3D list;
        list.Add(RectanglePrimitive(Point2d(40, 20), Point2d(2, 0), true, Color(255, 255, 255), 1, true,
                                    Color(0, 0, 255), 1));
        list.Add(Halcyne::EllipsePrimitive(Point2d(15, 10), Point2d(-2, 0), true, Color(255, 255, 255), 1, false,
                                           Color(), 2));
        s.renderer->Render(&list);
        SavePng(s.picture, "shapes_zoom_" + std::to_string(i));
        // The rectangle starts right of the centre and the ellipse is centred left of it at both
        // zooms, so each half of the picture holds one shape.
        boxes[i] = InkBox(s.picture, Color(), 100, 0, 200, 200);
        const auto ellipse = InkBox(s.picture, Color(), 0, 0, 100, 200);
        // The ellipse is given by its radii: 2 × 15 + 1 and 2 × 10 + 1 pixels with the outline.
        EXPECT_NEAR(ellipse.Width(), 31, 2);
        EXPECT_NEAR(ellipse.Height(), 21, 2);
    }
    EXPECT_NEAR(boxes[0].Width(), 41, 1);
    EXPECT_NEAR(boxes[0].Height(), 21, 1);
    // The sizes must agree exactly, not just within the tolerance above.
    EXPECT_EQ(boxes[0].Width(), boxes[1].Width());
    EXPECT_EQ(boxes[0].Height(), boxes[1].Height());
    // The origin follows the annotation plane: 2 units right is 40 px, then 20 px.
    EXPECT_NEAR(boxes[0].x0, 140, 1);
    EXPECT_NEAR(boxes[1].x0, 120, 1);
    // Extends right and up from the origin.
    EXPECT_NEAR(boxes[0].y1, 100, 1);
}

} // namespace

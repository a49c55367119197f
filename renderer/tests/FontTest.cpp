// Fonts as display lists: the cache key, the size made, metrics, string rectangles, and where
// bitmap and outline text land in a picture.
#include "renderer/tests/RenderTestSupport.h"

#include "core/Point2d.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string>

using Halcyne::Color;
using Halcyne::DisplayList3D;
using Halcyne::Font;
using Halcyne::Point2d;
using Halcyne::Point3d;
using Halcyne::Text3DPrimitive;
using rendertest::InkBox;
using rendertest::SavePng;
using rendertest::Scene;

namespace {

// fc-match applies the machine's configuration as the renderer must, so its choice is the
// reference; the DejaVu faces that every machine has (fonts-dejavu-core: upright only) pin
// the bold style.
std::string FcMatchFile(const std::string& pattern)
{
    const std::string command = "fc-match -f '%{file}' '" + pattern + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    return out;
}

// The face's line gap at a point size at 96 dpi, in pixels, from its design units: what the
// font height adds to ascent plus descent.
struct LineGap {
    bool read = false;
    double pixels = 0;
};

LineGap FaceLineGap(const std::string& file, int points)
{
    LineGap gap;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return gap;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
        if (face->units_per_EM > 0) {
            const double units = face->height - (face->ascender - face->descender);
            gap.pixels = std::max(0.0, units * points * 96.0 / 72.0 / face->units_per_EM);
            gap.read = true;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return gap;
}

TEST(Fonts, FacesAndStylesAreTheFilesFontconfigChooses)
{
    struct Case {
        const char* face;
        bool bold;
        bool italic;
        const char* fcPattern;
    };
    const Case cases[] = {
        {"Arial", false, false, "Arial:weight=80:slant=0"},
        {"Times New Roman", false, false, "Times New Roman:weight=80:slant=0"},
        {"Courier New", true, false, "Courier New:weight=200:slant=0"},
        {"MS Sans Serif", false, true, "MS Sans Serif:weight=80:slant=100"},
        {"No Such Face Here", false, false, "No Such Face Here:weight=80:slant=0"},
        {"DejaVu Sans", false, true, "DejaVu Sans:weight=80:slant=100"},
        {"DejaVu Serif", true, true, "DejaVu Serif:weight=200:slant=100"},
    };
    for (const Case& c : cases) {
        const std::string expected = FcMatchFile(c.fcPattern);
        if (expected.empty())
            GTEST_SKIP() << "fc-match is not installed";
        EXPECT_EQ(CFontManagerWGL::FontFileForFace(c.face, c.bold, c.italic), expected) << c.face;
    }

    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    EXPECT_EQ(CFontManagerWGL::FontFileForFace("DejaVu Sans"), dejavu + "DejaVuSans.ttf");
    EXPECT_EQ(CFontManagerWGL::FontFileForFace("DejaVu Sans", true, false), dejavu + "DejaVuSans-Bold.ttf");
    EXPECT_EQ(CFontManagerWGL::FontFileForFace("DejaVu Serif", true, false), dejavu + "DejaVuSerif-Bold.ttf");
    EXPECT_EQ(CFontManagerWGL::FontFileForFace("DejaVu Sans Mono"), dejavu + "DejaVuSansMono.ttf");
}

TEST(Fonts, SizeIsTruncatedAfterScalingAndTheScaleIsNoKey)
{
    Scene s(64, 64);
    ASSERT_TRUE(s.created);
    const Font ten("Arial", 10);
    EXPECT_EQ(s.renderer->GetFontHeight(ten), 0); // metrics before creation
    EXPECT_EQ(s.renderer->GetFontAscent(ten), 0);
    EXPECT_EQ(s.renderer->GetFontDescent(ten), 0);
    s.renderer->SetFontScale(1.25f);
    EXPECT_NE(s.renderer->GetBitmapDisplayList(ten), 0u);
    EXPECT_EQ(s.renderer->GetFontManager().Find(ten)->pointsMade, 12);
    // 12 points at 96 dpi are 16 pixels to the em.
    EXPECT_GE(s.renderer->GetFontHeight(ten), 16);
    EXPECT_LE(s.renderer->GetFontHeight(ten), 22);
    EXPECT_GT(s.renderer->GetFontAscent(ten), s.renderer->GetFontDescent(ten));

    s.renderer->SetFontScale(3.0f);
    s.renderer->GetPolygonDisplayList(ten);
    EXPECT_EQ(s.renderer->GetFontManager().Find(ten)->pointsMade, 12);
    EXPECT_EQ(s.renderer->GetFontManager().GetNumFonts(), 1);
}

TEST(Fonts, FaceAndSizeKeyTheCacheExactly)
{
    Scene s(64, 64);
    ASSERT_TRUE(s.created);
    s.renderer->GetBitmapDisplayList(Font("Arial", 12));
    s.renderer->GetBitmapDisplayList(Font("arial", 12));
    s.renderer->GetBitmapDisplayList(Font("Arial", 14));
    s.renderer->GetBitmapDisplayList(Font("Arial", 12));
    EXPECT_EQ(s.renderer->GetFontManager().GetNumFonts(), 3);
    EXPECT_NE(s.renderer->GetBitmapDisplayList(Font("Arial", 12)), s.renderer->GetBitmapDisplayList(Font("arial", 12)));
}

TEST(Fonts, PointSizesAreClampedBeforeGlyphsAreMade)
{
    Scene s(64, 64);
    ASSERT_TRUE(s.created);
    const std::pair<Font, int> cases[] = {{Font("Arial", 100000), 512}, {Font("Arial", 1), 1}};
    s.renderer->SetFontScale(0.5f); // 1 × 0.5 truncates to 0 points
    for (const auto& [font, points] : cases) {
        EXPECT_NE(s.renderer->GetBitmapDisplayList(font), 0u);
        EXPECT_EQ(s.renderer->GetFontManager().Find(font)->pointsMade, points);
    }
}

TEST(Fonts, StringRectangleSitsOnTheBaseline)
{
    Scene s(64, 64);
    ASSERT_TRUE(s.created);
    const Font font("Arial", 12);
    Point2d lowerLeft(7, 7), upperRight(7, 7);
    float scale = -1;
    s.renderer->GetStringRectangle(font, "Hi", lowerLeft, upperRight, scale);
    EXPECT_EQ(lowerLeft.GetX(), 7); // not cached: untouched
    EXPECT_EQ(scale, -1);

    s.renderer->GetBitmapDisplayList(font);
    const int ascent = s.renderer->GetFontAscent(font);
    const int descent = s.renderer->GetFontDescent(font);
    // The rectangle is the text height (ascent + descent); the font height adds the face's line
    // gap (the external leading), which depends on the face fontconfig picks: none for DejaVu
    // Sans, two pixels for Nimbus Sans at this size.
    const int textHeight = ascent + descent;
    s.renderer->GetStringRectangle(font, "", lowerLeft, upperRight, scale);
    EXPECT_EQ(lowerLeft.GetX(), 0);
    EXPECT_EQ(lowerLeft.GetY(), -descent);
    EXPECT_EQ(upperRight.GetX(), 0);
    EXPECT_EQ(upperRight.GetY(), textHeight - descent);
    EXPECT_EQ(scale, 0);
    const int leading = s.renderer->GetFontHeight(font) - textHeight;
    const LineGap gap = FaceLineGap(CFontManagerWGL::FontFileForFace("Arial"), 12);
    ASSERT_TRUE(gap.read);
    // Ascent and descent are rounded up to whole pixels and the line height to the nearest, so
    // the leading is the gap less at most two and a half pixels, and never negative.
    const std::string face = CFontManagerWGL::FontFileForFace("Arial");
    EXPECT_GT(leading, gap.pixels - 2.5) << face;
    EXPECT_LE(leading, gap.pixels + 0.5) << face;
    EXPECT_GE(leading, 0) << face;

    s.renderer->GetStringRectangle(font, "Hello", lowerLeft, upperRight, scale);
    EXPECT_GT(upperRight.GetX(), 25);
    EXPECT_LT(upperRight.GetX(), 60);
    // About 16 pixels to the em.
    EXPECT_NEAR(scale, 16, 2);
}

TEST(Fonts, LabelLiesInItsStringRectangleAtTheProjectedPoint)
{
    Scene s(240, 160);
    ASSERT_TRUE(s.created);
    const Font font("Arial", 14);
    const Point3d where(-3, 1, 0);
    DisplayList3D list;
    list.Add(Text3DPrimitive("Label gy", where, 0.0, Color(255, 255, 255), font, 1));
    s.renderer->Render(&list);
    SavePng(s.picture, "label_bitmap");

    Point3d p = where;
    s.renderer->ModelToScreen(p);
    Point2d lowerLeft, upperRight;
    float scale = 0;
    s.renderer->GetStringRectangle(font, "Label gy", lowerLeft, upperRight, scale);
    const auto ink = InkBox(s.picture, Color());
    ASSERT_FALSE(ink.Empty());
    // Window y runs down: the rectangle spans baseline - top .. baseline + descent.
    EXPECT_GE(ink.x0, p.GetX() + lowerLeft.GetX() - 1);
    EXPECT_LE(ink.x1 + 1, p.GetX() + upperRight.GetX() + 1);
    EXPECT_GE(ink.y0, p.GetY() - upperRight.GetY() - 1);
    EXPECT_LE(ink.y1 + 1, p.GetY() - lowerLeft.GetY() + 1);
    EXPECT_GT(ink.Width(), (upperRight.GetX() - lowerLeft.GetX()) * 0.8);
}

TEST(Fonts, OutlineTextSpansTheBitmapTextsWidth)
{
    const Font font("Times New Roman", 24);
    const char* text = "Outline Wm";
    rendertest::Box boxes[2];
    for (const bool outline : {false, true}) {
        Scene s(400, 120);
        ASSERT_TRUE(s.created);
        s.renderer->SetPicking(outline); // the pick form draws the outline lists
        DisplayList3D list;
        Text3DPrimitive label(text, Point3d(-150, 0, 0), 0.0, Color(255, 255, 255), font, 1);
        label.SetIsAnnotation(true);
        list.Add(label);
        s.renderer->Render(&list);
        SavePng(s.picture, outline ? "annotation_outline" : "annotation_bitmap");
        boxes[outline] = InkBox(s.picture, Color());
        ASSERT_FALSE(boxes[outline].Empty());
        EXPECT_NEAR(boxes[outline].x0, 50, 3) << outline; // 150 pixels left of the centre
    }
    EXPECT_NEAR(boxes[1].Width(), boxes[0].Width(), 2);
    EXPECT_NEAR(boxes[1].y1, boxes[0].y1, 2);
}

TEST(Fonts, EmptyTextDrawsNothing)
{
    Scene s(100, 100);
    ASSERT_TRUE(s.created);
    DisplayList3D list;
    list.Add(Text3DPrimitive("", Point3d(0, 0, 0), Color(255, 255, 255), 1));
    Text3DPrimitive annotation("", Point3d(0, 0, 0), Color(255, 255, 255), 2);
    annotation.SetIsAnnotation(true);
    list.Add(annotation);
    s.renderer->Render(&list);
    EXPECT_EQ(rendertest::CountNot(s.picture, Color()), 0);
    EXPECT_EQ(s.renderer->GetError(), 0);
}

} // namespace

namespace {

TEST(Fonts, ACreatedAgainRendererMakesItsFontsAfresh)
{
    OffscreenPicture first(120, 60), second(120, 60);
    rendertest::TestRenderer r;
    ASSERT_TRUE(r.Create(&first, 0));
    const Font font("Arial", 16);
    EXPECT_NE(r.GetBitmapDisplayList(font), 0u);
    ASSERT_TRUE(r.Create(&second, 0));
    EXPECT_EQ(r.GetFontManager().GetNumFonts(), 0);
    EXPECT_EQ(r.GetFontHeight(font), 0);
    r.SetViewSize(10);
    DisplayList3D list;
    list.Add(Text3DPrimitive("Again", Point3d(-4, 0, 0), 0.0, Color(255, 255, 255), font, 1));
    r.Render(&list);
    EXPECT_GT(rendertest::CountNot(second, Color()), 20);
    EXPECT_EQ(rendertest::CountNot(first, Color()), 0);
}

} // namespace

namespace {

// Without a current context no lists can be reserved: the entry is cached with list base 0 and
// no metrics, so nothing calls lists from 0 (which would run unrelated ones).
TEST(Fonts, FontWithoutListsHasBaseZeroAndNoMetrics)
{
    {
        Scene s(16, 16);
        ASSERT_TRUE(s.created);
        s.renderer->MakeCurrent(false);
    }
    CFontManagerWGL fonts;
    const Font font("Arial", 12);
    fonts.CreateFont(font, 1.0f);
    ASSERT_NE(fonts.Find(font), nullptr);
    EXPECT_EQ(fonts.GetBitmapDisplayList(font), 0u);
    EXPECT_EQ(fonts.GetPolygonDisplayList(font), 0u);
    EXPECT_EQ(fonts.GetHeight(font), 0);
    Point2d lowerLeft, upperRight;
    float scale = -1;
    fonts.GetStringRectangle(font, "Text", lowerLeft, upperRight, scale);
    EXPECT_EQ(upperRight.GetX(), 0);
    EXPECT_EQ(scale, 0);
}

} // namespace

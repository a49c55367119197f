// Pixel-format choice over tables of format descriptions, the 3-3-2 palette, and the error text
// that a renderer hands its owner.
#include "renderer/PixelFormat.h"
#include "renderer/RenderWGL.h"
#include "renderer/OffscreenPicture.h"
#include "core/DisplayList3D.h"

#include <gtest/gtest.h>

#include <string>

using Halcyne::Color;

namespace {

// Builds a description with a 24-bit depth buffer. A format made here draws either to a bitmap or
// to a window, not both, as drawToWindow is the opposite of the bitmap argument.
PixelFormatDescription Format(int colorBits, bool doubleBuffer, bool generic = false, bool accelerated = false,
                              bool stereo = false, bool bitmap = false)
{
    PixelFormatDescription f;
    f.colorBits = colorBits;
    f.depthBits = 24;
    f.doubleBuffer = doubleBuffer;
    f.generic = generic;
    f.genericAccelerated = accelerated;
    f.stereo = stereo;
    f.drawToBitmap = bitmap;
    f.drawToWindow = !bitmap;
    return f;
}

TEST(PixelFormat, FindAndGuessCases)
{
    const PixelFormatChooser::Formats formats = {
        Format(32, true),                     // 1
        Format(16, true),                     // 2
        Format(24, true),                     // 3
        Format(32, true, true, true),         // 4 generic, accelerated
        Format(24, true, true),               // 5 generic
        Format(24, false, true, false, false, true), // 6 bitmap, generic
        Format(24, true, false, false, true), // 7 stereo
    };
    const PixelFormatChooser::Formats wide = {Format(24, true), Format(32, true)};
    const PixelFormatChooser::Formats noGeneric = {Format(24, true), Format(32, true, true, true)};
    // Results count from 1, which leaves 0 to mean no format. The last three flags of a request
    // ask for a bitmap, a generic and a stereo format. On a 16-bit desktop format 2 wins over the
    // earlier 32-bit one; the generic case passes over format 4, which is accelerated, and takes
    // 5.
    const struct {
        const char* name;
        const PixelFormatChooser::Formats* formats;
        int deviceBits;
        PixelFormatRequest request;
        int expected;
    } cases[] = {
        {"16-bit desktop takes the 16-bit format at once", &formats, 16, {true, 0, 16, false, false, false}, 2},
        {"16-bit desktop, only 24 and 32 acceptable: the last one", &wide, 16, {true, 0, 16, false, false, false}, 2},
        {"32-bit desktop", &formats, 32, {true, 0, 16, false, false, false}, 1},
        {"generic: not generic-accelerated", &formats, 32, {true, 0, 16, false, true, false}, 5},
        {"generic without such a format: the closest match", &noGeneric, 24, {true, 0, 16, false, true, false}, 1},
        {"stereo", &formats, 24, {true, 0, 24, false, false, true}, 7},
        {"bitmap", &formats, 24, {false, 0, 16, true, true, false}, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PixelFormatChooser::FindPixelFormat(*c.formats, c.deviceBits, c.request), c.expected) << c.name;
    // Nothing draws to a bitmap: no format at all.
    EXPECT_EQ(PixelFormatChooser::FindPixelFormat(wide, 24, {false, 0, 16, true, false, false}), 0);
    EXPECT_EQ(PixelFormatChooser::GuessPixelFormat({}, 24, {}), 0);
}

TEST(Palette332, LevelsAndSystemColours)
{
    // A component is the masked bits scaled to 255: three bits holding 3 give 3 × 255 / 7 = 109,
    // and 0xC0 shifted by 6 is 3, the full two bits, so 255. A bit count of 4 or 0 gives 0.
    const struct {
        int index, bits, shift, expected;
    } components[] = {{7, 3, 0, 255}, {3, 3, 0, 109}, {1, 1, 0, 255}, {2, 2, 0, 170}, {0xC0, 2, 6, 255},
                      {0x38, 3, 3, 255}, {5, 4, 0, 0}, {5, 0, 0, 0}};
    for (const auto& c : components)
        EXPECT_EQ(Palette332::ComponentFromIndex(c.index, c.bits, c.shift), c.expected) << c.index << "/" << c.bits;
    const auto& colors = Palette332::Colors();
    EXPECT_EQ(colors[7], Color(255, 0, 0));
    EXPECT_EQ(colors[255], Color(255, 255, 255));
    EXPECT_EQ(colors[0], Color(0, 0, 0));
    // By its bits, index 3 would be red 109, but a system colour takes its place with 128. Index
    // 91 likewise holds grey 128 where the bits would give (109, 109, 85).
    EXPECT_EQ(colors[3], Color(128, 0, 0));
    EXPECT_EQ(colors[247], Color(255, 251, 240));
    EXPECT_EQ(colors[91], Color(128, 128, 128));
    EXPECT_EQ(Palette332::IndexOf(Color(255, 0, 0)), 7);
    // Blue occupies the top two bits, so full blue is 3 << 6 = 0xC0.
    EXPECT_EQ(Palette332::IndexOf(Color(0, 0, 255)), 0xC0);
    EXPECT_EQ(Palette332::IndexOf(Color(250, 250, 250)), 255);
}

TEST(RendererErrors, TextGoesToTheOwnersHandlerOnly)
{
    EXPECT_EQ(CRenderWGL::ErrorText(CRenderWGL::kNoContext), "EGL_BAD_CONTEXT");
    EXPECT_EQ(CRenderWGL::ErrorText(0x3003), "EGL_BAD_ALLOC");
    // Codes that have no EGL name fall back to a text with the number in decimal.
    EXPECT_EQ(CRenderWGL::ErrorText(1282), "WGL Error Code 1282");
    CRenderWGL renderer;
    std::string shown;
    int calls = 0;
    renderer.SetErrorHandler([&](const std::string& text) {
        shown = text;
        ++calls;
    });
    renderer.SetError(0x3008);
    EXPECT_EQ(shown, "EGL_BAD_DISPLAY");
    renderer.SetError(0x3008); // the same code again is not new
    renderer.SetError(0);
    // The repeated code and the 0 both leave the handler uncalled, so the count stays at the first
    // report.
    EXPECT_EQ(calls, 1);
}

} // namespace

namespace {

TEST(EightBitPicture, RedFrameHoldsIndexSevenAndThePalette)
{
    OffscreenPicture picture(30, 20, 8);
    ASSERT_FALSE(picture.IsEmpty());
    // Rows are padded to a multiple of 4 bytes, so 30 one-byte pixels take 32. The loop below
    // therefore steps by 32 and leaves the two padding bytes unchecked.
    EXPECT_EQ(picture.GetStride(), 32);
    ASSERT_EQ(picture.GetColorTable().size(), 256u);
    EXPECT_EQ(picture.GetColorTable()[3], Color(128, 0, 0));
    CRenderWGL renderer;
    ASSERT_TRUE(renderer.Create(&picture, 0));
    renderer.SetBkColor(Color(255, 0, 0));
    // An empty list leaves nothing but the background, so every pixel must hold palette index 7.
    Halcyne::DisplayList3D list;
    renderer.Render(&list);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(picture.GetBits()[static_cast<std::size_t>(y * 32 + x)], 7) << x << "," << y;
    EXPECT_EQ(picture.GetPixel(4, 4), Color(255, 0, 0));
    EXPECT_TRUE(OffscreenPicture(30, 20, 16).IsEmpty());
    EXPECT_TRUE(OffscreenPicture(30, 20, 24).GetColorTable().empty());
}

} // namespace

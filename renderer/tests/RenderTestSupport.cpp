// Helpers of the renderer tests.
#include "renderer/tests/RenderTestSupport.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace rendertest {

// Gives the renderer tests a ready off-screen scene and turns the picture it draws into numbers a
// test can compare. A Scene binds a renderer to its own picture and sets fixed view, quality and
// light values; a test checks created, renders, then reads the picture. ColorDistance is the
// measure underneath: Near holds it against a tolerance, and CountNot and InkBox call Near for
// each pixel they visit. SavePng stands apart and returns quietly when it cannot write.
Scene::Scene(int width, int height, int bits) : picture(width, height, bits), renderer(std::make_unique<TestRenderer>())
{
    // The result is kept for the test to check. The picture is declared before the renderer, so
    // the renderer is destroyed first and its picture outlives it.
    created = renderer->Create(&picture, 0);
    renderer->SetAntialiasing(false);
    renderer->SetViewSize(10);
    renderer->SetQuality(3);
    renderer->SetLight(0, Halcyne::LightSource(Halcyne::Point3d(0, 0, 1), Halcyne::Color::White(), true));
}

void SavePng(const OffscreenPicture& picture, const std::string& name)
{
    if (picture.IsEmpty())
        return;
    std::filesystem::create_directories("renderer_pictures");
    const std::string path = "renderer_pictures/" + name + ".png";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports a later error by jumping back to this setjmp, which then returns non-zero and
    // takes the cleanup branch. The null tests come first because png_jmpbuf needs a valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return;
    }
    png_init_io(png, file);
    const int w = picture.GetWidth(), h = picture.GetHeight();
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Three bytes a pixel, matching 8-bit RGB in the header: pixel 2 starts at byte 6.
    std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Halcyne::Color c = picture.GetPixel(x, y);
            row[3 * static_cast<std::size_t>(x)] = c.GetR();
            row[3 * static_cast<std::size_t>(x) + 1] = c.GetG();
            row[3 * static_cast<std::size_t>(x) + 2] = c.GetB();
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

int ColorDistance(const Halcyne::Color& a, const Halcyne::Color& b)
{
    // The largest channel counts, not the sum: (10, 20, 30) and (12, 20, 25) are 5 apart.
    return std::max({std::abs(a.GetR() - b.GetR()), std::abs(a.GetG() - b.GetG()), std::abs(a.GetB() - b.GetB())});
}

bool Near(const Halcyne::Color& a, const Halcyne::Color& b, int tolerance) { return ColorDistance(a, b) <= tolerance; }

int CountPixels(const OffscreenPicture& picture, int x0, int y0, int x1, int y1,
                const std::function<bool(const Halcyne::Color&)>& predicate)
{
    int n = 0;
    // The rectangle is clipped to the picture, so callers may pass bounds outside it; an inverted
    // one counts 0.
    for (int y = std::max(y0, 0); y < std::min(y1, picture.GetHeight()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, picture.GetWidth()); ++x)
            if (predicate(picture.GetPixel(x, y)))
                ++n;
    return n;
}

int CountNot(const OffscreenPicture& picture, const Halcyne::Color& background, int tolerance)
{
    return CountPixels(picture, 0, 0, picture.GetWidth(), picture.GetHeight(),
                       [&](const Halcyne::Color& c) { return !Near(c, background, tolerance); });
}

Box InkBox(const OffscreenPicture& picture, const Halcyne::Color& background, int x0, int y0, int x1, int y1,
           int tolerance)
{
    // Starts inside out, so the first hit sets all four sides: for x in [0, 200) it starts as
    // 200..-1, and a lone pixel at 50 makes it 50..50.
    Box box{x1, y1, x0 - 1, y0 - 1};
    for (int y = std::max(y0, 0); y < std::min(y1, picture.GetHeight()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, picture.GetWidth()); ++x)
            if (!Near(picture.GetPixel(x, y), background, tolerance)) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    if (box.x1 < box.x0)
        return Box{};
    return box;
}

} // namespace rendertest

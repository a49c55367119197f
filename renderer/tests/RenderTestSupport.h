// Shared helpers of the renderer tests: an off-screen renderer with test switches, display
// lists built in code, pixel counting and PNG output of the pictures (under the build folder,
// renderer_pictures/) for looking at them.
#pragma once

#include "core/Color.h"
#include "core/DisplayList3D.h"
#include "core/GraphicsAttributes.h"
#include "renderer/OffscreenPicture.h"
#include "renderer/RenderWGL.h"

#include <functional>
#include <memory>
#include <string>

namespace rendertest {

// The off-screen renderer with the switches that picking and window targets set.
class TestRenderer : public CRenderWGL {
public:
    void SetPicking(bool on) { m_picking = on; }
    void SetColorTracking(bool on) { m_tracking = on; }
    void SetPickCulling(bool on) { m_pickCulling = on; }
    bool GetIsHardwareAccelerated() const override { return m_tracking; }

private:
    bool m_tracking = false;
};

// A picture and a renderer bound to it: orthographic, view size 10, antialiasing off, light 0
// white from the viewer, quality 3.
struct Scene {
    Scene(int width, int height, int bits = 24);
    OffscreenPicture picture;
    std::unique_ptr<TestRenderer> renderer;
    bool created = false;
};

// Writes the picture as renderer_pictures/<name>.png in the working folder.
void SavePng(const OffscreenPicture& picture, const std::string& name);

// Largest difference of red, green and blue.
int ColorDistance(const Halcyne::Color& a, const Halcyne::Color& b);
bool Near(const Halcyne::Color& a, const Halcyne::Color& b, int tolerance = 2);

// Pixels (x from the left, y from the top) in [x0, x1) × [y0, y1) that satisfy the predicate.
int CountPixels(const OffscreenPicture& picture, int x0, int y0, int x1, int y1,
                const std::function<bool(const Halcyne::Color&)>& predicate);
// Pixels that differ from the colour by more than the tolerance, in the whole picture.
int CountNot(const OffscreenPicture& picture, const Halcyne::Color& background, int tolerance = 2);

struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // inclusive; empty when x1 < x0
    bool Empty() const { return x1 < x0; }
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
};
// Bounding box of the pixels in [x0, x1) × [y0, y1) that differ from the background.
Box InkBox(const OffscreenPicture& picture, const Halcyne::Color& background, int x0, int y0, int x1, int y1,
           int tolerance = 2);
inline Box InkBox(const OffscreenPicture& picture, const Halcyne::Color& background)
{
    return InkBox(picture, background, 0, 0, picture.GetWidth(), picture.GetHeight());
}

} // namespace rendertest

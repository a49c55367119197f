// Pixel formats and the 8-bit palette: the choice of a drawing format from a list of format
// descriptions (numbered from 1, as the windowing system numbers them), and the 3-3-2 colour
// table that 8-bit pictures carry.
#pragma once

#include "core/Color.h"

#include <array>
#include <cstdint>
#include <vector>

struct PixelFormatDescription {
    bool rgba = true;
    bool mainLayer = true;
    bool supportsOpenGL = true;
    bool drawToWindow = true;
    bool drawToBitmap = false;
    bool doubleBuffer = false;
    bool stereo = false;
    bool generic = false;            // a software format
    bool genericAccelerated = false; // a software format with a driver behind it
    int colorBits = 24;
    int depthBits = 16;
};

// What a renderer asks for.
struct PixelFormatRequest {
    bool doubleBuffer = false;
    int colorBits = 0; // 0 or less: the device's colour bits
    int depthBits = 16;
    bool toBitmap = false;
    bool generic = false;
    bool stereo = false;
};

class PixelFormatChooser {
public:
    using Formats = std::vector<PixelFormatDescription>;

    // The first acceptable format with exactly the device's colour bits, else the last
    // acceptable one, else GuessPixelFormat with the device's colour bits. Acceptable: RGBA,
    // main layer, OpenGL, enough depth and colour bits, the target, double buffering when asked,
    // generic and not generic-accelerated when generic is asked, stereo when asked.
    static int FindPixelFormat(const Formats& formats, int deviceColorBits, const PixelFormatRequest& request);
    // The closest match: among RGBA OpenGL formats of the target, the one that meets most of the
    // double-buffer, stereo and generic wishes, then has at least the colour and depth bits, then
    // the fewest surplus colour bits; ties go to the lower number. 0 when none draws to the target.
    static int GuessPixelFormat(const Formats& formats, int deviceColorBits, const PixelFormatRequest& request);
};

namespace Palette332 {
// A palette index's component of bits bits at shift, scaled to 0..255 (1, 2 and 3 bits only).
uint8_t ComponentFromIndex(int index, int bits, int shift);
// The 256 colours of the 3-3-2 layout (red shift 0, green 3, blue 6) with the twelve standard
// system colours in their places.
const std::array<Halcyne::Color, 256>& Colors();
// The index of the nearest levels of a colour.
uint8_t IndexOf(const Halcyne::Color& c);
} // namespace Palette332

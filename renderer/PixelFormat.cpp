// Pixel-format choice and the 3-3-2 palette.
#include "renderer/PixelFormat.h"

#include <cmath>
#include <cstdlib>
#include <algorithm>

namespace {
bool DrawsTo(const PixelFormatDescription& f, bool toBitmap) { return toBitmap ? f.drawToBitmap : f.drawToWindow; }

// The hard conditions of FindPixelFormat. Double buffer, generic and stereo bind only when asked
// for: a stereo format still passes for a request without stereo.
bool Acceptable(const PixelFormatDescription& f, int colorBits, const PixelFormatRequest& r)
{
    return f.rgba && f.mainLayer && f.supportsOpenGL && f.depthBits >= r.depthBits && f.colorBits >= colorBits &&
           DrawsTo(f, r.toBitmap) && (!r.doubleBuffer || f.doubleBuffer) &&
           (!r.generic || (f.generic && !f.genericAccelerated)) && (!r.stereo || f.stereo);
}
} // namespace

// Formats are numbered i + 1, which leaves 0 free to mean that none was found.
int PixelFormatChooser::FindPixelFormat(const Formats& formats, int deviceColorBits, const PixelFormatRequest& request)
{
    int last = 0;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const PixelFormatDescription& f = formats[i];
        if (!Acceptable(f, deviceColorBits, request))
            continue;
        if (f.colorBits == deviceColorBits)
            return static_cast<int>(i + 1);
        // Each later acceptable format replaces the one before: if numbers 2 and 5 pass and
        // neither has the exact colour bits, the result is 5.
        last = static_cast<int>(i + 1);
    }
    if (last > 0)
        return last;
    PixelFormatRequest guess = request;
    // Zero makes GuessPixelFormat use the device's colour bits, as the search above did, whatever
    // the request says.
    guess.colorBits = 0;
    return GuessPixelFormat(formats, deviceColorBits, guess);
}

int PixelFormatChooser::GuessPixelFormat(const Formats& formats, int deviceColorBits, const PixelFormatRequest& request)
{
    const int colorBits = request.colorBits > 0 ? request.colorBits : deviceColorBits;
    int best = 0;
    long bestScore = -1;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const PixelFormatDescription& f = formats[i];
        if (!f.rgba || !f.supportsOpenGL || !DrawsTo(f, request.toBitmap))
            continue;
        // These are tests for equality, so an unasked double buffer costs a point here, unlike in
        // Acceptable.
        const int wishes = (f.doubleBuffer == request.doubleBuffer) + (f.stereo == request.stereo) +
                           ((f.generic && !f.genericAccelerated) == request.generic);
        const int enough = (f.colorBits >= colorBits) + (f.depthBits >= request.depthBits);
        // The weights keep the three ranks apart: the last term is at most 9999 and the two lower
        // ranks together at most 29999, less than one wish. Three wishes, enough of both kinds of
        // bits and 32 bits for 24 give 300000 + 20000 + 9991 = 329991.
        const long score = wishes * 100000L + enough * 10000L + (9999 - std::min(9999, std::abs(f.colorBits - colorBits)));
        // The strict comparison keeps the lower number on a tie, and the start at -1 lets even a
        // score of 0 win.
        if (score > bestScore) {
            bestScore = score;
            best = static_cast<int>(i + 1);
        }
    }
    return best;
}

namespace Palette332 {

uint8_t ComponentFromIndex(int index, int bits, int shift)
{
    static constexpr uint8_t kOne[2] = {0, 255};
    static constexpr uint8_t kTwo[4] = {0, 85, 170, 255};
    static constexpr uint8_t kThree[8] = {0, 36, 73, 109, 146, 182, 219, 255};
    // The clamp keeps a negative bits from becoming a negative shift count. Index 173 with 3 bits
    // at shift 3 gives 173 >> 3 = 21, 21 & 7 = 5, hence 182.
    const int v = (index >> shift) & ((1 << std::max(bits, 0)) - 1);
    switch (bits) {
    case 1: return kOne[v];
    case 2: return kTwo[v];
    case 3: return kThree[v];
    default: return 0;
    }
}

// The table is built once, on the first call, and callers share it by reference.
const std::array<Halcyne::Color, 256>& Colors()
{
    static const std::array<Halcyne::Color, 256> colors = [] {
        std::array<Halcyne::Color, 256> c{};
        for (int i = 0; i < 256; ++i)
            c[static_cast<std::size_t>(i)] =
                Halcyne::Color(ComponentFromIndex(i, 3, 0), ComponentFromIndex(i, 3, 3), ComponentFromIndex(i, 2, 6));
        const struct {
            int index;
            uint8_t r, g, b;
        } system[] = {{3, 128, 0, 0},     {24, 0, 128, 0},     {27, 128, 128, 0},   {64, 0, 0, 128},
                      {67, 128, 0, 128},  {88, 0, 128, 128},   {173, 192, 192, 192}, {181, 192, 220, 192},
                      {236, 166, 202, 240}, {247, 255, 251, 240}, {164, 160, 160, 164}, {91, 128, 128, 128}};
        // Must follow the loop above, as it replaces computed entries: index 3 changes from (109,
        // 0, 0) to (128, 0, 0).
        for (const auto& s : system)
            c[static_cast<std::size_t>(s.index)] = Halcyne::Color(s.r, s.g, s.b);
        return c;
    }();
    return colors;
}

// Rounds each component to its nearest level without searching the table, so the system colours
// are not matched: (128, 0, 0) gives 128 * 7 / 255 = 3.51, level 4 and index 4, though entry 3
// holds that very colour.
uint8_t IndexOf(const Halcyne::Color& c)
{
    const int r = static_cast<int>(std::lround(c.GetR() * 7 / 255.0));
    const int g = static_cast<int>(std::lround(c.GetG() * 7 / 255.0));
    const int b = static_cast<int>(std::lround(c.GetB() * 3 / 255.0));
    return static_cast<uint8_t>(r | (g << 3) | (b << 6));
}

} // namespace Palette332

// Color, ColorArray and ColorMap: conversions, text forms, stored forms and the table.
#include "core/Color.h"
#include "core/ColorArray.h"
#include "core/ColorMap.h"
#include "core/tests/CoreTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace Halcyne {
namespace {

using testing::Bytes;
using testing::LoadBytes;
using testing::StoreBytes;

// Red takes bits 0 to 7, green 8 to 15, blue 16 to 23, and the fourth channel the top byte, so
// channels 1, 2, 3, 4 make 0x04030201.
TEST(Color, IsOneWordWithRedInTheLowByte)
{
    static_assert(sizeof(Color) == 4);
    const Color c(1, 2, 3, 4);
    EXPECT_EQ(c.GetRGB(), 0x04030201u);
    // Conversion to uint32_t drops the fourth channel, which GetRGB keeps: 3 * 65536 + 2 * 256 + 1
    // = 197121.
    EXPECT_EQ(static_cast<uint32_t>(c), 197121u);
    EXPECT_NE(c, Color(1, 2, 3, 5));
    EXPECT_EQ(Color(0x04030201u), c);
    // Integer channels wrap modulo 256, so 257 becomes 1 and -1 becomes 255. The fourth channel is
    // 0 when left out.
    EXPECT_EQ(Color(257, -1, 3), Color(1, 255, 3, 0));

    const Bytes bytes = StoreBytes([&](CArchive& ar) { ar << c; });
    EXPECT_EQ(bytes, (Bytes{1, 2, 3, 4}));
    Color back;
    LoadBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back, c);
}

TEST(Color, FloatChannelsWrapInsteadOfClamping)
{
    // Each channel is multiplied by 255, truncated and wrapped: 0.5 gives 127.5 and so 127, while
    // 2.0 gives 510 and so 510 - 256 = 254.
    EXPECT_EQ(Color(0.5f, 1.0f, 2.0f), Color(127, 255, 254));
    // Because the conversion back truncates, a product that fell just below a whole number would
    // lose one. This loop proves that no byte value does.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(Color::FloatToByte(Color::ByteToFloat(static_cast<uint8_t>(b))), b);
    // NaN and infinity have no remainder modulo 256, and casting them straight to an integer is
    // undefined in C++, so both are fixed at 0.
    EXPECT_EQ(Color::FloatToByte(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(Color::FloatToByte(std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(Color::FloatToByte(1e30f), static_cast<uint8_t>(std::fmod(std::trunc(1e30f * 255.0f), 256.0)));

    Color c(200, 0, 0, 9);
    // 200 * 2 = 400 wraps to 144. The compound operators keep the fourth channel, here 9.
    c *= 2.0;
    EXPECT_EQ(c, Color(144, 0, 0, 9));
    Color same(10, 20, 30, 40);
    same *= 1.0f;
    EXPECT_EQ(same, Color(10, 20, 30, 40));
    // Division by zero leaves the colour as it was, fourth channel included, in both forms.
    // Otherwise the binary operators return a fourth channel of 0, as the next two checks show.
    same /= 0.0;
    EXPECT_EQ(same, Color(10, 20, 30, 40));
    EXPECT_EQ(same / 0.0, Color(10, 20, 30, 40));
    EXPECT_EQ(same * 1.0, Color(10, 20, 30, 0));
    EXPECT_EQ(Color(100, 50, 0, 3) / 2.0f, Color(50, 25, 0, 0));
}

TEST(Color, TextForms)
{
    // A known name matches whole and in either case, and also sets the fourth channel to 0. Three
    // numbers are clamped to 0..255 and keep the fourth channel. Other text, such as two numbers
    // or "redish", changes nothing.
    struct Case {
        Color start;
        const char* text;
        Color expected;
    } const cases[] = {
        {{10, 20, 30, 40}, "Red", {255, 0, 0, 0}},
        {{10, 20, 30, 40}, "GREY", {127, 127, 127, 0}},
        {{1, 2, 3, 40}, "300 -5 128", {255, 0, 128, 40}},
        {{1, 2, 3, 40}, "12 34", {1, 2, 3, 40}},
        {{1, 2, 3, 40}, "gray", {1, 2, 3, 40}},
        {{1, 2, 3, 40}, "", {1, 2, 3, 40}},
        {{1, 2, 3, 40}, "redish", {1, 2, 3, 40}},
    };
    for (const Case& c : cases) {
        Color color = c.start;
        color.SetRGB(std::string(c.text));
        EXPECT_EQ(color, c.expected) << c.text;
    }
    EXPECT_EQ(Color(255, 128, 0, 7).GetRGBString(), "255 128 0");

    std::ostringstream out;
    out << Color(1, 2, 3, 4);
    EXPECT_EQ(out.str(), "1 2 3 4");
    std::ostringstream wide;
    // A standard stream drops its width after one formatted output, so the operator has to apply
    // it again for each of the four channels.
    wide.width(3);
    wide << Color(1, 2, 3, 4);
    EXPECT_EQ(wide.str(), "  1  2  3  4");
    Color in(9, 9, 9, 9);
    // Reading needs all four numbers. When one is missing the target keeps its old value instead
    // of being half filled.
    std::istringstream three("1 2 3");
    three >> in;
    EXPECT_EQ(in, Color(9, 9, 9, 9));
    // Stream input wraps, 259 to 3, whereas SetRGB on text clamps.
    std::istringstream four("1 2 259 4");
    four >> in;
    EXPECT_EQ(in, Color(1, 2, 3, 4));
}

TEST(ColorArray, StoresCountColoursAndName)
{
    ColorArray colors;
    EXPECT_EQ(colors.GetName(), "Undefined");
    colors.push_back(Color(1, 2, 3, 4));
    colors.SetName("ab");
    const Bytes bytes = StoreBytes([&](CArchive& ar) { ar << colors; });
    // The count takes two bytes, low byte first, then come four bytes per colour and the name
    // behind a one-byte length.
    EXPECT_EQ(bytes, (Bytes{1, 0, 1, 2, 3, 4, 2, 'a', 'b'}));
    ColorArray back;
    LoadBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back, colors);
    EXPECT_EQ(back.GetName(), "ab");
}

TEST(ColorMap, IndexOfValueTruncatesAndClamps)
{
    // Without SetBeginEnd the map has 256 entries and a value lands on its whole part. NaN
    // compares false with any limit, so it needs a rule of its own and goes to entry 0.
    ColorMap map;
    struct Case {
        double value;
        int index;
    } const cases[] = {{-0.5, 0}, {-3, 0}, {0, 0}, {100.7, 100}, {255.9, 255}, {1000, 255},
                       {std::numeric_limits<double>::quiet_NaN(), 0},
                       {std::numeric_limits<double>::infinity(), 255},
                       {-std::numeric_limits<double>::infinity(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(map.IndexOfValue(c.value), c.index) << c.value;

    map.SetBeginEnd(10, 0); // reversed: larger values map to smaller indices
    EXPECT_EQ(map.IndexOfValue(10), 0);
    EXPECT_EQ(map.IndexOfValue(0), 255);

    // Resizing keeps the value range: 255 still falls on the last entry, now 63.
    ColorMap resized;
    resized.Resize(64);
    EXPECT_EQ(resized.IndexOfValue(255), 63);
    EXPECT_EQ(resized.GetSizeMap(), 64);
}

TEST(ColorMap, BlendedAndBandedTables)
{
    ColorMap blended;
    blended.Ramp(Color::Blue(), Color::Green(), Color::Red(), true);
    EXPECT_EQ(blended.ColorAtIndex(0), Color::Blue());
    EXPECT_EQ(blended.ColorAtIndex(128), Color::Green());
    EXPECT_EQ(blended.ColorAtIndex(255), Color::Red());
    // One entry before the middle the colour must be almost green, which shows that the table
    // blends and does not switch at 128.
    const Color near = blended.ColorAtIndex(127);
    EXPECT_GE(near.GetG(), 250);
    EXPECT_LE(near.GetB(), 5);
    EXPECT_EQ(blended.ColorAtIndex(-5), Color::Blue());
    EXPECT_EQ(blended.ColorAtIndex(900), Color::Red());

    // Ten entries over three colours give bands of 3, 3 and 4. The last counter also takes any
    // colour that is neither blue nor green.
    ColorMap banded(10);
    banded.Ramp(Color::Blue(), Color::Green(), Color::Red(), false);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        const Color c = banded.ColorAtIndex(i);
        counts[c == Color::Blue() ? 0 : c == Color::Green() ? 1 : 2]++;
    }
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 3);
    EXPECT_EQ(counts[2], 4);

    // With more colours than entries, blending still puts the first and last colours at the two
    // ends, but banding gives even entry 0 the last colour.
    ColorMap tiny(2);
    const Color five[] = {Color(1, 0, 0), Color(2, 0, 0), Color(3, 0, 0), Color(4, 0, 0), Color(5, 0, 0)};
    tiny.Ramp(5, five, true);
    EXPECT_EQ(tiny.ColorAtIndex(0), five[0]);
    EXPECT_EQ(tiny.ColorAtIndex(1), five[4]);
    tiny.Ramp(5, five, false);
    EXPECT_EQ(tiny.ColorAtIndex(0), five[4]);

    ColorMap empty(4);
    // With a count of 0 the null pointer must not be read. The table and the colour list then both
    // yield the default colour.
    empty.Ramp(0, nullptr, true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(empty.ColorAtIndex(i), Color());
    EXPECT_EQ(empty.ColorAtEntry(0), Color());

    ColorMap inverted(3);
    inverted.Ramp(Color::Blue(), Color::Green(), Color::Red(), true);
    // Inverting turns round the colour list as well as the table, so ColorAtEntry agrees with
    // ColorAtIndex. Entry 99 is clamped to the last one.
    inverted.Invert();
    EXPECT_EQ(inverted.ColorAtIndex(0), Color::Red());
    EXPECT_EQ(inverted.ColorAtEntry(0), Color::Red());
    EXPECT_EQ(inverted.ColorAtEntry(99), Color::Blue());
}

TEST(ColorMap, SettingEntriesStaysInsideTheTable)
{
    ColorMap map(10);
    // Ten entries over 0 to 9 make each whole value equal its index, so the ranges below can be
    // read as indices.
    map.SetBeginEnd(0, 9);
    map.Ramp(Color::Black(), Color::White(), false);
    // Writes outside the table are ignored, whereas reads are clamped. A clamped write would turn
    // entry 9 or entry 0 red.
    map.SetColorAtIndex(10, Color::Red());
    map.SetColorAtIndex(-1, Color::Red());
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(map.ColorAtIndex(i), Color::Red());

    map.SetColorForRange(2, 4, Color::Red());
    // The limits may come in either order: 8 to 6 fills entries 6, 7 and 8. A value beyond the
    // range, as in the next call, goes to the last entry.
    map.SetColorForRange(8, 6, Color::Blue());
    map.SetColorForValue(1e9, Color::Green());
    const Color expected[] = {Color::Black(), Color::Black(), Color::Red(), Color::Red(), Color::Red(),
                              Color::White(), Color::Blue(), Color::Blue(), Color::Blue(), Color::Green()};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(map.ColorAtIndex(i), expected[i]) << i;

    EXPECT_THROW(ColorMap(0), std::invalid_argument);
    EXPECT_THROW(ColorMap(-3), std::invalid_argument);
    // The constructor throws on a size below 1, but Resize ignores a size of 0 and keeps the
    // table.
    map.Resize(0);
    EXPECT_EQ(map.GetSizeMap(), 10);
}

} // namespace
} // namespace Halcyne

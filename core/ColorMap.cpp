// ColorMap: range scaling and the table built from the control colours.
#include "core/ColorMap.h"

#include "core/ColorArray.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Halcyne {

// Looks up colours for numbers in a table filled from a short list of control colours. The Ramp
// overloads hand their colours to SetColors, which stores them and has InternalRamp refill the
// table; Resize refills it from the stored list. Lookups use m_scale, which depends on m_last, so
// SetBeginEnd must run again after a size change. Colours set on single entries live in the table
// alone and are lost at the next refill.
ColorMap::ColorMap() : ColorMap(256) {}

ColorMap::ColorMap(int size)
{
    if (size < 1)
        throw std::invalid_argument("ColorMap: a map needs at least one entry");
    m_size = size;
    m_last = size - 1;
    SetBeginEnd(0, m_last);
    Ramp(true);
}

void ColorMap::SetBeginEnd(double begin, double end)
{
    m_begin = begin;
    m_end = end;
    // The scale is negative for a rising range, to match (m_begin - x): 256 entries over 0..255
    // give -1, so 10 maps to index 10, while 255..0 gives 1 and maps 10 to 245. Equal ends would
    // divide by zero.
    m_scale = begin == end ? 1.0 : m_last / (begin - end);
}

int ColorMap::IndexOfValue(double x) const
{
    const double k = std::trunc((m_begin - x) * m_scale);
    // Both limits are tested while k is still a double, because casting NaN or an out-of-range
    // value to int is undefined.
    if (std::isnan(k) || k < 0)
        return 0;
    if (k > m_last)
        return m_last;
    return static_cast<int>(k);
}

Color ColorMap::ColorAtIndex(int i) const
{
    return m_table[static_cast<std::size_t>(std::clamp(i, 0, m_last))];
}

Color ColorMap::ColorAtEntry(int i) const
{
    // With no control colours the upper bound would be -1, below the lower one, which std::clamp
    // does not allow.
    if (m_colors.empty())
        return Color();
    return m_colors[static_cast<std::size_t>(std::clamp(i, 0, SizeColors() - 1))];
}

void ColorMap::SetColorAtIndex(int i, const Color& c)
{
    if (i >= 0 && i < m_size)
        m_table[static_cast<std::size_t>(i)] = c;
}

void ColorMap::SetColorForValue(double x, const Color& c)
{
    m_table[static_cast<std::size_t>(IndexOfValue(x))] = c;
}

void ColorMap::SetColorForRange(double x1, double x2, const Color& c)
{
    const int i = IndexOfValue(x1);
    const int j = IndexOfValue(x2);
    if (x1 > x2) {
        for (int k = i; k >= j; --k)
            m_table[static_cast<std::size_t>(k)] = c;
    } else {
        for (int k = i; k <= j; ++k)
            m_table[static_cast<std::size_t>(k)] = c;
    }
}

void ColorMap::Ramp(bool blended)
{
    SetColors({Color(0, 0, 1), Color(0, 1, 0), Color(1, 0, 0)}, blended);
}

void ColorMap::Ramp(const Color& c1, const Color& c2, bool blended)
{
    SetColors({c1, c2}, blended);
}

void ColorMap::Ramp(const Color& c1, const Color& c2, const Color& c3, bool blended)
{
    SetColors({c1, c2, c3}, blended);
}

void ColorMap::Ramp(int n, const Color* colors, bool blended)
{
    if (n < 1 || colors == nullptr)
        SetColors({}, blended);
    else
        SetColors(std::vector<Color>(colors, colors + n), blended);
}

void ColorMap::Ramp(const ColorArray& colors, bool blended)
{
    SetColors(std::vector<Color>(colors.begin(), colors.end()), blended);
}

void ColorMap::Invert()
{
    // Reversing both keeps colours set on single entries, and lets a later Resize rebuild the
    // table in the reversed order.
    std::reverse(m_colors.begin(), m_colors.end());
    std::reverse(m_table.begin(), m_table.end());
}

void ColorMap::Resize(int size)
{
    if (size < 1)
        return;
    m_size = size;
    m_last = size - 1;
    SetBeginEnd(m_begin, m_end);
    InternalRamp(m_blended);
}

void ColorMap::SetColors(std::vector<Color> colors, bool blended)
{
    m_colors = std::move(colors);
    m_blended = blended;
    InternalRamp(blended);
}

void ColorMap::InternalRamp(bool blended)
{
    const int N = m_size;
    const int n = SizeColors();
    m_table.assign(static_cast<std::size_t>(N), Color());
    auto table = [this](int i) -> Color& { return m_table[static_cast<std::size_t>(i)]; };
    auto control = [this](int k) -> const Color& { return m_colors[static_cast<std::size_t>(k)]; };

    if (n == 0)
        return;
    if (N == n) {
        for (int i = 0; i < N; ++i)
            table(i) = control(i);
        return;
    }
    // A single colour has no neighbour to blend with, and n - 1 would be a zero divisor below.
    if (n == 1) {
        std::fill(m_table.begin(), m_table.end(), control(0));
        return;
    }
    if (!blended) {
        // Bands of N / n entries; the last band takes the remainder.
        const int step = N / n;
        for (int k = 0; k < n; ++k) {
            const int last = k == n - 1 ? N - 1 : (k + 1) * step - 1;
            for (int i = k * step; i <= last; ++i)
                table(i) = control(k);
        }
        return;
    }
    if (N < n) {
        // More colours than entries: pick colours at even steps, the last entry the last colour.
        const double ratio = static_cast<double>(n) / N;
        // Five entries from eight colours have a ratio of 1.6 and pick colours 0, 1, 3, 5 and 7.
        // Past the middle, the added 0.5 turns truncation into rounding.
        for (int i = 0; i < N; ++i) {
            double position = i == N - 1 ? n - 1 : i * ratio;
            if (i > N / 2)
                position += 0.5;
            table(i) = control(std::min(static_cast<int>(position), n - 1));
        }
        return;
    }
    // Linear steps between neighbouring control colours, in single precision as the channel
    // floats are, so that each segment starts exactly on its control colour.
    const int step = N / (n - 1);
    for (int k = 0; k < n - 1; ++k) {
        const int start = k * step;
        const int end = k == n - 2 ? N : (k + 1) * step;
        const int len = end - start;
        // The final segment takes the remainder and divides by len - 1, so its last entry covers
        // the full difference. Ten entries and four colours give segments 0..2, 3..5 and 6..9, the
        // last with a divisor of 3.
        int div = k == n - 2 ? len - 1 : len;
        if (div == 0)
            div = 1;
        const Color& from = control(k);
        const Color& to = control(k + 1);
        float c0[4], d[4];
        for (int ch = 0; ch < 4; ++ch) {
            // Indexing goes through the const unsigned char* conversion and includes byte 3, so
            // transparency is blended too.
            c0[ch] = Color::ByteToFloat(from[ch]);
            d[ch] = static_cast<float>((static_cast<double>(Color::ByteToFloat(to[ch])) - c0[ch]) / div);
        }
        for (int j = 0; j < len; ++j) {
            uint8_t bytes[4];
            for (int ch = 0; ch < 4; ++ch)
                bytes[ch] = Color::FloatToByte(c0[ch] + static_cast<float>(j) * d[ch]);
            table(start + j) = Color(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
    }
}

} // namespace Halcyne

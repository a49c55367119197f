// ColorMap: maps a range of numbers onto a table of colours built from a few control colours,
// either in bands or by interpolating between them.
#pragma once

#include "core/Color.h"

#include <vector>

namespace Halcyne {

class ColorArray;

class ColorMap {
public:
    // 256 entries over 0..255, blended, the default ramp.
    ColorMap();
    // size entries over 0..size-1; throws std::invalid_argument when size is below 1.
    explicit ColorMap(int size);
    ColorMap(const ColorMap&) = default;
    ColorMap& operator=(const ColorMap&) = default;
    virtual ~ColorMap() = default;

    void SetBeginEnd(double begin, double end);
    void SetBegin(double begin) { SetBeginEnd(begin, m_end); }
    void SetEnd(double end) { SetBeginEnd(m_begin, end); }
    double Begin() const { return m_begin; }
    double End() const { return m_end; }
    int GetSizeMap() const { return m_size; }
    int SizeColors() const { return static_cast<int>(m_colors.size()); }
    bool IsBlended() const { return m_blended; }

    // Table index of a value, clamped to the table; NaN gives 0.
    int IndexOfValue(double x) const;
    // Clamped to the table.
    Color ColorAtIndex(int i) const;
    Color ColorAtValue(double x) const { return m_table[static_cast<std::size_t>(IndexOfValue(x))]; }
    // Control colour i, clamped to the control colours; black when there are none.
    Color ColorAtEntry(int i) const;

    // An index outside the table changes nothing.
    void SetColorAtIndex(int i, const Color& c);
    void SetColorForValue(double x, const Color& c);
    // Every entry from the index of x1 to that of x2, both included, walking the way the values go.
    void SetColorForRange(double x1, double x2, const Color& c);

    // The near-black default ramp of byte values (0,0,1), (0,1,0), (1,0,0).
    void Ramp(bool blended);
    void Ramp(const Color& c1, const Color& c2, bool blended);
    void Ramp(const Color& c1, const Color& c2, const Color& c3, bool blended);
    void Ramp(int n, const Color* colors, bool blended);
    void Ramp(const ColorArray& colors, bool blended);

    // Reverses the control colours and the table.
    void Invert();
    // New table size over the same range; a size below 1 changes nothing.
    void Resize(int size);

private:
    void SetColors(std::vector<Color> colors, bool blended);
    void InternalRamp(bool blended);

    bool m_blended = true;
    int m_size = 256;
    int m_last = 255;
    double m_begin = 0;
    double m_end = 255;
    double m_scale = -1;
    std::vector<Color> m_colors;
    std::vector<Color> m_table;
};

} // namespace Halcyne

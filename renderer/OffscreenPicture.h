// OffscreenPicture: the target of off-screen drawing, laid out like a device-independent
// bitmap: width × height pixels of 24 or 32 bits, rows bottom-up, each row padded to four
// bytes, bytes in blue, green, red (, alpha) order; or of 8 bits, one index per pixel into a
// colour table of 256 entries (the 3-3-2 palette).
#pragma once

#include "core/Color.h"

#include <cstdint>
#include <vector>

class OffscreenPicture {
public:
    // Sides up to this many pixels are taken; anything else gives an empty picture.
    static constexpr int kMaxSide = 32768;

    // An empty picture (no pixels) when a side is not positive or too large, or the depth is
    // not 8, 24 or 32.
    OffscreenPicture(int width, int height, int bitsPerPixel = 24);

    bool IsEmpty() const { return m_bits.empty(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBitsPerPixel() const { return m_bitsPerPixel; }
    int GetStride() const { return m_stride; }
    // Row 0 is the bottom row.
    uint8_t* GetBits() { return m_bits.data(); }
    const uint8_t* GetBits() const { return m_bits.data(); }

    // The pixel at x from the left and y from the top (window convention), opaque; black
    // outside the picture. An 8-bit pixel gives its colour-table entry.
    Halcyne::Color GetPixel(int x, int y) const;
    // The colour table: 256 entries for 8 bits, none otherwise.
    const std::vector<Halcyne::Color>& GetColorTable() const { return m_colorTable; }

private:
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 24;
    int m_stride = 0;
    std::vector<uint8_t> m_bits;
    std::vector<Halcyne::Color> m_colorTable;
};

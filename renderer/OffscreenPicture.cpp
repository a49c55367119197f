// Device-independent-bitmap layout of off-screen pictures.
#include "renderer/OffscreenPicture.h"

#include "renderer/PixelFormat.h"

// Sets up a zero-filled pixel buffer and reads single colours back out of it. The arguments are
// checked before a member is set, so refused ones leave the buffer empty, and GetPixel tests for
// that before it indexes anything.
OffscreenPicture::OffscreenPicture(int width, int height, int bitsPerPixel)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return;
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    // Rounds the bytes of a row up to a multiple of four: 5 pixels of 24 bits take 15 bytes, and
    // (15 + 3) & ~3 gives 16.
    m_stride = (width * (bitsPerPixel / 8) + 3) & ~3;
    m_bits.assign(static_cast<std::size_t>(m_stride) * static_cast<std::size_t>(height), 0);
    if (bitsPerPixel == 8)
        m_colorTable.assign(Palette332::Colors().begin(), Palette332::Colors().end());
}

Halcyne::Color OffscreenPicture::GetPixel(int x, int y) const
{
    if (IsEmpty() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return Halcyne::Color();
    // Turns the top-down y into a bottom-up row: with height 10, y = 0 is row 9.
    const std::size_t row = static_cast<std::size_t>(m_height - 1 - y);
    if (m_bitsPerPixel == 8)
        return m_colorTable[m_bits[row * static_cast<std::size_t>(m_stride) + static_cast<std::size_t>(x)]];
    const uint8_t* p = &m_bits[row * static_cast<std::size_t>(m_stride) + static_cast<std::size_t>(x * (m_bitsPerPixel / 8))];
    return Halcyne::Color(p[2], p[1], p[0]);
}

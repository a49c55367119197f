// LassoMask: a window-sized mask of the pixels inside a polygon by the nonzero winding rule, so
// that a lasso over many pick dots costs one fill and one look-up per dot.
#pragma once

#include "platform/WinGeometry.h"

#include <cstdint>
#include <vector>

class LassoMask {
public:
    // A pixel (x, y) is inside when its centre (x + 0.5, y + 0.5) has a non-zero winding number
    // about the closed polygon. A side that is not positive gives an empty mask. Only the part of
    // the window under the polygon's bounds is stored.
    LassoMask(int width, int height, const std::vector<CPoint>& polygon);

    // False outside the mask.
    bool IsInside(int x, int y) const
    {
        if (x < m_x0 || y < m_y0 || x >= m_x0 + m_width || y >= m_y0 + m_height)
            return false;
        return m_bits[static_cast<std::size_t>(y - m_y0) * static_cast<std::size_t>(m_width) +
                      static_cast<std::size_t>(x - m_x0)] != 0;
    }

private:
    // The stored region: [m_x0, m_x0 + m_width) × [m_y0, m_y0 + m_height).
    int m_x0 = 0;
    int m_y0 = 0;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_bits;
};

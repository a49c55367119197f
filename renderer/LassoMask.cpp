// The nonzero fill of LassoMask: for each row, the crossings of the edges with the row's centre
// line carry +1 or -1 by direction; sorted by x they give the spans where the sum is non-zero.
#include "renderer/LassoMask.h"

#include <algorithm>
#include <cmath>

LassoMask::LassoMask(int width, int height, const std::vector<CPoint>& polygon)
{
    const std::size_t n = polygon.size();
    if (width <= 0 || height <= 0 || n < 3)
        return;
    int minX = polygon[0].x, maxX = minX, minY = polygon[0].y, maxY = minY;
    for (const CPoint& p : polygon) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    m_x0 = std::clamp(minX, 0, width);
    m_y0 = std::clamp(minY, 0, height);
    m_width = std::clamp(maxX, 0, width) - m_x0;
    m_height = std::clamp(maxY, 0, height) - m_y0;
    if (m_width <= 0 || m_height <= 0) {
        m_width = m_height = 0;
        return;
    }
    m_bits.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0);

    struct Crossing {
        double x;
        int winding;
    };
    std::vector<Crossing> crossings;
    for (int row = 0; row < m_height; ++row) {
        const double cy = m_y0 + row + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const CPoint& a = polygon[i];
            const CPoint& b = polygon[(i + 1) % n];
            if (a.y == b.y)
                continue;
            // Half-open in y so that a vertex on the centre line counts once.
            const bool up = a.y < b.y;
            const double y0 = up ? a.y : b.y, y1 = up ? b.y : a.y;
            if (cy < y0 || cy >= y1)
                continue;
            const double t = (cy - a.y) / (static_cast<double>(b.y) - a.y);
            crossings.push_back({a.x + t * (static_cast<double>(b.x) - a.x), up ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        int winding = 0;
        uint8_t* bits = m_bits.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width);
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].winding;
            if (winding == 0)
                continue;
            // Pixels whose centre lies in [x_i, x_{i+1}).
            const double from = std::ceil(crossings[i].x - 0.5);
            const double to = std::ceil(crossings[i + 1].x - 0.5);
            const double lo = m_x0, hi = m_x0 + m_width;
            const int x0 = static_cast<int>(std::clamp(from, lo, hi)) - m_x0;
            const int x1 = static_cast<int>(std::clamp(to, lo, hi)) - m_x0;
            std::fill(bits + x0, bits + std::max(x0, x1), uint8_t{1});
        }
    }
}

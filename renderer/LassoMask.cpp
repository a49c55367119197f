// The nonzero fill of LassoMask: for each row, the crossings of the edges with the row's centre
// line carry +1 or -1 by direction; sorted by x they give the spans where the sum is non-zero.
#include "renderer/LassoMask.h"

#include <algorithm>
#include <cmath>

LassoMask::LassoMask(int width, int height, const std::vector<CPoint>& polygon)
{
    if (width <= 0 || height <= 0)
        return;
    m_width = width;
    m_height = height;
    m_bits.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    const std::size_t n = polygon.size();
    if (n < 3)
        return;

    struct Crossing {
        double x;
        int winding;
    };
    std::vector<Crossing> crossings;
    for (int y = 0; y < height; ++y) {
        const double cy = y + 0.5;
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
            const double t = (cy - a.y) / static_cast<double>(b.y - a.y);
            crossings.push_back({a.x + t * (b.x - a.x), up ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        int winding = 0;
        uint8_t* row = m_bits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].winding;
            if (winding == 0)
                continue;
            // Pixels whose centre lies in [x_i, x_{i+1}).
            const double from = std::ceil(crossings[i].x - 0.5);
            const double to = std::ceil(crossings[i + 1].x - 0.5);
            const int x0 = static_cast<int>(std::clamp(from, 0.0, static_cast<double>(width)));
            const int x1 = static_cast<int>(std::clamp(to, 0.0, static_cast<double>(width)));
            std::fill(row + x0, row + std::max(x0, x1), uint8_t{1});
        }
    }
}

// Trackball angles: the trackball turns about p2 × p1 by 90° per radius dragged; screen-axis
// rotation turns about x and y by 200° per smaller window dimension, or about z by the angle
// swept round the centre.
#include "renderer/Trackball.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Shift-rotation ignores points this close to the centre, where the angle is unstable.
constexpr double kMinCentreDistance = 10;

struct Vec {
    double x, y, z;
};

Vec OnSphere(CPoint c, int r, CPoint p)
{
    const double dx = p.x - c.x, dy = p.y - c.y;
    const double r2 = static_cast<double>(r) * r;
    return {dx, dy, std::sqrt(r2 - std::min(r2, dx * dx + dy * dy))};
}
} // namespace

void Trackball::GetRotationAngles(bool trackball, CPoint c, int r, CPoint from, CPoint to, unsigned flags, float& rx,
                                  float& ry, float& rz)
{
    rx = ry = rz = 0;
    if (trackball) {
        if (r <= 0)
            return;
        const Vec p1 = OnSphere(c, r, from), p2 = OnSphere(c, r, to);
        Vec axis{p2.y * p1.z - p2.z * p1.y, p2.z * p1.x - p2.x * p1.z, p2.x * p1.y - p2.y * p1.x};
        const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        if (length > 0.0001)
            axis = {axis.x / length, axis.y / length, axis.z / length};
        const double distance = std::hypot(static_cast<double>(from.x - to.x), static_cast<double>(from.y - to.y));
        const double angle = -90.0 * distance / r;
        rx = static_cast<float>(angle * axis.x);
        ry = static_cast<float>(angle * axis.y);
        rz = static_cast<float>(angle * axis.z);
        return;
    }
    if (flags & kShift) {
        const double ax = from.x - c.x, ay = from.y - c.y, bx = to.x - c.x, by = to.y - c.y;
        if (std::hypot(ax, ay) < kMinCentreDistance || std::hypot(bx, by) < kMinCentreDistance)
            return;
        const double cross = ax * by - ay * bx;
        const double angle = std::atan2(std::abs(cross), ax * bx + ay * by) * kDegrees;
        rz = static_cast<float>(cross < 0 ? -angle : angle);
        return;
    }
    const int m = 2 * std::min(c.x, c.y);
    if (m <= 0)
        return;
    rx = static_cast<float>((from.y - to.y) * 200.0 / m);
    ry = static_cast<float>((to.x - from.x) * 200.0 / m);
}

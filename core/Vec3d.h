// Double-precision three-vectors for the computations behind Point3d and the matrices, which
// store floats but must not round between steps.
#pragma once

#include "core/Point3d.h"

#include <cmath>

namespace Halcyne::detail {

inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;
inline constexpr double kSmallestNormalFloat = 1.1754943508222875e-38;
inline constexpr double kFloatEpsilon = 1.1920929e-7;

struct Vec3d {
    double x, y, z;

    Vec3d() = default;
    constexpr Vec3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    explicit Vec3d(const Point3d& p) : x(p.GetX()), y(p.GetY()), z(p.GetZ()) {}
    Point3d ToPoint() const { return Point3d(x, y, z); }

    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

inline Vec3d operator+(const Vec3d& a, const Vec3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3d operator-(const Vec3d& a, const Vec3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3d operator*(const Vec3d& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3d Cross(const Vec3d& a, const Vec3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Norm(const Vec3d& a) { return std::sqrt(Dot(a, a)); }
inline bool IsZero(const Vec3d& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// Point3d::Normal in double: a unit vector perpendicular to p.
inline Vec3d PerpendicularOf(const Vec3d& p)
{
    Vec3d v{1, 1, 1};
    if (p.x != 0)
        v.x = -(p.y + p.z) / p.x;
    else if (p.y != 0)
        v.y = -(p.x + p.z) / p.y;
    else if (p.z != 0)
        v.z = -(p.x + p.y) / p.z;
    return v * (1.0 / Norm(v));
}

// The cross product, or the perpendicular of a when the product is exactly zero.
inline Vec3d CrossOrPerpendicular(const Vec3d& a, const Vec3d& b)
{
    const Vec3d c = Cross(a, b);
    return IsZero(c) ? PerpendicularOf(a) : c;
}

} // namespace Halcyne::detail

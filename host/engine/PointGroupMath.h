// Vector helpers of the point-group analysis: a plain 3-vector of doubles and the reflections,
// rotations and canonical directions that the symmetry searches and the orientation use.
// An axis is a vector whose length is its order: rotating by axis a turns by 2*pi/|a|.
#pragma once

#include "host/engine/Vec3.h"

#include <algorithm>
#include <cmath>

namespace PointGroup {

// The host's one 3-vector.
using Vec3 = Lodrix::Vec3;

inline constexpr double kPi = 3.14159265358979323846;

inline Vec3 VecAdd(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 VecSub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double VecDot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 VecCross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 VecScale(double s, const Vec3& v) { return {s * v.x, s * v.y, s * v.z}; }
inline Vec3 VecNegate(const Vec3& v) { return {-v.x, -v.y, -v.z}; }
inline double VecLength(const Vec3& v) { return std::sqrt(VecDot(v, v)); }
inline bool IsExactlyZero(const Vec3& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

// The zero vector has no direction: out keeps what it held and the result is false.
inline bool VecNormalize(const Vec3& v, Vec3& out)
{
    const double length = VecLength(v);
    if (length == 0.0)
        return false;
    out = VecScale(1.0 / length, v);
    return true;
}

// Each component within tol of the other's: how elements are told apart.
inline bool SameWithin(const Vec3& a, const Vec3& b, double tol)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// The sine of the angle between the lines of a and b, whichever way each points; 1 (no
// relation) when either is the zero vector.
inline double LineSine(const Vec3& a, const Vec3& b)
{
    const double lengths = VecLength(a) * VecLength(b);
    return lengths > 0.0 ? std::min(VecLength(VecCross(a, b)) / lengths, 1.0) : 1.0;
}

// The cosine of that angle, in size; 1 when either is the zero vector.
inline double LineCosine(const Vec3& a, const Vec3& b)
{
    const double lengths = VecLength(a) * VecLength(b);
    return lengths > 0.0 ? std::min(std::fabs(VecDot(a, b)) / lengths, 1.0) : 1.0;
}

// p mirrored in the plane through the origin with normal n.
inline Vec3 ReflectPoint(const Vec3& p, const Vec3& n)
{
    Vec3 unit;
    if (!VecNormalize(n, unit))
        return p;
    return VecSub(p, VecScale(2.0 * VecDot(p, unit), unit));
}

// A rotation by 2*pi/|a| about the axis vector a through the origin, prepared once so that a
// symmetry test turns every atom with the same numbers.
class AxisRotation {
public:
    explicit AxisRotation(const Vec3& axis)
    {
        const double length = VecLength(axis);
        if (length == 0.0)
            return;  // no axis: the identity
        unit_ = VecScale(1.0 / length, axis);
        const double angle = 2.0 * kPi / length;
        cosMinusOne_ = std::cos(angle) - 1.0;
        sin_ = std::sin(angle);
    }

    // The same turn from numbers already worked out for an axis of this length.
    static AxisRotation FromParts(const Vec3& unit, double cosMinusOne, double sin)
    {
        AxisRotation rotation(Vec3{});
        rotation.unit_ = unit;
        rotation.cosMinusOne_ = cosMinusOne;
        rotation.sin_ = sin;
        return rotation;
    }

    // Rodrigues: with q the part of p across the axis, p + (cos - 1) q + sin (u x q).
    Vec3 operator()(const Vec3& p) const
    {
        const Vec3 q = VecSub(p, VecScale(VecDot(p, unit_), unit_));
        return VecAdd(VecAdd(p, VecScale(cosMinusOne_, q)), VecScale(sin_, VecCross(unit_, q)));
    }

private:
    Vec3 unit_;
    double cosMinusOne_ = 0.0;
    double sin_ = 0.0;
};

inline Vec3 RotatePoint(const Vec3& p, const Vec3& axis) { return AxisRotation(axis)(p); }

// The unit vector of v, turned so that its first component above tol in size is positive;
// two candidates along one line then compare equal. The zero vector stays zero.
inline Vec3 CanonicalDirection(const Vec3& v, double tol)
{
    Vec3 unit;
    if (!VecNormalize(v, unit))
        return v;
    bool negate = false;
    if (std::fabs(unit.x) > tol)
        negate = unit.x < 0.0;
    else if (std::fabs(unit.y) > tol)
        negate = unit.y < 0.0;
    else if (std::fabs(unit.z) > tol)
        negate = unit.z < 0.0;
    return negate ? VecNegate(unit) : unit;
}

}  // namespace PointGroup

// Vec3 and Mat3: plain double 3-vectors and 3x3 matrices (row by row) for the host's
// coordinate arithmetic. Header only; no invariants beyond the values.
#pragma once

#include <array>
#include <cmath>

namespace Lodrix {

// Small value types for coordinate arithmetic, with free operators that return new values and
// leave their operands alone. A matrix acts on a column vector by taking the dot product of each
// row with it, so Row and Dot carry that product.
struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    // No range check: any index other than 0 or 1 gives z.
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(double s, const Vec3& v) { return {s * v.x, s * v.y, s * v.z}; }
inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Length(const Vec3& v) { return std::sqrt(Dot(v, v)); }

struct Mat3 {
    std::array<std::array<double, 3>, 3> m{};  // m[row][column]

    static Mat3 Identity() { return {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}}; }
    Vec3 Row(int r) const { return {m[r][0], m[r][1], m[r][2]}; }
};

inline Vec3 operator*(const Mat3& a, const Vec3& v)
{
    return {Dot(a.Row(0), v), Dot(a.Row(1), v), Dot(a.Row(2), v)};
}

// The right factor acts first: (a * b) * v equals a * (b * v) up to rounding, so the order of the
// factors matters.
inline Mat3 operator*(const Mat3& a, const Mat3& b)
{
    Mat3 c;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            c.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return c;
}

}  // namespace Lodrix

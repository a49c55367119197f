// Matrix3x3: setters, arithmetic, input/output and the numerical toolkit.
#include "core/Matrix3x3.h"

#include "core/Matrix4x4.h"
#include "core/MatrixOps.h"
#include "core/Vec3d.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace Halcyne {

Matrix3x3& Matrix3x3::FillMatrix(double x)
{
    detail::FillDiagonal(m_m, 3, x);
    return *this;
}

void Matrix3x3::Get(double* out) const
{
    std::copy(m_m, m_m + 9, out);
}

Matrix3x3& Matrix3x3::Set(const double* v)
{
    std::copy(v, v + 9, m_m);
    return *this;
}

Matrix3x3& Matrix3x3::Set(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
                          double m21, double m22)
{
    const double v[9] = {m00, m01, m02, m10, m11, m12, m20, m21, m22};
    return Set(v);
}

Matrix3x3& Matrix3x3::operator=(const Matrix4x4& m)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_m[3 * i + j] = m.Get(i, j);
    return *this;
}

Matrix3x3& Matrix3x3::operator+=(const Matrix3x3& m)
{
    detail::AddMatrices(m_m, m.m_m, 3);
    return *this;
}

Matrix3x3& Matrix3x3::operator-=(const Matrix3x3& m)
{
    detail::SubtractMatrices(m_m, m.m_m, 3);
    return *this;
}

Matrix3x3& Matrix3x3::operator*=(const Matrix3x3& m)
{
    detail::MultiplyMatrices(m_m, m.m_m, m_m, 3);
    return *this;
}

Matrix3x3& Matrix3x3::operator*=(double s)
{
    detail::ScaleMatrix(m_m, 3, s);
    return *this;
}

Matrix3x3& Matrix3x3::operator/=(double s)
{
    detail::DivideMatrix(m_m, 3, s);
    return *this;
}

Matrix3x3 operator+(const Matrix3x3& a, const Matrix3x3& b) { return Matrix3x3(a) += b; }
Matrix3x3 operator-(const Matrix3x3& a, const Matrix3x3& b) { return Matrix3x3(a) -= b; }
Matrix3x3 operator*(const Matrix3x3& a, const Matrix3x3& b) { return Matrix3x3(a) *= b; }
Matrix3x3 operator*(const Matrix3x3& m, double s) { return Matrix3x3(m) *= s; }
Matrix3x3 operator*(double s, const Matrix3x3& m) { return Matrix3x3(m) *= s; }
Matrix3x3 operator/(const Matrix3x3& m, double s) { return Matrix3x3(m) /= s; }

Point3d Matrix3x3::Transform(const Point3d& p) const
{
    const double x = p.GetX(), y = p.GetY(), z = p.GetZ();
    return Point3d(x * m_m[0] + y * m_m[3] + z * m_m[6], x * m_m[1] + y * m_m[4] + z * m_m[7],
                   x * m_m[2] + y * m_m[5] + z * m_m[8]);
}

Matrix3x3& Matrix3x3::SetScale(double sx, double sy, double sz)
{
    FillMatrix(0);
    m_m[0] = sx;
    m_m[4] = sy;
    m_m[8] = sz;
    return *this;
}

Matrix3x3& Matrix3x3::SetReflection(Axis axis)
{
    FillMatrix(1);
    if (axis >= 0 && axis <= 2)
        m_m[4 * axis] = -1;
    return *this;
}

Matrix3x3& Matrix3x3::SetRotation(Axis axis, double degrees)
{
    FillMatrix(1);
    const double rad = degrees * detail::kDegToRad;
    const double c = std::cos(rad), s = std::sin(rad);
    switch (axis) {
    case XAxis:
        return Set(1, 0, 0, 0, c, s, 0, -s, c);
    case YAxis:
        return Set(c, 0, s, 0, 1, 0, -s, 0, c);
    case ZAxis:
        return Set(c, s, 0, -s, c, 0, 0, 0, 1);
    }
    return *this;
}

Matrix3x3& Matrix3x3::SetRotation(const Point3d& axis, double degrees)
{
    const detail::Vec3d a(axis);
    const double len = detail::Norm(a);
    // A zero axis has no direction to turn about.
    if (len == 0)
        return FillMatrix(1);
    detail::AxisRotation(a.x / len, a.y / len, a.z / len, degrees, m_m);
    return *this;
}

Matrix3x3& Matrix3x3::SetRotation(const Point3d& direction)
{
    static const Point3d k(0.123456f, 0.789123f, 0.601701f);
    const Point3d v = Normalize(direction);
    const Point3d u = Normalize(v.Cross(k));
    const Point3d w = u.Cross(v);
    return Set(w.GetX(), w.GetY(), w.GetZ(), u.GetX(), u.GetY(), u.GetZ(), v.GetX(), v.GetY(), v.GetZ());
}

Matrix3x3& Matrix3x3::SetRotation(const Point3d& from, const Point3d& to)
{
    const detail::Vec3d a(from), b(to);
    const double L = detail::Norm(a) * detail::Norm(b);
    if (L == 0 || from == to)
        return FillMatrix(1);
    const detail::Vec3d axis = detail::Cross(a, b);
    const double sine = detail::Norm(axis) / L;
    const double cosine = detail::Dot(a, b) / L;
    if (sine == 0) {
        // Parallel: nothing to turn. Opposite: any perpendicular axis serves for a half turn.
        if (cosine > 0)
            return FillMatrix(1);
        const detail::Vec3d p = detail::PerpendicularOf(a);
        detail::AxisRotation(p.x, p.y, p.z, 180, m_m);
        return *this;
    }
    const double len = detail::Norm(axis);
    detail::AxisRotation(axis.x / len, axis.y / len, axis.z / len,
                         std::atan2(sine, cosine) * detail::kRadToDeg, m_m);
    return *this;
}

Matrix3x3& Matrix3x3::Transpose()
{
    detail::TransposeMatrix(m_m, 3);
    return *this;
}

Matrix3x3& Matrix3x3::Invert()
{
    detail::InvertMatrix(m_m, 3);
    return *this;
}

Matrix3x3& Matrix3x3::FractionalToCartesian(double a, double b, double c, double alpha, double beta, double gamma)
{
    const double args[6] = {a, b, c, alpha, beta, gamma};
    for (double v : args)
        if (v == 0 || !std::isfinite(v))
            return *this;
    const double ca = std::cos(alpha * detail::kDegToRad);
    const double cb = std::cos(beta * detail::kDegToRad);
    const double cg = std::cos(gamma * detail::kDegToRad);
    const double sg = std::sin(gamma * detail::kDegToRad);
    const double volume2 = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    // Angles that close no cell (or NaN) would give NaN rows.
    if (!(volume2 > 0))
        return *this;
    const double t = std::sqrt(volume2);
    return Set(a, 0, 0, b * cg, b * sg, 0, c * cb, c * (ca - cb * cg) / sg, c * t / sg);
}

Matrix3x3& Matrix3x3::FractionalToCartesian(const Point3d& lengths, const Point3d& angles)
{
    return FractionalToCartesian(lengths.GetX(), lengths.GetY(), lengths.GetZ(), angles.GetX(), angles.GetY(),
                                 angles.GetZ());
}

void Matrix3x3::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << *this;
    else
        ar >> *this;
}

void Matrix3x3::Print(std::ostream& os) const
{
    detail::PrintMatrix(os, m_m, 3);
}

void Matrix3x3::MatrixToVector(const Matrix3x3& m, int k, Point3d& p)
{
    const int j = Clamp(k - 1);
    p.SetXYZ(m.Get(0, j), m.Get(1, j), m.Get(2, j));
}

// ---- Singular value decomposition by Givens rotations ----

namespace {

struct SvdGivens {
    double c, s;
};

// c = a/r, s = b/r with r = sqrt(a^2 + b^2); the identity rotation when both are zero.
SvdGivens SvdComGiv(double a, double b)
{
    if (a == 0 && b == 0)
        return {0, 1};
    if (std::abs(b) > std::abs(a)) {
        const double t = a / b;
        const double s = 1 / std::sqrt(t * t + 1);
        return {s * t, s};
    }
    const double t = b / a;
    const double c = 1 / std::sqrt(t * t + 1);
    return {c, c * t};
}

// One pair of elements under the rotation: (a, b) becomes (c b + s a, s b - c a).
void SvdRotatePair(SvdGivens g, double& a, double& b)
{
    const double oldA = a, oldB = b;
    a = g.c * oldB + g.s * oldA;
    b = g.s * oldB - g.c * oldA;
}

// Rotates rows i and j of m and compensates in columns i and j of u (u*m unchanged).
void SvdPreGMU(Matrix3x3& m, Matrix3x3& u, SvdGivens g, int i, int j)
{
    for (int k = 0; k < 3; ++k) {
        SvdRotatePair(g, m(i, k), m(j, k));
        SvdRotatePair(g, u(k, i), u(k, j));
    }
}

// Rotates columns i and j of m and compensates in rows i and j of v (m*v unchanged).
void SvdPosGMU(Matrix3x3& m, Matrix3x3& v, SvdGivens g, int i, int j)
{
    for (int k = 0; k < 3; ++k) {
        SvdRotatePair(g, m(k, i), m(k, j));
        SvdRotatePair(g, v(i, k), v(j, k));
    }
}

// Zeroes m(j, col) by a rotation of rows i and j.
void SvdPreGiv(Matrix3x3& m, int i, int j, int col, Matrix3x3& u)
{
    if (m.Get(j, col) != 0) {
        SvdPreGMU(m, u, SvdComGiv(m.Get(j, col), m.Get(i, col)), i, j);
        m.Set(j, col, 0);
    }
}

// Zeroes m(row, j) by a rotation of columns i and j.
void SvdPosGiv(Matrix3x3& m, int i, int j, int row, Matrix3x3& v)
{
    if (m.Get(row, j) != 0) {
        SvdPosGMU(m, v, SvdComGiv(m.Get(row, j), m.Get(row, i)), i, j);
        m.Set(row, j, 0);
    }
}

// Makes the diagonal non-negative and sorts it in descending order.
void SvdDiag(Matrix3x3& u, Matrix3x3& a, Matrix3x3& v)
{
    for (int i = 0; i < 3; ++i) {
        if (a.Get(i, i) < 0) {
            a.Set(i, i, -a.Get(i, i));
            for (int k = 0; k < 3; ++k)
                v.Set(i, k, -v.Get(i, k));
        }
    }
    for (int i = 0; i < 2; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (a.Get(i, i) < a.Get(j, j)) {
                SvdPreGMU(a, u, {1, 0}, i, j);
                SvdPosGMU(a, v, {1, 0}, i, j);
            }
}

} // namespace

bool Matrix3x3::SVD(Matrix3x3& a, Matrix3x3& u, Matrix3x3& v)
{
    u.SetIdentity();
    v.SetIdentity();

    // The shift squares entries, and the square of a square leaves the double range for
    // entries beyond about 1e76 or below 1e-80: work on the matrix scaled by a power of two
    // (exact) that brings its largest entry near 1, and scale the singular values back.
    double largest = 0;
    for (double e : a.m_m) {
        if (!std::isfinite(e))
            return false;
        largest = std::max(largest, std::abs(e));
    }
    int exponent = 0;
    if (largest > 0) {
        std::frexp(largest, &exponent);
        for (double& e : a.m_m)
            e = std::ldexp(e, -exponent);
    }

    // Upper bidiagonal form: only (0,0), (0,1), (1,1), (1,2), (2,2) remain.
    SvdPreGiv(a, 0, 1, 0, u);
    SvdPreGiv(a, 0, 2, 0, u);
    SvdPreGiv(a, 1, 2, 1, u);
    SvdPreGiv(a, 1, 0, 2, u);
    SvdPosGiv(a, 1, 0, 1, v);

    // Off-diagonal elements count as zero below a few rounding errors of the matrix's size,
    // so that u*a*v reproduces the input to working precision. Each pass splits the block or
    // shrinks its off-diagonal cubically; the bound only guards against a pathological input.
    constexpr int kMaxPasses = 100;
    bool converged = false;
    double sum = 0;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        sum = 0;
        for (double e : a.m_m)
            sum += std::abs(e);
        const double tol = 4 * 2.220446049250313e-16 * sum / 9;

        if (std::abs(a.Get(0, 1)) > tol) {
            if (std::abs(a.Get(0, 0)) <= tol) {
                a.Set(0, 0, 0);
                SvdPreGiv(a, 1, 0, 1, u);
                SvdPreGiv(a, 2, 0, 2, u);
                continue;
            }
        } else {
            a.Set(0, 1, 0);
        }
        if (std::abs(a.Get(1, 2)) > tol) {
            if (std::abs(a.Get(1, 1)) <= tol) {
                a.Set(1, 1, 0);
                SvdPreGiv(a, 2, 1, 2, u);
                continue;
            }
        } else {
            a.Set(1, 2, 0);
        }

        const int lo = a.Get(0, 1) == 0 ? 1 : 0;
        const int hi = a.Get(1, 2) == 0 ? 1 : 2;
        if (lo == hi) {
            converged = true;
            break;
        }

        // Wilkinson shift from the trailing 2x2 of a^T a.
        const int g = hi - 1;
        double t = a.Get(g, g) * a.Get(g, g);
        if (hi - lo == 2)
            t += a.Get(0, 1) * a.Get(0, 1);
        const double y = a.Get(g, hi) * a.Get(g, g);
        const double w = a.Get(g, hi) * a.Get(g, hi) + a.Get(hi, hi) * a.Get(hi, hi);
        const double m = (t - w) / 2;
        const double r = std::sqrt(m * m + y * y);
        const double s = m >= 0 ? r : -r;
        double x = a.Get(lo, lo) * a.Get(lo, lo) - (m + w - s);
        double z = a.Get(lo, lo + 1) * a.Get(lo, lo);

        // Chase the bulge down the block.
        for (int k = lo; k < hi; ++k) {
            SvdPosGMU(a, v, SvdComGiv(z, x), k, k + 1);
            SvdPreGiv(a, k, k + 1, k, u);
            if (k < hi - 1) {
                x = a.Get(k, k + 1);
                z = a.Get(k, k + 2);
            }
        }
    }
    // What is left off the diagonal is rounding noise of the rotations, or, after the pass
    // bound, the unconverged remainder: a failure unless that is negligible too.
    constexpr double kNegligibleRemainder = 1e-13;
    double remainder = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j) {
                remainder = std::max(remainder, std::abs(a.Get(i, j)));
                a.Set(i, j, 0);
            }
    if (!converged)
        converged = remainder <= kNegligibleRemainder * sum;
    for (double& e : a.m_m)
        e = std::ldexp(e, exponent);
    SvdDiag(u, a, v);
    return converged;
}

void Matrix3x3::PCA(const Point3d::Array& pts, Point3d& centre, Point3d& axis1, Point3d& axis2, Point3d& axis3,
                    double& plus1, double& minus1, double& plus2, double& minus2, double& plus3, double& minus3)
{
    plus1 = minus1 = plus2 = minus2 = plus3 = minus3 = 0;
    centre = Point3d::zero;
    axis1 = Point3d::iVector;
    axis2 = Point3d::jVector;
    axis3 = Point3d::kVector;
    if (pts.empty())
        return;

    detail::Vec3d sum{0, 0, 0};
    for (const Point3d& p : pts)
        sum = sum + detail::Vec3d(p);
    const detail::Vec3d mean = sum * (1.0 / static_cast<double>(pts.size()));
    centre = mean.ToPoint();
    const detail::Vec3d c(centre);

    Matrix3x3 scatter;
    for (const Point3d& p : pts) {
        const detail::Vec3d d = detail::Vec3d(p) - c;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                scatter.m_m[3 * i + j] += d[i] * d[j];
    }
    Matrix3x3 U, V;
    SVD(scatter, U, V);
    MatrixToVector(U, 1, axis1);
    MatrixToVector(U, 2, axis2);
    MatrixToVector(U, 3, axis3);

    const detail::Vec3d axes[3] = {detail::Vec3d(axis1), detail::Vec3d(axis2), detail::Vec3d(axis3)};
    double* plus[3] = {&plus1, &plus2, &plus3};
    double* minus[3] = {&minus1, &minus2, &minus3};
    for (const Point3d& p : pts) {
        const detail::Vec3d d = detail::Vec3d(p) - c;
        for (int k = 0; k < 3; ++k) {
            const double along = detail::Dot(d, axes[k]);
            *plus[k] = std::max(*plus[k], along);
            *minus[k] = std::max(*minus[k], -along);
        }
    }
}

void Matrix3x3::BestFittingLine(const Point3d::Array& pts, Point3d& end1, Point3d& end2)
{
    Point3d centre, a1, a2, a3;
    double p1, m1, p2, m2, p3, m3;
    PCA(pts, centre, a1, a2, a3, p1, m1, p2, m2, p3, m3);
    end1 = centre + p1 * a1;
    end2 = centre - m1 * a1;
}

void Matrix3x3::BestFittingPlane(const Point3d::Array& pts, Point3d corners[4])
{
    Point3d centre, a1, a2, a3;
    double p1, m1, p2, m2, p3, m3;
    PCA(pts, centre, a1, a2, a3, p1, m1, p2, m2, p3, m3);
    corners[0] = centre + p1 * a1 + p2 * a2;
    corners[1] = centre - m1 * a1 + p2 * a2;
    corners[2] = centre - m1 * a1 - m2 * a2;
    corners[3] = centre + p1 * a1 - m2 * a2;
}

bool IsPlanar(const Point3d::Array& pts, double tolerance)
{
    if (pts.size() < 3)
        return true;
    Point3d centre, a1, a2, a3;
    double p1, m1, p2, m2, p3, m3;
    Matrix3x3::PCA(pts, centre, a1, a2, a3, p1, m1, p2, m2, p3, m3);
    return p3 <= tolerance;
}

CArchive& operator<<(CArchive& ar, const Matrix3x3& m)
{
    for (int i = 0; i < 9; ++i)
        ar << m.Get(i / 3, i % 3);
    return ar;
}

CArchive& operator>>(CArchive& ar, Matrix3x3& m)
{
    double v[9];
    for (double& e : v)
        ar >> e;
    m.Set(v);
    return ar;
}

std::istream& operator>>(std::istream& is, Matrix3x3& m)
{
    detail::ReadMatrix(is, m, 9);
    return is;
}

std::ostream& operator<<(std::ostream& os, const Matrix3x3& m)
{
    detail::WriteMatrix(os, m, 9);
    return os;
}

} // namespace Halcyne

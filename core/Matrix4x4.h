// Matrix4x4: row-major 4x4 doubles for homogeneous transforms of row vectors (x, y, z, 1)*M,
// translation in the fourth row, with division by w. The default matrix is zero.
#pragma once

#include "core/Matrix3x3.h"
#include "core/Point3d.h"

#include <iosfwd>

class CArchive;

namespace Halcyne {

class Matrix4x4 {
public:
    using IdentityTag = Matrix3x3::IdentityTag;
    using NullTag = Matrix3x3::NullTag;
    using UninitializedTag = Matrix3x3::UninitializedTag;
    static constexpr IdentityTag IdentityMatrix{};
    static constexpr NullTag NullMatrix{};
    static constexpr UninitializedTag UninitializedMatrix{};

    constexpr Matrix4x4() : m_m{} {}
    explicit Matrix4x4(IdentityTag) : m_m{} { FillMatrix(1); }
    explicit Matrix4x4(NullTag) : m_m{} {}
    explicit Matrix4x4(UninitializedTag) {}
    explicit Matrix4x4(const double* v) { Set(v); }
    Matrix4x4(Axis axis, double degrees) { SetRotation(axis, degrees); }
    Matrix4x4(const Point3d& axis, double degrees) { SetRotation(axis, degrees); }
    Matrix4x4(const Point3d& from, const Point3d& to) { SetRotation(from, to); }
    Matrix4x4(const Point3d& axis, const Point3d& centre, double degrees) { SetRotation(axis, centre, degrees); }
    Matrix4x4(double m00, double m01, double m02, double m03, double m10, double m11, double m12, double m13,
              double m20, double m21, double m22, double m23, double m30, double m31, double m32, double m33)
    {
        Set(m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
    }

    // Indices are clamped into 0..3.
    double& operator()(int i, int j) { return m_m[4 * Clamp(i) + Clamp(j)]; }
    const double& operator()(int i, int j) const { return m_m[4 * Clamp(i) + Clamp(j)]; }
    // Unchecked.
    double Get(int i, int j) const { return m_m[4 * i + j]; }
    // Stores only when both indices are in range.
    Matrix4x4& Set(int i, int j, double v)
    {
        if (static_cast<unsigned>(i) < 4u && static_cast<unsigned>(j) < 4u)
            m_m[4 * i + j] = v;
        return *this;
    }
    void Get(double* out) const;
    Matrix4x4& Set(const double* v);
    Matrix4x4& Set(double m00, double m01, double m02, double m03, double m10, double m11, double m12, double m13,
                   double m20, double m21, double m22, double m23, double m30, double m31, double m32, double m33);
    operator double*() { return m_m; }
    operator const double*() const { return m_m; }

    // The upper-left block becomes m and (3, 3) becomes 0; the rest of row and column 3 stays.
    Matrix4x4& operator=(const Matrix3x3& m);

    Matrix4x4& operator+=(const Matrix4x4& m);
    Matrix4x4& operator-=(const Matrix4x4& m);
    // this = this * m.
    Matrix4x4& operator*=(const Matrix4x4& m);
    Matrix4x4& operator*=(double s);
    // Nothing happens when s is zero.
    Matrix4x4& operator/=(double s);

    // The homogeneous product; Point3d::maximum when w is (almost) zero.
    void Transform(Point3d& p) const { p = Transform(static_cast<const Point3d&>(p)); }
    Point3d Transform(const Point3d& p) const;
    // Only the upper-left block: no translation, no division.
    void Rotate(Point3d& p) const { p = Rotate(static_cast<const Point3d&>(p)); }
    Point3d Rotate(const Point3d& p) const;

    Matrix4x4& SetIdentity() { return FillMatrix(1); }
    Matrix4x4& SetNull() { return FillMatrix(0); }
    Matrix4x4& SetScale(double s) { return SetScale(s, s, s); }
    Matrix4x4& SetScale(double sx, double sy, double sz);
    Matrix4x4& SetScale(const Point3d& s) { return SetScale(s.GetX(), s.GetY(), s.GetZ()); }
    Matrix4x4& SetReflection(Axis axis);
    // The rotations of Matrix3x3 in the upper-left block, 1 at (3, 3), zeros elsewhere.
    Matrix4x4& SetRotation(Axis axis, double degrees);
    Matrix4x4& SetRotation(const Point3d& axis, double degrees);
    Matrix4x4& SetRotation(const Point3d& direction);
    Matrix4x4& SetRotation(const Point3d& from, const Point3d& to);
    // Rotation about the line through centre along axis.
    Matrix4x4& SetRotation(const Point3d& axis, const Point3d& centre, double degrees);
    Matrix4x4& SetTranslation(double x, double y, double z);
    Matrix4x4& SetTranslation(const Point3d& t) { return SetTranslation(t.GetX(), t.GetY(), t.GetZ()); }
    Point3d GetTranslation() const { return Point3d(m_m[12], m_m[13], m_m[14]); }
    void GetTranslation(Point3d& t) const { t = GetTranslation(); }

    Matrix4x4& Transpose();
    // A singular matrix (an exactly zero pivot) is left unchanged.
    Matrix4x4& Invert();
    // The cell matrix of Matrix3x3 in the upper-left block of an identity.
    Matrix4x4& FractionalToCartesian(double a, double b, double c, double alpha, double beta, double gamma);
    Matrix4x4& FractionalToCartesian(const Point3d& lengths, const Point3d& angles);

    // Sixteen doubles, row-major.
    void Serialize(CArchive& ar);
    void Print(std::ostream& os) const;

private:
    static int Clamp(int i) { return i < 0 ? 0 : (i > 3 ? 3 : i); }
    Matrix4x4& FillMatrix(double x);
    Matrix4x4& SetBlock(const Matrix3x3& m);

    double m_m[16];
};

Matrix4x4 operator+(const Matrix4x4& a, const Matrix4x4& b);
Matrix4x4 operator-(const Matrix4x4& a, const Matrix4x4& b);
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Matrix4x4 operator*(const Matrix4x4& m, double s);
Matrix4x4 operator*(double s, const Matrix4x4& m);
// A copy when s is zero.
Matrix4x4 operator/(const Matrix4x4& m, double s);
inline Point3d operator*(const Point3d& p, const Matrix4x4& m) { return m.Transform(p); }

CArchive& operator<<(CArchive& ar, const Matrix4x4& m);
CArchive& operator>>(CArchive& ar, Matrix4x4& m);
// Sixteen doubles; the matrix changes only when all were read.
std::istream& operator>>(std::istream& is, Matrix4x4& m);
std::ostream& operator<<(std::ostream& os, const Matrix4x4& m);

} // namespace Halcyne

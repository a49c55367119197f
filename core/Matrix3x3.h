// Matrix3x3: row-major 3x3 doubles. Points are row vectors transformed as p*M; angles are in
// degrees; the default matrix is zero. Also a small toolkit: SVD, principal axes, best-fitting
// line and plane, planarity.
#pragma once

#include "core/Point3d.h"

#include <iosfwd>

class CArchive;

namespace Halcyne {

class Matrix4x4;

// The coordinate axes.
enum Axis : int { XAxis = 0, YAxis = 1, ZAxis = 2 };

class Matrix3x3 {
public:
    struct IdentityTag {};
    struct NullTag {};
    struct UninitializedTag {};
    static constexpr IdentityTag IdentityMatrix{};
    static constexpr NullTag NullMatrix{};
    static constexpr UninitializedTag UninitializedMatrix{};

    constexpr Matrix3x3() : m_m{} {}
    explicit Matrix3x3(IdentityTag) : m_m{} { FillMatrix(1); }
    explicit Matrix3x3(NullTag) : m_m{} {}
    explicit Matrix3x3(UninitializedTag) {}
    explicit Matrix3x3(const double* v) { Set(v); }
    Matrix3x3(Axis axis, double degrees) { SetRotation(axis, degrees); }
    Matrix3x3(const Point3d& axis, double degrees) { SetRotation(axis, degrees); }
    Matrix3x3(const Point3d& from, const Point3d& to) { SetRotation(from, to); }
    Matrix3x3(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
              double m22)
    {
        Set(m00, m01, m02, m10, m11, m12, m20, m21, m22);
    }

    // Indices are clamped into 0..2.
    double& operator()(int i, int j) { return m_m[3 * Clamp(i) + Clamp(j)]; }
    const double& operator()(int i, int j) const { return m_m[3 * Clamp(i) + Clamp(j)]; }
    // Unchecked.
    double Get(int i, int j) const { return m_m[3 * i + j]; }
    // Stores only when both indices are in range.
    Matrix3x3& Set(int i, int j, double v)
    {
        if (static_cast<unsigned>(i) < 3u && static_cast<unsigned>(j) < 3u)
            m_m[3 * i + j] = v;
        return *this;
    }
    void Get(double* out) const;
    Matrix3x3& Set(const double* v);
    Matrix3x3& Set(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                   double m22);
    operator double*() { return m_m; }
    operator const double*() const { return m_m; }

    // The upper-left block.
    Matrix3x3& operator=(const Matrix4x4& m);

    Matrix3x3& operator+=(const Matrix3x3& m);
    Matrix3x3& operator-=(const Matrix3x3& m);
    // this = this * m.
    Matrix3x3& operator*=(const Matrix3x3& m);
    Matrix3x3& operator*=(double s);
    // Nothing happens when s is zero.
    Matrix3x3& operator/=(double s);

    // p = p*M in place; the const forms return p*M.
    void Transform(Point3d& p) const { p = Transform(static_cast<const Point3d&>(p)); }
    Point3d Transform(const Point3d& p) const;
    void Rotate(Point3d& p) const { Transform(p); }
    Point3d Rotate(const Point3d& p) const { return Transform(p); }

    Matrix3x3& SetIdentity() { return FillMatrix(1); }
    Matrix3x3& SetNull() { return FillMatrix(0); }
    Matrix3x3& SetScale(double s) { return FillMatrix(s); }
    Matrix3x3& SetScale(double sx, double sy, double sz);
    Matrix3x3& SetScale(const Point3d& s) { return SetScale(s.GetX(), s.GetY(), s.GetZ()); }
    // The identity with -1 at (axis, axis).
    Matrix3x3& SetReflection(Axis axis);
    // Axis 0 and 2 turn counter-clockwise, Axis 1 the other way; other values give the identity.
    Matrix3x3& SetRotation(Axis axis, double degrees);
    // Right-handed turn about the axis direction.
    Matrix3x3& SetRotation(const Point3d& axis, double degrees);
    // A frame that turns the z axis onto the direction.
    Matrix3x3& SetRotation(const Point3d& direction);
    // The turn of direction `from` onto direction `to`: the identity for parallel directions
    // or a zero vector, a half turn about a perpendicular axis for opposite ones.
    Matrix3x3& SetRotation(const Point3d& from, const Point3d& to);

    Matrix3x3& Transpose();
    // A singular matrix (an exactly zero pivot) is left unchanged.
    Matrix3x3& Invert();
    // The cell matrix (a along x, b in the xy plane), angles in degrees. A zero argument or
    // an impossible cell leaves the matrix unchanged.
    Matrix3x3& FractionalToCartesian(double a, double b, double c, double alpha, double beta, double gamma);
    Matrix3x3& FractionalToCartesian(const Point3d& lengths, const Point3d& angles);

    // Nine doubles, row-major.
    void Serialize(CArchive& ar);
    // Fixed-point rows, each element in a field of 10.
    void Print(std::ostream& os) const;

    // a = u * s * v on entry; on return a holds s: non-negative, descending on the diagonal.
    // False when an entry is not finite (a is left alone) or when the iteration stopped at its
    // pass bound with a remainder that is not negligible.
    static bool SVD(Matrix3x3& a, Matrix3x3& u, Matrix3x3& v);
    // Centroid, principal axes (largest spread first) and the extents along each axis on
    // both sides of the centroid. centre is overwritten.
    static void PCA(const Point3d::Array& pts, Point3d& centre, Point3d& axis1, Point3d& axis2, Point3d& axis3,
                    double& plus1, double& minus1, double& plus2, double& minus2, double& plus3, double& minus3);
    static void BestFittingLine(const Point3d::Array& pts, Point3d& end1, Point3d& end2);
    static void BestFittingPlane(const Point3d::Array& pts, Point3d corners[4]);
    // p = column k - 1 of m.
    static void MatrixToVector(const Matrix3x3& m, int k, Point3d& p);

private:
    static int Clamp(int i) { return i < 0 ? 0 : (i > 2 ? 2 : i); }
    Matrix3x3& FillMatrix(double x);

    double m_m[9];
};

Matrix3x3 operator+(const Matrix3x3& a, const Matrix3x3& b);
Matrix3x3 operator-(const Matrix3x3& a, const Matrix3x3& b);
Matrix3x3 operator*(const Matrix3x3& a, const Matrix3x3& b);
Matrix3x3 operator*(const Matrix3x3& m, double s);
Matrix3x3 operator*(double s, const Matrix3x3& m);
// A copy when s is zero.
Matrix3x3 operator/(const Matrix3x3& m, double s);
inline Point3d operator*(const Point3d& p, const Matrix3x3& m) { return m.Transform(p); }

// True for fewer than three points, else when no point lies further than tolerance on the
// positive side of the least-spread axis.
bool IsPlanar(const Point3d::Array& pts, double tolerance);

CArchive& operator<<(CArchive& ar, const Matrix3x3& m);
CArchive& operator>>(CArchive& ar, Matrix3x3& m);
// Nine doubles; the matrix changes only when all were read.
std::istream& operator>>(std::istream& is, Matrix3x3& m);
std::ostream& operator<<(std::ostream& os, const Matrix3x3& m);

} // namespace Halcyne

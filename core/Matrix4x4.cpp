// Matrix4x4: homogeneous transforms, setters, arithmetic and input/output.
#include "core/Matrix4x4.h"

#include "core/MatrixOps.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace Halcyne {

// Implements a transform held as sixteen flat doubles, with element (i, j) at 4 * i + j and the
// translation at 12 to 14. Rotations and cell matrices are computed by Matrix3x3 and pass through
// SetBlock, which embeds them and resets the fourth row and column. Arithmetic, inversion and text
// output go to the shared detail routines with size 4. Transform uses the whole matrix and divides
// by w, while Rotate reads just the upper-left block.
Matrix4x4& Matrix4x4::FillMatrix(double x)
{
    detail::FillDiagonal(m_m, 4, x);
    return *this;
}

void Matrix4x4::Get(double* out) const
{
    std::copy(m_m, m_m + 16, out);
}

Matrix4x4& Matrix4x4::Set(const double* v)
{
    std::copy(v, v + 16, m_m);
    return *this;
}

Matrix4x4& Matrix4x4::Set(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
                          double m13, double m20, double m21, double m22, double m23, double m30, double m31,
                          double m32, double m33)
{
    const double v[16] = {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33};
    return Set(v);
}

Matrix4x4& Matrix4x4::operator=(const Matrix3x3& m)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_m[4 * i + j] = m.Get(i, j);
    // With 0 here and zeros in the rest of the fourth column, w is 0 and Transform returns
    // Point3d::maximum; SetBlock therefore writes 1 afterwards.
    m_m[15] = 0;
    return *this;
}

Matrix4x4& Matrix4x4::SetBlock(const Matrix3x3& m)
{
    // The assignment below skips elements 3, 7, 11 and 12 to 14, so an old translation would
    // survive without this clearing.
    FillMatrix(0);
    *this = m;
    m_m[15] = 1;
    return *this;
}

Matrix4x4& Matrix4x4::operator+=(const Matrix4x4& m)
{
    detail::AddMatrices(m_m, m.m_m, 4);
    return *this;
}

Matrix4x4& Matrix4x4::operator-=(const Matrix4x4& m)
{
    detail::SubtractMatrices(m_m, m.m_m, 4);
    return *this;
}

Matrix4x4& Matrix4x4::operator*=(const Matrix4x4& m)
{
    // The left operand is also the output, which works because MultiplyMatrices collects the
    // product in its own buffer before writing.
    detail::MultiplyMatrices(m_m, m.m_m, m_m, 4);
    return *this;
}

Matrix4x4& Matrix4x4::operator*=(double s)
{
    // Element (3, 3) is scaled too, so numerators and w grow alike and Transform gives the same
    // point, rounding aside, while w stays above its threshold. SetScale is the call that resizes
    // points.
    detail::ScaleMatrix(m_m, 4, s);
    return *this;
}

Matrix4x4& Matrix4x4::operator/=(double s)
{
    detail::DivideMatrix(m_m, 4, s);
    return *this;
}

Matrix4x4 operator+(const Matrix4x4& a, const Matrix4x4& b) { return Matrix4x4(a) += b; }
Matrix4x4 operator-(const Matrix4x4& a, const Matrix4x4& b) { return Matrix4x4(a) -= b; }
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) { return Matrix4x4(a) *= b; }
Matrix4x4 operator*(const Matrix4x4& m, double s) { return Matrix4x4(m) *= s; }
Matrix4x4 operator*(double s, const Matrix4x4& m) { return Matrix4x4(m) *= s; }
Matrix4x4 operator/(const Matrix4x4& m, double s) { return Matrix4x4(m) /= s; }

Point3d Matrix4x4::Transform(const Point3d& p) const
{
    const double x = p.GetX(), y = p.GetY(), z = p.GetZ();
    const double w = x * m_m[3] + y * m_m[7] + z * m_m[11] + m_m[15];
    // The test uses the magnitude, so a negative w still divides. Take an identity with
    // translation (10, 0, 0) and the point (1, 2, 3): w is 1 and the result (11, 2, 3). With 2 at
    // (3, 3), w is 2 and the result (5.5, 1, 1.5).
    if (std::abs(w) <= 2.220446e-16)
        return Point3d::maximum;
    return Point3d((x * m_m[0] + y * m_m[4] + z * m_m[8] + m_m[12]) / w,
                   (x * m_m[1] + y * m_m[5] + z * m_m[9] + m_m[13]) / w,
                   (x * m_m[2] + y * m_m[6] + z * m_m[10] + m_m[14]) / w);
}

Point3d Matrix4x4::Rotate(const Point3d& p) const
{
    const double x = p.GetX(), y = p.GetY(), z = p.GetZ();
    // When the fourth column is 0, 0, 0, 1, this maps the difference of two points to the
    // difference of their transformed points, since the translation cancels.
    return Point3d(x * m_m[0] + y * m_m[4] + z * m_m[8], x * m_m[1] + y * m_m[5] + z * m_m[9],
                   x * m_m[2] + y * m_m[6] + z * m_m[10]);
}

Matrix4x4& Matrix4x4::SetScale(double sx, double sy, double sz)
{
    FillMatrix(0);
    m_m[0] = sx;
    m_m[5] = sy;
    m_m[10] = sz;
    m_m[15] = 1;
    return *this;
}

Matrix4x4& Matrix4x4::SetReflection(Axis axis)
{
    FillMatrix(1);
    // The diagonal lies 5 apart: 0, 5, 10. A value outside the three axes leaves the identity.
    if (axis >= 0 && axis <= 2)
        m_m[5 * axis] = -1;
    return *this;
}

Matrix4x4& Matrix4x4::SetRotation(Axis axis, double degrees)
{
    return SetBlock(Matrix3x3(axis, degrees));
}

Matrix4x4& Matrix4x4::SetRotation(const Point3d& axis, double degrees)
{
    return SetBlock(Matrix3x3(axis, degrees));
}

Matrix4x4& Matrix4x4::SetRotation(const Point3d& direction)
{
    Matrix3x3 frame;
    frame.SetRotation(direction);
    return SetBlock(frame);
}

Matrix4x4& Matrix4x4::SetRotation(const Point3d& from, const Point3d& to)
{
    return SetBlock(Matrix3x3(from, to));
}

Matrix4x4& Matrix4x4::SetRotation(const Point3d& axis, const Point3d& centre, double degrees)
{
    const Matrix3x3 R(axis, degrees);
    // Has to come before the loop, because it zeroes the fourth row that the loop fills.
    SetBlock(R);
    const double x = centre.GetX(), y = centre.GetY(), z = centre.GetZ();
    // The translation is centre - centre*R, so that centre maps onto itself. For a half turn about
    // z with centre (1, 0, 0), centre*R is (-1, 0, 0) and the translation (2, 0, 0), which brings
    // the centre back to x = -1 + 2 = 1.
    for (int j = 0; j < 3; ++j)
        m_m[12 + j] = centre[j] - (x * R.Get(0, j) + y * R.Get(1, j) + z * R.Get(2, j));
    return *this;
}

Matrix4x4& Matrix4x4::SetTranslation(double x, double y, double z)
{
    FillMatrix(1);
    m_m[12] = x;
    m_m[13] = y;
    m_m[14] = z;
    return *this;
}

Matrix4x4& Matrix4x4::Transpose()
{
    // This moves a translation into the fourth column, where Transform reads it as weights for w.
    detail::TransposeMatrix(m_m, 4);
    return *this;
}

Matrix4x4& Matrix4x4::Invert()
{
    detail::InvertMatrix(m_m, 4);
    return *this;
}

Matrix4x4& Matrix4x4::FractionalToCartesian(double a, double b, double c, double alpha, double beta, double gamma)
{
    // The zero start is needed by the test below: with arbitrary contents a refused cell could
    // pass as a valid one. On refusal this matrix keeps its old values.
    Matrix3x3 cell(Matrix3x3::NullMatrix);
    cell.FractionalToCartesian(a, b, c, alpha, beta, gamma);
    // The 3x3 form signals a refused cell by leaving the zero matrix as it was.
    if (cell.Get(0, 0) == 0)
        return *this;
    return SetBlock(cell);
}

Matrix4x4& Matrix4x4::FractionalToCartesian(const Point3d& lengths, const Point3d& angles)
{
    return FractionalToCartesian(lengths.GetX(), lengths.GetY(), lengths.GetZ(), angles.GetX(), angles.GetY(),
                                 angles.GetZ());
}

void Matrix4x4::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << *this;
    else
        ar >> *this;
}

void Matrix4x4::Print(std::ostream& os) const
{
    detail::PrintMatrix(os, m_m, 4);
}

CArchive& operator<<(CArchive& ar, const Matrix4x4& m)
{
    for (int i = 0; i < 16; ++i)
        ar << m.Get(i / 4, i % 4);
    return ar;
}

CArchive& operator>>(CArchive& ar, Matrix4x4& m)
{
    // Reading into a local array first means m keeps its old values if an extraction throws.
    double v[16];
    for (double& e : v)
        ar >> e;
    m.Set(v);
    return ar;
}

std::istream& operator>>(std::istream& is, Matrix4x4& m)
{
    detail::ReadMatrix(is, m, 16);
    return is;
}

std::ostream& operator<<(std::ostream& os, const Matrix4x4& m)
{
    detail::WriteMatrix(os, m, 16);
    return os;
}

} // namespace Halcyne

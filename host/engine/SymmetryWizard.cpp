// Matrices and texts of the symmetry-operation wizard (see SymmetryWizard.h).
#include "host/engine/SymmetryWizard.h"

#include "host/engine/NumberText.h"
#include "host/engine/UnitCell.h"

#include <cmath>

namespace Lodrix {

namespace {

// Computes the 3x3 matrix of a typical or custom symmetry operation and formats it for the nine
// rotation boxes. Typed values pass through Number, directions through UnitVector, and the result
// feeds ReflectionMatrix or RotationMatrix. A direction without usable length yields nullopt,
// which travels unchanged up to the caller; ZeroVectorMessage holds the text for a zero direction.
std::optional<Vec3> UnitVector(const Vec3& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negation so that NaN is refused as well. Very large components can overflow to
    // an infinite length, which would scale the vector to zero.
    if (!(length > 0.0) || !std::isfinite(length))
        return std::nullopt;
    return (1.0 / length) * v;
}

// Does not refuse a box: a result that is infinite or NaN counts as 0, so the matrices get finite
// input.
double Number(const std::string& text)
{
    const double v = ParseLeadingDouble(text);
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace

// Both languages list the operations in the same order, so a list index means the same operation
// in either.
std::vector<std::string> TypicalOperationNames(Language language)
{
    if (language == Language::English)
        return {"Identity Operation",     "Invertion",             "Rotation along x-axis",  "Rotation along y-axis",
                "Rotation along z-axis",  "Reflection on xy-plane", "Reflection on yz-plane", "Reflection on xz-plane"};
    return {"不动操作", "反演操作", "绕x轴旋转", "绕y轴旋转", "绕z轴旋转", "以xy面反映", "以yz面反映", "以xz面反映"};
}

std::vector<std::string> CustomOperationNames(Language language)
{
    if (language == Language::English)
        return {"Identity Operation", "Invertion", "Reflection", "Rotation"};
    return {"不动操作", "反演操作", "反映操作", "旋转操作"};
}

WizardTexts EnglishWizardTexts()
{
    // The strings are matched by position, so their order here has to follow the members of
    // WizardTexts.
    return {"Symmetry Operation Matrix Wizard", "Typical symmetry operations:", "Custom symmetry operations:",
            "Rotation axis:", "Angle (Clockwise):", "Orientation of the mirror or axis:", "OK", "Cancel"};
}

std::optional<Mat3> ReflectionMatrix(const Vec3& normal)
{
    const std::optional<Vec3> n = UnitVector(normal);
    if (!n)
        return std::nullopt;
    Mat3 m = Mat3::Identity();
    // Subtracts twice the product of the unit normal with itself from the identity. For the normal
    // (0, 0, 2) the unit vector is (0, 0, 1), so only m[2][2] changes, from 1 to -1. For (1, 1, 0)
    // the upper left block becomes 0, -1 and -1, 0.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.m[i][j] -= 2.0 * (*n)[i] * (*n)[j];
    return m;
}

std::optional<Mat3> RotationMatrix(const Vec3& axis, double degrees)
{
    const std::optional<Vec3> u = UnitVector(axis);
    if (!u)
        return std::nullopt;
    const double theta = degrees * kDegreesToRadians;
    const double c = std::cos(theta), s = std::sin(theta), t = 1.0 - c;
    const double x = u->x, y = u->y, z = u->z;
    // The axis-angle formula, which holds only for an axis of length 1, hence UnitVector above.
    // For the z axis and 90 degrees, c is 0, s is 1 and t is 1 up to rounding, giving the rows (0,
    // -1, 0), (1, 0, 0) and (0, 0, 1).
    Mat3 m;
    m.m[0] = {t * x * x + c, t * x * y - s * z, t * x * z + s * y};
    m.m[1] = {t * x * y + s * z, t * y * y + c, t * y * z - s * x};
    m.m[2] = {t * x * z - s * y, t * y * z + s * x, t * z * z + c};
    return m;
}

std::optional<Mat3> TypicalOperationMatrix(TypicalOperation operation, const std::string& angle)
{
    // Read for each operation, but only the three rotations use it.
    const double degrees = Number(angle);
    switch (operation) {
    case TypicalOperation::Identity:
        return Mat3::Identity();
    case TypicalOperation::Inversion:
        return Mat3{{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}};
    case TypicalOperation::RotationX:
        return RotationMatrix({1, 0, 0}, degrees);
    case TypicalOperation::RotationY:
        return RotationMatrix({0, 1, 0}, degrees);
    case TypicalOperation::RotationZ:
        return RotationMatrix({0, 0, 1}, degrees);
    // A mirror plane is passed as its normal, so the xy plane becomes the z axis.
    case TypicalOperation::ReflectionXY:
        return ReflectionMatrix({0, 0, 1});
    case TypicalOperation::ReflectionYZ:
        return ReflectionMatrix({1, 0, 0});
    case TypicalOperation::ReflectionXZ:
        return ReflectionMatrix({0, 1, 0});
    }
    // Reached only with a value outside the enumeration; the fixed axes above have length 1 and
    // are not refused.
    return std::nullopt;
}

std::optional<Mat3> CustomOperationMatrix(CustomOperation operation, const std::string& angle, const std::string& x,
                                          const std::string& y, const std::string& z)
{
    // Identity and inversion ignore the vector, so a zero vector matters only for a reflection or
    // rotation.
    const Vec3 vector{Number(x), Number(y), Number(z)};
    switch (operation) {
    case CustomOperation::Identity:
        return Mat3::Identity();
    case CustomOperation::Inversion:
        return Mat3{{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}};
    case CustomOperation::Reflection:
        return ReflectionMatrix(vector);
    case CustomOperation::Rotation:
        return RotationMatrix(vector, Number(angle));
    }
    return std::nullopt;
}

std::array<std::string, 9> WizardBoxTexts(const Mat3& matrix)
{
    std::array<std::string, 9> texts;
    // Row by row, the order of OperationBoxes::rotation: text 5 is row 1, column 2.
    for (int i = 0; i < 9; ++i)
        texts[static_cast<std::size_t>(i)] = FormatFixed(matrix.m[i / 3][i % 3], 16);
    return texts;
}

HostMessage ZeroVectorMessage()
{
    return {"Error: The orientation of the mirror or axis must not be the zero vector.",
            "错误：镜面或旋转轴的方向不能是零向量！"};
}

}  // namespace Lodrix

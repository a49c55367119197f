// One symmetry operator: its matrix and text.
#include "datamodel/structure/SymmetryOp.h"

#include "core/Matrix3x3.h"
#include "core/Point3d.h"

namespace Halcyne {

SymmetryOp& SymmetryOp::operator=(const SymmetryOp& other)
{
    m_name = other.m_name;
    m_matrix = other.m_matrix;
    return *this;
}

void SymmetryOp::SetMatrix(const float values[16])
{
    // The matrix takes doubles, so the 16 values are widened first; their order stays as the
    // caller gave it.
    double widened[16];
    for (int k = 0; k < 16; ++k) widened[k] = values[k];
    m_matrix.Set(widened);
}

void SymmetryOp::SetMatrix(const Matrix4x4& matrix)
{
    m_matrix = matrix;
}

// Splits the operator: the 3x3 part goes to rotation and the shift is fetched separately.
void SymmetryOp::GetMatrix(Matrix3x3& rotation, Point3d& translation) const
{
    rotation = m_matrix;
    translation = m_matrix.GetTranslation();
}

void SymmetryOp::GetMatrix(Matrix4x4& matrix) const
{
    matrix = m_matrix;
}

void SymmetryOp::SetName(const std::string& name)
{
    m_name = name;
}

std::string SymmetryOp::GetName() const
{
    return m_name;
}

void SymmetryOp::Transform(const Point3d& in, Point3d& out) const
{
    out = m_matrix.Transform(in);
}

// The description consists of the name alone. Without it the text is empty, and the matrix is not
// described in either case.
std::string SymmetryOp::GetDescription(bool withName) const
{
    return withName ? m_name : std::string();
}

}  // namespace Halcyne

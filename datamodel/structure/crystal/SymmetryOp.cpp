// One symmetry operator: its matrix and text.
#include "datamodel/structure/crystal/SymmetryOp.h"

#include "core/Matrix3x3.h"
#include "core/Point3d.h"
#include "datamodel/object/PropertyList.h"
#include "platform/Archive.h"

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(SymmetryOp, Base)

SymmetryOp::SymmetryOp(const SymmetryOp& other) : Base(other), m_matrix(other.m_matrix), m_name(other.m_name) {}

void SymmetryOp::Serialize(CArchive& ar)
{
    Base::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_name << m_matrix;
        return;
    }
    // Both values are read before either member is set, in the order in which they were written:
    // name, then matrix.
    std::string name;
    Matrix4x4 matrix;
    ar >> name >> matrix;
    m_name = name;
    m_matrix = matrix;
}

// 16 doubles: a shorter block cannot hold a matrix and is left alone rather than read past its end.
const PropertyList<SymmetryOp> SymmetryOp::kProperties{NameMatch::IgnoreCase, {
    Field<&SymmetryOp::m_name>("SymmetryOp Op Name"),
    Block("SymmetryOp Matrix", [](const SymmetryOp& op, CArchive& ar) { ar << op.m_matrix; },
          [](SymmetryOp& op, CArchive& ar) {
              Matrix4x4 matrix;
              if (ar.BytesLeft() < 16 * sizeof(double))
                  return;
              ar >> matrix;
              op.m_matrix = matrix;
          }),
}};

void SymmetryOp::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Base::GetSetObjectProperties(archive); });
}

SymmetryOp& SymmetryOp::operator=(const SymmetryOp& other)
{
    // Only the text and matrix are taken over; nothing is assigned to the Base part.
    // Symmetry::ReplaceSymmetryOp relies on this to change an operator in place.
    m_name = other.m_name;
    m_matrix = other.m_matrix;
    return *this;
}

// Widening adds no precision: one third passed as a float stays about 0.33333334. Values that need
// full double precision go through the Matrix4x4 overload, as Symmetry::LoadOperators does.
void SymmetryOp::SetMatrix(const float values[16])
{
    double widened[16];
    for (int k = 0; k < 16; ++k) widened[k] = values[k];
    m_matrix.Set(widened);
}

void SymmetryOp::SetMatrix(const Matrix4x4& matrix)
{
    m_matrix = matrix;
}

void SymmetryOp::GetMatrix(Matrix3x3& rotation, Point3d& translation) const
{
    // The block keeps the row-vector layout, so the rotation comes out transposed against the
    // usual column form.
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

// The result is not brought back into the cell: "x,y+1/2,z" takes y = 0.7 to 1.2.
void SymmetryOp::Transform(const Point3d& in, Point3d& out) const
{
    out = m_matrix.Transform(in);
}

std::string SymmetryOp::GetDescription(bool withName) const
{
    return withName ? m_name : std::string();
}

}  // namespace Halcyne

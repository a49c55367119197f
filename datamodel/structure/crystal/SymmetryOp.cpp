// One symmetry operator: its matrix and text.
#include "datamodel/structure/crystal/SymmetryOp.h"

#include "core/Matrix3x3.h"
#include "core/Point3d.h"
#include "datamodel/object/ObjectStore.h"
#include "datamodel/object/TextCompare.h"
#include "platform/Archive.h"

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(SymmetryOp, Base)

namespace {
const char* const kSymmetryOpNameKey = "SymmetryOp Op Name";
const char* const kSymmetryOpMatrixKey = "SymmetryOp Matrix";
// 16 doubles: a shorter block cannot hold a matrix.
constexpr int kSymmetryOpMatrixBytes = 128;
} // namespace

SymmetryOp::SymmetryOp(const SymmetryOp& other) : Base(other), m_matrix(other.m_matrix), m_name(other.m_name) {}

void SymmetryOp::Serialize(CArchive& ar)
{
    Base::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_name << m_matrix;
        return;
    }
    std::string name;
    Matrix4x4 matrix;
    ar >> name >> matrix;
    m_name = name;
    m_matrix = matrix;
}

void SymmetryOp::GetSetObjectProperties(PropertyArchive& archive)
{
    const PropertyArchive::MethodType method = archive.GetMethodType();
    if (method == PropertyArchive::LoadProperty) {
        const std::string& name = archive.GetPropertyName();
        if (EqualsNoCase(name, kSymmetryOpNameKey)) {
            archive.GetValue(m_name);
        } else if (EqualsNoCase(name, kSymmetryOpMatrixKey)) {
            const auto* block = archive.GetPropertyAs<PropertyStorageArchive>();
            // A short block is left alone rather than read past its end.
            if (block != nullptr && block->GetLength() >= kSymmetryOpMatrixBytes)
                ReadBlock(archive, [this](CArchive& ar) {
                    Matrix4x4 matrix;
                    ar >> matrix;
                    m_matrix = matrix;
                });
        } else {
            Base::GetSetObjectProperties(archive);
        }
        return;
    }
    Base::GetSetObjectProperties(archive);
    const std::string cls = GetClassHierarchyName();
    switch (method) {
    case PropertyArchive::StoreProperties:
        StoreProperty(archive, cls, kSymmetryOpNameKey, PropertyStorageString(m_name));
        StoreProperty(archive, cls, kSymmetryOpMatrixKey,
                      PropertyStorageArchive(MakeBlock([this](CArchive& ar) { ar << m_matrix; })));
        break;
    case PropertyArchive::CountProperties:
        archive.IncrementNumberOfProperties();
        archive.IncrementNumberOfProperties();
        break;
    default:
        break;
    }
}

SymmetryOp& SymmetryOp::operator=(const SymmetryOp& other)
{
    m_name = other.m_name;
    m_matrix = other.m_matrix;
    return *this;
}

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

std::string SymmetryOp::GetDescription(bool withName) const
{
    return withName ? m_name : std::string();
}

}  // namespace Halcyne

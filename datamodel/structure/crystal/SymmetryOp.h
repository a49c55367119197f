// One symmetry operator of a space group: a text such as "-x,y+1/2,-z+1/2" and a 4x4 matrix in
// the row-vector layout of Matrix4x4 (rotation transposed in the upper-left block, translation
// in row 3), mapping a fractional point p to R p + t.
#pragma once

#include "core/Matrix4x4.h"
#include "datamodel/object/Base.h"
#include "datamodel/object/ClassRegistration.h"

#include <string>

namespace Halcyne {

class Matrix3x3;
class Point3d;
template <class C>
class PropertyList;

class SymmetryOp : public Base {
    HALCYNE_DECLARE_CLASS(SymmetryOp)

    SymmetryOp() = default;
    SymmetryOp(const SymmetryOp& other);
    SymmetryOp& operator=(const SymmetryOp& other);
    ~SymmetryOp() override = default;

    // Old documents: the name, then the 16 doubles of the matrix.
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    // Sixteen values in element order ([0][0], [0][1], ... [3][3]).
    virtual void SetMatrix(const float values[16]);
    virtual void SetMatrix(const Matrix4x4& matrix);
    // The upper-left 3x3 block and the fourth row.
    virtual void GetMatrix(Matrix3x3& rotation, Point3d& translation) const;
    virtual void GetMatrix(Matrix4x4& matrix) const;
    virtual void SetName(const std::string& name);
    virtual std::string GetName() const;
    // out = in transformed by the matrix (homogeneous, Matrix4x4::Transform).
    virtual void Transform(const Point3d& in, Point3d& out) const;
    // The name when withName is set, else an empty text.
    virtual std::string GetDescription(bool withName) const;

private:
    static const PropertyList<SymmetryOp> kProperties;

    Matrix4x4 m_matrix;  // zero in a new operator
    std::string m_name;
};

}  // namespace Halcyne

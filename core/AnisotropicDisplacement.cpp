// The tensors of AnisotropicDisplacement as symmetric matrices.
#include "core/AnisotropicDisplacement.h"

#include "core/Matrix3x3.h"

namespace Halcyne {

namespace {
Matrix3x3 SymmetricFromSixComponents(const float* v)
{
    return Matrix3x3(v[0], v[3], v[4], v[3], v[1], v[5], v[4], v[5], v[2]);
}
} // namespace

Matrix3x3 AnisotropicDisplacement::GetMatrix() const
{
    return SymmetricFromSixComponents(m_u);
}

Matrix3x3 AnisotropicDisplacement::GetUncertaintyMatrix() const
{
    return SymmetricFromSixComponents(m_sigu);
}

} // namespace Halcyne

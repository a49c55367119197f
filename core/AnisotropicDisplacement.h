// AnisotropicDisplacement: the six-component displacement tensor of a crystallographic atom
// and its six standard uncertainties, all floats.
#pragma once

namespace Halcyne {

class Matrix3x3;

class AnisotropicDisplacement {
public:
    // U11 = U22 = U33 = 1, everything else 0.
    AnisotropicDisplacement() = default;
    AnisotropicDisplacement(float u11, float u22, float u33, float u12, float u13, float u23, float sigu11,
                            float sigu22, float sigu33, float sigu12, float sigu13, float sigu23)
        : m_u{u11, u22, u33, u12, u13, u23}, m_sigu{sigu11, sigu22, sigu33, sigu12, sigu13, sigu23} {}

    float GetU11() const { return m_u[0]; }
    float GetU22() const { return m_u[1]; }
    float GetU33() const { return m_u[2]; }
    float GetU12() const { return m_u[3]; }
    float GetU13() const { return m_u[4]; }
    float GetU23() const { return m_u[5]; }
    float GetSigu11() const { return m_sigu[0]; }
    float GetSigu22() const { return m_sigu[1]; }
    float GetSigu33() const { return m_sigu[2]; }
    float GetSigu12() const { return m_sigu[3]; }
    float GetSigu13() const { return m_sigu[4]; }
    float GetSigu23() const { return m_sigu[5]; }
    void SetU11(float v) { m_u[0] = v; }
    void SetU22(float v) { m_u[1] = v; }
    void SetU33(float v) { m_u[2] = v; }
    void SetU12(float v) { m_u[3] = v; }
    void SetU13(float v) { m_u[4] = v; }
    void SetU23(float v) { m_u[5] = v; }
    void SetSigu11(float v) { m_sigu[0] = v; }
    void SetSigu22(float v) { m_sigu[1] = v; }
    void SetSigu33(float v) { m_sigu[2] = v; }
    void SetSigu12(float v) { m_sigu[3] = v; }
    void SetSigu13(float v) { m_sigu[4] = v; }
    void SetSigu23(float v) { m_sigu[5] = v; }

    // [[U11, U12, U13], [U12, U22, U23], [U13, U23, U33]].
    Matrix3x3 GetMatrix() const;
    // The same arrangement of the uncertainties.
    Matrix3x3 GetUncertaintyMatrix() const;

private:
    float m_u[6] = {1, 1, 1, 0, 0, 0};
    float m_sigu[6] = {0, 0, 0, 0, 0, 0};
};

} // namespace Halcyne

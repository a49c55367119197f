// How a scene is drawn rather than what is in it: GraphicsAttributes (view size, quality,
// projection, four lights, fog, stereo, line width, font scale, background, clipping
// adjustments and the view matrix), LightSource and Plane (A x + B y + C z + D = 0).
#pragma once

#include "core/Color.h"
#include "core/Matrix4x4.h"
#include "core/Point3d.h"

class CArchive;

namespace Halcyne {

class LightSource {
public:
    // At (0, 0, 1), white, disabled.
    LightSource();
    LightSource(const Point3d& position, const Color& color, bool enabled)
        : m_position(position), m_color(color), m_enabled(enabled)
    {
    }

    // The light's position or direction vector.
    const Point3d& GetPosition() const { return m_position; }
    void SetPosition(const Point3d& position) { m_position = position; }
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    bool GetEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    // u32 colour; the position; one byte enabled. Loading reads only when the schema, taken as
    // signed, is above 6; otherwise the light keeps its values.
    void Serialize(CArchive& ar);

private:
    Point3d m_position;
    Color m_color;
    bool m_enabled = false;
};

class GraphicsAttributes {
public:
    static constexpr int kNumLights = 4;

    GraphicsAttributes();

    double GetViewSize() const { return m_viewSize; }
    void SetViewSize(double size) { m_viewSize = static_cast<float>(size); }
    int GetQuality() const { return m_quality; }
    void SetQuality(int quality) { m_quality = quality; }
    int GetProjection() const { return m_projection; }
    void SetProjection(int projection) { m_projection = projection; }
    // Light i for i in 0..3, a default light otherwise.
    LightSource GetLight(int i) const;
    // Ignored unless i lies in 0..3.
    void SetLight(int i, const LightSource& light);
    bool GetFog() const { return m_fog != 0; }
    void SetFog(bool fog) { m_fog = fog ? 1 : 0; }
    bool GetStereo() const { return m_stereo != 0; }
    void SetStereo(bool stereo) { m_stereo = stereo ? 1 : 0; }
    double GetStereoAngle() const { return m_stereoAngle; }
    void SetStereoAngle(double degrees) { m_stereoAngle = static_cast<float>(degrees); }
    double GetStereoSeparationFactor() const { return m_stereoSeparationFactor; }
    void SetStereoSeparationFactor(double f) { m_stereoSeparationFactor = static_cast<float>(f); }
    double GetStereoSkewFactor() const { return m_stereoSkewFactor; }
    void SetStereoSkewFactor(double f) { m_stereoSkewFactor = static_cast<float>(f); }
    double GetPerspectiveAngle() const { return m_perspectiveAngle; }
    void SetPerspectiveAngle(double degrees) { m_perspectiveAngle = static_cast<float>(degrees); }
    const Color& GetBkColor() const { return m_bkColor; }
    void SetBkColor(const Color& color) { m_bkColor = color; }
    double GetLineWidth() const { return m_lineWidth; }
    void SetLineWidth(double width) { m_lineWidth = static_cast<float>(width); }
    double GetFontScale() const { return m_fontScale; }
    void SetFontScale(double scale) { m_fontScale = static_cast<float>(scale); }
    bool GetFastRender() const { return m_fastRender != 0; }
    void SetFastRender(bool fast) { m_fastRender = fast ? 1 : 0; }
    float GetZFarAdj() const { return m_zFarAdj; }
    void SetZFarAdj(float adj) { m_zFarAdj = adj; }
    float GetZNearAdj() const { return m_zNearAdj; }
    void SetZNearAdj(float adj) { m_zNearAdj = adj; }
    const Matrix4x4& GetMatrix() const { return m_matrix; }
    void SetMatrix(const Matrix4x4& matrix) { m_matrix = matrix; }

    // u32 background; (a load with the schema, taken as unsigned, below 7 stops here) u32
    // number of lights and each light; f32 view size; i32 quality; i32 projection; u32 fog;
    // u32 stereo; f32 stereo angle; f32 perspective angle; f32 line width; f32 font scale;
    // u32 fast render; f32 stereo separation; f32 stereo skew; the matrix as 16 f64; f32 far
    // and near adjustments. Loading keeps the first four lights of the stored ones.
    void Serialize(CArchive& ar);

private:
    void Load(CArchive& ar);
    // The fields after the lights in stored order, for storing and loading alike.
    auto StoredViewFields();

    float m_viewSize = 18.0f;
    int32_t m_quality = 0;
    int32_t m_projection = 0;
    LightSource m_lights[kNumLights];
    uint32_t m_fog = 0;
    uint32_t m_stereo = 0;
    float m_stereoAngle = 3.5f;
    float m_stereoSeparationFactor = 1.0f;
    float m_stereoSkewFactor = 1.0f;
    float m_perspectiveAngle = 45.0f;
    Color m_bkColor;
    float m_lineWidth = 1.6f;
    float m_fontScale = 1.0f;
    uint32_t m_fastRender = 1;
    float m_zFarAdj = 0;
    float m_zNearAdj = 0;
    Matrix4x4 m_matrix;
};

class Plane {
public:
    Plane() = default;
    Plane(const Point3d& point, const Point3d& normal) { Set(point, normal); }

    // A, B, C: the normal as given (not normalised); D = -(normal . point).
    void Set(const Point3d& point, const Point3d& normal);
    void GetABCD(double& a, double& b, double& c, double& d) const
    {
        a = m_a;
        b = m_b;
        c = m_c;
        d = m_d;
    }

private:
    double m_a = 0, m_b = 0, m_c = 0, m_d = 0;
};

} // namespace Halcyne

// RenderAttributes: a plain copyable record of every renderer setting, what a window owner
// keeps and hands to a renderer in one call. Setters do not check their values; out-of-range
// light and plane indices read index 0 and write nothing.
#pragma once

#include "core/Color.h"
#include "core/Matrix4x4.h"
#include "renderer/Render.h"
#include "renderer/StateGL.h"

// Keeps a renderer's settings as plain values, so that copying the record copies the whole set.
// Numbers are held as double although the CRender3D setters take float, so they can lose precision
// when handed over. Limits such as a positive view size or the 5..160 degree angle are applied by
// a renderer, and until then a getter returns whatever was set. The per-light setters read, change
// and write back a whole light, while clip planes forward straight to their member object.
class RenderAttributes {
public:
    // One white light from the viewer's direction, quality 1, antialiasing on.
    RenderAttributes();
    virtual ~RenderAttributes() = default;
    // The declared destructor suppresses the implicit move operations, so moving a record copies
    // it.
    RenderAttributes(const RenderAttributes&) = default;
    RenderAttributes& operator=(const RenderAttributes&) = default;

    const CSize& GetWindowSize() const { return m_windowSize; }
    void SetWindowSize(const CSize& size) { m_windowSize = size; }
    double GetViewSize() const { return m_viewSize; }
    void SetViewSize(double size) { m_viewSize = size; }
    double GetViewScale() const { return m_viewScale; }
    void SetViewScale(double scale) { m_viewScale = scale; }
    int GetQuality() const { return m_quality; }
    void SetQuality(int quality) { m_quality = quality; }
    CRender3D::Projection GetProjection() const { return m_projection; }
    void SetProjection(CRender3D::Projection projection) { m_projection = projection; }
    double GetPerspectiveAngle() const { return m_perspectiveAngle; }
    void SetPerspectiveAngle(double degrees) { m_perspectiveAngle = degrees; }
    // What CRender3D calls fog.
    bool GetDepthCue() const { return m_depthCue; }
    void SetDepthCue(bool on) { m_depthCue = on; }
    bool GetAntialiasing() const { return m_antialiasing; }
    void SetAntialiasing(bool on) { m_antialiasing = on; }
    bool GetSplitScreenStereo() const { return m_splitScreenStereo; }
    void SetSplitScreenStereo(bool on) { m_splitScreenStereo = on; }
    double GetSplitScreenStereoAngle() const { return m_stereoAngle; }
    void SetSplitScreenStereoAngle(double degrees) { m_stereoAngle = degrees; }
    const Halcyne::Color& GetBackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(const Halcyne::Color& color) { m_backgroundColor = color; }
    // Refers into the record, so a later SetMatrix shows through it.
    const Halcyne::Matrix4x4& GetMatrix() const { return m_matrix; }
    void SetMatrix(const Halcyne::Matrix4x4& matrix) { m_matrix = matrix; }
    double GetStereoSeparationAdjFactor() const { return m_separationFactor; }
    void SetStereoSeparationAdjFactor(double f) { m_separationFactor = f; }
    double GetStereoSkewAdjFactor() const { return m_skewFactor; }
    void SetStereoSkewAdjFactor(double f) { m_skewFactor = f; }
    double GetLineWidth() const { return m_lineWidth; }
    void SetLineWidth(double width) { m_lineWidth = width; }
    double GetFontScale() const { return m_fontScale; }
    void SetFontScale(double scale) { m_fontScale = scale; }
    double GetZNearAdj() const { return m_zNearAdj; }
    void SetZNearAdj(double adj) { m_zNearAdj = adj; }
    double GetZFarAdj() const { return m_zFarAdj; }
    void SetZFarAdj(double adj) { m_zFarAdj = adj; }

    int GetMaxLights() const { return m_lights.GetMaxLights(); }
    Halcyne::Color GetLightColor(int i) const { return m_lights.GetLight(i).GetColor(); }
    void SetLightColor(int i, const Halcyne::Color& color);
    Halcyne::Point3d GetLightPosition(int i) const { return m_lights.GetLight(i).GetPosition(); }
    void SetLightPosition(int i, const Halcyne::Point3d& position);
    bool GetLightEnabled(int i) const { return m_lights.GetLight(i).GetEnabled(); }
    void SetLightEnabled(int i, bool on);
    const Halcyne::Color& GetAmbientLight() const { return m_lights.GetAmbientLight(); }
    void SetAmbientLight(const Halcyne::Color& color) { m_lights.SetAmbientLight(color); }
    const LightGL& GetLights() const { return m_lights; }

    int GetMaxClipPlanes() const { return m_clipPlanes.GetMaxClipPlanes(); }
    const Halcyne::Plane& GetClipPlane(int i) const { return m_clipPlanes.GetPlane(i); }
    void SetClipPlane(int i, const Halcyne::Plane& plane) { m_clipPlanes.SetPlane(i, plane); }
    bool GetClipPlaneEnabled(int i) const { return m_clipPlanes.GetEnabled(i); }
    void SetClipPlaneEnabled(int i, bool on) { m_clipPlanes.SetEnabled(i, on); }
    CRender3D::ClipPlaneType GetClipPlaneType(int i) const { return m_clipPlanes.GetType(i); }
    void SetClipPlaneType(int i, CRender3D::ClipPlaneType type) { m_clipPlanes.SetType(i, type); }

private:
    // The smallest size a renderer accepts; zero or negative dimensions are ignored there.
    CSize m_windowSize{1, 1};
    // Must be positive and finite to have an effect on a renderer, as must the scale.
    double m_viewSize = 10.0;
    double m_viewScale = 1.0;
    // Selects the third mesh row of CRenderGL, 16 slices by 10 stacks, because the first row
    // belongs to fast lists.
    int m_quality = 1;
    CRender3D::Projection m_projection = CRender3D::Orthographic;
    double m_perspectiveAngle = 45.0;
    bool m_depthCue = false;
    bool m_antialiasing = true; // as the renderer starts
    bool m_splitScreenStereo = false;
    // Degrees; kept while split-screen stereo is off, so switching it on needs no new angle.
    double m_stereoAngle = 3.5;
    Halcyne::Color m_backgroundColor;
    // Identity leaves the model axes along the view axes.
    Halcyne::Matrix4x4 m_matrix{Halcyne::Matrix4x4::IdentityMatrix};
    // 1.0 is what the CRender3D base reports for a renderer without this adjustment, and likewise
    // for the skew.
    double m_separationFactor = 1.0;
    double m_skewFactor = 1.0;
    LightGL m_lights;
    // CRenderGL uses it for points as well as lines, and ignores it for fast lists, which draw at
    // 1.0.
    double m_lineWidth = 1.6;
    double m_fontScale = 1.0;
    // Percent of the depth range; 0 leaves the near plane where the projection puts it.
    double m_zNearAdj = 0;
    double m_zFarAdj = 0;
    // Index checks live in this object, so the forwarding methods have none.
    ClipPlaneGL m_clipPlanes;
};

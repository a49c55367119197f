// ProjectionGL: the viewing state of a renderer (projection, window and view size, depth
// adjustments, stereo, model matrix) and its OpenGL projection and model-view matrices for one
// eye. Also the full matrix from model coordinates to window pixels (origin top-left, y down)
// and the pixel projections of the 2-D pass. Eyes: 0 mono and first split view, 1 left, 2 right.
#pragma once

#include "core/Matrix4x4.h"
#include "core/Point2d.h"
#include "renderer/Render.h"

class FogGL;
class ClipPlaneGL;

class ProjectionGL {
public:
    enum Eye : int { Mono = 0, Left = 1, Right = 2 };

    ProjectionGL() : m_modelMatrix(Halcyne::Matrix4x4::IdentityMatrix) {}
    virtual ~ProjectionGL() = default;
    ProjectionGL(const ProjectionGL&) = default;
    ProjectionGL& operator=(const ProjectionGL&) = default;

    CRender3D::Projection GetProjection() const { return m_projection; }
    void SetProjection(CRender3D::Projection p) { m_projection = p; }
    double GetPerspectiveAngle() const { return m_perspectiveAngle; }
    void SetPerspectiveAngle(double degrees) { m_perspectiveAngle = degrees; }
    const CSize& GetWindowSize() const { return m_windowSize; }
    void SetWindowSize(const CSize& size) { m_windowSize = size; }
    void SetWindowSize(int cx, int cy) { m_windowSize = CSize(cx, cy); }
    double GetViewSize() const { return m_viewSize; }
    void SetViewSize(double size) { m_viewSize = size; }
    double GetViewScale() const { return m_viewScale; }
    void SetViewScale(double scale) { m_viewScale = scale; }
    double GetZNearAdj() const { return m_zNearAdj; }
    void SetZNearAdj(double adj) { m_zNearAdj = adj; }
    double GetZFarAdj() const { return m_zFarAdj; }
    void SetZFarAdj(double adj) { m_zFarAdj = adj; }
    // True only when split-screen stereo is set and hardware stereo is not.
    bool GetSplitScreenStereo() const { return m_splitStereo && !m_hardwareStereo; }
    void SetSplitScreenStereo(bool on) { m_splitStereo = on; }
    double GetSplitScreenStereoAngle() const { return m_stereoAngle; }
    void SetSplitScreenStereoAngle(double degrees) { m_stereoAngle = degrees; }
    bool GetHardwareStereo() const { return m_hardwareStereo; }
    void SetHardwareStereo(bool on) { m_hardwareStereo = on; }
    double GetHardwareStereoSeparationAdjFactor() const { return m_separationFactor; }
    void SetHardwareStereoSeparationAdjFactor(double f) { m_separationFactor = f; }
    double GetHardwareStereoSkewAdjFactor() const { return m_skewFactor; }
    void SetHardwareStereoSkewAdjFactor(double f) { m_skewFactor = f; }
    const Halcyne::Matrix4x4& GetModelMatrix() const { return m_modelMatrix; }
    void SetModelMatrix(const Halcyne::Matrix4x4& m) { m_modelMatrix = m; }

    // (view size / 2) / tan(angle / 2).
    static double CameraDistance(double viewSize, double degrees);

    // Sets both matrices for one eye (fog and clip planes included); returns the full matrix.
    Halcyne::Matrix4x4 Apply(const FogGL& fog, const ClipPlaneGL& clip, int eye, bool loadIdentity) const;
    // Orthographic projection of the view size for the annotation plane (no model matrix).
    Halcyne::Matrix4x4 Apply2d(bool loadIdentity) const;
    // One unit per pixel, origin at the window's lower-left corner (keepProjection false) or at
    // the centre of the (left) view multiplied onto the current projection (true).
    void Apply2dWindow(bool keepProjection) const;

    // The point times the full matrix: (x, y) in window pixels.
    static Halcyne::Point2d ModelToScreen(const Halcyne::Point3d& p, const Halcyne::Matrix4x4& full);
    static Halcyne::Point3d ScreenToModel(const Halcyne::Point2d& p, const Halcyne::Matrix4x4& inverse);
    // Window pixels relative to the centre of the (left) view, y up.
    Halcyne::Point2d ScreenToWindow(const Halcyne::Point2d& p) const;

    // Model-view × projection × viewport of the current OpenGL matrices.
    Halcyne::Matrix4x4 CalcFullMatrix() const;
    Halcyne::Matrix4x4 CalcFullMatrixInverse() const;

    // The size S that the projection spans and the viewport (width halved in split stereo).
    void GetProjectionViewSize(CRender3D::Projection projection, double& size, CSize& viewport) const;

private:
    void ApplyProjection(CRender3D::Projection projection, bool fogOn, int eye, bool loadIdentity) const;

    CRender3D::Projection m_projection = CRender3D::Orthographic;
    double m_perspectiveAngle = 45.0;
    CSize m_windowSize{1, 1};
    double m_viewSize = 10.0;
    double m_viewScale = 1.0;
    double m_zNearAdj = 0;
    double m_zFarAdj = 0;
    bool m_splitStereo = false;
    double m_stereoAngle = 3.5;
    bool m_hardwareStereo = false;
    double m_separationFactor = 1.0;
    double m_skewFactor = 1.0;
    Halcyne::Matrix4x4 m_modelMatrix;
};

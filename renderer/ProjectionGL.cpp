// Projection and stereo in OpenGL: frusta and boxes for each eye, the full matrix to window
// pixels and the pixel projections of the 2-D pass.
#include "renderer/ProjectionGL.h"

#include "renderer/StateGL.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using Halcyne::Matrix4x4;
using Halcyne::Point2d;
using Halcyne::Point3d;

namespace {
constexpr double kMinNear = 0.1;
// Orthographic views without fog keep at least this depth so that large models are not cut.
constexpr double kMinOrthoDepth = 150.0;
constexpr double kPixelBoxDepth = 1000000.0;

bool IsPerspective(CRender3D::Projection p)
{
    return p == CRender3D::Perspective || p == CRender3D::PixelPerspective;
}

bool IsPixelProjection(CRender3D::Projection p)
{
    return p == CRender3D::PixelOrthographic || p == CRender3D::PixelPerspective;
}
} // namespace

// Dividing by 360 halves the angle and turns it into radians at once: size 10 at 90 degrees gives
// 5 / tan(45°) = 5.
double ProjectionGL::CameraDistance(double viewSize, double degrees)
{
    return (viewSize / 2.0) / std::tan(degrees * std::numbers::pi / 360.0);
}

void ProjectionGL::GetProjectionViewSize(CRender3D::Projection projection, double& size, CSize& viewport) const
{
    viewport = m_windowSize;
    if (GetSplitScreenStereo())
        viewport.cx /= 2;
    if (IsPixelProjection(projection))
        size = std::max(viewport.cx, viewport.cy);
    else
        size = m_viewSize;
}

// Multiplies the frustum or box onto the projection matrix, or replaces that matrix when
// loadIdentity is set. It ends with an identity model-view matrix current, on which Apply and
// Apply2d build.
void ProjectionGL::ApplyProjection(CRender3D::Projection projection, bool fogOn, int eye, bool loadIdentity) const
{
    glMatrixMode(GL_PROJECTION);
    if (loadIdentity)
        glLoadIdentity();
    double S = 0;
    CSize vp;
    GetProjectionViewSize(projection, S, vp);
    const double w = std::max(vp.cx, 1);
    const double h = std::max(vp.cy, 1);
    double halfW = 0, halfH = 0;
    // Model-unit views fit S across the smaller dimension; pixel views across the larger.
    const bool sAcrossWidth = IsPixelProjection(projection) ? (w > h) : (w < h);
    if (sAcrossWidth) {
        halfW = S / 2;
        halfH = S * h / w / 2;
    } else {
        halfW = S * w / h / 2;
        halfH = S / 2;
    }

    if (IsPerspective(projection)) {
        const double D = CameraDistance(S, m_perspectiveAngle);
        // glFrustum needs a positive near distance, and D - S / 2 drops below zero once the angle
        // passes 90 degrees.
        const double n0 = std::max(D - S / 2, kMinNear);
        const double f0 = D + S / 2;
        const double R = f0 - n0;
        // The adjustments are percentages of the depth range R: 10 moves the near plane inwards by
        // a tenth of it.
        const double zNear = n0 + m_zNearAdj * R * 0.01;
        const double zFar = f0 - m_zFarAdj * R * 0.01;
        // By similar triangles, the half sizes at distance D shrink to those at the near plane, so
        // the view size holds at D.
        const double t = halfW * zNear / D;
        const double v = halfH * zNear / D;
        if (eye == Mono) {
            glFrustum(-t, t, -v, v, zNear, zFar);
        } else {
            // The two eyes get mirrored shifts and skews. The sign of either factor is dropped, so
            // a negative one does not swap the eyes.
            const double sep = std::fabs(m_separationFactor) * t / 30.0;
            const double skew = std::fabs(m_skewFactor) * t / 60.0;
            if (eye == Left) {
                glFrustum(skew - t, t + skew, -v, v, zNear, zFar);
                glTranslated(sep, 0, 0);
            } else {
                glFrustum(-t - skew, t - skew, -v, v, zNear, zFar);
                glTranslated(-sep, 0, 0);
            }
        }
        // Together with the shift by -S / 2 in Apply this puts the view centre at n0 + S / 2,
        // which is D unless n0 was raised to kMinNear.
        glTranslated(0, 0, -n0);
    } else {
        const double E = fogOn ? S : std::max(S, kMinOrthoDepth);
        // The box is centred on S / 2, where Apply and Apply2d move the origin. S = 10 without fog
        // gives E = 150 and a range from -70 to 80.
        const double n0 = (S - E) / 2;
        const double f0 = (S + E) / 2;
        const double R = f0 - n0;
        glOrtho(-halfW, halfW, -halfH, halfH, n0 + m_zNearAdj * R * 0.01, f0 - m_zFarAdj * R * 0.01);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The order of the steps counts: OpenGL fixes a clip plane by the model-view matrix current when
// it is set, so view-fixed planes go before the model matrix and model-fixed ones after it.
Matrix4x4 ProjectionGL::Apply(const FogGL& fog, const ClipPlaneGL& clip, int eye, bool loadIdentity) const
{
    ApplyProjection(m_projection, fog.GetEnabled(), eye, loadIdentity);
    double S = 0;
    CSize vp;
    GetProjectionViewSize(m_projection, S, vp);
    fog.Apply(S);
    glTranslated(0, 0, -S / 2);
    if (IsPixelProjection(m_projection))
        glScaled(m_viewScale, m_viewScale, m_viewScale);
    clip.Apply(CRender3D::ViewFixed);
    Matrix4x4 M = m_modelMatrix;
    // The second view is turned about the vertical axis where the frusta do not separate the eyes:
    // the orthographic branch ignores eye, and split views are drawn as Mono and Right. M is a
    // copy, so m_modelMatrix keeps its value.
    if (eye == Right && (m_projection == CRender3D::Orthographic || GetSplitScreenStereo()))
        M = M * Matrix4x4(Point3d(0, 1, 0), m_stereoAngle);
    glMultMatrixd(M);
    clip.Apply(CRender3D::ModelFixed);
    return CalcFullMatrix();
}

Matrix4x4 ProjectionGL::Apply2d(bool loadIdentity) const
{
    ApplyProjection(CRender3D::Orthographic, false, Mono, loadIdentity);
    glTranslated(0, 0, -m_viewSize / 2);
    return CalcFullMatrix();
}

void ProjectionGL::Apply2dWindow(bool keepProjection) const
{
    glMatrixMode(GL_PROJECTION);
    double a = 0, b = 0;
    if (!keepProjection) {
        glLoadIdentity();
        GLint dims[2] = {0, 0};
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
        // The largest viewport is centred on the window's lower-left corner, which puts the origin
        // there.
        glViewport(-dims[0] / 2, -dims[1] / 2, dims[0], dims[1]);
        a = dims[0];
        b = dims[1];
    } else {
        const int w = GetSplitScreenStereo() ? m_windowSize.cx / 2 : m_windowSize.cx;
        glViewport(0, 0, w, m_windowSize.cy);
        a = std::max(w, 1);
        b = std::max(m_windowSize.cy, 1);
    }
    const double m = std::max(a, b) / 2;
    // The box is widened and the scale then undoes it, leaving one unit per pixel: 800 × 600 gives
    // m = 400 and a half width of 533.3, and the scale of 1.333 makes 400 units reach the side
    // edge and 300 the top.
    if (a > b) {
        glOrtho(-(a / b) * m, (a / b) * m, -m, m, -kPixelBoxDepth, kPixelBoxDepth);
        glScaled(a / b, a / b, a / b);
    } else {
        glOrtho(-m, m, -(b / a) * m, (b / a) * m, -kPixelBoxDepth, kPixelBoxDepth);
        glScaled(b / a, b / a, b / a);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

Point2d ProjectionGL::ModelToScreen(const Point3d& p, const Matrix4x4& full)
{
    const Point3d q = p * full;
    return Point2d(q.GetX(), q.GetY());
}

// Depth 0 is the middle of an orthographic box. With the inverse of the Apply2d matrix and no
// depth adjustments, that is the plane z = 0.
Point3d ProjectionGL::ScreenToModel(const Point2d& p, const Matrix4x4& inverse)
{
    return Point3d(p.GetX(), p.GetY(), 0) * inverse;
}

Point2d ProjectionGL::ScreenToWindow(const Point2d& p) const
{
    // In split stereo the centre of the left view is a quarter of the window across: 200 for a
    // width of 800.
    const int cx = GetSplitScreenStereo() ? m_windowSize.cx / 4 : m_windowSize.cx / 2;
    return Point2d(p.GetX() - cx, m_windowSize.cy / 2 - p.GetY());
}

// Reads the matrices back from OpenGL, so it describes whatever was set last and must be called
// before other code changes them.
Matrix4x4 ProjectionGL::CalcFullMatrix() const
{
    double mv[16], pr[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    const double H = m_windowSize.cy;
    const double sx = (GetSplitScreenStereo() ? m_windowSize.cx / 2 : m_windowSize.cx) / 2.0;
    Matrix4x4 V(Matrix4x4::IdentityMatrix);
    V.Set(0, 0, sx);
    // The negative scale turns y down: 1 maps to pixel row 0 and -1 to H. Depth passes through
    // unchanged.
    V.Set(1, 1, -H / 2);
    V.Set(3, 0, sx);
    V.Set(3, 1, H / 2);
    return Matrix4x4(mv) * Matrix4x4(pr) * V;
}

// Depends on the current OpenGL matrices in the same way as CalcFullMatrix.
Matrix4x4 ProjectionGL::CalcFullMatrixInverse() const
{
    return CalcFullMatrix().Invert();
}

// Projection and stereo: depth ranges, window mapping against gluProject, split-screen halves
// and the setters that guard the view.
#include "renderer/tests/RenderTestSupport.h"

#include "renderer/ProjectionGL.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Halcyne::Matrix4x4;
using Halcyne::Point3d;
using rendertest::Scene;

namespace {

// Checks how the renderer places model points in the window and in depth. Most tests build a
// Scene, set projection, fog, stereo or model matrix on its renderer, push a point through
// ModelToScreen and compare the result with hand-worked pixels, or with gluProject fed from the
// current OpenGL matrices. Points are converted in place, so x and y become pixels with y running
// down, and z becomes a depth from -1 at the near plane to 1 at the far plane. The remaining tests
// need no window: they call a bare ProjectionGL or CRenderWGL to check clamps and rejected values.
double Depth(CRenderGL& r, double z)
{
    Point3d p(0, 0, z);
    EXPECT_TRUE(r.ModelToScreen(p));
    return p.GetZ();
}

TEST(Projection, CameraDistanceOfFortyFiveDegrees)
{
    // Half the view size over the tangent of half the angle: 5 / tan(22.5°) = 5 / 0.41421 =
    // 12.0711.
    EXPECT_NEAR(ProjectionGL::CameraDistance(10, 45), 12.0711, 1e-4);
}

TEST(Projection, PerspectiveNearAndFarPlanes)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    s.renderer->SetProjection(CRender3D::Perspective);
    s.renderer->SetPerspectiveAngle(45);
    // The origin sits at the camera distance 12.07; near 7.07 and far 17.07 lie 5 in front and behind.
    EXPECT_NEAR(Depth(*s.renderer, 5.0), -1.0, 1e-4);
    EXPECT_NEAR(Depth(*s.renderer, -5.0), 1.0, 1e-4);
}

TEST(Projection, OrthographicDepthRangeWithAndWithoutFog)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    // Without fog the depth runs -70..80 in eye space around the origin at -5: model z 75..-75.
    EXPECT_NEAR(Depth(*s.renderer, 75), -1.0, 1e-4);
    EXPECT_NEAR(Depth(*s.renderer, -75), 1.0, 1e-4);
    s.renderer->SetFog(true);
    // Fog tightens the range to half the view size on either side of the origin, so the planes
    // move from 75 and -75 to 5 and -5.
    EXPECT_NEAR(Depth(*s.renderer, 5), -1.0, 1e-4);
    EXPECT_NEAR(Depth(*s.renderer, -5), 1.0, 1e-4);
}

TEST(Projection, DepthAdjustmentsShrinkTheRange)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    s.renderer->SetFog(true);
    // Fog has to be on first, since the adjustments are measured here against its 5..-5 range. An
    // adjustment of 10 pulls each plane in by one unit, to 4 and -4.
    s.renderer->SetZNearAdj(10);
    s.renderer->SetZFarAdj(10);
    EXPECT_NEAR(Depth(*s.renderer, 4), -1.0, 1e-4);
    EXPECT_NEAR(Depth(*s.renderer, -4), 1.0, 1e-4);
}

TEST(Projection, TinyNearPlaneIsClamped)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    s.renderer->SetProjection(CRender3D::Perspective);
    // Unclamped, the near plane would come out at 0.88 - 5 = -4.12, behind the camera, which a
    // perspective frustum cannot have.
    s.renderer->SetPerspectiveAngle(160);
    // D = 5 / tan(80°) = 0.88 < S/2: the near plane is 0.1 from the camera, which sits 0.1 + 5 from the origin.
    EXPECT_NEAR(Depth(*s.renderer, 5.0), -1.0, 1e-3);
}

struct WindowCase {
    int width, height;
    double x, y;         // model point
    double sx, sy;       // window pixels
};

// The smaller window dimension spans 10 units and the other grows in proportion. At 200 × 100 that
// is 10 pixels per unit, so (10, 5) lies 100 pixels right of and 50 above the centre (100, 50),
// which gives (200, 0).
TEST(Projection, OrthographicViewSpansTheSmallerDimension)
{
    const WindowCase cases[] = {
        {200, 100, 10, 5, 200, 0},   // 20 × 10 units
        {200, 100, -10, -5, 0, 100},
        {100, 200, 5, 10, 100, 0},   // 10 × 20 units
        {100, 200, 0, 0, 50, 100},
    };
    for (const WindowCase& c : cases) {
        Scene s(c.width, c.height);
        ASSERT_TRUE(s.created);
        Point3d p(c.x, c.y, 0);
        s.renderer->ModelToScreen(p);
        EXPECT_NEAR(p.GetX(), c.sx, 1e-3) << c.width << "x" << c.height;
        EXPECT_NEAR(p.GetY(), c.sy, 1e-3) << c.width << "x" << c.height;
    }
}

// ModelToScreen must agree with what OpenGL itself computes from its matrices.
TEST(Projection, ModelToScreenMatchesGluProject)
{
    const CRender3D::Projection projections[] = {CRender3D::Orthographic, CRender3D::Perspective,
                                                 CRender3D::PixelOrthographic, CRender3D::PixelPerspective};
    const Point3d points[] = {Point3d(0, 0, 0), Point3d(1.5, -2, 3), Point3d(-4, 3.3, -2.5), Point3d(60, 20, -10)};
    for (const bool split : {false, true}) {
        for (CRender3D::Projection projection : projections) {
            Scene s(320, 200);
            ASSERT_TRUE(s.created);
            s.renderer->SetProjection(projection);
            s.renderer->SetStereo(split);
            s.renderer->SetViewScale(2.5f);
            const Matrix4x4 turn = Matrix4x4(Point3d(1, 2, 0.5), 37.0) * Matrix4x4(Point3d(0, 1, 0), -20.0);
            s.renderer->SetModelMatrix(&turn);
            // Some of these points fall outside the view. That does no harm, because gluProject
            // computes coordinates without clipping.
            for (const Point3d& q : points) {
                Point3d p = q;
                ASSERT_TRUE(s.renderer->ModelToScreen(p));
                double mv[16], pr[16];
                glGetDoublev(GL_MODELVIEW_MATRIX, mv);
                glGetDoublev(GL_PROJECTION_MATRIX, pr);
                // Split stereo gives each eye half the window, so the comparison uses the
                // 160-pixel left half starting at x = 0.
                const int width = split ? 160 : 320;
                const GLint viewport[4] = {0, 0, width, 200};
                double wx = 0, wy = 0, wz = 0;
                ASSERT_TRUE(gluProject(q.GetX(), q.GetY(), q.GetZ(), mv, pr, viewport, &wx, &wy, &wz));
                EXPECT_NEAR(p.GetX(), wx, 1e-3) << "projection " << projection << " split " << split;
                // OpenGL counts window y from the bottom and ModelToScreen from the top, hence the
                // flip by the window height.
                EXPECT_NEAR(p.GetY(), 200 - wy, 1e-3) << "projection " << projection << " split " << split;
                if (split && q.GetX() == 0 && q.GetY() == 0 && q.GetZ() == 0) {
                    EXPECT_NEAR(p.GetX(), 80, 1e-3); // the centre of the left half
                }
            }
        }
    }
}

TEST(Projection, ScreenToModelInvertsModelToScreen)
{
    Scene s(300, 200);
    ASSERT_TRUE(s.created);
    const Matrix4x4 turn(Point3d(0.3, 1, 0.2), 25.0);
    s.renderer->SetModelMatrix(&turn);
    Point3d p(1, -2, 0.5);
    s.renderer->ModelToScreen(p);
    // The depth left in z by the first call is what lets the second recover the model z, so the
    // point has to be passed on whole.
    s.renderer->ScreenToModel(p);
    EXPECT_NEAR(p.GetX(), 1, 1e-4);
    EXPECT_NEAR(p.GetY(), -2, 1e-4);
    EXPECT_NEAR(p.GetZ(), 0.5, 1e-4);
}

TEST(Projection, AnnotationPlaneIgnoresTheModelMatrix)
{
    Scene s(200, 100);
    ASSERT_TRUE(s.created);
    const Matrix4x4 turn(Point3d(0, 0, 1), 90.0);
    s.renderer->SetModelMatrix(&turn);
    Point3d p(10, 5, 3);
    ASSERT_TRUE(s.renderer->ModelToScreen2d(p));
    // The pixel is the one an unturned (10, 5) gets. If the quarter turn took part, the point
    // would land 50 pixels from the centre in x instead of 100.
    EXPECT_NEAR(p.GetX(), 200, 1e-3);
    EXPECT_NEAR(p.GetY(), 0, 1e-3);
    // The annotation plane has no depth: the 3 passed in is dropped, and so only x and y are
    // compared after the way back.
    EXPECT_EQ(p.GetZ(), 0);
    ASSERT_TRUE(s.renderer->ScreenToModel2d(p));
    EXPECT_NEAR(p.GetX(), 10, 1e-4);
    EXPECT_NEAR(p.GetY(), 5, 1e-4);
}

TEST(Projection, ScreenToWindowCentresOnTheLeftViewInSplitStereo)
{
    ProjectionGL p;
    // Odd sizes have an exact middle pixel, here (200, 100), which must map to the origin.
    p.SetWindowSize(401, 201);
    EXPECT_EQ(p.ScreenToWindow(Halcyne::Point2d(200, 100)).GetX(), 0);
    EXPECT_EQ(p.ScreenToWindow(Halcyne::Point2d(200, 100)).GetY(), 0);
    p.SetSplitScreenStereo(true);
    // With the screen split the centre moves to x = 100, a quarter of the way across. Row 0
    // becomes y = 100 because the result counts upwards from the centre.
    EXPECT_EQ(p.ScreenToWindow(Halcyne::Point2d(100, 0)).GetX(), 0);
    EXPECT_EQ(p.ScreenToWindow(Halcyne::Point2d(100, 0)).GetY(), 100);
    // The two stereo modes exclude each other, so switching on the hardware one clears the split.
    p.SetHardwareStereo(true);
    EXPECT_FALSE(p.GetSplitScreenStereo());
}

TEST(Projection, PerspectiveAngleIsClamped)
{
    // The range is 5 to 160. NaN needs care: it compares false with both bounds, so a clamp that
    // merely tests for below 5 and above 160 would let it through.
    const std::pair<float, float> cases[] = {
        {2, 5}, {170, 160}, {45, 45}, {std::numeric_limits<float>::quiet_NaN(), 5},
        {std::numeric_limits<float>::infinity(), 160}, {-std::numeric_limits<float>::infinity(), 5}};
    CRenderWGL r;
    for (const auto& [in, out] : cases) {
        r.SetPerspectiveAngle(in);
        EXPECT_EQ(r.GetPerspectiveAngle(), out) << in;
    }
}

TEST(Projection, ViewSizeAndScaleIgnoreValuesThatAreNotPositiveAndFinite)
{
    const float bad[] = {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    CRenderWGL r;
    // Valid values go in first, so that a rejected one can be seen to leave its predecessor in
    // place.
    r.SetViewSize(12);
    r.SetViewScale(2);
    for (float v : bad) {
        r.SetViewSize(v);
        r.SetViewScale(v);
        EXPECT_EQ(r.GetViewSize(), 12);
        EXPECT_EQ(r.GetViewScale(), 2);
    }
    // One bad dimension spoils the pair: the valid height of 50 is not kept either, and the size
    // reads 1 × 1.
    r.SetWindowSize(0, 50);
    EXPECT_EQ(r.GetWindowSize(), CSize(1, 1));
}

TEST(Projection, HardwareStereoIsNotOfferedOffScreen)
{
    Scene s(64, 64);
    ASSERT_TRUE(s.created);
    EXPECT_FALSE(s.renderer->IsHardwareStereoAvailable());
    s.renderer->SetHardwareStereo(true);
    EXPECT_FALSE(s.renderer->GetHardwareStereo());
}

TEST(Projection, StereoFactorsActByAbsoluteValue)
{
    Scene a(200, 200);
    ASSERT_TRUE(a.created);
    ProjectionGL pa, pb;
    pa.SetProjection(CRender3D::Perspective);
    pb.SetProjection(CRender3D::Perspective);
    pa.SetHardwareStereoSeparationAdjFactor(2);
    pb.SetHardwareStereoSeparationAdjFactor(-2);
    // The signs are crossed between the two objects, so each factor is compared once positive and
    // once negative.
    pa.SetHardwareStereoSkewAdjFactor(-3);
    pb.SetHardwareStereoSkewAdjFactor(3);
    FogGL fog;
    ClipPlaneGL clip;
    a.renderer->MakeCurrent(true);
    const Matrix4x4 ma = pa.Apply(fog, clip, ProjectionGL::Left, true);
    const Matrix4x4 mb = pb.Apply(fog, clip, ProjectionGL::Left, true);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ma[i], mb[i], 1e-9);
}

} // namespace

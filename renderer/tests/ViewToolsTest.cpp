// Trackball angles and the view tools' steps: the turn of a radius-long drag, screen-axis and
// Shift rotation, zoom, translation, the light tool, and windows too small for any divisor.
#include "renderer/tests/RenderTestSupport.h"

#include "core/Matrix3x3.h"
#include "renderer/Trackball.h"
#include "renderer/ViewTools.h"

#include <gtest/gtest.h>

#include <cmath>

using Halcyne::Color;
using Halcyne::LightSource;
using Halcyne::Matrix4x4;
using Halcyne::Point3d;
using rendertest::Scene;

namespace {

// Checks how a mouse drag becomes rotation angles, a zoom factor, a shift or a turned light, and
// how the trackball circle is drawn. The Trackball tests hand points straight to
// GetRotationAngles, mostly from a table of AngleCase rows. The ViewTools tests apply steps of new
// point, previous point and flags to a Scene's renderer, then compare the value handed back or the
// state the renderer keeps, matrices through MatricesNear. Each Scene must report created before
// it is used.
struct AngleCase {
    const char* name;
    bool trackball;
    CPoint centre;
    int radius;
    CPoint from, to;
    unsigned flags;
    float rx, ry, rz;
};

TEST(Trackball, RotationAngles)
{
    // The middle of a 400 × 300 window. The screen-axis rows expect 30 × 200 / 300 = 20 degrees,
    // where 300 is twice the smaller centre coordinate; a centre with x 0 leaves no divisor and
    // expects no turn.
    const CPoint c(200, 150);
    const AngleCase cases[] = {
        // p1 = (0, 0, r), p2 = (r, 0, 0): axis p2 × p1 = -y, angle -90.
        {"trackball, radius-long drag from the centre", true, c, 100, c, {300, 150}, 0, 0, 90, 0},
        {"trackball, downward drag from the centre", true, c, 100, c, {200, 250}, 0, -90, 0, 0},
        {"trackball, no move", true, c, 100, {230, 150}, {230, 150}, 0, 0, 0, 0},
        {"trackball, radius 0", true, c, 0, c, {300, 150}, 0, 0, 0, 0},
        {"screen axes, 30 px right in 400 x 300", false, c, 0, {100, 100}, {130, 100}, 0, 0, 20, 0},
        {"screen axes, 30 px up in 400 x 300", false, c, 0, {100, 100}, {100, 70}, 0, 20, 0, 0},
        {"screen axes, no divisor", false, CPoint(0, 150), 0, {100, 100}, {130, 100}, 0, 0, 0, 0},
        {"shift, quarter turn", false, c, 0, {300, 150}, {200, 50}, Trackball::kShift, 0, 0, -90},
        {"shift, quarter turn back", false, c, 0, {200, 50}, {300, 150}, Trackball::kShift, 0, 0, 90},
        {"shift, within 10 px of the centre", false, c, 0, {205, 150}, {200, 50}, Trackball::kShift, 0, 0, 0},
        {"shift, no divisor needed", false, CPoint(0, 0), 0, {20, 0}, {0, 20}, Trackball::kShift, 0, 0, 90},
    };
    for (const auto& t : cases) {
        // The angles start at 1, so the rows that expect 0 fail if the function returns without
        // writing them.
        float rx = 1, ry = 1, rz = 1;
        Trackball::GetRotationAngles(t.trackball, t.centre, t.radius, t.from, t.to, t.flags, rx, ry, rz);
        EXPECT_NEAR(rx, t.rx, 1e-4) << t.name;
        EXPECT_NEAR(ry, t.ry, 1e-4) << t.name;
        EXPECT_NEAR(rz, t.rz, 1e-4) << t.name;
    }
}

TEST(Trackball, DragOutsideTheCircleTurnsAboutTheViewingAxisOnly)
{
    float rx = 0, ry = 0, rz = 0;
    // Both points lie 200 pixels from the centre, twice the radius, so neither touches the ball
    // and only the turn about z may differ from 0.
    Trackball::GetRotationAngles(true, CPoint(200, 150), 100, CPoint(400, 150), CPoint(200, 350), 0, rx, ry, rz);
    EXPECT_FLOAT_EQ(rx, 0);
    EXPECT_FLOAT_EQ(ry, 0);
    EXPECT_NE(rz, 0);
}

// Compares element by element with a tolerance of 1e-5, wide enough for values that passed through
// float.
bool MatricesNear(const Matrix4x4& a, const Matrix4x4& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::abs(a.Get(i, j) - b.Get(i, j)) > 1e-5)
                return false;
    return true;
}

TEST(ViewTools, ScreenAxisRotationTurnsTheModelMatrix)
{
    Scene s(400, 300);
    ASSERT_TRUE(s.created);
    Matrix4x4 model;
    ASSERT_TRUE(ViewTools::Rotate(*s.renderer, false, {CPoint(130, 100), CPoint(100, 100), 0}, model));
    // p = (130, 100) is the new point and from; q the previous: to.x - from.x = -30.
    EXPECT_TRUE(MatricesNear(model, Matrix4x4(Halcyne::YAxis, -20)));
    // The tool must store the matrix in the renderer as well as return it, so both are compared.
    Matrix4x4 stored;
    s.renderer->GetModelMatrix(&stored);
    EXPECT_TRUE(MatricesNear(stored, model));
}

TEST(ViewTools, ZoomByTheSmallerDimensionMultipliesByEToTheOneAndAHalf)
{
    Scene s(400, 300);
    ASSERT_TRUE(s.created);
    double value = 0;
    bool sizeChanged = false;
    // The step covers 300 pixels, the whole smaller side, so the view size grows from 10 to 10 ×
    // e^1.5, about 44.8.
    ASSERT_TRUE(ViewTools::Zoom(*s.renderer, CSize(400, 300), {CPoint(50, 300), CPoint(50, 0), 0}, value, sizeChanged));
    EXPECT_TRUE(sizeChanged);
    EXPECT_NEAR(value, 10 * std::exp(1.5), 1e-4);
    EXPECT_NEAR(s.renderer->GetViewSize(), 10 * std::exp(1.5), 1e-4);

    // In a pixel projection the same drag changes the view scale instead and sizeChanged turns
    // false. The scale is divided, 2 / e^1.5 or about 0.45, because a larger scale shows less.
    s.renderer->SetProjection(CRender3D::PixelOrthographic);
    s.renderer->SetViewScale(2);
    ASSERT_TRUE(ViewTools::Zoom(*s.renderer, CSize(400, 300), {CPoint(50, 300), CPoint(50, 0), 0}, value, sizeChanged));
    EXPECT_FALSE(sizeChanged);
    EXPECT_NEAR(s.renderer->GetViewScale(), 2 / std::exp(1.5), 1e-5);
}

TEST(ViewTools, TranslationMovesOneUnitPerTwentyPixelsAtViewSizeTen)
{
    Scene s(200, 300);
    ASSERT_TRUE(s.created);
    Matrix4x4 model;
    // A view size of 10 across 200 pixels is 20 pixels a unit, so a step of 20 right and 20 up
    // moves one unit on each axis.
    ASSERT_TRUE(ViewTools::Translate(*s.renderer, CSize(200, 300), {CPoint(120, 80), CPoint(100, 100), 0}, model));
    EXPECT_NEAR(model.GetTranslation().GetX(), 1, 1e-6);
    EXPECT_NEAR(model.GetTranslation().GetY(), 1, 1e-6); // dragging up moves up
    EXPECT_NEAR(model.GetTranslation().GetZ(), 0, 1e-6);

    // Here the scale sets the distance: 8 pixels at 4 pixels a unit add 2 to the x of 1 left by
    // the first step, giving 3.
    s.renderer->SetProjection(CRender3D::PixelPerspective);
    s.renderer->SetViewScale(4);
    ASSERT_TRUE(ViewTools::Translate(*s.renderer, CSize(200, 300), {CPoint(108, 100), CPoint(100, 100), 0}, model));
    EXPECT_NEAR(model.GetTranslation().GetX(), 3, 1e-6);
}

TEST(ViewTools, LightToolTurnsOnlyItsLight)
{
    Scene s(400, 300);
    ASSERT_TRUE(s.created);
    // A second light beside the Scene's own light 0, so the test can tell whether turning one
    // disturbs the other.
    s.renderer->SetLight(1, LightSource(Point3d(0, 0, 1), Color(255, 0, 0), true));
    Matrix4x4 before;
    s.renderer->GetModelMatrix(&before);
    Point3d position;
    ASSERT_TRUE(ViewTools::RotateLight(*s.renderer, 1, {CPoint(200, 50), CPoint(200, 150), 0}, position));
    // 100 px down in 300: rx = 100 × 200 / 300 degrees.
    const Point3d expected = Point3d(0, 0, 1) * Halcyne::Matrix3x3(Halcyne::XAxis, -100 * 200.0 / 300);
    // A turn of about 66.7 degrees leaves z near 0.40 and gives y a size near 0.92. The returned
    // position and the stored light must agree.
    EXPECT_NEAR(position.GetY(), expected.GetY(), 1e-5);
    EXPECT_NEAR(position.GetZ(), expected.GetZ(), 1e-5);
    EXPECT_NEAR(s.renderer->GetLight(1).GetPosition().GetY(), expected.GetY(), 1e-5);
    EXPECT_NEAR(s.renderer->GetLight(0).GetPosition().GetZ(), 1, 1e-6);
    Matrix4x4 after;
    s.renderer->GetModelMatrix(&after);
    EXPECT_TRUE(MatricesNear(before, after));
}

TEST(ViewTools, TooSmallWindowChangesNothing)
{
    Scene s(1, 1);
    ASSERT_TRUE(s.created);
    Matrix4x4 before;
    s.renderer->GetModelMatrix(&before);
    Matrix4x4 model;
    // Trackball radius 0 and screen-axis divisor 0: a turn by nothing at most.
    ViewTools::Rotate(*s.renderer, true, {CPoint(5, 5), CPoint(0, 0), 0}, model);
    ViewTools::Rotate(*s.renderer, false, {CPoint(5, 5), CPoint(0, 0), 0}, model);
    double value = 0;
    bool sizeChanged = false;
    // A zero side must make the tool refuse and return false before it divides by that side.
    EXPECT_FALSE(ViewTools::Zoom(*s.renderer, CSize(0, 0), {CPoint(5, 5), CPoint(0, 0), 0}, value, sizeChanged));
    EXPECT_FALSE(ViewTools::Translate(*s.renderer, CSize(0, 10), {CPoint(5, 5), CPoint(0, 0), 0}, model));
    Matrix4x4 after;
    s.renderer->GetModelMatrix(&after);
    EXPECT_TRUE(MatricesNear(before, after));
    EXPECT_FLOAT_EQ(s.renderer->GetViewSize(), 10);
    // Finiteness needs its own check: MatricesNear tests with "greater than", which is false for a
    // value that is not a number.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_TRUE(std::isfinite(after.Get(i, j)));
}

TEST(TrackBallCircle, DrawnAtTheRadiusAroundTheCentreInGreen)
{
    Scene s(200, 160);
    ASSERT_TRUE(s.created);
    Halcyne::DisplayList3D list;
    s.renderer->SetTrackBallRadius(50);
    s.renderer->Render(&list);
    rendertest::SavePng(s.picture, "trackball_circle");
    // Radius 50 around the centre (100, 80) gives x 50..150 and y 30..130; the margin of 3 allows
    // for line width and rounding.
    const auto ink = rendertest::InkBox(s.picture, Color());
    ASSERT_FALSE(ink.Empty());
    EXPECT_NEAR(ink.x0, 50, 3);
    EXPECT_NEAR(ink.x1, 150, 3);
    EXPECT_NEAR(ink.y0, 30, 3);
    EXPECT_NEAR(ink.y1, 130, 3);
    // One pixel inside the left edge on the centre row, where the line runs upright and its colour
    // is fullest.
    EXPECT_TRUE(rendertest::Near(s.picture.GetPixel(ink.x0 + 1, 80), Color(0, 180, 0), 10));
    EXPECT_TRUE(rendertest::Near(s.picture.GetPixel(100, 80), Color()));
    // Radius 0 switches the circle off, and the second frame must also clear the first one's
    // pixels.
    s.renderer->SetTrackBallRadius(0);
    s.renderer->Render(&list);
    EXPECT_EQ(rendertest::CountNot(s.picture, Color()), 0);
}

} // namespace

// Render attribute records: defaults, per-field light setters, index guards and copying.
#include "renderer/RenderAttributes.h"

#include <gtest/gtest.h>

using Halcyne::Color;
using Halcyne::Plane;
using Halcyne::Point3d;

namespace {

// Checks the plain record that carries render settings: its default values, the setters that touch
// one field of one light, and the two ways of copying it. Lights and clip planes are addressed by
// index. A write with an index out of range changes nothing, while a read of a light's colour
// falls back to light 0, so callers get a usable value and no error.
TEST(RenderAttributes, DefaultsLightTheSceneFromTheViewerAtQualityOne)
{
    const RenderAttributes a;
    EXPECT_EQ(a.GetWindowSize(), CSize(1, 1));
    EXPECT_EQ(a.GetViewSize(), 10.0);
    EXPECT_EQ(a.GetViewScale(), 1.0);
    EXPECT_EQ(a.GetQuality(), 1);
    EXPECT_EQ(a.GetProjection(), CRender3D::Orthographic);
    EXPECT_EQ(a.GetPerspectiveAngle(), 45.0);
    EXPECT_FALSE(a.GetDepthCue());
    EXPECT_TRUE(a.GetAntialiasing());
    EXPECT_FALSE(a.GetSplitScreenStereo());
    EXPECT_EQ(a.GetSplitScreenStereoAngle(), 3.5);
    EXPECT_EQ(a.GetBackgroundColor(), Color(0, 0, 0, 0));
    // 1.6 has no exact binary form, so this exact comparison holds only while the width is kept as
    // a double. A float on the way would change it.
    EXPECT_EQ(a.GetLineWidth(), 1.6);
    EXPECT_EQ(a.GetFontScale(), 1.0);
    EXPECT_EQ(a.GetAmbientLight(), Color(51, 51, 51));
    EXPECT_TRUE(a.GetLightEnabled(0));
    EXPECT_EQ(a.GetLightColor(0), Color::White());
    EXPECT_EQ(a.GetLightPosition(0).GetZ(), 1.0);
    // Starts at 1 because light 0 is the one that is on by default.
    for (int i = 1; i < a.GetMaxLights(); ++i)
        EXPECT_FALSE(a.GetLightEnabled(i));
    for (int i = 0; i < a.GetMaxClipPlanes(); ++i)
        EXPECT_FALSE(a.GetClipPlaneEnabled(i));
    EXPECT_EQ(a.GetMatrix().Get(0, 0), 1.0);
    EXPECT_EQ(a.GetMatrix().Get(3, 3), 1.0);
}

TEST(RenderAttributes, LightSettersChangeOneField)
{
    RenderAttributes a;
    a.SetLightPosition(2, Point3d(1, 2, 3));
    a.SetLightColor(2, Color::Red());
    EXPECT_EQ(a.GetLightColor(2), Color::Red());
    EXPECT_EQ(a.GetLightPosition(2).GetY(), 2.0);
    // Giving a light a position and a colour does not switch it on.
    EXPECT_FALSE(a.GetLightEnabled(2));
    a.SetLightEnabled(9, true);
    a.SetLightColor(-1, Color::Blue());
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(a.GetLightEnabled(i));
    // White also shows that the blue written to index -1 did not end up in light 0.
    EXPECT_EQ(a.GetLightColor(9), Color::White()); // reads light 0
}

TEST(RenderAttributes, CopiesCarryEveryLightAndPlane)
{
    RenderAttributes a;
    for (int i = 0; i < 4; ++i)
        a.SetLightColor(i, Color(10 * i, 20, 30));
    for (int i = 0; i < 6; ++i) {
        // A plane through (0, 0, i) with normal (0, 0, 1) satisfies z - i = 0, so its d
        // coefficient is -i. Each index thus has its own value, and a copy that mixed up or
        // skipped planes would show.
        a.SetClipPlane(i, Plane(Point3d(0, 0, i), Point3d(0, 0, 1)));
        a.SetClipPlaneEnabled(i, i % 2 == 0);
        a.SetClipPlaneType(i, CRender3D::ModelFixed);
    }
    RenderAttributes b;
    // Assignment and copy construction are separate paths, so both are exercised: b already holds
    // defaults that must be overwritten, c starts from a.
    b = a;
    const RenderAttributes c(a);
    // The cast gives both list elements the same pointer type. Without it, &b and &c differ in
    // constness and the loop's initializer list cannot be deduced.
    for (const RenderAttributes* r : {static_cast<const RenderAttributes*>(&b), &c}) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r->GetLightColor(i), Color(10 * i, 20, 30));
        for (int i = 0; i < 6; ++i) {
            double pa, pb, pc, pd;
            r->GetClipPlane(i).GetABCD(pa, pb, pc, pd);
            EXPECT_EQ(pd, -i);
            EXPECT_EQ(r->GetClipPlaneEnabled(i), i % 2 == 0);
            EXPECT_EQ(r->GetClipPlaneType(i), CRender3D::ModelFixed);
        }
    }
}

} // namespace

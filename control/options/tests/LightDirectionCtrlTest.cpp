// The light-direction control without a screen: its scene, a frame drawn through EGL (sphere,
// arrows and background by region) and the press-drag-release protocol with its signal.
#include "control/core/tests/TestApplication.h"
#include "control/options/LightDirectionCtrl.h"
#include "core/SolidPrimitives.h"
#include "core/TextPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace controltest;
using Halcyne::Color;
using Halcyne::Point3d;

namespace {

struct LightFixture : ::testing::Test {
    LightFixture()
    {
        control.resize(160, 160);
        QObject::connect(&control, &CLightDirectionCtrl::lightMoved, [this](int light) { moved.push_back(light); });
    }
    // Where a model point shows in the window.
    CPoint Screen(const Point3d& p)
    {
        const Halcyne::Point2d s = control.GetHelper().ModelToScreen(p);
        return CPoint(static_cast<int>(std::lround(s.GetX())), static_cast<int>(std::lround(s.GetY())));
    }
    Color Pixel(const CPoint& p) { return control.GetFrame().GetPixel(p.x, p.y); }
    static Point3d Unit(Point3d p)
    {
        p.Normalize();
        return p;
    }

    QApplication& application = TestApplication();
    CLightDirectionCtrl control;
    std::vector<int> moved;
};

TEST_F(LightFixture, SceneHoldsTheSphereAndOneArrowPerEnabledLight)
{
    control.BuildScene();
    const Halcyne::DisplayList3D& list = control.GetDisplayList();
    ASSERT_EQ(list.GetNumTransparentSpheres(), 1) << "the sphere goes with the translucent primitives";
    EXPECT_EQ(list.GetTransparentSphere(0).GetID(), 1000u);
    EXPECT_EQ(list.GetTransparentSphere(0).GetColor().GetA(), 191);
    ASSERT_EQ(list.GetNumCones(), 1);
    EXPECT_EQ(list.GetCone(0).GetID(), 5000u);
    EXPECT_FLOAT_EQ(list.GetCone(0).GetBase().GetZ(), 1.5f);
    EXPECT_FLOAT_EQ(list.GetCone(0).GetTip().GetZ(), 1.125f);
    ASSERT_EQ(list.GetNumOpaqueCylinders(), 1);
    ASSERT_EQ(list.GetNumText3D(), 1);
    EXPECT_STREQ(list.GetText3D(0).GetText(), "1");
    EXPECT_FLOAT_EQ(list.GetText3D(0).GetPosition().GetZ(), 2.1f);

    // Length does not matter; a zero or broken direction and a disabled light get no arrow.
    control.SetLightEnabled(3, true);
    control.SetLightPosition(3, Point3d(0, -2, 2));
    control.SetLightEnabled(1, true);
    control.SetLightPosition(1, Point3d(0, 0, 0));
    control.SetLightEnabled(2, true);
    control.SetLightPosition(2, Point3d(std::numeric_limits<double>::quiet_NaN(), 1, 1));
    control.BuildScene();
    ASSERT_EQ(list.GetNumCones(), 2);
    EXPECT_EQ(list.GetCone(1).GetID(), 5003u);
    EXPECT_NEAR(list.GetCone(1).GetBase().GetY(), -1.5 / std::sqrt(2.0), 1e-6);
    EXPECT_STREQ(list.GetText3D(1).GetText(), "4");

    EXPECT_EQ(control.GetLightColor(4), Color::Black());
    EXPECT_FALSE(control.GetLightEnabled(-1));
    EXPECT_FLOAT_EQ(control.GetLightPosition(9).GetZ(), 0.0f);
    control.SetLightEnabled(4, true); // ignored
}

TEST_F(LightFixture, FrameShowsTheSphereAndTheArrowsInTheirColours)
{
    control.SetLightEnabled(1, true);
    control.SetLightColor(1, Color(255, 0, 0));
    control.SetLightEnabled(2, true);
    control.SetLightColor(2, Color(255, 255, 0));
    ASSERT_TRUE(control.RenderFrame());
    // The sphere's rim, away from the arrows: blue over the black background.
    const Color sphere = Pixel(Screen(Point3d(0.0, -0.8, 0.0)));
    EXPECT_GT(sphere.GetB(), 60);
    EXPECT_GT(sphere.GetB(), sphere.GetR() + 20);
    const Color corner = Pixel(CPoint(2, 2));
    EXPECT_LT(corner.GetR() + corner.GetG() + corner.GetB(), 30);
    // The shafts, half-way out: red for light 2, yellow for light 3.
    const Color red = Pixel(Screen(Unit(Point3d(-1, 1, 1)) * 1.75));
    EXPECT_GT(red.GetR(), 120);
    EXPECT_LT(red.GetG(), red.GetR() / 2);
    EXPECT_LT(red.GetB(), red.GetR() / 2);
    const Color yellow = Pixel(Screen(Unit(Point3d(1, 1, 1)) * 1.75));
    EXPECT_GT(yellow.GetR(), 120);
    EXPECT_GT(yellow.GetG(), 120);
    EXPECT_LT(yellow.GetB(), yellow.GetR() / 2);
}

TEST_F(LightFixture, DraggingOrClickingALightEmitsItsIndex)
{
    control.SetLightEnabled(3, true);
    ASSERT_TRUE(control.RenderFrame());
    const Point3d start = control.GetLightPosition(3);
    const CPoint arrow = Screen(Unit(start) * 1.75);

    // A click without moving: the signal, the position unchanged.
    control.Press(RenderHelper::kLeftButton, arrow);
    EXPECT_EQ(control.GetHelper().GetTool(), RenderHelper::LightRotationTool);
    control.Release(0, arrow);
    EXPECT_EQ(moved, std::vector<int>{3});
    EXPECT_FLOAT_EQ(control.GetLightPosition(3).GetY(), start.GetY());
    EXPECT_EQ(control.GetHelper().GetTool(), RenderHelper::SelectionTool);

    // A drag turns the light, keeping its length.
    control.Press(RenderHelper::kLeftButton, arrow);
    control.Move(RenderHelper::kLeftButton, CPoint(arrow.x + 30, arrow.y));
    control.Release(0, CPoint(arrow.x + 30, arrow.y));
    EXPECT_EQ(moved, (std::vector<int>{3, 3}));
    const Point3d turned = control.GetLightPosition(3);
    EXPECT_GT(std::fabs(turned.GetX() - start.GetX()), 0.1);
    EXPECT_NEAR(std::hypot(turned.GetX(), turned.GetY(), turned.GetZ()),
                std::hypot(start.GetX(), start.GetY(), start.GetZ()), 1e-4);

    // The number turns the light as its arrow does.
    const CPoint number = Screen(Unit(control.GetLightPosition(3)) * 2.1 + Point3d(0.12, 0.18, 0));
    control.Press(RenderHelper::kLeftButton, number);
    control.Release(0, number);
    EXPECT_EQ(moved, (std::vector<int>{3, 3, 3}));
    moved.pop_back();

    // A press on the sphere or beside everything starts nothing.
    for (const CPoint p : {Screen(Point3d(0.0, -0.8, 0.0)), CPoint(2, 2)}) {
        control.Press(RenderHelper::kLeftButton, p);
        control.Move(RenderHelper::kLeftButton, CPoint(p.x + 30, p.y));
        control.Release(0, CPoint(p.x + 30, p.y));
    }
    EXPECT_EQ(moved.size(), 2u);

    // A disabled light cannot be dragged.
    control.SetLightEnabled(3, false);
    control.RenderFrame();
    control.Press(RenderHelper::kLeftButton, arrow);
    control.Release(0, arrow);
    EXPECT_EQ(moved.size(), 2u);
}

} // namespace

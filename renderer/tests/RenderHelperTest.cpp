// The window-side driver over an off-screen window: binding, the mouse protocol of the
// selection and raw tools, rubber band and lasso picks, view-tool callbacks, the band colour,
// settings round trips and rendering into a new picture.
#include "renderer/RenderHelper.h"

#include "core/DisplayList3D.h"
#include "core/GraphicsAttributes.h"
#include "core/SolidPrimitives.h"
#include "renderer/OffscreenPicture.h"
#include "renderer/RenderAttributes.h"
#include "renderer/tests/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using Halcyne::Color;
using Halcyne::DisplayList3D;
using Halcyne::Matrix4x4;
using Halcyne::OIDArray;
using Halcyne::Point3d;
using Halcyne::SpherePrimitive;

namespace {

// Drives RenderHelper the way a window would, but without one: tests call its mouse and key
// handlers directly and look at what comes back. TestWindow supplies the picture to draw into and
// notes capture and repaint requests, while HelperRecorder stores the arguments of the helper's
// callbacks. Bound joins the two with a drawn scene of two spheres, whose pixel positions the
// picking tests rely on. Later tests cover the band colour, the trip of settings through the
// renderer and the static call that renders into a picture of its own.
const Color kHelperRed(255, 0, 0);

// A window made of an off-screen picture whose size serves as the client area. The helper is
// handed pointers to the window and its picture, so the window should be declared before the
// helper and thus be destroyed after it.
class TestWindow : public RenderWindow {
public:
    explicit TestWindow(int w = 200, int h = 200) : picture(w, h) {}
    CSize GetClientSize() const override { return CSize(picture.GetWidth(), picture.GetHeight()); }
    OffscreenPicture* GetPicture() override { return &picture; }
    void SetCapture(bool on) override { captured = on; }
    void FeedbackChanged() override { ++repaints; }

    OffscreenPicture picture;
    bool captured = false;
    int repaints = 0;
};

// Turns callbacks into lists that a test can count and compare. Entries pile up over a whole test,
// so one that checks several gestures clears the list in between.
class HelperRecorder : public RenderHelper {
public:
    struct Pick {
        SelectionEventType type;
        OIDArray ids;
    };
    struct Raw {
        int button;
        RawEventType type;
    };
    std::vector<Pick> picks;
    std::vector<Raw> raws;
    std::vector<Matrix4x4> matrices;
    std::vector<double> sizes;
    std::vector<std::pair<int, Point3d>> lights;
    std::vector<std::pair<unsigned char, KeyEvent>> keys;

    using RenderHelper::DrawSelectionLasso;

protected:
    // The ids are copied into the record, so they stay valid after the callback returns. Key flags
    // are dropped here.
    void OnSelection(unsigned, SelectionEventType type, const OIDArray& ids) override { picks.push_back({type, ids}); }
    void OnRawEvent(unsigned, int button, CPoint, RawEventType type) override { raws.push_back({button, type}); }
    void OnKey(unsigned char key, unsigned, unsigned, KeyEvent type) override { keys.emplace_back(key, type); }
    void OnMatrixChanged(const Matrix4x4& m) override { matrices.push_back(m); }
    void OnViewSizeChanged(double size) override { sizes.push_back(size); }
    void OnLightPositionChanged(int light, const Point3d& p) override { lights.emplace_back(light, p); }
};

// A view size of 10 on a 200-pixel window gives 20 pixels per unit, which fixes the pixel
// positions used below: x = 2 lies at 100 + 40 = 140.
RenderAttributes HelperAttributes(int w, int h)
{
    RenderAttributes a;
    a.SetWindowSize(CSize(w, h));
    a.SetViewSize(10);
    a.SetAntialiasing(false);
    a.SetQuality(3);
    return a;
}

// A helper bound to a 200 × 200 window showing two spheres (each with its centre as pick dot):
// 7 at x = 2 (pixel 140, 100) and 8 at x = -2 (pixel 60, 100).
struct Bound {
    TestWindow window;
    HelperRecorder helper;
    DisplayList3D list;
    // A constructor cannot use ASSERT_TRUE, so the outcome is kept here for the test to assert
    // before it goes on.
    bool created;
    Bound()
    {
        created = helper.Create(&window, true, false);
        helper.SetRenderAttributes(HelperAttributes(200, 200));
        list.Add(SpherePrimitive(Point3d(2, 0, 0), 1, kHelperRed, 7));
        list.Add(SpherePrimitive(Point3d(-2, 0, 0), 1, kHelperRed, 8));
        helper.Draw(&list);
    }
};

TEST(RenderHelper, CreateOnceAndDestroyKeepsItCreated)
{
    TestWindow window;
    RenderHelper helper;
    EXPECT_FALSE(helper.IsCreated());
    ASSERT_TRUE(helper.Create(&window, true, false));
    EXPECT_TRUE(helper.IsCreated());
    helper.Destroy();
    EXPECT_TRUE(helper.IsCreated());
    // Destroy does not return the helper to its initial state: it still counts as created, so
    // binding it a second time is refused.
    EXPECT_FALSE(helper.Create(&window, true, false));
    // The class-wide switches are back as they were.
    EXPECT_EQ(CRenderWGL::GetDisableAcceleration(), 0);
    EXPECT_EQ(CRenderWGL::GetEnableHardwareStereo(), 0);

    // A fresh helper is needed for the failure cases. A failed attempt must leave it unbound, both
    // for a null device context and for a window with no area.
    RenderHelper unbound;
    EXPECT_FALSE(unbound.UseDC(nullptr, true, false));
    EXPECT_FALSE(unbound.IsCreated());
    TestWindow empty(0, 0);
    EXPECT_FALSE(unbound.Create(&empty, true, false));
    EXPECT_FALSE(unbound.IsCreated());
}

// With the selection tool a click is reported on press and again on release; with another
// tool once, on release.
TEST(RenderHelper, ClicksOfTheSelectionToolAndOfOtherTools)
{
    Bound b;
    ASSERT_TRUE(b.created);
    // The centre of sphere 7, so both the press and the release below hit it.
    b.helper.LButtonDown(b.list, RenderHelper::kLeftButton, CPoint(140, 100));
    EXPECT_TRUE(b.window.captured);
    b.helper.LButtonUp(b.list, 0, CPoint(140, 100));
    EXPECT_FALSE(b.window.captured);
    ASSERT_EQ(b.helper.picks.size(), 2u);
    for (const HelperRecorder::Pick& p : b.helper.picks) {
        EXPECT_EQ(p.type, RenderHelper::Click);
        EXPECT_EQ(p.ids, OIDArray{7});
    }

    b.helper.picks.clear();
    b.helper.SetTool(RenderHelper::TranslationTool);
    b.helper.LButtonDown(b.list, RenderHelper::kLeftButton, CPoint(60, 100));
    // With a view tool the press may be the start of a drag, so the click is held back until the
    // release shows that the mouse has not moved.
    EXPECT_TRUE(b.helper.picks.empty());
    b.helper.LButtonUp(b.list, 0, CPoint(60, 100));
    ASSERT_EQ(b.helper.picks.size(), 1u);
    EXPECT_EQ(b.helper.picks[0].ids, OIDArray{8});

    b.helper.picks.clear();
    b.helper.SetTool(RenderHelper::SelectionTool);
    // A double click is reported at once, with no release needed.
    b.helper.LButtonDblClk(b.list, 0, CPoint(60, 100));
    ASSERT_EQ(b.helper.picks.size(), 1u);
    EXPECT_EQ(b.helper.picks[0].type, RenderHelper::DoubleClick);
    EXPECT_EQ(b.helper.picks[0].ids, OIDArray{8});
}

// Runs whole drags against the two pick dots at (140, 100) and (60, 100). A region selects by
// these dots and not by the drawn surface: the band at x = 130 crosses sphere 7, which covers 120
// to 160, yet picks nothing because it passes 10 pixels from the dot. The second rectangle is
// dragged up and to the left, so corners must work in either order. The lassos are left open, and
// the edge from the last point back to the first is implied.
TEST(RenderHelper, RectanglesAndLassosPickTheirDots)
{
    struct Case {
        const char* name;
        RenderHelper::SelectionToolType tool;
        std::vector<CPoint> drag; // press, moves, release at the last
        OIDArray picked;
    };
    const Case cases[] = {
        {"rectangle round the right sphere", RenderHelper::RectangleSelection, {{120, 80}, {150, 110}, {160, 120}}, {7}},
        {"rectangle round both", RenderHelper::RectangleSelection, {{190, 190}, {20, 20}}, {7, 8}},
        // Zero width: the tolerance widens it, and it holds the dot under the line.
        {"zero-width band", RenderHelper::RectangleSelection, {{140, 60}, {140, 140}}, {7}},
        {"zero-width band beside the dot", RenderHelper::RectangleSelection, {{130, 60}, {130, 140}}, {}},
        {"lasso round the left sphere", RenderHelper::LassoSelection, {{40, 80}, {80, 80}, {80, 120}, {40, 120}}, {8}},
        {"lasso round nothing", RenderHelper::LassoSelection, {{90, 10}, {110, 10}, {110, 30}}, {}},
    };
    for (const Case& c : cases) {
        // Each case gets its own window and helper, so no picks or feedback carry over from the
        // one before.
        Bound b;
        ASSERT_TRUE(b.created);
        b.helper.SetSelectionTool(c.tool);
        b.helper.LButtonDown(b.list, RenderHelper::kLeftButton, c.drag.front());
        for (std::size_t i = 1; i < c.drag.size(); ++i)
            b.helper.MouseMove(RenderHelper::kLeftButton, c.drag[i]);
        b.helper.LButtonUp(b.list, 0, c.drag.back());
        // The press clicks; the release selects the region and takes the feedback away.
        ASSERT_EQ(b.helper.picks.size(), 2u) << c.name;
        EXPECT_EQ(b.helper.picks[1].type, RenderHelper::Region) << c.name;
        EXPECT_EQ(b.helper.picks[1].ids, c.picked) << c.name;
        EXPECT_TRUE(b.helper.GetRubberBand().IsRectEmpty()) << c.name;
        EXPECT_TRUE(b.helper.GetShownLasso().empty()) << c.name;
    }
}

TEST(RenderHelper, FeedbackWhileDragging)
{
    Bound b;
    b.helper.SetSelectionTool(RenderHelper::RectangleSelection);
    b.helper.LButtonDown(b.list, RenderHelper::kLeftButton, CPoint(50, 60));
    b.helper.MouseMove(RenderHelper::kLeftButton, CPoint(20, 90));
    // The drag went left and down from (50, 60), and the band comes back with its edges sorted
    // into left, top, right, bottom.
    EXPECT_EQ(b.helper.GetRubberBand(), CRect(20, 60, 50, 90));
    // One repaint in all up to this point, counting the binding, the drawing, the press and the
    // first move.
    EXPECT_EQ(b.window.repaints, 1);
    // A band of no width is not drawn; the previous one goes.
    b.helper.MouseMove(RenderHelper::kLeftButton, CPoint(50, 90));
    EXPECT_TRUE(b.helper.GetRubberBand().IsRectEmpty());
    EXPECT_EQ(b.window.repaints, 2);
    // Ends the drag before the tool changes, so the lasso below starts from a fresh press.
    b.helper.LButtonUp(b.list, 0, CPoint(20, 90));

    b.helper.SetSelectionTool(RenderHelper::LassoSelection);
    b.helper.LButtonDown(b.list, RenderHelper::kLeftButton, CPoint(10, 10));
    b.helper.MouseMove(RenderHelper::kLeftButton, CPoint(30, 10));
    b.helper.MouseMove(RenderHelper::kLeftButton, CPoint(30, 30));
    // The path begins with the point of the press, followed by each move in order.
    EXPECT_EQ(b.helper.GetShownLasso(), (std::vector<CPoint>{{10, 10}, {30, 10}, {30, 30}}));
    // Without the left button moves do nothing.
    b.helper.LButtonUp(b.list, 0, CPoint(30, 30));
    b.helper.MouseMove(0, CPoint(90, 90));
    EXPECT_TRUE(b.helper.GetShownLasso().empty());
}

TEST(RenderHelper, BandColourIsWhatExclusiveOrShows)
{
    struct Case {
        Color background;
        Color band;
    };
    // Red and green are combined with 255 by exclusive or and blue is left alone: 10 becomes 245,
    // 20 becomes 235 and 30 stays. Where red and green are both bright, as in the last two rows,
    // the background comes back unchanged. One bright channel is not enough: 201 with 100 still
    // gives 54 and 155.
    const Case cases[] = {
        {Color(0, 0, 0), Color(255, 255, 0)},
        {Color(10, 20, 30), Color(245, 235, 30)},
        {Color(201, 100, 0), Color(54, 155, 0)},
        {Color(201, 201, 9), Color(201, 201, 9)},
        {Color(255, 255, 255), Color(255, 255, 255)},
    };
    for (const Case& c : cases) {
        // The helper is never bound to a window, since the band colour depends on the background
        // colour alone.
        RenderHelper helper;
        helper.GetRenderer().SetBkColor(c.background);
        EXPECT_EQ(helper.GetBandColor(), c.band);
    }
}

TEST(RenderHelper, RawToolReportsEveryEventWithItsButton)
{
    Bound b;
    b.helper.SetTool(RenderHelper::RawTool);
    b.helper.MouseMove(0, CPoint(5, 5));
    b.helper.RButtonDown(b.list, RenderHelper::kRightButton, CPoint(5, 5));
    b.helper.MouseMove(RenderHelper::kRightButton, CPoint(6, 6));
    b.helper.RButtonUp(b.list, 0, CPoint(6, 6));
    b.helper.MButtonDblClk(b.list, 0, CPoint(6, 6));
    // Buttons are 1 for the middle, 2 for the right and -1 when none is held. A move takes its
    // button from the flags, whereas a press or release takes it from the handler called: the
    // release passes flags of 0 and still reports 2.
    const std::vector<std::pair<int, RenderHelper::RawEventType>> want{
        {-1, RenderHelper::RawMove},
        {2, RenderHelper::RawButtonDown},
        {2, RenderHelper::RawMove},
        {2, RenderHelper::RawButtonUp},
        {1, RenderHelper::RawDoubleClick},
    };
    ASSERT_EQ(b.helper.raws.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(b.helper.raws[i].button, want[i].first) << i;
        EXPECT_EQ(b.helper.raws[i].type, want[i].second) << i;
    }
    // The raw tool takes the events for itself, so no selection is reported alongside them.
    EXPECT_TRUE(b.helper.picks.empty());

    b.helper.KeyDown('a', 1, 0);
    b.helper.KeyChar('a', 1, 0);
    b.helper.KeyUp('a', 1, 0);
    ASSERT_EQ(b.helper.keys.size(), 3u);
    EXPECT_EQ(b.helper.keys[1].second, RenderHelper::KeyCharEvent);
}

TEST(RenderHelper, ViewToolsReportTheirChanges)
{
    Bound b;
    // Rotation: a trackball drag reports the renderer's new model matrix.
    b.helper.SetTool(RenderHelper::RotationTool);
    b.helper.LButtonDown(b.list, RenderHelper::kLeftButton, CPoint(100, 100));
    b.helper.MouseMove(RenderHelper::kLeftButton, CPoint(120, 100));
    b.helper.MouseMove(RenderHelper::kLeftButton, CPoint(140, 100));
    b.helper.LButtonUp(b.list, 0, CPoint(140, 100));
    // One matrix for each of the two moves, and none for the press or the release.
    ASSERT_EQ(b.helper.matrices.size(), 2u);
    Matrix4x4 model(Matrix4x4::IdentityMatrix);
    // The callback hands over the complete model matrix and not the step of the last move, so the
    // last one reported must equal the renderer's own.
    b.helper.GetRenderer().GetModelMatrix(&model);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_DOUBLE_EQ(model(i, j), b.helper.matrices.back()(i, j));
    // Rotation moves, so no click is reported on release.
    EXPECT_TRUE(b.helper.picks.empty());

    // Zoom: dragging down the whole window multiplies the view size by e^1.5.
    b.helper.SetTool(RenderHelper::ZoomTool);
    b.helper.LButtonDown(b.list, RenderHelper::kLeftButton, CPoint(100, 0));
    b.helper.MouseMove(RenderHelper::kLeftButton, CPoint(100, 200));
    ASSERT_EQ(b.helper.sizes.size(), 1u);
    // The drag covers all 200 pixels of the height, so the size goes from 10 to 10 × 4.4817 =
    // 44.817.
    EXPECT_NEAR(b.helper.sizes[0], 10 * std::exp(1.5), 1e-3);
    b.helper.LButtonUp(b.list, 0, CPoint(100, 200));

    // The light tool turns only its light.
    b.helper.GetRenderer().GetModelMatrix(&model);
    b.helper.SetTool(RenderHelper::LightRotationTool);
    // Picks the light that the drag will turn, and its index is what the callback reports.
    b.helper.SetRotatingLight(1);
    b.helper.LButtonDown(b.list, RenderHelper::kLeftButton, CPoint(100, 100));
    b.helper.MouseMove(RenderHelper::kLeftButton, CPoint(130, 100));
    ASSERT_EQ(b.helper.lights.size(), 1u);
    EXPECT_EQ(b.helper.lights[0].first, 1);
    Matrix4x4 after(Matrix4x4::IdentityMatrix);
    b.helper.GetRenderer().GetModelMatrix(&after);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(model(i, j), after(i, j));
}

// Sends settings to the renderer and reads them back as a new record. The sizes, angle and line
// width are numbers that a float holds exactly, so they compare equal even if stored in single
// precision. The matrix entry comes from a sine and is therefore given a tolerance.
TEST(RenderHelper, SettingsRoundTrip)
{
    TestWindow window;
    RenderHelper helper;
    ASSERT_TRUE(helper.Create(&window, true, false));
    RenderAttributes a = HelperAttributes(200, 200);
    a.SetViewSize(7.5);
    a.SetProjection(CRender3D::Perspective);
    a.SetPerspectiveAngle(30);
    a.SetBackgroundColor(Color(1, 2, 3));
    a.SetLightColor(1, Color(9, 8, 7));
    a.SetLightEnabled(1, true);
    a.SetLineWidth(2.5);
    a.SetMatrix(Matrix4x4(Point3d(0, 0, 1), 30.0));
    helper.SetRenderAttributes(a);
    const RenderAttributes back = helper.GetRenderAttributes();
    EXPECT_EQ(back.GetWindowSize(), CSize(200, 200));
    EXPECT_DOUBLE_EQ(back.GetViewSize(), 7.5);
    EXPECT_EQ(back.GetProjection(), CRender3D::Perspective);
    EXPECT_DOUBLE_EQ(back.GetPerspectiveAngle(), 30);
    EXPECT_EQ(back.GetBackgroundColor(), Color(1, 2, 3));
    EXPECT_EQ(back.GetLightColor(1), Color(9, 8, 7));
    EXPECT_TRUE(back.GetLightEnabled(1));
    EXPECT_DOUBLE_EQ(back.GetLineWidth(), 2.5);
    EXPECT_NEAR(back.GetMatrix()(0, 1), a.GetMatrix()(0, 1), 1e-6);
}

TEST(RenderHelper, RenderToDibMakesANewPicture)
{
    DisplayList3D list;
    list.Add(SpherePrimitive(Point3d(0, 0, 0), 3, kHelperRed, 1));
    RenderAttributes a = HelperAttributes(64, 48);
    a.SetBackgroundColor(Color(0, 0, 255));

    // Starts at 1 × 1 to show that the size is taken from the attributes and not from the picture
    // passed in.
    OffscreenPicture true24(1, 1);
    ASSERT_TRUE(RenderHelper::RenderToDib(&list, a, true24, 24));
    EXPECT_EQ(true24.GetWidth(), 64);
    EXPECT_EQ(true24.GetHeight(), 48);
    EXPECT_TRUE(true24.GetColorTable().empty());
    // The smaller side of 48 pixels spans 10 units, so the sphere of radius 3 reaches 14.4 pixels
    // from the centre. The middle pixel is therefore red, dimmed by the lighting to an unknown
    // degree, while (2, 2) is background.
    EXPECT_GT(true24.GetPixel(32, 24).GetR(), 100);
    EXPECT_TRUE(rendertest::Near(true24.GetPixel(2, 2), Color(0, 0, 255)));
    rendertest::SavePng(true24, "render_to_dib_24");

    OffscreenPicture indexed(1, 1);
    ASSERT_TRUE(RenderHelper::RenderToDib(&list, a, indexed, 8));
    EXPECT_EQ(indexed.GetColorTable().size(), 256u);
    // The background must survive the reduction to 256 colours exactly, so no tolerance is given
    // here.
    EXPECT_EQ(indexed.GetPixel(2, 2), Color(0, 0, 255));

    // Sizes and depths that cannot be drawn leave the picture as it was.
    for (const auto& [size, bits] : {std::pair{CSize(0, 10), 24}, std::pair{CSize(10, 10), 7},
                                     std::pair{CSize(40000, 10), 24}}) {
        a.SetWindowSize(size);
        // The picture still holds the 64-pixel result from above. None of the refused sizes is 64
        // wide, so an unchanged width shows that the call failed before replacing it.
        EXPECT_FALSE(RenderHelper::RenderToDib(&list, a, indexed, bits));
        EXPECT_EQ(indexed.GetWidth(), 64);
    }
}

} // namespace

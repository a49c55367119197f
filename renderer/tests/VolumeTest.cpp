// Volumes: the slice choice as a table over view points and axes, the transfer table's bytes,
// and pictures drawn off screen: a density blob, the slice order under turns, skewed grids,
// fast points, and the inputs that draw nothing.
#include "renderer/tests/RenderTestSupport.h"

#include "renderer/VolumeSlicing.h"

#include "core/NComponentVolume.h"
#include "core/VolumePrimitive.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using Halcyne::BoolArray;
using Halcyne::Color;
using Halcyne::ColorArray;
using Halcyne::DisplayList3D;
using Halcyne::Matrix4x4;
using Halcyne::NComponentVolume;
using Halcyne::Point3d;
using Halcyne::VolumePrimitive;
using rendertest::CountNot;
using rendertest::CountPixels;
using rendertest::InkBox;
using rendertest::Near;
using rendertest::SavePng;
using rendertest::Scene;

namespace {

// Tests volume drawing from the slice choice up to finished pictures. The first tests call
// ChooseVolumeSlicing, GetVolumeAxes and MakeVolumeColorTable directly; the rest build a grid with
// MakeGrid, wrap it with MakeVolume, render it in an off-screen picture and inspect pixels.
// Volumes run from red at value 0 to blue at value 1, so a pixel's colour tells which data it
// shows. VolumePixel finds the pixel of a model point through the renderer's own projection, and
// so must be called after the model matrix is set.
const Color kVolumeBackground(20, 30, 60);
const Color kVolumeRed(255, 0, 0);
const Color kVolumeBlue(0, 0, 255);

// A grid of nx × ny × nz intervals with one component, filled by value(i, j, k).
template <typename Fill>
NComponentVolume<float> MakeGrid(const int (&intervals)[3], const Point3d& origin, float spacing, Fill value)
{
    const float o[3] = {static_cast<float>(origin.GetX()), static_cast<float>(origin.GetY()),
                        static_cast<float>(origin.GetZ())};
    // The sizes count intervals, while the loops below run over points: 4 intervals have 5 points,
    // and 0 intervals still have one.
    NComponentVolume<float> grid(1, intervals[0], intervals[1], intervals[2], o, spacing, spacing, spacing);
    for (int i = 0; i < grid.GetNumPointsX(); ++i)
        for (int j = 0; j < grid.GetNumPointsY(); ++j)
            for (int k = 0; k < grid.GetNumPointsZ(); ++k)
                grid.GetComponent(0)[static_cast<std::size_t>(grid.Index(i, j, k))] = value(i, j, k);
    return grid;
}

// Values 0..1 over red..blue, every entry shown at the given opacity.
VolumePrimitive MakeVolume(const NComponentVolume<float>* grid, float transparency, std::size_t entries = 2)
{
    ColorArray colors;
    colors.push_back(kVolumeRed);
    colors.push_back(kVolumeBlue);
    // The number of table entries is separate from the two ramp colours, so tests can vary the
    // table alone. The final 7 is the identifier that the pick test expects back.
    return VolumePrimitive(grid, 0, 1, 0, 1, false, colors, transparency, BoolArray(entries, true), 7);
}

CPoint VolumePixel(CRender3D& r, const Point3d& p)
{
    Point3d q = p;
    r.ModelToScreen(q);
    // Rounded to the nearest pixel, not cut off, so a point just short of a pixel's coordinate
    // does not slip to the one before.
    return CPoint(static_cast<int>(std::lround(q.GetX())), static_cast<int>(std::lround(q.GetY())));
}

// Records the view point that the frame hands to each volume.
class RecordingRenderer : public rendertest::TestRenderer {
public:
    // Grows by one for each volume drawn, so a single frame with one volume leaves one entry.
    std::vector<Point3d> viewPoints;

protected:
    void Volume(const VolumePrimitive& p, bool fast, const Point3d& viewPoint) override
    {
        // The point is stored first and the call then passed on, so the picture is still drawn and
        // can be checked with it.
        viewPoints.push_back(viewPoint);
        TestRenderer::Volume(p, fast, viewPoint);
    }
};

// One row of the slice table: three cell edges and a view direction in, and the expected choice
// out. In the rows below normals 3 to 5 are the opposites of 0 to 2, and they go with downward
// order.
struct SliceCase {
    const char* name;
    Point3d axes[3];
    Point3d view;
    int normal;
    int axis;
    bool downward;
};

TEST(VolumeSlicing, TheNormalNearestTheViewPointFixesAxisAndOrder)
{
    const Point3d x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // The leaning second edge tips the +x face normal to (0.87, -0.5, 0). For the view (0.8, -1,
    // 0) its dot product is 0.8 × 0.87 + 0.5 = 1.19 against 1 for -y, so normal 2 is expected.
    // With plain axes +x reaches only 0.8 and -y wins.
    const double c = std::cos(M_PI / 3), s = std::sin(M_PI / 3);
    const Point3d skewed(c, s, 0); // second axis 60 degrees from the first
    const SliceCase cases[] = {
        {"from +y", {x, y, z}, Point3d(0, 3, 0), 0, 1, false},
        {"from -y", {x, y, z}, Point3d(0, -1, 0), 3, 1, true},
        {"from +z", {x, y, z}, Point3d(0.1, 0.2, 1), 1, 2, false},
        {"from -z", {x, y, z}, Point3d(0.2, 0.3, -0.9), 4, 2, true},
        {"from +x", {x, y, z}, Point3d(2, 0, 0), 2, 0, false},
        {"from -x", {x, y, z}, Point3d(-1, 0.5, 0.5), 5, 0, true},
        {"tie of +y and +x: the first wins", {x, y, z}, Point3d(1, 1, 0), 0, 1, false},
        {"tie of all three", {x, y, z}, Point3d(1, 1, 1), 0, 1, false},
        {"no direction", {x, y, z}, Point3d(0, 0, 0), 0, 1, false},
        {"skewed, from +x: a1 × a2", {x, skewed, z}, Point3d(1, 0, 0), 2, 0, false},
        {"skewed, from -x", {x, skewed, z}, Point3d(-1, 0, 0), 5, 0, true},
        {"skewed, from -(a1 × a2)", {x, skewed, z}, Point3d(-s, c, 0), 5, 0, true},
        {"plain, between -y and +x", {x, y, z}, Point3d(0.8, -1, 0), 3, 1, true},
        {"skewed, between -y and +x: the lean decides", {x, skewed, z}, Point3d(0.8, -1, 0), 2, 0, false},
        {"skewed, from +z", {x, skewed, z}, Point3d(0, 0, 1), 1, 2, false},
    };
    for (const SliceCase& t : cases) {
        const VolumeSlicing got = ChooseVolumeSlicing(t.view, t.axes);
        EXPECT_EQ(got.normal, t.normal) << t.name;
        EXPECT_EQ(got.axis, t.axis) << t.name;
        EXPECT_EQ(got.downward, t.downward) << t.name;
    }
}

TEST(VolumeSlicing, SkewedGridsGiveTheirCellEdgesAndFlatOnesNone)
{
    const int intervals[3] = {4, 4, 2};
    NComponentVolume<float> grid = MakeGrid(intervals, Point3d(0, 0, 0), 1, [](int, int, int) { return 0.0f; });
    // The third angle lies between the first two edges: at 60 degrees the second edge points along
    // (0.5, 0.87, 0), while the other two stay on their axes.
    grid.SetCellAngles(90, 90, 60);
    Point3d axes[3];
    ASSERT_TRUE(GetVolumeAxes(grid, axes));
    EXPECT_NEAR(axes[0].GetX(), 1, 1e-6);
    EXPECT_NEAR(axes[1].GetX(), 0.5, 1e-6);
    EXPECT_NEAR(axes[1].GetY(), std::sqrt(3.0) / 2, 1e-6);
    EXPECT_NEAR(axes[2].GetZ(), 1, 1e-6);

    const int flat[3] = {4, 4, 0}; // one point along z: a zero edge
    NComponentVolume<float> slab = MakeGrid(flat, Point3d(0, 0, 0), 1, [](int, int, int) { return 0.0f; });
    EXPECT_TRUE(GetVolumeAxes(slab, axes)); // orthogonal: the plain axes
    // A skewed grid takes its directions from the cell edges, and an edge of length zero has none.
    // The same slab passed above because it was still orthogonal.
    slab.SetCellAngles(90, 90, 60);
    EXPECT_FALSE(GetVolumeAxes(slab, axes));
}

TEST(VolumeTable, OpacityClippingAndHiddenEntries)
{
    NComponentVolume<float> grid;
    VolumePrimitive p = MakeVolume(&grid, 0.3f, 4);
    p.GetTransferFunction()[2] = false;
    // Four bytes an entry, red, green, blue and opacity, so 4 entries make 16 bytes and entry j
    // has its opacity at 4j + 3.
    std::vector<uint8_t> table = MakeVolumeColorTable(p, false);
    ASSERT_EQ(table.size(), 16u);
    EXPECT_EQ(table[0], 255); // entry 0 is the first colour
    EXPECT_EQ(table[2], 0);
    EXPECT_EQ(table[12 + 2], 255); // the last is the second
    const uint8_t expected[4] = {76, 76, 0, 76}; // 0.3 × 255 truncated; entry 2 hidden
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(table[4 * j + 3], expected[j]) << j;

    // 0.7 × 255 = 178.5 is cut to 178. Entry 2 stays hidden in fast mode too.
    table = MakeVolumeColorTable(p, true);
    EXPECT_EQ(table[3], 178); // fast: 0.7 whatever the transparency
    EXPECT_EQ(table[11], 0);

    // Clipping makes the first and last entries transparent, as they stand for values at or beyond
    // the range. Entry 1 keeps its 76.
    p.SetClipOutsideRange(true);
    table = MakeVolumeColorTable(p, false);
    EXPECT_EQ(table[3], 0);
    EXPECT_EQ(table[7], 76);
    EXPECT_EQ(table[15], 0);

    // Both entries of this table are ends, so clipping them would hide the whole volume; they are
    // expected to stay opaque.
    VolumePrimitive two = MakeVolume(&grid, 1.0f, 2);
    two.SetClipOutsideRange(true); // too short for its ends to be clipped
    table = MakeVolumeColorTable(two, false);
    EXPECT_EQ(table[3], 255);
    EXPECT_EQ(table[7], 255);

    // An opacity that is not a number must become 0, not whatever byte a conversion might give.
    two.SetTransparency(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(MakeVolumeColorTable(two, false)[3], 0);
    // An empty table means the size is refused. Sizes that are not powers of two fail, and so do
    // 0, 1 and 2048; of the sizes tried, 2, 8 and 1024 pass.
    for (const std::size_t size : {0u, 1u, 3u, 6u, 1000u, 2000u, 2048u})
        EXPECT_TRUE(MakeVolumeColorTable(MakeVolume(&grid, 1.0f, size), false).empty()) << size;
    for (const std::size_t size : {2u, 8u, 1024u})
        EXPECT_EQ(MakeVolumeColorTable(MakeVolume(&grid, 1.0f, size), false).size(), 4 * size) << size;
}

// A bell-shaped density around point (10, 10, 10), the middle of a grid with 20 intervals: 1 at
// the centre, about 0.61 three steps away and about 0.14 six steps away.
float Blob(int i, int j, int k)
{
    const double r2 = (i - 10) * (i - 10) + (j - 10) * (j - 10) + (k - 10) * (k - 10);
    return static_cast<float>(std::exp(-r2 / 18.0));
}

TEST(VolumePicture, ADensityBlobShowsColourWhereTheGridProjectsAndBackgroundElsewhere)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    s.renderer->SetBkColor(kVolumeBackground);
    const int intervals[3] = {20, 20, 20};
    // Twenty steps of 0.3 from -3 reach +3, which puts the blob's peak at the origin and so in the
    // middle of the picture.
    const NComponentVolume<float> grid = MakeGrid(intervals, Point3d(-3, -3, -3), 0.3f, Blob);
    // With eight entries the lowest one covers the thin rim. The pixel tested 55 to the right of
    // the centre is 2.75 units or about 9 grid steps out, where the density is only about 0.01.
    VolumePrimitive volume = MakeVolume(&grid, 0.25f, 8);
    volume.GetTransferFunction()[0] = false; // thin density is hidden
    DisplayList3D list;
    list.Add(volume);
    const Matrix4x4 turn(Point3d(1, 1, 0), 30.0);
    s.renderer->SetModelMatrix(&turn);
    s.renderer->Render(&list);
    SavePng(s.picture, "volume_blob");
    EXPECT_EQ(s.renderer->GetError(), 0);
    // OpenGL errors belong to the current context, so the renderer's context must be current
    // before glGetError is asked.
    s.renderer->MakeCurrent(true);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); // the saved state came back in balance

    // Dense centre: the high end of the ramp shows over the background.
    const Color centre = s.picture.GetPixel(100, 100);
    EXPECT_GT(centre.GetB(), kVolumeBackground.GetB() + 60);
    EXPECT_GT(centre.GetB(), centre.GetR());
    // The grid spans ±3 units (±5.2 once turned) in a view of 10: nothing beyond it.
    const auto ink = InkBox(s.picture, kVolumeBackground);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GT(ink.x0, 10);
    EXPECT_LT(ink.x1, 190);
    EXPECT_GT(ink.y0, 10);
    EXPECT_LT(ink.y1, 190);
    // The thin edge of the blob is hidden: a ring inside the grid's projection stays background.
    EXPECT_TRUE(Near(s.picture.GetPixel(100 + 55, 100), kVolumeBackground));
    // Equal counts mean that no changed pixel lies outside the square from 40 to 160, which is 3
    // units to each side of the centre.
    EXPECT_EQ(CountNot(s.picture, kVolumeBackground), CountPixels(s.picture, 40, 40, 160, 160, [](const Color& c) {
                  return !Near(c, kVolumeBackground);
              }));
}

// Two planes of a 4 × 4 × 1 grid along z: red at z = -0.5, blue at z = +0.5, half opaque.
NComponentVolume<float> TwoPlanes()
{
    const int intervals[3] = {4, 4, 1};
    // The value is the plane number itself, 0 or 1, so each plane sits at one end of the colour
    // ramp.
    return MakeGrid(intervals, Point3d(-2, -2, -0.5), 1, [](int, int, int k) { return static_cast<float>(k); });
}

// Checks the order in two ways: the slicing worked out from the recorded view point for each turn,
// and the blended colours for the turns that show the planes face on.
TEST(VolumePicture, TurnsChangeTheSlicingAxisAndHalfTurnsTheOrder)
{
    const NComponentVolume<float> grid = TwoPlanes();
    DisplayList3D list;
    list.Add(MakeVolume(&grid, 0.5f));

    struct Turn {
        const char* name;
        Matrix4x4 matrix;
        int axis;
        bool downward;
    };
    const Turn turns[] = {
        {"front", Matrix4x4(Point3d(0, 1, 0), 0.0), 2, false},
        {"quarter about x", Matrix4x4(Point3d(1, 0, 0), 90.0), 1, false},
        {"quarter about y", Matrix4x4(Point3d(0, 1, 0), 90.0), 0, true},
        {"half about y", Matrix4x4(Point3d(0, 1, 0), 180.0), 2, true},
    };
    for (const Turn& t : turns) {
        // Built by hand because Scene holds a plain TestRenderer. A new renderer for each turn
        // starts with no view points, and the picture is declared first so that it outlives the
        // renderer.
        OffscreenPicture picture(120, 120);
        RecordingRenderer r;
        ASSERT_TRUE(r.Create(&picture, 0));
        r.SetAntialiasing(false);
        r.SetViewSize(10);
        r.SetBkColor(Color(0, 0, 0));
        r.SetModelMatrix(&t.matrix);
        r.Render(&list);
        // One volume in one frame must give one view point; the check also guards the index below.
        ASSERT_EQ(r.viewPoints.size(), 1u);
        Point3d axes[3];
        ASSERT_TRUE(GetVolumeAxes(grid, axes));
        const VolumeSlicing slicing = ChooseVolumeSlicing(r.viewPoints[0], axes);
        EXPECT_EQ(slicing.axis, t.axis) << t.name;
        EXPECT_EQ(slicing.downward, t.downward) << t.name;
        // After a quarter turn the planes stand edge on and the slices cut across both, so the
        // simple two-layer colours below do not apply.
        if (slicing.axis != 2)
            continue;
        SavePng(picture, std::string("volume_planes_") + (t.downward ? "back" : "front"));
        // The near plane is drawn last, over the far one, which still shows through.
        const Color c = picture.GetPixel(60, 60);
        // At half opacity the far plane leaves 255 × 0.5 = 127 over black, and the near plane
        // halves that to 63 while adding 127 of its own colour. Drawn in the wrong order, the two
        // figures would change places.
        const int nearChannel = t.downward ? c.GetR() : c.GetB();
        const int farChannel = t.downward ? c.GetB() : c.GetR();
        EXPECT_NEAR(nearChannel, 127, 3) << t.name;
        EXPECT_NEAR(farChannel, 63, 3) << t.name;
    }
}

TEST(VolumePicture, SkewedGridsDrawTheirParallelogram)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    // All values are 1, so the shape shows as plain opaque blue and a pixel is either inside or
    // outside.
    const int intervals[3] = {4, 4, 1};
    NComponentVolume<float> grid = MakeGrid(intervals, Point3d(0, 0, 0), 1, [](int, int, int) { return 1.0f; });
    grid.SetCellAngles(90, 90, 45);
    DisplayList3D list;
    list.Add(MakeVolume(&grid, 1.0f));
    // Brings the leaning shape, about 6.8 wide and 2.8 high, near the middle of the view.
    // VolumePixel applies the same matrix, so the points below stay in grid coordinates.
    const Matrix4x4 shift = [] {
        Matrix4x4 m;
        m.SetTranslation(-3, -1.5, 0);
        return m;
    }();
    s.renderer->SetModelMatrix(&shift);
    s.renderer->Render(&list);
    SavePng(s.picture, "volume_skewed");
    // The rows lean by 45 degrees: the bottom row spans x 0..4, the row at y 2.5 spans 2.5..6.5.
    auto at = [&](double x, double y) {
        const CPoint p = VolumePixel(*s.renderer, Point3d(x, y, 0));
        return s.picture.GetPixel(p.x, p.y);
    };
    EXPECT_TRUE(Near(at(1, 0.3), kVolumeBlue));
    // This point and the last one tell the lean from a plain square: an upright 4 × 4 grid would
    // leave (6, 2.5) black and fill (0.5, 2.5).
    EXPECT_TRUE(Near(at(6, 2.5), kVolumeBlue));
    EXPECT_TRUE(Near(at(6, 0.3), Color(0, 0, 0)));
    EXPECT_TRUE(Near(at(0.5, 2.5), Color(0, 0, 0)));
}

TEST(VolumePicture, FastVolumesAreTwoPixelPointsAtSevenTenths)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    // Three points by three by one, so nine dots are expected, each 2 × 2 pixels: 36 pixels in
    // all.
    const int intervals[3] = {2, 2, 0};
    const NComponentVolume<float> grid = MakeGrid(intervals, Point3d(-2, -2, 0), 2, [](int, int, int) { return 1.0f; });
    DisplayList3D list;
    list.SetRenderMode(DisplayList3D::Fast);
    list.Add(MakeVolume(&grid, 0.1f)); // the primitive's own opacity is not used
    // A wide line is set on purpose: the dots must keep their two pixels whatever the line width.
    s.renderer->SetLineWidth(5);
    s.renderer->Render(&list);
    SavePng(s.picture, "volume_fast");
    // Full blue at an opacity of 0.7 over black: 178.5 cut to 178.
    const Color dot(0, 0, 178);
    EXPECT_EQ(CountPixels(s.picture, 0, 0, 200, 200, [&](const Color& c) { return Near(c, dot); }), 9 * 4);
    // The same count without regard to colour, so together with the check above no pixel of
    // another shade was drawn.
    EXPECT_EQ(CountNot(s.picture, Color(0, 0, 0)), 9 * 4);
    const CPoint centre = VolumePixel(*s.renderer, Point3d(0, 0, 0));
    // Neighbouring dots are 2 units or 40 pixels away, so this window of 10 × 10 pixels holds the
    // middle dot alone.
    const auto ink = InkBox(s.picture, Color(0, 0, 0), centre.x - 5, centre.y - 5, centre.x + 5, centre.y + 5);
    EXPECT_EQ(ink.Width(), 2);
    EXPECT_EQ(ink.Height(), 2);
}

TEST(VolumePicture, ValuesThatAreNotNumbersLeaveHolesAndInfinitiesTakeTheEnds)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const int intervals[3] = {8, 8, 0}; // one point along z: a flat orthogonal grid still draws
    // Point (4, 4) lies at the origin. Columns left of it hold minus infinity and the others plus
    // infinity, so the picture should be red on the left and blue on the right with a hole in the
    // middle.
    const NComponentVolume<float> grid = MakeGrid(intervals, Point3d(-4, -4, 0), 1, [&](int i, int j, int) {
        if (i == 4 && j == 4)
            return nan;
        return i < 4 ? -inf : inf;
    });
    DisplayList3D list;
    list.Add(MakeVolume(&grid, 1.0f));
    s.renderer->Render(&list);
    SavePng(s.picture, "volume_not_numbers");
    auto at = [&](double x, double y) {
        const CPoint p = VolumePixel(*s.renderer, Point3d(x, y, 0));
        return s.picture.GetPixel(p.x, p.y);
    };
    EXPECT_TRUE(Near(at(-3.5, -3.5), kVolumeRed));
    EXPECT_TRUE(Near(at(3.5, 3.5), kVolumeBlue));
    EXPECT_TRUE(Near(at(0.2, 0.2), Color(0, 0, 0))); // the four cells around the missing value
    // x = -0.8 is nearer to the good column at -1 than to the missing point, yet it must be black:
    // a cell with one missing corner is left out whole.
    EXPECT_TRUE(Near(at(-0.8, 0.5), Color(0, 0, 0)));
    EXPECT_TRUE(Near(at(0.5, 1.5), kVolumeBlue)); // the next row's cells draw again
}

TEST(VolumePick, AClickOnTheGridGivesItsIdentifierAndBesideItNothing)
{
    const NComponentVolume<float> grid = TwoPlanes();
    DisplayList3D list;
    list.Add(MakeVolume(&grid, 0.5f));
    // Culling may change how candidates are found but not the answer, so both settings must pass
    // the same checks.
    for (const bool culling : {true, false}) {
        Scene s(120, 120);
        ASSERT_TRUE(s.created);
        s.renderer->SetPickCulling(culling);
        auto click = [&](const Point3d& where) {
            const CPoint p = VolumePixel(*s.renderer, where);
            // A fresh array for each click, so hits from the grid cannot carry over to the click
            // beside it.
            Halcyne::OIDArray hits;
            s.renderer->Pick(list, CRect(p.x - 2, p.y - 2, p.x + 2, p.y + 2), hits);
            return hits;
        };
        // The grid reaches 2 units from the centre. This point is well inside, while (4, 4) is 2
        // units or 24 pixels beyond the edge, far more than the click square's 2 pixels.
        const Halcyne::OIDArray on = click(Point3d(0.5, 0.5, 0));
        ASSERT_FALSE(on.empty()) << culling;
        // The volume may be reported more than once, so the number of hits is left open and each
        // one is compared.
        for (const unsigned id : on)
            EXPECT_EQ(id, 7u);
        EXPECT_TRUE(click(Point3d(4, 4, 0)).empty()) << culling;
    }
}

// Renders a list of inputs that cannot be drawn and expects an untouched background and no error
// from each, then draws a usable volume as a counter-check.
TEST(VolumePicture, UnusableInputsDrawNothing)
{
    const int intervals[3] = {4, 4, 4};
    const NComponentVolume<float> grid = MakeGrid(intervals, Point3d(-2, -2, -2), 1, [](int, int, int) { return 0.5f; });
    const int flat[3] = {4, 4, 0};
    NComponentVolume<float> skewedSlab = MakeGrid(flat, Point3d(-2, -2, 0), 1, [](int, int, int) { return 0.5f; });
    skewedSlab.SetCellAngles(90, 90, 60);
    const NComponentVolume<float> atTheTop = MakeGrid(intervals, Point3d(-2, -2, -2), 1, [](int, int, int) { return 1.0f; });
    const NComponentVolume<float> belowTheBottom =
        MakeGrid(intervals, Point3d(-2, -2, -2), 1, [](int, int, int) { return -5.0f; });
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case {
        const char* name;
        VolumePrimitive volume;
    };
    std::vector<Case> cases;
    cases.push_back({"no grid", MakeVolume(nullptr, 1.0f)});
    cases.push_back({"transfer size 3", MakeVolume(&grid, 1.0f, 3)});
    cases.push_back({"transfer size 2000", MakeVolume(&grid, 1.0f, 2000)});
    VolumePrimitive equal = MakeVolume(&grid, 1.0f);
    // A range of zero width gives no scale from a value to a table entry.
    equal.SetDisplayMax(equal.GetDisplayMin());
    cases.push_back({"equal min and max", equal});
    VolumePrimitive notANumber = MakeVolume(&grid, 1.0f);
    notANumber.SetDisplayMax(nan);
    cases.push_back({"max not a number", notANumber});
    VolumePrimitive infinite = MakeVolume(&grid, 1.0f);
    // With an infinite end the width of the range is infinite too, so finite values have no usable
    // place in it.
    infinite.SetDisplayMin(-std::numeric_limits<float>::infinity());
    cases.push_back({"infinite min", infinite});
    cases.push_back({"skewed grid with a zero edge", MakeVolume(&skewedSlab, 1.0f)});
    for (const NComponentVolume<float>* ends : {&atTheTop, &belowTheBottom}) {
        // Values of 1 fall on the last entry and values of -5 on the first, and clipping makes
        // both transparent. Four entries are needed, since a table of two is not clipped.
        VolumePrimitive clipped = MakeVolume(ends, 1.0f, 4);
        clipped.SetClipOutsideRange(true);
        cases.push_back({"values at or beyond an end, clipped", clipped});
    }
    const NComponentVolume<float> empty(1);
    cases.push_back({"grid without points", MakeVolume(&empty, 1.0f)});

    for (const Case& c : cases) {
        // A new scene for each case, so neither pixels nor an error from one case can reach the
        // next.
        Scene s(64, 64);
        ASSERT_TRUE(s.created);
        s.renderer->SetBkColor(kVolumeBackground);
        DisplayList3D list;
        list.Add(c.volume);
        s.renderer->Render(&list);
        // The tolerance is 0 here, so even a faint trace one step off the background counts as
        // drawing.
        EXPECT_EQ(CountNot(s.picture, kVolumeBackground, 0), 0) << c.name;
        EXPECT_EQ(s.renderer->GetError(), 0) << c.name;
    }
    // The same grid with a usable table does draw.
    Scene s(64, 64);
    ASSERT_TRUE(s.created);
    s.renderer->SetBkColor(kVolumeBackground);
    DisplayList3D list;
    list.Add(MakeVolume(&grid, 1.0f, 4));
    s.renderer->Render(&list);
    // Without this check a scene that never draws would pass all the cases above. The grid covers
    // about 25 × 25 pixels, so 100 leaves a wide margin.
    EXPECT_GT(CountNot(s.picture, kVolumeBackground), 100);
}

} // namespace

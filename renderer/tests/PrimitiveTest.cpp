// Lights, colour handling, meshes and the unlit kinds: which OpenGL lights receive which
// sources, that colour tracking and materials agree, tessellation counts, dashes, 2-D blocks
// and degenerate tubes.
#include "renderer/tests/RenderTestSupport.h"

#include "core/TetrahedronPrimitive.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Halcyne::Color;
using Halcyne::ConePrimitive;
using Halcyne::CylinderPrimitive;
using Halcyne::DashedLinePrimitive;
using Halcyne::DisplayList3D;
using Halcyne::LightSource;
using Halcyne::Point3d;
using Halcyne::SpherePrimitive;
using rendertest::CountNot;
using rendertest::CountPixels;
using rendertest::InkBox;
using rendertest::Near;
using rendertest::SavePng;
using rendertest::Scene;

namespace {

TEST(Lights, EnabledLightsArePackedOntoTheFirstOpenGLLights)
{
    Scene s(32, 32);
    ASSERT_TRUE(s.created);
    // Lights 1 and 3 are on, 0 and 2 off, so GL_LIGHT0 receives light 1 and GL_LIGHT1 receives
    // light 3, while GL_LIGHT2 and GL_LIGHT3 stay off.
    s.renderer->SetLight(0, LightSource(Point3d(0, 0, 1), Color(255, 255, 255), false));
    s.renderer->SetLight(1, LightSource(Point3d(1, 0, 0), Color(255, 0, 0), true));
    s.renderer->SetLight(2, LightSource(Point3d(0, 1, 0), Color(0, 255, 0), false));
    s.renderer->SetLight(3, LightSource(Point3d(0, 0, 1), Color(255, 255, 255), true));
    s.renderer->MakeCurrent(true);
    glMatrixMode(GL_MODELVIEW);
    // OpenGL transforms a light position by the modelview matrix current at the time of the call.
    // With identity, the position read back below is the direction as given.
    glLoadIdentity();
    s.renderer->EnableLighting(true);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
    float diffuse[4], position[4];
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_FLOAT_EQ(diffuse[0], 0.8f); // light 1, red, dimmed to 0.8
    EXPECT_FLOAT_EQ(diffuse[1], 0.0f);
    EXPECT_FLOAT_EQ(position[0], 1.0f);
    EXPECT_FLOAT_EQ(position[3], 0.0f); // directional
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 0.8f); // light 3, white
    float ambient[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_NEAR(ambient[0], 0.2f, 1e-6);

    s.renderer->EnableLighting(false);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_FLAT);
}

TEST(Lights, OutOfRangeIndicesReadLightZeroAndWriteNothing)
{
    LightGL lights;
    lights.SetLight(0, LightSource(Point3d(1, 2, 3), Color(1, 2, 3), true));
    // The writes at 7 and -1 must vanish, not wrap round: 7 modulo 4 would switch on light 3,
    // which the loop below would find. Reading index 7 gives light 0's colour.
    lights.SetLight(7, LightSource(Point3d(9, 9, 9), Color(9, 9, 9), true));
    lights.SetLight(-1, LightSource(Point3d(9, 9, 9), Color(9, 9, 9), true));
    EXPECT_EQ(lights.GetLight(7).GetColor(), Color(1, 2, 3));
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(lights.GetLight(i).GetEnabled());
    ClipPlaneGL planes;
    planes.SetEnabled(6, true);
    planes.SetType(-1, CRender3D::ModelFixed);
    EXPECT_FALSE(planes.GetEnabled(6));
    EXPECT_EQ(planes.GetType(-1), CRender3D::ViewFixed);
}

// A scene of every lit kind; both colour paths must give the same pixels.
void AddLitScene(DisplayList3D& list)
{
    list.Add(SpherePrimitive(Point3d(-2.5, 2, 0), 1.5, Color(200, 120, 30), 1));
    list.Add(SpherePrimitive(Point3d(2.5, 2, 1), 1.2, Color(40, 200, 90, 150), 2));
    list.Add(CylinderPrimitive(Point3d(-3, -2, 0), Color(10, 90, 220), Point3d(3, -2.5, -1), Color(220, 220, 0), 0.6, 3));
    list.Add(ConePrimitive(Point3d(0, 0, 0), Point3d(1, 1.5, 2), Color(180, 30, 180), 0.8, 4));
    list.Add(Halcyne::TrianglePrimitive(Point3d(-4, -4, 0), Point3d(-2, -4, 0), Point3d(-3, -3, 0), Point3d(0, 0, 1),
                                        Color(250, 250, 250), 5));
    list.Add(Halcyne::EllipsoidPrimitive(Point3d(3, -4, 0), Point3d(1.5, 0.7, 0.5),
                                         Halcyne::Matrix4x4(Point3d(0, 0, 1), 30.0), Color(100, 220, 220), 6));
    list.Add(Halcyne::TetrahedronPrimitive(Point3d(-1, 3, 0), Point3d(1, 3, 0), Point3d(0, 4.5, 0),
                                           Point3d(0, 3.5, 1.5)));
}

TEST(Lights, ColourTrackingAndMaterialsGiveTheSamePixels)
{
    Scene materials(240, 240), tracking(240, 240);
    ASSERT_TRUE(materials.created && tracking.created);
    tracking.renderer->SetColorTracking(true);
    const Halcyne::Matrix4x4 turn(Point3d(1, 1, 0), 25.0);
    DisplayList3D list;
    AddLitScene(list);
    for (Scene* s : {&materials, &tracking}) {
        s->renderer->SetAntialiasing(true);
        s->renderer->SetModelMatrix(&turn);
        s->renderer->SetLight(1, LightSource(Point3d(1, 1, 1), Color(120, 120, 255), true));
        s->renderer->Render(&list);
    }
    SavePng(materials.picture, "lit_materials");
    SavePng(tracking.picture, "lit_tracking");
    // Two black pictures would also agree, so more than 5000 of the 57600 pixels must be drawn.
    EXPECT_GT(CountNot(materials.picture, Color(0, 0, 0)), 5000);
    int differing = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x)
            differing += !Near(materials.picture.GetPixel(x, y), tracking.picture.GetPixel(x, y), 2);
    EXPECT_EQ(differing, 0);
}

TEST(Meshes, TessellationTableAndVertexCounts)
{
    CRenderWGL r;
    const int slices[] = {6, 10, 16, 24, 48};
    const int stacks[] = {4, 8, 10, 16, 32};
    const int sides[] = {4, 12, 16, 24, 48};
    for (int i = 0; i < CRenderGL::kMeshes; ++i) {
        EXPECT_EQ(r.GetSphereMesh(i).GetSlices(), slices[i]);
        EXPECT_EQ(r.GetSphereMesh(i).GetStacks(), stacks[i]);
        EXPECT_EQ(r.GetCylinderMesh(i).GetSides(), sides[i]);
    }
    // Quality 0, opaque: one fan of 10 and three bands (rows 1 to 4 of 8).
    EXPECT_EQ(r.GetSphereMesh(1).CountVertices(true), 12 + 3 * 22);
    // Fast, opaque: one fan and one band.
    EXPECT_EQ(r.GetSphereMesh(0).CountVertices(true), 8 + 14);
    // A sphere that is not opaque needs its far side too: two fans of 12 and all six bands of 22
    // make 156 vertices, twice the 78 of the opaque one.
    EXPECT_EQ(r.GetSphereMesh(1).CountVertices(false), 2 * 12 + 6 * 22);
    // Quality q uses mesh q + 1; values outside 0 to 3, such as 7 and -1, fall to the finest mesh,
    // 4.
    const std::pair<int, int> indices[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {7, 4}, {-1, 4}};
    for (const auto& [quality, index] : indices)
        EXPECT_EQ(CRenderGL::MeshIndex(false, quality), index) << quality;
    EXPECT_EQ(CRenderGL::MeshIndex(true, 3), 0);
}

// Triangles and vertices that a cylinder draws, read through OpenGL feedback.
struct Feedback {
    int triangles = 0;
    bool finite = true;
};

Feedback CaptureCylinder(Scene& s, const Point3d& e1, const Point3d& e2, bool half, int projection,
                         const Point3d& reference)
{
    std::vector<float> buffer(100000);
    s.renderer->MakeCurrent(true);
    // Culled polygons produce no feedback, so culling is off to count the back half too.
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The volume holds the whole tube, from x = -2 to 2 with radius 1, because clipping could drop
    // or reshape polygons and change the count.
    glOrtho(-5, 5, -5, 5, -50, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The buffer has to be set before entering feedback mode. GL_3D stores x, y and z per vertex,
    // which is why the parser steps 3 floats per vertex.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    s.renderer->GetCylinderMesh(1).Draw(1.0, e1, e2, half, projection, reference);
    // Leaving feedback mode returns the number of floats written, or a negative value if the
    // buffer overflowed; the loop then does not run and the count stays 0. A tube of 24 triangles
    // needs 24 × 11 = 264 floats, far below the 100000 here.
    const int n = glRenderMode(GL_RENDER);
    Feedback f;
    for (int i = 0; i < n;) {
        // A polygon is its token, a vertex count and the coordinates, so a triangle takes 2 + 9 =
        // 11 floats. Skipping them whole keeps a coordinate from being taken for a token.
        if (buffer[static_cast<std::size_t>(i)] == GL_POLYGON_TOKEN) {
            const int count = static_cast<int>(buffer[static_cast<std::size_t>(i) + 1]);
            ++f.triangles;
            for (int k = 0; k < 3 * count; ++k)
                f.finite = f.finite && std::isfinite(buffer[static_cast<std::size_t>(i + 2 + k)]);
            i += 2 + 3 * count;
        } else {
            ++i;
        }
    }
    return f;
}

TEST(Meshes, HalfTubesFaceTheViewerAndDegenerateTubesStayFinite)
{
    Scene s(64, 64);
    ASSERT_TRUE(s.created);
    const Point3d a(-2, 0, 0), b(2, 0, 0);
    // Each side of a tube is two triangles: 12 sides give 24, the half tube's 6 sides give 12.
    EXPECT_EQ(CaptureCylinder(s, a, b, false, 0, Point3d(0, 0, 1)).triangles, 24); // 12 sides
    EXPECT_EQ(CaptureCylinder(s, a, b, true, 0, Point3d(0, 0, 1)).triangles, 12);  // 6 sides and the closing pair
    // A reference along the axis gives no facing side: the full tube, and no NaN.
    const Feedback along = CaptureCylinder(s, a, b, true, 0, Point3d(5, 0, 0));
    EXPECT_EQ(along.triangles, 24);
    EXPECT_TRUE(along.finite);
    // The origin is the midpoint of a and b, so the vector from the tube to the reference has
    // length zero, and scaling it to unit length would give NaN.
    const Feedback perspective = CaptureCylinder(s, a, b, true, 1, Point3d(0, 0, 0)); // reference at the midpoint
    EXPECT_EQ(perspective.triangles, 24);
    EXPECT_TRUE(perspective.finite);
    EXPECT_EQ(CaptureCylinder(s, a, a, false, 0, Point3d(0, 0, 1)).triangles, 0);
}

TEST(Meshes, CappedOpaqueCylinderIsAHalfTubeFacingTheViewer)
{
    // Seen along its axis from the side, the half tube faces the viewer: its silhouette is the
    // same as the full tube's.
    Scene half(200, 200), full(200, 200);
    ASSERT_TRUE(half.created && full.created);
    CylinderPrimitive capped(Point3d(0, -3, 0), Color(200, 200, 200), Point3d(0, 3, 0), Color(200, 200, 200), 1.0, 1);
    CylinderPrimitive open = capped;
    // Without caps the inside of the tube can be seen from the ends, so this copy is drawn as a
    // full tube and serves as the yardstick.
    open.SetIsCapped(false);
    DisplayList3D a, b;
    a.Add(capped);
    b.Add(open);
    // The turn is about the cylinder's own axis, so the full tube's outline stays the same. A half
    // tube fixed in model space would turn with it and span -0.77 to 1 instead of -1 to 1, which
    // the width comparison would catch.
    const Halcyne::Matrix4x4 turn(Point3d(0, 1, 0), 40.0);
    half.renderer->SetModelMatrix(&turn);
    full.renderer->SetModelMatrix(&turn);
    half.renderer->Render(&a);
    full.renderer->Render(&b);
    SavePng(half.picture, "cylinder_half_tube");
    EXPECT_EQ(InkBox(half.picture, Color()).Width(), InkBox(full.picture, Color()).Width());
    EXPECT_GT(half.picture.GetPixel(100, 100).GetR(), 100);
}

// Lit pixels along the middle row of a horizontal dashed line from x = 20 to x = 180.
std::vector<bool> DashPattern(int dashes, bool startBlank)
{
    Scene s(200, 200);
    // GoogleTest's ASSERT macros return without a value, so a function that returns a vector has
    // to use EXPECT.
    EXPECT_TRUE(s.created);
    DisplayList3D list;
    // At 20 pixels per unit, y = 0.01 is at 99.8, inside row 99; y = 0 would lie on the border
    // between rows 99 and 100, where rounding decides.
    list.Add(DashedLinePrimitive(Point3d(-4, 0.01, 0), Point3d(4, 0.01, 0), Color(255, 255, 255), 1, dashes, startBlank, 1));
    s.renderer->Render(&list);
    std::vector<bool> lit;
    for (int x = 20; x < 180; ++x)
        lit.push_back(s.picture.GetPixel(x, 99).GetR() > 128);
    return lit;
}

TEST(Primitives, DashedLinesDivideTheLineIntoEqualParts)
{
    // Three dashes with gaps between them make 2 × 3 - 1 = 5 parts; a blank at each end adds two,
    // which gives 7.
    struct Case {
        bool startBlank;
        int parts;
        std::vector<bool> drawn;
    } cases[] = {
        {false, 5, {true, false, true, false, true}},
        {true, 7, {false, true, false, true, false, true, false}},
    };
    for (const Case& c : cases) {
        const std::vector<bool> lit = DashPattern(3, c.startBlank);
        for (int part = 0; part < c.parts; ++part) {
            // Samples the middle of a part, away from the rounding at its ends: with 5 parts of 32
            // columns, part 0 is read at index 16, which is column 36.
            const int middle = static_cast<int>((part + 0.5) * 160.0 / c.parts);
            EXPECT_EQ(lit[static_cast<std::size_t>(middle)], c.drawn[static_cast<std::size_t>(part)])
                << "blank start " << c.startBlank << " part " << part;
        }
        EXPECT_EQ(lit.front(), !c.startBlank);
        EXPECT_EQ(lit.back(), !c.startBlank);
        // Counts the places where a lit column follows a dark one or the start, so a dash broken
        // between the sampled middles would show as a fourth run.
        int runs = 0;
        for (std::size_t i = 0; i < lit.size(); ++i)
            runs += lit[i] && (i == 0 || !lit[i - 1]);
        EXPECT_EQ(runs, 3);
    }
}

TEST(Primitives, LineArrayWidthStaysForTheFollowingArc)
{
    Scene s(200, 200);
    ASSERT_TRUE(s.created);
    // The renderer's own width is 1 and the array's is 4, so an arc 4 columns wide shows that the
    // array's width is still in force when the arc is drawn.
    s.renderer->SetLineWidth(1);
    DisplayList3D list;
    list.Add(Halcyne::LineArrayPrimitive(4.0f, {Halcyne::LinePrimitive(Point3d(-4, 3, 0), Point3d(4, 3, 0),
                                                                         Color(255, 0, 0), 1, 1)}));
    // A half circle of radius 4 about (0, -2): vertical where it starts, at x = -4.
    list.Add(Halcyne::ArcPrimitive(Point3d(0, -2, 0), Point3d(0, 0, 1), Point3d(-4, -2, 0), 180.0, 32, Color(0, 255, 0), 1, 2));
    s.renderer->Render(&list);
    SavePng(s.picture, "line_array_then_arc");
    // Scans one row, 145, just below the arc's start at pixel (20, 140), where the first of the 32
    // segments is nearly vertical, so the number of green columns equals the line width. Stopping
    // at column 100 leaves out the arc's other end at column 180.
    const int arcColumns = CountPixels(s.picture, 0, 145, 100, 146, [](const Color& c) { return c.GetG() > 0; });
    EXPECT_EQ(arcColumns, 4);
}

TEST(Primitives, Rect2DIsAtMostEightPixelsEachWay)
{
    const std::pair<int, int> sizes[] = {{20, 3}, {5, 5}, {3, 40}};
    for (const auto& [w, h] : sizes) {
        Scene s(100, 100);
        ASSERT_TRUE(s.created);
        DisplayList3D list;
        list.Add(Halcyne::Rect2DPrimitive(Point3d(1, 1, 0), Color(255, 255, 0), w, h, 1));
        s.renderer->Render(&list);
        const auto box = InkBox(s.picture, Color());
        EXPECT_EQ(box.Width(), std::min(w, 8));
        EXPECT_EQ(box.Height(), std::min(h, 8));
        EXPECT_EQ(CountNot(s.picture, Color()), std::min(w, 8) * std::min(h, 8));
        // Here a unit is 10 pixels, so x = 1 is column 60. A block 8 wide on columns 56 to 63
        // gives (56 + 63 + 1) / 2 = 60.
        EXPECT_NEAR((box.x0 + box.x1 + 1) / 2.0, 60, 1.0); // centred on (1, 1): 20 pixels right of the centre
    }
    Scene s(100, 100);
    DisplayList3D outside;
    outside.Add(Halcyne::Rect2DPrimitive(Point3d(100, 0, 0), Color(255, 255, 0), 8, 8, 1));
    s.renderer->Render(&outside);
    EXPECT_EQ(CountNot(s.picture, Color()), 0);
}

TEST(Primitives, DotsTakeTheirOwnWidth)
{
    Scene s(100, 100);
    ASSERT_TRUE(s.created);
    DisplayList3D list;
    // 0.025 units is a quarter pixel, which moves the dot off the corner where four pixels meet,
    // so rounding cannot decide which one holds it. Width 3 then covers 3 × 3 = 9 pixels.
    list.Add(Halcyne::DotPrimitive(Point3d(0.025, 0.025, 0), Color(255, 255, 255), 3, 1));
    s.renderer->Render(&list);
    EXPECT_EQ(CountNot(s.picture, Color()), 9);
}

TEST(Primitives, WireMeshesDrawUnlitLines)
{
    Scene s(100, 100);
    ASSERT_TRUE(s.created);
    Halcyne::TriangleMeshPrimitive::VertexArray vertices;
    for (const Point3d& p : {Point3d(-3, -3, 0), Point3d(3, -3, 0), Point3d(0, 3, 0)}) {
        Halcyne::VertexNormal v;
        v.SetPoint(p);
        v.SetNormal(Point3d(0, 0, 1));
        v.SetColor(Color(0, 255, 0));
        vertices.push_back(v);
    }
    // The second triangle names vertex 9 of an array of three; the mesh is expected to draw the
    // first triangle regardless.
    Halcyne::TriangleMeshPrimitive mesh(vertices, {Halcyne::TriangleIndex(0, 1, 2), Halcyne::TriangleIndex(0, 1, 9)}, 1);
    DisplayList3D solid, wire;
    solid.Add(mesh);
    // The representation changes after the solid list has taken the mesh, so the test counts on
    // Add storing a copy: the solid list must still draw filled.
    mesh.SetRepresentation(Halcyne::LitPrimitive::Wire);
    wire.Add(mesh);
    s.renderer->Render(&solid);
    EXPECT_GT(s.picture.GetPixel(50, 50).GetG(), 100);
    s.renderer->Render(&wire);
    SavePng(s.picture, "mesh_wire");
    EXPECT_EQ(s.picture.GetPixel(50, 50).GetG(), 0);
    // The edges in the vertex colour, unlit: full green.
    EXPECT_GT(CountPixels(s.picture, 0, 0, 100, 100, [](const Color& c) { return c == Color(0, 255, 0); }), 100);
}

} // namespace

namespace {

// Spheres and cylinders are batched in eye coordinates when drawing and sent one by one with
// their own matrices when picking; both must land on the same pixels.
TEST(Meshes, BatchedAndSingleDrawingAgree)
{
    const CRender3D::Projection projections[] = {CRender3D::Orthographic, CRender3D::Perspective,
                                                 CRender3D::PixelOrthographic, CRender3D::PixelPerspective};
    for (CRender3D::Projection projection : projections) {
        Scene batched(160, 120), single(160, 120);
        ASSERT_TRUE(batched.created && single.created);
        // Picking mode switches this renderer to the one-by-one path while Render still draws to
        // its picture, so the two paths can be compared.
        single.renderer->SetPicking(true);
        DisplayList3D list;
        list.Add(SpherePrimitive(Point3d(-2, 1, 0), 1.5, Color(200, 120, 30), 1));
        list.Add(SpherePrimitive(Point3d(2, 1, 1), 1.2, Color(40, 200, 90, 150), 2));
        list.Add(CylinderPrimitive(Point3d(-3, -2, 0), Color(10, 90, 220), Point3d(3, -2.5, -1), Color(220, 220, 0), 0.6, 3));
        CylinderPrimitive open(Point3d(0, -4, 0), Color(250, 250, 250), Point3d(1, 3, 2), Color(250, 250, 250), 0.3, 4);
        open.SetIsCapped(false);
        list.Add(open);
        const Halcyne::Matrix4x4 turn = Halcyne::Matrix4x4(Point3d(1, 1, 0), 25.0) * Halcyne::Matrix4x4(Point3d(0, 0, 1), 10.0);
        for (Scene* s : {&batched, &single}) {
            s->renderer->SetProjection(projection);
            s->renderer->SetViewScale(12);
            s->renderer->SetModelMatrix(&turn);
            s->renderer->SetAntialiasing(true);
            s->renderer->Render(&list);
        }
        if (projection == CRender3D::Perspective)
            SavePng(batched.picture, "batched_perspective");
        EXPECT_GT(CountNot(batched.picture, Color()), 1500) << projection;
        int differing = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                differing += !Near(batched.picture.GetPixel(x, y), single.picture.GetPixel(x, y), 3);
        EXPECT_LE(differing, 8) << "projection " << projection; // edge pixels may round differently
    }
}

TEST(Frame, GraphicsAttributesSetTheViewButNotTheWindowSettings)
{
    Scene s(64, 64);
    ASSERT_TRUE(s.created);
    // Width 3 and this ambient colour are set first and must come through unchanged, though the
    // attributes bring a line width of 7.
    s.renderer->SetLineWidth(3);
    s.renderer->SetAmbientLight(Color(10, 20, 30));
    Halcyne::GraphicsAttributes a;
    a.SetBkColor(Color(1, 2, 3));
    a.SetFog(true);
    a.SetLight(2, LightSource(Point3d(1, 0, 0), Color(9, 9, 9), true));
    // Below the smallest angle the renderer takes, so it reads back as 5.
    a.SetPerspectiveAngle(2);
    a.SetProjection(1);
    a.SetQuality(2);
    a.SetStereo(true);
    a.SetStereoAngle(6);
    a.SetViewSize(25);
    a.SetLineWidth(7);
    s.renderer->SetGraphicsAttributes(a);
    EXPECT_EQ(s.renderer->GetBkColor(), Color(1, 2, 3));
    EXPECT_TRUE(s.renderer->GetFog());
    EXPECT_TRUE(s.renderer->GetLight(2).GetEnabled());
    EXPECT_FALSE(s.renderer->GetLight(0).GetEnabled());
    EXPECT_EQ(s.renderer->GetPerspectiveAngle(), 5);
    EXPECT_EQ(s.renderer->GetProjection(), CRender3D::Perspective);
    EXPECT_EQ(s.renderer->GetQuality(), 2);
    EXPECT_TRUE(s.renderer->GetStereo());
    EXPECT_EQ(s.renderer->GetStereoAngle(), 6);
    EXPECT_EQ(s.renderer->GetViewSize(), 25);
    EXPECT_EQ(s.renderer->GetLineWidth(), 3);
    EXPECT_EQ(s.renderer->GetAmbientLight(), Color(10, 20, 30));

    rendertest::TestRenderer orphan; // in error after a failed MakeCurrent: nothing is copied
    orphan.MakeCurrent(true);
    orphan.SetGraphicsAttributes(a);
    // The attributes ask for quality 2, so a 0 here shows that the call returned before copying
    // it.
    EXPECT_EQ(orphan.GetQuality(), 0);
}

} // namespace

// Meshes kept across frames: a scene drawn again from kept buffers is the picture a fresh
// renderer draws, whatever changed between the frames, and a group over the buffer budget is
// still drawn whole.
#include "renderer/tests/RenderTestSupport.h"

#include "renderer/MeshGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Halcyne::Color;
using Halcyne::CylinderPrimitive;
using Halcyne::DisplayList3D;
using Halcyne::Matrix4x4;
using Halcyne::Point3d;
using Halcyne::SpherePrimitive;
using rendertest::CountNot;
using rendertest::SavePng;
using rendertest::Scene;

namespace {

// Compares pictures pixel for pixel to show that keeping mesh buffers never changes what is drawn.
// The first test draws a scene, changes the model or the view, draws again, and sets the result
// against a new renderer given the same list and settings. The second works below the renderer,
// feeding spheres straight into a mesh batch once with ample chunks and once with too few. Since
// equal blank pictures would also match, both tests first or also demand a minimum of ink.
constexpr int kWidth = 200;
constexpr int kHeight = 150;

// The parts of the scene that a case may change; the rest is fixed in the fill function. The
// translucent colour is used by one sphere and one cylinder, so changing it touches both kinds of
// mesh.
struct Model {
    Point3d moved{2, 1, 1};
    double radius = 1.2;
    Color color{40, 200, 90};
    Point3d cylinderEnd{3, -2.5, -1};
    Color translucent{230, 60, 60, 140};
};

// Empties the list and adds the same five primitives under the same final numbers, so a changed
// one cannot be told from its predecessor by its number.
void Fill(DisplayList3D& list, const Model& m)
{
    list.Clear();
    list.Add(SpherePrimitive(Point3d(-2, 1, 0), 1.5, Color(200, 120, 30), 1));
    list.Add(SpherePrimitive(m.moved, m.radius, m.color, 2));
    list.Add(SpherePrimitive(Point3d(0, 3, -1), 0.9, m.translucent, 3));
    list.Add(CylinderPrimitive(Point3d(-3, -2, 0), Color(10, 90, 220), m.cylinderEnd, Color(220, 220, 0), 0.6, 4));
    list.Add(CylinderPrimitive(Point3d(-1, -4, 1), m.translucent, Point3d(2, 3, 0), m.translucent, 0.4, 5));
}

// Replaces the whole model matrix, so a later call does not add to an earlier turn. Antialiasing
// is switched on because blending comes with it, and the translucent primitives need that.
void SetView(CRenderWGL& r, double degrees)
{
    const Matrix4x4 turn = Matrix4x4(Point3d(1, 1, 0), degrees) * Matrix4x4(Point3d(0, 0, 1), 10.0);
    r.SetModelMatrix(&turn);
    r.SetAntialiasing(true);
}

// Counts pixels that are not exactly equal. The loops run over the first picture's size, so the
// second must be at least as large.
int Differing(const OffscreenPicture& a, const OffscreenPicture& b)
{
    int n = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            n += a.GetPixel(x, y) != b.GetPixel(x, y);
    return n;
}

TEST(KeptMeshes, AFrameAfterAChangeIsThePictureOfAFreshRenderer)
{
    struct Case {
        const char* name;
        std::function<void(Model&)> model; // what changes in the scene
        std::function<void(CRenderWGL&)> view; // what changes in the renderer
    };
    const auto none = [](Model&) {};
    const auto same = [](CRenderWGL&) {};
    const std::vector<Case> cases = {
        {"nothing", none, same},
        {"sphere_moved", [](Model& m) { m.moved = Point3d(2.5, 0.5, 1); }, same},
        {"sphere_radius", [](Model& m) { m.radius = 1.6; }, same},
        {"sphere_colour", [](Model& m) { m.color = Color(90, 40, 200); }, same},
        {"translucent_colour", [](Model& m) { m.translucent = Color(60, 60, 230, 100); }, same},
        {"cylinder_end", [](Model& m) { m.cylinderEnd = Point3d(3, 1, 2); }, same},
        {"turned", none, [](CRenderWGL& r) { SetView(r, 40.0); }},
        {"zoomed", none, [](CRenderWGL& r) { r.SetViewSize(8); }},
        {"quality", none, [](CRenderWGL& r) { r.SetQuality(0); }},
        {"perspective", none, [](CRenderWGL& r) { r.SetProjection(CRender3D::Perspective); }},
        {"pixel_scale",
         none,
         [](CRenderWGL& r) {
             r.SetProjection(CRender3D::PixelOrthographic);
             r.SetViewScale(14);
         }},
        {"context_made_again", none, [](CRenderWGL&) {}},
    };
    for (const Case& c : cases) {
        Scene kept(kWidth, kHeight);
        ASSERT_TRUE(kept.created);
        SetView(*kept.renderer, 25.0);
        Model model;
        DisplayList3D list;
        Fill(list, model);
        kept.renderer->Render(&list);
        // This first frame fills the buffers to be kept; the ink check makes sure that there was
        // something to keep.
        ASSERT_GT(CountNot(kept.picture, Color()), 2000) << c.name;

        c.model(model);
        Fill(list, model);
        c.view(*kept.renderer);
        if (std::string(c.name) == "context_made_again") {
            // Creating again on the same picture replaces the context, so buffers made in the old
            // one must not be used any more.
            ASSERT_TRUE(kept.renderer->Create(&kept.picture, 0));
            // Switched off so that the call below really changes the setting from off to on in the
            // new context.
            kept.renderer->SetAntialiasing(false);
            SetView(*kept.renderer, 25.0);
        }
        // The first of the two frames has to notice what changed, the second is drawn from what
        // that one left.
        kept.renderer->Render(&list);
        kept.renderer->Render(&list); // and once more from what the frame before kept

        Scene fresh(kWidth, kHeight);
        ASSERT_TRUE(fresh.created);
        // Same settings in the same order as for the kept renderer, so both end in the same state.
        SetView(*fresh.renderer, 25.0);
        c.view(*fresh.renderer);
        fresh.renderer->Render(&list);
        EXPECT_EQ(Differing(kept.picture, fresh.picture), 0) << c.name;
        if (std::string(c.name) == "nothing" || std::string(c.name) == "sphere_moved")
            SavePng(kept.picture, std::string("kept_") + c.name);
    }
}

// A target over its chunk limit writes its chunks again and is reported as not kept; the
// picture is the same as through chunks without a limit.
TEST(KeptMeshes, BatchesOverTheLimitAreAllDrawn)
{
    std::vector<Halcyne::Color> pictures[2];
    bool overflowed[2] = {false, false};
    std::size_t chunks[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        Scene scene(kWidth, kHeight);
        ASSERT_TRUE(scene.created);
        // The test issues OpenGL calls itself, so the context must be current before the first of
        // them.
        scene.renderer->MakeCurrent(true);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // 20 by 15 units on 200 by 150 pixels: 10 pixels per unit both ways.
        glOrtho(-10, 10, -7.5, 7.5, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);

        const SphereMeshGL& mesh = scene.renderer->GetSphereMesh(4); // 1490 vertices a whole sphere
        MeshBatchGL batch;
        MeshBatchGL::Target target;
        // A limit of 1000 chunks is never reached, a limit of 2 is.
        batch.SetTarget(&target, run == 0 ? 1000 : 2);
        const EyeTransform eye;
        // 200 spheres of 1490 vertices make 298000. Rows of 20 stand 0.9 apart and 1.2 above each
        // other, more than the diameter of 0.7, so no sphere covers another. The colours run over
        // 40 to 239 and 250 to 51, within a byte.
        for (int i = 0; i < 200; ++i) // about five batches
            mesh.Append(batch, 0.35, Point3d(-9 + 0.9 * (i % 20), -6 + 1.2 * (i / 20), 0), false, eye,
                        Color(static_cast<uint8_t>(40 + i), 200, static_cast<uint8_t>(250 - i)));
        // Detached before the results are read and the chunks released; the target is also
        // destroyed before the batch, which must not be left pointing at it.
        batch.SetTarget(nullptr, 0);
        overflowed[run] = target.overflowed;
        chunks[run] = target.chunks.size();
        MeshBatchGL::Release(target.chunks, true);
        batch.ReleaseOwn(true);
        glFinish();
        std::vector<uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
        // Rows are packed without padding, as the buffer size and the loop below assume for any
        // width.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        for (std::size_t p = 0; p + 2 < rgb.size(); p += 3)
            pictures[run].emplace_back(rgb[p], rgb[p + 1], rgb[p + 2]);
    }
    EXPECT_FALSE(overflowed[0]);
    EXPECT_EQ(chunks[0], 5u);
    EXPECT_TRUE(overflowed[1]);
    // The count stays at the limit: full chunks are written again instead of new ones being added.
    EXPECT_EQ(chunks[1], 2u);
    int ink = 0;
    for (const Color& c : pictures[0])
        ink += c != Color(0, 0, 0);
    // Each sphere covers about 38 pixels, some 7700 together, so a large missing part would show
    // even if both runs lost it.
    EXPECT_GT(ink, 5000);
    EXPECT_EQ(pictures[0], pictures[1]);
}

} // namespace

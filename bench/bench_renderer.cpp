// links: gorvent
// Off-screen frames of a ball-and-stick model of 10^5 atoms and 10^5 bonds at 1024 × 768: the
// fast list and the qualities 0 to 3. Atoms follow protein-like chains (1.5 Å steps, turning,
// folded into a box), bonds join neighbours of a chain with the two element colours.
// Against the plain draw: the same triangles that a frame's batches send, captured once and
// drawn from one vertex and one index buffer by one glDrawElements in the same frame setup on
// the same context, so that the two vertex rates come from one run. "still" draws the same view
// every frame (the kept meshes are sent again), "turning" turns the model a degree a frame (the
// meshes are made again). Times are wall times: with LP_NUM_THREADS=1 llvmpipe rasterises on a
// thread of its own, which taskset puts on the same core.
#define GL_GLEXT_PROTOTYPES 1 // buffer objects of GL 1.5 for the plain draw

#include "renderer/OffscreenPicture.h"
#include "renderer/RenderWGL.h"

#include "core/DisplayList3D.h"
#include "core/RandomSequence.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <memory>

#include <sys/resource.h>

using namespace Halcyne;

namespace {

constexpr int kAtoms = 100000;
constexpr int kChainLength = 250;
constexpr double kBox = 100.0; // Å: about a protein's atom density

// Element colours of carbon, nitrogen, oxygen and sulfur in protein proportions.
Color ElementColor(int i)
{
    const int k = i % 20;
    if (k < 13)
        return Color(144, 144, 144);
    if (k < 17)
        return Color(48, 80, 248);
    if (k < 20 - 1)
        return Color(255, 13, 13);
    return Color(255, 255, 48);
}

void BuildModel(DisplayList3D& list, bool fast)
{
    list.SetRenderMode(fast ? DisplayList3D::Fast : DisplayList3D::Normal);
    RandomInteger generator(12345);
    UniformRandomSequence random(generator, -0.5, 0.5);
    Point3d previous, direction(1, 0, 0);
    for (int i = 0; i < kAtoms; ++i) {
        Point3d p;
        if (i % kChainLength == 0) {
            p = Point3d(random() * kBox, random() * kBox, random() * kBox);
        } else {
            // Turn the step by a random amount and fold back into the box.
            direction += Point3d(random(), random(), random());
            direction.Normalize();
            p = previous + direction * 1.5;
            for (int k = 0; k < 3; ++k)
                if (std::fabs(p[k]) > kBox / 2) {
                    direction[k] = -direction[k];
                    p[k] = previous[k] + direction[k] * 1.5;
                }
            list.Add(CylinderPrimitive(previous, ElementColor(i - 1), p, ElementColor(i), 0.15, static_cast<unsigned>(i)));
        }
        list.Add(SpherePrimitive(p, 0.45, ElementColor(i), static_cast<unsigned>(i + 1)));
        previous = p;
    }
    // Bonds across chains make up the rest of the 10^5.
    for (int i = 0; list.GetNumOpaqueCylinders() < kAtoms; i += 7) {
        const SpherePrimitive& a = list.GetOpaqueSphere(i % kAtoms);
        const SpherePrimitive& b = list.GetOpaqueSphere((i + 3) % kAtoms);
        list.Add(CylinderPrimitive(a.GetCenter(), a.GetColor(), a.GetCenter().MidPoint(b.GetCenter()), a.GetColor(),
                                   0.15, a.GetID()));
    }
}

// A renderer that can capture the triangles its batches send and draw them plainly instead.
class PlainDrawRenderer : public CRenderWGL {
public:
    ~PlainDrawRenderer() override
    {
        MakeCurrent(true);
        if (GetError() == 0 && m_buffers[0] != 0)
            glDeleteBuffers(2, m_buffers);
    }

    // A frame of list whose batched triangles go to the capture; they are then put into the
    // plain draw's buffers (or only counted).
    void Capture(const DisplayList3D& list, bool countOnly = false)
    {
        m_capture.vertices.clear();
        m_capture.indices.clear();
        m_capture.counted = 0;
        m_capture.countOnly = countOnly;
        m_mode = Mode::Capture;
        Render(&list);
        m_mode = Mode::Normal;
        MakeCurrent(true);
        if (GetError() != 0 || countOnly)
            return;
        if (m_buffers[0] == 0)
            glGenBuffers(2, m_buffers);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_capture.vertices.size() * sizeof(MeshVertexGL)),
                     m_capture.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_capture.indices.size() * sizeof(uint32_t)),
                     m_capture.indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // A frame that draws the captured triangles where the batches would be drawn.
    void DrawPlain(const DisplayList3D& list)
    {
        m_mode = Mode::Plain;
        Render(&list);
        m_mode = Mode::Normal;
    }
    double CapturedVertices() const { return static_cast<double>(m_capture.counted); }

protected:
    void Do3DPrimitives(const DisplayList3D* list, const Matrix4x4& full3d) override
    {
        if (m_mode == Mode::Normal) {
            CRenderWGL::Do3DPrimitives(list, full3d);
            return;
        }
        if (m_mode == Mode::Capture) {
            m_batch.SetCapture(&m_capture);
            CRenderWGL::Do3DPrimitives(list, full3d);
            m_batch.SetCapture(nullptr);
            return;
        }
        // The state the batches draw in: lighting on, identity model-view, colour tracking.
        EnableLighting(true);
        glPushAttrib(GL_LIGHTING_BIT | GL_CURRENT_BIT);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
        constexpr auto stride = static_cast<GLsizei>(sizeof(MeshVertexGL));
        glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(MeshVertexGL, position)));
        glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(MeshVertexGL, normal)));
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(offsetof(MeshVertexGL, rgba)));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_capture.indices.size()), GL_UNSIGNED_INT, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glPopMatrix();
        glPopClientAttrib();
        glPopAttrib();
    }

private:
    enum class Mode { Normal, Capture, Plain };
    Mode m_mode = Mode::Normal;
    MeshBatchGL::Capture m_capture;
    GLuint m_buffers[2] = {0, 0};
};

bool SetUp(PlainDrawRenderer& renderer, OffscreenPicture& picture, int quality)
{
    if (!renderer.Create(&picture, 0))
        return false;
    renderer.SetViewSize(static_cast<float>(kBox * 1.2));
    renderer.SetQuality(std::max(quality, 0));
    renderer.SetLight(0, LightSource(Point3d(0, 0, 1), Color(255, 255, 255), true));
    return true;
}

Matrix4x4 Turn(double degrees) { return Matrix4x4(Point3d(1, 1, 0), degrees); }

// Page faults of the process so far (fresh pages that frames take from the kernel).
double PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

// quality < 0: the fast list. The first frame makes the meshes, the second sends them again.
void BM_RenderBallAndStick(benchmark::State& state)
{
    const int quality = static_cast<int>(state.range(0));
    OffscreenPicture picture(1024, 768, 24);
    PlainDrawRenderer renderer;
    if (!SetUp(renderer, picture, quality)) {
        state.SkipWithError("no off-screen context");
        return;
    }
    const Matrix4x4 turn = Turn(30.0);
    renderer.SetModelMatrix(&turn);
    auto list = std::make_unique<DisplayList3D>();
    BuildModel(*list, quality < 0);
    renderer.Capture(*list, true);
    for (auto _ : state)
        renderer.Render(list.get());
    state.counters["spheres"] = list->GetNumOpaqueSpheres();
    state.counters["cylinders"] = list->GetNumOpaqueCylinders();
    state.counters["vertices"] = renderer.CapturedVertices();
    state.counters["vertices_per_s"] =
        benchmark::Counter(renderer.CapturedVertices(), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RenderBallAndStick)
    ->Arg(-1)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// Frames of the renderer and plain draws of the same triangles in turns; range(1) 1 turns the
// model a degree before each pair. Counters: both vertex rates, their ratio and the page faults
// of a frame of each.
void BM_RenderAgainstPlainDraw(benchmark::State& state)
{
    const int quality = static_cast<int>(state.range(0));
    const bool turning = state.range(1) != 0;
    OffscreenPicture picture(1024, 768, 24);
    PlainDrawRenderer renderer;
    if (!SetUp(renderer, picture, quality)) {
        state.SkipWithError("no off-screen context");
        return;
    }
    auto list = std::make_unique<DisplayList3D>();
    BuildModel(*list, quality < 0);
    double angle = 30.0;
    Matrix4x4 turn = Turn(angle);
    renderer.SetModelMatrix(&turn);
    renderer.Capture(*list);
    renderer.Render(list.get()); // the still frames find their meshes kept
    using Clock = std::chrono::steady_clock;
    double ours = 0, plain = 0, vertices = 0, oursFaults = 0, plainFaults = 0;
    for (auto _ : state) {
        if (turning) {
            state.PauseTiming();
            angle += 1.0;
            turn = Turn(angle);
            renderer.SetModelMatrix(&turn);
            renderer.Capture(*list);
            state.ResumeTiming();
        }
        const double f0 = PageFaults();
        const auto t0 = Clock::now();
        renderer.Render(list.get());
        const auto t1 = Clock::now();
        const double f1 = PageFaults();
        renderer.DrawPlain(*list);
        const auto t2 = Clock::now();
        oursFaults += f1 - f0;
        plainFaults += PageFaults() - f1;
        ours += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
        vertices += renderer.CapturedVertices();
    }
    state.counters["vertices"] = renderer.CapturedVertices();
    state.counters["vertices_per_s"] = ours > 0 ? vertices / ours : 0;
    state.counters["plain_vertices_per_s"] = plain > 0 ? vertices / plain : 0;
    state.counters["ratio"] = ours > 0 && plain > 0 ? plain / ours : 0;
    const double frames = static_cast<double>(state.iterations());
    state.counters["faults_per_frame"] = frames > 0 ? oursFaults / frames : 0;
    state.counters["plain_faults_per_frame"] = frames > 0 ? plainFaults / frames : 0;
}
BENCHMARK(BM_RenderAgainstPlainDraw)
    ->ArgNames({"quality", "turning"})
    ->ArgsProduct({{-1, 0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

// links: gorvent
// Off-screen frames of a ball-and-stick model of 10^5 atoms and 10^5 bonds at 1024 × 768: the
// fast list and the qualities 0 to 3. Atoms follow protein-like chains (1.5 Å steps, turning,
// folded into a box), bonds join neighbours of a chain with the two element colours.
#include "renderer/OffscreenPicture.h"
#include "renderer/RenderWGL.h"

#include "core/DisplayList3D.h"
#include "core/RandomSequence.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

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

// Vertices that the meshes send for the model: the front half of each (opaque) sphere, a half
// tube per cylinder of one colour and two per cylinder of two.
double VertexCount(const DisplayList3D& list, const CRenderGL& renderer, int quality)
{
    const int mesh = CRenderGL::MeshIndex(quality < 0, quality);
    const SphereMeshGL& sphere = renderer.GetSphereMesh(mesh);
    const int sphereVertices = 1 + sphere.GetStacks() / 2 * sphere.GetSlices();
    const int tubeVertices = 2 * (renderer.GetCylinderMesh(mesh).GetSides() / 2 + 1);
    double tubes = 0;
    for (int i = 0; i < list.GetNumOpaqueCylinders(); ++i)
        tubes += list.GetOpaqueCylinder(i).GetColor1() == list.GetOpaqueCylinder(i).GetColor2() ? 1 : 2;
    return double(list.GetNumOpaqueSpheres()) * sphereVertices + tubes * tubeVertices;
}

// quality < 0: the fast list.
void BM_RenderBallAndStick(benchmark::State& state)
{
    const int quality = static_cast<int>(state.range(0));
    OffscreenPicture picture(1024, 768, 24);
    CRenderWGL renderer;
    if (!renderer.Create(&picture, 0)) {
        state.SkipWithError("no off-screen context");
        return;
    }
    renderer.SetViewSize(static_cast<float>(kBox * 1.2));
    renderer.SetQuality(std::max(quality, 0));
    renderer.SetLight(0, LightSource(Point3d(0, 0, 1), Color(255, 255, 255), true));
    const Matrix4x4 turn(Point3d(1, 1, 0), 30.0);
    renderer.SetModelMatrix(&turn);
    auto list = std::make_unique<DisplayList3D>();
    BuildModel(*list, quality < 0);
    for (auto _ : state)
        renderer.Render(list.get());
    state.counters["spheres"] = list->GetNumOpaqueSpheres();
    state.counters["cylinders"] = list->GetNumOpaqueCylinders();
    state.counters["vertices"] = VertexCount(*list, renderer, quality);
    state.counters["vertices_per_s"] =
        benchmark::Counter(VertexCount(*list, renderer, quality), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RenderBallAndStick)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

// links: gorvent
// Picking in a ball-and-stick model of 10^5 atoms and 10^5 bonds at 1024 × 768: a click (the
// 5 × 5 square of the window-side driver, selection mode) and a lasso over the whole window
// (pick dots in one window mask). Atoms follow protein-like chains folded into a box.
#include "renderer/OffscreenPicture.h"
#include "renderer/RenderWGL.h"

#include "core/DisplayList3D.h"
#include "core/RandomSequence.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Halcyne;

namespace {

constexpr int kAtoms = 100000;
constexpr int kChainLength = 250;
constexpr double kBox = 100.0; // Å: about a protein's atom density
constexpr int kWidth = 1024, kHeight = 768;

// Each chain of 250 atoms starts at a random point and walks on in steps of 1.5. That gives 249
// bonds a chain, 99,600 over the 400 chains, and the last loop adds the rest. The fixed seed
// repeats the same model on every run, so timings can be compared.
void BuildModel(DisplayList3D& list)
{
    RandomInteger generator(12345);
    UniformRandomSequence random(generator, -0.5, 0.5);
    const Color carbon(144, 144, 144);
    Point3d previous, direction(1, 0, 0);
    for (int i = 0; i < kAtoms; ++i) {
        Point3d p;
        if (i % kChainLength == 0) {
            p = Point3d(random() * kBox, random() * kBox, random() * kBox);
        } else {
            // A nudge of up to 0.5 per axis bends the chain gradually, and normalizing keeps each
            // step at 1.5.
            direction += Point3d(random(), random(), random());
            direction.Normalize();
            p = previous + direction * 1.5;
            // A step that would leave the box is turned back on that axis: from 49.5 with
            // direction 0.8, p would be 50.7, so the direction becomes -0.8 and p 48.3. Flipping a
            // sign leaves the direction at unit length.
            for (int k = 0; k < 3; ++k)
                if (std::fabs(p[k]) > kBox / 2) {
                    direction[k] = -direction[k];
                    p[k] = previous[k] + direction[k] * 1.5;
                }
            // The sphere of atom i - 1 was given ID i, so a bond carries the ID of the atom it
            // starts from.
            list.Add(CylinderPrimitive(previous, carbon, p, carbon, 0.15, static_cast<unsigned>(i)));
        }
        list.Add(SpherePrimitive(p, 0.45, carbon, static_cast<unsigned>(i + 1)));
        previous = p;
    }
    // The 400 bonds still wanted run from atom i halfway to atom i + 3, so i gets no further than
    // 2793.
    for (int i = 0; list.GetNumOpaqueCylinders() < kAtoms; i += 7) {
        const SpherePrimitive& a = list.GetOpaqueSphere(i % kAtoms);
        const SpherePrimitive& b = list.GetOpaqueSphere((i + 3) % kAtoms);
        list.Add(CylinderPrimitive(a.GetCenter(), carbon, a.GetCenter().MidPoint(b.GetCenter()), carbon, 0.15,
                                   a.GetID()));
    }
}

struct Fixture {
    // Declared ahead of renderer, which is given its address, so that it is destroyed after it.
    OffscreenPicture picture{kWidth, kHeight, 24};
    CRenderWGL renderer;
    std::unique_ptr<DisplayList3D> list = std::make_unique<DisplayList3D>();
    bool created = false;

    Fixture()
    {
        created = renderer.Create(&picture, 0);
        renderer.SetViewSize(static_cast<float>(kBox * 1.2));
        renderer.SetQuality(3);
        const Matrix4x4 turn(Point3d(1, 1, 0), 30.0);
        renderer.SetModelMatrix(&turn);
        BuildModel(*list);
    }
};

void BM_ClickPick(benchmark::State& state)
{
    Fixture f;
    if (!f.created) {
        // SkipWithError does not leave the function, hence the return.
        state.SkipWithError("no off-screen context");
        return;
    }
    OIDArray result;
    const CPoint centre(kWidth / 2, kHeight / 2);
    for (auto _ : state)
        f.renderer.Pick(*f.list, CRect(centre.x - 2, centre.y - 2, centre.x + 2, centre.y + 2), result);
    state.counters["hits"] = static_cast<double>(result.size());
}
BENCHMARK(BM_ClickPick)->Unit(benchmark::kMillisecond);

void BM_LassoPickWholeWindow(benchmark::State& state)
{
    Fixture f;
    if (!f.created) {
        state.SkipWithError("no off-screen context");
        return;
    }
    const std::vector<CPoint> lasso = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
    OIDArray result;
    for (auto _ : state) {
        // Emptied for each pass so that the counter reports one lasso's picks and not a running
        // total.
        result.clear();
        f.renderer.Pick(*f.list, CRect(0, 0, kWidth, kHeight), lasso, result);
    }
    state.counters["picked"] = static_cast<double>(result.size());
}
BENCHMARK(BM_LassoPickWholeWindow)->Unit(benchmark::kMillisecond);

} // namespace

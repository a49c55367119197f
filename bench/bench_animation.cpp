// links: brisane
// An animation of f frames of n placed objects each: stepping through it, and recomputing its
// extents after a move. A step costs the same whatever the size; the extents grow with f·n.
#include "core/DisplayList3D.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/dynamics/Animation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Halcyne;

namespace {

// A drawn placed object, as an atom of a frame.
class BenchPoint : public Geometric3d {
public:
    BenchPoint(Object* parent, const Point3d& at) : Geometric3d(parent)
    {
        SetDisplayStyle(1);
        SetXYZ(at);
    }
};

struct BenchFilm {
    ChemDoc doc;
    Animation* animation = nullptr;
    std::vector<Object*> frames;

    BenchFilm(int frameCount, int pointsPerFrame)
    {
        TreeRoot* root = doc.GetTreeRoot();
        TreeNode::SetEventNotify(false); // building, as importers do
        for (int f = 0; f < frameCount; ++f) {
            auto* frame = new Object(root);
            for (int i = 0; i < pointsPerFrame; ++i)
                new BenchPoint(frame, Point3d(i % 97, (i / 97) % 89, f * 0.01 + i / 8633));
            frames.push_back(frame);
        }
        TreeNode::SetEventNotify(true);
        animation = new Animation(root);
        for (Object* frame : frames)
            animation->AddFrame(frame);
        animation->ActivateFirstFrame();
    }
};

// Building 10^7 objects takes a while: the last film is kept for the next run of the same size.
BenchFilm& FilmFor(int frames, int points)
{
    static std::unique_ptr<BenchFilm> film;
    static int builtFrames = -1;
    static int builtPoints = -1;
    if (!film || builtFrames != frames || builtPoints != points) {
        film.reset();
        film = std::make_unique<BenchFilm>(frames, points);
        builtFrames = frames;
        builtPoints = points;
    }
    return *film;
}

void BM_StepAnimation(benchmark::State& state)
{
    BenchFilm& film = FilmFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        if (!film.animation->ActivateNextFrame())
            film.animation->ActivateFirstFrame();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AnimationExtents(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    BenchFilm& film = FilmFor(frames, points);
    auto* moved = static_cast<Geometric3d*>(film.frames.back()->GetChild(0));
    double x = 0;
    for (auto _ : state) {
        moved->SetXYZ(Point3d(x += 1e-3, 0, 0)); // marks the extents stale
        DisplayList3D list;
        list.SetRenderMode(DisplayList3D::Fast);
        film.animation->DisplayExtents(list);
        benchmark::DoNotOptimize(list.GetNumPrim());
    }
    state.SetComplexityN(static_cast<int64_t>(frames) * points);
    state.SetItemsProcessed(state.iterations() * frames * points);
}

} // namespace

BENCHMARK(BM_StepAnimation)->Args({10, 1000})->Args({100, 10000})->Args({1000, 10000});
BENCHMARK(BM_AnimationExtents)
    ->Args({10, 1000})
    ->Args({100, 1000})
    ->Args({100, 10000})
    ->Args({1000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

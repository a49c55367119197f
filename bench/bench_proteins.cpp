// links: brisane
// A protein model of n residues in one chain (N, CA, C, O per residue, bonded; 14-residue
// helices joined by 4-residue loops): assigning its secondary structure, and drawing it as
// thick ribbons into a display list at display quality 1. Both grow linearly in n. Counters:
// mesh vertices and triangles, and the bytes the mesh holds.
#include "core/DisplayList3D.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/BackboneHydrogenBonds.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Halcyne;

// Builds a chain of alanine residues as an object tree and times two operations on it.
// BuildProtein walks along the backbone, carrying the current N, CA and C positions and the last
// carbonyl carbon from one residue to the next, and creates atoms and bonds as it goes. Both
// benchmarks build the model outside the timed loop. The drawing benchmark also assigns secondary
// structure and picks its colour scheme beforehand, so its loop times display list work alone.
Point3d PlaceBackboneAtom(const Point3d& a, const Point3d& b, const Point3d& c, double length, double angle,
                          double torsion)
{
    const double rad = 3.14159265358979323846 / 180.0;
    const Point3d bc = Normalize(c - b);
    const Point3d n = Normalize(CrossProduct(b - a, bc));
    // m is perpendicular to bc and points to the side where a lies, so torsion 0 puts the new atom
    // on the same side as a and 180 on the opposite side. If a, b and c were collinear, the cross
    // product above would be zero and give no such direction.
    const Point3d m = CrossProduct(n, bc);
    return c + (-length * std::cos(angle * rad)) * bc + (length * std::sin(angle * rad) * std::cos(torsion * rad)) * m +
           (length * std::sin(angle * rad) * std::sin(torsion * rad)) * n;
}

// root owns the top object; chain is a plain pointer to an object created with root as its parent.
// Moving the model leaves chain valid, because the heap objects stay where they are.
struct ProteinModel {
    std::unique_ptr<Object> root;
    AminoAcidChain* chain = nullptr;
};

ProteinModel BuildProtein(std::size_t n)
{
    const auto phi = [](std::size_t i) { return i % 18 < 14 ? -57.0 : -80.0 + 37.0 * static_cast<double>(i % 5); };
    const auto psi = [](std::size_t i) { return i % 18 < 14 ? -47.0 : 150.0 - 53.0 * static_cast<double>(i % 3); };
    ProteinModel model;
    model.root = std::make_unique<Object>(nullptr);
    model.chain = new AminoAcidChain(model.root.get());
    Point3d N(0, 0, 0), CA(1.458, 0, 0);
    Point3d C = PlaceBackboneAtom(Point3d(0, 1, 0), N, CA, 1.525, 111.2, -60);
    Atom3d* previousCarbon = nullptr;
    // Each residue adds four atoms and three bonds, plus one bond to the residue before it: n =
    // 1000 gives 4000 atoms and 3999 bonds. With n = 0 the chain stays empty.
    for (std::size_t i = 0; i < n; ++i) {
        auto* residue = new AminoAcid(model.chain);
        residue->SetType("ALA");
        // Uses the current N, CA and C, so it must come before they advance at the end of the
        // pass.
        const Point3d O = PlaceBackboneAtom(N, CA, C, 1.231, 120.5, psi(i) + 180);
        const auto atom = [&](const char* symbol, const char* name, const Point3d& at) {
            auto* a = new Atom3d(residue, symbol);
            a->SetLabel(name);
            a->SetXYZ(at);
            return a;
        };
        Atom3d* an = atom("N", "N", N);
        Atom3d* aca = atom("C", "CA", CA);
        Atom3d* ac = atom("C", "C", C);
        Atom3d* ao = atom("O", "O", O);
        // Joins the carbonyl carbon of the residue before to this nitrogen; the first residue has
        // nothing to join.
        if (previousCarbon != nullptr)
            previousCarbon->MakeBond(an, Bond::Single);
        an->MakeBond(aca, Bond::Single);
        aca->MakeBond(ac, Bond::Single);
        ac->MakeBond(ao, Bond::Double);
        previousCarbon = ac;
        // psi belongs to the current residue and phi to the next, hence i and i + 1. The last pass
        // computes positions for a residue that is never created.
        const Point3d nextN = PlaceBackboneAtom(N, CA, C, 1.329, 116.2, psi(i));
        const Point3d nextCA = PlaceBackboneAtom(CA, C, nextN, 1.458, 121.7, 180);
        const Point3d nextC = PlaceBackboneAtom(C, nextN, nextCA, 1.525, 111.2, phi(i + 1));
        N = nextN;
        CA = nextCA;
        C = nextC;
    }
    model.chain->SetDisplayStyle(AminoAcidChain::RibbonTube);
    return model;
}

void BM_CalcSecondaryStructure(benchmark::State& state)
{
    ProteinModel model = BuildProtein(static_cast<std::size_t>(state.range(0)));
    // Every iteration works on the same chain, so those after the first start from one that has
    // already been through the assignment.
    for (auto _ : state)
        model.chain->CalcSecondaryStructure();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CalcSecondaryStructure)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_DrawThickRibbons(benchmark::State& state)
{
    Chain::SetDisplayQuality(1);
    ProteinModel model = BuildProtein(static_cast<std::size_t>(state.range(0)));
    model.chain->CalcSecondaryStructure();
    model.chain->SetColorScheme("Secondary Type");
    Object* chain = model.chain;
    double vertices = 0, triangles = 0, bytes = 0;
    for (auto _ : state) {
        // A new list for each iteration keeps meshes from piling up across frames. It goes out of
        // scope after timing resumes, so its destruction is part of the measured time.
        DisplayList3D list;
        chain->Display(list);
        state.PauseTiming();
        // Reset for each frame, so the counters describe one drawing of the chain and not a sum
        // over iterations. The tally runs with the timer paused.
        vertices = triangles = bytes = 0;
        for (int i = 0; i < list.GetNumOpaqueTriangleMeshes(); ++i) {
            const TriangleMeshPrimitive& mesh = list.GetOpaqueTriangleMesh(i);
            vertices += mesh.GetNumVertices();
            triangles += mesh.GetNumTriangles();
            // Derived from the counts: a VertexNormal and a 32-bit value per vertex, and a
            // TriangleIndex per triangle.
            bytes += mesh.GetNumVertices() * (sizeof(VertexNormal) + sizeof(uint32_t)) +
                     mesh.GetNumTriangles() * sizeof(TriangleIndex);
        }
        state.ResumeTiming();
    }
    state.counters["vertices"] = vertices;
    state.counters["triangles"] = triangles;
    state.counters["mesh_bytes"] = bytes;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DrawThickRibbons)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

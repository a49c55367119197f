// links: brisane
// Protein geometry on plain backbone arrays of n residues (a chain of 14-residue helices joined
// by 4-residue loops): assigning secondary structure from the hydrogen bonds, and building the
// thick-ribbon mesh of the whole chain at display quality 1 (10 points per residue step). Both
// grow linearly in n. Counters: vertices and triangles of the mesh, bytes of its arrays.
#include "core/Spline.h"
#include "datamodel/structure/biopolymer/BackboneHydrogenBonds.h"
#include "datamodel/structure/biopolymer/RibbonGeometry.h"
#include "datamodel/structure/biopolymer/RibbonMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using Halcyne::Point3d;
using namespace Halcyne::Protein;

// Builds a synthetic backbone from bond lengths, angles and torsions, then times two computations
// on it. Backbone chains calls to PlaceBackboneAtom, each new atom resting on three already
// placed, and adds oxygens and amide hydrogens in a second pass. Both benchmarks prepare their
// input before the timed loop. The mesh benchmark also assigns secondary structure there, because
// it decides the ribbon widths, and then each iteration runs guides, strands, owners, normals and
// mesh in that order, later steps reading the arrays that earlier ones filled.
Point3d PlaceBackboneAtom(const Point3d& a, const Point3d& b, const Point3d& c, double length, double angle,
                          double torsion)
{
    const double rad = 3.14159265358979323846 / 180.0;
    const Point3d bc = Halcyne::Normalize(c - b);
    const Point3d n = Halcyne::Normalize(Halcyne::CrossProduct(b - a, bc));
    const Point3d m = Halcyne::CrossProduct(n, bc);
    // The angle is the one at c between b and the new atom, hence the minus sign along bc. With a
    // = (0, 1, 0), b at the origin, c = (1.458, 0, 0), length 1.525, angle 111.2 and torsion -60,
    // the axes m and n are +y and +z and the atom lands near (2.01, 0.71, -1.23).
    return c + (-length * std::cos(angle * rad)) * bc + (length * std::sin(angle * rad) * std::cos(torsion * rad)) * m +
           (length * std::sin(angle * rad) * std::sin(torsion * rad)) * n;
}

std::vector<BackboneResidue> Backbone(std::size_t n)
{
    std::vector<BackboneResidue> r(n);
    // Residues 14 to 17 of each 18 form the loop. Residue 14 gets phi -80 + 37 * 4 = 68 and psi
    // 150 - 53 * 2 = 44. As 18 is a multiple of 3 but not of 5, psi repeats from loop to loop
    // while phi varies.
    const auto phi = [](std::size_t i) { return i % 18 < 14 ? -57.0 : -80.0 + 37.0 * static_cast<double>(i % 5); };
    const auto psi = [](std::size_t i) { return i % 18 < 14 ? -47.0 : 150.0 - 53.0 * static_cast<double>(i % 3); };
    // Residue 0 is written unconditionally, so n must be at least 1.
    r[0].nitrogen = Point3d(0, 0, 0);
    r[0].cAlpha = Point3d(1.458, 0, 0);
    r[0].carbon = PlaceBackboneAtom(Point3d(0, 1, 0), r[0].nitrogen, r[0].cAlpha, 1.525, 111.2, -60);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // The torsion about CA-C is psi of residue i, the one about the peptide bond is fixed at
        // 180 (trans), and the one about N-CA is phi of residue i + 1.
        r[i + 1].nitrogen = PlaceBackboneAtom(r[i].nitrogen, r[i].cAlpha, r[i].carbon, 1.329, 116.2, psi(i));
        r[i + 1].cAlpha = PlaceBackboneAtom(r[i].cAlpha, r[i].carbon, r[i + 1].nitrogen, 1.458, 121.7, 180);
        r[i + 1].carbon = PlaceBackboneAtom(r[i].carbon, r[i + 1].nitrogen, r[i + 1].cAlpha, 1.525, 111.2, phi(i + 1));
    }
    for (std::size_t i = 0; i < n; ++i) {
        r[i].hasCAlpha = r[i].hasNitrogen = r[i].hasCarbon = r[i].hasOxygen = true;
        // Adding 180 to psi puts the oxygen on the opposite side of the carbonyl carbon from the
        // next nitrogen. It needs no next residue, so the last one gets an oxygen too.
        r[i].oxygen = PlaceBackboneAtom(r[i].nitrogen, r[i].cAlpha, r[i].carbon, 1.231, 120.5, psi(i) + 180);
        // The hydrogen is placed from the carbon of the residue before, which residue 0 does not
        // have.
        if (i > 0) {
            r[i].hasHydrogen = true;
            r[i].hydrogen = PlaceAmideHydrogen(r[i].nitrogen, r[i - 1].carbon, r[i].cAlpha);
        }
    }
    return r;
}

void BM_AssignSecondaryStructure(benchmark::State& state)
{
    const auto backbone = Backbone(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(AssignSecondaryStructure(backbone));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AssignSecondaryStructure)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_ThickRibbonMesh(benchmark::State& state)
{
    const auto backbone = Backbone(static_cast<std::size_t>(state.range(0)));
    const auto environments = AssignSecondaryStructure(backbone);
    std::vector<RibbonResidue> residues(backbone.size());
    for (std::size_t i = 0; i < backbone.size(); ++i) {
        residues[i].hasCAlpha = residues[i].hasOxygen = true;
        residues[i].cAlpha = backbone[i].cAlpha;
        residues[i].oxygen = backbone[i].oxygen;
        residues[i].environment = environments[i];
        residues[i].halfWidth = environments[i] == Helix || environments[i] == Sheet ? 1.3 : 0.75;
    }
    Halcyne::Spline spline(Halcyne::Spline::BSpline);
    spline.SetGranularity(RibbonGranularity(1, 6));
    // These arrays outlive the iterations, so the counters below can read the mesh of the last
    // one.
    RibbonStrands guides, strands, normals;
    std::vector<int> ribbonResidues, owners;
    RibbonPointStyle style;
    RibbonMeshArrays mesh;
    for (auto _ : state) {
        BuildRibbonGuides(residues, guides, ribbonResidues);
        BuildRibbonStrands(spline, guides, strands);
        const int m = static_cast<int>(strands[0].size());
        AssignRibbonOwners(m, spline.GetGranularity(), static_cast<int>(ribbonResidues.size()), owners);
        ComputeRibbonNormals(strands, normals);
        // Colours and ids are sized by owners, so this has to follow AssignRibbonOwners; each id
        // is the owner index itself.
        style.colors.assign(owners.size(), Halcyne::Color::White());
        style.ids.assign(owners.begin(), owners.end());
        BuildThickRibbonMesh(strands, normals, style, mesh);
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(mesh.vertices.size());
    state.counters["triangles"] = static_cast<double>(mesh.triangles.size());
    // Counts elements in use, not the capacity the vectors have reserved.
    state.counters["mesh_bytes"] = static_cast<double>(mesh.vertices.size() * sizeof(mesh.vertices[0]) +
                                                       mesh.triangles.size() * sizeof(mesh.triangles[0]) +
                                                       mesh.ids.size() * sizeof(mesh.ids[0]));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ThickRibbonMesh)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

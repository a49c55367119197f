// Guide points, strands, owners, normals and the three ribbon drawings.
#include "datamodel/structure/biopolymer/RibbonGeometry.h"
#include "datamodel/structure/biopolymer/RibbonMesh.h"
#include "datamodel/structure/tests/BackboneTestGeometry.h"

#include "core/DisplayList3D.h"
#include "core/Spline.h"

#include <gtest/gtest.h>

using namespace Halcyne;
using namespace Halcyne::Protein;

namespace ribbon_test {

// Tests how a chain of residues becomes a ribbon: guide curves, splined strands, an owning residue
// for each strand point, normals, and the line, flat and thick drawings. Residues come from
// RibbonResidues or Zigzag, and Build runs the geometry steps in the order they need, returning a
// Ribbon that holds each intermediate result for checking. StyleOf then derives colours and ids
// from the owners, which the drawing tests look for again in the output. The owner and normal
// tests skip Build and feed hand-made input straight to the step they check.
std::vector<RibbonResidue> RibbonResidues(const std::vector<BackboneResidue>& backbone, SecondaryStructure env,
                                          double halfWidth = 0.75)
{
    std::vector<RibbonResidue> out;
    for (const BackboneResidue& b : backbone) {
        RibbonResidue r;
        r.hasCAlpha = b.hasCAlpha;
        r.hasOxygen = b.hasOxygen;
        r.cAlpha = b.cAlpha;
        r.oxygen = b.oxygen;
        r.environment = env;
        r.halfWidth = halfWidth;
        out.push_back(r);
    }
    return out;
}

// A flat zigzag strand in the xy plane whose oxygens alternate above and below it.
std::vector<RibbonResidue> Zigzag(int n)
{
    std::vector<RibbonResidue> out;
    for (int i = 0; i < n; ++i) {
        RibbonResidue r;
        r.hasCAlpha = r.hasOxygen = true;
        r.cAlpha = Point3d(3.3 * i, i % 2 == 0 ? 0.0 : 1.0, 0.0);
        // Even residues sit at y = 0 with the oxygen at z = 1, odd ones at y = 1 with it at z =
        // -1, so the peptide direction reverses at every step and a band that simply followed it
        // would twist.
        r.oxygen = r.cAlpha + Point3d(1.0, 0.0, i % 2 == 0 ? 1.0 : -1.0);
        r.environment = Sheet;
        r.halfWidth = 1.3;
        out.push_back(r);
    }
    return out;
}

// idx is what BuildRibbonGuides returned: the number of usable residue pairs, or -1 when there are
// too few. Below 2, the strands, normals and owners stay empty.
struct Ribbon {
    RibbonStrands guides, strands, normals;
    std::vector<int> ribbonResidues, owners;
    int idx = -1;
    int granularity = 0;
};

Ribbon Build(const std::vector<RibbonResidue>& residues, int granularity)
{
    // The spline is shared by all calls, so its granularity must be set before each use; otherwise
    // a build would inherit the value of the one before it.
    static Spline spline(Spline::BSpline);
    spline.SetGranularity(granularity);
    Ribbon r;
    r.granularity = granularity;
    r.idx = BuildRibbonGuides(residues, r.guides, r.ribbonResidues);
    if (r.idx < 2)
        return r;
    BuildRibbonStrands(spline, r.guides, r.strands);
    AssignRibbonOwners(static_cast<int>(r.strands[0].size()), granularity, static_cast<int>(r.ribbonResidues.size()),
                       r.owners);
    ComputeRibbonNormals(r.strands, r.normals);
    return r;
}

RibbonPointStyle StyleOf(const Ribbon& r)
{
    RibbonPointStyle style;
    for (const int owner : r.owners) {
        style.colors.push_back(Color(10 * owner, 0, 0));
        style.ids.push_back(static_cast<uint32_t>(100 + owner));
    }
    return style;
}

} // namespace ribbon_test

using namespace ribbon_test;

TEST(RibbonGuides, PointCountsFollowTheUsablePairs)
{
    const auto helix = RibbonResidues(backbone_fixture::AlphaHelix(10), Coil);
    struct Case {
        int residues;
        int missingCAlpha; // -1 for none
        int idx;
        std::size_t guides;
        std::size_t strandPoints; // granularity 10
    };
    // Three residues give 2 pairs, 4 guides (one extra at each end) and, since a span uses 4
    // guides, 1 span of 10 points; four residues give 5 guides, 2 spans and 20 points. Losing the
    // middle C-alpha of three breaks both pairs, which leaves nothing to draw.
    const Case cases[] = {
        {2, -1, -1, 0, 0},
        {3, 1, -1, 0, 0},
        {3, -1, 2, 4, 10},
        {4, -1, 3, 5, 20},
    };
    for (const Case& c : cases) {
        auto residues = std::vector<RibbonResidue>(helix.begin(), helix.begin() + c.residues);
        if (c.missingCAlpha >= 0)
            residues[static_cast<std::size_t>(c.missingCAlpha)].hasCAlpha = false;
        const Ribbon r = Build(residues, 10);
        EXPECT_EQ(r.idx, c.idx) << c.residues;
        EXPECT_EQ(r.guides[0].size(), c.guides) << c.residues;
        if (c.idx >= 2) {
            for (const auto& strand : r.strands)
                EXPECT_EQ(strand.size(), c.strandPoints) << c.residues;
        }
    }
}

TEST(RibbonGuides, QualityThreeGivesThirtyPointsPerResidueStep)
{
    EXPECT_EQ(RibbonGranularity(3, 6), 30);
    EXPECT_EQ(RibbonGranularity(0, 6), 5);
    EXPECT_EQ(RibbonGranularity(2, 6), 15);
    EXPECT_EQ(RibbonGranularity(7, 6), 6);
    const Ribbon r = Build(RibbonResidues(backbone_fixture::AlphaHelix(10), Helix), 30);
    // 10 residues make 9 pairs and 11 guides, hence 8 spans of 30 points: 240.
    EXPECT_EQ(r.strands[2].size(), 240u);
}

TEST(RibbonGuides, FirstPairStartsHalfAStepBackAndEndPointHalfAStepOn)
{
    const auto residues = RibbonResidues(backbone_fixture::AlphaHelix(5), Sheet);
    const Ribbon r = Build(residues, 5);
    ASSERT_EQ(r.idx, 4);
    const Point3d A0 = residues[1].cAlpha - residues[0].cAlpha;
    const Point3d A3 = residues[4].cAlpha - residues[3].cAlpha;
    // Five residues give 4 pairs, stored as guides 1 to 4; guides 0 and 5 are extrapolated from
    // their neighbours by half a C-alpha step.
    for (int k = 0; k < kRibbonStrands; ++k) {
        EXPECT_TRUE(r.guides[k][0].Compare(r.guides[k][1] - 0.5 * A0, 1e-5));
        EXPECT_TRUE(r.guides[k][5].Compare(r.guides[k][4] + 0.5 * A3, 1e-5));
    }
    // Strand 2 runs through the C-alpha midpoints of a sheet, the edges 1.3 to either side.
    const Point3d mid = MidPoint(residues[0].cAlpha, residues[1].cAlpha);
    EXPECT_TRUE(r.guides[2][1].Compare(mid, 1e-5));
    EXPECT_NEAR(Distance(r.guides[0][1], r.guides[4][1]), 2 * 0.75, 1e-5);
    EXPECT_EQ(r.ribbonResidues, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(RibbonGuides, HelixGuidesLieTwoOutsideTheAlphaCarbonMidpoints)
{
    const auto residues = RibbonResidues(backbone_fixture::AlphaHelix(8), Helix);
    const Ribbon r = Build(residues, 5);
    for (int i = 0; i + 1 < 8; ++i) {
        const Point3d mid = MidPoint(residues[i].cAlpha, residues[i + 1].cAlpha);
        EXPECT_NEAR(Distance(r.guides[2][static_cast<std::size_t>(i) + 1], mid), 2.0, 1e-4) << i;
    }
}

TEST(RibbonGuides, AlternatingPeptidePlanesDoNotTwistTheBand)
{
    const auto residues = Zigzag(8);
    const Ribbon r = Build(residues, 5);
    ASSERT_EQ(r.idx, 7);
    // Unflipped, edge 0 of each pair lies on the side away from its oxygen, so it would swap
    // sides (above and below the plane) at every step; stored, the edge keeps to one side.
    for (std::size_t k = 1; k + 1 <= static_cast<std::size_t>(r.idx); ++k) {
        // The vector runs from edge 0 to edge 4. A positive dot product between neighbours means a
        // turn of less than 90 degrees, so the edges have not swapped sides.
        const Point3d across = r.guides[4][k] - r.guides[0][k];
        const Point3d next = r.guides[4][k + 1] - r.guides[0][k + 1];
        EXPECT_GT(DotProduct(across, next), 0) << k;
    }
    for (std::size_t k = 1; k <= static_cast<std::size_t>(r.idx); ++k)
        EXPECT_LT(r.guides[0][k].GetZ(), r.guides[4][k].GetZ()) << k;
}

TEST(RibbonGuides, TurnsShiftAwayFromThePreviousStep)
{
    auto residues = RibbonResidues(backbone_fixture::AlphaHelix(6), Turn);
    const Ribbon r = Build(residues, 5);
    ASSERT_EQ(r.idx, 5);
    for (int i = 0; i + 1 < 6; ++i) {
        const Point3d mid = MidPoint(residues[i].cAlpha, residues[i + 1].cAlpha);
        EXPECT_NEAR(Distance(r.guides[2][static_cast<std::size_t>(i) + 1], mid), 1.2, 1e-4) << i;
    }
}

TEST(RibbonOwners, EndsBelongToTheFirstAndLastResidues)
{
    std::vector<int> owners;
    // Five residues give 4 pairs and 3 spans of 10 points, which makes 30. The first and last
    // spans are split in half: points 0 to 4 go to residue 0 and 5 to 9 to residue 1, while 25 to
    // 29 go to residue 4.
    AssignRibbonOwners(30, 10, 5, owners);
    ASSERT_EQ(owners.size(), 30u);
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(owners[static_cast<std::size_t>(j)], 0);
    for (int j = 5; j < 10; ++j)
        EXPECT_EQ(owners[static_cast<std::size_t>(j)], 1);
    EXPECT_EQ(owners[10], 2);
    EXPECT_EQ(owners[24], 3);
    for (int j = 25; j < 30; ++j)
        EXPECT_EQ(owners[static_cast<std::size_t>(j)], 4);
}

TEST(RibbonNormals, AllStrandsOfAFlatBandPointOneWay)
{
    // The strands run along x and are stacked along y. Across the band crossed with along it gives
    // (0, 1, 0) x (1, 0, 0) = (0, 0, -1). The end points and outer strands, which have a neighbour
    // on one side only, must agree.
    RibbonStrands strands;
    for (int k = 0; k < kRibbonStrands; ++k)
        for (int j = 0; j < 6; ++j)
            strands[k].emplace_back(j, 0.5 * k, 0);
    RibbonStrands normals;
    ComputeRibbonNormals(strands, normals);
    for (int k = 0; k < kRibbonStrands; ++k) {
        ASSERT_EQ(normals[k].size(), 6u);
        for (const Point3d& n : normals[k])
            EXPECT_TRUE(n.Compare(Point3d(0, 0, -1), 1e-6)) << k;
    }
}

TEST(RibbonDrawing, CountsOfLinesVerticesAndTriangles)
{
    const Ribbon r = Build(RibbonResidues(backbone_fixture::AlphaHelix(6), Helix), 5);
    const int m = static_cast<int>(r.strands[0].size());
    ASSERT_EQ(m, 20);
    const RibbonPointStyle style = StyleOf(r);

    DisplayList3D lines;
    AddLineRibbon(r.strands, style, lines);
    ASSERT_EQ(lines.GetNumLines(), 5 * (m - 1));
    for (int j = 0; j + 1 < m; ++j) {
        const LinePrimitive& line = lines.GetLine(j);
        EXPECT_EQ(line.GetColor1(), style.colors[static_cast<std::size_t>(j)]);
        EXPECT_EQ(line.GetID1(), style.ids[static_cast<std::size_t>(j)]);
        EXPECT_EQ(line.GetWidth(), 1);
    }

    RibbonMeshArrays flat;
    // Both meshes use four rows of m vertices. The flat band has a front and a back with two
    // triangles each per step, 76 in total; the thick one also has two side walls, giving 8 per
    // step and 152.
    BuildFlatRibbonMesh(r.strands, r.normals, style, flat);
    EXPECT_EQ(flat.vertices.size(), static_cast<std::size_t>(4 * m));
    EXPECT_EQ(flat.triangles.size(), static_cast<std::size_t>(4 * (m - 1)));
    RibbonMeshArrays thick;
    BuildThickRibbonMesh(r.strands, r.normals, style, thick);
    EXPECT_EQ(thick.vertices.size(), static_cast<std::size_t>(4 * m));
    EXPECT_EQ(thick.triangles.size(), static_cast<std::size_t>(8 * (m - 1)));

    DisplayList3D meshes;
    AddRibbonMesh(thick, meshes);
    ASSERT_EQ(meshes.GetNumOpaqueTriangleMeshes(), 1);
    const TriangleMeshPrimitive& mesh = meshes.GetOpaqueTriangleMesh(0);
    EXPECT_EQ(mesh.GetID(), 0u);
    ASSERT_EQ(mesh.GetNumOIDs(), 4 * m);
    // Vertices are stored row after row, so v % m is the position along the strand: with m = 20,
    // vertex 43 takes the id of point 3.
    for (int v = 0; v < 4 * m; ++v)
        EXPECT_EQ(mesh.GetOIDAt(v), style.ids[static_cast<std::size_t>(v % m)]);
}

TEST(RibbonDrawing, FlatAndThickBandsSitOnTheEdgeStrands)
{
    const Ribbon r = Build(RibbonResidues(backbone_fixture::AlphaHelix(6), Sheet), 5);
    const std::size_t m = r.strands[0].size();
    const RibbonPointStyle style = StyleOf(r);
    RibbonMeshArrays flat, thick;
    BuildFlatRibbonMesh(r.strands, r.normals, style, flat);
    BuildThickRibbonMesh(r.strands, r.normals, style, thick);
    // Row 0 follows strand 0, row 1 strand 4, and row 2 repeats strand 0 on the back. The flat
    // band's front stays on the strands and only its back is offset, while the thick band is
    // offset both ways.
    for (std::size_t j = 0; j < m; ++j) {
        const Point3d& S0 = r.strands[0][j];
        const Point3d& S4 = r.strands[4][j];
        const Point3d& N0 = r.normals[0][j];
        EXPECT_TRUE(flat.vertices[j].GetPoint().Compare(S0, 1e-6));
        EXPECT_TRUE(flat.vertices[m + j].GetPoint().Compare(S4, 1e-6));
        EXPECT_TRUE(flat.vertices[2 * m + j].GetPoint().Compare(S0 - 0.1 * N0, 1e-5));
        EXPECT_TRUE(flat.vertices[2 * m + j].GetNormal().Compare(-N0, 1e-6));
        EXPECT_TRUE(thick.vertices[j].GetPoint().Compare(S0 + 0.2 * N0, 1e-5));
        EXPECT_TRUE(thick.vertices[2 * m + j].GetPoint().Compare(S0 - 0.2 * N0, 1e-5));
        // Normals lean 45 degrees out of the band.
        const Point3d out = Normalize(S0 - S4);
        EXPECT_NEAR(DotProduct(thick.vertices[j].GetNormal(), out), std::sqrt(0.5), 1e-3);
        EXPECT_EQ(thick.vertices[3 * m + j].GetColor(), style.colors[j]);
    }
    // With m = 20 this is (0, 41, 40). It joins front row 0 to back row 2, so it belongs to the
    // wall along strand 0; the corner order fixes which way it faces.
    EXPECT_EQ(thick.triangles[4], TriangleIndex(0, 2 * static_cast<int>(m) + 1, 2 * static_cast<int>(m)));
}

TEST(RibbonDrawing, EmptyStrandsDrawNothing)
{
    // Build leaves the strands empty like this for chains too short for a ribbon. An empty mesh
    // must not be added to the list either.
    RibbonStrands empty;
    DisplayList3D list;
    AddLineRibbon(empty, RibbonPointStyle{}, list);
    RibbonMeshArrays mesh;
    BuildThickRibbonMesh(empty, empty, RibbonPointStyle{}, mesh);
    AddRibbonMesh(mesh, list);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetNumOpaqueTriangleMeshes(), 0);
}

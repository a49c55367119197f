// C-alpha traces, fast tubes, disulfide bridges and the schematic cartoon's plan.
#include "datamodel/structure/biopolymer/CAlphaTrace.h"
#include "datamodel/structure/biopolymer/SchematicGeometry.h"
#include "datamodel/structure/tests/BackboneTestGeometry.h"

#include "core/DisplayList3D.h"

#include <gtest/gtest.h>

using namespace Halcyne;
using namespace Halcyne::Protein;

namespace schematic_test {

// Tests the simpler protein drawings: C-alpha traces as sticks or wires, fast tubes, tessellation
// by quality, and the schematic cartoon. The trace tests draw evenly spaced points from Trace and
// read the primitives back from a DisplayList3D. The cartoon tests follow its stages: environments
// spelled as letters are cut into segments, PlanSchematic draws helices into the list at once and
// returns tubes and arrows as pieces, and AddSchematic turns the whole chain into primitives and
// meshes.
std::vector<SecondaryStructure> Environments(const std::string& letters)
{
    std::vector<SecondaryStructure> out;
    for (const char c : letters)
        out.push_back(c == 'H' ? Helix : c == 'E' ? Sheet : c == 'T' ? Turn : Coil);
    return out;
}

// The coordinates are helical whatever the letters say; only the environment tells a strand from a
// coil. The colour carries the residue index in its red channel, which shows later which residue a
// piece took its colour from.
std::vector<SchematicResidue> Residues(const std::string& letters)
{
    const auto backbone = backbone_fixture::AlphaHelix(letters.size());
    std::vector<SchematicResidue> out;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        SchematicResidue r;
        r.hasCAlpha = true;
        r.cAlpha = backbone[i].cAlpha;
        r.environment = Environments(letters)[i];
        r.color = Color(static_cast<int>(i), 0, 0);
        out.push_back(r);
    }
    return out;
}

std::vector<CAlphaPoint> Trace(int k)
{
    std::vector<CAlphaPoint> out;
    for (int i = 0; i < k; ++i)
        out.push_back({Point3d(3.8 * i, 0, 0), Color(i, 1, 2), static_cast<uint32_t>(50 + i)});
    return out;
}

} // namespace schematic_test

using namespace schematic_test;

TEST(CAlphaTrace, SticksJoinConsecutiveAtomsInTheLaterColour)
{
    const auto points = Trace(4);
    DisplayList3D list;
    AddCAlphaTrace(points, Stick, 0.5, list);
    ASSERT_EQ(list.GetNumOpaqueSpheres(), 4);
    ASSERT_EQ(list.GetNumOpaqueCylinders(), 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.GetOpaqueSphere(i).GetID(), points[static_cast<std::size_t>(i)].id);
        EXPECT_FLOAT_EQ(list.GetOpaqueSphere(i).GetRadius(), 0.5);
    }
    // Cylinder i runs from atom i to atom i + 1 and takes the colour of the latter. Its id is 0,
    // so only the spheres carry an atom's id.
    for (int i = 0; i < 3; ++i) {
        const CylinderPrimitive& c = list.GetOpaqueCylinder(i);
        EXPECT_EQ(c.GetID(), 0u);
        EXPECT_EQ(c.GetColor1(), points[static_cast<std::size_t>(i) + 1].color);
        EXPECT_EQ(c.GetEnd1(), points[static_cast<std::size_t>(i)].position);
    }
}

TEST(CAlphaTrace, WireDrawsLinesAndDots)
{
    const auto points = Trace(3);
    DisplayList3D list;
    AddCAlphaTrace(points, Wire, 0.5, list);
    ASSERT_EQ(list.GetNumLines(), 2);
    ASSERT_EQ(list.GetNumDots(), 3);
    EXPECT_EQ(list.GetLine(1).GetID1(), 0u);
    EXPECT_EQ(list.GetLine(1).GetColor1(), points[2].color);
    EXPECT_EQ(list.GetDot(2).GetID(), points[2].id);
    EXPECT_EQ(list.GetDot(2).GetWidth(), 1);
}

TEST(CAlphaTrace, FastTubeColoursEachHalfByItsAtom)
{
    const auto points = Trace(3);
    DisplayList3D list;
    AddFastTube(points, 9, list);
    ASSERT_EQ(list.GetNumLines(), 4);
    for (int i = 0; i < 4; ++i) {
        const LinePrimitive& line = list.GetLine(i);
        // Each gap is drawn as two lines, both running from an atom to the midpoint. For i = 0 to
        // 3 the atom is 0, 1, 1, 2, and the midpoints are at x = 1.9, 1.9, 5.7, 5.7.
        const CAlphaPoint& end = points[static_cast<std::size_t>(i / 2 + i % 2)];
        EXPECT_EQ(line.GetEnd1(), end.position);
        EXPECT_EQ(line.GetColor1(), end.color);
        EXPECT_EQ(line.GetWidth(), 4);
        EXPECT_EQ(line.GetID1(), 9u);
        EXPECT_TRUE(line.GetEnd2().Compare(Point3d(3.8 * (i / 2) + 1.9, 0, 0), 1e-5));
    }
}

TEST(Tessellation, PairsByQuality)
{
    const Tessellation start{5, 6};
    const int tube[4][2] = {{6, 6}, {12, 12}, {16, 16}, {22, 22}};
    const int schematic[4][2] = {{5, 5}, {8, 8}, {14, 14}, {20, 20}};
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(TubeTessellation(q, start).steps, tube[q][0]);
        EXPECT_EQ(TubeTessellation(q, start).sides, tube[q][1]);
        EXPECT_EQ(SchematicTessellation(q, start).steps, schematic[q][0]);
        EXPECT_EQ(SchematicTessellation(q, start).sides, schematic[q][1]);
    }
    // Qualities outside 0 to 3 leave the starting tessellation as it was, so the caller's 5 steps
    // or 6 sides come back.
    EXPECT_EQ(TubeTessellation(4, start).steps, 5);
    EXPECT_EQ(SchematicTessellation(-1, Tessellation{4, 6}).sides, 6);
}

TEST(SchematicSegments, CutAtEveryChangeOfEnvironment)
{
    struct Case {
        std::string environments;
        std::vector<SchematicSegment> segments;
    };
    // Neighbouring segments share an end residue so that the drawn pieces meet. In the first case
    // the helix covers residues 3 to 6, and the coils around it run from 0 to 3 and from 6 to 9.
    // The order of the segments is compared too.
    const Case cases[] = {
        {"CCCHHHHCCEEECC", {{0, 3, Coil}, {3, 6, Helix}, {6, 9, Coil}, {9, 11, Sheet}, {11, 13, Coil}}},
        // elements meeting without a coil are linked, the link recorded first
        {"HHHEEE", {{2, 3, Coil}, {0, 2, Helix}, {4, 5, Coil}, {3, 5, Sheet}}},
        // a two-residue strand takes one residue from the coil before it
        {"CCEECC", {{0, 1, Coil}, {1, 3, Sheet}, {3, 5, Coil}}},
        // a last residue that starts a segment of its own is left out
        {"CTTTC", {{0, 1, Coil}, {1, 3, Turn}}},
    };
    for (const Case& c : cases) {
        std::vector<SchematicSegment> segments;
        SegmentSchematic(Environments(c.environments), segments);
        EXPECT_EQ(segments, c.segments) << c.environments;
    }
}

TEST(SchematicHelix, CylinderOfTenAlphaCarbonsIsThirteenAndAHalfLong)
{
    const auto backbone = backbone_fixture::AlphaHelix(10);
    Point3d::Array points;
    for (const auto& r : backbone)
        points.push_back(r.cAlpha);
    Point3d::Array axis;
    FitHelixAxis(points, axis);
    ASSERT_EQ(axis.size(), 10u);
    DisplayList3D list;
    const Point3d tip = AddSchematicHelix(axis, Color::Red(), 7, list);
    ASSERT_EQ(list.GetNumOpaqueCylinders(), 1);
    const CylinderPrimitive& cylinder = list.GetOpaqueCylinder(0);
    // Ten alpha carbons span 9 steps of 1.5 along the axis, which gives 13.5.
    EXPECT_NEAR(Distance(cylinder.GetEnd1(), cylinder.GetEnd2()), 13.5, 1e-4);
    EXPECT_FLOAT_EQ(cylinder.GetRadius(), 1.96f);
    EXPECT_FALSE(cylinder.GetIsCapped());
    EXPECT_EQ(cylinder.GetID(), 7u);
    ASSERT_EQ(list.GetNumCones(), 2);
    EXPECT_NEAR(Distance(list.GetCone(0).GetBase(), list.GetCone(0).GetTip()), 0.6, 1e-5);
    EXPECT_NEAR(Distance(list.GetCone(1).GetBase(), list.GetCone(1).GetTip()), 1.2, 1e-5);
    EXPECT_EQ(list.GetCone(1).GetID(), 0u);
    // The returned point is the tip of the shorter start cone; the plan uses it as the anchor
    // where the preceding coil ends.
    EXPECT_EQ(tip, list.GetCone(0).GetTip());
    // The end cone points on along the chain.
    EXPECT_GT(DotProduct(list.GetCone(1).GetTip() - list.GetCone(1).GetBase(), points[9] - points[0]), 0);
}

TEST(SchematicPlan, HelicesAreDrawnArrowsAndTubesListed)
{
    const auto residues = Residues("CCCHHHHCCEEECC");
    DisplayList3D list;
    std::vector<SchematicPiece> pieces;
    PlanSchematic(residues, false, 3, list, pieces);
    EXPECT_EQ(list.GetNumOpaqueCylinders(), 1);
    EXPECT_EQ(list.GetNumCones(), 2);
    // Five segments give only four pieces because the helix has already gone into the list.
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].kind, SchematicPiece::Tube);
    EXPECT_FALSE(pieces[0].hasStart); // the first coil keeps its natural start tangent
    EXPECT_TRUE(pieces[0].hasEnd);    // the helix's last anchor, moved onto its axis
    EXPECT_EQ(pieces[0].end, list.GetOpaqueCylinder(0).GetEnd2());
    EXPECT_EQ(pieces[0].points.size(), 4u);
    EXPECT_EQ(pieces[0].points.back(), list.GetCone(0).GetTip()); // residue 3, the helix start
    // The colour comes from the middle of the segment, rounded down: (0 + 3) / 2 = 1 here, and (9
    // + 11) / 2 = 10 for the arrow.
    EXPECT_EQ(pieces[0].color, residues[1].color);
    EXPECT_EQ(pieces[1].kind, SchematicPiece::Tube);
    EXPECT_EQ(pieces[1].start, list.GetCone(0).GetTip());
    EXPECT_EQ(pieces[2].kind, SchematicPiece::Arrow);
    EXPECT_EQ(pieces[2].points.size(), 3u);
    EXPECT_EQ(pieces[2].color, residues[10].color);
    EXPECT_EQ(pieces[3].kind, SchematicPiece::Tube);
    EXPECT_FALSE(pieces[3].hasEnd);
}

// Helices are drawn during planning while tubes and arrows are only listed, so the selection
// colour has to reach both the primitives and the pieces.
TEST(SchematicPlan, SelectedChainTakesTheSelectionColourEverywhere)
{
    DisplayList3D list;
    std::vector<SchematicPiece> pieces;
    PlanSchematic(Residues("CCCHHHHCCEEECC"), true, 3, list, pieces);
    EXPECT_EQ(list.GetOpaqueCylinder(0).GetColor1(), Color::Selected());
    EXPECT_EQ(list.GetCone(1).GetColor(), Color::Selected());
    for (const SchematicPiece& piece : pieces)
        EXPECT_EQ(piece.color, Color::Selected());
}

TEST(SchematicPlan, ShortElementsDrawNoHelixOrArrow)
{
    // A helix with a single C-alpha atom and a strand with two.
    auto residues = Residues("CCHCCCEEECCC");
    // The strand covers residues 6 to 8; without the middle alpha carbon two points remain, too
    // few for an arrow. The three pieces left are the coils 0 to 2, 2 to 6 and 8 to 11.
    residues[7].hasCAlpha = false;
    DisplayList3D list;
    std::vector<SchematicPiece> pieces;
    PlanSchematic(residues, false, 3, list, pieces);
    EXPECT_EQ(list.GetNumOpaqueCylinders(), 0);
    EXPECT_EQ(list.GetNumCones(), 0);
    ASSERT_EQ(pieces.size(), 3u);
    for (const SchematicPiece& piece : pieces)
        EXPECT_EQ(piece.kind, SchematicPiece::Tube);
    // The helix's anchor stays at its alpha carbon.
    EXPECT_EQ(pieces[0].points.back(), residues[2].cAlpha);
    EXPECT_TRUE(pieces[1].hasStart);
    EXPECT_EQ(pieces[1].start, residues[2].cAlpha);
}

TEST(SchematicPlan, FewerThanThreeResiduesDrawNothing)
{
    DisplayList3D list;
    std::vector<SchematicPiece> pieces;
    PlanSchematic(Residues("HH"), false, 3, list, pieces);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(pieces.empty());
}

TEST(SchematicDrawing, HelixCylinderStrandArrowAndCoilTubes)
{
    DisplayList3D list;
    AddSchematic(Residues("CCCHHHHCCEEECC"), false, 3, Tessellation{8, 8}, list);
    EXPECT_EQ(list.GetNumOpaqueCylinders(), 1);
    EXPECT_EQ(list.GetNumCones(), 2);
    // Three coil tubes and one arrow.
    ASSERT_EQ(list.GetNumOpaqueTriangleMeshes(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.GetOpaqueTriangleMesh(i).GetID(), 3u);
    // Three strand points give M = 3 * (3 - 1) = 6, so the arrow has 8 * 6 + 12 = 60 vertices. It
    // is mesh 2 because the meshes follow the order of the pieces.
    EXPECT_EQ(list.GetOpaqueTriangleMesh(2).GetNumVertices(), 8 * 3 * 2 + 12); // M = 3 (n - 1)
}

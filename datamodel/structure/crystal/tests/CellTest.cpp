// Cell and Cell2d: the geometric tests on fractional positions, the clipping region, the
// surface cell's geometry, and the plain cell's empty answers.
#include "datamodel/structure/crystal/Cell.h"
#include "datamodel/structure/crystal/Cell2d.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/Symmetry.h"

#include "core/tests/CoreTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Halcyne {
namespace {

using testing::ExpectNear;

// This is 2 to the power -23, the single-precision epsilon. The tests use fractions of it to place
// points just beside a cell face.
constexpr double cellEps = 1.1920928955078125e-07;

void ExpectCellOffset(const LatticeOffset& o, int a, int b, int c)
{
    EXPECT_EQ(o.GetAt(0), a);
    EXPECT_EQ(o.GetAt(1), b);
    EXPECT_EQ(o.GetAt(2), c);
}

// With no axes there is nothing to be outside of: a far point counts as inside, no edge is
// touched, and offsets and vectors are not wrapped or cut.
TEST(Cell, PlainCellHasNoAxes)
{
    Cell cell;
    EXPECT_EQ(cell.GetDimensionality(), 0);
    ASSERT_NE(cell.GetSymmetry(), nullptr);
    EXPECT_EQ(cell.GetSymmetry()->GetNumSymmetryOps(), 1);
    EXPECT_EQ(cell.GetSymmetry()->GetCell(), &cell);
    EXPECT_EQ(cell.GetDisplayStyle(), 0);
    EXPECT_EQ(cell.GetColor(), Color::Grey());
    const Point3d far(5, -7, 9);
    EXPECT_EQ(cell.OnCellEdge(Point3d(0, 1, 0), true), 0);
    EXPECT_TRUE(cell.InsideCell(far, true, false));
    // Starting from 3 shows that the zeros checked below are really written by the calls and are
    // not left over.
    LatticeOffset offset(3, 3, 3), edge(3, 3, 3);
    EXPECT_TRUE(cell.InsideCell(far, offset, true, true));
    ExpectCellOffset(offset, 0, 0, 0);
    EXPECT_TRUE(cell.InsideCell(far, offset, edge, 0.1, true, false));
    ExpectCellOffset(edge, 0, 0, 0);
    LatticeOffset o(2, -3, 4);
    cell.NormalizeOffset(o, false);
    ExpectCellOffset(o, 2, -3, 4);
    ExpectNear(cell.ClipVector(Point3d(0, 0, 0), far, false), 5, -7, 9);
}

// Each component is judged alone. Zero, negative numbers and NaN leave the earlier value: first
// the initial 1, later the 2 that the first call set.
TEST(Cell, SetClipTakesOnlyPositiveComponents)
{
    Cell cell;
    cell.SetClip(2.0, 0.0, -1.0);
    ExpectNear(cell.GetClip(), 2, 1, 1);
    cell.SetClip(std::nan(""), 3.0, 4.0);
    ExpectNear(cell.GetClip(), 2, 3, 4);
    // The form taking lattice steps follows the same rule: 5 is accepted, while -1 and 0 leave the
    // 3 and 4 in place.
    cell.SetClip(LatticeOffset(5, -1, 0));
    ExpectNear(cell.GetClip(), 5, 3, 4);
}

TEST(Cell, InsideCellFormsAtTheFace)
{
    Cell3d cell;
    // The two forms disagree on purpose at the upper face: without an offset the point still
    // counts as inside, with an offset it belongs to the next cell along a.
    const Point3d justOut(1.0 + 0.5 * cellEps, 0.5, 0.5);
    EXPECT_TRUE(cell.InsideCell(justOut, true, false));
    LatticeOffset offset;
    EXPECT_FALSE(cell.InsideCell(justOut, offset, true, false));
    ExpectCellOffset(offset, 1, 0, 0);
    // Within epsilon below 0 belongs to this cell.
    EXPECT_TRUE(cell.InsideCell(Point3d(-0.5 * cellEps, 0.5, 0.5), offset, true, false));
    // The offset names the cell that holds the point: -0.25 lies in cell -1 and 2.5 in cell 2.
    EXPECT_FALSE(cell.InsideCell(Point3d(-0.25, 2.5, 0.5), offset, true, false));
    ExpectCellOffset(offset, -1, 2, 0);
    // Cartesian input: 10 A cube.
    EXPECT_FALSE(cell.InsideCell(Point3d(-2.5, 5, 5), offset, false, false));
    ExpectCellOffset(offset, -1, 0, 0);

    LatticeOffset edge;
    // With an edge width of 0.005, 0.999 is close enough to 1 to be given to the next cell, so its
    // offset is 1. Both 0.999 and 0.002 lie near a face and set their edge entries; 0.5 does not.
    EXPECT_FALSE(cell.InsideCell(Point3d(0.999, 0.002, 0.5), offset, edge, 0.005, true, false));
    ExpectCellOffset(offset, 1, 0, 0);
    ExpectCellOffset(edge, 1, 1, 0);
    // The result is a count: this point lies on a face along a and on another along b.
    EXPECT_EQ(cell.OnCellEdge(Point3d(1.0, 0.0, 0.5), true), 2);
    EXPECT_EQ(cell.OnCellEdge(Point3d(0.0, 0.5, 0.5), LatticeOffset(1, 0, 0), true), 1);
}

TEST(Cell, NormalizeOffsetWrapsIntoTheRegion)
{
    Cell3d cell;
    cell.SetClip(3.0, 3.0, 1.0);
    struct Case {
        int in, out;
    };
    // Region 3 cells deep along a.
    const Case cases[] = {{-1, 3}, {4, -3}, {2, 2}, {0, 0}, {-5, 6}, {-3, 3}, {7, -6}};
    for (const Case& c : cases) {
        LatticeOffset o(c.in, 0, c.in);
        cell.NormalizeOffset(o, true);
        EXPECT_EQ(o.GetAt(0), c.out) << c.in;
        EXPECT_EQ(o.GetAt(2), -c.in) << c.in; // one cell deep: negated
    }
    LatticeOffset o(4, 0, 0);
    // With false the clipping region is ignored and the cell counts as one deep, so 4 becomes -4
    // and not -3.
    cell.NormalizeOffset(o, false);
    ExpectCellOffset(o, -4, 0, 0);
}

// The first point is the start inside the region and the second is the end. An end inside is
// returned unchanged; otherwise the end is pulled back to the face, as 1.5 to 1.0, or Cartesian -5
// to 0.
TEST(Cell, ClipVectorCutsAtTheRegion)
{
    Cell3d cell;
    ExpectNear(cell.ClipVector(Point3d(0.5, 0.5, 0.5), Point3d(0.7, 0.5, 0.5), true), 0.7, 0.5, 0.5);
    ExpectNear(cell.ClipVector(Point3d(0.5, 0.5, 0.5), Point3d(1.5, 0.5, 0.5), true), 1.0, 0.5, 0.5);
    ExpectNear(cell.ClipVector(Point3d(5, 5, 5), Point3d(5, -5, 5), false), 5, 0, 5, 1e-5);
}

TEST(Cell2d, NewSurfaceCell)
{
    Cell2d cell;
    EXPECT_EQ(cell.GetDimensionality(), 2);
    EXPECT_EQ(cell.GetU(), 10.0);
    EXPECT_EQ(cell.GetV(), 10.0);
    EXPECT_EQ(cell.GetTheta(), 90.0);
    EXPECT_EQ(cell.GetOrientation(false), 0);
    EXPECT_EQ(cell.GetOrientation(true), 3);
    // The lengths are already 10, but the matrix element is still 0: a new surface cell has no
    // matrices until its geometry is set.
    EXPECT_EQ(cell.GetFracToCart().Get(0, 0), 0.0);
}

TEST(Cell2d, GeometryGivesTheMatrices)
{
    Cell2d cell;
    ASSERT_TRUE(cell.SetGeometry(10, 20, 60));
    ExpectNear(Point3d(0, 1, 0) * cell.GetFracToCart(), 10, 17.320508, 0, 1e-5);
    ExpectNear(Point3d(1, 0, 0) * cell.GetFracToCart(), 10, 0, 0);
    // The third axis points down with length 1, which makes the surface frame left-handed.
    ExpectNear(Point3d(0, 0, 1) * cell.GetFracToCart(), 0, 0, -1);
    ExpectNear(Point3d(20, 17.320508, -1) * cell.GetCartToFrac(), 1, 1, 1, 1e-5);

    // A refused angle keeps the new lengths with the old angle's matrices.
    EXPECT_FALSE(cell.SetGeometry(12, 12, 200));
    EXPECT_EQ(cell.GetU(), 12.0);
    EXPECT_EQ(cell.GetTheta(), 60.0);
    // Unlike the angle above, a bad length rejects the whole pair: U stays 12 although 10 alone
    // would be valid.
    EXPECT_FALSE(cell.SetLengths(10, 0));
    EXPECT_EQ(cell.GetU(), 12.0);
    EXPECT_EQ(cell.GetV(), 12.0);
    EXPECT_FALSE(cell.SetU(0.0));
    EXPECT_TRUE(cell.SetV(5.0));
}

TEST(Cell2d, ThetaAndOrientationLimits)
{
    Cell2d cell;
    struct Case {
        double theta;
        bool ok;
    };
    // The angle must stay clear of 180 by a small margin: 1e-7 degrees away is refused and 1e-5
    // degrees away is accepted.
    const Case cases[] = {{0, false}, {180, false}, {179.9999999, false}, {std::nan(""), false}, {179.99999, true},
                          {1e-6, true}};
    for (const Case& c : cases)
        EXPECT_EQ(cell.SetTheta(c.theta), c.ok) << c.theta;

    EXPECT_FALSE(cell.SetOrientation(14));
    EXPECT_FALSE(cell.SetOrientation(15));
    ASSERT_TRUE(cell.SetGeometry(10, 10, 90));
    EXPECT_TRUE(cell.SetOrientation(5));
    EXPECT_EQ(cell.GetFracToCart().Get(0, 0), 0.0); // no matrix for orientation 5
    // Going back to orientation 0 restores the matrix from the stored geometry, with no need to
    // set the lengths again.
    EXPECT_TRUE(cell.SetOrientation(0));
    EXPECT_EQ(cell.GetFracToCart().Get(0, 0), 10.0);
}

} // namespace
} // namespace Halcyne

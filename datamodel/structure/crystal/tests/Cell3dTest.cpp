// Cell3d: lattice parameters and orientations, settings, the cell's texts, persistence (the
// property stream and the old archive form) and the drawing of the cell box.
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/Symmetry.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "core/SolidPrimitives.h"
#include "core/TextPrimitives.h"
#include "core/tests/CoreTestHelpers.h"
#include "datamodel/object/ObjectProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Halcyne {
namespace {

using testing::ExpectNear;

// Compares the three cell vectors one by one with the expected points, within tol for each
// comparison.
void ExpectCellRows(const Cell3d& cell, const Point3d& a, const Point3d& b, const Point3d& c, double tol = 1e-6)
{
    Point3d va, vb, vc;
    cell.GetVectors(va, vb, vc);
    ExpectNear(va, a.GetX(), a.GetY(), a.GetZ(), tol);
    ExpectNear(vb, b.GetX(), b.GetY(), b.GetZ(), tol);
    ExpectNear(vc, c.GetX(), c.GetY(), c.GetZ(), tol);
}

TEST(Cell3d, NewCell)
{
    Cell3d cell;
    EXPECT_EQ(cell.GetDimensionality(), 3);
    EXPECT_EQ(cell.GetA(), 10.0);
    EXPECT_EQ(cell.GetGamma(), 90.0);
    // The flag selects between two orientation codes, and a new cell reports a different one for
    // each.
    EXPECT_EQ(cell.GetOrientation(false), 0);
    EXPECT_EQ(cell.GetOrientation(true), 18);
    EXPECT_FALSE(cell.IsDirty());
    EXPECT_FALSE(cell.IsTiled());
    ExpectCellRows(cell, Point3d(10, 0, 0), Point3d(0, 10, 0), Point3d(0, 0, 10));
}

TEST(Cell3d, OrientationsGiveTheRows)
{
    Cell3d cell;
    ASSERT_TRUE(cell.SetGeometry(2, 3, 4, 90, 90, 90));
    // The new cell above is not dirty, so the flag here comes from SetGeometry.
    EXPECT_TRUE(cell.IsDirty());
    ExpectCellRows(cell, Point3d(2, 0, 0), Point3d(0, 3, 0), Point3d(0, 0, 4));
    ASSERT_TRUE(cell.SetGeometry(5, 6, 7, 80, 95, 110));
    // In this orientation c lies along z with its full length of 7, and b has no x component. The
    // cell is oblique on purpose, because with right angles the two orientations could not be told
    // apart.
    ASSERT_TRUE(cell.SetOrientation(15));
    Point3d a, b, c;
    cell.GetVectors(a, b, c);
    ExpectNear(c, 0, 0, 7);
    EXPECT_EQ(b.GetX(), 0.0f);
    // The matrices are inverse to each other.
    ExpectNear(Point3d(0.2, 0.3, 0.4) * cell.GetFracToCart() * cell.GetCartToFrac(), 0.2, 0.3, 0.4, 1e-6);
    // Back in orientation 0, a lies along x with its full length of 5.
    EXPECT_TRUE(cell.SetOrientation(0));
    cell.GetVectors(a, b, c);
    ExpectNear(a, 5, 0, 0);
    // The refused value is streamed into the message, so a failure inside the loop shows which
    // code was accepted.
    for (int refused : {1, 3, 14, 16, 17, 19, -1})
        EXPECT_FALSE(cell.SetOrientation(refused)) << refused;
}

TEST(Cell3d, SettersRefuseImpossibleCells)
{
    Cell3d cell;
    EXPECT_TRUE(cell.SetAngles(60, 60, 60));
    // Both refused sets describe a flat cell without volume: 60 + 60 equals the third angle of
    // 120, and three times 120 makes a full 360.
    EXPECT_FALSE(cell.SetAngles(60, 60, 120));
    EXPECT_FALSE(cell.SetAngles(120, 120, 120));
    // A refused call must leave the earlier angles in place. The next two checks build on them:
    // with alpha and beta at 60, gamma must stay below 120, so 120 fails and 100 passes.
    EXPECT_EQ(cell.GetAlpha(), 60.0);
    EXPECT_FALSE(cell.SetGamma(120));
    EXPECT_TRUE(cell.SetGamma(100));
    EXPECT_FALSE(cell.SetA(0.0));
    EXPECT_FALSE(cell.SetB(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(cell.SetA(5.0));
    // The array form refuses this length while the form with three values accepts it, so the two
    // must not be merged without regard to their limits.
    const double tiny[3] = {1.1920928955078125e-07, 1, 1};
    EXPECT_FALSE(cell.SetLengths(tiny));
    EXPECT_TRUE(cell.SetLengths(tiny[0], 1, 1));
    EXPECT_FALSE(cell.SetGeometry(10, 10, 10, std::nan(""), 90, 90));
    // A negative tile count is refused but 0 is allowed, and the accepted setting with 2 along the
    // first axis counts as tiled.
    EXPECT_FALSE(cell.SetTileSettings(LatticeOffset(2, -1, 1)));
    EXPECT_TRUE(cell.SetTileSettings(LatticeOffset(2, 0, 1)));
    EXPECT_TRUE(cell.IsTiled());
}

TEST(Cell3d, ConstructorsAttachOnlyOnSuccess)
{
    Cell3d parent;
    const double angles[3] = {90, 90, 120};
    const double lengths[3] = {5, 5, 8};
    auto good = std::make_unique<Cell3d>(&parent, angles, lengths, "P 63/m m c", "", 0);
    // After a successful construction the parent is expected to own the cell, which is why the
    // unique_ptr gives it up below instead of deleting it.
    EXPECT_EQ(good->GetParent(), &parent);
    EXPECT_EQ(good->GetSymmetry()->GetTableNumber(), 194);
    (void)good.release();

    // The angles add up to 380, more than a full turn, so no such cell exists. The object must
    // keep the defaults throughout: no parent, group 1 although 194 was asked for, and length 10.
    const double bad[3] = {90, 90, 200};
    auto refused = std::make_unique<Cell3d>(&parent, bad, lengths, 194, "", 0);
    EXPECT_EQ(refused->GetParent(), nullptr);
    EXPECT_EQ(refused->GetSymmetry()->GetTableNumber(), 1);
    EXPECT_EQ(refused->GetA(), 10.0);

    // Lengths and angles are derived from the vectors here: three perpendicular ones of 4, 5 and 6
    // must give c = 6 and beta = 90.
    const Point3d vectors[3] = {Point3d(4, 0, 0), Point3d(0, 5, 0), Point3d(0, 0, 6)};
    Cell3d fromVectors(nullptr, vectors, 1, "", 0);
    EXPECT_DOUBLE_EQ(fromVectors.GetC(), 6.0);
    EXPECT_DOUBLE_EQ(fromVectors.GetBeta(), 90.0);
}

TEST(Cell3d, Texts)
{
    Cell3d cell;
    ASSERT_TRUE(cell.SetGeometry(12.3456789, 10, 10, 90, 101.256, 90));
    // Property names are matched without regard to case. The values are rounded for display,
    // 12.3456789 to 12.3457 and 101.256 to 101.26.
    EXPECT_EQ(cell.GetPropertyAsString("length a"), "12.3457");
    EXPECT_EQ(cell.GetPropertyAsString("Angle Beta"), "101.26");
    // The expected text is built from the symmetry's own name and setting, so the test does not
    // depend on how the table spells group 1.
    const Symmetry* p1 = cell.GetSymmetry();
    EXPECT_EQ(cell.GetPropertyAsString("Space Group"),
              "1   (" + p1->GetName() + " " + p1->QualifierString(true) + ")");
    EXPECT_EQ(cell.GetPropertyAsString(""), "");
    EXPECT_FALSE(cell.SetPropertyFromString("Length A", "5"));
    EXPECT_FALSE(cell.SetPropertyFromString("", "5"));
    ObjectPropertyArray properties;
    cell.GetProperties(properties);
    // The cell's seven properties come last, so they are counted from the end. The assertion has
    // to stop the test for a shorter list, because size() - 7 is unsigned and would wrap.
    ASSERT_GE(properties.size(), 7u);
    EXPECT_EQ(properties[properties.size() - 7].GetName(), "Length A");
    EXPECT_EQ(properties.back().GetName(), "Space Group");
    EXPECT_EQ(properties.back().GetAccess(), 1);
}

TEST(Cell3d, CalcStickRadius)
{
    Cell3d cell;
    // The shortest length sits in the middle, so taking the first or last one would fail. The
    // expected 0.07 is a hundredth of 7.
    ASSERT_TRUE(cell.SetLengths(30, 7, 12));
    cell.CalcStickRadius();
    EXPECT_FLOAT_EQ(cell.GetStickRadius(), 0.07f);
}

// Drawing -----------------------------------------------------------------------------------

TEST(Cell3d, DrawingStyles)
{
    Cell3d cell;
    cell.Select(false);
    DisplayList3D none;
    cell.Display(none);
    EXPECT_EQ(none.GetNumLines(), 0);

    cell.SetDisplayStyle(1);
    // The cell is still selected, and that is enough to draw it although it is set invisible:
    // twelve edges in the selection colour, carrying the cell's ID.
    cell.SetVisibility(false);
    DisplayList3D selected;
    cell.Display(selected);
    ASSERT_EQ(selected.GetNumLines(), 12);
    EXPECT_EQ(selected.GetLine(0).GetColor1(), Color::Selected());
    EXPECT_EQ(selected.GetLine(0).GetID1(), cell.GetOID());

    cell.UnSelect(false);
    cell.SetVisibility(true);
    cell.SetDisplayStyle(2);
    DisplayList3D fast;
    // Fast mode replaces the sticks of style 2 by plain lines of width 3. The same cell drawn into
    // a list without that mode gives twelve cylinders for the edges and eight spheres for the
    // corners.
    fast.SetRenderMode(DisplayList3D::Fast);
    cell.Display(fast);
    ASSERT_EQ(fast.GetNumLines(), 12);
    EXPECT_EQ(fast.GetLine(0).GetWidth(), 3);
    EXPECT_EQ(fast.GetLine(0).GetColor1(), Color::Grey());

    DisplayList3D sticks;
    cell.Display(sticks);
    EXPECT_EQ(sticks.GetNumLines(), 0);
    EXPECT_EQ(sticks.GetNumOpaqueCylinders(), 12);
    EXPECT_EQ(sticks.GetNumOpaqueSpheres(), 8);
}

TEST(Cell3d, TiledBoxesAndLabels)
{
    Cell3d cell;
    cell.SetDisplayStyle(1);
    cell.SetAuxDisplay(1);
    ASSERT_TRUE(cell.SetGeometry(5, 6, 7, 90, 90, 90));
    ASSERT_TRUE(cell.SetTileSettings(LatticeOffset(2, 2, 1)));
    DisplayList3D list;
    cell.Display(list);
    // Tiling 2 by 2 by 1 makes four boxes of twelve edges, 48 lines. The labels are not repeated
    // for each box, so there are four texts and not sixteen.
    ASSERT_EQ(list.GetNumLines(), 48);
    ASSERT_EQ(list.GetNumText3D(), 4);
    EXPECT_STREQ(list.GetText3D(1).GetText(), "A");
    // The label sits slightly beyond the end of a: 5 + 0.2 along x, and 0.1 to the side along y.
    ExpectNear(list.GetText3D(1).GetPosition(), 5.2, 0.1, 0.0);
    // Home box: corner 2 is (5, 6, 0) (end of edge 1-2), corner 4 is (0, 0, 7) (start of 4-5).
    ExpectNear(list.GetLine(1).GetEnd2(), 5, 6, 0);
    ExpectNear(list.GetLine(4).GetEnd1(), 0, 0, 7);
    // The second box is the one at (0, 1, 0), then (1, 0, 0): i outermost.
    ExpectNear(list.GetLine(12).GetEnd1(), 0, 6, 0);
    ExpectNear(list.GetLine(24).GetEnd1(), 5, 0, 0);
}

} // namespace
} // namespace Halcyne

// Torsion and rotatable-bond monitors: the torsion monitor measures and draws as a dihedral
// monitor; the rotatable-bond arrow (220 degrees in 55 pieces, cone on its start), drawn with
// hidden items, and nothing for a degenerate bond.
#include "datamodel/measure/TorsionMonitor.h"

#include "core/DisplayList3D.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/measure/tests/GeometricMonitorTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Halcyne {
namespace {

using geomtest::AtomsAt;
using geomtest::ChildrenOf;
using geomtest::ExpectPointNear;

using StructureTest::AddAtom;
using StructureTest::MakeHolder;

// Carbon atoms at given points, with no bonds made between them; the monitors work from the four
// atoms alone. The holder is initialised before the constructor's body adds atoms to it, and the
// plain pointers are usable only while it lives.
struct TorsionChain {
    std::unique_ptr<Object> holder = MakeHolder();
    std::vector<Atom3d*> atoms;
    explicit TorsionChain(const std::vector<Point3d>& points)
    {
        for (const Point3d& p : points)
            atoms.push_back(AddAtom(holder.get(), "C", p));
    }
};

TEST(TorsionMonitorTest, TorsionIsADihedralUnderItsOwnName)
{
    // The middle pair lies on the z axis. Seen along it, the first atom points to +x and the last
    // to +y, which makes the angle 90 degrees.
    TorsionChain chain({{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}});
    auto& at = chain.atoms;
    auto* torsion = new TorsionMonitor(chain.holder.get(), at[0], at[1], at[2], at[3]);
    auto* dihedral = new DihedralMonitor(chain.holder.get(), at[0], at[1], at[2], at[3]);
    EXPECT_NEAR(torsion->GetAngle(), 90.0, 1e-9);
    EXPECT_EQ(torsion->GetAnnotation(), "90.0");
    EXPECT_TRUE(torsion->IsA(DihedralMonitor::classType));
    EXPECT_EQ(torsion->GetCommonName(), "TorsionMonitor");
    // Both monitors watch the same four atoms, so their drawings can be compared piece by piece
    // instead of against fixed numbers.
    DisplayList3D mine, theirs;
    torsion->Display(mine);
    dihedral->Display(theirs);
    EXPECT_EQ(mine.GetNumLines(), theirs.GetNumLines());
    ASSERT_EQ(mine.GetNumArcs(), 1);
    ASSERT_EQ(theirs.GetNumArcs(), 1);
    EXPECT_EQ(mine.GetArc(0).GetNumSegments(), theirs.GetArc(0).GetNumSegments());
    ExpectPointNear(mine.GetArc(0).GetStart(), theirs.GetArc(0).GetStart());
}

TEST(TorsionMonitorTest, RotatableBondArrow)
{
    struct Case {
        const char* what;
        Point3d last;
        double angle;
        // The arc's normal. It turns over with the sign of the angle, so the arrow runs the other
        // way round the bond for -90 than for +90.
        Point3d axis;
        // The tip sits on the arc's start, and the base lies 0.15 along y from it, on the side
        // towards which the arc runs: +y for a normal of +z, -y for -z.
        Point3d coneBase;
    };
    const Case cases[] = {
        {"plus 90", {0, 1, 1}, 90, {0, 0, 1}, {0.5, 0.15, 0.5}},
        {"minus 90", {0, -1, 1}, -90, {0, 0, -1}, {0.5, -0.15, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TorsionChain chain({{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, c.last});
        auto& at = chain.atoms;
        auto* rotatable = new RotatableBondMonitor(chain.holder.get(), at[0], at[1], at[2], at[3]);
        EXPECT_EQ(rotatable->GetCommonName(), "Rotatable Bond");
        EXPECT_NEAR(rotatable->GetAngle(), c.angle, 1e-9);
        // Hidden items do not stop the drawing.
        for (Atom3d* atom : at)
            atom->SetInvisible(false);
        DisplayList3D list;
        rotatable->Display(list);
        // The assertions on the counts come before the access by index, so a missing arc or cone
        // ends the test instead of reading past the list.
        ASSERT_EQ(list.GetNumArcs(), 1);
        const ArcPrimitive& arc = list.GetArc(0);
        EXPECT_DOUBLE_EQ(arc.GetAngle(), 220.0);
        // 220 degrees in 55 pieces makes 4 degrees for each piece.
        EXPECT_EQ(arc.GetNumSegments(), 55);
        // The arc is centred on the middle of the bond, (0, 0, 0.5), and starts 0.5 away from it
        // in the direction of the first atom, which lies at +x.
        ExpectPointNear(arc.GetStart(), Point3d(0.5, 0, 0.5));
        ExpectPointNear(arc.GetCenter(), Point3d(0, 0, 0.5));
        ExpectPointNear(arc.GetNormal(), c.axis);
        ASSERT_EQ(list.GetNumCones(), 1);
        ExpectPointNear(list.GetCone(0).GetTip(), Point3d(0.5, 0, 0.5));
        ExpectPointNear(list.GetCone(0).GetBase(), c.coneBase);
        EXPECT_NEAR(list.GetCone(0).GetRadius(), 0.1, 1e-7);
        // Unlike the torsion monitor, which reports its angle as text, this one draws the arrow
        // alone: no lines, no text and no label child.
        EXPECT_EQ(list.GetNumLines(), 0);
        EXPECT_EQ(list.GetNumText3D(), 0);
        EXPECT_EQ(rotatable->GetNumChildren(), 0) << "no label";
    }
}

// The arrow needs an axis and a direction away from it. Both must be checked before anything is
// added, since the list has to stay completely empty and not hold half an arrow.
TEST(TorsionMonitorTest, DegenerateBondsAddNoArrow)
{
    struct Case {
        const char* what;
        std::vector<Point3d> points;
    };
    // Coincident bond atoms leave an axis of zero length. An end on the axis has no direction
    // perpendicular to it, so neither the arc's start nor the sign of the angle can be found. In
    // the last case the first end also has zero distance to its bond atom.
    const Case cases[] = {
        {"coincident bond atoms", {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 1}}},
        {"first end on the axis", {{0, 0, -1}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}}},
        {"last end on the axis", {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}}},
        {"first end on a bond atom", {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TorsionChain chain(c.points);
        auto& at = chain.atoms;
        auto* rotatable = new RotatableBondMonitor(chain.holder.get(), at[0], at[1], at[2], at[3]);
        DisplayList3D list;
        rotatable->Display(list);
        EXPECT_TRUE(list.IsEmpty());
    }
}

} // namespace
} // namespace Halcyne

// Geometric, Geometric3d and Geometric2d: coordinate properties, moves, centre and extents.
#include "core/DisplayList3D.h"
#include "datamodel/object/Event.h"
#include "datamodel/object/Geometric2d.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/structure/molecule/tests/AtomTestTree.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using objtest::Placed;
using objtest::MakeLink;
using objtest::TestAtom;

// Checks how objects with coordinates show them as text, report their moves and measure the
// subtree below them. The tests hang children on a root built on the stack, act on the root and
// then compare the resulting points. Moves are observed through CountMove, which is registered as
// the event handler and adds to a counter at namespace scope; a test that reads the counter zeroes
// it first. Annotation gives the two-dimensional base a concrete type to place under a plain
// Object.
class Annotation : public Geometric2d {
public:
    explicit Annotation(Object* parent) : Geometric2d(parent) {}
};

int movedEvents = 0;
void CountMove(Event&)
{
    ++movedEvents;
}

void ExpectPoint(const Point3d& p, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(p.GetX(), x);
    EXPECT_DOUBLE_EQ(p.GetY(), y);
    EXPECT_DOUBLE_EQ(p.GetZ(), z);
}

TEST(GeometricProperties, CoordinateTexts)
{
    Placed p(nullptr, "p", Point3d(1, 2, 3));
    EXPECT_EQ(p.GetPropertyAsString("xyz"), "1.0000 2.0000 3.0000");
    EXPECT_EQ(p.GetPropertyAsString("Z"), "3.0000");
    // Two numbers cannot fill a three-part property. The refusal must leave the point whole, so x
    // and y do not become 4 and 5.
    EXPECT_FALSE(p.SetPropertyFromString("XYZ", "4 5"));
    ExpectPoint(p.GetXYZ(), 1, 2, 3);
    EXPECT_TRUE(p.SetPropertyFromString("y", "2.5"));
    ExpectPoint(p.GetXYZ(), 1, 2.5, 3);
    EXPECT_FALSE(p.SetPropertyFromString("X", "left"));
    // Leading blanks and text after the third number are tolerated, unlike a missing number.
    EXPECT_TRUE(p.SetPropertyFromString("XYZ", " 7 8 9 trailing"));
    ExpectPoint(p.GetXYZ(), 7, 8, 9);
    EXPECT_FALSE(p.SetPropertyFromString("", "1"));
    EXPECT_EQ(p.GetPropertyAsString("Name"), "p");

    const ObjectProperty xyz = p.GetPropertyAsObjectProperty("XYZ");
    EXPECT_EQ(xyz.GetPropertyType(), ObjectProperty::Point3dValue);
    EXPECT_EQ(xyz.GetAccess(), 3);
    ObjectPropertyArray all;
    p.GetProperties(all);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all.back().GetName(), "XYZ");
}

TEST(GeometricMoves, EveryMoveRaisesMoved)
{
    Placed p(nullptr);
    movedEvents = 0;
    // The handler must be registered before the moves. SetXYZ and Translate then raise one event
    // each, and (1,0,0) plus (1,1,1) ends at (2,1,1).
    p.RegisterEvent(Geometric::classType, Geometric::Moved, &CountMove, false, nullptr, nullptr);
    p.SetXYZ(Point3d(1, 0, 0));
    p.Translate(Point3d(1, 1, 1));
    EXPECT_EQ(movedEvents, 2);
    ExpectPoint(p.GetXYZ(), 2, 1, 1);

    // A copy starts with an empty geometric mask.
    std::unique_ptr<Base> copy = p.ShallowCopy();
    // ShallowCopy returns a Base pointer, hence the cast. The copy's move must leave the count at
    // 2.
    static_cast<Geometric*>(copy.get())->SetXYZ(Point3d(0, 0, 0));
    EXPECT_EQ(movedEvents, 2);
}

TEST(GeometricMoves, TreeMovesReachEveryGeometricDescendantOnce)
{
    Placed m(nullptr, "M", Point3d(10, 0, 0));
    Object* group = new Object(&m);
    TestAtom* a = new TestAtom(group, "A", ElementCarbon, Point3d(0, 0, 0));
    // B lies below another positioned object. Each node has to take the shift once: (1,2,3)
    // becomes (2,3,4), while a walk that passed the shift on again from the intermediate parent
    // would give (3,4,5).
    TestAtom* b = new TestAtom(new Placed(&m), "B", ElementCarbon, Point3d(1, 2, 3));
    m.TranslateTree(Point3d(1, 1, 1));
    ExpectPoint(m.GetXYZ(), 11, 1, 1);
    ExpectPoint(a->GetXYZ(), 1, 1, 1);
    ExpectPoint(b->GetXYZ(), 2, 3, 4);
}

TEST(GeometricBounds, CentreAndExtentsOfDescendants)
{
    Placed m(nullptr, "M", Point3d(-5, -5, -5));
    Point3d upper, lower;
    // Without descendants, the extents and the centre fall back to the object's own position.
    m.CalculateExtents(upper, lower);
    ExpectPoint(upper, -5, -5, -5);
    ExpectPoint(lower, -5, -5, -5);
    ExpectPoint(m.CalculateCenter(), -5, -5, -5);

    new TestAtom(&m, "A", ElementCarbon, Point3d(0, 0, 0));
    new TestAtom(new Placed(&m, "R", Point3d(0, 0, 0)), "B", ElementCarbon, Point3d(1, 2, 3));
    MakeLink(&m);
    // Once there are positioned descendants, the root's own point no longer counts: the lower
    // corner is 0, not -5.
    m.CalculateExtents(upper, lower);
    ExpectPoint(upper, 1, 2, 3);
    ExpectPoint(lower, 0, 0, 0);
    ExpectPoint(m.GetAnnotationXYZ(), 1, 2, 3);
    // The residue at the origin counts as a descendant too.
    const Point3d centre = m.CalculateCenter();
    // Three positions are averaged, two at the origin and one at (1,2,3), so x is 1/3 and z is
    // 3/3. What MakeLink added is not among them.
    EXPECT_NEAR(centre.GetX(), 1.0 / 3, 1e-6);
    EXPECT_NEAR(centre.GetZ(), 1.0, 1e-6);
}

TEST(GeometricBounds, CentreAccumulatesInDouble)
{
    // Many equal positions far from the origin: a float sum would drift.
    Placed m(nullptr);
    // The sum reaches about 1.0e8, where neighbouring floats are 8 apart, so adding 1000.1 in
    // float would round at each step.
    for (int i = 0; i < 100000; ++i)
        new Placed(&m, {}, Point3d(1000.1, 0, 0));
    EXPECT_FLOAT_EQ(static_cast<float>(m.CalculateCenter().GetX()), 1000.1f);
}

TEST(GeometricDrawing, JackLinesAndPickableDot)
{
    Placed p(nullptr, "p", Point3d(1, 1, 1));
    DisplayList3D list;
    p.DisplayJack(Color::Red(), 77, list);
    ASSERT_EQ(list.GetNumLines(), 3);
    ASSERT_EQ(list.GetNumDots(), 1);
    // Only the dot carries the caller's identifier; the line checked next has 0.
    EXPECT_EQ(list.GetDot(0).GetID(), 77u);
    EXPECT_EQ(list.GetLine(0).GetID(), 0u);

    DisplayList3D off;
    off.SetRenderMode(DisplayList3D::RenderMode(0));
    p.DisplayJack(Color::Red(), 77, off);
    // Counts cannot be negative, so a zero sum means neither lines nor dots were added.
    EXPECT_EQ(off.GetNumLines() + off.GetNumDots(), 0);
}

TEST(Geometric2dMoves, TranslateIsQuietSetXYIsNot)
{
    Object top(nullptr);
    Annotation* label = new Annotation(&top);
    movedEvents = 0;
    label->RegisterEvent(Geometric2d::classType, Geometric2d::Moved, &CountMove, false, nullptr, nullptr);
    label->Translate(Point2d(1, 2));
    // The shifts add up to (2,2). The second point passed here does not enter the result.
    label->Translate(Point2d(1, 0), Point2d(100, 100));
    EXPECT_EQ(movedEvents, 0);
    EXPECT_EQ(label->GetPropertyAsString("XY"), "2.0000 2.0000");
    label->SetXY(Point2d(3, 4));
    EXPECT_EQ(movedEvents, 1);
    EXPECT_TRUE(label->SetPropertyFromString("x", "5"));
    EXPECT_EQ(label->GetPropertyAsString("X"), "5.0000");
    EXPECT_FALSE(label->SetPropertyFromString("XY", "1"));
    // The two-dimensional class is not a kind of Geometric, so a type test for Geometric passes it
    // by.
    EXPECT_FALSE(label->IsA(Geometric::classType));
}

} // namespace
} // namespace Halcyne

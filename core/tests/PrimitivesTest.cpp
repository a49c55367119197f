// Behaviour of the primitives and their shared pieces: defaults, copies, vertices, fonts, arcs,
// cylinder motions and the 2-D kinds.
#include "core/AnnotationPrimitives.h"
#include "core/LinePrimitives.h"
#include "core/SolidPrimitives.h"
#include "core/TextPrimitives.h"
#include "core/VolumePrimitive.h"
#include "core/tests/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

using namespace Halcyne;

namespace {

// The comparison is strict and absolute: a distance of exactly tol counts as different. It is
// meant for points that went through trigonometry, while values that are merely stored or copied
// are checked with EXPECT_EQ.
bool PrimitiveNear(const Point3d& a, const Point3d& b, double tol = 1e-5)
{
    return a.Distance(b) < tol;
}

} // namespace

TEST(Primitives, VertexStoresItsColourWithoutTransparency)
{
    // The fourth byte goes in as 200 and comes back as 0, so the archive form loses it. The loaded
    // vertex still equals v because equality looks at position and the first three bytes only.
    Vertex v(Point3d(1, 2, 3), Color(10, 20, 30, 200));
    const Vertex loaded = halcyne_test::RoundTrip(v, 10);
    EXPECT_EQ(loaded.GetColor(), Color(10, 20, 30, 0));
    EXPECT_EQ(loaded, v) << "equality ignores the fourth byte";
    // Position is unchanged and only the third colour byte differs, 31 against 30, so this
    // inequality can come from the colour alone.
    EXPECT_NE(Vertex(Point3d(1, 2, 3), Color(10, 20, 31)), v);

    // The normal has length 2, so it must differ from the unit normal until Normalize scales (0,
    // 0, 2) to (0, 0, 1). The 9 in the last comparison shows the fourth colour byte is ignored
    // here as well.
    VertexNormal n(Point3d(1, 2, 3), Point3d(0, 0, 2), Color(1, 2, 3));
    EXPECT_NE(n, VertexNormal(Point3d(1, 2, 3), Point3d(0, 0, 1), Color(1, 2, 3)));
    n.Normalize();
    EXPECT_EQ(n, VertexNormal(Point3d(1, 2, 3), Point3d(0, 0, 1), Color(1, 2, 3, 9)));
}

// Display lists hold the 3-D kinds by value in large numbers: no vtable, no padding added by
// the shared end pair.
TEST(Primitives, ThreeDimensionalKindsStayPlainAndSmall)
{
    // These checks fail at compile time. A single virtual function added to one of these kinds
    // would bring in a vtable pointer and break the sizes asserted below too.
    static_assert(!std::is_polymorphic_v<SpherePrimitive> && !std::is_polymorphic_v<LinePrimitive> &&
                  !std::is_polymorphic_v<CylinderPrimitive>);
    static_assert(sizeof(SpherePrimitive) == 32);
    static_assert(sizeof(LinePrimitive) == 44 && sizeof(DashedLinePrimitive) == 52);
    static_assert(sizeof(CylinderPrimitive) == 60);
    const LinePrimitive line;
    const CylinderPrimitive cylinder;
    // Measures where a member sits by subtracting the object's address from the member's. This
    // works only while the getters return references into the object: one returning by value would
    // bind field to a temporary, and the difference would mean nothing.
    const auto offset = [](const auto& object, const Point3d& field) {
        return reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&object);
    };
    // The second end starts 16 bytes after the first in both kinds, 4 to 20 in a line and 12 to 28
    // in a cylinder, so the shared end pair has the same layout in each. A new field placed before
    // or between the ends shifts these numbers.
    EXPECT_EQ(offset(line, line.GetEnd1()), 4);
    EXPECT_EQ(offset(line, line.GetEnd2()), 20);
    EXPECT_EQ(offset(cylinder, cylinder.GetEnd1()), 12);
    EXPECT_EQ(offset(cylinder, cylinder.GetEnd2()), 28);
}

TEST(Primitives, FontDefaultsAndSize)
{
    EXPECT_EQ(Font::DefaultFont(), Font("Arial", 12));
    EXPECT_EQ(Font::DefaultBigFont(), Font("Arial", 16));
    Font f("arial", 10);
    EXPECT_NE(f, Font("Arial", 10)) << "faces compare case-sensitively";
    // Sizes of zero and below are ignored without an error, so the font keeps 10 until the valid
    // 11 arrives.
    f.SetSize(0);
    f.SetSize(-3);
    EXPECT_EQ(f.GetSize(), 10);
    f.SetSize(11);
    EXPECT_EQ(f.GetSize(), 11);
    const Font loaded = halcyne_test::RoundTrip(Font("Courier New", 9), 10);
    EXPECT_EQ(loaded, Font("Courier New", 9));
}

TEST(Primitives, DefaultsOfTheKinds)
{
    EXPECT_EQ(SpherePrimitive().GetID(), 0u);
    EXPECT_EQ(SpherePrimitive().GetColor(), Color(0, 0, 0, 0));
    EXPECT_TRUE(CylinderPrimitive().GetIsCapped());
    EXPECT_EQ(LinePrimitive().GetWidth(), 1);
    EXPECT_EQ(DashedLinePrimitive().GetNumDashes(), 10);
    EXPECT_FALSE(DashedLinePrimitive().GetStartBlank());
    EXPECT_EQ(DotPrimitive().GetWidth(), 1);
    EXPECT_EQ(LineArrayPrimitive().GetLineWidth(), 1.0f);
    EXPECT_EQ(TextPrimitive().GetFont(), Font::DefaultFont());
    EXPECT_EQ(Text3DPrimitive().GetZOffset(), 0.0);
    EXPECT_FALSE(Text3DPrimitive().GetIsAnnotation());
    EXPECT_EQ(PolylinePrimitive().GetColor(), Color::White());
    EXPECT_EQ(PolylinePrimitive().GetWidth(), 1);

    const UnlitShapePrimitive shape;
    EXPECT_TRUE(shape.GetIsOutlined());
    EXPECT_FALSE(shape.GetIsFilled());
    EXPECT_FALSE(shape.GetIsStippled());
    EXPECT_EQ(shape.GetStipplePattern(), 4u);
    EXPECT_EQ(shape.GetForegroundColor(), Color::White());
    EXPECT_EQ(shape.GetBackgroundColor(), Color::White());
    EXPECT_EQ(shape.GetOutlineWidth(), 1);
    const TextCalloutPrimitive callout(7);
    EXPECT_EQ(callout.GetID(), 7u);
    EXPECT_EQ(callout.GetFont(), Font::DefaultFont());
    EXPECT_EQ(callout.GetBoxWidth(), 0.0f);
    EXPECT_EQ(callout.GetCursorPosition(), 0);

    const VolumePrimitive volume;
    EXPECT_EQ(volume.GetVolume(), nullptr);
    // An ASSERT, because the indexing below would run past the end of a shorter array. The
    // transfer function is guarded the same way.
    ASSERT_EQ(volume.GetColors().size(), 2u);
    EXPECT_EQ(volume.GetColors()[0], Color::Blue());
    EXPECT_EQ(volume.GetColors()[1], Color::Red());
    // The float literal matters: 0.3 as a double is a different number from 0.3f, and the exact
    // comparison would fail.
    EXPECT_EQ(volume.GetTransparency(), 0.3f);
    ASSERT_EQ(volume.GetTransferFunction().size(), 2u);
    EXPECT_TRUE(volume.GetTransferFunction()[0] && volume.GetTransferFunction()[1]);
}

TEST(Primitives, CopiesKeepEveryField)
{
    // The flag is moved away from its default of true before copying. A copy constructor or
    // assignment that forgot it would leave the default behind and be caught.
    CylinderPrimitive c(Point3d(), Color(), Point3d(1, 0, 0), Color(), 1.0, 3);
    c.SetIsCapped(false);
    const CylinderPrimitive copied(c);
    CylinderPrimitive assigned;
    assigned = c;
    EXPECT_FALSE(copied.GetIsCapped());
    EXPECT_FALSE(assigned.GetIsCapped());

    ColorArray colors("Heat");
    colors.push_back(Color::Red());
    const VolumePrimitive volume(nullptr, 0, 1, 0, 1, false, colors, 0.5f, BoolArray(), 2);
    const VolumePrimitive volumeCopy(volume);
    // The name is checked separately from the colours, so the test does not depend on whether
    // array equality takes the name into account.
    EXPECT_EQ(volumeCopy.GetColors().GetName(), "Heat");
    EXPECT_EQ(volumeCopy.GetColors(), volume.GetColors());

    const LineArrayPrimitive lines(2.0f, {LinePrimitive(Point3d(), Point3d(1, 1, 1), Color(), 1, 4)});
    // The identifier is set after construction and differs from the 4 given to the inner line, so
    // a copy that lost it or took it from the element would not report 9.
    LineArrayPrimitive withID(lines);
    withID.SetID(9);
    const LineArrayPrimitive lineCopy(withID);
    EXPECT_EQ(lineCopy.GetID(), 9u);
    EXPECT_EQ(lineCopy.GetLineWidth(), 2.0f);
    ASSERT_EQ(lineCopy.GetLineArray().size(), 1u);
    EXPECT_EQ(lineCopy.GetLineArray()[0].GetEnd2(), Point3d(1, 1, 1));
}

TEST(Primitives, CylinderIdentifiersAndMotions)
{
    CylinderPrimitive c(Point3d(1, 0, 0), Color::Red(), Point3d(2, 0, 0), Color::Blue(), 0.5, 3);
    // One identifier passed to the constructor is reported for both ends, and SetID replaces it
    // for the cylinder and both ends together.
    EXPECT_EQ(c.GetEnd1ID(), 3u);
    EXPECT_EQ(c.GetEnd2ID(), 3u);
    c.SetID(8);
    EXPECT_EQ(c.GetID(), 8u);
    EXPECT_EQ(c.GetEnd1ID(), 8u);
    EXPECT_EQ(c.GetEnd2ID(), 8u);

    // Without a point argument the axis passes through the origin, and the angle is in degrees. A
    // quarter turn about z takes (1, 0, 0) to (0, 1, 0) and (2, 0, 0) to (0, 2, 0).
    c.Rotate(Point3d(0, 0, 1), 90);
    EXPECT_TRUE(PrimitiveNear(c.GetEnd1(), Point3d(0, 1, 0)));
    EXPECT_TRUE(PrimitiveNear(c.GetEnd2(), Point3d(0, 2, 0)));
    // Here the axis passes through (0, 1, 0), which is the first end, so that end stays put. The
    // second lies (0, 1, 0) away from it; turning that offset by -90 degrees gives (1, 0, 0),
    // hence (1, 1, 0).
    c.Rotate(Point3d(0, 0, 1), Point3d(0, 1, 0), -90);
    EXPECT_TRUE(PrimitiveNear(c.GetEnd1(), Point3d(0, 1, 0)));
    EXPECT_TRUE(PrimitiveNear(c.GetEnd2(), Point3d(1, 1, 0)));
    c.Translate(Point3d(1, 1, 1));
    EXPECT_TRUE(PrimitiveNear(c.GetEnd2(), Point3d(2, 2, 1)));
    // The motions move the ends only; radius and colours must come through unchanged.
    EXPECT_EQ(c.GetRadius(), 0.5);
    EXPECT_EQ(c.GetColor2(), Color::Blue());
}

TEST(Primitives, ArcPointsSweepTheWholeAngle)
{
    const ArcPrimitive arc(Point3d(0, 0, 0), Point3d(0, 0, 1), Point3d(2, 0, 0), 90.0, 4, Color::Red(), 1, 5);
    // Four segments need five points, both ends included. Each step is 90 / 4 = 22.5 degrees, so
    // point 2 lies at 45 degrees, at (√2, √2) for radius 2, and point 4 at the full 90.
    ASSERT_EQ(arc.GetNumPoints(), 5);
    EXPECT_EQ(arc.GetPointAt(0), Point3d(2, 0, 0));
    EXPECT_TRUE(PrimitiveNear(arc.GetPointAt(2), Point3d(std::sqrt(2.0), std::sqrt(2.0), 0)));
    EXPECT_TRUE(PrimitiveNear(arc.GetPointAt(4), Point3d(0, 2, 0)));

    // About an axis line away from the origin.
    const ArcPrimitive offset(Point3d(1, 1, 0), Point3d(0, 0, 1), Point3d(2, 1, 0), 180.0, 2, Color(), 1, 5);
    // The start lies (1, 0, 0) from the centre (1, 1, 0). Half a turn makes that (-1, 0, 0), which
    // ends at (0, 1, 0); rotating about the origin instead would miss it.
    EXPECT_TRUE(PrimitiveNear(offset.GetPointAt(2), Point3d(0, 1, 0)));
    // Zero segments is accepted and still counts one point.
    EXPECT_EQ(ArcPrimitive(Point3d(), Point3d(0, 0, 1), Point3d(1, 0, 0), 90.0, 0, Color(), 1, 5).GetNumPoints(), 1);
}

TEST(Primitives, TwoDimensionalKinds)
{
    // The size comes first and the origin second in this constructor. All four numbers differ, so
    // swapping the arguments or the axes would show.
    const RectanglePrimitive rect(Point2d(10, 5), Point2d(1, 2), true, Color(), 1, false, Color(), 3);
    EXPECT_EQ(rect.GetOrigin().GetX(), 1);
    EXPECT_EQ(rect.GetOrigin().GetY(), 2);
    EXPECT_EQ(rect.GetSize().GetX(), 10);
    EXPECT_EQ(rect.GetSize().GetY(), 5);
    const TriangleShapePrimitive tri(Point2d(3, 4), Point2d(5, 6), Point2d(7, 8), true, Color(), 1, false, Color(), 1);
    EXPECT_EQ(tri.GetOrigin().GetX(), 3);

    LineSegmentPrimitive segment(Point2d(0, 0), Point2d(1, 1), Color(), 1, 2);
    // The points are set through the base class reference, so the two-point limit has to hold for
    // callers that know only the base. Of three points the first two are kept.
    UnlitLinePrimitive& asLine = segment;
    asLine.SetPoints({Point2d(1, 2), Point2d(3, 4), Point2d(5, 6)});
    ASSERT_EQ(segment.GetPoints().size(), 2u);
    EXPECT_EQ(segment.GetPoints()[1].GetX(), 3);
    asLine.SetPoints({Point2d(9, 9)});
    EXPECT_EQ(segment.GetPoints().size(), 2u) << "fewer than two points are ignored";
    EXPECT_EQ(segment.GetPoints()[0].GetX(), 1);

    PolylinePrimitive poly(Color(), 1, 3);
    poly.SetPoints({Point2d(1, 2), Point2d(3, 4), Point2d(5, 6)});
    EXPECT_EQ(poly.GetPoints().size(), 3u);
    // Passes the polyline its own points. SetPoints must not empty its storage before it has
    // finished reading the argument, which may be that same storage.
    poly.SetPoints(poly.GetPoints());
    EXPECT_EQ(poly.GetPoints().size(), 3u);

    // Width 7 is used because the default is 1, which would hide a width lost in the archive.
    UnlitShapePrimitive shape(Point2d(), true, Color(), 7, false, Color(), 1);
    EXPECT_EQ(halcyne_test::RoundTrip(shape, 10).GetOutlineWidth(), 7);
}

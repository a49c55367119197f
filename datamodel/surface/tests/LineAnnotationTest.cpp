// Lines and polylines: reuse by Create, segments and handles, widths and their texts, and the
// stored point lists (the escaped count of long lists included).
#include "core/AnnotationPrimitives.h"
#include "core/TextPrimitives.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/surface/LineAnnotation.h"
#include "datamodel/surface/tests/Annotation2dTestUtil.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using annotation2dtest::Detach;
using annotation2dtest::Drawn;
using annotation2dtest::RoundTrip;
using StructureTest::MakeHolder;

// Each test builds its objects under a fresh holder, acts on them through Create or a setter, and
// reads the outcome back through getters, through the display list that Drawn returns, or through
// a store and reload. Create looks at the object it is given to choose between rewriting that
// object and adding a child below it, so the first argument decides what a test exercises. In the
// display lists, segments stand for the line itself and 2D rectangles for the selection handles.
// The storage tests take the object out of its holder with Detach before they hand it to
// RoundTrip.
TEST(LineAnnotationTest, CreateReusesOnlyAnExactLine)
{
    auto holder = MakeHolder();
    LineAnnotation* line = LineAnnotation::Create(holder.get(), Point2d(1, 2), Point2d(3, 4), Color(1, 2, 3), 2.0f);
    ASSERT_NE(line, nullptr);
    // Given an existing line, Create rewrites it and returns the same pointer; the points are
    // replaced and no child appears below it.
    EXPECT_EQ(LineAnnotation::Create(line, Point2d(5, 6), Point2d(7, 8), Color(4, 5, 6), 3.0f), line);
    Point2d::Array points;
    line->GetPoints(points);
    EXPECT_EQ(points, (Point2d::Array{Point2d(5, 6), Point2d(7, 8)}));
    EXPECT_EQ(line->GetNumChildren(), 0);
    PolylineAnnotation* poly = PolylineAnnotation::Create(holder.get(), {}, Color(), 1.0f);
    // A polyline is not reused for a line, so the new line becomes its child.
    LineAnnotation* under = LineAnnotation::Create(poly, Point2d(), Point2d(1, 1), Color(), 1.0f);
    // Both pointers are cast to the common base so that the check compares object identity,
    // whatever the two static types are.
    EXPECT_NE(static_cast<Object*>(under), static_cast<Object*>(poly));
    EXPECT_EQ(under->GetParent(), poly);
    EXPECT_EQ(LineAnnotation::Create(nullptr, Point2d(), Point2d(), Color(), 1.0f), nullptr);
}

// A line made under a parent without Create: two points at the origin, width 1, not drawn
// until its display style is 1, then a zero-length segment.
class BareLine : public LineAnnotation {
public:
    explicit BareLine(Object* parent) : LineAnnotation(parent) {}
};

TEST(LineAnnotationTest, BareLineDrawsOnlyOnceShown)
{
    auto holder = MakeHolder();
    auto* line = new BareLine(holder.get());
    EXPECT_FLOAT_EQ(line->GetLineWidth(), 1.0f);
    EXPECT_EQ(Drawn(line)->GetNumLineSegments(), 0);
    // Create has to leave this same style behind: the round-trip test reads 1 from a line on which
    // nobody set it.
    line->SetDisplayStyle(1);
    const auto list = Drawn(line);
    ASSERT_EQ(list->GetNumLineSegments(), 1);
    EXPECT_EQ(list->GetLineSegment(0).GetPoints(), (Point2d::Array{Point2d(), Point2d()}));
}

TEST(LineAnnotationTest, SegmentsAndHandles)
{
    // The counts follow from the number of points n: n - 1 segments but not below 0, and n handles
    // when the object is selected and has at least two points. Three selected points give 2 and 3,
    // while one selected point gives 0 and 0.
    struct Case {
        Point2d::Array points;
        bool selected;
        int segments;
        int handles;
    };
    const Point2d a(0, 0), b(10, 0), c(10, 10);
    const Case cases[] = {
        {{}, false, 0, 0},       {{a}, true, 0, 0},        {{a, b}, false, 1, 0},
        {{a, b}, true, 1, 2},    {{a, b, c}, false, 2, 0}, {{a, b, c}, true, 2, 3},
    };
    for (const Case& k : cases) {
        auto holder = MakeHolder();
        PolylineAnnotation* poly = PolylineAnnotation::Create(holder.get(), k.points, Color(9, 9, 9), 1.0f);
        if (k.selected)
            poly->Select(false);
        const auto list = Drawn(poly);
        EXPECT_EQ(list->GetNumLineSegments(), k.segments) << k.points.size();
        EXPECT_EQ(list->GetNumRect2D(), k.handles) << k.points.size();
        const Color expected = k.selected ? Color::Selected() : Color(9, 9, 9);
        for (int i = 0; i < list->GetNumLineSegments(); ++i) {
            EXPECT_EQ(list->GetLineSegment(i).GetColor(), expected);
            // Segments carry the object's own id, which ties a drawn primitive back to the
            // annotation it came from.
            EXPECT_EQ(list->GetLineSegment(i).GetID(), poly->GetOID());
        }
        for (int i = 0; i < list->GetNumRect2D(); ++i) {
            EXPECT_EQ(list->GetRect2D(i).GetColor(), expected);
            EXPECT_EQ(list->GetRect2D(i).GetWidth(), 5);
            // Handle i sits on point i with z set to 0, so the third handle of {a, b, c} is at
            // (10, 10, 0).
            EXPECT_EQ(list->GetRect2D(i).GetCoord(), Point3d(k.points[size_t(i)].GetX(), k.points[size_t(i)].GetY(), 0));
        }
    }
    // A selected line: one segment, both handles, in the selection colour.
    auto holder = MakeHolder();
    LineAnnotation* line = LineAnnotation::Create(holder.get(), a, c, Color(1, 1, 1), 1.0f);
    line->Select(false);
    const auto list = Drawn(line);
    EXPECT_EQ(list->GetNumLineSegments(), 1);
    ASSERT_EQ(list->GetNumRect2D(), 2);
    EXPECT_EQ(list->GetRect2D(1).GetCoord(), Point3d(10, 10, 0));
}

TEST(LineAnnotationTest, WidthsAreTruncatedWhenDrawn)
{
    // The fraction is cut towards zero, so -2.5 gives -2 where rounding down would give -3. 1e30
    // lies outside the range of int, where a plain C++ cast is undefined, so the drawing has to
    // limit it to INT_MAX.
    const std::pair<float, int> cases[] = {{2.9f, 2}, {0.5f, 0}, {1.0f, 1}, {-2.5f, -2}, {1e30f, INT_MAX}};
    for (const auto& [width, drawn] : cases) {
        auto holder = MakeHolder();
        LineAnnotation* line = LineAnnotation::Create(holder.get(), Point2d(), Point2d(1, 1), Color(), width);
        const auto list = Drawn(line);
        // Widths that come out as 0 or negative still have to produce their segment.
        ASSERT_EQ(list->GetNumLineSegments(), 1);
        EXPECT_EQ(list->GetLineSegment(0).GetWidth(), drawn) << width;
    }
}

TEST(LineAnnotationTest, LineWidthTexts)
{
    struct Case {
        const char* text;
        bool accepted;
        float width;
    };
    // A number at the start is enough: leading blanks and trailing letters are tolerated, so "
    // 3.5abc" gives 3.5. Text without a number, or with one too large for a float, is refused and
    // leaves the width of 1 that Create set.
    const Case cases[] = {{"0.25", true, 0.25f}, {" 3.5abc", true, 3.5f}, {"-4", true, -4.0f},
                          {"abc", false, 1.0f},  {"", false, 1.0f},       {"1e300", false, 1.0f}};
    for (const Case& c : cases) {
        auto holder = MakeHolder();
        LineAnnotation* line = LineAnnotation::Create(holder.get(), Point2d(), Point2d(), Color(), 1.0f);
        EXPECT_EQ(line->SetPropertyFromString("linewidth", c.text), c.accepted) << c.text;
        EXPECT_FLOAT_EQ(line->GetLineWidth(), c.width) << c.text;
    }
    auto holder = MakeHolder();
    PolylineAnnotation* poly = PolylineAnnotation::Create(holder.get(), {}, Color(), 3.5f);
    EXPECT_EQ(poly->GetPropertyAsString("LineWidth"), "3.5000");
    // An empty name matches no property: reading gives empty text and setting is refused.
    EXPECT_EQ(poly->GetPropertyAsString(""), "");
    EXPECT_FALSE(poly->SetPropertyFromString("", "2"));
    ObjectPropertyArray properties;
    const int count = poly->GetProperties(properties);
    // back() is undefined on an empty list, so the test stops here if nothing was listed.
    ASSERT_GE(count, 1);
    EXPECT_EQ(properties.back().GetName(), "LineWidth");
    EXPECT_EQ(properties.back().GetAccess(), 3);
}

TEST(LineAnnotationTest, MovingChangesThePositionOnly)
{
    auto holder = MakeHolder();
    LineAnnotation* line = LineAnnotation::Create(holder.get(), Point2d(1, 1), Point2d(2, 2), Color(), 1.0f);
    // The position is held apart from the points: GetXY follows the move while the segment still
    // runs from (1, 1) to (2, 2).
    line->Translate(Point2d(5, 5));
    EXPECT_EQ(line->GetXY(), Point2d(5, 5));
    EXPECT_EQ(Drawn(line)->GetLineSegment(0).GetPoints(), (Point2d::Array{Point2d(1, 1), Point2d(2, 2)}));
}

TEST(LineAnnotationTest, HiddenOrClippedParentHidesTheLine)
{
    for (const bool clip : {false, true}) {
        auto holder = MakeHolder();
        // The flag goes on an object between the holder and the line, so an empty list can only
        // result from drawing that looks at the parents; the line itself still reports visible.
        auto* middle = new Object(holder.get());
        LineAnnotation* line = LineAnnotation::Create(middle, Point2d(), Point2d(1, 1), Color(), 1.0f);
        if (clip)
            middle->SetClipped(true);
        else
            middle->SetInvisible(false);
        EXPECT_TRUE(line->IsVisible());
        EXPECT_EQ(Drawn(line)->GetNumLineSegments(), 0) << clip;
    }
}

TEST(LineAnnotationTest, ShortPointListsKeepTheLine)
{
    auto holder = MakeHolder();
    LineAnnotation* line = LineAnnotation::Create(holder.get(), Point2d(1, 2), Point2d(3, 4), Color(), 1.0f);
    line->SetPoints({Point2d(9, 9)});
    line->SetPoints({});
    // A line keeps two points, so the first two are taken and (7, 7) is dropped.
    line->SetPoints({Point2d(5, 5), Point2d(6, 6), Point2d(7, 7)});
    Point2d::Array points;
    line->GetPoints(points);
    EXPECT_EQ(points, (Point2d::Array{Point2d(5, 5), Point2d(6, 6)}));
}

TEST(LineAnnotationTest, StoredLinesRoundTripByteIdentical)
{
    auto holder = MakeHolder();
    // These fractions have exact binary forms, so the points can be compared for equality after
    // loading.
    auto line = Detach(LineAnnotation::Create(holder.get(), Point2d(-1.5, 2), Point2d(3, 4.25), Color(7, 8, 9), 2.5f));
    bool identical = false;
    auto loaded = RoundTrip(*line, identical);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(identical);
    Point2d::Array points;
    loaded->GetPoints(points);
    EXPECT_EQ(points, (Point2d::Array{Point2d(-1.5, 2), Point2d(3, 4.25)}));
    EXPECT_FLOAT_EQ(loaded->GetLineWidth(), 2.5f);
    EXPECT_EQ(loaded->GetColor(), Color(7, 8, 9));
    EXPECT_EQ(loaded->GetDisplayStyle(), 1);
}

TEST(LineAnnotationTest, PolylineOfSeventyThousandPointsUsesTheEscapedCount)
{
    Point2d::Array many;
    // 70000 is above 65535, the largest value 16 bits can hold, which forces the longer form of
    // the count.
    for (int i = 0; i < 70000; ++i)
        many.emplace_back(i * 0.5, -i);
    auto holder = MakeHolder();
    auto poly = Detach(PolylineAnnotation::Create(holder.get(), many, Color(), 1.0f));
    bool identical = false;
    auto loaded = RoundTrip(*poly, identical);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(identical);
    Point2d::Array points;
    loaded->GetPoints(points);
    EXPECT_EQ(points, many);
    // The block: 0xFFFF, then the count as 32 bits, then the doubles.
    CMemFile file(1024);
    {
        // The archive buffers its output, so it is flushed and destroyed before the file gives up
        // its bytes.
        CArchive ar(&file, CArchive::store);
        ar << many;
        ar.Flush();
    }
    const std::vector<uint8_t> bytes = file.Detach();
    ASSERT_EQ(bytes.size(), 2u + 4u + 70000u * 16u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFF);
    // The count is stored low byte first: 70000 is 0x00011170, so the four bytes are 70, 11, 01
    // and 00 in hex.
    EXPECT_EQ(bytes[2] | bytes[3] << 8 | bytes[4] << 16 | bytes[5] << 24, 70000);
}

} // namespace
} // namespace Halcyne

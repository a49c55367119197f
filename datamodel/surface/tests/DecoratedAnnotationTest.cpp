// Rectangles and ellipses: corner order, handles, the selection box, the colours while
// selected, the outline and fill texts, and the stored keys.
#include "core/AnnotationPrimitives.h"
#include "core/TextPrimitives.h"
#include "datamodel/object/DataModelHooks.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/surface/DecoratedAnnotation.h"
#include "datamodel/surface/tests/Annotation2dTestUtil.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using annotation2dtest::Detach;
using annotation2dtest::Drawn;
using annotation2dtest::RoundTrip;
using StructureTest::MakeHolder;

// Creates rectangles and ellipses under a temporary holder and checks them through the primitives
// they draw, their property texts and their stored form. The two Make helpers fix the widths,
// colours and flags, and many expected values below depend on them, such as an outline width of 2
// from 2.9. A drawn list is a snapshot, so selecting, moving or hiding has to happen before Drawn
// is called. Shapes to be stored are first detached from the holder, which leaves the test owning
// them.
RectangleAnnotation* MakeRectangle(Object* parent, const Point2d& first, const Point2d& second)
{
    return RectangleAnnotation::Create(parent, first, second, 2.9f, Color(10, 20, 30), true, Color(1, 2, 3, 4), true);
}

// Outlined but not filled, unlike the rectangle, so that the round trip covers both values of the
// fill flag.
EllipseAnnotation* MakeEllipse(Object* parent, const Point2d& centre, const Point2d& size)
{
    return EllipseAnnotation::Create(parent, centre, size, 1.5f, Color(10, 20, 30), true, Color(1, 2, 3, 4), false);
}

// Ordering works on each coordinate: (10, 20) and (0, 5) become the low corner (0, 5) and the high
// corner (10, 20), which gives a drawn size of 10 by 15.
TEST(DecoratedAnnotationTest, RectangleCornersAreOrderedAndHandlesGoRound)
{
    auto holder = MakeHolder();
    RectangleAnnotation* rectangle = MakeRectangle(holder.get(), Point2d(10, 20), Point2d(0, 5));
    Point2d::Array corners;
    rectangle->GetCorners(corners);
    EXPECT_EQ(corners, (Point2d::Array{Point2d(0, 5), Point2d(10, 20)}));
    rectangle->Select(false);
    const auto list = Drawn(rectangle);
    ASSERT_EQ(list->GetNumRectangles(), 1);
    const RectanglePrimitive& drawn = list->GetRectangle(0);
    EXPECT_EQ(drawn.GetOrigin(), Point2d(0, 5));
    EXPECT_EQ(drawn.GetSize(), Point2d(10, 15));
    EXPECT_EQ(drawn.GetForegroundColor(), Color(10, 20, 30)) << "the own colour, also while selected";
    EXPECT_EQ(drawn.GetBackgroundColor(), Color(1, 2, 3, 4));
    // The width of 2.9 is cut to a whole number. Rounding would give 3.
    EXPECT_EQ(drawn.GetOutlineWidth(), 2);
    EXPECT_TRUE(drawn.GetIsOutlined());
    EXPECT_TRUE(drawn.GetIsFilled());
    EXPECT_EQ(drawn.GetID(), rectangle->GetOID());
    // The handles start at the low corner and follow the outline: x changes first, then y, then x
    // goes back. The order matters because they are compared by index.
    const Point3d handles[] = {Point3d(0, 5, 0), Point3d(10, 5, 0), Point3d(10, 20, 0), Point3d(0, 20, 0)};
    ASSERT_EQ(list->GetNumRect2D(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->GetRect2D(i).GetCoord(), handles[i]) << i;
        EXPECT_EQ(list->GetRect2D(i).GetColor(), Color::Selected());
    }
    // The first list keeps its four handles, so the shape is drawn again to see the effect.
    rectangle->UnSelect(false);
    EXPECT_EQ(Drawn(rectangle)->GetNumRect2D(), 0);
}

TEST(DecoratedAnnotationTest, CornerListsOfOtherLengths)
{
    struct Case {
        Point2d::Array given;
        Point2d::Array kept;
    };
    // Fewer than two points leave the corners as they were. From a longer list the first two are
    // used and ordered, so (5, 9) and (3, 4) are kept as (3, 4) and (5, 9), and (100, 100) is
    // ignored.
    const Case cases[] = {
        {{}, {Point2d(1, 1), Point2d(2, 2)}},
        {{Point2d(7, 7)}, {Point2d(1, 1), Point2d(2, 2)}},
        {{Point2d(5, 9), Point2d(3, 4), Point2d(100, 100)}, {Point2d(3, 4), Point2d(5, 9)}},
    };
    for (const Case& c : cases) {
        auto holder = MakeHolder();
        RectangleAnnotation* rectangle = MakeRectangle(holder.get(), Point2d(1, 1), Point2d(2, 2));
        rectangle->SetCorners(c.given);
        Point2d::Array corners;
        rectangle->GetCorners(corners);
        EXPECT_EQ(corners, c.kept) << c.given.size();
    }
}

TEST(DecoratedAnnotationTest, EllipseSelectionBox)
{
    struct Case {
        bool selected;
        int segments;
        int handles;
        Color outline;
    };
    // Selecting recolours the outline of an ellipse, whereas a rectangle keeps its own colour. It
    // also adds four lines and four handles.
    const Case cases[] = {{false, 0, 0, Color(10, 20, 30)}, {true, 4, 4, Color::Selected()}};
    for (const Case& c : cases) {
        auto holder = MakeHolder();
        EllipseAnnotation* ellipse = MakeEllipse(holder.get(), Point2d(100, 50), Point2d(20, 10));
        if (c.selected)
            ellipse->Select(false);
        const auto list = Drawn(ellipse);
        ASSERT_EQ(list->GetNumEllipses(), 1);
        EXPECT_EQ(list->GetEllipse(0).GetOrigin(), Point2d(100, 50));
        EXPECT_EQ(list->GetEllipse(0).GetSize(), Point2d(20, 10));
        EXPECT_EQ(list->GetEllipse(0).GetForegroundColor(), c.outline);
        EXPECT_EQ(list->GetEllipse(0).GetBackgroundColor(), Color(1, 2, 3, 4));
        EXPECT_EQ(list->GetEllipse(0).GetOutlineWidth(), 1);
        EXPECT_EQ(list->GetNumLineSegments(), c.segments);
        EXPECT_EQ(list->GetNumRect2D(), c.handles);
        // An unselected ellipse has no lines or handles, so the indexed checks below would read
        // past the end of the list.
        if (!c.selected)
            continue;
        // The size counts from the centre to the edge, not across the whole shape: 100 plus or
        // minus 20 gives 80 and 120, and 50 plus or minus 10 gives 40 and 60.
        const Point2d box[] = {Point2d(120, 40), Point2d(120, 60), Point2d(80, 60), Point2d(80, 40)};
        for (int i = 0; i < 4; ++i) {
            // The remainder closes the box: the last line runs from corner 3, (80, 40), back to
            // corner 0, (120, 40).
            EXPECT_EQ(list->GetLineSegment(i).GetPoints(), (Point2d::Array{box[i], box[(i + 1) % 4]})) << i;
            EXPECT_EQ(list->GetRect2D(i).GetCoord(), Point3d(box[i].GetX(), box[i].GetY(), 0)) << i;
        }
    }
}

TEST(DecoratedAnnotationTest, DegenerateAndNegativeEllipsesAreDrawnAsTheyAre)
{
    // The size reaches the primitive unchanged, with neither a minimum nor a change of sign. This
    // differs from rectangles, whose corners are put in order.
    for (const Point2d& size : {Point2d(0, 0), Point2d(-3, 4)}) {
        auto holder = MakeHolder();
        EllipseAnnotation* ellipse = MakeEllipse(holder.get(), Point2d(5, 6), size);
        const auto list = Drawn(ellipse);
        ASSERT_EQ(list->GetNumEllipses(), 1);
        EXPECT_EQ(list->GetEllipse(0).GetSize(), size);
        EXPECT_EQ(list->GetEllipse(0).GetOrigin(), Point2d(5, 6));
    }
}

// Translate by (10, 0) takes the centre of the ellipse from (1, 1) to (11, 1), while the rectangle
// is still drawn from its corners at (0, 0).
TEST(DecoratedAnnotationTest, MovingMovesTheEllipseButNotTheRectangle)
{
    auto holder = MakeHolder();
    EllipseAnnotation* ellipse = MakeEllipse(holder.get(), Point2d(1, 1), Point2d(2, 2));
    RectangleAnnotation* rectangle = MakeRectangle(holder.get(), Point2d(0, 0), Point2d(2, 2));
    ellipse->Translate(Point2d(10, 0));
    rectangle->Translate(Point2d(10, 0));
    EXPECT_EQ(Drawn(ellipse)->GetEllipse(0).GetOrigin(), Point2d(11, 1));
    EXPECT_EQ(Drawn(rectangle)->GetRectangle(0).GetOrigin(), Point2d(0, 0));
}

TEST(DecoratedAnnotationTest, HiddenOrClippedParentsAndTheBareBaseDrawNothing)
{
    for (const bool clip : {false, true}) {
        auto holder = MakeHolder();
        // The shapes hang under an object in between, and only that object is hidden or clipped.
        // This shows that the state of the parent is enough to stop the drawing.
        auto* middle = new Object(holder.get());
        RectangleAnnotation* rectangle = MakeRectangle(middle, Point2d(0, 0), Point2d(2, 2));
        EllipseAnnotation* ellipse = MakeEllipse(middle, Point2d(0, 0), Point2d(2, 2));
        if (clip)
            middle->SetClipped(true);
        else
            middle->SetInvisible(false);
        EXPECT_EQ(Drawn(rectangle)->GetNumRectangles(), 0);
        EXPECT_EQ(Drawn(ellipse)->GetNumEllipses(), 0);
    }
    std::unique_ptr<CObject> bare(DecoratedAnnotation::CreateObject());
    auto* decorated = static_cast<DecoratedAnnotation*>(bare.get());
    auto holder = MakeHolder();
    // The holder owns the object from here, so the smart pointer gives it up next. The raw pointer
    // stays usable because the holder lives to the end of the test.
    decorated->SetParent(holder.get());
    (void)bare.release();
    // A display style and a selection are set so that the empty list cannot be blamed on a shape
    // that was switched off or had no handles to show.
    decorated->SetDisplayStyle(1);
    decorated->Select(false);
    const auto list = Drawn(decorated);
    EXPECT_EQ(list->GetNumRectangles() + list->GetNumEllipses() + list->GetNumRect2D() + list->GetNumLineSegments(), 0);
}

TEST(DecoratedAnnotationTest, PropertyTexts)
{
    struct Case {
        const char* name;
        const char* text;
        bool accepted;
        const char* shown;
    };
    // The two kinds of property treat bad text differently. A line width of "0.5" or "abc" is
    // refused and 2.9 stays, while a flag accepts unknown words such as "yes" and becomes false.
    // The rectangle starts outlined and filled, so "False" shows a real change.
    const Case cases[] = {
        {"Line Width", "0.5", false, "2.9"},   {"Line Width", "1", true, "1.0"},
        {"line width", "2", true, "2.0"},      {"Line Width", "abc", false, "2.9"},
        {"Outlined", "TRUE", true, "True"},    {"Outlined", "1", true, "True"},
        {"Outlined", "yes", true, "False"},    {"outlined", "0", true, "False"},
        {"Filled", "true", true, "True"},      {"Filled", "no", true, "False"},
    };
    for (const Case& c : cases) {
        // Each case gets a new rectangle, so a refused text is compared with the helper's values
        // and not with those of the previous case.
        auto holder = MakeHolder();
        RectangleAnnotation* rectangle = MakeRectangle(holder.get(), Point2d(), Point2d(1, 1));
        EXPECT_EQ(rectangle->SetPropertyFromString(c.name, c.text), c.accepted) << c.name << " " << c.text;
        EXPECT_EQ(rectangle->GetPropertyAsString(c.name), c.shown) << c.name << " " << c.text;
    }
    auto holder = MakeHolder();
    RectangleAnnotation* rectangle = MakeRectangle(holder.get(), Point2d(), Point2d(1, 1));
    EXPECT_TRUE(rectangle->SetPropertyFromString("Fill Color", "red"));
    EXPECT_EQ(rectangle->GetFillColor(), Color(255, 0, 0, 0)) << "transparency 0, not the previous 4";
    EXPECT_EQ(rectangle->GetPropertyAsObjectProperty("Fill Color").GetPropertyType(), ObjectProperty::ColorValue);
    EXPECT_EQ(rectangle->GetPropertyAsObjectProperty("Outlined").GetPropertyType(), ObjectProperty::Boolean);
    EXPECT_EQ(rectangle->GetPropertyAsString(""), "");
    EXPECT_FALSE(rectangle->SetPropertyFromString("", "1"));
    ObjectPropertyArray properties;
    const int count = rectangle->GetProperties(properties);
    // Must stop the test when it fails, because the index below counts back from the end and would
    // become a huge number after the cast.
    ASSERT_GE(count, 4);
    const char* last[] = {"Line Width", "Outlined", "Fill Color", "Filled"};
    // The four properties come last in the list, so they are found from its end however many come
    // before them.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(properties[size_t(count - 4 + i)].GetName(), last[i]);
}

TEST(DecoratedAnnotationTest, StoredShapesRoundTripByteIdentical)
{
    auto holder = MakeHolder();
    // The corners are already in order when stored: (4, 3) and (-1, 8) come back as (-1, 3) and
    // (4, 8).
    auto rectangle = Detach(MakeRectangle(holder.get(), Point2d(4, 3), Point2d(-1, 8)));
    bool identical = false;
    auto loadedRectangle = RoundTrip(*rectangle, identical);
    ASSERT_NE(loadedRectangle, nullptr);
    EXPECT_TRUE(identical);
    Point2d::Array corners;
    loadedRectangle->GetCorners(corners);
    EXPECT_EQ(corners, (Point2d::Array{Point2d(-1, 3), Point2d(4, 8)}));
    EXPECT_FLOAT_EQ(loadedRectangle->GetLineWidth(), 2.9f);
    EXPECT_TRUE(loadedRectangle->GetIsOutlined());
    EXPECT_TRUE(loadedRectangle->GetIsFilled());
    EXPECT_EQ(loadedRectangle->GetFillColor(), Color(1, 2, 3, 4));

    auto ellipse = Detach(MakeEllipse(holder.get(), Point2d(7, 8), Point2d(-2, 3)));
    // RoundTrip sets the flag anew on each call, so the result for the rectangle does not carry
    // over.
    auto loadedEllipse = RoundTrip(*ellipse, identical);
    ASSERT_NE(loadedEllipse, nullptr);
    EXPECT_TRUE(identical);
    // The negative width is kept by the stored form too.
    EXPECT_EQ(loadedEllipse->GetSize(), Point2d(-2, 3));
    EXPECT_EQ(loadedEllipse->GetXY(), Point2d(7, 8));
    EXPECT_FALSE(loadedEllipse->GetIsFilled());
}

TEST(DecoratedAnnotationTest, OldDocumentsFindTheDecoratedAnnotations)
{
    EXPECT_EQ(DataModelHooks::decoratedAnnotationType, DecoratedAnnotation::classType);
    // Two types that were both left at zero would pass the comparison above, so zero is ruled out
    // separately.
    EXPECT_NE(DecoratedAnnotation::classType, 0u);
}

} // namespace
} // namespace Halcyne

// The view commands: rotation composition, text forms, zoom bounds, centring on the mean of
// the drawn points and the fit rule.
#include "commands/SelectionCommands.h"
#include "commands/ViewCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace commandtest {
namespace {

using namespace Halcyne;

// Tests the view commands by calling Do on small documents, or Create on text, and reading back
// the matrix, the view size or the command's own values. Commands run directly, without an undo
// history. Expected matrices are mostly built from single-axis turns made by Rotation and compared
// here element by element within 1e-6. Tests that need a document make their own, so none depends
// on the order they run in.
void ExpectMatrixNear(const Matrix4x4& a, const Matrix4x4& b)
{
    // One index covers the 4 x 4 matrix and is printed on failure: 7 means row 1, column 3.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.Get(i / 4, i % 4), b.Get(i / 4, i % 4), 1e-6) << i;
}

Matrix4x4 Rotation(Axis axis, double degrees)
{
    Matrix4x4 m;
    m.SetRotation(axis, degrees);
    return m;
}

TEST(ViewCommands, RotateComposesXThenYThenZ)
{
    const CmdRotate command(30, 20, 10, 0);
    // The order of the factors matters, since turns about different axes do not commute.
    ExpectMatrixNear(command.GetMatrix(), Rotation(XAxis, 30) * Rotation(YAxis, 20) * Rotation(ZAxis, 10));
}

TEST(ViewCommands, ReplacingRotationDiscardsTheViewsRotation)
{
    ChemDoc doc;
    Matrix4x4 view = Rotation(YAxis, 70);
    // Row 3 holds the translation, so the view starts with a shift of (4, -2, 0), whose length is
    // the square root of 16 + 4 = 20.
    view.Set(3, 0, 4).Set(3, 1, -2);
    doc.SetMatrix(view);
    CmdRotate command(0, 0, 25, 1);
    ASSERT_TRUE(command.Do(&doc));
    const Matrix4x4 expected = Rotation(ZAxis, 25);
    // Only the 3 x 3 rotation part is compared, because the shift changes direction with the turn.
    // No trace of the 70 degrees about Y may remain.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(doc.GetMatrix().Get(i, j), expected.Get(i, j), 1e-9) << i << j;
    // The shift stays, turned with the view: its length is kept.
    EXPECT_NEAR(doc.GetMatrix().GetTranslation().Length(), std::sqrt(20.0), 1e-5);
}

TEST(ViewCommands, TextForms)
{
    struct Case {
        const char* text;
        double ax, ay, az;
        bool replace;
    };
    // The second number changes sign on the way in: 30 gives -30 and -10 gives 10. Words, nan, inf
    // and the overflowing 1e400 count as 0, missing numbers too, and the flag is false when
    // absent.
    const Case cases[] = {
        {"30 30 0 true", 30, -30, 0, true},
        {"370 -10 0 TRUE", 10, 10, 0, true},
        {"nan inf 5 false", 0, 0, 5, false},
        {"x 1e400 -720", 0, 0, 0, false},
        {"", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::unique_ptr<CmdRotate> command = CmdRotate::Create(c.text);
        EXPECT_EQ(command->GetReplace(), c.replace);
        // Compared as matrices, so whole turns drop out: 370 equals 10 and -720 equals 0, whether
        // or not the text reader wraps them.
        ExpectMatrixNear(command->GetMatrix(), CmdRotate(float(c.ax), float(c.ay), float(c.az), 0).GetMatrix());
    }
    EXPECT_EQ(CmdTranslate::Create("1 nan 3")->GetShift(), Point3d(1, 0, 3));
    // An infinite size is read as 0, a size that Do refuses in the next test.
    EXPECT_FLOAT_EQ(CmdZoom::Create("inf")->GetSize(), 0.f);
    EXPECT_FLOAT_EQ(CmdZoom::Create("12.5")->GetSize(), 12.5f);
    EXPECT_TRUE(CmdStereo::Create("True")->GetStereo());
    EXPECT_FALSE(CmdStereo::Create("yes")->GetStereo());
}

TEST(ViewCommands, ZoomNeedsAPositiveFiniteSize)
{
    // NaN and infinity need their own cases: NaN fails every ordered comparison, and infinity is
    // greater than zero.
    const float sizes[] = {0.f, -3.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (const float size : sizes) {
        ChemDoc doc;
        doc.SetViewSize(17);
        CmdZoom zoom(size);
        EXPECT_FALSE(zoom.Do(&doc)) << size;
        EXPECT_FLOAT_EQ(doc.GetViewSize(), 17.f);
    }
    ChemDoc doc;
    CmdZoom zoom(3.5f);
    EXPECT_TRUE(zoom.Do(&doc));
    EXPECT_FLOAT_EQ(doc.GetViewSize(), 3.5f);
}

TEST(ViewCommands, CenterUsesTheMeanOfTheDrawnPoints)
{
    ChemDoc doc;
    auto* molecule = new Molecule(doc.GetTreeRoot());
    // Three points close together and one far away pull the mean from the box middle: 10.3 / 4 =
    // 2.575. The view shifts by its negative.
    for (const double x : {0.0, 0.1, 0.2, 10.0}) {
        auto* atom = new Atom3d(molecule, "C");
        atom->SetXYZ(Point3d(x, 0, 0));
    }
    CmdCenter center;
    ASSERT_TRUE(center.Do(&doc));
    EXPECT_NEAR(doc.GetMatrix().GetTranslation().GetX(), -2.575, 1e-5); // the mean, not the box's 5.0
}

TEST(ViewCommands, FitViewSizes)
{
    {
        SCOPED_TRACE("small model");
        ChemDoc doc;
        auto* molecule = new Molecule(doc.GetTreeRoot());
        (new Atom3d(molecule, "C"))->SetXYZ(Point3d(0.2, 0, 0));
        (new Atom3d(molecule, "C"))->SetXYZ(Point3d(0.6, 0.3, 0));
        CmdFitView fit;
        ASSERT_TRUE(fit.Do(&doc));
        // The largest extent is only 0.4, yet the size is 10, the same as for the empty document
        // below.
        EXPECT_FLOAT_EQ(doc.GetViewSize(), 10.f);
    }
    {
        SCOPED_TRACE("empty document");
        ChemDoc doc;
        const Matrix4x4 before = doc.GetMatrix();
        CmdFitView fit;
        // IsSuitable only advises: Do still succeeds on the empty document, setting the size and
        // leaving the matrix alone.
        EXPECT_FALSE(fit.IsSuitable(&doc));
        ASSERT_TRUE(fit.Do(&doc));
        EXPECT_FLOAT_EQ(doc.GetViewSize(), 10.f);
        ExpectMatrixNear(doc.GetMatrix(), before);
    }
    {
        SCOPED_TRACE("model of extent 12");
        ChemDoc doc;
        auto* molecule = new Molecule(doc.GetTreeRoot());
        (new Atom3d(molecule, "C"))->SetXYZ(Point3d(-2, 0, 0));
        (new Atom3d(molecule, "C"))->SetXYZ(Point3d(10, 3, 1));
        CmdFitView fit;
        ASSERT_TRUE(fit.Do(&doc));
        // The largest extent is 10 - (-2) = 12 along x, and the fitted size is 5 more. The x shift
        // is -4 because the middle of -2 and 10 is 4.
        EXPECT_FLOAT_EQ(doc.GetViewSize(), 17.f);
        EXPECT_NEAR(doc.GetMatrix().GetTranslation().GetX(), -4, 1e-5);
    }
}

TEST(ViewCommands, FitViewWithOneSelectedAnnotationCentresAnnotationsAndKeepsTheSize)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Annotations);
    // A size other than the default 10, so a fit that reset it would be noticed.
    doc.SetViewSize(33);
    CmdSelect select(Find(doc, "shape1"), 0, 0);
    ASSERT_TRUE(select.Do(&doc));
    CmdFitView fit;
    ASSERT_TRUE(fit.Do(&doc));
    EXPECT_FLOAT_EQ(doc.GetViewSize(), 33.f);
    // The segment's middle is (-19, 10.5), so centring adds (19, -10.5), which takes its first
    // point from (-20, 10) to (-1, -0.5).
    const Point2d moved = static_cast<Geometric2d*>(Find(doc, "shape1"))->GetXY();
    // The segment from (-20, 10) to (-18, 11) now has its middle at the origin.
    EXPECT_NEAR(moved.GetX(), -1, 1e-9);
    EXPECT_NEAR(moved.GetY(), -0.5, 1e-9);
}

TEST(ViewCommands, BoundingBoxWithoutDotsIsTheOrigin)
{
    ChemDoc doc;
    // The corners start away from zero, so the checks prove that the call writes them even when
    // there is nothing to measure.
    Point3d min(1, 1, 1), max(2, 2, 2);
    EXPECT_EQ(CmdFitView::GetBoundingBox(&doc, min, max, false), Point3d(0, 0, 0));
    EXPECT_EQ(min, Point3d(0, 0, 0));
    EXPECT_EQ(max, Point3d(0, 0, 0));
    Point2d min2(1, 1), max2(2, 2);
    const Point2d mean2 = CmdFitView::GetBoundingBox2d(&doc, min2, max2, false);
    EXPECT_EQ(mean2.GetX(), 0);
    EXPECT_EQ(max2.GetY(), 0);
}

// Default-constructed commands also pin the defaults: size 10 for the zoom and stereo switched on.
TEST(ViewCommands, NamesAndHints)
{
    EXPECT_STREQ(CmdRotate().GetName(), "Rotate");
    EXPECT_EQ(CmdRotate().GetUpdateHint(), 2);
    EXPECT_STREQ(CmdTranslate().GetName(), "Translate");
    EXPECT_EQ(CmdTranslate().GetUpdateHint(), 2);
    EXPECT_STREQ(CmdZoom().GetName(), "Zoom");
    EXPECT_EQ(CmdZoom().GetUpdateHint(), 3);
    EXPECT_FLOAT_EQ(CmdZoom().GetSize(), 10.f);
    EXPECT_STREQ(CmdCenter().GetName(), "Center");
    EXPECT_EQ(CmdCenter().GetUpdateHint(), 3);
    EXPECT_STREQ(CmdFitView().GetName(), "Fit View");
    EXPECT_EQ(CmdFitView().GetUpdateHint(), 3);
    EXPECT_STREQ(CmdStereo().GetName(), "Stereo");
    EXPECT_EQ(CmdStereo().GetUpdateHint(), 4);
    EXPECT_TRUE(CmdStereo().GetStereo());
}

} // namespace
} // namespace commandtest

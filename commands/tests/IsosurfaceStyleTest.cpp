// The isosurface display style: priming (histogram and volume group only from one isosurface,
// exact comparisons), what a run applies, the text form, and undo and redo.
#include "commands/IsosurfaceDisplayStyle.h"
#include "commands/SelectionCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "commands/tests/SurfaceStyleFixture.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/surface/IsosurfaceObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>

namespace commandtest {
namespace {

using namespace Halcyne;

// The tests fill a CmdDisplayStyleIsosurface in one of three ways: from text through Create, from
// the document through SetInitialValues, or by single setters. Each group of values is either
// defined or undefined, and the tests check that a run leaves undefined groups alone.
// SetInitialValues reads the isosurfaces the selection picks out, so selection and values must be
// set up before it is called. Results are compared as text dumps of whole documents.
IsosurfaceObject* Iso(const ChemDoc& doc, const char* label)
{
    return static_cast<IsosurfaceObject*>(Find(doc, label));
}

TEST(IsosurfaceStyle, TextForm)
{
    struct Case {
        const char* text;
        bool defined;
        long style;
    };
    // Empty and null text both fall back to style 2. "solid" shows that case is ignored, and
    // "QuadMesh x" that a trailing word is. "Mesh" alone isn't a short form of either mesh style
    // and leaves the style undefined.
    const Case cases[] = {{"", true, 2},          {nullptr, true, 2},    {"Off", true, 0},  {"solid", true, 1},
                          {"TriangleMesh", true, 2}, {"QuadMesh x", true, 3}, {"Volume", true, 4}, {"Mesh", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        const auto command = CmdDisplayStyleIsosurface::Create(c.text);
        EXPECT_EQ(command->IsStyleDefined(), c.defined);
        // An undefined style has no value worth comparing, so the 0 in the "Mesh" row is never
        // looked at.
        if (c.defined) {
            EXPECT_EQ(command->GetStyle(), c.style);
        }
    }
}

TEST(IsosurfaceStyle, HistogramAndVolumeGroupOnlyFromOneIsosurface)
{
    ChemDoc doc;
    BuildSurfaceDocument(doc);
    // Two isosurfaces sharing every value but the selection.
    Iso(doc, "isoOrtho")->Select(false);
    Iso(doc, "isoSkew")->Select(false);
    Iso(doc, "isoSkew")->SetIsovalue(2.0f);
    CmdDisplayStyleIsosurface two;
    two.SetInitialValues(doc.GetTreeRoot());
    EXPECT_TRUE(two.IsIsovalueDefined());
    EXPECT_TRUE(two.IsStyleDefined() && two.IsColorDefined() && two.IsLineWidthDefined());
    // The two share their simple values, yet the histogram and the volume group stay undefined,
    // because these are taken from a single isosurface only.
    EXPECT_FALSE(two.IsHistogramDefined());
    EXPECT_FALSE(two.IsVolumetricDisplayDefined());

    // This leaves isoOrtho as the only one selected.
    Iso(doc, "isoSkew")->UnSelect(false);
    CmdDisplayStyleIsosurface one;
    one.SetInitialValues(doc.GetTreeRoot());
    ASSERT_TRUE(one.IsHistogramDefined());
    ASSERT_TRUE(one.IsVolumetricDisplayDefined());
    std::vector<int> counts;
    float low = 0, high = 0;
    one.GetHistogramProperties(counts, low, high);
    ASSERT_EQ(counts.size(), 100u);
    // Values i + 2j - k over 7 x 6 x 5 points.
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), 7 * 6 * 5);
    // With i up to 6, j up to 5 and k up to 4, the least value is 0 + 0 - 4 = -4 and the greatest
    // 6 + 10 - 0 = 16. The 210 points must all fall in a bin, the two extremes included.
    EXPECT_EQ(low, -4.0f);
    EXPECT_EQ(high, 16.0f);
}

TEST(IsosurfaceStyle, IsovaluesDifferingInTheLastBitAreNotShared)
{
    ChemDoc doc;
    BuildSurfaceDocument(doc);
    Iso(doc, "isoOrtho")->SetIsovalue(2.0f);
    Iso(doc, "isoContour")->SetIsovalue(2.0f);
    // The next float after 2 is about 2.00000024. A comparison with a tolerance would call the
    // values equal and define the isovalue.
    Iso(doc, "isoSkew")->SetIsovalue(std::nextafter(2.0f, 3.0f));
    CmdDisplayStyleIsosurface command;
    command.SetInitialValues(doc.GetTreeRoot());
    EXPECT_FALSE(command.IsIsovalueDefined());
}

TEST(IsosurfaceStyle, OnlyTheBoundaryChangesOnlyTheBoundary)
{
    ChemDoc doc, expected;
    BuildSurfaceDocument(doc);
    BuildSurfaceDocument(expected);
    for (const char* name : {"isoOrtho", "isoContour", "isoSkew"})
        Iso(expected, name)->SetBoundary(true);
    CmdDisplayStyleIsosurface command;
    // No priming and no other setter, so the boundary is the only thing this command may write.
    // The second document gets the same change directly and serves as the expected result.
    command.SetBoundary(true);
    ASSERT_TRUE(command.Do(&doc));
    EXPECT_TRUE(DumpWithIsosurfaces(doc) == DumpWithIsosurfaces(expected));
}

TEST(IsosurfaceStyle, ColourTableRoundTripsAndPrimedRunChangesNothing)
{
    CmdDisplayStyleIsosurface command;
    ColorArray table("Rainbow");
    table.push_back(Color(1, 2, 3));
    table.push_back(Color(4, 5, 6));
    command.SetVolumetricDisplayProperties(1, 2, true, table, 0.5f, BoolArray{true, false});
    float low, high, transparency;
    bool clip;
    BoolArray tf;
    ColorArray back;
    // Read back and stored again: the table keeps its name and colours.
    command.GetVolumetricDisplayProperties(low, high, clip, back, transparency, tf);
    command.SetVolumetricDisplayProperties(low, high, clip, back, transparency, tf);
    CmdDisplayStyleIsosurface copy(command);
    // Emptied so that the name and colours checked below must come from the copied command, not
    // from the earlier read.
    back.clear();
    copy.GetVolumetricDisplayProperties(low, high, clip, back, transparency, tf);
    EXPECT_EQ(back.GetName(), "Rainbow");
    EXPECT_EQ(back.size(), 2u);
    EXPECT_EQ(tf, (BoolArray{true, false}));

    // The empty string selects nothing. With isoSkew alone selected, the histogram and volume
    // group are primed as well, so this pass also shows that writing those back changes nothing.
    for (const char* select : {"", "isoSkew"}) {
        SCOPED_TRACE(select);
        ChemDoc doc;
        BuildSurfaceDocument(doc);
        if (*select != '\0')
            Find(doc, select)->Select(false);
        const std::string before = DumpWithIsosurfaces(doc);
        CmdDisplayStyleIsosurface primed;
        primed.SetInitialValues(doc.GetTreeRoot());
        ASSERT_TRUE(primed.Do(&doc));
        EXPECT_TRUE(DumpWithIsosurfaces(doc) == before);
    }
}

// Each case gives a name, the label to select (empty for none) and a function that builds the
// command. The function receives the document because priming has to read it.
const std::vector<UndoCase> kIsoStyleUndoCases = {
    {"Everything", "",
     [](ChemDoc& doc) {
         auto c = std::make_unique<CmdDisplayStyleIsosurface>();
         c->SetInitialValues(doc.GetTreeRoot());
         // The setters come after SetInitialValues so that they override the primed values.
         c->SetStyle(3);
         c->SetIsovalue(5.0f);
         c->SetLineWidth(2.5f);
         c->SetColor(Color(9, 8, 7));
         c->SetTransparent(false);
         c->SetBoundary(true);
         return c;
     }},
    {"VolumeOfOne", "isoSkew",
     [](ChemDoc& doc) {
         auto c = std::make_unique<CmdDisplayStyleIsosurface>();
         c->SetInitialValues(doc.GetTreeRoot());
         ColorArray colors("Two");
         colors.push_back(Color(0, 0, 0));
         colors.push_back(Color(200, 100, 0));
         c->SetVolumetricDisplayProperties(0, 8, true, colors, 0.6f, BoolArray(8, true));
         // Style 4 is the one the text form calls "Volume". One isosurface is selected, so priming
         // can define the volume group that is then replaced.
         c->SetStyle(4);
         return c;
     }},
    {"TextForm", "", [](ChemDoc&) { return CmdDisplayStyleIsosurface::Create("Off"); }},
};

TEST(IsosurfaceStyleUndo, DoUndoRedoRestoreExactly)
{
    // The result lists the names of cases that didn't pass, so an empty list means each one ran
    // and was restored.
    EXPECT_TRUE(RunUndoCases(BuildSurfaceDocument, kIsoStyleUndoCases, DumpIsosurfaceState).empty());
}

} // namespace
} // namespace commandtest

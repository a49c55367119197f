// The label and surface display styles: priming from the document, what each applies, the
// surface text form and probe-radius limits, and undo and redo back to the exact document.
#include "commands/LabelSurfaceDisplayStyles.h"
#include "commands/SelectionCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "commands/tests/SurfaceStyleFixture.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/surface/Annotation.h"
#include "datamodel/surface/SolidSurface.h"
#include "datamodel/surface/TextAnnotation.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace commandtest {
namespace {

using namespace Halcyne;

// Two commands are tested here, one for label styles and one for surface styles, on the same
// prepared document. A command gets its values from SetInitialValues, from setters or, for
// surfaces, from text, and Do writes them to the selected objects, or to those of the whole
// document when nothing is selected. The tests keep apart what is written only when defined, such
// as font size, from what a surface run writes regardless, namely its flags and probe radius. The
// last test takes both through undo and redo.
SolidSurface* SurfaceNamed(const ChemDoc& doc, const char* label)
{
    return static_cast<SolidSurface*>(Find(doc, label));
}

// Every 3-D label and 2-D text of the document.
std::vector<Object*> AllLabels(const ChemDoc& doc)
{
    std::vector<Object*> labels;
    // GetNext returns null at the end of the tree, which ends the loop.
    DescendentIterator it(doc.GetTreeRoot(), false);
    while (Object* o = it.GetNext()) {
        if (o->IsA(Annotation::classType) || o->IsA(TextStringAnnotation::classType))
            labels.push_back(o);
    }
    return labels;
}

// GetFont is called through each concrete class. Anything that isn't an Annotation is cast to
// TextStringAnnotation unchecked, so pass only objects of these two classes.
Font FontOf(const Object* o)
{
    return o->IsA(Annotation::classType) ? static_cast<const Annotation*>(o)->GetFont()
                                         : static_cast<const TextStringAnnotation*>(o)->GetFont();
}

TEST(LabelStyle, NewCommandHidesEveryLabel)
{
    ChemDoc doc;
    BuildSurfaceDocument(doc);
    // A new command already has style 0 defined. Run without priming it hides labels, which is why
    // tests that want something else call SetStyle, UndefineStyle or SetInitialValues first.
    CmdDisplayStyleLabel command;
    EXPECT_TRUE(command.IsStyleDefined());
    EXPECT_EQ(command.GetStyle(), 0);
    EXPECT_TRUE(command.IsSuitable(&doc));
    ASSERT_TRUE(command.Do(&doc));
    for (const Object* label : AllLabels(doc))
        EXPECT_EQ(label->GetDisplayStyle(), 0) << label->GetLabel();
}

TEST(LabelStyle, PrimingFromSharedLabelsThenRunningChangesNothing)
{
    ChemDoc doc;
    BuildSurfaceDocument(doc);
    // Colour and font are made equal throughout because priming defines a value only when the
    // labels agree on it.
    for (Object* label : AllLabels(doc)) {
        label->SetColor(Color(1, 2, 3));
        label->IsA(Annotation::classType) ? static_cast<Annotation*>(label)->SetFont(Font("Arial", 14))
                                          : static_cast<TextStringAnnotation*>(label)->SetFont(Font("Arial", 14));
    }
    const std::string before = DumpDocument(doc);
    CmdDisplayStyleLabel command;
    command.SetInitialValues(doc.GetTreeRoot());
    EXPECT_EQ(command.GetStyle(), 1);
    EXPECT_TRUE(command.IsFontFaceDefined() && command.IsFontSizeDefined() && command.IsColorDefined());
    EXPECT_EQ(command.GetFontSize(), 14);
    // Colour and the default-colour flag are both set after priming. The run must still leave
    // Color(1, 2, 3) in place, as the dump comparison shows.
    EXPECT_TRUE(command.GetDefaultColor());
    ASSERT_TRUE(command.Do(&doc));
    EXPECT_TRUE(DumpDocument(doc) == before);
}

TEST(LabelStyle, PrimingComparesFacesWithCaseAndColoursByByte)
{
    ChemDoc doc;
    BuildSurfaceDocument(doc);
    auto* text = static_cast<TextStringAnnotation*>(Find(doc, "text1"));
    text->SetFont(Font("arial", 12));
    // One label with another colour is enough to leave the colour undefined, and the
    // default-colour flag is then off.
    text->SetColor(Color(1, 1, 1));
    CmdDisplayStyleLabel command;
    command.SetInitialValues(doc.GetTreeRoot());
    EXPECT_FALSE(command.IsFontFaceDefined());
    EXPECT_FALSE(command.IsColorDefined());
    EXPECT_FALSE(command.GetDefaultColor());

    // With no labels to read, the style stays defined as in a new command, but the flag is off and
    // the command isn't suitable.
    ChemDoc empty;
    CmdDisplayStyleLabel none;
    none.SetInitialValues(empty.GetTreeRoot());
    EXPECT_TRUE(none.IsStyleDefined());
    EXPECT_FALSE(none.GetDefaultColor());
    EXPECT_FALSE(none.IsSuitable(&empty));
}

TEST(LabelStyle, SizeAloneKeepsEachFaceAndColourFollowsTheFlag)
{
    struct Case {
        const char* name;
        bool defaultColor;
        bool colorReset; // the labels take their default colour
    };
    const Case cases[] = {{"flag set", true, true}, {"flag clear", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        BuildSurfaceDocument(doc);
        auto* hydroxyl = static_cast<Annotation*>(Find(doc, "hydroxyl"));
        hydroxyl->SetColor(Color(9, 9, 9));
        CmdDisplayStyleLabel command;
        // Without this the new command's style 0 would hide the labels, and the display style
        // checked below would not stay 1.
        command.UndefineStyle();
        command.SetFontSize(30);
        command.SetDefaultColor(c.defaultColor);
        ASSERT_TRUE(command.Do(&doc));
        // Only the size was set, so box1 keeps Courier and hydroxyl keeps Arial while both go to
        // 30.
        EXPECT_EQ(FontOf(Find(doc, "box1")), Font("Courier", 30));
        EXPECT_EQ(hydroxyl->GetFont(), Font("Arial", 30));
        EXPECT_EQ(hydroxyl->GetDisplayStyle(), 1);
        // No colour is defined in either row, so the flag alone decides: set, it replaces Color(9,
        // 9, 9); clear, it leaves it.
        EXPECT_EQ(hydroxyl->GetColor() == Color(9, 9, 9), !c.colorReset);
    }
}

TEST(SurfaceStyle, TextFormAndLimits)
{
    struct Case {
        const char* text;
        long style;
        const char* scheme;
    };
    // "Dots", empty and null text all give style 1. After "ColorScheme" the whole rest of the text
    // is the scheme name, blanks included, and the style stays 1.
    const Case cases[] = {{"VDW", 3, ""}, {"none", 0, ""}, {"Soft", 2, ""}, {"Solvent", 1, ""}, {"Dots", 1, ""},
                          {"", 1, ""},    {nullptr, 1, ""}, {"ColorScheme Electrostatic Potential", 1, "Electrostatic Potential"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        const auto command = CmdDisplayStyleSurface::Create(c.text);
        EXPECT_TRUE(command->IsStyleDefined());
        EXPECT_EQ(command->GetStyle(), c.style);
        EXPECT_EQ(command->GetScheme(), c.scheme);
    }
    // 0.1 and 5.0 are accepted while 0.05 is too small.
    EXPECT_TRUE(CmdDisplayStyleSurface::ValidateProbeRadius(5.0));
    EXPECT_TRUE(CmdDisplayStyleSurface::ValidateProbeRadius(0.1));
    EXPECT_FALSE(CmdDisplayStyleSurface::ValidateProbeRadius(0.05));
    EXPECT_EQ(CmdDisplayStyleSurface().WantsCheckpoint(), Command::NeedsCheckpoint);
}

TEST(SurfaceStyle, PrimingTakesStylesRadiusAndTheLastFlags)
{
    struct Case {
        const char* name;
        const char* selected; // "" for both surfaces
        int styleA, styleB;
        long style;
        double probe;
    };
    // Styles 2 and 2 prime to 2, while 2 and 3 disagree and give 1. With surfB alone selected, its
    // own style 0 and radius 2.2 are taken, and surfA's 3 has no influence.
    const Case cases[] = {
        {"two alike", "", 2, 2, 2, 1.4},
        {"two differing", "", 2, 3, 1, 1.4},
        {"one", "surfB", 3, 0, 0, 2.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        BuildSurfaceDocument(doc);
        SurfaceNamed(doc, "surfA")->SetDisplayStyle(c.styleA);
        SurfaceNamed(doc, "surfB")->SetDisplayStyle(c.styleB);
        // The surfaces are given opposite transparency so that the result tells whose flag was
        // kept.
        SurfaceNamed(doc, "surfA")->SetTransparent(true);
        SurfaceNamed(doc, "surfB")->SetTransparent(false);
        SurfaceNamed(doc, "surfB")->SetDisplayAsWireMesh(true);
        if (*c.selected != '\0')
            Find(doc, c.selected)->Select(false);
        CmdDisplayStyleSurface command;
        command.SetInitialValues(doc.GetTreeRoot());
        EXPECT_EQ(command.GetStyle(), c.style);
        EXPECT_DOUBLE_EQ(command.GetProbeRadius(), c.probe);
        EXPECT_FALSE(command.GetTransparent()); // surfB's flags remain in every case
        EXPECT_TRUE(command.GetWireMesh());
        EXPECT_FALSE(command.GetSchemeList().empty());
    }
}

TEST(SurfaceStyle, AlwaysWritesFlagsAndRadiusAndRefusesBadRadius)
{
    ChemDoc doc;
    BuildSurfaceDocument(doc);
    // Set beforehand so that the false found after the run must have been written by the command.
    SurfaceNamed(doc, "surfA")->SetTransparent(true);
    CmdDisplayStyleSurface command;
    // Even with the style undefined and only a colour set, the run writes transparency and the
    // radius of 1.4. Setting a colour also turns the scheme to "Custom".
    command.UndefineStyle();
    command.SetColor(Color(5, 6, 7));
    ASSERT_TRUE(command.Do(&doc));
    for (const char* name : {"surfA", "surfB"}) {
        const SolidSurface* s = SurfaceNamed(doc, name);
        EXPECT_FALSE(s->GetTransparent());
        EXPECT_DOUBLE_EQ(s->GetProbeRadius(), 1.4);
        EXPECT_EQ(s->GetColorScheme(), "Custom");
        EXPECT_TRUE(s->GetColor() == Color(5, 6, 7));
    }
    const std::string before = DumpDocument(doc);
    // NaN compares false with any number, so a test such as radius <= 0 would let it through, and
    // infinity passes any check that has only a lower limit.
    for (const double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        CmdDisplayStyleSurface refused;
        refused.SetProbeRadius(bad);
        // Differs from the document's present state, so a run that wrote its flags before refusing
        // the radius would show in the dump.
        refused.SetTransparent(true);
        EXPECT_FALSE(refused.Do(&doc));
        EXPECT_TRUE(DumpDocument(doc) == before);
    }
}

const std::vector<UndoCase> kLabelSurfaceUndoCases = {
    {"LabelHide", "", [](ChemDoc&) { return std::make_unique<CmdDisplayStyleLabel>(); }},
    {"LabelFont", "text1",
     [](ChemDoc& doc) {
         auto c = std::make_unique<CmdDisplayStyleLabel>();
         // Primed from text1 alone, then given a new face, size and colour, so undo has three
         // values to bring back.
         c->SetInitialValues(doc.GetTreeRoot());
         c->SetFontFace("Courier");
         c->SetFontSize(20);
         c->SetColor(Color(1, 200, 3));
         return c;
     }},
    {"LabelDefaultColor", "",
     [](ChemDoc&) {
         auto c = std::make_unique<CmdDisplayStyleLabel>();
         // Replaces the new command's style 0, so this case shows the labels and resets their
         // colour without hiding them.
         c->SetStyle(1);
         c->SetDefaultColor(true);
         return c;
     }},
    {"SurfaceStyle", "",
     [](ChemDoc& doc) {
         auto c = std::make_unique<CmdDisplayStyleSurface>();
         c->SetInitialValues(doc.GetTreeRoot());
         c->SetStyle(3);
         c->SetTransparent(true);
         c->SetProbeRadius(2.0);
         return c;
     }},
    {"SurfaceScheme", "surfA", [](ChemDoc&) { return CmdDisplayStyleSurface::Create("ColorScheme Custom"); }},
    {"SurfaceBadRadius", "",
     [](ChemDoc&) {
         auto c = std::make_unique<CmdDisplayStyleSurface>();
         // Do refuses this radius, so the case is here to be reported, not to be undone.
         c->SetProbeRadius(-2);
         return c;
     }},
};

TEST(LabelSurfaceStyleUndo, DoUndoRedoRestoreExactly)
{
    // Exactly one name must come back, the case with the refused radius. A further name means that
    // another case failed, and an empty list that the bad radius was accepted.
    EXPECT_EQ(RunUndoCases(BuildSurfaceDocument, kLabelSurfaceUndoCases), std::vector<std::string>{"SurfaceBadRadius"});
}

} // namespace
} // namespace commandtest

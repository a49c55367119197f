// The 2-D shape and text annotation commands and the screen-label command: the annotation
// layer, what each shape and text receives, the text forms, the selection afterwards, and undo
// and redo back to the exact document.
#include "commands/AnnotationCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "commands/tests/SurfaceStyleFixture.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Assembly.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/surface/Annotation.h"
#include "datamodel/surface/DecoratedAnnotation.h"
#include "datamodel/surface/LineAnnotation.h"
#include "datamodel/surface/TextAnnotation.h"

#include <gtest/gtest.h>

#include <functional>

namespace commandtest {
namespace {

using namespace Halcyne;

// Copies the selection into a vector of raw pointers, so that two snapshots can be compared with
// == by identity and order. The pointers are good only as long as the document keeps the objects.
std::vector<Object*> AnnotationSelection(const ChemDoc& doc)
{
    OrdCollection selected;
    doc.GetTreeRoot()->GetSelectionSet(selected, TreeRoot::AllObjects);
    std::vector<Object*> out;
    for (int i = 0; i < selected.GetSize(); ++i)
        out.push_back(selected.GetAt(i));
    return out;
}

// The line and fill colours differ on purpose: a command that mixed them up would fail the check
// of the rectangle's fill colour.
ShapeStyle2d Outline(double width)
{
    ShapeStyle2d style;
    style.color = Color(10, 20, 30);
    style.fillColor = Color(40, 50, 60);
    style.lineWidth = width;
    return style;
}

// Each case prepares a document in which a layer may or may not be recognised. The first run must
// find or make the layer, and the second must reuse it.
TEST(AnnotationLayer, FoundByLabelPrefixOnAssembliesAtAnyDepth)
{
    struct Case {
        const char* name;
        std::function<Object*(ChemDoc&)> prepare; // the layer expected, or null for a new one
    };
    const Case cases[] = {
        {"none", [](ChemDoc&) -> Object* { return nullptr; }},
        {"other label",
         [](ChemDoc& d) -> Object* {
             (new Assembly(d.GetTreeRoot()))->SetLabel("2-D annotations");
             // Differs from the real label only in the lower-case "a", so a comparison that
             // ignored case would wrongly accept this assembly.
             return nullptr;
         }},
        {"other class",
         [](ChemDoc& d) -> Object* {
             (new Molecule(d.GetTreeRoot()))->SetLabel("2-D Annotations");
             // The right label on the wrong class: a molecule must not be taken for the layer, so
             // a new assembly is expected.
             return nullptr;
         }},
        {"longer label, nested",
         [](ChemDoc& d) -> Object* {
             // The layer sits below a molecule, where a search of the root's direct children would
             // miss it, and its label has a suffix, where a test for equality would fail.
             auto* outer = new Molecule(d.GetTreeRoot());
             auto* layer = new Assembly(outer);
             layer->SetLabel("2-D Annotations (old)");
             return layer;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        BuildFixture(doc, Fixture::Molecule);
        Object* expected = c.prepare(doc);
        // Counted after prepare, so that the objects it added are not mistaken for a newly made
        // layer.
        const int before = doc.GetTreeRoot()->GetNumChildren();
        CmdSproutLine line(Point2d(0, 0), Point2d(5, 5), Color(1, 2, 3), 2.5);
        ASSERT_TRUE(line.Do(&doc));
        Assembly* layer = GetAnnotationAssembly(doc.GetTreeRoot());
        if (expected != nullptr) {
            EXPECT_EQ(layer, expected);
        } else {
            EXPECT_EQ(layer->GetParent(), doc.GetTreeRoot());
            EXPECT_EQ(layer->GetLabel(), "2-D Annotations");
            EXPECT_EQ(doc.GetTreeRoot()->GetNumChildren(), before + 1);
        }
        ASSERT_EQ(layer->GetNumChildren(), 1);
        // The same command object runs a second time and must add a second line to the layer
        // already there, taking the count from 1 to 2.
        ASSERT_TRUE(line.Do(&doc));
        EXPECT_EQ(layer->GetNumChildren(), 2);
        // 2.5 is exact in binary, so the exact comparison holds whether the width is kept as a
        // float or a double.
        EXPECT_EQ(static_cast<LineAnnotation*>(layer->GetChild(0))->GetLineWidth(), 2.5f);
    }
}

TEST(ShapeAnnotationCommands, ShapesTakeTheirGeometryAndKeepTheSelection)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    Find(doc, "C1")->Select(false);
    // Compared again after the three shape commands, which must leave C1 selected; the text
    // commands tested further down replace the selection instead.
    const std::vector<Object*> selected = AnnotationSelection(doc);
    ASSERT_TRUE(CmdSproutRectangle(Point2d(1, 2), Point2d(10, 20), Outline(1.5)).Do(&doc));
    ASSERT_TRUE(CmdSproutEllipse(Point2d(-3, 4), Point2d(6, 2), Outline(3)).Do(&doc));
    Point2d::Array points{Point2d(0, 0), Point2d(1, 1), Point2d(2, 0)};
    CmdSproutPolyline polyline(points, Color(5, 5, 5), 1.0);
    const std::unique_ptr<Command> copy = polyline.Copy();
    // The original's points are cleared after the copy was taken. The copy still drawing all three
    // points shows that it holds its own.
    polyline.GetPoints().clear();
    ASSERT_TRUE(copy->Do(&doc));
    EXPECT_EQ(AnnotationSelection(doc), selected);

    Assembly* layer = GetAnnotationAssembly(doc.GetTreeRoot());
    ASSERT_EQ(layer->GetNumChildren(), 3);
    // The children stand in the order the commands ran: rectangle, ellipse, polyline. The
    // unchecked casts below depend on that order.
    const auto* rectangle = static_cast<RectangleAnnotation*>(layer->GetChild(0));
    Point2d::Array corners;
    rectangle->GetCorners(corners);
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_EQ(corners[0], Point2d(1, 2));
    // The second point passed to the command is a size and not a corner: (1, 2) plus (10, 20)
    // gives (11, 22).
    EXPECT_EQ(corners[1], Point2d(11, 22));
    EXPECT_EQ(rectangle->GetLineWidth(), 1.5f);
    EXPECT_TRUE(rectangle->GetFillColor() == Color(40, 50, 60));
    const auto* ellipse = static_cast<EllipseAnnotation*>(layer->GetChild(1));
    // The ellipse hands back its position and size as they were given, with no sum to a far
    // corner.
    EXPECT_EQ(ellipse->GetXY(), Point2d(-3, 4));
    EXPECT_EQ(ellipse->GetSize(), Point2d(6, 2));
    Point2d::Array kept;
    static_cast<PolylineAnnotation*>(layer->GetChild(2))->GetPoints(kept);
    EXPECT_EQ(kept, points);
}

TEST(TextCommands, TextFormsReadNumbersThenText)
{
    struct Case {
        const char* text;
        bool made;
        double x, y;
        int width;
        const char* rest;
    };
    // The form is x, y, width, text. In "1 2 30abc hi" the width is read as 30 and the rest of
    // that word is dropped, leaving "hi". A width must be above zero and fit an int, which
    // 99999999999 does not where int has 32 bits; coordinates must be finite, and some text must
    // follow, so "1 2 30" makes nothing.
    const Case boxes[] = {
        {"1 2 30 hello world", true, 1, 2, 30, "hello world"},
        {"1 2 30abc hi", true, 1, 2, 30, "hi"},
        {"1 2 0 hi", false, 0, 0, 0, ""},
        {"1 2 -1 hi", false, 0, 0, 0, ""},
        {"1 2 x hi", false, 0, 0, 0, ""},
        {"1 2 99999999999 hi", false, 0, 0, 0, ""},
        {"1 2 30", false, 0, 0, 0, ""},
        {"nan 2 30 hi", false, 0, 0, 0, ""},
        {"1", false, 0, 0, 0, ""},
    };
    for (const Case& c : boxes) {
        SCOPED_TRACE(c.text);
        const auto box = CmdSproutTextBox::Create(c.text);
        ASSERT_EQ(box != nullptr, c.made);
        // Refused text gives a null pointer, so the checks below must not be reached for it.
        if (!c.made)
            continue;
        EXPECT_EQ(box->GetPosition(), Point2d(c.x, c.y));
        EXPECT_EQ(box->GetBoxWidth(), c.width);
        EXPECT_EQ(box->GetText(), c.rest);
        // The text form has no place for a style, so these are the values Create itself supplies.
        EXPECT_TRUE(box->GetStyle().outlined);
        EXPECT_FALSE(box->GetStyle().filled);
        EXPECT_TRUE(box->GetStyle().color == Color(255, 255, 255, 0));
        EXPECT_TRUE(box->GetStyle().fillColor == Color(0, 0, 255, 0));
    }
    // The two spaces after "a" must survive: the text is taken as it stands after the numbers, not
    // split into words and joined again.
    const auto text = CmdSproutTextString::Create("-4 5.5 a  phrase of words");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "a  phrase of words");
    EXPECT_EQ(text->GetPosition(), Point2d(-4, 5.5));
    EXPECT_FALSE(text->GetStyle().outlined);
    EXPECT_EQ(CmdSproutTextString::Create("1 2"), nullptr);
    EXPECT_EQ(CmdSproutTextString::Create("1 inf x"), nullptr);
    EXPECT_EQ(CmdSproutTextString::Create(nullptr), nullptr);

    struct LabelCase {
        const char* text;
        Point3d position;
        const char* label;
    };
    // Unlike the other two forms, this one never refuses here. In "1 2 the label" the word "the"
    // stands where the third number belongs, so the position falls back to the origin and that
    // word is used up, leaving "label".
    const LabelCase labels[] = {
        {"1 2 3 the label", Point3d(1, 2, 3), "the label"},
        {"1 2 the label", Point3d(0, 0, 0), "label"},
        {"", Point3d(0, 0, 0), ""},
    };
    for (const LabelCase& c : labels) {
        SCOPED_TRACE(c.text);
        const auto label = CmdAnnotation::Create(c.text);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->GetPosition() == c.position);
        EXPECT_EQ(label->GetLabel(), c.label);
    }
}

TEST(TextCommands, NewTextIsTheOnlySelectionAndKeepsItsFont)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    // Selected beforehand, so that a count of one afterwards shows the new text replaced the
    // selection and did not join it.
    Find(doc, "C1")->Select(false);
    TextStyle2d style;
    style.font = Font("Courier", 20);
    ASSERT_TRUE(CmdSproutTextBox("boxed", Point2d(3, 4), style, 80).Do(&doc));
    std::vector<Object*> selected = AnnotationSelection(doc);
    ASSERT_EQ(selected.size(), 1u);
    // A fatal check, because the static casts below would be undefined on an object of another
    // class.
    ASSERT_TRUE(selected[0]->IsA(TextBoxAnnotation::classType));
    EXPECT_EQ(static_cast<TextBoxAnnotation*>(selected[0])->GetFont(), Font("Courier", 20));
    EXPECT_EQ(static_cast<TextBoxAnnotation*>(selected[0])->GetBoxWidth(), 80.0f);

    // The text box is still selected at this point, so the single selected object afterwards also
    // shows that the label command drops it.
    ASSERT_TRUE(CmdAnnotation("screen", Point3d(1, 1, 0)).Do(&doc));
    selected = AnnotationSelection(doc);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_TRUE(selected[0]->IsA(ScreenAnnotation::classType));
}

TEST(TextCommands, CalloutNeedsItsTarget)
{
    ChemDoc empty;
    // A default-constructed reference names no object, so the command must report itself
    // unsuitable.
    CmdSproutTextCallout nothing(OIV(), "x", Point2d(0, 0), TextStyle2d{}, 50);
    EXPECT_FALSE(nothing.IsSuitable(&empty));

    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    Object* target = Find(doc, "O");
    CmdSproutTextCallout callout(OIV(target), "oxygen", Point2d(5, 5), TextStyle2d{}, 50);
    EXPECT_TRUE(callout.IsSuitable(&doc));
    ASSERT_TRUE(callout.Do(&doc));
    const std::vector<Object*> selected = AnnotationSelection(doc);
    ASSERT_EQ(selected.size(), 1u);
    ASSERT_TRUE(selected[0]->IsA(TextCalloutAnnotation::classType));
    EXPECT_EQ(static_cast<TextCalloutAnnotation*>(selected[0])->GetTarget(), target);

    // The target gone: nothing changes, not even the selection or the layer.
    ChemDoc other;
    BuildFixture(other, Fixture::Molecule);
    Object* gone = Find(other, "EtOH2");
    // The reference is made while the atom is still in the tree. Its ancestor is destroyed next,
    // which leaves the callout pointing at something the document no longer holds.
    CmdSproutTextCallout orphan(OIV(gone->FindDescendent("O")), "oxygen", Point2d(5, 5), TextStyle2d{}, 50);
    // Detached before it is deleted, so that the tree keeps no link to it and the unique_ptr is
    // its sole owner.
    gone->SetParent(nullptr);
    std::unique_ptr<Object> owned(gone);
    owned.reset();
    // Gives the document a selection to lose; a command that cleared it before looking for its
    // target would change the dump.
    Find(other, "C2")->Select(false);
    const std::string before = DumpDocument(other);
    CommandHistory history(other);
    EXPECT_FALSE(history.Run(orphan));
    EXPECT_TRUE(DumpDocument(other) == before);
    // A run that fails must not leave an entry to undo.
    EXPECT_EQ(history.GetNumEntries(), 0);
}

const std::vector<UndoCase> kAnnotationUndoCases = {
    {"Ellipse", "C1", [](ChemDoc&) { return std::make_unique<CmdSproutEllipse>(Point2d(1, 1), Point2d(3, 2), Outline(1)); }},
    {"Rectangle", "", [](ChemDoc&) { return std::make_unique<CmdSproutRectangle>(Point2d(1, 1), Point2d(3, 2), Outline(2)); }},
    {"Line", "", [](ChemDoc&) { return std::make_unique<CmdSproutLine>(Point2d(0, 0), Point2d(9, 9), Color(1, 1, 1), 2.5); }},
    {"Polyline", "",
     [](ChemDoc&) {
         return std::make_unique<CmdSproutPolyline>(Point2d::Array{Point2d(0, 0), Point2d(4, 1)}, Color(2, 2, 2), 1.0);
     }},
    {"TextString", "C1", [](ChemDoc&) { return CmdSproutTextString::Create("5 6 new text"); }},
    {"TextBox", "", [](ChemDoc&) { return CmdSproutTextBox::Create("5 6 100 boxed text"); }},
    {"Callout", "C2",
     [](ChemDoc& doc) {
         // The target is looked up in the document handed to the factory, so the same entry works
         // for each of the documents the table is run on.
         return std::make_unique<CmdSproutTextCallout>(OIV(Find(doc, "O")), "points", Point2d(2, 2), TextStyle2d{}, 60);
     }},
    {"ScreenLabel", "", [](ChemDoc&) { return CmdAnnotation::Create("1 2 3 title two"); }},
    {"EditTextBox", "", [](ChemDoc&) { return std::make_unique<CmdEditTextBox>(); }, false},
    {"EditTextString", "", [](ChemDoc&) { return std::make_unique<CmdEditTextString>(); }, false},
};

TEST(AnnotationCommandUndo, DoUndoRedoRestoreExactly)
{
    // Without an annotation layer (the first command makes it) and with one.
    const auto withoutLayer = [](ChemDoc& doc) { BuildFixture(doc, Fixture::Annotations); };
    // Both runs share one table, so a case added to it is tested with and without an existing
    // layer.
    EXPECT_TRUE(RunUndoCases(withoutLayer, kAnnotationUndoCases).empty());
    EXPECT_TRUE(RunUndoCases(BuildSurfaceDocument, kAnnotationUndoCases).empty());
}

} // namespace
} // namespace commandtest

// The properties dialog's rows and apply step, the grid cell controls' behaviour and the About
// box's gesture, without widgets.
#include "control/core/VeskControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/core/tests/TestCommands.h"
#include "control/options/AboutBox.h"
#include "control/options/GridCells.h"
#include "control/options/PropertiesModel.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/molecule/Atom.h"

#include <gtest/gtest.h>

using namespace controltest;
using Halcyne::Color;

namespace {

struct PropertiesFixture : ::testing::Test {
    // The molecule and its first atom are only borrowed: they live in the control's document, and
    // the fixture must not delete them. The history baseline is taken after they are added, so
    // HistorySize() starts at 0.
    PropertiesFixture()
    {
        control.SetSite(&site);
        molecule = AddChainMolecule(control.GetDoc(), 3);
        atom = static_cast<Halcyne::Object*>(molecule->GetChild(0));
        baseHistory = control.GetViewerDocument().GetUndoList().GetCount();
    }
    ~PropertiesFixture() override { control.SetSite(nullptr); }
    int HistorySize() { return control.GetViewerDocument().GetUndoList().GetCount() - baseHistory; }
    // Looks a row up by name and returns a reference into the model's own rows. A successful
    // ApplyChanges() fills the grid again, so the tests call this anew each time instead of
    // keeping the reference.
    PropertyRow& Row(PropertiesModel& model, const std::string& name)
    {
        for (PropertyRow& row : model.GetRows())
            if (row.name == name)
                return row;
        // Throwing ends the test with the missing name in the report; there is no row that could
        // be returned instead.
        throw std::logic_error("no row " + name);
    }

    QApplication& application = TestApplication();
    RecordingSite site;
    CqvxVeskCtrl control;
    Halcyne::Molecule* molecule = nullptr;
    Halcyne::Object* atom = nullptr;
    int baseHistory = 0;
};

// The array position is the property type number, so its order must match the numbering that
// KindOf() takes. Types 0, 6 and 9 share the plain edit cell.
TEST(PropertyCells, KindFollowsThePropertyType)
{
    using K = PropertyCellKind;
    const K kinds[] = {K::Edit,    K::List,    K::BooleanList, K::Color,    K::Element,
                       K::Point3d, K::Edit,    K::FontName,    K::FontSize, K::Edit};
    for (int type = 0; type < 10; ++type)
        EXPECT_EQ(PropertiesModel::KindOf(type), kinds[type]) << type;
    EXPECT_EQ(PropertiesModel::BooleanChoices(), (std::vector<std::string>{"True", "False"}));
    ASSERT_EQ(PropertiesModel::FontSizes().size(), 15u);
    EXPECT_EQ(PropertiesModel::FontSizes().front(), "8");
    EXPECT_EQ(PropertiesModel::FontSizes().back(), "72");
}

TEST_F(PropertiesFixture, RowsShowTheObjectReadOnlyAndOkRunsNothing)
{
    PropertiesModel model(*atom, control);
    EXPECT_EQ(model.GetCaption(), atom->GetCommonName() + " Properties");
    model.FillGrid();
    ASSERT_FALSE(model.GetRows().empty());
    for (const PropertyRow& row : model.GetRows()) {
        EXPECT_TRUE(row.value.readOnly) << row.name;
        EXPECT_EQ(row.value.text, atom->GetPropertyAsString(row.name)) << row.name;
    }
    EXPECT_EQ(Row(model, "Element").kind, PropertyCellKind::Element);
    EXPECT_EQ(Row(model, "Color").kind, PropertyCellKind::Color);
    EXPECT_EQ(Row(model, "Color").value.color, ColorOfText(atom->GetPropertyAsString("Color")));

    // Whatever the cells hold, read-only rows are never applied.
    Row(model, "Name").value.text = "renamed";
    // With no editable row there is nothing to apply, and that counts as success: the result is
    // true, without a command or a message, even though the text of a cell was changed.
    EXPECT_TRUE(model.ApplyChanges());
    EXPECT_EQ(HistorySize(), 0);
    EXPECT_NE(atom->GetLabel(), "renamed");
    EXPECT_TRUE(site.messages.empty());
}

TEST_F(PropertiesFixture, EditableRowsApplyAsOneCommandOrPointAtTheRefusedRow)
{
    PropertiesModel model(*atom, control);
    model.FillGrid();
    // The initializer sets text, read-only, colour and modified, in that order. FillGrid() makes
    // rows read-only, so the test has to open the cell and mark it modified before ApplyChanges()
    // takes notice.
    Row(model, "Name").value = {"renamed", false, {}, true};
    ASSERT_TRUE(model.ApplyChanges());
    EXPECT_EQ(HistorySize(), 1);
    EXPECT_EQ(atom->GetLabel(), "renamed");
    EXPECT_EQ(Row(model, "Name").value.text, "renamed");
    EXPECT_TRUE(Row(model, "Name").value.readOnly) << "the grid is filled again";

    // A valid and an invalid edit are applied together. Because both go into one command, the
    // failing ID also undoes the new name, and the atom keeps the label from the first apply.
    Row(model, "Name").value = {"again", false, {}, true};
    Row(model, "ID").value = {"not a number", false, {}, true};
    // The index is worked out by pointer distance from the first row, which holds because the rows
    // are contiguous. It is taken before ApplyChanges(), since the rows may be filled again there.
    const int refusedRow = static_cast<int>(&Row(model, "ID") - model.GetRows().data());
    EXPECT_FALSE(model.ApplyChanges());
    {
        EXPECT_EQ(site.messages, std::vector<std::string>{"Error: Command failed! Please check for valid input values.\n"});
        EXPECT_EQ(model.GetCurrentRow(), refusedRow);
        EXPECT_EQ(atom->GetLabel(), "renamed") << "nothing of a refused change stays";
        EXPECT_EQ(HistorySize(), 1);
    }
}

TEST(GridCells, EditKeysGoToTheGridOrBreakLines)
{
    using A = EditKeyAction;
    // The first flag after the key is control. Letters with control match in either case, as 'c'
    // and 'X' show. A line break needs '\r' with the second flag or '\n' with the third; with the
    // flags exchanged, both keys keep their default action.
    const struct {
        EditKey key;
        A action;
    } cases[] = {
        {{'c', true}, A::GridCopy},         {{'X', true}, A::GridCut},          {{'v', true}, A::GridPaste},
        {{'a', true}, A::Default},          {{'\r', false, true}, A::InsertLineBreak},
        {{'\r', false, false, true}, A::Default}, {{'\n', false, false, true}, A::InsertLineBreak},
        {{'\n', false, true, false}, A::Default}, {{'v', false}, A::Default},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditCellKey(c.key), c.action) << int(c.key.key) << c.key.control;
}

TEST(GridCells, SwatchSitsAtTheCellsLeftAndTheTextMovesPastIt)
{
    // The swatch is 14 wide and 13 high, 3 in from the left and 1 + d down, where d is half of the
    // height beyond 14. In the first row the height is 20, so d = 3, top = 20 + 1 + 3 = 24 and
    // bottom = 37. With height 8, d stays 0 and the bottom is cut from 14 to 8.
    const struct {
        CRect cell;
        CRect swatch;
    } cases[] = {
        {{10, 20, 110, 40}, {13, 24, 27, 37}},  // d = 3
        {{0, 0, 100, 14}, {3, 1, 17, 14}},      // d = 0
        {{0, 0, 100, 8}, {3, 1, 17, 8}},        // short cell: clipped
        {{0, 0, 10, 30}, {3, 9, 10, 22}},       // narrow cell: clipped
    };
    for (const auto& c : cases) {
        const CRect swatch = ColorSwatchRect(c.cell);
        EXPECT_EQ(swatch.left, c.swatch.left);
        EXPECT_EQ(swatch.top, c.swatch.top);
        EXPECT_EQ(swatch.right, c.swatch.right);
        EXPECT_EQ(swatch.bottom, c.swatch.bottom);
    }
    // The text starts 22 past the cell's left edge, clear of the swatch that ends at 17; the flag
    // moves it 2 further, from 32 to 34.
    EXPECT_EQ(ColorTextRect({10, 0, 110, 20}, false).left, 32);
    EXPECT_EQ(ColorTextRect({10, 0, 110, 20}, true).left, 34);
}

// The click functions return whether the chooser was opened, not whether the cell changed. A
// read-only cell gives false; a cancelled chooser still gives true and leaves text and modified
// flag as they were. Callers that need to know about a change must look at modified.
TEST(GridCells, ButtonsOpenNothingOnReadOnlyCellsAndTakeOnlyOk)
{
    int opened = 0;
    const ColorChooser colorOk = [&](const Color& initial) {
        ++opened;
        EXPECT_EQ(initial, Color(255, 0, 0));
        return std::optional<Color>(Color(0, 128, 255));
    };
    const ColorChooser colorCancel = [&](const Color&) {
        ++opened;
        return std::optional<Color>();
    };
    GridCell cell{"255 0 0", true, ColorOfText("255 0 0"), false};
    EXPECT_EQ(cell.color, Color(255, 0, 0)) << "the three numbers 255, 0, 0 show a red swatch";
    EXPECT_FALSE(ClickColorSwatch(cell, colorOk));
    EXPECT_EQ(opened, 0);
    cell.readOnly = false;
    // Cancel has to come before OK here: the accepting chooser checks that it is offered 255, 0,
    // 0, which holds only while the cell still has its first colour.
    EXPECT_TRUE(ClickColorSwatch(cell, colorCancel));
    EXPECT_EQ(cell.text, "255 0 0");
    EXPECT_FALSE(cell.modified);
    EXPECT_TRUE(ClickColorSwatch(cell, colorOk));
    EXPECT_EQ(cell.text, "0 128 255");
    EXPECT_EQ(cell.color, Color(0, 128, 255));
    EXPECT_TRUE(cell.modified);

    const Halcyne::Element* oxygen = Halcyne::ElementFactory::GetElementFactory()->FindElementByAtomicNumber(8);
    GridCell element{"Carbon", true, {}, false};
    EXPECT_FALSE(ClickElementButton(element, [&] { return oxygen; }));
    element.readOnly = false;
    // A null element plays the part of the empty optional in the other choosers: the dialog was
    // opened, but nothing was picked.
    EXPECT_TRUE(ClickElementButton(element, [] { return static_cast<const Halcyne::Element*>(nullptr); }));
    EXPECT_EQ(element.text, "Carbon");
    EXPECT_TRUE(ClickElementButton(element, [&] { return oxygen; }));
    EXPECT_EQ(element.text, oxygen->GetName());
    EXPECT_TRUE(element.modified);

    GridCell point{"1 2.5 -3", true, {}, false};
    Halcyne::Point3d seen;
    const PointChooser pointOk = [&](const Halcyne::Point3d& p) {
        seen = p;
        return std::optional<std::string>("4.0000 5.0000 6.0000");
    };
    EXPECT_FALSE(ClickPointButton(point, pointOk));
    point.readOnly = false;
    EXPECT_TRUE(ClickPointButton(point, [](const Halcyne::Point3d&) { return std::optional<std::string>(); }));
    EXPECT_EQ(point.text, "1 2.5 -3");
    EXPECT_TRUE(ClickPointButton(point, pointOk));
    EXPECT_FLOAT_EQ(seen.GetY(), 2.5f);
    EXPECT_EQ(point.text, "4.0000 5.0000 6.0000");
    // Only the middle number is unreadable, yet the chooser receives 0 for x and not the 1 that
    // could be read: a point is taken whole or replaced by the origin.
    point.text = "1 two 3";
    ClickPointButton(point, pointOk);
    EXPECT_FLOAT_EQ(seen.GetX(), 0.0f) << "an unreadable text opens on the origin";
}

TEST(AboutBox, DateTextAndTheCreditsGesture)
{
    EXPECT_EQ(AboutDateText(), "Jun 20 2002   12:08:11");
    AboutGesture gesture;
    EXPECT_FALSE(gesture.RightButtonDown({50, 50}, true, true)) << "left button not held";
    gesture.LeftButtonDown();
    // The two accepted points lie on the edges of the hot area, so its bounds are inclusive: 70 in
    // x and 72 in y still open, 71 and 73 do not, nor does x = 43. Control and shift are both
    // needed. The same gesture serves all rows, so a right click does not use up the held left
    // button.
    const struct {
        CPoint point;
        bool control, shift, opens;
    } cases[] = {
        {{44, 44}, true, true, true},  {{70, 72}, true, true, true},   {{71, 50}, true, true, false},
        {{50, 73}, true, true, false}, {{43, 50}, true, true, false},  {{50, 50}, false, true, false},
        {{50, 50}, true, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gesture.RightButtonDown(c.point, c.control, c.shift), c.opens) << c.point.x << "," << c.point.y;
    gesture.LeftButtonUp();
    EXPECT_FALSE(gesture.RightButtonDown({50, 50}, true, true));
}

} // namespace

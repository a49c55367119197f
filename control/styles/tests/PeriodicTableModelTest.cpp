// The periodic table's model: button identifiers and places, symbols against RDKit's periodic
// table, the text colour rule, focus tracking and the picker's title and OK state.
#include "control/styles/PeriodicTableModel.h"
#include "datamodel/structure/elements/ElementFactory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace PeriodicLayout;
using Halcyne::ElementFactory;

const ElementFactory* Factory()
{
    return ElementFactory::GetElementFactory();
}

// Columns are 15 units apart: column 13 lies at 10 + 12 · 15 = 190 and column 18 at 265. Element
// 57 stays in the third column, 58 to 71 go to a separate row at y 134, and 72 carries on at x 55;
// 89, 90 and the following elements repeat the pattern one row lower. The step from y 59 to 73 is
// 14, not 15, which the button height of 14 still just allows.
TEST(PeriodicTableLayout, ButtonsSitAtTheirTablePositions)
{
    const struct {
        int id;
        int x;
        int y;
    } cases[] = {
        {1001, 10, 29},  {1002, 265, 29},  {1003, 10, 44},   {1005, 190, 44},  {1013, 190, 59},
        {1019, 10, 73},  {1036, 265, 73},  {1037, 10, 88},   {1055, 10, 103},  {1057, 40, 103},
        {1058, 70, 134}, {1071, 265, 134}, {1072, 55, 103},  {1086, 265, 103}, {1089, 40, 118},
        {1090, 70, 149}, {1103, 265, 149}, {1088, 25, 118},
    };
    for (const auto& c : cases) {
        const DialogRect r = ElementButtonRect(c.id - kFirstElementId);
        EXPECT_EQ(r.x, c.x) << c.id;
        EXPECT_EQ(r.y, c.y) << c.id;
        EXPECT_EQ(r.width, 14);
        EXPECT_EQ(r.height, 14);
    }
    // No two buttons share a place, and all lie inside the dialog above its buttons.
    for (int i = 0; i < kElementCount; ++i) {
        const DialogRect a = ElementButtonRect(i);
        EXPECT_LE(a.x + a.width, kDialogWidth);
        EXPECT_LE(a.y + a.height, 179);
        // Starting at i + 1 compares each pair once and never a button with itself.
        for (int j = i + 1; j < kElementCount; ++j) {
            const DialogRect b = ElementButtonRect(j);
            EXPECT_FALSE(a.x == b.x && a.y == b.y) << i + 1 << " and " << j + 1;
        }
    }
}

TEST(PeriodicTableLayout, ElementButtonIdentifiers)
{
    const struct {
        int id;
        bool element;
    } cases[] = {{1000, false}, {1001, true}, {1103, true}, {1104, false}, {1, false}, {3, false}, {-5, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsElementButtonId(c.id), c.element) << c.id;
    // An element button's identifier is 1000 plus the atomic number, so 1000 and 1104 are the
    // nearest values outside the range. ElementOfButton answers null for an identifier out of
    // range, and also for a valid one such as 1006 when the model has no factory.
    PeriodicTableModel model(Factory());
    EXPECT_EQ(model.ElementOfButton(1001)->GetAtomicNumber(), 1);
    EXPECT_EQ(model.ElementOfButton(1103)->GetAtomicNumber(), 103);
    EXPECT_EQ(model.ElementOfButton(1104), nullptr);
    EXPECT_EQ(PeriodicTableModel(nullptr).ElementOfButton(1006), nullptr);
}

// RDKit's symbols for 1 to 103, one a line.
std::vector<std::string> RdkitSymbols()
{
    // The single \n escapes become real line breaks that separate the Python statements, while the
    // doubled backslash reaches Python as its own newline escape. Error output is dropped, so a
    // missing interpreter or module shows only as too few lines, which the caller's count of 103
    // catches.
    const char* command =
        "/usr/bin/python3 -c \"from rdkit import Chem\nt = Chem.GetPeriodicTable()\n"
        "print('\\n'.join(t.GetElementSymbol(z) for z in range(1, 104)))\" 2>/dev/null";
    // pclose as the deleter ends the command on every return path; unique_ptr does not call it
    // when popen returned null.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command, "r"), pclose);
    std::vector<std::string> symbols;
    if (!pipe)
        return symbols;
    // A symbol with its line break is far shorter than 32 bytes, so one fgets call reads one whole
    // line.
    char line[32];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::string symbol(line);
        while (!symbol.empty() && (symbol.back() == '\n' || symbol.back() == '\r'))
            symbol.pop_back();
        symbols.push_back(symbol);
    }
    return symbols;
}

TEST(PeriodicTableLayout, SymbolsEqualRdkitsPeriodicTable)
{
    const std::vector<std::string> reference = RdkitSymbols();
    // Must stop the test here, as the loop below indexes the list without a check; entry i belongs
    // to atomic number i + 1.
    ASSERT_EQ(reference.size(), 103u) << "python3-rdkit is needed";
    PeriodicTableModel model(Factory());
    for (int i = 0; i < kElementCount; ++i) {
        const Halcyne::Element* element = model.ElementOfButton(kFirstElementId + i);
        ASSERT_NE(element, nullptr) << i + 1;
        EXPECT_EQ(element->GetSymbol(), reference[static_cast<std::size_t>(i)]) << i + 1;
    }
}

// White is used below the threshold. A grey's weighted value is its own level, so 114 gets white
// text and 115 does not. A single full channel needs a weight above 114.75 / 255 = 0.45 to count
// as light: green reaches that, blue does not.
TEST(PeriodicTableLayout, SymbolTextIsWhiteOnDarkColours)
{
    const struct {
        Halcyne::Color color;
        bool white;
    } cases[] = {
        {{0, 0, 255}, true},     {{255, 255, 0}, false}, {{0, 0, 0}, true},
        {{255, 255, 255}, false}, {{50, 50, 50}, true},   {{0, 255, 0}, false},
        // The weighted value just under and just over 0.15 · 765 = 114.75.
        {{114, 114, 114}, true},  {{115, 115, 115}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UsesWhiteText(c.color), c.white) << int(c.color.GetR()) << "," << int(c.color.GetG()) << ","
                                                    << int(c.color.GetB());
}

// Records each call of the focus hook in order, null included, so that a test can count the
// reports as well as look at them.
class RecordingTable : public PeriodicTableModel {
public:
    using PeriodicTableModel::PeriodicTableModel;
    void OnFocusElementChanged(const Halcyne::Element* element) override { seen.push_back(element); }
    std::vector<const Halcyne::Element*> seen;
};

// The second 1006 reports nothing. The close button gives one null report, and 0 adds none because
// there was already no element in focus. With 1007 that makes three reports. The focused control
// is kept as an identifier, apart from the element.
TEST(PeriodicTableFocus, ReportsOnlyChangesAndNoElementForOtherControls)
{
    RecordingTable table(Factory());
    table.TrackFocus(1006);
    table.TrackFocus(1006);
    table.TrackFocus(kCloseButton);
    table.TrackFocus(0);
    table.TrackFocus(1007);
    ASSERT_EQ(table.seen.size(), 3u);
    EXPECT_EQ(table.seen[0]->GetAtomicNumber(), 6);
    EXPECT_EQ(table.seen[1], nullptr);
    EXPECT_EQ(table.seen[2]->GetAtomicNumber(), 7);
    EXPECT_EQ(table.GetFocusedControl(), 1007);
}

// The expected names come from the same factory as the picker's, so the test does not depend on
// their spelling. The title shows the focused element in brackets, except when it is the chosen
// one: after carbon is chosen with the focus still on it, the brackets go, and they return when
// the focus moves to nitrogen.
TEST(ChangeElementPicker, TitleNamesTheChoiceAndTheFocusedElement)
{
    ChangeElementModel picker(Factory());
    const std::string carbon = Factory()->FindElementByAtomicNumber(6)->GetName();
    const std::string nitrogen = Factory()->FindElementByAtomicNumber(7)->GetName();
    EXPECT_EQ(picker.GetTitle(), "Change Element");
    EXPECT_FALSE(picker.IsOkEnabled());

    picker.TrackFocus(1006);
    EXPECT_EQ(picker.GetTitle(), "Change Element (" + carbon + ")");
    picker.SelectElement(1006);
    EXPECT_TRUE(picker.IsOkEnabled());
    EXPECT_EQ(picker.GetTitle(), "Change Element To " + carbon);
    picker.TrackFocus(1007);
    EXPECT_EQ(picker.GetTitle(), "Change Element To " + carbon + " (" + nitrogen + ")");
    picker.TrackFocus(kCloseButton);
    EXPECT_EQ(picker.GetTitle(), "Change Element To " + carbon);

    // Selecting a button that stands for no element clears the earlier choice instead of keeping
    // it, and OK is disabled again. CancelChoice below does the same to a newly made choice.
    picker.SelectElement(kSecondButton);
    EXPECT_EQ(picker.GetChosenElement(), nullptr);
    EXPECT_FALSE(picker.IsOkEnabled());
    picker.SelectElement(1001);
    picker.CancelChoice();
    EXPECT_EQ(picker.GetChosenElement(), nullptr);
}

} // namespace

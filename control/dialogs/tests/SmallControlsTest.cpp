// The numeric edit (rounding, format, typed, pasted and outside text), the colour button's
// drawing and repainting (its picture is written under control_pictures/), and the font list.
#include "control/core/tests/TestApplication.h"
#include "control/dialogs/ColorButton.h"
#include "control/dialogs/FontNames.h"
#include "control/dialogs/NumericEdit.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace controltest;
using Halcyne::Color;

namespace {

// Widget tests derive from this so that TestApplication() runs before their bodies: Qt needs its
// application object before the first widget is built. The number format test calls free functions
// and does without it.
struct WidgetFixture : ::testing::Test {
    WidgetFixture() { TestApplication(); }
};

TEST(NumericFormat, RoundsHalfAwayFromZeroWhereThirtyTwoBitsHold)
{
    // With decimals above 0 the value is scaled, rounded and scaled back: 1.23456 at 4 decimals is
    // 12345.6, then 12346, then 1.2346. With 0 decimals the value stays as it is and the text
    // drops the fraction, so 2.7 remains 2.7 but reads "2". A null text means that the case checks
    // the rounding alone.
    const struct {
        double value;
        int decimals;
        double rounded;
        const char* text;
    } cases[] = {
        {0.0, 4, 0.0, "0.0000"},
        {1.23456, 4, 1.2346, "1.2346"},
        {-1.23456, 4, -1.2346, "-1.2346"},
        {2.7, 0, 2.7, "2"},
        {-2.7, 0, -2.7, "-2"},
        {3e9, 4, 3e9, "3000000000.0000"},
        {3e9, 0, 3e9, "3000000000"}, // not a wrapped 32-bit number
        {0.05, 1, 0.1, "0.1"},
        {1e300, 2, 1e300, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.value, c.decimals), c.rounded) << c.value;
        if (c.text) {
            EXPECT_EQ(FormatDecimals(c.rounded, c.decimals), c.text) << c.value;
        }
    }
    // NaN equals nothing, itself included, so it cannot stand in the table of expected values.
    EXPECT_TRUE(std::isnan(RoundToDecimals(std::nan(""), 2)));
}

TEST_F(WidgetFixture, EditShowsItsValueInItsFormat)
{
    CNumericEdit point(0.0, 4, true);
    EXPECT_EQ(point.text(), "0.0000");
    point.SetValue(1.23456);
    EXPECT_EQ(point.text(), "1.2346");
    EXPECT_DOUBLE_EQ(point.GetValue(), 1.2346);
    point.SetValue(3e9);
    EXPECT_EQ(point.GetValue(), 3e9);
    EXPECT_EQ(point.text(), "3000000000.0000");
    // NaN is refused: the edit keeps the 3e9 it held before.
    point.SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(point.GetValue(), 3e9);

    CNumericEdit size(0.0, 0, false);
    size.SetValue(2.7);
    EXPECT_EQ(size.text(), "2");
    // The new format starts from the shown 2, not from the 2.7 set earlier: the text becomes
    // "2.00", not "2.70".
    size.SetDecimals(2);
    EXPECT_EQ(size.GetDecimals(), 2);
    EXPECT_EQ(size.text(), "2.00");

    // The last argument does not allow negatives, yet a negative starting value turns the
    // permission on.
    CNumericEdit negative(-1.0, 0, false);
    EXPECT_TRUE(negative.IsNegativeAllowed());
}

TEST_F(WidgetFixture, OutsideTextIsReadAsANumber)
{
    CNumericEdit edit(1.0, 2, false);
    edit.SetWindowText("2.5");
    EXPECT_EQ(edit.GetValue(), 2.5);
    EXPECT_EQ(edit.text(), "2.50");
    // Text that is no number leaves the value and puts its formatted text back, whereas empty text
    // below counts as zero.
    edit.SetWindowText("abc");
    EXPECT_EQ(edit.GetValue(), 2.5);
    EXPECT_EQ(edit.text(), "2.50");
    edit.SetWindowText("");
    EXPECT_EQ(edit.GetValue(), 0.0);
    EXPECT_EQ(edit.text(), "0.00");
}

// Types the text one key at a time.
void Type(CNumericEdit& edit, const QString& text)
{
    for (const QChar c : text) {
        // The key code is 0, so the edit can judge a key by its text alone. sendEvent returns
        // after the edit has handled the key, so each character meets the text left by the one
        // before.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&edit, &press);
    }
}

TEST_F(WidgetFixture, TypedCharactersAreCheckedWhereTheyGo)
{
    // A character is judged against the text that would remain once the selection is replaced. In
    // "1.5" with ".5" selected, a typed point is accepted and gives "1."; with nothing selected
    // the same point would be the second one and is dropped.
    const struct {
        const char* before;
        int selectionStart;
        int selectionLength; // 0: the cursor at selectionStart
        const char* typed;
        const char* after;
    } cases[] = {
        {"1.5", 3, 0, ".", "1.5"},   // a second point
        {"15", 1, 0, "-", "15"},     // a minus not at the start
        {"15", 0, 0, "-", "-15"},    // a minus at the start
        {"-15", 0, 0, "-", "-15"},   // a second minus
        {"-15", 0, 1, "+", "+15"},   // the selected minus replaced by a plus
        {"1.5", 0, 3, ".", "."},     // the only point replaced by one
        {"1.5", 1, 2, ".", "1."},    // the same, the point and a digit selected
        {"15", 0, 0, "+", "+15"},    // plus at the start
        {"-15", 0, 0, "+", "-15"},   // plus before a minus
        {"15", 2, 0, "e", "15"},     // a letter
        {"15", 2, 0, "7", "157"},
    };
    for (const auto& c : cases) {
        CNumericEdit edit(0.0, 2, true);
        edit.setText(c.before);
        // Setting the cursor of a QLineEdit clears its selection, so a case sets one or the other.
        if (c.selectionLength > 0)
            edit.setSelection(c.selectionStart, c.selectionLength);
        else
            edit.setCursorPosition(c.selectionStart);
        Type(edit, c.typed);
        EXPECT_EQ(edit.text().toStdString(), c.after) << c.before << " + " << c.typed;
    }
    // Without decimals and negatives, the minus and the point are dropped one by one while the
    // digits still go in: "-1.5" becomes "15".
    CNumericEdit whole(0.0, 0, false);
    whole.setText("");
    Type(whole, "-1.5");
    EXPECT_EQ(whole.text(), "15");
    EXPECT_EQ(whole.GetValue(), 15.0);
}

TEST_F(WidgetFixture, PastingTakesOnlyANumber)
{
    // A paste is taken whole or not at all, unlike typing: "12a" does not leave "12" behind. The
    // accepted ".25" goes in at the cursor after the 7 and gives "7.25".
    const struct {
        const char* clipboard;
        const char* after;
    } cases[] = {
        {"12a", "7"},
        {"1.2.3", "7"}, // each point alone would pass; together they make no number
        {"", "7"},
        {".25", "7.25"},
    };
    for (const auto& c : cases) {
        CNumericEdit edit(0.0, 2, false);
        edit.setText("7");
        edit.setCursorPosition(1);
        QGuiApplication::clipboard()->setText(c.clipboard);
        edit.Paste();
        EXPECT_EQ(edit.text().toStdString(), c.after) << c.clipboard;
    }
    CNumericEdit keyed(0.0, 2, false);
    keyed.setText("");
    QGuiApplication::clipboard()->setText("3.5");
    // This takes the keyboard's way to the paste, where the loop above calls Paste directly.
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::sendEvent(&keyed, &paste);
    EXPECT_EQ(keyed.GetValue(), 3.5);
}

// Counts its paints.
class CountingColorButton : public CColorButton {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        CColorButton::paintEvent(event);
    }
};

// Handling one event may post another, such as a repaint after a show, so several passes are made.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST_F(WidgetFixture, ColorButtonShowsItsColourAndRepaintsOnlyOnChange)
{
    CountingColorButton button;
    EXPECT_TRUE(button.GetColor() == Color(0, 0, 0));
    button.resize(60, 24);
    button.SetColor(Color(200, 30, 40));
    button.show();
    Settle();

    // grab() draws the widget by way of paintEvent, so it raises the paint count too. The points
    // read below are the middle of the 60 by 24 button, its top left corner, and the face between
    // the edge and the colour.
    QImage raised = button.grab().toImage();
    QDir().mkpath("control_pictures");
    raised.save("control_pictures/colour_button.png");
    EXPECT_EQ(raised.pixelColor(30, 12), QColor(200, 30, 40));
    EXPECT_EQ(raised.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(raised.pixelColor(2, 12), button.palette().color(QPalette::Button));

    button.setDown(true);
    const QImage pressed = button.grab().toImage();
    EXPECT_NE(pressed.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(pressed.pixelColor(3, 12), button.palette().color(QPalette::Button));
    button.setDown(false);
    Settle();

    // The count restarts after Settle has delivered the repaint caused by setDown(false);
    // otherwise that paint would be taken for one caused by setting the same colour.
    button.paints = 0;
    button.SetColor(Color(200, 30, 40));
    Settle();
    EXPECT_EQ(button.paints, 0);
    button.SetColor(Color(10, 200, 40));
    Settle();
    // At least one, since the window system may ask for paints of its own.
    EXPECT_GE(button.paints, 1);
    EXPECT_TRUE(button.GetColor() == Color(10, 200, 40));
}

TEST_F(WidgetFixture, FontNamesAreGatheredOnceAndSorted)
{
    const std::vector<std::string>& names = GetFontNames();
    ASSERT_FALSE(names.empty());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // The machine running the tests must have this font installed.
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
    // Equal addresses show that a second call hands out the same list and does not build another.
    EXPECT_EQ(&GetFontNames(), &names);
    EXPECT_EQ(GetFontNames().size(), names.size());
}

} // namespace

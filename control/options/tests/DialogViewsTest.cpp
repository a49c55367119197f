// The windows of the options sheet, the ultra-quality warning, the properties dialog with its
// 3-D point dialog, and the About box, under Qt's offscreen platform: each opens showing its
// texts, and their buttons do what the models say.
#include "control/core/EnglishTexts.h"
#include "control/core/VeskControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/core/tests/TestCommands.h"
#include "control/dialogs/NumericEdit.h"
#include "control/options/AboutBox.h"
#include "control/options/LightDirectionCtrl.h"
#include "control/options/OptionsSheet.h"
#include "control/options/PropertiesDialog.h"
#include "control/options/UltraWarningDlg.h"
#include "control/settings/ProfileStore.h"
#include "datamodel/object/TreeRoot.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <optional>

using namespace controltest;

namespace {

// Drives the option, warning, property and About dialogs as a user would and checks what they show
// and change. Each test builds a dialog on the fixture's control and hands RunModal a step, which
// runs inside the dialog's own event loop, works the widgets and closes it. Controls are found by
// their numeric id, since their object names are "c" followed by that id; a wrong id or widget
// type gives null. Effects are then read from the undo history, the process-wide options, the
// profile and the messages the site recorded.
template <typename Widget = QWidget>
Widget* Control(const QWidget& parent, unsigned id)
{
    return parent.findChild<Widget*>(QStringLiteral("c%1").arg(id));
}

// Runs the dialog modally; the step acts once its loop runs and must close it (a safety
// timer closes it otherwise).
template <typename Dialog>
int RunModal(Dialog& dialog, const std::function<void()>& step)
{
    // A failed ASSERT inside the step returns from the step alone, so the dialog stays open until
    // the safety timer rejects it. Both timers have the dialog as context, so Qt drops a pending
    // one when the dialog is destroyed.
    QTimer::singleShot(0, &dialog, step);
    QTimer::singleShot(5000, &dialog, [&] { dialog.reject(); });
    return dialog.DoModal();
}

// Member order matters: the application comes first because Qt widgets need one, and the site is
// declared before the control so that it is destroyed after it.
struct ViewFixture : ::testing::Test {
    ViewFixture()
    {
        control.SetSite(&site);
        AddChainMolecule(control.GetDoc(), 3);
    }
    // The options are static and outlast a test, so they are reset here; otherwise a tolerance
    // applied by one test, such as 6, would reach the next.
    ~ViewFixture() override
    {
        control.SetSite(nullptr);
        ViewerSettings().ApplyDefaults();
        ProcessOptions::SetPickingTolerance(4);
    }
    // Tests take this before and after an action; the difference shows how many entries the action
    // added to the undo list.
    int HistoryCount() { return control.GetViewerDocument().GetUndoList().GetCount(); }

    QApplication& application = TestApplication();
    TemporarySettings temporary;
    CProfileStore profile{"Quorvane", "Zandoria Viewer Vesk Control 5.0"};
    RecordingSite site;
    CqvxVeskCtrl control;
};

TEST_F(ViewFixture, OptionsSheetOpensWithItsPagesAndRefusesBadValuesAtOk)
{
    // Set before the window is built, so that the General page opens with the track ball button
    // checked. The end of the test puts 0 back.
    ProcessOptions::SetRotateMode(1);
    OptionsSheetWindow window(&control, &profile);
    COptionsSheet& sheet = window.Sheet();
    const int before = HistoryCount();
    const int result = RunModal(sheet, [&] {
        auto* tabs = sheet.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        EXPECT_EQ(titles, (QStringList{"Graphics", "Stereo", "General", "Lighting", "Import", "Display styles"}));
        ASSERT_NE(sheet.GetRestoreButton(), nullptr);
        EXPECT_EQ(sheet.GetRestoreButton()->text(), "Restore defaults");
        // Either quality button will do here, as the check is only that the page opened with a
        // choice made.
        EXPECT_TRUE(Control<QRadioButton>(window.Page(0), 272)->isChecked() ||
                    Control<QRadioButton>(window.Page(0), 271)->isChecked());
        EXPECT_FALSE(sheet.GetApplyButton()->isEnabled()) << "opening changes nothing";

        const struct {
            int page;
            unsigned control;
            const char* text;
        } shown[] = {{0, 274, "Ultra high"}, {1, 300, "Crossed viewing"}, {2, 264, "Disable graphics hardware acceleration"},
                     {3, 1245, "Light 1"}, {4, 279, "Convert 2-D molecules to 3-D"}, {5, 0, nullptr}};
        // The last page has no control to compare, so its null text limits the check to activating
        // it.
        for (const auto& c : shown) {
            EXPECT_TRUE(sheet.SetActivePage(c.page)) << c.page;
            if (c.text) {
                EXPECT_EQ(Control<QAbstractButton>(window.Page(c.page), c.control)->text(), c.text);
            }
        }
        EXPECT_FALSE(sheet.GetApplyButton()->isEnabled()) << "viewing every page changes nothing";
        sheet.SetActivePage(2);
        EXPECT_TRUE(Control<QRadioButton>(window.Page(2), 263)->isChecked()) << "track ball";
        auto* tolerance = Control<QLineEdit>(window.Page(2), 262);
        tolerance->setText("21");
        // QLineEdit::setText does not emit textEdited, which Qt keeps for typing, so the test
        // emits it to stand for a user's edit.
        emit tolerance->textEdited("21");
        EXPECT_TRUE(sheet.GetApplyButton()->isEnabled());
        // 21 is just above the range of 1 to 20. The same bad value must block both ways out,
        // changing page and OK, and leave the history as it was.
        EXPECT_FALSE(sheet.SetActivePage(0)) << "leaving the page checks it";
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible()) << "OK keeps the sheet open";
        EXPECT_EQ(site.messages.back(), "Please enter an integer between 1 and 20.");
        EXPECT_EQ(HistoryCount(), before);
        tolerance->setText("6");
        emit tolerance->textEdited("6");
        sheet.GetApplyButton()->click();
        EXPECT_EQ(sheet.GetCancelButton()->text(), "Close");
        // The valid 6 is applied by the button while the sheet stays open, so the two new entries
        // come from Apply and not from the OK that follows.
        EXPECT_EQ(HistoryCount(), before + 2) << "the graphics and the stereo page each run the options command";
        sheet.accept();
    });
    EXPECT_EQ(result, kIdOk);
    // The value must arrive in both places: the running process and the stored profile.
    EXPECT_EQ(ProcessOptions::GetPickingTolerance(), 6);
    EXPECT_EQ(profile.GetProfileInt("Settings", "Picking Tolerance", -1), 6);
    ProcessOptions::SetRotateMode(0);
}

TEST_F(ViewFixture, AllStylesOffKeepsTheSheetOpenOnTheStylesPage)
{
    OptionsSheetWindow window(&control, &profile);
    COptionsSheet& sheet = window.Sheet();
    RunModal(sheet, [&] {
        sheet.SetActivePage(5);
        for (const unsigned id : {1234u, 1232u, 1233u}) {
            auto* list = Control<QComboBox>(window.Page(5), id);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->itemText(0), "Off");
            // QComboBox emits activated only for a user's choice, so it is emitted by hand; index
            // 0 is the "Off" entry checked above.
            emit list->activated(0);
        }
        EXPECT_EQ(Control<QComboBox>(window.Page(5), 1234)->count(), 6);
        EXPECT_EQ(Control<QComboBox>(window.Page(5), 1232)->itemText(1), "Ca Wire");
        EXPECT_EQ(Control<QComboBox>(window.Page(5), 1233)->itemText(6), "TubeRings");
        // Leaves the styles page first. Index 5 after the refused OK then proves that the sheet
        // went back to that page by itself.
        sheet.SetActivePage(0);
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.GetActiveIndex(), 5);
        EXPECT_EQ(site.messages.back(), EnglishText("options.allStylesOff"));
        // The refused OK left the sheet open, so the step has to close it or it would wait for the
        // safety timer.
        sheet.reject();
    });
}

TEST_F(ViewFixture, RestoreDefaultsShowsTheDefaultsAndDisablesItself)
{
    OptionsSheetWindow window(&control, &profile);
    // Both values differ from the defaults and are set before the pages are shown, so the later
    // change from 11 to 2 and from box to lasso can come only from the restore button.
    window.Record().m_pickingTolerance = 11;
    window.Record().m_selectMode = 0;
    COptionsSheet& sheet = window.Sheet();
    RunModal(sheet, [&] {
        sheet.SetActivePage(2);
        EXPECT_EQ(Control<QLineEdit>(window.Page(2), 262)->text(), "11");
        EXPECT_TRUE(Control<QRadioButton>(window.Page(2), 266)->isChecked()) << "box";
        sheet.GetRestoreButton()->click();
        EXPECT_EQ(Control<QLineEdit>(window.Page(2), 262)->text(), "2");
        EXPECT_TRUE(Control<QRadioButton>(window.Page(2), 261)->isChecked()) << "lasso";
        EXPECT_FALSE(sheet.GetRestoreButton()->isEnabled());
        EXPECT_TRUE(sheet.GetApplyButton()->isEnabled());
        Control<QRadioButton>(window.Page(2), 263)->click();
        EXPECT_TRUE(sheet.GetRestoreButton()->isEnabled()) << "an edit enables it again";
        sheet.reject();
    });
    // The record held 0 for this option from the start, yet the process still has 1: rejecting the
    // sheet does not write the record out.
    EXPECT_EQ(ProcessOptions::GetSelectMode(), 1) << "Cancel before any apply changes nothing";
}

TEST_F(ViewFixture, LightingPageShowsLightOneAndItsDirections)
{
    OptionsSheetWindow window(&control, &profile);
    COptionsSheet& sheet = window.Sheet();
    RunModal(sheet, [&] {
        sheet.SetActivePage(3);
        COptionsPage& page = window.Page(3);
        EXPECT_EQ(Control<QCheckBox>(page, 1245)->text(), "Light 1");
        EXPECT_TRUE(Control<QCheckBox>(page, 1245)->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(page, 1246)->isVisible());
        EXPECT_TRUE(Control(page, 1025)->isVisible());
        // The cast gives null if the control is of another class, and the assert stops the step
        // before it is used.
        auto* direction = dynamic_cast<CLightDirectionCtrl*>(page.FindControl(1244));
        ASSERT_NE(direction, nullptr);
        EXPECT_TRUE(direction->GetLightEnabled(0));
        // The box starts checked, so one click turns the light off. "Light 1" on the page is index
        // 0 in the direction control.
        Control<QCheckBox>(page, 1245)->click();
        EXPECT_FALSE(direction->GetLightEnabled(0));
        emit direction->lightMoved(0);
        // Lets events still waiting in the queue be handled before the button is checked.
        QApplication::processEvents();
        EXPECT_TRUE(sheet.GetApplyButton()->isEnabled());
        sheet.reject();
    });
}

TEST_F(ViewFixture, UltraWarningReadsItsBoxOnlyOnYes)
{
    // The second case is the telling one: the box is ticked but No is pressed, so the value must
    // stay 0. The other two show that Yes passes on either state of the box.
    const struct {
        bool tick;
        bool yes;
        int result;
        int dontShow;
    } cases[] = {{true, true, kIdOk, 1}, {true, false, kIdCancel, 0}, {false, true, kIdOk, 0}};
    for (const auto& c : cases) {
        CUltraWarningDlg dialog;
        dialog.m_message = EnglishText("ultra.options");
        const int result = RunModal(dialog, [&] {
            EXPECT_EQ(dialog.GetMessageLabel()->text().toStdString(), EnglishText("ultra.options"));
            EXPECT_EQ(dialog.GetCheckBox()->text(), "Do not show this message again");
            EXPECT_EQ(Control<QPushButton>(dialog, 1)->text(), "Yes");
            EXPECT_EQ(Control<QPushButton>(dialog, 2)->text(), "No");
            dialog.GetCheckBox()->setChecked(c.tick);
            // Ids 1 and 2 are the Yes and No buttons, and clicking them goes through the button
            // box's accepted and rejected signals.
            Control<QPushButton>(dialog, c.yes ? 1 : 2)->click();
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialog.m_dontShowAgain, c.dontShow);
    }
}

TEST_F(ViewFixture, PropertiesDialogShowsReadOnlyGreyValuesAndOkRunsNothing)
{
    auto* atom = static_cast<Halcyne::Object*>(control.GetDoc().GetTreeRoot()->GetChild(0)->GetChild(0));
    EXPECT_EQ(FindPropertiesObject(*control.GetDoc().GetTreeRoot()), nullptr) << "nothing selected";
    // The argument is not the new state: after SetSelect(false) the atom is selected, as the next
    // check shows.
    atom->SetSelect(false);
    ASSERT_EQ(FindPropertiesObject(*control.GetDoc().GetTreeRoot()), atom);
    auto* other = static_cast<Halcyne::Object*>(control.GetDoc().GetTreeRoot()->GetChild(0)->GetChild(1));
    other->SetSelect(false);
    EXPECT_EQ(FindPropertiesObject(*control.GetDoc().GetTreeRoot()), nullptr) << "two selected: disabled";
    // Back to a single selected atom, the state in which the dialog has an object to show.
    other->UnSelect(false);

    const int before = HistoryCount();
    CPropertiesDialog dialog(*atom, control);
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle().toStdString(), atom->GetCommonName() + " Properties");
        CPropertyGrid* grid = dialog.GetGrid();
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Property");
        EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Value");
        ASSERT_EQ(grid->rowCount(), static_cast<int>(dialog.GetModel().GetRows().size()));
        // Column 0 holds the property name and column 1 its value, so each row can be checked
        // against the object by the name it shows.
        for (int r = 0; r < grid->rowCount(); ++r) {
            const QTableWidgetItem* value = grid->item(r, 1);
            EXPECT_FALSE(value->flags() & Qt::ItemIsEditable) << r;
            EXPECT_EQ(value->background().color(), QColor(230, 230, 230)) << r;
            EXPECT_EQ(value->text().toStdString(), atom->GetPropertyAsString(grid->item(r, 0)->text().toStdString()));
        }
        Control<QPushButton>(dialog, 1)->click();
    });
    EXPECT_EQ(result, kIdOk);
    // With every row read-only, the apply step collects no names and so runs no command.
    EXPECT_EQ(HistoryCount(), before);
}

TEST_F(ViewFixture, EditableColourAndPointCellsTakeOnlyOkAndApplyAsOneCommand)
{
    auto* atom = static_cast<Halcyne::Object*>(control.GetDoc().GetTreeRoot()->GetChild(0)->GetChild(0));
    CPropertiesDialog dialog(*atom, control);
    const int before = HistoryCount();
    RunModal(dialog, [&] {
        CPropertyGrid* grid = dialog.GetGrid();
        const auto rowOf = [&](const char* name) {
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->item(r, 0)->text() == name)
                    return r;
            // No such row; callers assert that the result is at least 0 before using it.
            return -1;
        };
        const int colorRow = rowOf("Color");
        ASSERT_GE(colorRow, 0);
        // Hands a mouse release straight to the cell's delegate, with no real pointer. The point
        // is relative to the cell's top left corner. Taking the base class matters, since
        // editorEvent is public in QAbstractItemDelegate but protected in QStyledItemDelegate.
        const auto click = [&](QAbstractItemDelegate& cell, int row, QPoint at) {
            const QModelIndex index = grid->model()->index(row, 1);
            QStyleOptionViewItem option;
            option.rect = grid->visualRect(index);
            QMouseEvent release(QEvent::MouseButtonRelease, option.rect.topLeft() + at,
                                grid->viewport()->mapToGlobal(option.rect.topLeft() + at), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            cell.editorEvent(&release, grid->model(), option, index);
        };
        const QPoint swatch(8, grid->visualRect(grid->model()->index(colorRow, 1)).height() / 2);
        int opened = 0;
        // Stands for the user's answer in the colour chooser: empty means Cancel. The chooser
        // captures it by reference, so setting it later changes what the next click returns.
        std::optional<Halcyne::Color> answer;
        dialog.GetColorBox().SetChooser([&](const Halcyne::Color&) {
            ++opened;
            return answer;
        });
        click(dialog.GetColorBox(), colorRow, swatch);
        EXPECT_EQ(opened, 0) << "the read-only cell opens nothing";

        // This is a copy, so clearing readOnly has no effect on the grid until SetCell writes the
        // cell back.
        GridCell editable = grid->GetCell(colorRow);
        editable.readOnly = false;
        grid->SetCell(colorRow, editable);
        click(dialog.GetColorBox(), colorRow, swatch);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(grid->GetCell(colorRow).text, editable.text) << "Cancel keeps the text";
        // From here the chooser answers red, which the cell must hold both as the text "255 0 0"
        // and as a colour.
        answer = Halcyne::Color(255, 0, 0);
        click(dialog.GetColorBox(), colorRow, swatch);
        EXPECT_EQ(grid->GetCell(colorRow).text, "255 0 0");
        EXPECT_EQ(grid->GetCell(colorRow).color, Halcyne::Color(255, 0, 0));

        EXPECT_TRUE(dialog.ApplyChanges());
        EXPECT_EQ(atom->GetPropertyAsString("Color"), "255 0 0");
        // Only the colour row is editable and differs from the object, so the apply step sends one
        // name and adds one history entry.
        EXPECT_EQ(HistoryCount(), before + 1);
        EXPECT_TRUE(grid->GetCell(colorRow).readOnly) << "filled again, read-only";
        dialog.reject();
    });
}

TEST_F(ViewFixture, PointDialogShowsAndReturnsFourDecimals)
{
    CPoint3dDialog dialog(Halcyne::Point3d(1, 2.5, -3));
    // Accepted without an edit, so the result text shows that formatting and reading back keep 1,
    // 2.5 and -3 at four decimals.
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetEdit(0)->text(), "1.0000");
        EXPECT_EQ(dialog.GetEdit(1)->text(), "2.5000");
        EXPECT_EQ(dialog.GetEdit(2)->text(), "-3.0000");
        dialog.accept();
    });
    EXPECT_EQ(result, kIdOk);
    EXPECT_EQ(dialog.GetResultText(), "1.0000 2.5000 -3.0000");
}

TEST_F(ViewFixture, AboutBoxShowsItsTextsAndTheGestureOpensTheCredits)
{
    CAboutDlg about;
    about.m_versionText = std::string(EnglishText("about.version"));
    about.m_dateText = AboutDateText();
    int credits = 0;
    // Replaces the opener with a counter, so the gesture can be checked without a second modal
    // dialog.
    about.SetCreditsOpener([&] { ++credits; });
    // The button is the one going down, while held is the full set of buttons down at that moment.
    // The event goes directly to the About box, so points are in its coordinates even when they
    // lie over a child.
    const auto press = [&](Qt::MouseButton button, QPoint at, Qt::MouseButtons held, Qt::KeyboardModifiers keys) {
        QMouseEvent event(QEvent::MouseButtonPress, at, about.mapToGlobal(at), button, held, keys);
        QApplication::sendEvent(&about, &event);
    };
    RunModal(about, [&] {
        EXPECT_EQ(about.findChild<QLabel*>("static305")->text(), "Zandoria Viewer Vesk Control 5.0");
        EXPECT_EQ(about.findChild<QLabel*>("static306")->text(), "Jun 20 2002   12:08:11");
        EXPECT_TRUE(about.findChild<QLabel*>("static307")->text().isEmpty());
        const auto both = Qt::ControlModifier | Qt::ShiftModifier;
        // The presses that follow each lack one condition of the gesture: left button held, Shift,
        // then the place. The last has all of them, and the count goes from 0 to 1 only there.
        press(Qt::RightButton, {50, 50}, Qt::RightButton, both);
        EXPECT_EQ(credits, 0) << "left button not held";
        const QLabel* version = about.findChild<QLabel*>("static305");
        press(Qt::LeftButton, version->geometry().center(), Qt::LeftButton, Qt::NoModifier);
        EXPECT_FALSE(about.GetGesture().IsLeftHeld()) << "a press on a child control is not the gesture's";
        // This press is on the box itself, so the left button counts as held for the right presses
        // below.
        press(Qt::LeftButton, {10, 10}, Qt::LeftButton, Qt::NoModifier);
        press(Qt::RightButton, {50, 50}, Qt::LeftButton | Qt::RightButton, Qt::ControlModifier);
        EXPECT_EQ(credits, 0) << "Shift missing";
        press(Qt::RightButton, {80, 50}, Qt::LeftButton | Qt::RightButton, both);
        EXPECT_EQ(credits, 0) << "outside the square";
        press(Qt::RightButton, {50, 50}, Qt::LeftButton | Qt::RightButton, both);
        EXPECT_EQ(credits, 1);
        about.accept();
    });
    CCreditsDialog creditsDialog;
    const int result = RunModal(creditsDialog, [&] {
        EXPECT_FALSE(creditsDialog.findChild<QLabel*>("credits")->text().isEmpty());
        // The helper sends to the About box, so the credits must stay open after this press. The
        // event built next is the one addressed to them.
        press(Qt::LeftButton, {5, 5}, Qt::LeftButton, Qt::NoModifier); // goes to the About box, not here
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(20, 20), creditsDialog.mapToGlobal(QPointF(20, 20)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&creditsDialog, &click);
    });
    // OK tells the click apart from the safety timer, which would have rejected the dialog.
    EXPECT_EQ(result, kIdOk) << "a left click closes the credits";
}

} // namespace

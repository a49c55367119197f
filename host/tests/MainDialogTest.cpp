// The main window at start, the language switch and its setting, keys, and the private folder.
#include "HostTestSupport.h"

#include "host/app/LanguageSetting.h"
#include "host/app/StructureChoiceDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace Lodrix;
using namespace LodrixTest;
namespace fs = std::filesystem;

// Drives the main window through its accessors and compares what the user would see with literal
// texts, in both languages. The language setting is stored outside the window and outlives it, so
// the fixture clears it before each of its tests; otherwise a test that ends in English would
// change how the next window starts. A window made by MakeWindow comes with a record of the
// messages it raised, which the tests read instead of facing a real message box. The structure
// choice dialog is tested at the end without the fixture, since its language is passed to the
// constructor.
class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ClearLanguageSetting(); }
};

TEST_F(MainDialogTest, StartsInChineseWithDefaults)
{
    ScriptedWindow w = MakeWindow();
    // The checks below are meaningful only for a window that finished its set-up, so the test
    // stops here otherwise.
    ASSERT_TRUE(w.window->IsReady());
    EXPECT_EQ(w.window->CurrentLanguage(), Language::Chinese);
    EXPECT_EQ(Utf8(w.window->windowTitle()), "Lodrix v1.3.0");
    EXPECT_EQ(Utf8(w.window->CellGroup()->title()), "晶胞参数");
    EXPECT_EQ(Utf8(w.window->StatusPane()->text()), "请选择输入文件");
    EXPECT_EQ(Utf8(w.window->Menu(MenuPopup::File)->title()), "文件(&F)");
    EXPECT_EQ(Utf8(w.window->Action(MainCommand::SwitchLanguage)->text()), "&English");
    // Edits 0 to 2 hold the cell lengths and 3 to 5 the angles, so the starting cell is a unit
    // cube.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Utf8(w.window->CellEdit(i)->text()), i < 3 ? "1.0" : "90.0");
    // No structure yet.
    for (MainCommand c : {MainCommand::SaveAs, MainCommand::CartesianToFractional, MainCommand::FractionalToCartesian,
                          MainCommand::PileUp, MainCommand::SymmetryOperations, MainCommand::CentreToOrigin,
                          MainCommand::PointGroup})
        EXPECT_FALSE(w.window->Action(c)->isEnabled());
    // Space group information needs no structure, unlike the commands above.
    EXPECT_TRUE(w.window->Action(MainCommand::SpaceGroupInformation)->isEnabled());
    EXPECT_TRUE(w.record->messages.empty());
}

TEST_F(MainDialogTest, SwitchesToEnglishAndKeepsTheChoiceForTheNextStart)
{
    {
        // The inner block destroys this window before the next is made, so the language can reach
        // the second one only through the stored setting.
        ScriptedWindow w = MakeWindow();
        w.window->Action(MainCommand::SwitchLanguage)->trigger();
        EXPECT_EQ(w.window->CurrentLanguage(), Language::English);
        EXPECT_EQ(Utf8(w.window->windowTitle()), "Lodrix v1.3.0");
        EXPECT_EQ(Utf8(w.window->CellGroup()->title()), "Cell Parameters");
        EXPECT_EQ(Utf8(w.window->StatusPane()->text()), "Please select an input file");
        EXPECT_EQ(Utf8(w.window->Menu(MenuPopup::Help)->title()), "&Help");
        EXPECT_EQ(Utf8(w.window->Action(MainCommand::SwitchLanguage)->text()), "中文(&C)");
        EXPECT_EQ(Utf8(w.window->Action(MainCommand::PileUp)->toolTip()), "Pile up");
    }
    EXPECT_EQ(LoadLanguageSetting(), Language::English);
    {
        ScriptedWindow w = MakeWindow();
        EXPECT_EQ(w.window->CurrentLanguage(), Language::English);
        EXPECT_EQ(Utf8(w.window->CellGroup()->title()), "Cell Parameters");
        EXPECT_EQ(Utf8(w.window->Action(MainCommand::ImportFractional)->text()), "Import F&ractional Coordinates...");
        // Calling the method directly must have the same effect as triggering the menu action
        // above, including the new tooltips and the stored setting.
        w.window->SwitchLanguage();
        EXPECT_EQ(Utf8(w.window->Action(MainCommand::PileUp)->toolTip()), "堆积晶胞");
    }
    EXPECT_EQ(LoadLanguageSetting(), Language::Chinese);
}

TEST_F(MainDialogTest, SwitchingTwiceReturnsToTheSameTexts)
{
    ScriptedWindow w = MakeWindow();
    // The title is taken from the window itself, so this checks that two switches restore it,
    // whatever its wording.
    const QString menu = w.window->Menu(MenuPopup::File)->title();
    w.window->SwitchLanguage();
    w.window->SwitchLanguage();
    EXPECT_EQ(w.window->Menu(MenuPopup::File)->title(), menu);
    EXPECT_EQ(Utf8(w.window->windowTitle()), "Lodrix v1.3.0");
    EXPECT_EQ(LoadLanguageSetting(), Language::Chinese);
}

TEST_F(MainDialogTest, StoredSettingIsZeroOrOne)
{
    StoreLanguageSetting(Language::English);
    // The path lies under the private root, which keeps the user's own settings out of the tests.
    const fs::path file = PrivateTempRoot() / "config" / "Lodrix" / "Lodrix.conf";
    // The file is read straight after the store, so the value must be on disk by the time the call
    // returns. English is 1 and Chinese 0.
    EXPECT_NE(ReadFile(file).find("Language=1"), std::string::npos);
    StoreLanguageSetting(Language::Chinese);
    EXPECT_NE(ReadFile(file).find("Language=0"), std::string::npos);
}

TEST_F(MainDialogTest, ToolbarButtonsInOrderWithTooltips)
{
    ScriptedWindow w = MakeWindow();
    const QList<QAction*> actions = w.window->ToolBar()->actions();
    // The count includes separators: index 3 is one, so the first group is actions 0 to 2.
    ASSERT_EQ(actions.size(), 14);
    // This compares pointers: the toolbar must hold the very QAction that Action returns, so that
    // enabling it or changing its text shows on the button too.
    EXPECT_EQ(actions[0], w.window->Action(MainCommand::ImportCartesian));
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[13], w.window->Action(MainCommand::About));
    EXPECT_EQ(Utf8(actions[0]->toolTip()), "导入直角坐标");
    EXPECT_EQ(w.window->ToolBar()->iconSize(), QSize(48, 48));
}

TEST_F(MainDialogTest, EnterAndEscapeDoNotClose)
{
    ScriptedWindow w = MakeWindow();
    w.window->show();
    // Keys are sent once the window is on screen, as they would be in use.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    QLineEdit* edit = w.window->CellEdit(0);
    edit->setFocus();
    // By default a QDialog closes on Escape and lets Enter press its default button, so typing in
    // a cell field could end the program. Both Enter keys are tried because Qt gives the main one
    // and the keypad one different codes.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    QTest::keyClick(edit, Qt::Key_Escape);
    // Escape goes to the window as well, in case the edit handled the first one itself.
    QTest::keyClick(w.window.get(), Qt::Key_Escape);
    // Lets a queued close take effect before visibility is checked.
    QApplication::processEvents();
    EXPECT_TRUE(w.window->isVisible());
}

TEST_F(MainDialogTest, BadCellTextIsRefusedWithAMessage)
{
    ScriptedWindow w = MakeWindow();
    // In turn: no number, nothing at all, a value beyond the range of double, a parsable but
    // non-finite value, and a decimal comma. The other five edits keep their valid defaults, so
    // the refusal comes from edit 4.
    for (const char* bad : {"abc", "", "1e999", "nan", "2,5"}) {
        w.window->CellEdit(4)->setText(bad);
        EXPECT_FALSE(w.window->CellFromEdits()) << bad;
    }
    ASSERT_FALSE(w.record->messages.empty());
    EXPECT_EQ(w.record->messages.back(), "请输入一个数字。");
    // Spaces around a number are accepted. Edit 4 is the second angle, so the value arrives as
    // beta.
    w.window->CellEdit(4)->setText(" 104.5 ");
    const std::optional<UnitCell> cell = w.window->CellFromEdits();
    ASSERT_TRUE(cell);
    EXPECT_DOUBLE_EQ(cell->beta, 104.5);
}

TEST_F(MainDialogTest, PrivateFolderIsOwnerOnlyAndGoesWithTheWindow)
{
    // Declared outside the block because the path is needed after the window has gone.
    std::string folder;
    {
        ScriptedWindow w = MakeWindow();
        folder = w.window->WorkFolder();
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        // The mask drops the file type bits and leaves the permissions: 0700 gives the owner full
        // access and others none.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(fs::path(folder).parent_path(), PrivateTempRoot() / "tmp");
        EXPECT_EQ(fs::path(w.window->WorkFileName()).filename(), "~lodrix.tmp");
        const std::string temp = w.window->MakeTempName();
        EXPECT_EQ(fs::path(temp).parent_path(), fs::path(folder));
        EXPECT_EQ(fs::path(temp).filename().string().substr(0, 3), "~ex");
        // MakeTempName creates the file as well as naming it, which reserves the name.
        EXPECT_TRUE(fs::exists(temp));
    }
    // Destroying the window removes the folder along with the temporary file still inside it.
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(MainDialogTest, ExitClosesTheWindow)
{
    ScriptedWindow w = MakeWindow();
    w.window->show();
    w.window->Action(MainCommand::Exit)->trigger();
    EXPECT_FALSE(w.window->isVisible());
}

TEST(StructureChoiceDialog, ThreeItemsFirstSelected)
{
    StructureChoiceDialog english(3, Language::English);
    EXPECT_EQ(Utf8(english.windowTitle()), "Please select a structure");
    EXPECT_EQ(Utf8(english.Question()->text()), "This file contains 3 structures.\nPlease select one: ");
    EXPECT_EQ(Utf8(english.OkButton()->text()), "OK");
    ASSERT_EQ(english.Structures()->count(), 3);
    // Labels count from 1 and ChosenIndex from 0, so item 2 reads "No. 3" and the preselected
    // first item gives 0.
    EXPECT_EQ(Utf8(english.Structures()->itemText(2)), "No. 3");
    EXPECT_EQ(english.ChosenIndex(), 0);

    StructureChoiceDialog chinese(2, Language::Chinese);
    EXPECT_EQ(Utf8(chinese.windowTitle()), "请选择一种结构");
    EXPECT_EQ(Utf8(chinese.Question()->text()), "该文件包含有2个结构。\n请选择其中一个：");
    EXPECT_EQ(Utf8(chinese.OkButton()->text()), "确定");
    EXPECT_EQ(Utf8(chinese.Structures()->itemText(0)), "第1个");

    // A CIF's blocks are named beside their numbers.
    StructureChoiceDialog blocks(2, Language::English, nullptr, {"quartz", "calcite"});
    EXPECT_EQ(Utf8(blocks.Structures()->itemText(0)), "No. 1  quartz");
    EXPECT_EQ(Utf8(blocks.Structures()->itemText(1)), "No. 2  calcite");
}

TEST(StructureChoiceDialog, OkGivesTheSelection)
{
    StructureChoiceDialog dialog(3, Language::English);
    // The dialog is shown rather than run with exec, which would block before the click could be
    // sent.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.Structures()->setCurrentIndex(1);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenIndex(), 1);
}

TEST(StructureChoiceDialog, EscapeGivesNoChoice)
{
    StructureChoiceDialog dialog(2, Language::English);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // A caller must look at the result before ChosenIndex, because an item is selected from the
    // start, even if the user never chose.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace

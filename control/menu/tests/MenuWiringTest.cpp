// The menu commands that reach other members of the control: the clipboard, the hand-over,
// the view, monitors and surfaces, and the dialogs (label dialog, style sheet, ultra warning,
// options sheet, properties, About box), and the dispatch members wired beside them.
#include "commands/SelectionCommands.h"
#include "control/commands/Clipboard.h"
#include "control/core/VeskControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/dispatch/DispatchTable.h"
#include "control/dispatch/SelectionMembers.h"
#include "control/menu/ContextMenu.h"
#include "control/menu/MenuSeams.h"
#include "control/options/AboutBox.h"
#include "control/options/OptionsSheet.h"
#include "control/options/PropertiesDialog.h"
#include "control/options/UltraWarningDlg.h"
#include "control/settings/ViewerSettings.h"
#include "control/styles/LabelDialog.h"
#include "control/styles/PeriodicTable.h"
#include "control/styles/StylePages.h"
#include "control/transfer/PasteBlock.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/tests/RealisticDocument.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <functional>
#include <string>

using namespace controltest;

namespace {

// Runs the action; every modal window it opens is answered by the step (by default closed as
// Cancel). True when a window of the class was among them.
template <typename Dialog>
bool OpensModal(const std::function<void()>& action, const std::function<void(Dialog&)>& step = nullptr)
{
    bool seen = false;
    // A modal window runs its own event loop inside the action, so nothing after the action's call
    // could answer it. The timer keeps firing in that inner loop and answers from there.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        auto* dialog = dynamic_cast<Dialog*>(modal);
        // Once true it stays true, even when windows of other classes follow.
        seen = seen || dialog != nullptr;
        if (dialog != nullptr && step) {
            // The step has to close the window itself. While it stays open the step is called
            // again at each tick and the action does not return.
            step(*dialog);
        } else if (auto* other = qobject_cast<QDialog*>(modal)) {
            // Also reached for a window of the wanted class when no step was given, which is what
            // makes Cancel the default answer.
            other->reject();
        }
    });
    // Started before the action because the action may block until a window is answered.
    timer.start();
    action();
    return seen;
}

// The application is the first member, so it exists before the control, which is a widget, is
// built. The history is reset after the chain is added, as the tests should start without an entry
// for it.
struct WiringFixture : ::testing::Test {
    WiringFixture()
    {
        control.SetSite(&site);
        Halcyne::realistic::AddProteinChain(control.GetDoc().GetTreeRoot(), 3);
        control.GetViewerDocument().ResetHistory();
    }
    // The warning option and the seams are process-wide and would otherwise carry over to the next
    // test.
    ~WiringFixture() override
    {
        control.SetSite(nullptr);
        ProcessOptions::SetShowUltraWarning(1);
        GetControlMenuSeams() = ControlMenuMembers();
    }
    Halcyne::TreeRoot& Root() { return *control.GetDoc().GetTreeRoot(); }
    bool Enabled(int id) { return GetMenuItemState(control, id).enabled; }
    // Selects the first atoms in tree order through a command, as the control itself does. The
    // loop ends by the count alone, so the document must hold at least that many atoms.
    void SelectAtoms(int count)
    {
        Halcyne::OrdCollection atoms;
        Halcyne::DescendentIterator it(&Root(), Halcyne::Atom::classType, false);
        while (atoms.GetSize() < count)
            atoms.Add(it.GetNext());
        CmdSelect select(atoms, 0, 0);
        control.Execute(select, 0, 1);
    }

    QApplication& application = TestApplication();
    TemporarySettings settings;
    RecordingSite site;
    CqvxVeskCtrl control;
};

TEST_F(WiringFixture, ClipboardItemsReachTheClipboardMembers)
{
    // The clipboard is shared beyond this test, so the first check would depend on leftovers
    // without this.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Enabled(57637)) << "nothing to paste";
    RunMenuCommand(control, 57634);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(
        QString::fromStdString(ClipboardFormatMime(ClipboardFormat::ViewerData))));
    EXPECT_TRUE(Enabled(57637));
    // Counted before the paste, so the cut further down can be shown to remove just the pasted
    // copy.
    const int children = Root().GetNumChildren();
    RunMenuCommand(control, 57637);
    EXPECT_EQ(Root().GetNumChildren(), children + 1);
    RunMenuCommand(control, 57635); // the pasted copy is the selection: copied, then deleted
    EXPECT_EQ(Root().GetNumChildren(), children);
    // The cut filled the clipboard again before deleting, so pasting stays possible.
    EXPECT_TRUE(Enabled(57637));
}

TEST_F(WiringFixture, HandOverCopiesAndFitToViewUndoesAZoom)
{
    QGuiApplication::clipboard()->clear();
    RunMenuCommand(control, 32783);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(
        QString::fromStdString(ClipboardFormatMime(ClipboardFormat::ViewerData))));
    // Fits once to get a reference size, which the second fit must reproduce after the zoom.
    RunMenuCommand(control, 32772);
    const float fitted = control.GetDoc().GetViewSize();
    ::Zoom(control, fitted * 4);
    // Makes sure the zoom took effect; otherwise the last check would pass without the second fit
    // having done anything.
    ASSERT_NE(control.GetDoc().GetViewSize(), fitted);
    RunMenuCommand(control, 32772);
    EXPECT_FLOAT_EQ(control.GetDoc().GetViewSize(), fitted);
}

TEST_F(WiringFixture, SurfaceAndMonitorItemsReachTheirMembers)
{
    // With the warning off no modal window can hold up the command, since no timer runs here to
    // answer one.
    ProcessOptions::SetShowUltraWarning(0);
    RunMenuCommand(control, 238);
    EXPECT_TRUE(Enabled(32787)) << "a surface was made";
    RunMenuCommand(control, 32787);
    EXPECT_FALSE(Enabled(32787));

    // A distance needs two atoms. The state of the removal entry 32788 then tells whether a
    // monitor exists, as 32787 does for surfaces.
    SelectAtoms(2);
    RunMenuCommand(control, 246);
    EXPECT_TRUE(Enabled(32788)) << "a distance monitor was made";
    RunMenuCommand(control, 32788);
    EXPECT_FALSE(Enabled(32788));
}

// No step is given, so each dialog is cancelled as soon as it is seen and the document stays the
// same for the next one.
TEST_F(WiringFixture, DialogItemsOpenTheirDialogs)
{
    EXPECT_TRUE(OpensModal<CLabelDialog>([&] { RunMenuCommand(control, 241); }));
    EXPECT_TRUE(Enabled(222)) << "the atom page applies";
    EXPECT_TRUE(OpensModal<CDisplayStyleSheet>([&] { RunMenuCommand(control, 222); }));
    EXPECT_TRUE(OpensModal<COptionsSheet>([&] { RunMenuCommand(control, 32769); }));
    EXPECT_TRUE(OpensModal<CAboutDlg>([&] { RunMenuCommand(control, 1); }));
    // The properties entry needs a selection, and the check after this one ends the test early if
    // it is still disabled.
    SelectAtoms(1);
    ASSERT_TRUE(Enabled(32774));
    EXPECT_TRUE(OpensModal<CPropertiesDialog>([&] { RunMenuCommand(control, 32774); }));
}

TEST_F(WiringFixture, UltraWarningAnsweredNoCreatesNothingAndKeepsWarning)
{
    ProcessOptions::SetShowUltraWarning(1);
    control.SetGraphicsQuality(3);
    // Quality 3 with the warning on makes the command ask. The default cancel reaches it as a 0
    // from the real seam, so no surface is made and the option is left alone.
    EXPECT_TRUE(OpensModal<CUltraWarningDlg>([&] { RunMenuCommand(control, 238); }));
    EXPECT_FALSE(Enabled(32787)) << "No creates no surface";
    EXPECT_EQ(ProcessOptions::GetShowUltraWarning(), 1);
    // Yes with the box ticked: the surface is made and the warning is off.
    EXPECT_TRUE(OpensModal<CUltraWarningDlg>([&] { RunMenuCommand(control, 238); },
                                             [](CUltraWarningDlg& dialog) {
                                                 // Ticked before accepting, since accepting ends the
                                                 // dialog and its answer is taken then. OK with the
                                                 // tick becomes 2, which creates the surface and sets
                                                 // the option to 0.
                                                 dialog.GetCheckBox()->setChecked(true);
                                                 dialog.accept();
                                             }));
    EXPECT_TRUE(Enabled(32787));
    EXPECT_EQ(ProcessOptions::GetShowUltraWarning(), 0);
}

TEST_F(WiringFixture, UltraQualityWithASurfaceAsksInTheWarningDialog)
{
    // Switched off while the surface is made and on again afterwards, so the only questions in
    // this test come from the quality command.
    ProcessOptions::SetShowUltraWarning(0);
    control.SetGraphicsQuality(1);
    RunMenuCommand(control, 238);
    ASSERT_TRUE(Enabled(32787)) << "a surface to warn about";
    ProcessOptions::SetShowUltraWarning(1);
    EXPECT_TRUE(OpensModal<CUltraWarningDlg>([&] { RunMenuCommand(control, 32780); }));
    EXPECT_EQ(control.GetGraphicsQuality(), 1) << "No keeps the quality";
    EXPECT_TRUE(OpensModal<CUltraWarningDlg>([&] { RunMenuCommand(control, 32780); },
                                             [](CUltraWarningDlg& dialog) { dialog.accept(); }));
    // Accepting without a tick is answer 1: the quality goes from 1 to 3 and the next such command
    // would ask again.
    EXPECT_EQ(control.GetGraphicsQuality(), 3);
    EXPECT_TRUE(GetMenuItemState(control, 32780).checked);
    EXPECT_EQ(ProcessOptions::GetShowUltraWarning(), 1) << "the box was not ticked";
}

TEST_F(WiringFixture, DispatchMembersBesideTheMenuRun)
{
    Variant result;
    EXPECT_TRUE(OpensModal<CAboutDlg>(
        [&] { EXPECT_EQ(Invoke(control, kDispidAboutBox, InvokeKind::Method, {}, result), kDunmereOk); }));
    // The About box returns no value, so the call must leave the result empty as well as report
    // success.
    EXPECT_EQ(result.kind, Variant::Kind::Empty);
    // HydrogensAdd (40) then HydrogensRemove (41) each answer SCODE 0 and change the atoms.
    const auto atoms = [&] { return Root().GetNumVisible(Halcyne::Atom::classType, 0); };
    const int before = atoms();
    ASSERT_EQ(Invoke(control, 40, InvokeKind::Method, {}, result), kDunmereOk);
    EXPECT_EQ(result.intValue, 0);
    const int added = atoms();
    EXPECT_GT(added, before);
    ASSERT_EQ(Invoke(control, 41, InvokeKind::Method, {}, result), kDunmereOk);
    EXPECT_EQ(result.intValue, 0);
    // Asks only for fewer than after the adding, not for the number at the start; that no hydrogen
    // remains is checked through the menu state of 240.
    EXPECT_LT(atoms(), added);
    EXPECT_FALSE(GetMenuItemState(control, 240).enabled) << "no hydrogen left";
    ASSERT_EQ(Invoke(control, 43, InvokeKind::Method, {}, result), kDunmereOk);
}

TEST_F(WiringFixture, ElementCellPickerHandsOverTheChoiceOnOkOnly)
{
    const Halcyne::Element* chosen = nullptr;
    // ChooseElement both picks the cell and closes the picker as OK, so this step needs no accept.
    EXPECT_TRUE(OpensModal<CChangeElementDlg>([&] { chosen = PickElement(); },
                                              [](CChangeElementDlg& picker) { picker.ChooseElement(1006); }));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetName(), std::string("Carbon"));
    // Escape after a choice: nothing.
    EXPECT_TRUE(OpensModal<CChangeElementDlg>([&] { chosen = PickElement(); },
                                              [](CChangeElementDlg& picker) {
                                                  // Only marks the cell and leaves the picker open, so
                                                  // the reject is what ends it.
                                                  picker.SelectElement(1008);
                                                  picker.reject();
                                              }));
    // chosen still held Carbon from the first part, so null here was really returned by the second
    // call.
    EXPECT_EQ(chosen, nullptr);
}

} // namespace

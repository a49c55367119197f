// The sheet, the label dialog and the periodic table as widgets on Qt's offscreen platform:
// they open showing their texts, the user's clicks reach the models, Apply runs one command,
// a value out of range keeps the sheet open with its message, the picker chooses on a double
// click.
#include "control/core/VeskControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/dispatch/DispatchTable.h"
#include "control/styles/LabelDialog.h"
#include "control/styles/PeriodicTable.h"
#include "control/styles/StylePages.h"
#include "control/styles/tests/StyleFixtures.h"
#include "datamodel/structure/elements/ElementFactory.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>

using namespace styletest;

namespace {

// Runs the sheet and the dialogs as live widgets: a test fills the control's document, opens a
// dialog through RunWhile and clicks its widgets from inside the modal loop, then checks the
// document, the undo list or the messages recorded by the site. The application must exist before
// any widget does. It is therefore created in this base class, because bases are constructed
// before the fixture's members, among them the control.
struct ViewApplication {
    ViewApplication() { controltest::TestApplication(); }
};

// The order of the members matters. The site is declared before the control and so outlives it,
// and root is initialised from the control. The destructor detaches the site before either is
// destroyed.
struct StyleViewFixture : ::testing::Test, ViewApplication {
    StyleViewFixture() { control.SetSite(&site); }
    ~StyleViewFixture() override { control.SetSite(nullptr); }
    controltest::RecordingSite site;
    CqvxVeskCtrl control;
    TreeRoot* root = control.GetDoc().GetTreeRoot();

    int Entries() { return control.GetViewerDocument().GetUndoList().GetCount(); }
};

// Runs the dialog modally; the step acts once its loop runs, then the dialog is cancelled
// unless the step closed it.
template <typename Dialog>
int RunWhile(Dialog& dialog, const std::function<void()>& step)
{
    // A zero timer fires only once an event loop runs, which here is the one inside DoModal. That
    // call blocks until the dialog closes, so capturing the step by reference is sound.
    QTimer::singleShot(0, &dialog, [&] {
        // A failed ASSERT inside the step returns from the step alone. Control comes back here,
        // and the dialog is still closed instead of leaving the test waiting in its loop.
        step();
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.DoModal();
}

// Gives an empty text for a null pointer or a widget that is not a button, so a missing control
// appears as a failed comparison and not as a crash.
QString TextOf(QWidget* widget)
{
    if (auto* button = dynamic_cast<QAbstractButton*>(widget))
        return button->text();
    return {};
}

TEST_F(StyleViewFixture, SheetShowsItsPagesAndApplyIsOneUndoStep)
{
    Molecule* m = AddCarbonChain(root, 3, 2);
    LabelAtoms(m, "a");
    realistic::AddCrystal(root);
    AddSurface(m);
    // Forgets the steps made while building, so that the entries counted next change only through
    // the sheet.
    control.GetViewerDocument().ResetHistory();
    const int entries = Entries();

    CDisplayStyleSheet sheet(&control);
    ASSERT_EQ(sheet.GetPageCount(), 4);
    EXPECT_EQ(sheet.windowTitle(), "Display Style");
    RunWhile(sheet, [&] {
        const auto pages = sheet.GetAddedPages();
        const QStringList titles = {"Atoms", "Labels", "Cell", "Surface"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pages[static_cast<std::size_t>(i)]->windowTitle(), titles[i]);
        CStylePage* atoms = pages[0];
        ASSERT_NE(atoms->GetControl(1010), nullptr);
        EXPECT_EQ(TextOf(atoms->GetControl(1010)), "Space filling");
        EXPECT_EQ(TextOf(atoms->GetControl(AtomStyleModel::kBondOrders)), "Show bond orders");
        EXPECT_FALSE(sheet.GetApplyButton()->isEnabled()) << "opening is not an edit";
        // Clicks the real button, so the check covers the way from the widget to the model: Apply
        // becomes enabled, and the size fields follow the new choice.
        static_cast<QRadioButton*>(atoms->GetControl(1010))->click();
        EXPECT_TRUE(sheet.GetApplyButton()->isEnabled());
        EXPECT_TRUE(atoms->GetControl(AtomStyleModel::kCpkScale)->isEnabled());
        EXPECT_FALSE(atoms->GetControl(AtomStyleModel::kStickSize)->isEnabled());

        ASSERT_TRUE(sheet.SetActivePage(3));
        CStylePage* surface = pages[3];
        EXPECT_EQ(TextOf(surface->GetControl(1040)), "Van der Waals");
        static_cast<QRadioButton*>(surface->GetControl(1040))->click();
        // Both pages have pending edits at this point, and one Apply must join them into a single
        // undo entry.
        sheet.GetApplyButton()->click();
        EXPECT_EQ(Entries(), entries + 1);
        EXPECT_FALSE(sheet.GetApplyButton()->isEnabled());
        // Closes the sheet as OK would. The edits are already applied, so the count checked after
        // the loop must not grow again.
        sheet.accept();
    });
    EXPECT_EQ(Entries(), entries + 1) << "OK after Apply runs nothing more";
    EXPECT_EQ(m->GetChild(0)->GetDisplayStyle(), 4);
}

TEST_F(StyleViewFixture, EveryPageOpensShowingItsTexts)
{
    Molecule* m = AddCarbonChain(root, 3, 2);
    LabelAtoms(m, "a");
    realistic::AddProteinChain(root, 6);
    AddNucleicChain(root);
    realistic::AddCrystal(root);
    AddSurface(m);
    // One row for each page, in the order of the sheet, with a control that is typical of that
    // page and the text it must show.
    const struct {
        const char* caption;
        int id;
        const char* text;
    } pages[] = {
        {"Atoms", 1009, "Scaled ball and stick"}, {"Labels", LabelStyleModel::kDefaultColor, "Default colour"},
        {"Protein", 1032, "Schematic"},           {"DNA/RNA", 1268, "Rings"},
        {"Cell", CellStyleModel::kLabelAxes, "Label axes"}, {"Surface", SurfaceStyleModel::kWireMesh, "Wire mesh"},
    };
    CDisplayStyleSheet sheet(&control);
    ASSERT_EQ(sheet.GetPageCount(), 6);
    RunWhile(sheet, [&] {
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(sheet.SetActivePage(i));
            CStylePage* page = sheet.GetAddedPages()[static_cast<std::size_t>(i)];
            EXPECT_EQ(page->windowTitle(), pages[i].caption);
            EXPECT_EQ(TextOf(page->GetControl(pages[i].id)), pages[i].text) << pages[i].caption;
            EXPECT_EQ(TextOf(page->GetControl(StyleControl::kColorButton)), "Colour...") << pages[i].caption;
        }
        // Checked after the loop has activated all six pages, since showing a page could itself
        // set off change signals that look like edits.
        EXPECT_FALSE(sheet.GetApplyButton()->isEnabled()) << "viewing every page changes nothing";
    });
}

TEST_F(StyleViewFixture, AnOutOfRangeSizeKeepsTheSheetOpenWithItsMessage)
{
    AddCarbonChain(root, 3, 2);
    control.GetViewerDocument().ResetHistory();
    const int entries = Entries();
    CDisplayStyleSheet sheet(&control);
    bool stayedOpen = false;
    RunWhile(sheet, [&] {
        CStylePage* atoms = sheet.GetAddedPages()[0];
        auto* edit = static_cast<QLineEdit*>(atoms->GetControl(AtomStyleModel::kStickSize));
        // QLineEdit emits no textEdited signal for setText, as it would for real typing, so the
        // value is also passed to the page through TypeInto.
        edit->setText("1.5");
        atoms->TypeInto(AtomStyleModel::kStickSize, "1.5");
        sheet.accept();
        // Has to be recorded inside the step: RunWhile cancels a dialog that is still open, so
        // afterwards the sheet is hidden in either case.
        stayedOpen = sheet.isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    // The refusal reaches the user through the control's site, exactly once, and no command runs.
    ASSERT_EQ(site.messages.size(), 1u);
    EXPECT_EQ(site.messages[0], "Enter a number between 0.1 and 1.");
    EXPECT_EQ(Entries(), entries);
}

TEST_F(StyleViewFixture, NoApplicablePageShowsNothing)
{
    CDisplayStyleSheet sheet(&control);
    EXPECT_EQ(sheet.GetPageCount(), 0);
    // Run is called without a timer that would close the sheet, so it has to return by itself when
    // there are no pages.
    EXPECT_EQ(sheet.Run(), kIdCancel);
}

TEST_F(StyleViewFixture, LabelDialogShowsTheListsAndApplies)
{
    EXPECT_EQ(LabelsAdd(control), 1) << "an empty document is not labelled";
    Variant result;
    // Two results are checked: the status says that the call itself worked, while the variant
    // holds the method's own answer, 1 as from LabelsAdd.
    ASSERT_EQ(Invoke(control, 42, InvokeKind::Method, {}, result), kDunmereOk);
    EXPECT_EQ(result.intValue, 1) << "the dispatch method answers the same";
    AddCarbonChain(root, 3, 2);
    control.GetViewerDocument().ResetHistory();
    const int entries = Entries();
    // The last choices are shared between dialogs. They are cleared before the dialog is
    // constructed so that it opens on its defaults, and again at the end so that this test's
    // choices do not reach another one.
    LabelDialogModel::Last() = {};
    CLabelDialog dialog(control);
    RunWhile(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Add Labels");
        EXPECT_EQ(dialog.GetClassList()->currentText().toStdString(), Base::GetCommonName(Atom3d::className));
        EXPECT_GE(dialog.GetAttributeList()->findText("Custom Text"), 0);
        EXPECT_TRUE(dialog.GetAttributeList()->currentText().startsWith("Name"));
        // The custom text can be edited only for the matching attribute, and the list opens on the
        // name.
        EXPECT_FALSE(dialog.GetCustomText()->isEnabled());
        // One entry more than the fourteen sizes of the style page.
        EXPECT_EQ(dialog.GetSizeList()->count(), 15);
        EXPECT_EQ(dialog.GetSizeList()->currentText(), "10");
        EXPECT_EQ(dialog.GetApplyButton()->text(), "Apply");
        dialog.GetApplyButton()->click();
        EXPECT_EQ(Entries(), entries + 1);
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open after Apply";
    });
    LabelDialogModel::Last() = {};
}

TEST_F(StyleViewFixture, PickerChoosesOnADoubleClickAndCancelsWithButton3)
{
    const auto* factory = ElementFactory::GetElementFactory();
    const std::string carbon = factory->FindElementByAtomicNumber(6)->GetName();
    CChangeElementDlg picker;
    const int result = RunWhile(picker, [&] {
        EXPECT_EQ(picker.windowTitle(), "Change Element");
        EXPECT_EQ(picker.GetButton1()->text(), "OK");
        EXPECT_FALSE(picker.GetButton1()->isEnabled());
        EXPECT_EQ(picker.GetButton3()->text(), "Cancel");
        // Buttons are indexed by atomic number minus one: 5 is carbon, number 6, and 102 is
        // lawrencium, number 103.
        EXPECT_EQ(picker.GetElementButton(5)->text(), "C");
        EXPECT_EQ(picker.GetElementButton(102)->text(), "Lr");
        // A single click only selects: it enables OK and names the element in the title, but
        // leaves the picker open.
        picker.GetElementButton(5)->click();
        EXPECT_TRUE(picker.GetButton1()->isEnabled());
        EXPECT_EQ(picker.windowTitle().toStdString(), "Change Element To " + carbon);
        const QPointF centre(5, 5);
        QMouseEvent press(QEvent::MouseButtonDblClick, centre, centre, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // The double click goes to button 6, so it must replace carbon with nitrogen, number 7,
        // and close the picker with OK. sendEvent delivers at once, which is why the event can
        // live on the stack.
        QApplication::sendEvent(picker.GetElementButton(6), &press);
    });
    EXPECT_EQ(result, kIdOk);
    ASSERT_NE(picker.GetChosenElement(), nullptr);
    EXPECT_EQ(picker.GetChosenElement()->GetAtomicNumber(), 7);

    CChangeElementDlg cancelled;
    const int second = RunWhile(cancelled, [&] {
        // An element is selected before cancelling, to show that Cancel discards it: the chosen
        // element must be null and not hydrogen.
        cancelled.GetElementButton(0)->click();
        cancelled.GetButton3()->click();
    });
    EXPECT_EQ(second, kIdCancel);
    EXPECT_EQ(cancelled.GetChosenElement(), nullptr);
}

TEST_F(StyleViewFixture, ElementButtonsTakeTheirElementColours)
{
    CPeriodicTable table(std::make_unique<PeriodicTableModel>(ElementFactory::GetElementFactory()));
    RunWhile(table, [&] {
        for (int i : {0, 5, 7, 25}) {
            const Color expected = ElementFactory::GetElementFactory()->FindElementByAtomicNumber(i + 1)->GetColor();
            // Compares the low 24 bits only, so whatever the two colours hold above them does not
            // matter.
            EXPECT_EQ(table.GetElementButton(i)->GetColor().GetRGB() & 0xFFFFFF, expected.GetRGB() & 0xFFFFFF) << i;
        }
        // The text colour follows the brightness of the fill so that the symbol stays readable:
        // white on dark blue, black on bright yellow.
        table.SetElementColor(0, Color(0, 0, 255));
        EXPECT_EQ(table.GetElementButton(0)->TextColor(), QColor(Qt::white));
        table.SetElementColor(0, Color(255, 255, 0));
        EXPECT_EQ(table.GetElementButton(0)->TextColor(), QColor(Qt::black));
    });
}

} // namespace

// The dialog and sheet bases: window keys, the remembered place and last page, pages offered
// by applicability, the guarded current control (a destroyed control is never read) and the
// status prompt sent when a page or dialog goes.
#include "control/core/VeskControl.h"
#include "control/core/tests/TestApplication.h"
#include "control/dialogs/SmartDialogs.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

using namespace controltest;

namespace {

struct DialogFixture : ::testing::Test {
    DialogFixture() { TestApplication(); }
};

// Runs the dialog modally; once its loop runs, the step acts and the dialog closes with OK.
template <typename Dialog>
int RunModal(Dialog& dialog, const std::function<void()>& step)
{
    QTimer::singleShot(0, &dialog, [&] {
        step();
        dialog.accept();
    });
    return dialog.DoModal();
}

// A page that applies when told to, and that reads the current control's tree when asked.
class TestPage : public CSmartPropPage {
public:
    explicit TestPage(bool applies = true) : CSmartPropPage(300), applies(applies) {}
    bool IsApplicable() override
    {
        Halcyne::TreeRoot* root = GetControlTreeRoot();
        seenChildren = root ? root->GetNumChildren() : -1;
        seenControl = GetCurrentControl();
        return applies;
    }
    void Initialize() override { ++initialized; }

    bool applies;
    int initialized = 0;
    int seenChildren = -2;
    CqvxVeskCtrl* seenControl = nullptr;
};

TEST(WindowKey, IsTextAndNumberCutBeforeTheFirstBlank)
{
    const struct {
        ResourceText resource;
        const char* key;
    } cases[] = {
        {{131, "Options"}, "Options131"},
        {{140, "Display Style"}, "Display"},
        {{141, "Display Colours"}, "Display"},
        {{150, ""}, "150"},
        {{0, " Leading"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeWindowKey(c.resource), c.key) << c.resource.text;
}

TEST_F(DialogFixture, DialogReopensWhereItWasLeft)
{
    const ResourceText kTemplate{161, "Placed dialog"};
    {
        CSmartDialog dialog(kTemplate);
        EXPECT_EQ(dialog.GetWindowKey(), "Placed");
        const CRect* entered = FindWindowPosition("Placed");
        ASSERT_NE(entered, nullptr);
        EXPECT_TRUE(*entered == CRect());
        RunModal(dialog, [&] { dialog.move(140, 90); });
    }
    CSmartDialog again(kTemplate);
    QPoint shownAt;
    RunModal(again, [&] { shownAt = again.frameGeometry().topLeft(); });
    EXPECT_EQ(shownAt, QPoint(140, 90));

    CSmartDialog untemplated;
    EXPECT_EQ(untemplated.GetWindowKey(), "0");
}

TEST_F(DialogFixture, SheetReopensOnTheSamePageByOfferingOrder)
{
    const ResourceText kCaption{171, "Reopening sheet"};
    // First opening: the first two candidates do not apply, so the third is sheet index 0.
    {
        TestPage first(false), second(false), third, fourth;
        CSmartPropSheet sheet(kCaption, nullptr, 0, nullptr);
        for (TestPage* page : {&first, &second, &third, &fourth})
            sheet.AddPage(page);
        EXPECT_EQ(sheet.GetOfferedPageCount(), 4);
        EXPECT_EQ(sheet.GetAddedPageCount(), 2);
        EXPECT_EQ(first.initialized + second.initialized, 0);
        EXPECT_EQ(third.initialized, 1);
        EXPECT_EQ(sheet.GetPageIndex(3), 1);
        EXPECT_EQ(sheet.GetPageIndex(0), 0); // not in the table
        EXPECT_EQ(sheet.GetPageOrder(&fourth), 3);
        EXPECT_EQ(sheet.GetPageOrder(&first), 0);
        RunModal(sheet, [&] {
            sheet.SetActivePage(1);
            sheet.SetActivePage(0); // the third candidate is active at the close
            sheet.move(60, 70);
        });
        sheet.RemoveAllPages();
        EXPECT_EQ(sheet.GetPageCount(), 0);
    }
    // Second opening: every page applies, and the third candidate is index 2.
    TestPage first, second, third, fourth;
    CSmartPropSheet sheet(kCaption, nullptr, 0, nullptr);
    for (TestPage* page : {&first, &second, &third, &fourth})
        sheet.AddPage(page);
    int activeAtOpen = -1;
    QPoint shownAt;
    RunModal(sheet, [&] {
        activeAtOpen = sheet.GetActiveIndex();
        shownAt = sheet.frameGeometry().topLeft();
    });
    EXPECT_EQ(activeAtOpen, 2);
    EXPECT_EQ(shownAt, QPoint(60, 70));
    sheet.RemoveAllPages();
}

TEST_F(DialogFixture, WithoutCurrentControlTheDocumentIsNull)
{
    CSmartPropPage::SetCurrentControl(nullptr);
    EXPECT_EQ(CSmartPropPage::GetControlDoc(), nullptr);
    EXPECT_EQ(CSmartPropPage::GetControlTreeRoot(), nullptr);

    CqvxVeskCtrl control;
    CSmartPropSheet sheet({172, "Doc"}, nullptr, 0, &control);
    EXPECT_EQ(CSmartPropPage::GetControlDoc(), &control.GetDoc());
    EXPECT_EQ(CSmartPropPage::GetControlTreeRoot(), control.GetDoc().GetTreeRoot());
}

// Each applicability test sees the sheet's own control, even after another sheet made a
// control current that has since been destroyed; a sheet whose control is gone sees none.
TEST_F(DialogFixture, ApplicabilityIsJudgedOnTheSheetsOwnLiveControl)
{
    CqvxVeskCtrl asking;
    CSmartPropSheet sheet({173, "Asking"}, nullptr, 0, &asking);
    {
        auto other = std::make_unique<CqvxVeskCtrl>();
        CSmartPropSheet otherSheet({174, "Other"}, nullptr, 0, other.get());
        EXPECT_EQ(CSmartPropPage::GetCurrentControl(), other.get());
        other.reset();
        EXPECT_EQ(CSmartPropPage::GetCurrentControl(), nullptr);
        EXPECT_EQ(CSmartPropPage::GetControlDoc(), nullptr);
    }
    TestPage page;
    sheet.AddPage(&page);
    EXPECT_EQ(page.seenControl, &asking);
    EXPECT_EQ(page.seenChildren, 0);

    auto gone = std::make_unique<CqvxVeskCtrl>();
    CSmartPropSheet orphan({175, "Orphan"}, nullptr, 0, gone.get());
    gone.reset();
    TestPage late;
    orphan.AddPage(&late);
    EXPECT_EQ(late.seenControl, nullptr);
    EXPECT_EQ(late.seenChildren, -1);
    sheet.RemoveAllPages();
    orphan.RemoveAllPages();
}

TEST_F(DialogFixture, LastActivePageClearsWhenThePageGoes)
{
    CSmartPropSheet sheet({176, "Last"}, nullptr, 0, nullptr);
    {
        TestPage page;
        sheet.AddPage(&page);
        RunModal(sheet, [] {});
        EXPECT_EQ(CSmartPropPage::GetLastActivePage(), &page);
    }
    EXPECT_EQ(CSmartPropPage::GetLastActivePage(), nullptr);
    EXPECT_EQ(sheet.GetPageCount(), 0);
}

// Records the prompts sent to it.
class RecordingMainWindow : public QMainWindow {
public:
    std::vector<unsigned> prompts;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == StatusPromptEvent::EventType())
            prompts.push_back(static_cast<StatusPromptEvent*>(event)->GetPromptId());
        return QMainWindow::event(event);
    }
};

TEST_F(DialogFixture, ClosingSendsTheIdlePromptOnlyToAMainWindowWithAStatusBar)
{
    const auto closeDialogAndSheet = [] {
        CSmartDialog dialog({177, "Prompting"});
        RunModal(dialog, [] {});
        TestPage page;
        CSmartPropSheet sheet({178, "Prompting sheet"}, nullptr, 0, nullptr);
        sheet.AddPage(&page);
        RunModal(sheet, [] {});
        sheet.RemoveAllPages();
    };
    closeDialogAndSheet(); // no main window: nothing happens

    RecordingMainWindow bare;
    closeDialogAndSheet();
    EXPECT_TRUE(bare.prompts.empty());

    bare.statusBar();
    closeDialogAndSheet();
    EXPECT_EQ(bare.prompts, (std::vector<unsigned>{kIdlePrompt, kIdlePrompt}));
}

TEST_F(DialogFixture, ChangedPageEnablesApply)
{
    TestPage page;
    CSmartPropSheet sheet({179, "Applying"}, nullptr, 0, nullptr);
    sheet.AddPage(&page);
    EXPECT_FALSE(sheet.GetApplyButton()->isEnabled());
    page.SetChanged(1);
    EXPECT_EQ(page.IsChanged(), 1);
    EXPECT_TRUE(sheet.GetApplyButton()->isEnabled());
    page.SetChanged(0);
    EXPECT_FALSE(sheet.GetApplyButton()->isEnabled());
    sheet.RemoveAllPages();
}

} // namespace

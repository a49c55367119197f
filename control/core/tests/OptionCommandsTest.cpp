// The context-menu entries on the drawing settings: quality and switches with their check
// marks, the question before ultra quality when surfaces are there (scripted through its hook),
// and the options sheet applying its record as the defaults only on OK.
#include "control/core/OptionHooks.h"
#include "control/core/VeskControl.h"
#include "control/core/tests/QuietControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/core/tests/TestCommands.h"
#include "control/dispatch/StyleMembers.h"
#include "control/settings/ViewerSettings.h"

#include <gtest/gtest.h>

using namespace controltest;

namespace {


// Sends menu command ids to a control holding one small molecule and reads back the settings and
// check marks. The two dialogs are replaced by hooks: the ultra quality hook counts its calls and
// returns the scripted answer, and the sheet hook edits the record it is given. Hooks and the
// warning switch are static, not part of the control, so the destructor resets them for the next
// test.
struct OptionCommandsFixture : ::testing::Test {
    OptionCommandsFixture()
    {
        AddChainMolecule(control.GetDoc(), 4);
        ProcessOptions::SetShowUltraWarning(1);
        SetUltraQualityQuestion([this](CqvxVeskCtrl&) {
            ++questions;
            return answer;
        });
    }
    ~OptionCommandsFixture() override
    {
        // The installed hook captured this fixture, so it must be gone before the fixture is.
        SetUltraQualityQuestion(nullptr);
        SetOptionsSheetRunner(nullptr);
        ProcessOptions::SetShowUltraWarning(1);
    }
    void AddSurface()
    {
        control.GetDoc().GetTreeRoot()->Select(true);
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_EQ(SurfaceCreate(control), 0);
    }

    TemporarySettings settings;
    QuietControl control;
    UltraQualityAnswer answer;
    int questions = 0;
};

TEST_F(OptionCommandsFixture, QualityAndSwitchEntriesWithTheirCheckMarks)
{
    const std::pair<int, int> qualities[] = {{CqvxVeskCtrl::kLowQualityCommandId, 0},
                                             {CqvxVeskCtrl::kMediumQualityCommandId, 1},
                                             {CqvxVeskCtrl::kHighQualityCommandId, 2},
                                             {CqvxVeskCtrl::kUltraQualityCommandId, 3}};
    for (const auto& [command, quality] : qualities) {
        control.OnOptionCommand(command);
        EXPECT_EQ(control.GetGraphicsQuality(), quality);
        // All four entries are looked at after each command, so the new mark must appear and the
        // old one must go.
        for (const auto& [other, otherQuality] : qualities)
            EXPECT_EQ(control.GetOptionMenuState(other).checked, otherQuality == quality);
    }
    EXPECT_EQ(questions, 0); // no surface: no question

    // The switches are compared with the value they had before, so the test does not depend on
    // their defaults.
    const bool depthCue = control.GetDepthCue();
    control.OnOptionCommand(CqvxVeskCtrl::kDepthCueCommandId);
    EXPECT_EQ(control.GetDepthCue(), !depthCue);
    EXPECT_EQ(control.GetOptionMenuState(CqvxVeskCtrl::kDepthCueCommandId).checked, !depthCue);
    const bool fast = control.GetFastRender();
    control.OnOptionCommand(CqvxVeskCtrl::kFastRenderCommandId);
    EXPECT_EQ(control.GetFastRender(), !fast);
    EXPECT_TRUE(control.GetOptionMenuState(CqvxVeskCtrl::kOptionsCommandId).enabled);
}

TEST_F(OptionCommandsFixture, UltraQualityAsksWhenSurfacesAreThere)
{
    AddSurface();
    control.SetGraphicsQuality(2);

    answer = {false, true}; // No: the check box is not read
    control.OnUltraQuality();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(control.GetGraphicsQuality(), 2);
    EXPECT_EQ(ProcessOptions::GetShowUltraWarning(), 1);

    // Yes with the box left clear: the quality rises and the warning stays on for the next time.
    answer = {true, false};
    control.OnUltraQuality();
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(control.GetGraphicsQuality(), 3);
    EXPECT_EQ(ProcessOptions::GetShowUltraWarning(), 1);

    // Back to 2 first, otherwise the rise to 3 could not be seen.
    control.SetGraphicsQuality(2);
    // Yes with the box ticked turns the warning off, so the next call goes straight to 3 and the
    // count stays at three.
    answer = {true, true};
    control.OnUltraQuality();
    EXPECT_EQ(control.GetGraphicsQuality(), 3);
    EXPECT_EQ(ProcessOptions::GetShowUltraWarning(), 0);
    control.SetGraphicsQuality(2);
    control.OnUltraQuality();
    EXPECT_EQ(questions, 3); // not asked again
    EXPECT_EQ(control.GetGraphicsQuality(), 3);
}

TEST_F(OptionCommandsFixture, OptionsSheetAppliesItsRecordOnlyOnOk)
{
    bool ok = false;
    // The runner captures by reference and changes the record in both runs. Only its return value
    // differs, so the first run proves that the edited record is dropped on cancel.
    SetOptionsSheetRunner([&](CqvxVeskCtrl&, ViewerSettings& record) {
        record.m_pickingTolerance = 7;
        return ok;
    });
    const int tolerance = ProcessOptions::GetPickingTolerance();
    control.OnOptionCommand(CqvxVeskCtrl::kOptionsCommandId);
    EXPECT_EQ(ProcessOptions::GetPickingTolerance(), tolerance);
    ok = true;
    control.OnOptionCommand(CqvxVeskCtrl::kOptionsCommandId);
    EXPECT_EQ(ProcessOptions::GetPickingTolerance(), 7);
    // The tolerance is static too, so the value found at the start is put back.
    ProcessOptions::SetPickingTolerance(tolerance);
}

} // namespace

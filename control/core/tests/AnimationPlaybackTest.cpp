// Animation playback on a manual clock: frames advance one a tick and loop, not in design mode
// nor mid-drag; the guards of each member; and the period's rules.
#include "control/core/VeskControl.h"
#include "control/core/tests/ManualTimerService.h"
#include "control/core/tests/QuietControl.h"
#include "control/core/tests/TestApplication.h"
#include "control/core/tests/TestCommands.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/dynamics/Animation.h"

#include <gtest/gtest.h>

using namespace controltest;

namespace {

// The frame an animation shows carries drawing hint 1.
constexpr uint8_t kShownHint = 1;

// Lets a test set mouse capture by hand through captured, so that state can be tried without real
// input.
class PlaybackControl : public CqvxVeskCtrl {
public:
    bool captured = false;
    int invalidations = 0;

protected:
    void InvalidateControl() override { ++invalidations; }
    bool IsMouseCaptured() const override { return captured; }
};


struct PlaybackFixture : ::testing::Test, WithApplication {
    // Three molecules as the frames of one animation.
    void AddAnimation()
    {
        // The molecules sit at x-offset arguments 0, 5 and 10 and are labelled frame1 to frame3,
        // in the order they play.
        Halcyne::OrdCollection frames;
        for (int i = 0; i < 3; ++i) {
            Halcyne::Molecule* m = AddChainMolecule(control.GetDoc(), 2, 5.0 * i);
            m->SetLabel("frame" + std::to_string(i + 1));
            frames.Add(m);
        }
        // Created after the molecules, because Shown() takes root children 0 to 2 to be the
        // frames.
        new Halcyne::Animation(control.GetDoc().GetTreeRoot(), frames);
    }
    // 1, 2 or 3 for the one frame shown; 0 when none or several are.
    int Shown()
    {
        // A second hit gives 0 at once: with frames 1 and 3 both shown, shown becomes 1 and then i
        // = 2 returns 0. AddAnimation must have run, since the children are read without a null
        // check.
        int shown = 0;
        for (int i = 0; i < 3; ++i) {
            if (control.GetDoc().GetTreeRoot()->GetChild(i)->CheckHint(kShownHint)) {
                if (shown != 0)
                    return 0;
                shown = i + 1;
            }
        }
        return shown;
    }

    // Declared before control, so it is built first and destroyed last. ThreeFramesPlayInALoop
    // ends while still playing, and the clock must then outlive the control.
    ManualTimers timers;
    PlaybackControl control;
};

TEST_F(PlaybackFixture, ThreeFramesPlayInALoop)
{
    AddAnimation();
    control.SetAnimationPeriod(100);
    ASSERT_EQ(control.AnimationStart(), 0);
    EXPECT_TRUE(control.GetAnimate());
    EXPECT_EQ(Shown(), 1);
    std::vector<int> seen;
    // Four ticks for three frames, so the wrap from 3 to 1 and the step after it are both seen.
    for (int i = 0; i < 4; ++i) {
        timers->Advance(100);
        seen.push_back(Shown());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 2}));
    // Playing is not recorded.
    EXPECT_FALSE(control.GetViewerDocument().CanUndo());
}

TEST_F(PlaybackFixture, NoAdvanceInDesignModeMidDragOrWhileHeld)
{
    AddAnimation();
    // No period is set, so the default applies. The last Advance(60) does reach frame 2, which
    // shows that the earlier advances were held back by the control's state and were not too
    // short.
    ASSERT_EQ(control.AnimationStart(), 0);
    control.SetAmbientUserMode(false);
    timers->Advance(60);
    EXPECT_EQ(Shown(), 1);
    // Each blocking state is lifted before the next is set, so every check tests one cause alone.
    control.SetAmbientUserMode(true);
    control.captured = true;
    timers->Advance(60);
    EXPECT_EQ(Shown(), 1);
    control.captured = false;
    control.SetDragging(true);
    timers->Advance(60);
    EXPECT_EQ(Shown(), 1);
    control.SetDragging(false);
    // Pause is a toggle: this call holds the animation, the next one resumes it, and both answer
    // 0.
    EXPECT_EQ(control.AnimationPause(), 0);
    timers->Advance(60);
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(control.AnimationPause(), 0);
    timers->Advance(60);
    // Held ticks are lost, not made up. Of five advances four were blocked; catching up on all
    // five would show frame 3.
    EXPECT_EQ(Shown(), 2);
}

TEST_F(PlaybackFixture, GuardsOfTheMembers)
{
    using Member = int32_t (CqvxVeskCtrl::*)();
    // Without animations every member answers 1 and no timer starts.
    for (Member m : {&CqvxVeskCtrl::AnimationStart, &CqvxVeskCtrl::AnimationStop, &CqvxVeskCtrl::AnimationPause,
                     &CqvxVeskCtrl::AnimationRewind, &CqvxVeskCtrl::AnimationFastForward,
                     &CqvxVeskCtrl::AnimationStepBack, &CqvxVeskCtrl::AnimationStepForward,
                     &CqvxVeskCtrl::AnimationSpeedUp, &CqvxVeskCtrl::AnimationSlowDown})
        EXPECT_EQ((control.*m)(), 1);
    EXPECT_EQ(timers->GetTimerCount(), 0u);

    AddAnimation();
    // With an animation present but not playing, Stop and Pause still refuse, while the calls that
    // move the frame by hand work.
    EXPECT_EQ(control.AnimationStop(), 1);
    EXPECT_EQ(control.AnimationPause(), 1);
    EXPECT_EQ(control.AnimationFastForward(), 0);
    EXPECT_EQ(Shown(), 3);
    EXPECT_EQ(control.AnimationStepBack(), 0);
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(control.AnimationRewind(), 0);
    EXPECT_EQ(Shown(), 1);

    ASSERT_EQ(control.AnimationStart(), 0);
    EXPECT_EQ(control.AnimationStart(), 1);
    // Moving by hand is refused while playing but allowed once paused, as the same call after the
    // pause shows.
    EXPECT_EQ(control.AnimationStepForward(), 1);
    EXPECT_EQ(control.AnimationRewind(), 1);
    EXPECT_EQ(control.AnimationPause(), 0);
    EXPECT_EQ(control.AnimationStepForward(), 0);
    EXPECT_EQ(Shown(), 2);
    // Stop is called from the paused state, so it has to clear the pause as well as playing, and
    // drop the timer. The frame stays where it was instead of going back to 1.
    EXPECT_EQ(control.AnimationStop(), 0);
    EXPECT_FALSE(control.GetAnimate());
    EXPECT_FALSE(control.IsAnimationPaused());
    EXPECT_EQ(timers->GetTimerCount(), 0u);
    EXPECT_EQ(Shown(), 2);
}

TEST_F(PlaybackFixture, PeriodRules)
{
    // Each pair is the value put and the value read back. 59 and 2001 lie just outside 60 to 2000;
    // 2001 reads 60, so it is not clamped to the nearer limit.
    const std::pair<int32_t, int32_t> puts[] = {{59, 60}, {2001, 60}, {2000, 2000}, {60, 60}, {1500, 1500}};
    for (const auto& [put, read] : puts) {
        control.SetAnimationPeriod(put);
        EXPECT_EQ(control.GetAnimationPeriod(), read) << put;
    }
    AddAnimation();
    // Starts from the 1500 left by the last pair. Slowing down may pass the setter's limit of
    // 2000, and at 3000 a further call still answers 0 but changes nothing.
    EXPECT_EQ(control.AnimationSlowDown(), 0);
    EXPECT_EQ(control.GetAnimationPeriod(), 3000);
    EXPECT_EQ(control.AnimationSlowDown(), 0);
    EXPECT_EQ(control.GetAnimationPeriod(), 3000);

    control.SetAnimationPeriod(60);
    ASSERT_EQ(control.AnimationStart(), 0);
    EXPECT_EQ(control.AnimationSpeedUp(), 0);
    // Speeding up likewise goes below the setter's lower limit of 60.
    EXPECT_EQ(control.GetAnimationPeriod(), 55);
    // The running timer must take the new period too, not only the stored property.
    EXPECT_EQ(timers->GetPeriod(control.GetAnimationTimer().GetTimerId()), 55u);
}

TEST_F(PlaybackFixture, AnimatePropertyStartsAndStops)
{
    control.SetAnimate(true);
    // With nothing to play, the property stays off and the document is not marked as modified.
    EXPECT_FALSE(control.GetAnimate());
    EXPECT_FALSE(control.IsModified());
    AddAnimation();
    control.SetAnimate(true);
    EXPECT_TRUE(control.GetAnimate());
    EXPECT_TRUE(control.IsModified());
    control.SetAnimate(false);
    EXPECT_FALSE(control.GetAnimate());
}

} // namespace

// Animation playback: every Animation of the document steps together on the animation timer.
// Frames change directly on the document, outside the undo history.
#include "control/core/VeskControl.h"

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/dynamics/Animation.h"

#include <vector>

using Halcyne::Animation;

namespace {

// The period doubles only while it is below this, in milliseconds. It is a threshold and not a
// ceiling: 1999 still becomes 3998, while 2000 stays.
constexpr int32_t kSlowestDoublingPeriod = 2000;

// Every animation below the root, depth first, parent before children.
std::vector<Animation*> AnimationsOf(const Halcyne::ChemDoc& doc)
{
    // The pointers are gathered before any of them is stepped, so no frame changes while the
    // iterator walks the tree.
    std::vector<Animation*> animations;
    const Halcyne::TreeRoot* root = doc.GetTreeRoot();
    if (root == nullptr)
        return animations;
    Halcyne::DescendentIterator it(root, Animation::classType);
    while (Halcyne::Object* o = it.GetNext()) {
        if (auto* animation = dynamic_cast<Animation*>(o))
            animations.push_back(animation);
    }
    return animations;
}

bool FirstFrame(Halcyne::Object& o)
{
    // The unchecked cast, here and in the next three functions, relies on StepAnimations passing
    // nothing but the Animations it collected.
    return static_cast<Animation&>(o).ActivateFirstFrame();
}

bool LastFrame(Halcyne::Object& o)
{
    return static_cast<Animation&>(o).ActivateLastFrame();
}

bool NextFrame(Halcyne::Object& o)
{
    return static_cast<Animation&>(o).ActivateNextFrame();
}

bool PreviousFrame(Halcyne::Object& o)
{
    return static_cast<Animation&>(o).ActivatePreviousFrame();
}

// Playing loops: past the last frame comes the first.
bool NextFrameLooping(Halcyne::Object& o)
{
    // The first frame is activated only when NextFrame answers false, so one call never makes two
    // successful moves.
    return NextFrame(o) || FirstFrame(o);
}

} // namespace

bool CqvxVeskCtrl::HasAnimations() const
{
    const Halcyne::TreeRoot* root = m_viewerDoc.GetDoc().GetTreeRoot();
    if (root == nullptr)
        return false;
    // One match is enough, so the walk stops there and builds no list.
    Halcyne::DescendentIterator it(root, Animation::classType);
    return it.GetNext() != nullptr;
}

void CqvxVeskCtrl::StepAnimations(bool (*step)(Halcyne::Object&))
{
    // The step's answer is dropped: an animation that cannot move does not hold back the others.
    for (Animation* animation : AnimationsOf(GetDoc()))
        step(*animation);
}

void CqvxVeskCtrl::StartAnimationTimer()
{
    m_animationTimer.Start(static_cast<unsigned>(m_animationPeriod));
    // The timer may have raised the period to its 55 ms floor. Reading it back makes later halving
    // and doubling start from the real rate: 40 becomes 55.
    m_animationPeriod = static_cast<int32_t>(m_animationTimer.GetPeriod());
}

int32_t CqvxVeskCtrl::AnimationStart()
{
    // In these commands 1 means that nothing was done and 0 that the command took effect;
    // SetAnimate relies on this.
    if (!HasAnimations() || m_animationRunning)
        return 1;
    StepAnimations(FirstFrame);
    m_animationRunning = true;
    m_animationPaused = false;
    // The first tick shows the next frame.
    StartAnimationTimer();
    return 0;
}

int32_t CqvxVeskCtrl::AnimationStop()
{
    if (!HasAnimations() || !m_animationRunning)
        return 1;
    m_animationTimer.Stop();
    m_animationRunning = false;
    m_animationPaused = false;
    UpdateView(kHintModel);
    return 0;
}

int32_t CqvxVeskCtrl::AnimationPause()
{
    if (!HasAnimations() || !m_animationRunning)
        return 1;
    // The timer runs on during a pause and OnAnimationTick drops its ticks. A second call resumes
    // from the frame then shown.
    m_animationPaused = !m_animationPaused;
    return 0;
}

int32_t CqvxVeskCtrl::AnimationRewind()
{
    // Moving by hand is allowed when stopped or paused. During playback it is refused, as the
    // ticks are changing frames themselves.
    if ((m_animationRunning && !m_animationPaused) || !HasAnimations())
        return 1;
    StepAnimations(FirstFrame);
    UpdateView(kHintModel);
    return 0;
}

int32_t CqvxVeskCtrl::AnimationFastForward()
{
    if ((m_animationRunning && !m_animationPaused) || !HasAnimations())
        return 1;
    StepAnimations(LastFrame);
    UpdateView(kHintModel);
    return 0;
}

int32_t CqvxVeskCtrl::AnimationStepBack()
{
    if ((m_animationRunning && !m_animationPaused) || !HasAnimations())
        return 1;
    StepAnimations(PreviousFrame);
    UpdateView(kHintModel);
    return 0;
}

int32_t CqvxVeskCtrl::AnimationStepForward()
{
    if ((m_animationRunning && !m_animationPaused) || !HasAnimations())
        return 1;
    // Plain NextFrame is used, so stepping by hand does not wrap to the first frame as playback
    // does.
    StepAnimations(NextFrame);
    UpdateView(kHintModel);
    return 0;
}

int32_t CqvxVeskCtrl::AnimationSpeedUp()
{
    if (!HasAnimations())
        return 1;
    // While playing, the restart below applies the floor: 100 is halved to 50 and comes back as
    // 55. When stopped, 50 stays until the next start.
    m_animationPeriod = static_cast<int32_t>(static_cast<uint32_t>(m_animationPeriod) >> 1);
    if (m_animationRunning) {
        // Start does nothing on an active timer, so the timer must be stopped before the new
        // period can count.
        m_animationTimer.Stop();
        StartAnimationTimer();
        UpdateView(kHintModel);
    }
    return 0;
}

int32_t CqvxVeskCtrl::AnimationSlowDown()
{
    if (!HasAnimations())
        return 1;
    if (m_animationPeriod < kSlowestDoublingPeriod)
        m_animationPeriod *= 2;
    if (m_animationRunning) {
        m_animationTimer.Stop();
        StartAnimationTimer();
        UpdateView(kHintModel);
    }
    return 0;
}

void CqvxVeskCtrl::SetAnimate(bool on)
{
    const int32_t acted = on ? AnimationStart() : AnimationStop();
    // A call that changed nothing, such as switching on what already plays, does not mark the
    // control as modified.
    if (acted == 0)
        m_modified = true;
}

// Each accepted tick moves one frame whatever the time, so late or dropped ticks are not caught
// up.
void CqvxVeskCtrl::OnAnimationTick(uint32_t)
{
    // Never while a drag holds the mouse, so a frame change and a gesture do not interleave.
    if (!m_userMode || IsMouseCaptured() || m_dragging || !m_animationRunning || m_animationPaused)
        return;
    StepAnimations(NextFrameLooping);
    // The model hint empties the cached display lists; without it the old frame would be drawn
    // again.
    UpdateView(kHintModel);
}

// The context-menu entries on the drawing settings (quality, depth cue, fast render, the
// question before ultra quality) and the one that opens the options sheet.
#include "control/core/OptionHooks.h"
#include "control/core/VeskControl.h"

#include "control/core/ControlModule.h"
#include "control/settings/ProfileStore.h"
#include "control/settings/ViewerSettings.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/surface/Surface.h"

namespace {

constexpr int kUltraQualityLevel = 3;

// Holds the installed question; it stays empty until SetUltraQualityQuestion fills it, and callers
// test for that before calling.
UltraQualityQuestion& QuestionHook()
{
    static UltraQualityQuestion question;
    return question;
}

OptionsSheetRunner& SheetHook()
{
    static OptionsSheetRunner runner;
    return runner;
}

// Stops at the first surface found, so the cost is a full walk only when there is none; a document
// without a root counts as having none.
bool HasSurface(const Halcyne::ChemDoc& doc)
{
    const Halcyne::TreeRoot* root = doc.GetTreeRoot();
    if (root == nullptr)
        return false;
    Halcyne::DescendentIterator it(root, Halcyne::Surface::classType);
    return it.GetNext() != nullptr;
}

} // namespace

void SetUltraQualityQuestion(UltraQualityQuestion question)
{
    QuestionHook() = std::move(question);
}

void SetOptionsSheetRunner(OptionsSheetRunner runner)
{
    SheetHook() = std::move(runner);
}

// With no question installed the answer is a default-constructed one, and OnUltraQuality acts on
// its proceed field like on a real reply.
UltraQualityAnswer AskUltraQualityLevel(CqvxVeskCtrl& control)
{
    return QuestionHook() ? QuestionHook()(control) : UltraQualityAnswer{};
}

// False without a runner, which OnOptions treats like a sheet that was not accepted.
bool RunOptionsSheet(CqvxVeskCtrl& control, ViewerSettings& settings)
{
    return SheetHook() ? SheetHook()(control, settings) : false;
}

void CqvxVeskCtrl::OnOptionCommand(int commandId)
{
    switch (commandId) {
    case kLowQualityCommandId: SetGraphicsQuality(0); break;
    case kMediumQualityCommandId: SetGraphicsQuality(1); break;
    case kHighQualityCommandId: SetGraphicsQuality(2); break;
    case kUltraQualityCommandId: OnUltraQuality(); break;
    case kDepthCueCommandId: SetDepthCue(!GetDepthCue()); break;
    case kFastRenderCommandId: SetFastRender(!GetFastRender()); break;
    case kOptionsCommandId: OnOptions(); break;
    default: break;
    }
}

MenuState CqvxVeskCtrl::GetOptionMenuState(int commandId) const
{
    MenuState state;
    // Holds for each id, including the options entry and unknown ones, which fall to the default
    // case and stay unchecked.
    state.enabled = true;
    switch (commandId) {
    case kLowQualityCommandId: state.checked = GetGraphicsQuality() == 0; break;
    case kMediumQualityCommandId: state.checked = GetGraphicsQuality() == 1; break;
    case kHighQualityCommandId: state.checked = GetGraphicsQuality() == 2; break;
    case kUltraQualityCommandId: state.checked = GetGraphicsQuality() == kUltraQualityLevel; break;
    case kDepthCueCommandId: state.checked = GetDepthCue(); break;
    case kFastRenderCommandId: state.checked = GetFastRender(); break;
    default: break;
    }
    return state;
}

void CqvxVeskCtrl::OnUltraQuality()
{
    // Asks only while the warning is switched on and the document holds a surface; otherwise the
    // quality is set straight away.
    if (ProcessOptions::GetShowUltraWarning() != 0 && HasSurface(GetDoc())) {
        const UltraQualityAnswer answer = AskUltraQualityLevel(*this);
        // The warning goes off only when both fields are true: proceed with doNotShowAgain gives
        // 0, while declining with doNotShowAgain ticked gives 1, so the next try asks again.
        ProcessOptions::SetShowUltraWarning(answer.proceed && answer.doNotShowAgain ? 0 : 1);
        // Saved before the answer is acted on, so a refusal is written too. Without a profile the
        // setting lasts only for this process.
        if (CProfileStore* profile = GetControlApp().GetProfile()) {
            ViewerSettings::SaveToRegistry(*profile);
            profile->Flush();
        }
        if (!answer.proceed)
            return;
    }
    SetGraphicsQuality(kUltraQualityLevel);
}

// The sheet works on a local snapshot of the document's settings; when it returns false, the
// snapshot is dropped and ApplyDefaults does not run.
void CqvxVeskCtrl::OnOptions()
{
    ViewerSettings settings;
    settings.Capture(GetDoc());
    if (RunOptionsSheet(*this, settings))
        settings.ApplyDefaults();
}

// The process-wide menu seams, wired to the control's members and dialogs.
#include "control/menu/MenuSeams.h"

#include "control/commands/Clipboard.h"
#include "control/commands/HandOver.h"
#include "control/core/EnglishTexts.h"
#include "control/core/VeskControl.h"
#include "control/dialogs/WindowBases.h"
#include "control/dispatch/SelectionMembers.h"
#include "control/dispatch/StyleMembers.h"
#include "control/options/AboutBox.h"
#include "control/options/OptionsSheet.h"
#include "control/options/PropertiesDialog.h"
#include "control/options/UltraWarningDlg.h"
#include "control/styles/LabelDialog.h"
#include "control/styles/StylePages.h"

namespace {

// Answers of ShowUltraWarning.
constexpr int32_t kWarningStop = 0;
constexpr int32_t kWarningGoOn = 1;
constexpr int32_t kWarningNoMore = 2;

// Folds the dialog's two results into the seam's single number. The tick counts only after kIdOk:
// a box ticked and then left with No still answers 0, so the warning stays on, while kIdOk gives 2
// with the tick and 1 without.
int32_t AskUltraWarningFromMenu(CqvxVeskCtrl& control)
{
    const UltraWarningAnswer answer = AskUltraWarning(std::string(EnglishText("ultra.surfaces")), &control);
    if (answer.result != kIdOk)
        return kWarningStop;
    return answer.dontShowAgain ? kWarningNoMore : kWarningGoOn;
}

// Functions that already fit a seam's signature are assigned as they are; the lambdas adapt the
// ones whose parameters or result differ.
ControlMenuSeams MakeMemberSeams()
{
    ControlMenuSeams seams;
    seams.Cut = ClipboardCut;
    seams.Copy = ClipboardCopy;
    seams.Paste = ClipboardPaste;
    seams.CanPaste = IsPasteEnabled;
    seams.LaunchInViewer = LaunchInViewer;
    seams.FitToView = FitToView;
    seams.MonitorsRemove = MonitorsRemove;
    seams.SurfaceCreate = SurfaceCreate;
    seams.SurfacesRemove = SurfacesRemove;
    seams.ShowLabelDialog = LabelsAdd;
    // The outcome of the sheet is dropped, so this seam answers 0 even after a cancel.
    seams.ShowDisplayStyleSheet = [](CqvxVeskCtrl& control) {
        OpenDisplayStyleSheet(control);
        return int32_t{0};
    };
    seams.DisplayStyleSheetApplies = [](CqvxVeskCtrl& control) { return AnyStylePageApplies(&control.GetDoc()); };
    seams.ShowUltraWarning = AskUltraWarningFromMenu;
    // The braces make the result an int32_t and refuse to compile if that would narrow it.
    seams.ShowOptionsSheet = [](CqvxVeskCtrl& control) { return int32_t{OpenOptionsSheet(&control)}; };
    seams.ShowPropertiesDialog = OpenPropertiesDialog;
    seams.AboutBox = [](CqvxVeskCtrl&) {
        ShowAboutBox();
        return int32_t{0};
    };
    return seams;
}

} // namespace

// Built on the first call and const from then on, so it stays a dependable source for putting
// replaced seams back.
const ControlMenuSeams& ControlMenuMembers()
{
    static const ControlMenuSeams members = MakeMemberSeams();
    return members;
}

ControlMenuSeams& GetControlMenuSeams()
{
    // A copy, not a reference: overwriting a seam here leaves ControlMenuMembers() as it was.
    static ControlMenuSeams seams = ControlMenuMembers();
    return seams;
}

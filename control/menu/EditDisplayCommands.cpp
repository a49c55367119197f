// Edit and display operations of the control, each one command through the processor.
#include "control/menu/EditDisplayCommands.h"

#include "commands/AtomCellDisplayStyles.h"
#include "commands/AtomEditCommands.h"
#include "commands/ChainDisplayStyles.h"
#include "commands/DeleteGroupCommands.h"
#include "commands/MonitorCommands.h"
#include "commands/ViewCommands.h"
#include "control/core/ControlModule.h"
#include "control/core/VeskControl.h"
#include "control/menu/MenuSeams.h"
#include "control/settings/ViewerSettings.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/surface/Annotation.h"

namespace {

// Turns menu choices into operations on the control's document. Most functions build a command as
// a local and hand it to Execute, through Run when the caller wants a result code and through
// RunStyle when it does not. Adding labels and creating a surface go through hooks in the shared
// menu seams instead, and a hook that is not set is skipped. The surface path may first put the
// ultra-quality warning, which can stop it and which updates the stored settings.
constexpr int32_t kUltraQuality = 3;
// Answers of the ultra-quality warning seam.
constexpr int32_t kUltraWarningStop = 0;
constexpr int32_t kUltraWarningGoOn = 1;
constexpr int32_t kUltraWarningNoMore = 2;

// Flips the sense of Execute's answer: nonzero becomes 0 and zero becomes 1, so callers must not
// read the result as a bool.
int32_t Run(CqvxVeskCtrl& control, Halcyne::Command& command)
{
    return control.Execute(command, 0, 1) != 0 ? 0 : 1;
}

template <typename Style>
void RunStyle(CqvxVeskCtrl& control, int32_t style)
{
    Style command;
    // The initial values are taken from the tree first and the chosen style is set after them, so
    // that the style is the last value written before the command runs.
    command.SetInitialValues(control.GetDoc().GetTreeRoot());
    command.SetStyle(style);
    control.Execute(command, 0, 1);
}

} // namespace

void SetAtomStyle(CqvxVeskCtrl& control, int32_t style)
{
    RunStyle<CmdDisplayStyleAtom>(control, style);
}

void SetProteinStyle(CqvxVeskCtrl& control, int32_t style)
{
    RunStyle<CmdDisplayStyleAminoAcidChain>(control, style);
}

void SetNucleicAcidStyle(CqvxVeskCtrl& control, int32_t style)
{
    RunStyle<CmdDisplayStyleNucleicAcidChain>(control, style);
}

int32_t HydrogensAdd(CqvxVeskCtrl& control)
{
    CmdHydrogens command(CmdHydrogens::hAdd, Halcyne::Atom::AllHydrogens);
    return Run(control, command);
}

int32_t HydrogensRemove(CqvxVeskCtrl& control)
{
    CmdHydrogens command(CmdHydrogens::hRemove, Halcyne::Atom::AllHydrogens);
    return Run(control, command);
}

int32_t MenuLabelsAdd(CqvxVeskCtrl& control)
{
    if (control.GetDoc().GetTreeRoot()->GetNumChildren() == 0)
        return 1;
    // Without a dialog hook the answer is still 0, so 0 tells only that the document had something
    // to label.
    if (const auto& dialog = GetControlMenuSeams().ShowLabelDialog)
        dialog(control);
    return 0;
}

int32_t LabelsRemove(CqvxVeskCtrl& control)
{
    CmdDelete command(Halcyne::AnnotationProperty::classType);
    return Run(control, command);
}

int32_t CreateMonitor(CqvxVeskCtrl& control, MonitorKind kind)
{
    Halcyne::ChemDoc* doc = &control.GetDoc();
    // Each case has its own braces because each command is a local of a different type that must
    // live until Run returns.
    switch (kind) {
    case MonitorKind::Distance: {
        CmdDistanceMonitor command(doc);
        return Run(control, command);
    }
    case MonitorKind::Angle: {
        CmdAngleMonitor command(doc);
        return Run(control, command);
    }
    case MonitorKind::Dihedral: {
        CmdTorsionMonitor command(doc);
        return Run(control, command);
    }
    case MonitorKind::Chirality: {
        CmdChiralityMonitor command;
        return Run(control, command);
    }
    case MonitorKind::HBond: {
        CmdHBondMonitor command(false);
        return Run(control, command);
    }
    case MonitorKind::Bump: {
        CmdBumpMonitor command;
        return Run(control, command);
    }
    }
    // Reached only by a value outside the enumeration, which counts as a failure.
    return 1;
}

// Asks a temporary command of the matching type and executes nothing. A new kind needs a case both
// here and in CreateMonitor.
bool IsMonitorSuitable(CqvxVeskCtrl& control, MonitorKind kind)
{
    Halcyne::ChemDoc* doc = &control.GetDoc();
    switch (kind) {
    case MonitorKind::Distance: return CmdDistanceMonitor().IsSuitable(doc);
    case MonitorKind::Angle: return CmdAngleMonitor().IsSuitable(doc);
    case MonitorKind::Dihedral: return CmdTorsionMonitor().IsSuitable(doc);
    case MonitorKind::Chirality: return CmdChiralityMonitor().IsSuitable(doc);
    case MonitorKind::HBond: return CmdHBondMonitor(false).IsSuitable(doc);
    case MonitorKind::Bump: return CmdBumpMonitor().IsSuitable(doc);
    }
    return false;
}

bool PassUltraWarning(CqvxVeskCtrl& control)
{
    const auto& warning = GetControlMenuSeams().ShowUltraWarning;
    // With no hook set the answer is to go on, so the surface is still created and the warning
    // stays on.
    const int32_t answer = warning ? warning(control) : kUltraWarningGoOn;
    // The box counts only when Yes closed the dialog; the warning stays on after No.
    ProcessOptions::SetShowUltraWarning(answer == kUltraWarningNoMore ? 0 : 1);
    // Runs after every answer, No included. Without a profile the option changes in memory only.
    if (CProfileStore* profile = GetControlApp().GetProfile())
        ViewerSettings::SaveToRegistry(*profile);
    return answer != kUltraWarningStop;
}

void CreateSurfaceFromMenu(CqvxVeskCtrl& control)
{
    ControlMenuSeams& seams = GetControlMenuSeams();
    // The order matters: the dialog comes up only when the option is on and the quality is exactly
    // 3. At quality 2 the surface follows at once.
    if (ProcessOptions::GetShowUltraWarning() != 0 && control.GetGraphicsQuality() == kUltraQuality &&
        !PassUltraWarning(control))
        return;
    if (seams.SurfaceCreate)
        seams.SurfaceCreate(control);
}

int32_t ToggleStereo(CqvxVeskCtrl& control)
{
    // The command takes the wanted state, not a request to toggle, so the current setting is read
    // and negated here.
    CmdStereo command(!control.GetDoc().GetStereo());
    return Run(control, command);
}

// The control's edit and display operations that the context menu (and the dispatch members
// of the same names) run: display styles of atoms, proteins and nucleic acids, hydrogens,
// labels, monitors, surfaces and split-screen stereo. Each builds one command and runs it
// through the control's processor with merging off and the view updated; the members answer
// SCODE 0 when the command ran and 1 when it failed.
#pragma once

#include <cstdint>

class CqvxVeskCtrl;

// Monitor kinds of the menu, by their menu command.
enum class MonitorKind { Distance, Angle, Dihedral, Chirality, HBond, Bump };

void SetAtomStyle(CqvxVeskCtrl& control, int32_t style);
void SetProteinStyle(CqvxVeskCtrl& control, int32_t style);
void SetNucleicAcidStyle(CqvxVeskCtrl& control, int32_t style);
int32_t HydrogensAdd(CqvxVeskCtrl& control);
int32_t HydrogensRemove(CqvxVeskCtrl& control);
// 1 without a dialog when the document is empty; otherwise the label dialog runs and 0.
int32_t MenuLabelsAdd(CqvxVeskCtrl& control);
int32_t LabelsRemove(CqvxVeskCtrl& control);
int32_t CreateMonitor(CqvxVeskCtrl& control, MonitorKind kind);
bool IsMonitorSuitable(CqvxVeskCtrl& control, MonitorKind kind);
// The ultra-quality warning, run when due: afterwards the warning stays on unless the box
// was ticked with Yes, and the stored settings are written. False when the answer was No.
bool PassUltraWarning(CqvxVeskCtrl& control);
// The ultra-quality warning when it is due, then the surface member.
void CreateSurfaceFromMenu(CqvxVeskCtrl& control);
// Split-screen stereo switched to the opposite of the document's setting.
int32_t ToggleStereo(CqvxVeskCtrl& control);

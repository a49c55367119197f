// The dispatch handlers of the selection, property, view, style, clipboard, hand-over and
// animation members: each unpacks its converted arguments and answers the member's SCODE (or
// text) in the call's result.
#pragma once

#include "control/dispatch/DispatchTable.h"

namespace scripthandlers {

// Declares one function for each script member, all with the DispatchHandler signature so that
// their addresses can serve as handlers in the dispatch table. The namespace keeps them apart from
// the global functions of the same names, which do the work for many of them. A call carries data
// both ways: arguments in through the span, the answer out through the result reference. Which
// argument fields are read is fixed in each definition, so a table entry must declare matching
// types.
int32_t SetDisplayStyle(CqvxVeskCtrl& control, DispatchCall& call);
// An unknown style word gives the result 1 and no command runs.
int32_t SetAtomDisplayStyle(CqvxVeskCtrl& control, DispatchCall& call);
int32_t SetProteinDisplayStyle(CqvxVeskCtrl& control, DispatchCall& call);
int32_t SetDNADisplayStyle(CqvxVeskCtrl& control, DispatchCall& call);
int32_t SetLabelDisplayStyle(CqvxVeskCtrl& control, DispatchCall& call);
int32_t SetSurfaceDisplayStyle(CqvxVeskCtrl& control, DispatchCall& call);
// Takes one colour value, where the scheme members take words.
int32_t SetColor(CqvxVeskCtrl& control, DispatchCall& call);
// Two texts, object type then scheme. "Label" is not accepted as a type here, though
// SetDisplayStyle takes it.
int32_t SetColorScheme(CqvxVeskCtrl& control, DispatchCall& call);
int32_t SetAtomColorScheme(CqvxVeskCtrl& control, DispatchCall& call);
int32_t SetProteinColorScheme(CqvxVeskCtrl& control, DispatchCall& call);
int32_t SetDNAColorScheme(CqvxVeskCtrl& control, DispatchCall& call);
int32_t SetSurfaceColorScheme(CqvxVeskCtrl& control, DispatchCall& call);
int32_t SurfaceCreate(CqvxVeskCtrl& control, DispatchCall& call);
int32_t SurfacesRemove(CqvxVeskCtrl& control, DispatchCall& call);
int32_t MonitorCreate(CqvxVeskCtrl& control, DispatchCall& call);
int32_t MonitorsRemove(CqvxVeskCtrl& control, DispatchCall& call);
int32_t Cut(CqvxVeskCtrl& control, DispatchCall& call);
int32_t Copy(CqvxVeskCtrl& control, DispatchCall& call);
int32_t Paste(CqvxVeskCtrl& control, DispatchCall& call);
int32_t Delete(CqvxVeskCtrl& control, DispatchCall& call);
int32_t UnselectAll(CqvxVeskCtrl& control, DispatchCall& call);
int32_t LaunchInViewer(CqvxVeskCtrl& control, DispatchCall& call);
// Three floating-point arguments, for x, y and z.
int32_t Rotate(CqvxVeskCtrl& control, DispatchCall& call);
int32_t Translate(CqvxVeskCtrl& control, DispatchCall& call);
int32_t Zoom(CqvxVeskCtrl& control, DispatchCall& call);
int32_t SetObjectProperty(CqvxVeskCtrl& control, DispatchCall& call);
// The one handler here whose result is a string Variant.
int32_t GetObjectProperty(CqvxVeskCtrl& control, DispatchCall& call);
int32_t FitToView(CqvxVeskCtrl& control, DispatchCall& call);
int32_t AnimationRewind(CqvxVeskCtrl& control, DispatchCall& call);
int32_t AnimationStepBack(CqvxVeskCtrl& control, DispatchCall& call);
int32_t AnimationStop(CqvxVeskCtrl& control, DispatchCall& call);
int32_t AnimationStart(CqvxVeskCtrl& control, DispatchCall& call);
int32_t AnimationPause(CqvxVeskCtrl& control, DispatchCall& call);
int32_t AnimationStepForward(CqvxVeskCtrl& control, DispatchCall& call);
int32_t AnimationFastForward(CqvxVeskCtrl& control, DispatchCall& call);
int32_t AnimationSpeedUp(CqvxVeskCtrl& control, DispatchCall& call);
int32_t AnimationSlowDown(CqvxVeskCtrl& control, DispatchCall& call);
int32_t SelectFromSpec(CqvxVeskCtrl& control, DispatchCall& call);
int32_t ResetRotation(CqvxVeskCtrl& control, DispatchCall& call);
// A text followed by an integer size.
int32_t SetLabelSystemFontDisplayStyle(CqvxVeskCtrl& control, DispatchCall& call);

} // namespace scripthandlers

// The script members' dispatch handlers.
#include "control/dispatch/ScriptHandlers.h"

#include "control/commands/Clipboard.h"
#include "control/commands/HandOver.h"
#include "control/core/VeskControl.h"
#include "control/dispatch/SelectionMembers.h"
#include "control/dispatch/StyleMembers.h"

namespace {

// Connects the dispatch table to the functions that do the work. Each handler takes its arguments
// from call.args by position, reading the Variant field that fits the declared type, passes them
// on with the control, and stores the outcome in call.result. Two codes travel separately: the
// returned value is the dispatch code, kDunmereOk throughout here, while the member's own SCODE is
// the result, so a member that fails still counts as invoked. The handlers check neither count nor
// kind of the arguments and rely on Invoke having done so. The reference ArgText returns points
// into the caller's Variant and must not outlive the call.
const std::string& ArgText(const DispatchCall& call, std::size_t index)
{
    return call.args[index].text;
}

// Wraps the member's SCODE in an integer Variant and reports the dispatch itself as done. If
// UnselectAll yields 1, the container gets kDunmereOk with the result 1.
int32_t Answer(DispatchCall& call, int32_t scode)
{
    call.result = Variant::FromInt(scode);
    return kDunmereOk;
}

} // namespace

namespace scripthandlers {

int32_t SetDisplayStyle(CqvxVeskCtrl& control, DispatchCall& call)
{
    // The leading :: names the global function, not the handler of the same name in this
    // namespace. Argument 0 is the object type and argument 1 the style word.
    return Answer(call, ::SetDisplayStyle(control, ArgText(call, 0), ArgText(call, 1)));
}

int32_t SetAtomDisplayStyle(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::SetAtomDisplayStyle(control, ArgText(call, 0)));
}

int32_t SetProteinDisplayStyle(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::SetProteinDisplayStyle(control, ArgText(call, 0)));
}

int32_t SetDNADisplayStyle(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::SetDNADisplayStyle(control, ArgText(call, 0)));
}

int32_t SetLabelDisplayStyle(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::SetLabelDisplayStyle(control, ArgText(call, 0)));
}

int32_t SetSurfaceDisplayStyle(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::SetSurfaceDisplayStyle(control, ArgText(call, 0)));
}

int32_t SetColor(CqvxVeskCtrl& control, DispatchCall& call)
{
    // Reads colorValue, so the table entry has to declare a colour argument; a text or integer
    // kind would leave this handler reading the wrong field.
    return Answer(call, ::SetColor(control, call.args[0].colorValue));
}

int32_t SetColorScheme(CqvxVeskCtrl& control, DispatchCall& call)
{
    // The object type comes first and the scheme second, the same order as in SetDisplayStyle.
    return Answer(call, ::SetColorScheme(control, ArgText(call, 0), ArgText(call, 1)));
}

int32_t SetAtomColorScheme(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::SetAtomColorScheme(control, ArgText(call, 0)));
}

int32_t SetProteinColorScheme(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::SetProteinColorScheme(control, ArgText(call, 0)));
}

int32_t SetDNAColorScheme(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::SetDNAColorScheme(control, ArgText(call, 0)));
}

int32_t SetSurfaceColorScheme(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::SetSurfaceColorScheme(control, ArgText(call, 0)));
}

int32_t SurfaceCreate(CqvxVeskCtrl& control, DispatchCall& call)
{
    // Takes no arguments, so call.args is not touched and may be empty.
    return Answer(call, ::SurfaceCreate(control));
}

int32_t SurfacesRemove(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::SurfacesRemove(control));
}

int32_t MonitorCreate(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::MonitorCreate(control, ArgText(call, 0)));
}

int32_t MonitorsRemove(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::MonitorsRemove(control));
}

int32_t Cut(CqvxVeskCtrl& control, DispatchCall& call)
{
    // The three clipboard members pass on the SCODE of the clipboard functions unchanged, through
    // the same Answer path as the style members.
    return Answer(call, ClipboardCut(control));
}

int32_t Copy(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ClipboardCopy(control));
}

int32_t Paste(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ClipboardPaste(control));
}

int32_t Delete(CqvxVeskCtrl& control, DispatchCall& call)
{
    // Goes to the control's own method, as the animation members do, and not to a free function.
    return Answer(call, control.Delete());
}

int32_t UnselectAll(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::UnselectAll(control));
}

int32_t LaunchInViewer(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::LaunchInViewer(control));
}

int32_t Rotate(CqvxVeskCtrl& control, DispatchCall& call)
{
    // The arguments are x, y and z in that order. A value that is not finite is turned down by
    // ::Rotate with 1, which reaches the script as the result and not as a dispatch error.
    return Answer(call, ::Rotate(control, call.args[0].floatValue, call.args[1].floatValue, call.args[2].floatValue));
}

int32_t Translate(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::Translate(control, call.args[0].floatValue, call.args[1].floatValue, call.args[2].floatValue));
}

int32_t Zoom(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::Zoom(control, call.args[0].floatValue));
}

int32_t SetObjectProperty(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::SetObjectProperty(control, ArgText(call, 0), ArgText(call, 1)));
}

int32_t GetObjectProperty(CqvxVeskCtrl& control, DispatchCall& call)
{
    // Answers text, so it bypasses Answer, which would make an integer Variant. An empty string is
    // also the answer when the selection is not exactly one object.
    call.result = Variant::FromString(::GetObjectProperty(control, ArgText(call, 0)));
    return kDunmereOk;
}

int32_t FitToView(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::FitToView(control));
}

int32_t AnimationRewind(CqvxVeskCtrl& control, DispatchCall& call)
{
    // Playback is handled by the control itself; the animation handlers only carry its integer
    // answer back.
    return Answer(call, control.AnimationRewind());
}

int32_t AnimationStepBack(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, control.AnimationStepBack());
}

int32_t AnimationStop(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, control.AnimationStop());
}

int32_t AnimationStart(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, control.AnimationStart());
}

int32_t AnimationPause(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, control.AnimationPause());
}

int32_t AnimationStepForward(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, control.AnimationStepForward());
}

int32_t AnimationFastForward(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, control.AnimationFastForward());
}

int32_t AnimationSpeedUp(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, control.AnimationSpeedUp());
}

int32_t AnimationSlowDown(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, control.AnimationSlowDown());
}

int32_t SelectFromSpec(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::SelectFromSpec(control, ArgText(call, 0)));
}

int32_t ResetRotation(CqvxVeskCtrl& control, DispatchCall& call)
{
    return Answer(call, ::ResetRotation(control));
}

int32_t SetLabelSystemFontDisplayStyle(CqvxVeskCtrl& control, DispatchCall& call)
{
    // Mixed argument kinds: the font face is read as text and the size as an integer, so the
    // table's argument types must keep this order.
    return Answer(call, ::SetLabelSystemFontDisplayStyle(control, ArgText(call, 0), call.args[1].intValue));
}

} // namespace scripthandlers

// The dispatch table and the invocation checks.
#include "control/dispatch/DispatchTable.h"

#include "control/core/PropertyExchange.h"
#include "control/core/VeskControl.h"
#include "control/dispatch/ScriptHandlers.h"
#include "control/menu/EditDisplayCommands.h"
#include "control/options/AboutBox.h"
#include "control/styles/LabelDialog.h"
#include "control/transfer/SaveToFile.h"

#include <vector>

namespace {

using K = Variant::Kind;
using Ctl = CqvxVeskCtrl;

// Each row has room for three argument types, and Empty fills the places a member does not use. A
// row's argCount tells how many count: kStringInt goes with 2, so Invoke coerces a String and an
// Int32 and never reads the third place.
constexpr std::array<K, 3> kNoArgs = {K::Empty, K::Empty, K::Empty};
constexpr std::array<K, 3> kOneString = {K::String, K::Empty, K::Empty};
constexpr std::array<K, 3> kTwoStrings = {K::String, K::String, K::Empty};
constexpr std::array<K, 3> kThreeFloats = {K::Float, K::Float, K::Float};
constexpr std::array<K, 3> kOneFloat = {K::Float, K::Empty, K::Empty};
constexpr std::array<K, 3> kOneColor = {K::Color, K::Empty, K::Empty};
constexpr std::array<K, 3> kStringInt = {K::String, K::Int32, K::Empty};
constexpr std::array<K, 3> kBool = {K::Bool, K::Empty, K::Empty};
constexpr std::array<K, 3> kInt = {K::Int32, K::Empty, K::Empty};
constexpr std::array<K, 3> kDouble = {K::Double, K::Empty, K::Empty};
constexpr std::array<K, 3> kColor = {K::Color, K::Empty, K::Empty};
constexpr std::array<K, 3> kString = {K::String, K::Empty, K::Empty};

// A method's own outcome travels as an Int32 in the result, while the returned code says only that
// the call reached its handler. A load that fails therefore still returns kDunmereOk, and the
// caller has to look at the result to learn of it.
int32_t Scode(Variant& result, int32_t scode)
{
    result = Variant::FromInt(scode);
    return kDunmereOk;
}

// The persisted properties through their one list of accessors.
int32_t PersistedHandler(int32_t dispid, Ctl& control, DispatchCall& call)
{
    // The id has to be in the persisted list as well as in kMembers; a row whose id is missing
    // there answers as if the member did not exist.
    const PersistedProperty* p = FindPersistedProperty(dispid);
    if (p == nullptr)
        return kDunmereMemberNotFound;
    // Whatever is not a get is treated as a put. That holds because Invoke lets no method call
    // through to a property row, and for a put it has already made sure of one argument, coerced
    // to the row's type.
    if (call.kind == InvokeKind::PropertyGet)
        call.result = p->get(control);
    else
        p->set(control, call.args[0]);
    return kDunmereOk;
}

// A handler receives just the control and the call, not the id it was called by, so the id is
// built into the function. The number in Persisted<5> must equal the id of its row, or the row
// would read and write another property.
template <int32_t Dispid>
int32_t Persisted(Ctl& control, DispatchCall& call)
{
    return PersistedHandler(Dispid, control, call);
}

// A Boolean property kept outside the persisted list.
template <bool (Ctl::*Get)() const, void (Ctl::*Set)(bool)>
int32_t BoolProperty(Ctl& control, DispatchCall& call)
{
    // As in PersistedHandler, anything but a get is a put. boolValue may be read directly because
    // the row's type is Bool and Invoke has coerced the argument to it.
    if (call.kind == InvokeKind::PropertyGet)
        call.result = Variant::FromBool((control.*Get)());
    else
        (control.*Set)(call.args[0].boolValue);
    return kDunmereOk;
}

int32_t ReadyState(Ctl& control, DispatchCall& call)
{
    // The row also admits puts, so that an attempt to set the property gets past Invoke's kind
    // check and is answered here with the more exact code. An argument that is missing or cannot
    // become an Int32 is still refused earlier, in Invoke, with the code for that.
    if (call.kind != InvokeKind::PropertyGet)
        return kDunmereSetNotPermitted;
    call.result = Variant::FromInt(control.GetReadyState());
    return kDunmereOk;
}

int32_t Undo(Ctl& control, DispatchCall& call)
{
    return Scode(call.result, control.Undo());
}

int32_t Redo(Ctl& control, DispatchCall& call)
{
    return Scode(call.result, control.Redo());
}

int32_t SelectAll(Ctl& control, DispatchCall& call)
{
    return Scode(call.result, control.SelectAll());
}

int32_t AddLabels(Ctl& control, DispatchCall& call)
{
    return Scode(call.result, LabelsAdd(control));
}

int32_t AddHydrogens(Ctl& control, DispatchCall& call)
{
    return Scode(call.result, HydrogensAdd(control));
}

int32_t RemoveHydrogens(Ctl& control, DispatchCall& call)
{
    return Scode(call.result, HydrogensRemove(control));
}

int32_t RemoveLabels(Ctl& control, DispatchCall& call)
{
    return Scode(call.result, LabelsRemove(control));
}

// Answers nothing.
int32_t AboutBox(Ctl&, DispatchCall&)
{
    // The result stays the empty Variant that Invoke stored before the call, which agrees with the
    // Empty result type in this member's row.
    ShowAboutBox();
    return kDunmereOk;
}

int32_t LoadNewFile(Ctl& control, DispatchCall& call)
{
    // The handlers index args without checks of their own: Invoke has compared the count with the
    // row and coerced each value. Lowering a row's argCount or changing its types therefore means
    // changing its handler too.
    return Scode(call.result, control.LoadNewFile(call.args[0].text));
}

int32_t ImportFromFile(Ctl& control, DispatchCall& call)
{
    return Scode(call.result, control.ImportFromFile(call.args[0].text));
}

int32_t SaveFile(Ctl& control, DispatchCall& call)
{
    return Scode(call.result, SaveToFile(control, call.args[0].text, call.args[1].text));
}

int32_t Refresh(Ctl& control, DispatchCall& call)
{
    control.Refresh();
    // Refresh gives back nothing to report, so the script gets a fixed 0.
    return Scode(call.result, 0);
}

// One type serves as both the argument of a put and the result of a get. The count of 1 is that of
// a put; Invoke expects no arguments for a get whatever stands here.
constexpr DispatchMember Property(int32_t dispid, const char* name, K type, const char* typeName,
                                  DispatchHandler handler)
{
    return {dispid, name, kMemberProperty, {type, K::Empty, K::Empty}, 1, type, typeName, handler};
}

// The default result type matches what Scode stores. A method that answers otherwise names its
// type, as GetObjectProperty does with String and AboutBox with Empty.
constexpr DispatchMember Method(int32_t dispid, const char* name, std::array<K, 3> args, int argCount,
                                DispatchHandler handler, K result = K::Int32)
{
    return {dispid, name, kMemberMethod, args, argCount, result, "", handler};
}

// The size has to equal the number of rows: 79 numbered members and the three with named ids make
// 82. One row too many does not compile, but a size too large adds rows without a name, which the
// name search would still try to compare. Ids must be unique, and so must names even when case is
// ignored, because both searches stop at the first match. Containers may hold on to an id, so a
// new member needs a new one.
const std::array<DispatchMember, 82> kMembers = {{
    Property(1, "Source", K::String, "BSTR", Persisted<1>),
    Property(2, "Mouse", K::Int32, "tagMouseTool", Persisted<2>),
    Property(3, "BackColor", K::Color, "OLE_COLOR", Persisted<3>),
    Property(4, "LightColor", K::Color, "OLE_COLOR", Persisted<4>),
    Property(5, "DepthCue", K::Bool, "VARIANT_BOOL", Persisted<5>),
    Property(6, "FastRender", K::Bool, "VARIANT_BOOL", Persisted<6>),
    Property(7, "Projection", K::Int32, "tagProjection", Persisted<7>),
    Property(8, "GraphicsQuality", K::Int32, "tagGraphicsQuality", Persisted<8>),
    Property(9, "SplitStereo", K::Int32, "tagStereoMode", Persisted<9>),
    Property(10, "StereoAngle", K::Double, "double", Persisted<10>),
    Property(11, "EnableContextMenu", K::Bool, "VARIANT_BOOL", Persisted<11>),
    Property(12, "Selection", K::Int32, "tagSelectionMode", Persisted<12>),
    Property(13, "Spin", K::Bool, "VARIANT_BOOL", Persisted<13>),
    Property(14, "LineWidth", K::Double, "double", Persisted<14>),
    Property(15, "Convert2Dto3D", K::Bool, "VARIANT_BOOL", Persisted<15>),
    Property(16, "AutoAddHydrogens", K::Bool, "VARIANT_BOOL", Persisted<16>),
    Property(17, "DisplayUnitCell", K::Bool, "VARIANT_BOOL", Persisted<17>),
    Property(18, "UseAtomChargesFromFile", K::Bool, "VARIANT_BOOL", Persisted<18>),
    Property(19, "UsePDBSecondaryStruct", K::Bool, "VARIANT_BOOL", Persisted<19>),
    Property(20, "PerceiveAromaticity", K::Bool, "VARIANT_BOOL", Persisted<20>),
    Property(21, "Animate", K::Bool, "VARIANT_BOOL", Persisted<21>),
    Property(22, "AnimationPeriod", K::Int32, "long", Persisted<22>),
    Property(23, "HideModel", K::Bool, "VARIANT_BOOL", Persisted<23>),
    Method(24, "SetDisplayStyle", kTwoStrings, 2, scripthandlers::SetDisplayStyle),
    Method(25, "SetAtomDisplayStyle", kOneString, 1, scripthandlers::SetAtomDisplayStyle),
    Method(26, "SetProteinDisplayStyle", kOneString, 1, scripthandlers::SetProteinDisplayStyle),
    Method(27, "SetDNADisplayStyle", kOneString, 1, scripthandlers::SetDNADisplayStyle),
    Method(28, "SetLabelDisplayStyle", kOneString, 1, scripthandlers::SetLabelDisplayStyle),
    Method(29, "SetSurfaceDisplayStyle", kOneString, 1, scripthandlers::SetSurfaceDisplayStyle),
    Method(30, "SetColor", kOneColor, 1, scripthandlers::SetColor),
    Method(31, "SetColorScheme", kTwoStrings, 2, scripthandlers::SetColorScheme),
    Method(32, "SetAtomColorScheme", kOneString, 1, scripthandlers::SetAtomColorScheme),
    Method(33, "SetProteinColorScheme", kOneString, 1, scripthandlers::SetProteinColorScheme),
    Method(34, "SetDNAColorScheme", kOneString, 1, scripthandlers::SetDNAColorScheme),
    Method(35, "SetSurfaceColorScheme", kOneString, 1, scripthandlers::SetSurfaceColorScheme),
    Method(36, "SurfaceCreate", kNoArgs, 0, scripthandlers::SurfaceCreate),
    Method(37, "SurfacesRemove", kNoArgs, 0, scripthandlers::SurfacesRemove),
    Method(38, "MonitorCreate", kOneString, 1, scripthandlers::MonitorCreate),
    Method(39, "MonitorsRemove", kNoArgs, 0, scripthandlers::MonitorsRemove),
    Method(40, "HydrogensAdd", kNoArgs, 0, AddHydrogens),
    Method(41, "HydrogensRemove", kNoArgs, 0, RemoveHydrogens),
    Method(42, "LabelsAdd", kNoArgs, 0, AddLabels),
    Method(43, "LabelsRemove", kNoArgs, 0, RemoveLabels),
    Method(44, "Undo", kNoArgs, 0, Undo),
    Method(45, "Redo", kNoArgs, 0, Redo),
    Method(46, "Cut", kNoArgs, 0, scripthandlers::Cut),
    Method(47, "Copy", kNoArgs, 0, scripthandlers::Copy),
    Method(48, "Paste", kNoArgs, 0, scripthandlers::Paste),
    Method(49, "Delete", kNoArgs, 0, scripthandlers::Delete),
    Method(50, "SelectAll", kNoArgs, 0, SelectAll),
    Method(51, "UnselectAll", kNoArgs, 0, scripthandlers::UnselectAll),
    Method(52, "LaunchInViewer", kNoArgs, 0, scripthandlers::LaunchInViewer),
    Method(53, "Rotate", kThreeFloats, 3, scripthandlers::Rotate),
    Method(54, "Translate", kThreeFloats, 3, scripthandlers::Translate),
    Method(55, "Zoom", kOneFloat, 1, scripthandlers::Zoom),
    Method(56, "SetObjectProperty", kTwoStrings, 2, scripthandlers::SetObjectProperty),
    Method(57, "GetObjectProperty", kOneString, 1, scripthandlers::GetObjectProperty, K::String),
    Method(58, "FitToView", kNoArgs, 0, scripthandlers::FitToView),
    Method(59, "AnimationRewind", kNoArgs, 0, scripthandlers::AnimationRewind),
    Method(60, "AnimationStepBack", kNoArgs, 0, scripthandlers::AnimationStepBack),
    Method(61, "AnimationStop", kNoArgs, 0, scripthandlers::AnimationStop),
    Method(62, "AnimationStart", kNoArgs, 0, scripthandlers::AnimationStart),
    Method(63, "AnimationPause", kNoArgs, 0, scripthandlers::AnimationPause),
    Method(64, "AnimationStepForward", kNoArgs, 0, scripthandlers::AnimationStepForward),
    Method(65, "AnimationFastForward", kNoArgs, 0, scripthandlers::AnimationFastForward),
    Method(66, "AnimationSpeedUp", kNoArgs, 0, scripthandlers::AnimationSpeedUp),
    Method(67, "AnimationSlowDown", kNoArgs, 0, scripthandlers::AnimationSlowDown),
    Method(68, "LoadNewFile", kOneString, 1, LoadNewFile),
    Method(69, "ImportFromFile", kOneString, 1, ImportFromFile),
    Method(70, "SaveToFile", kTwoStrings, 2, SaveFile),
    Method(71, "SelectFromSpec", kOneString, 1, scripthandlers::SelectFromSpec),
    Property(72, "AtomDefaultStyle", K::Int32, "tagAtomDefaultStyle", Persisted<72>),
    Property(73, "ProteinDefaultStyle", K::Int32, "tagProteinDefaultStyle", Persisted<73>),
    Property(74, "DNADefaultStyle", K::Int32, "tagDNADefaultStyle", Persisted<74>),
    Property(75, "LockInput", K::Bool, "VARIANT_BOOL", Persisted<75>),
    Property(76, "HardwareAccelerate", K::Bool, "VARIANT_BOOL",
             BoolProperty<&Ctl::GetHardwareAccelerate, &Ctl::SetHardwareAccelerate>),
    Property(77, "FitToViewAfterPaste", K::Bool, "VARIANT_BOOL",
             BoolProperty<&Ctl::GetFitToViewAfterPaste, &Ctl::SetFitToViewAfterPaste>),
    Method(78, "ResetRotation", kNoArgs, 0, scripthandlers::ResetRotation),
    Method(79, "SetLabelSystemFontDisplayStyle", kStringInt, 2, scripthandlers::SetLabelSystemFontDisplayStyle),
    {kDispidReadyState, "ReadyState", kMemberGet | kMemberPut, {K::Int32, K::Empty, K::Empty}, 1, K::Int32, "long",
     ReadyState},
    Method(kDispidRefresh, "Refresh", kNoArgs, 0, Refresh),
    Method(kDispidAboutBox, "AboutBox", kNoArgs, 0, AboutBox, K::Empty),
}};

// Folds the 26 ASCII capitals, whatever the locale: 'S' is 83, less 65 plus 97 is 115, 's'. Other
// bytes, such as those of UTF-8 letters, have to match exactly.
char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNameFolded(const char* a, const std::string& b)
{
    std::size_t i = 0;
    for (; a[i] != '\0'; ++i) {
        // The length is tested first so that b is not read past its end when it is the shorter:
        // "Cu" against "Cut" stops at index 2.
        if (i >= b.size() || FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    // Here a has ended. A longer b, such as "Cute" against "Cut", matched so far but has
    // characters left and is refused.
    return i == b.size();
}

} // namespace

// The span refers to the static table itself, so it and the pointers from FindMember stay good
// until the program ends, and callers free nothing.
std::span<const DispatchMember> DispatchMembers()
{
    return kMembers;
}

const DispatchMember* FindMember(int32_t dispid)
{
    for (const DispatchMember& m : kMembers) {
        if (m.dispid == dispid)
            return &m;
    }
    return nullptr;
}

// Case does not matter: "loadnewfile" finds LoadNewFile and gives 68. For an unknown name dispid
// keeps the value the caller had in it, so the returned code must be looked at first.
int32_t GetIDsOfNames(const std::string& name, int32_t& dispid)
{
    for (const DispatchMember& m : kMembers) {
        if (SameNameFolded(m.name, name)) {
            dispid = m.dispid;
            return kDunmereOk;
        }
    }
    return kDunmereUnknownName;
}

// The checks run from the member to the kind of call, the number of arguments and their types, and
// the first that fails decides the code. The handler runs after all of them, so a refused call has
// not touched the control.
int32_t Invoke(CqvxVeskCtrl& control, int32_t dispid, InvokeKind kind, std::span<const Variant> args, Variant& result)
{
    // Cleared first, so that a refused call leaves no answer from an earlier one. For the same
    // reason result must not be one of the args, which are read further down.
    result = Variant();
    const DispatchMember* member = FindMember(dispid);
    if (member == nullptr)
        return kDunmereMemberNotFound;
    // The kind can come from a plain integer cast by DunmereInvoke, so it may be none of the three
    // values; the last condition below refuses such a call. A known member called in the wrong
    // way, such as Undo read as a property, gets the same code as an unknown id.
    const bool isMethod = kind == InvokeKind::Method;
    const bool isGet = kind == InvokeKind::PropertyGet;
    const bool isPut = kind == InvokeKind::PropertyPut;
    if ((isMethod && (member->kinds & kMemberMethod) == 0) || (isGet && (member->kinds & kMemberGet) == 0) ||
        (isPut && (member->kinds & kMemberPut) == 0) || (!isMethod && !isGet && !isPut))
        return kDunmereMemberNotFound;
    // A row may go without a handler: its name and id are still found, but calling it answers as
    // for an unknown member.
    if (member->handler == nullptr)
        return kDunmereMemberNotFound;

    // Spin, for example, expects 0 arguments when read and 1 when set, and Rotate expects 3. The
    // count must be exact: there are no optional arguments, and an extra one is refused too.
    const int expected = isGet ? 0 : member->argCount;
    if (static_cast<int>(args.size()) != expected)
        return kDunmereBadParamCount;
    // All arguments are converted before the handler runs, so a wrong type in the third argument
    // of Rotate cannot leave the call half done. The handler sees these copies, and the caller's
    // own values stay as they were.
    std::vector<Variant> converted;
    converted.reserve(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The count check above keeps i below the row's argCount, so the type read here is one the
        // row really declares and not a filling Empty.
        std::optional<Variant> v = CoerceTo(args[i], member->args[i]);
        if (!v.has_value())
            return kDunmereTypeMismatch;
        converted.push_back(std::move(*v));
    }
    DispatchCall call{kind, converted, result};
    // The handler's code is passed on unchanged and can still be a refusal, as when ReadyState is
    // set.
    return member->handler(control, call);
}

// The control's properties: where each lives (document options, the shared import options,
// process-wide switches, the control's own fields) and what its setter does. Option setters
// run the options command so that the view follows and undo covers them.
#include "control/core/VeskControl.h"
#include "control/tools/ControlTools.h"

#include "control/core/CommandSeams.h"
#include "control/settings/ViewerSettings.h"
#include "core/Color.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Command.h"
#include "datamodel/object/DataModelOptions.h"
#include "formats/ImportOptions.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

using Halcyne::Color;
using Halcyne::DataModelOptions;
using Halcyne::ImportOptions;

namespace {

// Both limits appear in this text as words, so a change to kMinLineWidth or kMaxLineWidth needs
// the same change here.
constexpr const char* kLineWidthRangeText = "The Line Width value must be between 1.0 and 99.0";
constexpr double kMinLineWidth = 1.0;
constexpr double kMaxLineWidth = 99.0;
constexpr int32_t kMinAnimationPeriod = 60;
constexpr int32_t kMaxAnimationPeriod = 2000;
constexpr int32_t kLowQuality = 0;
constexpr int32_t kUltraQuality = 3;

// A function-local static, built on the first call and returned by reference, so the getter and
// setter below work on one value for the whole process: switching it through one control changes
// it for the others too.
bool& ContextMenuSwitch()
{
    static bool on = true;
    return on;
}

// Stays 0 until SelectTool first runs in this process, and is then shared by all controls in it.
int& LastChosenToolId()
{
    static int id = 0;
    return id;
}

// The system colours by index, as the palette of this desktop has them; an index without a
// counterpart has no entry.
struct SystemColourRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
constexpr QPalette::ColorGroup kActive = QPalette::Active;
constexpr QPalette::ColorGroup kInactive = QPalette::Inactive;
// The position in the table is the colour index, so an entry can't be added or removed in the
// middle without shifting those after it. Index 25 is held by an empty entry for that reason,
// which keeps the hot-tracked item at 26.
constexpr std::array<std::optional<SystemColourRole>, 31> kSystemColourRoles = {{
    SystemColourRole{kActive, QPalette::Button},          // scroll bar
    SystemColourRole{kActive, QPalette::Window},          // desktop
    SystemColourRole{kActive, QPalette::Highlight},       // active caption
    SystemColourRole{kInactive, QPalette::Highlight},     // inactive caption
    SystemColourRole{kActive, QPalette::Window},          // menu
    SystemColourRole{kActive, QPalette::Base},            // window
    SystemColourRole{kActive, QPalette::Shadow},          // window frame
    SystemColourRole{kActive, QPalette::WindowText},      // menu text
    SystemColourRole{kActive, QPalette::Text},            // window text
    SystemColourRole{kActive, QPalette::HighlightedText}, // caption text
    SystemColourRole{kActive, QPalette::Window},          // active border
    SystemColourRole{kInactive, QPalette::Window},        // inactive border
    SystemColourRole{kActive, QPalette::Dark},            // application workspace
    SystemColourRole{kActive, QPalette::Highlight},       // highlight
    SystemColourRole{kActive, QPalette::HighlightedText}, // highlighted text
    SystemColourRole{kActive, QPalette::Button},          // button face
    SystemColourRole{kActive, QPalette::Mid},             // button shadow
    SystemColourRole{QPalette::Disabled, QPalette::Text}, // grey text
    SystemColourRole{kActive, QPalette::ButtonText},      // button text
    SystemColourRole{kInactive, QPalette::HighlightedText}, // inactive caption text
    SystemColourRole{kActive, QPalette::Light},           // button highlight
    SystemColourRole{kActive, QPalette::Shadow},          // dark 3-D shadow
    SystemColourRole{kActive, QPalette::Midlight},        // 3-D light
    SystemColourRole{kActive, QPalette::ToolTipText},     // tip text
    SystemColourRole{kActive, QPalette::ToolTipBase},     // tip background
    std::nullopt,                                         // not a colour
    SystemColourRole{kActive, QPalette::Link},            // hot-tracked item
    SystemColourRole{kActive, QPalette::Highlight},       // active caption gradient
    SystemColourRole{kInactive, QPalette::Highlight},     // inactive caption gradient
    SystemColourRole{kActive, QPalette::Highlight},       // menu highlight
    SystemColourRole{kActive, QPalette::Window},          // menu bar
}};

// An OLE colour as an RGB value (red in the low byte): a system colour through the desktop's
// palette, a plain or palette-relative RGB by its low three bytes. Nothing for the other
// forms, which leave the colour as it is.
std::optional<uint32_t> TranslateColor(uint32_t oleColor)
{
    // These are values of the top byte, which tells the forms of an OLE colour apart.
    constexpr uint32_t kSystemColour = 0x80;
    constexpr uint32_t kPlainRgb = 0x00;
    constexpr uint32_t kPaletteRgb = 0x02;
    // For example 0x02FF8040 has kind 0x02 and gives 0xFF8040, while 0x8000000F has kind 0x80 and
    // goes on to the table with index 15, the button face.
    const uint32_t kind = oleColor >> 24;
    if (kind == kPlainRgb || kind == kPaletteRgb)
        return oleColor & 0x00FFFFFF;
    // The two middle bytes of a system colour must be zero: 0x80000105 is refused here rather than
    // taken for index 5.
    if (kind != kSystemColour || (oleColor & 0x00FFFF00) != 0)
        return std::nullopt;
    const uint32_t index = oleColor & 0xFF;
    // The size test has to come first, since an index byte can be as high as 255 and the table
    // ends at 30.
    if (index >= kSystemColourRoles.size() || !kSystemColourRoles[index].has_value())
        return std::nullopt;
    const SystemColourRole& entry = *kSystemColourRoles[index];
    // The palette is read at the moment of the call, so callers get a fixed RGB value that doesn't
    // follow a later change of the desktop's colours.
    const QColor c = QGuiApplication::palette().color(entry.group, entry.role);
    // Red 0x12, green 0x34 and blue 0x56 become 0x563412.
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}

// Clearing the top byte leaves the plain RGB form, so a colour read from a getter passes through
// TranslateColor unchanged when it is given back to a setter.
uint32_t RgbOf(const Color& c)
{
    return c.GetRGB() & 0x00FFFFFF;
}

// Gives the member function to call rather than the value, so that GetImportFlag needs no switch
// of its own. Each case must name the same option as its counterpart in FlagSetter, or a flag
// would be written to one option and read from another.
bool (ImportOptions::*FlagGetter(CqvxVeskCtrl::ImportFlag flag))() const
{
    using F = CqvxVeskCtrl::ImportFlag;
    switch (flag) {
    case F::Convert2Dto3D: return &ImportOptions::GetConvert2DMoleculesTo3D;
    case F::AutoAddHydrogens: return &ImportOptions::GetAddHydrogens;
    case F::DisplayUnitCell: return &ImportOptions::GetDisplayUnitCell;
    case F::UseAtomChargesFromFile: return &ImportOptions::GetUseAtomChargesFromFile;
    case F::UsePDBSecondaryStruct: return &ImportOptions::GetReadSecondaryStructure;
    case F::PerceiveAromaticity: return &ImportOptions::GetPerceiveAromaticity;
    }
    // Reached only by a value outside the enumerators listed above; FlagSetter falls back to the
    // same option.
    return &ImportOptions::GetConvert2DMoleculesTo3D;
}

void (ImportOptions::*FlagSetter(CqvxVeskCtrl::ImportFlag flag))(bool)
{
    using F = CqvxVeskCtrl::ImportFlag;
    switch (flag) {
    case F::Convert2Dto3D: return &ImportOptions::SetConvert2DMoleculesTo3D;
    case F::AutoAddHydrogens: return &ImportOptions::SetAddHydrogens;
    case F::DisplayUnitCell: return &ImportOptions::SetDisplayUnitCell;
    case F::UseAtomChargesFromFile: return &ImportOptions::SetUseAtomChargesFromFile;
    case F::UsePDBSecondaryStruct: return &ImportOptions::SetReadSecondaryStructure;
    case F::PerceiveAromaticity: return &ImportOptions::SetPerceiveAromaticity;
    }
    return &ImportOptions::SetConvert2DMoleculesTo3D;
}

} // namespace

// Edits a copy of the document's current options and runs a command made from the whole set, so
// options that the edit doesn't touch go in with their present values. The edit runs before this
// returns, which is why callers can pass lambdas that capture locals by reference.
template <typename Edit>
void CqvxVeskCtrl::ChangeOptions(Edit edit)
{
    DataModelOptions options;
    GetDoc().GetOptions(options);
    edit(options);
    std::unique_ptr<Halcyne::Command> command = MakeOptionsCommand(options);
    Execute(*command, 0, 1);
}

// The number is derived from the current tool id, not stored. The select tool, no tool (id 0) and
// any tool without a number of its own all read as 1.
int32_t CqvxVeskCtrl::GetMouse() const
{
    switch (m_currentToolId) {
    case kRotateToolId: return 2;
    case kTranslateToolId: return 3;
    case kZoomToolId: return 4;
    case kTorsionToolId: return 5;
    default: return 1;
    }
}

// Numbers outside 1 to 5 choose the rotate tool, as 2 does, whereas GetMouse falls back to 1.
void CqvxVeskCtrl::SetMouse(int32_t mouse)
{
    switch (mouse) {
    case 1: SelectTool(kSelectToolId); break;
    case 3: SelectTool(kTranslateToolId); break;
    case 4: SelectTool(kZoomToolId); break;
    case 5: SelectTool(kTorsionToolId); break;
    default: SelectTool(kRotateToolId); break;
    }
}

void CqvxVeskCtrl::SelectTool(int commandId)
{
    m_tools->SelectTool(commandId);
    // Asked only after the selection above, because the id is kept only if a current tool exists;
    // otherwise it becomes 0.
    m_currentToolId = m_tools->GetCurrentTool() != nullptr ? commandId : 0;
    // Records the id that was asked for, even when the line above stored 0.
    LastChosenToolId() = commandId;
}

int CqvxVeskCtrl::GetLastChosenToolId()
{
    return LastChosenToolId();
}

uint32_t CqvxVeskCtrl::GetBackColor() const
{
    return RgbOf(m_viewerDoc.GetDoc().GetBkColor());
}

void CqvxVeskCtrl::SetBackColor(uint32_t color)
{
    const std::optional<uint32_t> rgb = TranslateColor(color);
    // A colour that can't be translated ends here, before any command is run.
    if (!rgb.has_value())
        return;
    const Color c(*rgb);
    ChangeOptions([&](DataModelOptions& o) { o.SetBackgroundColor(c); });
}

uint32_t CqvxVeskCtrl::GetLightColor() const
{
    return RgbOf(m_viewerDoc.GetDoc().GetLightSource(0).GetColor());
}

void CqvxVeskCtrl::SetLightColor(uint32_t color)
{
    const std::optional<uint32_t> rgb = TranslateColor(color);
    if (!rgb.has_value())
        return;
    const Color c(*rgb);
    // Only light source 0 is set, the same one that GetLightColor reads.
    ChangeOptions([&](DataModelOptions& o) { o.SetLightingColor(0, c); });
}

bool CqvxVeskCtrl::GetDepthCue() const
{
    return m_viewerDoc.GetDoc().GetDepthCue();
}

void CqvxVeskCtrl::SetDepthCue(bool on)
{
    ChangeOptions([&](DataModelOptions& o) { o.SetDepthCue(on); });
}

bool CqvxVeskCtrl::GetFastRender() const
{
    return m_viewerDoc.GetDoc().GetFastRender();
}

void CqvxVeskCtrl::SetFastRender(bool on)
{
    ChangeOptions([&](DataModelOptions& o) { o.SetFastRenderOnMove(on); });
}

int32_t CqvxVeskCtrl::GetProjection() const
{
    return m_viewerDoc.GetDoc().GetProjection();
}

void CqvxVeskCtrl::SetProjection(int32_t projection)
{
    constexpr int kOrthographic = 0;
    constexpr int kPerspective = 1;
    // Any value other than 1 means orthographic, so 7 is stored as 0.
    const int mode = projection == kPerspective ? kPerspective : kOrthographic;
    ChangeOptions([&](DataModelOptions& o) { o.SetProjectionMode(mode); });
}

int32_t CqvxVeskCtrl::GetGraphicsQuality() const
{
    return m_viewerDoc.GetDoc().GetGraphQuality();
}

// An out-of-range quality is moved to the nearest limit rather than refused as in SetLineWidth: 9
// becomes 3 and -1 becomes 0, and the command still runs.
void CqvxVeskCtrl::SetGraphicsQuality(int32_t quality)
{
    // Low to ultra; the renderer and the chain and surface drawing know no other value.
    const int32_t clamped = std::clamp(quality, kLowQuality, kUltraQuality);
    ChangeOptions([&](DataModelOptions& o) { o.SetGraphicsQuality(clamped); });
}

// The mode has no option of its own: it is read from the stereo switch and the sign of the stereo
// angle, negative meaning 2.
int32_t CqvxVeskCtrl::GetSplitStereo() const
{
    const Halcyne::ChemDoc& doc = m_viewerDoc.GetDoc();
    if (!doc.GetStereo())
        return 0;
    return doc.GetStereoAngle() < 0 ? 2 : 1;
}

void CqvxVeskCtrl::SetSplitStereo(int32_t mode)
{
    // Taking the magnitude first keeps the sign from flipping on repeated calls: with an angle of
    // -5, mode 2 stores -5 again and mode 1 stores 5.
    const double angle = std::fabs(GetStereoAngle());
    ChangeOptions([&](DataModelOptions& o) {
        if (mode == 0) {
            // The angle is left alone, so its size and sign survive while stereo is off.
            o.SetUseStereo(false);
        } else if (mode == 1) {
            o.SetUseStereo(true);
            o.SetStereoAngle(angle);
        } else if (mode == 2) {
            o.SetUseStereo(true);
            o.SetStereoAngle(-angle);
        }
    });
}

double CqvxVeskCtrl::GetStereoAngle() const
{
    return m_viewerDoc.GetDoc().GetStereoAngle();
}

// The sign counts as well as the size: while stereo is on, going from 5 to -5 changes what
// GetSplitStereo returns from 1 to 2.
void CqvxVeskCtrl::SetStereoAngle(double angle)
{
    // The options hold a float: a double past its range would become infinite there.
    if (!std::isfinite(static_cast<float>(angle)))
        return;
    ChangeOptions([&](DataModelOptions& o) { o.SetStereoAngle(angle); });
}

bool CqvxVeskCtrl::GetEnableContextMenu()
{
    return ContextMenuSwitch();
}

void CqvxVeskCtrl::SetEnableContextMenu(bool on)
{
    ContextMenuSwitch() = on;
}

int32_t CqvxVeskCtrl::GetSelection() const
{
    constexpr int kLasso = 1;
    return ProcessOptions::GetSelectMode() == kLasso ? 1 : 0;
}

// Any nonzero mode is stored as 1. The value goes straight to the process-wide options without an
// options command, so it makes no undo step.
void CqvxVeskCtrl::SetSelection(int32_t mode)
{
    ProcessOptions::SetSelectMode(mode != 0 ? 1 : 0);
}

double CqvxVeskCtrl::GetLineWidth() const
{
    return m_viewerDoc.GetDoc().GetLineWidth();
}

void CqvxVeskCtrl::SetLineWidth(double width)
{
    // NaN compares false with both limits and would slip through the range tests, hence the
    // separate finiteness test. The limits themselves, 1.0 and 99.0, are accepted.
    if (!std::isfinite(width) || width < kMinLineWidth || width > kMaxLineWidth) {
        ShowMessage(kLineWidthRangeText);
        return;
    }
    ChangeOptions([&](DataModelOptions& o) { o.SetLineWidth(width); });
}

bool CqvxVeskCtrl::GetImportFlag(ImportFlag flag) const
{
    ImportOptions options;
    options.SetupOptions();
    return (options.*FlagGetter(flag))();
}

// The options are filled before one flag is changed because UpdateOptions works on the whole
// object; without SetupOptions the other settings would go back with whatever a new object holds.
void CqvxVeskCtrl::SetImportFlag(ImportFlag flag, bool on)
{
    ImportOptions options;
    options.SetupOptions();
    (options.*FlagSetter(flag))(on);
    options.UpdateOptions();
}

// A period outside 60 to 2000 is ignored without a message and the old one stays. Since no options
// command runs for this field, the control is marked modified by hand.
void CqvxVeskCtrl::SetAnimationPeriod(int32_t period)
{
    if (period < kMinAnimationPeriod || period > kMaxAnimationPeriod)
        return;
    m_animationPeriod = period;
    m_modified = true;
}

void CqvxVeskCtrl::SetHideModel(bool hide)
{
    // Setting the present value again causes no repaint.
    if (hide == m_hideModel)
        return;
    m_hideModel = hide;
    // The new value is kept in either mode, but the repaint is requested here only outside user
    // mode.
    if (!GetAmbientUserMode())
        InvalidateControl();
}

bool CqvxVeskCtrl::GetHardwareAccelerate() const
{
    return ProcessOptions::GetDisableAcceleration() == 0;
}

// The stored switch has the opposite sense, so true is written as 0. It is written before the
// window is recreated, so the new value is in place when the window is built again.
void CqvxVeskCtrl::SetHardwareAccelerate(bool on)
{
    ProcessOptions::SetDisableAcceleration(on ? 0 : 1);
    GetSite().RecreateWindow();
}

// The order matters: the name is stored first, then the file is loaded, and the default styles
// come last so that they act after the load and not on the document it replaces.
void CqvxVeskCtrl::SetSource(const std::string& source)
{
    m_strSource = source;
    LoadNewFile(source);
    ApplyDefaultStyles();
    if (!GetAmbientUserMode())
        InvalidateControl();
}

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

#include <array>
#include <cmath>

using Halcyne::Color;
using Halcyne::DataModelOptions;
using Halcyne::ImportOptions;

namespace {

constexpr const char* kLineWidthRangeText = "The Line Width value must be between 1.0 and 99.0";
constexpr double kMinLineWidth = 1.0;
constexpr double kMaxLineWidth = 99.0;
constexpr int32_t kMinAnimationPeriod = 60;
constexpr int32_t kMaxAnimationPeriod = 2000;

bool& ContextMenuSwitch()
{
    static bool on = true;
    return on;
}

int& LastChosenToolId()
{
    static int id = 0;
    return id;
}

// The default system colours, by index, as 0x00BBGGRR.
constexpr std::array<uint32_t, 31> kSystemColours = {
    0xC8C8C8, 0xA56E3A, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000,
    0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000,
    0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933,
    0xF0F0F0};

// An OLE colour as an RGB value: system colours and palette entries resolved.
uint32_t TranslateColor(uint32_t oleColor)
{
    const uint32_t kind = oleColor >> 24;
    if (kind == 0x80) {
        const uint32_t index = oleColor & 0xFFFF;
        return index < kSystemColours.size() ? kSystemColours[index] : 0;
    }
    return oleColor & 0x00FFFFFF;
}

uint32_t RgbOf(const Color& c)
{
    return c.GetRGB() & 0x00FFFFFF;
}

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

template <typename Edit>
void CqvxVeskCtrl::ChangeOptions(Edit edit)
{
    DataModelOptions options;
    GetDoc().GetOptions(options);
    edit(options);
    std::unique_ptr<Halcyne::Command> command = MakeOptionsCommand(options);
    Execute(*command, 0, 1);
}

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
    m_currentToolId = m_tools->GetCurrentTool() != nullptr ? commandId : 0;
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
    const Color c(TranslateColor(color));
    ChangeOptions([&](DataModelOptions& o) { o.SetBackgroundColor(c); });
}

uint32_t CqvxVeskCtrl::GetLightColor() const
{
    return RgbOf(m_viewerDoc.GetDoc().GetLightSource(0).GetColor());
}

void CqvxVeskCtrl::SetLightColor(uint32_t color)
{
    const Color c(TranslateColor(color));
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
    const int mode = projection == kPerspective ? kPerspective : kOrthographic;
    ChangeOptions([&](DataModelOptions& o) { o.SetProjectionMode(mode); });
}

int32_t CqvxVeskCtrl::GetGraphicsQuality() const
{
    return m_viewerDoc.GetDoc().GetGraphQuality();
}

void CqvxVeskCtrl::SetGraphicsQuality(int32_t quality)
{
    ChangeOptions([&](DataModelOptions& o) { o.SetGraphicsQuality(quality); });
}

int32_t CqvxVeskCtrl::GetSplitStereo() const
{
    const Halcyne::ChemDoc& doc = m_viewerDoc.GetDoc();
    if (!doc.GetStereo())
        return 0;
    return doc.GetStereoAngle() < 0 ? 2 : 1;
}

void CqvxVeskCtrl::SetSplitStereo(int32_t mode)
{
    const double angle = std::fabs(GetStereoAngle());
    ChangeOptions([&](DataModelOptions& o) {
        if (mode == 0) {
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

void CqvxVeskCtrl::SetStereoAngle(double angle)
{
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
    if (!(width >= kMinLineWidth && width <= kMaxLineWidth)) {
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

void CqvxVeskCtrl::SetImportFlag(ImportFlag flag, bool on)
{
    ImportOptions options;
    options.SetupOptions();
    (options.*FlagSetter(flag))(on);
    options.UpdateOptions();
}

void CqvxVeskCtrl::SetAnimate(bool on)
{
    // Playback comes with the animation members; until then nothing can start playing, and
    // stopping always works.
    if (!on && m_animationRunning) {
        m_animationRunning = false;
        m_modified = true;
    }
}

void CqvxVeskCtrl::SetAnimationPeriod(int32_t period)
{
    if (period < kMinAnimationPeriod || period > kMaxAnimationPeriod)
        return;
    m_animationPeriod = period;
    m_modified = true;
}

void CqvxVeskCtrl::SetHideModel(bool hide)
{
    if (hide == m_hideModel)
        return;
    m_hideModel = hide;
    if (!GetAmbientUserMode())
        InvalidateControl();
}

bool CqvxVeskCtrl::GetHardwareAccelerate() const
{
    return ProcessOptions::GetDisableAcceleration() == 0;
}

void CqvxVeskCtrl::SetHardwareAccelerate(bool on)
{
    ProcessOptions::SetDisableAcceleration(on ? 0 : 1);
    GetSite().RecreateWindow();
}

void CqvxVeskCtrl::SetSource(const std::string& source)
{
    m_strSource = source;
    LoadNewFile(source);
    ApplyDefaultStyles();
    if (!GetAmbientUserMode())
        InvalidateControl();
}

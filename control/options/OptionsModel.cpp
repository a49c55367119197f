// The options page models: reading the record, the change handlers, range checks and apply.
#include "control/options/OptionsModel.h"

#include "commands/LabelSurfaceDisplayStyles.h"
#include "control/core/CommandSeams.h"
#include "control/core/EnglishTexts.h"
#include "control/core/VeskControl.h"
#include "datamodel/object/Command.h"
#include "core/StringUtils.h"
#include "platform/NumberText.h"

#include <cmath>

using Halcyne::Color;
using Halcyne::Point3d;

namespace {

// Puts the two limits into a message pattern. Just the first %1 and the first %2 are replaced; a
// pattern without one of them comes back with that limit left out, and no error.
std::string Substitute(std::string_view pattern, const std::string& low, const std::string& high)
{
    std::string text(pattern);
    if (const auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, low);
    // This search runs over text that already holds low. That works because the callers pass
    // number texts, which contain no %2 of their own.
    if (const auto at = text.find("%2"); at != std::string::npos)
        text.replace(at, 2, high);
    return text;
}

std::string OptionNumberText(double value)
{
    return FormatText("%g", value);
}

} // namespace

std::string IntegerRangeMessage(long low, long high)
{
    return Substitute(EnglishText("options.range.integer"), std::to_string(low), std::to_string(high));
}

std::string NumberRangeMessage(double low, double high)
{
    return Substitute(EnglishText("options.range.number"), OptionNumberText(low), OptionNumberText(high));
}

// An empty optional means the text was accepted, so callers read a true result as a refusal. The
// value is written on success alone; after a refusal it still holds what the caller put there.
std::optional<OptionRefusal> CheckIntegerText(const std::string& text, long low, long high, unsigned controlId,
                                              long& value)
{
    long parsed = 0;
    if (!ParseWholeLong(text, parsed))
        return OptionRefusal{std::string(EnglishText("options.parse.integer")), controlId};
    // Both limits are allowed values. With limits 1 and 20, 1 and 20 pass while 0 and 21 get the
    // range message; text that is no integer has already left with the parse message.
    if (parsed < low || parsed > high)
        return OptionRefusal{IntegerRangeMessage(low, high), controlId};
    value = parsed;
    return std::nullopt;
}

std::optional<OptionRefusal> CheckNumberText(const std::string& text, double low, double high, unsigned controlId,
                                             double& value)
{
    double parsed = 0;
    // The finite test has to come before the range test: both comparisons with NaN are false, so
    // NaN would otherwise pass as a value in range. Infinity gets the parse message too, not the
    // range message.
    if (!ParseWholeDouble(text, parsed) || !std::isfinite(parsed))
        return OptionRefusal{std::string(EnglishText("options.parse.number")), controlId};
    if (parsed < low || parsed > high)
        return OptionRefusal{NumberRangeMessage(low, high), controlId};
    value = parsed;
    return std::nullopt;
}

// A ticked box counts with result 1 alone: result 2 with the box ticked gives false, so the
// warning stays on.
bool UltraDontShowAgain(const UltraWarningAnswer& answer)
{
    return answer.result == 1 && answer.dontShowAgain;
}

// ---- context

OptionsContext::OptionsContext(ViewerSettings& settings, CqvxVeskCtrl* control, CProfileStore* profile)
    : m_settings(settings), m_control(control), m_profile(profile)
{
    // The position in this vector is the page index that GetPage, the refused page and
    // RestoreDefaults use, and it is also the order of checks and applies. Graphics and stereo,
    // whose apply steps call ApplySettings, run before the others. Each page keeps a reference to
    // this context, so the context must stay where it is.
    m_pages.push_back(std::make_unique<GraphicsOptionsModel>(*this));
    m_pages.push_back(std::make_unique<StereoOptionsModel>(*this));
    m_pages.push_back(std::make_unique<GeneralOptionsModel>(*this));
    m_pages.push_back(std::make_unique<LightingOptionsModel>(*this));
    m_pages.push_back(std::make_unique<ImportOptionsModel>(*this));
    m_pages.push_back(std::make_unique<DefaultStylesOptionsModel>(*this));
}

// Defined here and not in the class because the vector destroys its pages through unique_ptr,
// which needs the complete OptionsPageModel; at the class itself that type is just declared.
OptionsContext::~OptionsContext() = default;

// Sends the whole record, not one page's values, so edits that other pages have already written to
// it go along. Without a control the document step is skipped, and without a profile the saving
// step.
void OptionsContext::ApplySettings()
{
    if (m_control) {
        std::unique_ptr<Halcyne::Command> command = MakeOptionsCommand(Options());
        m_control->Execute(*command, 0, 1);
    }
    m_settings.ApplyDefaults();
    // Nothing sets this text back, so it reads "Close" for the rest of the context's life.
    m_cancelText = "Close";
    if (m_profile)
        ViewerSettings::SaveToRegistry(*m_profile);
}

// Stops at the first refusal, so one message appears at a time and later pages stay unchecked.
// Pages that were never opened are skipped: they hold no values read from the record yet.
bool OptionsContext::ValidateOpenedPages()
{
    for (int i = 0; i < GetPageCount(); ++i) {
        OptionsPageModel& page = GetPage(i);
        if (!page.IsOpened())
            continue;
        if (const auto refusal = page.ValidateApply()) {
            m_refusedPage = i;
            m_refusedControl = refusal->controlId;
            ShowMessage(refusal->message);
            return false;
        }
    }
    // A full pass clears the refusal of an earlier attempt, so the sheet does not return to a page
    // that has since been corrected.
    m_refusedPage = -1;
    m_refusedControl = 0;
    return true;
}

// Works in two passes, so that a bad value on the last page is found before the first page
// applies. Pages that do not call ApplySettings themselves depend on their setters having written
// the record before the second pass starts.
bool OptionsContext::ApplyAll()
{
    if (!ValidateOpenedPages())
        return false;
    for (int i = 0; i < GetPageCount(); ++i) {
        OptionsPageModel& page = GetPage(i);
        if (!page.IsOpened())
            continue;
        // The apply steps repeat the checks of the first pass, so a refusal here is not expected.
        // Should a page still refuse, the pages before it have already applied, and its own
        // changed flag stays set.
        if (!page.OnApply()) {
            m_refusedPage = i;
            return false;
        }
        // Cleared after a successful apply alone, page by page.
        page.ClearChanged();
    }
    return true;
}

// Changes the record and the pages but applies nothing; the document and the profile follow at the
// next apply. Pages not yet opened need no reload, because Open reads the record.
void OptionsContext::RestoreDefaults(int activePage)
{
    m_settings.RestoreDefaults();
    for (auto& page : m_pages)
        if (page->IsOpened())
            page->LoadFromSettings();
    // An index outside the pages, such as -1, is accepted and marks no page.
    if (activePage >= 0 && activePage < GetPageCount())
        GetPage(activePage).MarkChanged();
    m_restoreEnabled = false;
}

// The control comes first: with a control set, the sink is not called. With neither, the text is
// dropped.
void OptionsContext::ShowMessage(const std::string& text)
{
    if (m_control)
        m_control->ShowMessage(text);
    else if (m_messageSink)
        m_messageSink(text);
}

// The default answer has result 2, so without an asker the warning counts as declined.
UltraWarningAnswer OptionsContext::AskUltraWarning(const std::string& message)
{
    return m_ultraAsker ? m_ultraAsker(message) : UltraWarningAnswer{};
}

// ---- pages

void OptionsPageModel::Open()
{
    // Nothing clears this flag, so from now on the page takes part in every check and apply, even
    // when another page is in front.
    m_opened = true;
    LoadFromSettings();
}

// The setters call this after storing a new value; LoadFromSettings does not, which is why opening
// or restoring leaves the page unmarked by itself.
void OptionsPageModel::SetOptionChanged()
{
    m_changed = true;
    m_context.OnOptionChanged();
}

// Synchronize comes from the data model options inside the record, the other values from the
// record itself.
void GeneralOptionsModel::LoadFromSettings()
{
    const ViewerSettings& s = m_context.Settings();
    m_toleranceText = std::to_string(s.m_pickingTolerance);
    m_synchronize = s.m_dataModelOptions.GetSyncronizeViews();
    m_disableAcceleration = s.m_disableAcceleration != 0;
    // The baseline that OnApply compares with to see whether the acceleration box changed.
    m_loadedAcceleration = m_disableAcceleration;
    // Any stored mode other than 1 reads as 0, so the page always shows one of its two choices.
    m_selectMode = s.m_selectMode == 1 ? 1 : 0;
    m_rotateMode = s.m_rotateMode == 1 ? 1 : 0;
}

// Checks the text as typed and throws the parsed number away; OnApply parses it again when it
// needs it.
std::optional<OptionRefusal> GeneralOptionsModel::Validate() const
{
    long tolerance = 0;
    return CheckIntegerText(m_toleranceText, Halcyne::DataModelOptions::GetMinimumPickingTolerance(),
                            Halcyne::DataModelOptions::GetMaximumPickingTolerance(), kTolerance, tolerance);
}

// The check is repeated because this step needs the number. After a refusal neither the record nor
// the window is touched.
bool GeneralOptionsModel::OnApply()
{
    long tolerance = 0;
    if (CheckIntegerText(m_toleranceText, Halcyne::DataModelOptions::GetMinimumPickingTolerance(),
                         Halcyne::DataModelOptions::GetMaximumPickingTolerance(), kTolerance, tolerance))
        return false;
    m_context.Settings().m_pickingTolerance = static_cast<int>(tolerance);
    // Compares with the baseline, not with the previous click: ticking and unticking before an
    // apply recreates nothing. The baseline moves along first, so a second apply without a new
    // change does not recreate the window again.
    if (m_disableAcceleration != m_loadedAcceleration) {
        m_loadedAcceleration = m_disableAcceleration;
        m_context.Settings().m_disableAcceleration = m_disableAcceleration ? 1 : 0;
        if (CqvxVeskCtrl* control = m_context.Control())
            control->GetSite().RecreateWindow();
    }
    return true;
}

// Choosing the mode already shown returns early, so it neither marks the page changed nor enables
// Restore defaults. The other setters that compare first work the same way.
void GeneralOptionsModel::SetSelectMode(int mode)
{
    if (mode == m_selectMode)
        return;
    m_selectMode = mode;
    m_context.Settings().m_selectMode = mode;
    SetOptionChanged();
}

void GeneralOptionsModel::SetRotateMode(int mode)
{
    if (mode == m_rotateMode)
        return;
    m_rotateMode = mode;
    m_context.Settings().m_rotateMode = mode;
    SetOptionChanged();
}

void GeneralOptionsModel::SetToleranceText(const std::string& text)
{
    if (text == m_toleranceText)
        return;
    // The page keeps the text even when it is refused, so Validate can report it. After "5" and
    // then "5x", the record still holds the tolerance from "5" while the page shows "5x".
    m_toleranceText = text;
    // A valid value goes into the record at once, so the apply that saves the record has it.
    long tolerance = 0;
    // A true result is a refusal, hence the negation: the record is written when the optional is
    // empty.
    if (!CheckIntegerText(text, Halcyne::DataModelOptions::GetMinimumPickingTolerance(),
                          Halcyne::DataModelOptions::GetMaximumPickingTolerance(), kTolerance, tolerance))
        m_context.Settings().m_pickingTolerance = static_cast<int>(tolerance);
    SetOptionChanged();
}

void GeneralOptionsModel::SetSynchronize(bool on)
{
    if (on == m_synchronize)
        return;
    m_synchronize = on;
    m_context.Options().SetSyncronizeViews(on);
    SetOptionChanged();
}

// Writes the record at once, but the window is recreated later, in OnApply, when the box differs
// from the loaded state.
void GeneralOptionsModel::SetDisableAcceleration(bool on)
{
    if (on == m_disableAcceleration)
        return;
    m_disableAcceleration = on;
    m_context.Settings().m_disableAcceleration = on ? 1 : 0;
    SetOptionChanged();
}

void GraphicsOptionsModel::LoadFromSettings()
{
    const Halcyne::DataModelOptions& o = m_context.Options();
    m_projection = o.GetProjectionMode() == 1 ? 1 : 0;
    m_quality = o.GetGraphicsQuality();
    m_depthCue = o.GetDepthCue();
    m_angleText = OptionNumberText(o.GetPerspectiveAngle());
    m_lineWidthText = OptionNumberText(o.GetLineWidth());
    m_fastRender = o.GetFastRenderOnMove();
    const Color& c = o.GetBackgroundColor();
    // Built from red, green and blue alone, so an alpha value in the record does not reach the
    // page.
    m_background = Color(c.GetR(), c.GetG(), c.GetB());
}

// The angle is checked before the line width, so with both wrong the angle's message and control
// are reported. The angle is checked in orthographic projection as well, although its edit is
// disabled then.
std::optional<OptionRefusal> GraphicsOptionsModel::Validate() const
{
    using Halcyne::DataModelOptions;
    double value = 0;
    if (auto refusal = CheckNumberText(m_angleText, DataModelOptions::GetMinimumPerspectiveAngle(),
                                       DataModelOptions::GetMaximumPerspectiveAngle(), kAngle, value))
        return refusal;
    return CheckNumberText(m_lineWidthText, DataModelOptions::GetMinimumLineWidth(),
                           DataModelOptions::GetMaximumLineWidth(), kLineWidth, value);
}

bool GraphicsOptionsModel::OnApply()
{
    // An optional that holds a refusal is true, so this leaves before anything is written.
    if (Validate())
        return false;
    double angle = 0;
    double lineWidth = 0;
    // The results of both parses can be ignored: Validate has just accepted the same texts.
    ParseWholeDouble(m_angleText, angle);
    ParseWholeDouble(m_lineWidthText, lineWidth);
    Halcyne::DataModelOptions& o = m_context.Options();
    o.SetProjectionMode(m_projection);
    // The angle and the line width reach the record here and nowhere else on this page; their
    // setters just keep the text. The other values repeat what their setters wrote. The background
    // is missing because SetBackground has already stored it.
    o.SetPerspectiveAngle(angle);
    o.SetGraphicsQuality(m_quality);
    o.SetDepthCue(m_depthCue);
    o.SetLineWidth(lineWidth);
    o.SetFastRenderOnMove(m_fastRender);
    // Must follow the writes above, since it builds the command from the record.
    m_context.ApplySettings();
    return true;
}

void GraphicsOptionsModel::SetProjection(int projection)
{
    if (projection == m_projection)
        return;
    m_projection = projection;
    m_context.Options().SetProjectionMode(projection);
    SetOptionChanged();
}

// Leaves the record alone, unlike the stereo page's text setters. That is enough because this
// page's OnApply writes the number just before it sends the record.
void GraphicsOptionsModel::SetAngleText(const std::string& text)
{
    if (text == m_angleText)
        return;
    m_angleText = text;
    SetOptionChanged();
}

// A quality of 3 may ask the user first. The question needs a control, the warning switched on and
// a document for which the surface style command is suitable; if one of these is missing, the
// quality is taken without asking.
void GraphicsOptionsModel::SetQuality(int quality)
{
    if (quality == m_quality)
        return;
    CqvxVeskCtrl* control = m_context.Control();
    if (control && quality == 3 && ProcessOptions::GetShowUltraWarning() != 0) {
        // Serves as a test alone: it is asked whether it suits the document and is never executed.
        const CmdDisplayStyleSurface probe;
        if (probe.IsSuitable(&control->GetDoc())) {
            const UltraWarningAnswer answer = m_context.AskUltraWarning(std::string(EnglishText("ultra.options")));
            // OK with the box ticked gives 0 and silences the warning; OK without it, or Cancel
            // with or without it, gives 1. The process-wide value and the record both get the
            // result, so they stay in step.
            const int show = UltraDontShowAgain(answer) ? 0 : 1;
            ProcessOptions::SetShowUltraWarning(show);
            m_context.Settings().m_showUltraWarning = show;
            // A declined warning leaves before the quality is stored and before the page is marked
            // changed.
            if (answer.result != 1)
                return; // the radio shows the previous quality again
        }
    }
    m_quality = quality;
    m_context.Options().SetGraphicsQuality(quality);
    SetOptionChanged();
}

// Unknown qualities fall to Medium, so one radio button is always chosen.
unsigned GraphicsOptionsModel::QualityButton(int quality)
{
    switch (quality) {
    case 0: return kLow;
    case 2: return kHigh;
    case 3: return kUltra;
    default: return kMedium;
    }
}

void GraphicsOptionsModel::SetDepthCue(bool on)
{
    if (on == m_depthCue)
        return;
    m_depthCue = on;
    m_context.Options().SetDepthCue(on);
    SetOptionChanged();
}

void GraphicsOptionsModel::SetFastRender(bool on)
{
    if (on == m_fastRender)
        return;
    m_fastRender = on;
    m_context.Options().SetFastRenderOnMove(on);
    SetOptionChanged();
}

void GraphicsOptionsModel::SetLineWidthText(const std::string& text)
{
    if (text == m_lineWidthText)
        return;
    m_lineWidthText = text;
    SetOptionChanged();
}

// Has no test for an equal colour: confirming the same colour again still marks the page changed.
void GraphicsOptionsModel::SetBackground(const Color& color)
{
    m_background = Color(color.GetR(), color.GetG(), color.GetB());
    m_context.Options().SetBackgroundColor(m_background);
    SetOptionChanged();
}

// The record keeps the viewing mode in the sign of the angle: -6 shows as "6" with crossed
// viewing, 6 as "6" with relaxed viewing. An angle of 0 reads as relaxed.
void StereoOptionsModel::LoadFromSettings()
{
    const Halcyne::DataModelOptions& o = m_context.Options();
    const double angle = o.GetStereoAngle();
    m_crossed = angle < 0;
    m_angleText = OptionNumberText(std::fabs(angle));
    m_separationText = OptionNumberText(o.GetStereoSeparationFactor());
    m_skewText = OptionNumberText(o.GetStereoSkewFactor());
}

// Checks in the order angle, separation, skew, and reports the first refusal with its own control.
std::optional<OptionRefusal> StereoOptionsModel::Validate() const
{
    using Halcyne::DataModelOptions;
    double value = 0;
    if (auto refusal = CheckNumberText(m_angleText, DataModelOptions::GetMinimumStereoAngle(),
                                       DataModelOptions::GetMaximumStereoAngle(), kAngle, value))
        return refusal;
    if (auto refusal = CheckNumberText(m_separationText, DataModelOptions::GetMinimumStereoSeparationFactor(),
                                       DataModelOptions::GetMaximumStereoSeparationFactor(), kSeparation, value))
        return refusal;
    return CheckNumberText(m_skewText, DataModelOptions::GetMinimumStereoSkewFactor(),
                           DataModelOptions::GetMaximumStereoSkewFactor(), kSkew, value);
}

bool StereoOptionsModel::OnApply()
{
    if (Validate())
        return false;
    double angle = 0, separation = 0, skew = 0;
    ParseWholeDouble(m_angleText, angle);
    ParseWholeDouble(m_separationText, separation);
    ParseWholeDouble(m_skewText, skew);
    Halcyne::DataModelOptions& o = m_context.Options();
    // Puts the sign back that LoadFromSettings took off: "6" with crossed viewing is stored as -6.
    o.SetStereoAngle(m_crossed ? -std::fabs(angle) : angle);
    o.SetStereoSeparationFactor(separation);
    o.SetStereoSkewFactor(skew);
    m_context.ApplySettings();
    return true;
}

// Changes the sign of the stored angle and leaves the text as it is. When the text is no finite
// number, the record keeps its old angle and just m_crossed changes; the next accepted angle text
// or an apply then brings the new sign into the record.
void StereoOptionsModel::SetCrossed(bool crossed)
{
    if (crossed == m_crossed)
        return;
    m_crossed = crossed;
    double angle = 0;
    if (ParseWholeDouble(m_angleText, angle) && std::isfinite(angle))
        m_context.Options().SetStereoAngle(crossed ? -std::fabs(angle) : std::fabs(angle));
    SetOptionChanged();
}

// A valid value goes into the record at once, as the handlers' data exchange did, so the
// graphics page's apply (which runs first) already sends it.
void StereoOptionsModel::SetAngleText(const std::string& text)
{
    if (text == m_angleText)
        return;
    m_angleText = text;
    double angle = 0;
    // With crossed viewing, typing "4" stores -4 if 4 is in range. A refused text leaves the last
    // accepted angle in the record.
    if (!CheckNumberText(text, Halcyne::DataModelOptions::GetMinimumStereoAngle(),
                         Halcyne::DataModelOptions::GetMaximumStereoAngle(), kAngle, angle))
        m_context.Options().SetStereoAngle(m_crossed ? -std::fabs(angle) : angle);
    SetOptionChanged();
}

void StereoOptionsModel::SetSeparationText(const std::string& text)
{
    if (text == m_separationText)
        return;
    // Kept even when refused, so that Validate finds the wrong text and stops the apply.
    m_separationText = text;
    double separation = 0;
    if (!CheckNumberText(text, Halcyne::DataModelOptions::GetMinimumStereoSeparationFactor(),
                         Halcyne::DataModelOptions::GetMaximumStereoSeparationFactor(), kSeparation, separation))
        m_context.Options().SetStereoSeparationFactor(separation);
    SetOptionChanged();
}

// Follows the same rule as the separation: the page takes any text, the record just an accepted
// number.
void StereoOptionsModel::SetSkewText(const std::string& text)
{
    if (text == m_skewText)
        return;
    m_skewText = text;
    double skew = 0;
    if (!CheckNumberText(text, Halcyne::DataModelOptions::GetMinimumStereoSkewFactor(),
                         Halcyne::DataModelOptions::GetMaximumStereoSkewFactor(), kSkew, skew))
        m_context.Options().SetStereoSkewFactor(skew);
    SetOptionChanged();
}

// Copies the lights out of the record, so the getters answer from the page's own copy. The setters
// below must therefore write both places.
void LightingOptionsModel::LoadFromSettings()
{
    const Halcyne::DataModelOptions& o = m_context.Options();
    for (int i = 0; i < kLights; ++i) {
        Light& light = m_lights[static_cast<size_t>(i)];
        light.enabled = o.GetLightEnabled(i);
        const Color c = o.GetLightingColor(i);
        light.color = Color(c.GetR(), c.GetG(), c.GetB());
        light.direction = o.GetLightingDirection(i);
    }
}

bool LightingOptionsModel::GetEnabled(int light) const
{
    // The range test stands first and stops the evaluation, so a bad index never reaches the array
    // and reads as off.
    return InRange(light) && m_lights[static_cast<size_t>(light)].enabled;
}

// Does not compare with the old state: each call with a valid index marks the page changed.
void LightingOptionsModel::SetEnabled(int light, bool on)
{
    if (!InRange(light))
        return;
    m_lights[static_cast<size_t>(light)].enabled = on;
    m_context.Options().SetLightEnabled(light, on);
    SetOptionChanged();
}

Color LightingOptionsModel::GetColor(int light) const
{
    return InRange(light) ? m_lights[static_cast<size_t>(light)].color : Color();
}

void LightingOptionsModel::SetColor(int light, const Color& color)
{
    if (!InRange(light))
        return;
    // The same opaque colour goes to the page and to the record, so the two cannot differ in
    // alpha.
    const Color opaque(color.GetR(), color.GetG(), color.GetB());
    m_lights[static_cast<size_t>(light)].color = opaque;
    m_context.Options().SetLightingColor(light, opaque);
    SetOptionChanged();
}

Point3d LightingOptionsModel::GetDirection(int light) const
{
    return InRange(light) ? m_lights[static_cast<size_t>(light)].direction : Point3d();
}

// Stores the direction as it is given, without scaling it to unit length. A call with an unchanged
// direction still marks the page changed.
void LightingOptionsModel::OnLightMoved(int light, const Point3d& direction)
{
    if (!InRange(light))
        return;
    m_lights[static_cast<size_t>(light)].direction = direction;
    m_context.Options().SetLightingDirection(light, direction);
    SetOptionChanged();
}

void ImportOptionsModel::LoadFromSettings()
{
    const Halcyne::ImportOptions& o = m_context.Imports();
    // The order must be that of the Flag enumeration, because Get and Set use the flag as the
    // index. Swapping two entries would show one option's state in another's check box.
    m_flags = {o.GetConvert2DMoleculesTo3D(), o.GetAddHydrogens(),          o.GetDisplayUnitCell(),
               o.GetUseAtomChargesFromFile(),  o.GetCreateAnimation(),      o.GetReadSecondaryStructure(),
               o.GetPerceiveAromaticity()};
}

void ImportOptionsModel::Set(Flag flag, bool on)
{
    // A reference, so the assignment below changes the array itself.
    bool& held = m_flags[static_cast<size_t>(flag)];
    if (held == on)
        return;
    held = on;
    Halcyne::ImportOptions& o = m_context.Imports();
    // A new flag needs a case here, a place in LoadFromSettings, a check box in kBoxes and a
    // larger array; without the case its edit would stay on the page and not reach the record.
    switch (flag) {
    case Flag::Convert2Dto3D: o.SetConvert2DMoleculesTo3D(on); break;
    case Flag::AddHydrogens: o.SetAddHydrogens(on); break;
    case Flag::DisplayUnitCell: o.SetDisplayUnitCell(on); break;
    case Flag::UseCharges: o.SetUseAtomChargesFromFile(on); break;
    case Flag::CreateAnimation: o.SetCreateAnimation(on); break;
    case Flag::SecondaryStructure: o.SetReadSecondaryStructure(on); break;
    case Flag::PerceiveAromaticity: o.SetPerceiveAromaticity(on); break;
    }
    SetOptionChanged();
}

// The tables are built once, on first use, and live until the program ends, so the returned
// references stay valid. An entry's place in the list is not its code: "CPK" stands at index 5
// with code 4, and "Scaled Ball and Stick" at index 4 with code 9.
const std::vector<DefaultStylesOptionsModel::Entry>& DefaultStylesOptionsModel::Entries(List list)
{
    static const std::vector<Entry> kAtom{{"Off", 0},  {"Line", 1}, {"Stick", 2}, {"Ball and Stick", 3},
                                          {"Scaled Ball and Stick", 9}, {"CPK", 4}};
    static const std::vector<Entry> kProtein{{"Off", 0},         {"Ca Wire", 7},      {"Ca Stick", 4},
                                             {"Line Ribbon", 1}, {"Flat Ribbon", 2},  {"Solid Ribbon", 3},
                                             {"Tube", 5},        {"Schematic", 6}};
    static const std::vector<Entry> kDnaRna{{"Off", 0},   {"Arrows", 3},     {"ArrowLadder", 1}, {"ArrowRings", 2},
                                            {"Tubes", 6}, {"TubeLadder", 4}, {"TubeRings", 5}};
    switch (list) {
    case List::Atom: return kAtom;
    case List::Protein: return kProtein;
    case List::DnaRna: return kDnaRna;
    }
    return kAtom;
}

int DefaultStylesOptionsModel::IndexOfCode(List list, int code)
{
    const auto& entries = Entries(list);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].code == code)
            return static_cast<int>(i);
    // These are indices, not codes. Index 1 of the atom list is "Line"; index 0 is "Off" in the
    // other two.
    return list == List::Atom ? 1 : 0;
}

int DefaultStylesOptionsModel::CodeOfText(List list, const std::string& text)
{
    for (const Entry& entry : Entries(list))
        if (Halcyne::StringUtils::EqualsIgnoringCase(text, entry.text))
            return entry.code;
    // These are codes, not indices, although the numbers match those in IndexOfCode: atom code 1
    // is "Line" and code 0 is "Off".
    return list == List::Atom ? 1 : 0;
}

// An unknown code changes what the page shows, not the record: an atom code of 8 shows as "Line",
// while the record keeps 8 until SelectText writes another.
void DefaultStylesOptionsModel::LoadFromSettings()
{
    const Halcyne::ImportOptions& o = m_context.Imports();
    m_index = {IndexOfCode(List::Atom, o.GetAtomDisplayStyle()), IndexOfCode(List::Protein, o.GetProteinDisplayStyle()),
               IndexOfCode(List::DnaRna, o.GetDnaRnaDisplayStyle())};
}

int DefaultStylesOptionsModel::Code(List list) const
{
    // The index needs no check: it starts as 1, 0, 0 and afterwards comes from IndexOfCode, which
    // returns places inside the list.
    return Entries(list)[static_cast<size_t>(GetIndex(list))].code;
}

// Goes from the text to the code and from there to the index, so page and record agree even for
// unknown text. For the protein list, "tube" matches "Tube", stores code 5 and selects index 6.
void DefaultStylesOptionsModel::SelectText(List list, const std::string& text)
{
    const int code = CodeOfText(list, text);
    m_index[static_cast<size_t>(list)] = IndexOfCode(list, code);
    Halcyne::ImportOptions& o = m_context.Imports();
    switch (list) {
    case List::Atom: o.SetAtomDisplayStyle(code); break;
    case List::Protein: o.SetProteinDisplayStyle(code); break;
    case List::DnaRna: o.SetDnaRnaDisplayStyle(code); break;
    }
    SetOptionChanged();
}

// Judges the styles the page shows, not the codes in the record. Code 0 is "Off" in all three
// lists, so a single style other than "Off" is enough to pass. The refusal names the atom list as
// the control to return to.
std::optional<OptionRefusal> DefaultStylesOptionsModel::ValidateApply() const
{
    if (Code(List::Atom) == 0 && Code(List::Protein) == 0 && Code(List::DnaRna) == 0)
        return OptionRefusal{std::string(EnglishText("options.allStylesOff")), kAtomList};
    return std::nullopt;
}

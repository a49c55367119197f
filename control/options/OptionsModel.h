// The options sheet without its widgets: one record shared by six page models (general,
// graphics, stereo, lighting, import, default styles), their change handlers, range checks and
// apply steps. Opening a page only reads the record; an edit writes the record and marks the
// page changed; every apply first checks every opened page, so a refused value stops the
// apply before anything reaches the document or the profile.
#pragma once

#include "control/settings/ViewerSettings.h"
#include "core/Color.h"
#include "core/Point3d.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class CProfileStore;
class CqvxVeskCtrl;
class OptionsPageModel;

// Dialog identifiers of the pages, in the order the sheet offers them.
namespace OptionsDialogs {
inline constexpr unsigned kGraphics = 204;
inline constexpr unsigned kStereo = 207;
inline constexpr unsigned kGeneral = 203;
inline constexpr unsigned kLighting = 206;
inline constexpr unsigned kImport = 205;
inline constexpr unsigned kDefaultStyles = 251;
inline constexpr unsigned kSheetCaption = 209;
inline constexpr unsigned kRestoreDefaults = 220;
inline constexpr unsigned kAllStylesOff = 234;
} // namespace OptionsDialogs

// A value that its page refuses: the message and the control that keeps the focus.
struct OptionRefusal {
    std::string message;
    unsigned controlId = 0;
};

// The range message of an integer edit ("Please enter an integer between 1 and 20.").
std::string IntegerRangeMessage(long low, long high);
// The range message of a number edit.
std::string NumberRangeMessage(double low, double high);
// The text as an integer within the range; NaN, other text and values out of range are refused.
std::optional<OptionRefusal> CheckIntegerText(const std::string& text, long low, long high, unsigned controlId,
                                              long& value);
std::optional<OptionRefusal> CheckNumberText(const std::string& text, double low, double high, unsigned controlId,
                                             double& value);

// The ultra-quality warning as the user left it: the button and the check box.
struct UltraWarningAnswer {
    int result = 2; // kIdOk 1 or kIdCancel 2
    bool dontShowAgain = false;
};
// The do-not-show value of the dialog afterwards: the check box is read only by OK (Yes).
bool UltraDontShowAgain(const UltraWarningAnswer& answer);

// What the page models share: the record, the control (null allowed), the profile written at
// apply (null: none), the sheet's Restore-defaults and Cancel states, and the pages.
class OptionsContext {
public:
    OptionsContext(ViewerSettings& settings, CqvxVeskCtrl* control, CProfileStore* profile);
    ~OptionsContext();
    OptionsContext(const OptionsContext&) = delete;
    OptionsContext& operator=(const OptionsContext&) = delete;

    ViewerSettings& Settings() { return m_settings; }
    Halcyne::DataModelOptions& Options() { return m_settings.m_dataModelOptions; }
    Halcyne::ImportOptions& Imports() { return m_settings.m_importOptions; }
    CqvxVeskCtrl* Control() const { return m_control; }

    // The six pages in the sheet's order (graphics, stereo, general, lighting, import, styles).
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    OptionsPageModel& GetPage(int index) { return *m_pages[static_cast<size_t>(index)]; }
    template <typename Page>
    Page& Get();

    // The record's options become a "Set Options" command on the document (one history entry),
    // then the process-wide values, then the profile. The Cancel button reads "Close" from now.
    void ApplySettings();
    // Checks every opened page in order; the first refusal is shown, its page becomes the
    // refused page and the answer is false.
    bool ValidateOpenedPages();
    // The sheet's OK and Apply: every opened page applies in order, after the checks. False
    // when a page refused (nothing was applied then).
    bool ApplyAll();
    // The record's defaults (keeping font scale, matrix and view size); opened pages read them
    // again; the active page is marked changed and the button disabled.
    void RestoreDefaults(int activePage);
    // A page's edit: the Restore-defaults button is enabled.
    void OnOptionChanged() { m_restoreEnabled = true; }

    bool IsRestoreEnabled() const { return m_restoreEnabled; }
    const std::string& GetCancelText() const { return m_cancelText; }
    // The page and control of the last refusal; -1 when none.
    int GetRefusedPage() const { return m_refusedPage; }
    unsigned GetRefusedControl() const { return m_refusedControl; }

    // Shows a message through the control's site, else through the sink (tests, no control).
    void ShowMessage(const std::string& text);
    void SetMessageSink(std::function<void(const std::string&)> sink) { m_messageSink = std::move(sink); }
    // Asks the ultra-quality warning; without an asker the answer is No.
    void SetUltraAsker(std::function<UltraWarningAnswer(const std::string& message)> asker)
    {
        m_ultraAsker = std::move(asker);
    }
    UltraWarningAnswer AskUltraWarning(const std::string& message);

private:
    ViewerSettings& m_settings;
    CqvxVeskCtrl* m_control;
    CProfileStore* m_profile;
    std::vector<std::unique_ptr<OptionsPageModel>> m_pages;
    bool m_restoreEnabled = true;
    std::string m_cancelText = "Cancel";
    int m_refusedPage = -1;
    unsigned m_refusedControl = 0;
    std::function<void(const std::string&)> m_messageSink;
    std::function<UltraWarningAnswer(const std::string&)> m_ultraAsker;
};

// The common part of a page: opening, the changed flag, checks and apply.
class OptionsPageModel {
public:
    OptionsPageModel(OptionsContext& context, unsigned dialogId) : m_context(context), m_dialogId(dialogId) {}
    virtual ~OptionsPageModel() = default;
    OptionsPageModel(const OptionsPageModel&) = delete;
    OptionsPageModel& operator=(const OptionsPageModel&) = delete;

    unsigned GetDialogId() const { return m_dialogId; }
    // The page's window comes: its values are read from the record. Marks nothing changed.
    void Open();
    bool IsOpened() const { return m_opened; }
    bool IsChanged() const { return m_changed; }
    void ClearChanged() { m_changed = false; }
    // Restore defaults marks the active page changed without enabling the button again.
    void MarkChanged() { m_changed = true; }
    // Reads the record's values into the page.
    virtual void LoadFromSettings() = 0;
    // The page's range checks (on apply, OK and page change).
    virtual std::optional<OptionRefusal> Validate() const { return std::nullopt; }
    // The checks before an apply: the range checks and what only an apply refuses.
    virtual std::optional<OptionRefusal> ValidateApply() const { return Validate(); }
    // The page's apply step, after every opened page passed its checks. False keeps the sheet
    // open on this page.
    virtual bool OnApply() { return true; }
    // A page's edit: the page is changed and the sheet enables Restore defaults.
    void SetOptionChanged();

protected:
    OptionsContext& m_context;

private:
    unsigned m_dialogId;
    bool m_opened = false;
    bool m_changed = false;
};

// Dialog 203: tool modes, picking tolerance, synchronise views, acceleration switch.
class GeneralOptionsModel : public OptionsPageModel {
public:
    static constexpr unsigned kLasso = 261, kBox = 266, kTrackBall = 263, kTrackSurface = 265;
    static constexpr unsigned kTolerance = 262, kSynchronize = 1199, kDisableAcceleration = 264;

    explicit GeneralOptionsModel(OptionsContext& context) : OptionsPageModel(context, OptionsDialogs::kGeneral) {}
    void LoadFromSettings() override;
    std::optional<OptionRefusal> Validate() const override;
    // Writes the tolerance; a changed acceleration box recreates the control's window.
    bool OnApply() override;

    // 1 lasso, 0 box.
    int GetSelectMode() const { return m_selectMode; }
    void SetSelectMode(int mode);
    // 1 track ball, 0 track surface.
    int GetRotateMode() const { return m_rotateMode; }
    void SetRotateMode(int mode);
    const std::string& GetToleranceText() const { return m_toleranceText; }
    void SetToleranceText(const std::string& text);
    bool GetSynchronize() const { return m_synchronize; }
    void SetSynchronize(bool on);
    bool GetDisableAcceleration() const { return m_disableAcceleration; }
    void SetDisableAcceleration(bool on);

private:
    int m_selectMode = 1;
    int m_rotateMode = 0;
    std::string m_toleranceText;
    bool m_synchronize = false;
    bool m_disableAcceleration = true;
    bool m_loadedAcceleration = true;
};

// Dialog 204: projection, quality, depth cue, fast rendering, line width, background.
class GraphicsOptionsModel : public OptionsPageModel {
public:
    static constexpr unsigned kOrthographic = 268, kPerspective = 269, kAngle = 270;
    static constexpr unsigned kLow = 271, kMedium = 272, kHigh = 273, kUltra = 274;
    static constexpr unsigned kDepthCue = 275, kFastRender = 276, kLineWidth = 277, kBackground = 1003;
    static constexpr unsigned kUltraMessage = 238;

    explicit GraphicsOptionsModel(OptionsContext& context) : OptionsPageModel(context, OptionsDialogs::kGraphics) {}
    void LoadFromSettings() override;
    std::optional<OptionRefusal> Validate() const override;
    // The page's values into the record, then ApplySettings.
    bool OnApply() override;

    int GetProjection() const { return m_projection; }
    void SetProjection(int projection);
    bool IsAngleEnabled() const { return m_projection == 1; }
    const std::string& GetAngleText() const { return m_angleText; }
    void SetAngleText(const std::string& text);
    int GetQuality() const { return m_quality; }
    // Ultra high with surfaces in the document asks first (while the warning is on); No puts
    // the previous quality back.
    void SetQuality(int quality);
    // The quality radio that shows a quality: 0 Low, 2 High, 3 Ultra, anything else Medium.
    static unsigned QualityButton(int quality);
    bool GetDepthCue() const { return m_depthCue; }
    void SetDepthCue(bool on);
    bool GetFastRender() const { return m_fastRender; }
    void SetFastRender(bool on);
    const std::string& GetLineWidthText() const { return m_lineWidthText; }
    void SetLineWidthText(const std::string& text);
    const Halcyne::Color& GetBackground() const { return m_background; }
    // The colour confirmed in the colour dialog, made opaque.
    void SetBackground(const Halcyne::Color& color);

private:
    int m_projection = 0;
    std::string m_angleText;
    int m_quality = 1;
    bool m_depthCue = false;
    bool m_fastRender = true;
    std::string m_lineWidthText;
    Halcyne::Color m_background;
};

// Dialog 207: split-screen stereo angle and viewing, separation and skew factors.
class StereoOptionsModel : public OptionsPageModel {
public:
    static constexpr unsigned kRelaxed = 301, kCrossed = 300, kAngle = 296, kSeparation = 1189, kSkew = 1190;

    explicit StereoOptionsModel(OptionsContext& context) : OptionsPageModel(context, OptionsDialogs::kStereo) {}
    void LoadFromSettings() override;
    std::optional<OptionRefusal> Validate() const override;
    bool OnApply() override;

    bool GetCrossed() const { return m_crossed; }
    void SetCrossed(bool crossed);
    const std::string& GetAngleText() const { return m_angleText; }
    void SetAngleText(const std::string& text);
    const std::string& GetSeparationText() const { return m_separationText; }
    void SetSeparationText(const std::string& text);
    const std::string& GetSkewText() const { return m_skewText; }
    void SetSkewText(const std::string& text);

private:
    bool m_crossed = false;
    std::string m_angleText = "0";
    std::string m_separationText = "1";
    std::string m_skewText = "1";
};

// Dialog 206: four lights (only light 1 visible), their colours and directions.
class LightingOptionsModel : public OptionsPageModel {
public:
    static constexpr int kLights = 4;
    static constexpr unsigned kLightDirection = 1244;
    static constexpr std::array<unsigned, kLights> kEnableBoxes{1245, 1246, 1247, 1248};
    static constexpr std::array<unsigned, kLights> kColorButtons{1025, 1026, 1027, 1028};

    explicit LightingOptionsModel(OptionsContext& context) : OptionsPageModel(context, OptionsDialogs::kLighting) {}
    void LoadFromSettings() override;

    bool GetEnabled(int light) const;
    void SetEnabled(int light, bool on);
    Halcyne::Color GetColor(int light) const;
    void SetColor(int light, const Halcyne::Color& color);
    Halcyne::Point3d GetDirection(int light) const;
    // The light-direction control moved the light.
    void OnLightMoved(int light, const Halcyne::Point3d& direction);

private:
    static bool InRange(int light) { return light >= 0 && light < kLights; }
    struct Light {
        bool enabled = false;
        Halcyne::Color color;
        Halcyne::Point3d direction;
    };
    std::array<Light, kLights> m_lights;
};

// Dialog 205: the seven import check boxes.
class ImportOptionsModel : public OptionsPageModel {
public:
    enum class Flag { Convert2Dto3D, AddHydrogens, DisplayUnitCell, UseCharges, CreateAnimation, SecondaryStructure,
                      PerceiveAromaticity };
    // The check box of each flag, in the order above.
    static constexpr std::array<unsigned, 7> kBoxes{279, 280, 281, 302, 1197, 283, 304};

    explicit ImportOptionsModel(OptionsContext& context) : OptionsPageModel(context, OptionsDialogs::kImport) {}
    void LoadFromSettings() override;

    bool Get(Flag flag) const { return m_flags[static_cast<size_t>(flag)]; }
    void Set(Flag flag, bool on);

private:
    std::array<bool, 7> m_flags{};
};

// Dialog 251: the atom, protein and DNA/RNA display styles used on import.
class DefaultStylesOptionsModel : public OptionsPageModel {
public:
    enum class List { Atom, Protein, DnaRna };
    static constexpr unsigned kAtomList = 1234, kProteinList = 1232, kDnaRnaList = 1233;

    struct Entry {
        const char* text;
        int code;
    };
    // The entries of a list in their order, with their import codes.
    static const std::vector<Entry>& Entries(List list);
    // The entry index showing a code: an unknown atom code shows "Line", others "Off".
    static int IndexOfCode(List list, int code);
    // The code of a text, compared without regard to case: unknown gives 1 (atom) or 0.
    static int CodeOfText(List list, const std::string& text);

    explicit DefaultStylesOptionsModel(OptionsContext& context)
        : OptionsPageModel(context, OptionsDialogs::kDefaultStyles)
    {
    }
    void LoadFromSettings() override;
    // All three Off is refused with message 234 (at apply only: the page can be left).
    std::optional<OptionRefusal> ValidateApply() const override;

    int GetIndex(List list) const { return m_index[static_cast<size_t>(list)]; }
    // The user chose the entry with that text.
    void SelectText(List list, const std::string& text);

private:
    int Code(List list) const;
    std::array<int, 3> m_index{1, 0, 0};
};

template <typename Page>
Page& OptionsContext::Get()
{
    for (auto& page : m_pages)
        if (auto* typed = dynamic_cast<Page*>(page.get()))
            return *typed;
    throw std::logic_error("no such options page");
}

// The six pages of the display-style sheet as plain models: each holds the values its controls
// show (by control identifier), what is enabled and checked, its changed flags and its member
// command; it reads the selection, opens, takes the user's clicks and typing, and fills its
// command. The widgets in StylePages.h only mirror a model. Opening a page never marks it
// changed and a radio group with nothing checked sets no style, so viewing and then OK changes
// nothing.
#pragma once

#include "commands/AtomCellDisplayStyles.h"
#include "commands/ChainDisplayStyles.h"
#include "commands/LabelSurfaceDisplayStyles.h"
#include "core/Color.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Halcyne {
class ChemDoc;
class TreeRoot;
} // namespace Halcyne

class CqvxVeskCtrl;

// Control identifiers the style pages share.
namespace StyleControl {
inline constexpr int kColorButton = 1003;
inline constexpr int kSchemeRadio = 1012;
inline constexpr int kCustomRadio = 1013;
inline constexpr int kSchemeList = 1014;
} // namespace StyleControl

// A value that failed the range check: the field to focus and the message to show.
struct RangeFailure {
    int controlId = 0;
    std::string message;
};

// A number typed into an edit, checked against its range when the page's values are taken.
struct NumberField {
    int id = 0;
    int labelId = 0;
    double value = 0;
    double minimum = 0;
    double maximum = 0;
    bool isFloat = true; // shown with float precision, else double
    std::string text;
};

// The text a number field shows for its value ("%g" at float or double precision).
std::string FormatFieldNumber(double value, bool isFloat);
// The first entry that begins with the text, ignoring ASCII case as list boxes search; -1 when
// none does.
int FindPrefixEntry(const std::vector<std::string>& entries, const std::string& text);
// A label font size typed as text: a real number cut towards zero; 10 when the text does not
// start with a number or the number is not finite or does not fit in 32 bits.
long ReadLabelFontSize(const std::string& text);

class StylePageModel {
public:
    explicit StylePageModel(unsigned templateId) : m_templateId(templateId) {}
    virtual ~StylePageModel() = default;
    StylePageModel(const StylePageModel&) = delete;
    StylePageModel& operator=(const StylePageModel&) = delete;

    unsigned GetTemplateId() const { return m_templateId; }
    // Whether the page's command suits the document.
    virtual bool IsApplicable(const Halcyne::ChemDoc* doc) const = 0;
    // The same from a survey of the document made with (at least) the page's kinds: the sheet
    // surveys once for all its pages.
    virtual bool IsApplicable(const DisplayStyleSurvey& survey) const = 0;
    virtual std::vector<DisplayStyleSurvey::Kind> GetSurveyKinds() const = 0;
    // The read step: the values the selection shares.
    void Read(const Halcyne::TreeRoot* root);
    virtual void Read(const DisplayStyleSurvey& survey) = 0;
    // The opening of the page's window: lists, checks and enabling. Never marks the page changed.
    virtual void Open(const Halcyne::ChemDoc* doc) = 0;

    // The user's actions, by control identifier. A click on the colour button passes what the
    // colour dialog answered (nothing for Cancel).
    virtual void Click(int id) = 0;
    virtual void ClickColorButton(const std::optional<Halcyne::Color>& chosen) = 0;
    // Typing into an edit or an editable list.
    virtual void Type(int id, const std::string& text);
    // A selection change in a list.
    virtual void Select(int id, int index) = 0;

    // Takes and checks every number field; the first failure in field order.
    std::optional<RangeFailure> Transfer();
    // When changed and the apply step succeeds: clears the changed state and answers a copy of
    // the filled command; otherwise null.
    std::unique_ptr<CmdDisplayStyle> BuildCommand();

    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

    // What the controls show.
    bool IsEnabled(int id) const;
    bool IsChecked(int id) const;
    std::string GetText(int id) const;
    const std::vector<std::string>& GetEntries(int id) const;
    int GetSelection(int id) const;
    const Halcyne::Color& GetButtonColor() const { return m_buttonColor; }
    // The radio groups: each group's identifiers in template order, and its choice (-1: none).
    struct RadioGroup {
        std::vector<int> ids;
        int* choice;
    };
    const std::vector<RadioGroup>& GetRadioGroups() const { return m_radioGroups; }
    std::vector<NumberField>& GetNumberFields() { return m_numbers; }

protected:
    // Fills the member command from the variables (after a successful transfer).
    virtual bool ApplyStep() = 0;
    virtual std::unique_ptr<CmdDisplayStyle> CopyCommand() const = 0;

    void Enable(std::initializer_list<int> ids, bool on);
    void SetCheck(int id, bool on) { m_checks[id] = on; }
    void SetRadio(int groupFirstId, int choice);
    int RadioIndex(int id, int** choice) const;
    NumberField* FindNumber(int id);
    NumberField& AddNumber(NumberField field);
    void ShowNumbers();
    void SetEntries(int id, std::vector<std::string> entries) { m_lists[id].entries = std::move(entries); }
    // Selects the first entry that begins with the text; answers the index or -1.
    int SelectPrefix(int id, const std::string& text);
    void SetSelection(int id, int index) { m_lists[id].selection = index; }
    void AddRadioGroup(std::vector<int> ids, int* choice) { m_radioGroups.push_back({std::move(ids), choice}); }
    // The colour button pressed: the colour choice becomes custom (1), with the chosen colour
    // when one is given.
    void PickButtonColor(const std::optional<Halcyne::Color>& chosen, int& colorChoice, bool& colorChanged);
    // An entry of the scheme list picked: the colour choice becomes the scheme (0). Other lists
    // are not the scheme's and change nothing.
    void PickScheme(int id, int index, std::string& scheme, int& colorChoice);

    Halcyne::Color m_buttonColor;
    std::map<int, bool> m_checks;

private:
    struct ListState {
        std::vector<std::string> entries;
        int selection = -1;
    };
    const unsigned m_templateId;
    bool m_changed = false;
    std::map<int, bool> m_enabled;
    std::map<int, ListState> m_lists;
    std::vector<NumberField> m_numbers;
    std::vector<RadioGroup> m_radioGroups;
};

class AtomStyleModel : public StylePageModel {
public:
    static constexpr unsigned kTemplateId = 253;
    static constexpr int kStyleIds[7] = {1000, 1006, 1007, 1008, 1009, 1010, 1011};
    static constexpr int kBondOrders = 1015;
    static constexpr int kStickSize = 1016, kBallSize = 1017, kCpkScale = 1018;
    static constexpr int kStickLabel = 1019, kBallLabel = 1020, kCpkLabel = 1021;

    AtomStyleModel();
    bool IsApplicable(const Halcyne::ChemDoc* doc) const override;
    bool IsApplicable(const DisplayStyleSurvey& survey) const override;
    std::vector<DisplayStyleSurvey::Kind> GetSurveyKinds() const override { return CmdDisplayStyleAtom::SurveyKinds(); }
    using StylePageModel::Read;
    void Read(const DisplayStyleSurvey& survey) override;
    void Open(const Halcyne::ChemDoc* doc) override;
    void Click(int id) override;
    void ClickColorButton(const std::optional<Halcyne::Color>& chosen) override;
    void Type(int id, const std::string& text) override;
    void Select(int id, int index) override;

    int GetStyleChoice() const { return m_style; }
    const CmdDisplayStyleAtom& GetCommand() const { return m_command; }
    // The bond-order switch every atom page starts from, for the whole process.
    static bool& RememberedBondOrders();

protected:
    bool ApplyStep() override;
    std::unique_ptr<CmdDisplayStyle> CopyCommand() const override;

private:
    void EnableForStyle();

    int m_style = -1;
    int m_colorChoice = -1;
    std::string m_scheme;
    std::vector<std::string> m_schemeNames;
    bool m_colorChanged = false;
    bool m_stickChanged = false;
    bool m_ballChanged = false;
    bool m_cpkChanged = false;
    CmdDisplayStyleAtom m_command;
};

class CellStyleModel : public StylePageModel {
public:
    static constexpr unsigned kTemplateId = 254;
    static constexpr int kStyleIds[3] = {1000, 1006, 1007};
    static constexpr int kLabelAxes = 1022, kRadius = 1016, kRadiusLabel = 1023, kColorLabel = 1024;

    CellStyleModel();
    bool IsApplicable(const Halcyne::ChemDoc* doc) const override;
    bool IsApplicable(const DisplayStyleSurvey& survey) const override;
    std::vector<DisplayStyleSurvey::Kind> GetSurveyKinds() const override { return CmdDisplayStyleCell::SurveyKinds(); }
    using StylePageModel::Read;
    void Read(const DisplayStyleSurvey& survey) override;
    void Open(const Halcyne::ChemDoc* doc) override;
    void Click(int id) override;
    void ClickColorButton(const std::optional<Halcyne::Color>& chosen) override;
    void Type(int id, const std::string& text) override;
    void Select(int, int) override {}

    int GetStyleChoice() const { return m_style; }

protected:
    bool ApplyStep() override;
    std::unique_ptr<CmdDisplayStyle> CopyCommand() const override;

private:
    void EnableForStyle(int style);

    int m_style = 2;
    bool m_axesChanged = false;
    bool m_colorChanged = false;
    bool m_radiusChanged = false;
    bool m_styleChanged = false;
    CmdDisplayStyleCell m_command;
};

class ProteinStyleModel : public StylePageModel {
public:
    static constexpr unsigned kTemplateId = 255;
    static constexpr int kStyleIds[8] = {1000, 1026, 1027, 1028, 1029, 1030, 1031, 1032};
    static constexpr int kSize = 1033, kSizeLabel = 1034;

    ProteinStyleModel();
    bool IsApplicable(const Halcyne::ChemDoc* doc) const override;
    bool IsApplicable(const DisplayStyleSurvey& survey) const override;
    std::vector<DisplayStyleSurvey::Kind> GetSurveyKinds() const override { return CmdDisplayStyleAminoAcidChain::SurveyKinds(); }
    using StylePageModel::Read;
    void Read(const DisplayStyleSurvey& survey) override;
    void Open(const Halcyne::ChemDoc* doc) override;
    void Click(int id) override;
    void ClickColorButton(const std::optional<Halcyne::Color>& chosen) override;
    void Type(int id, const std::string& text) override;
    void Select(int id, int index) override;

    int GetStyleChoice() const { return m_style; }
    int GetColorChoice() const { return m_colorChoice; }

protected:
    bool ApplyStep() override;
    std::unique_ptr<CmdDisplayStyle> CopyCommand() const override;

private:
    int m_style = -1;
    int m_colorChoice = -1;
    std::string m_scheme;
    bool m_sizeChanged = false;
    bool m_colorChanged = false;
    // Whether the schematic style suits, found by the read step.
    std::optional<bool> m_schematicSuitable;
    CmdDisplayStyleAminoAcidChain m_command;
};

class NucleicAcidStyleModel : public StylePageModel {
public:
    static constexpr unsigned kTemplateId = 257;
    static constexpr int kBackboneIds[3] = {1269, 1058, 1113};
    static constexpr int kBasePairIds[3] = {1266, 1267, 1268};

    NucleicAcidStyleModel();
    bool IsApplicable(const Halcyne::ChemDoc* doc) const override;
    bool IsApplicable(const DisplayStyleSurvey& survey) const override;
    std::vector<DisplayStyleSurvey::Kind> GetSurveyKinds() const override { return CmdDisplayStyleNucleicAcidChain::SurveyKinds(); }
    using StylePageModel::Read;
    void Read(const DisplayStyleSurvey& survey) override;
    void Open(const Halcyne::ChemDoc* doc) override;
    void Click(int id) override;
    void ClickColorButton(const std::optional<Halcyne::Color>& chosen) override;
    void Select(int id, int index) override;

    int GetBackbone() const { return m_backbone; }
    int GetBasePairs() const { return m_basePairs; }

protected:
    bool ApplyStep() override;
    std::unique_ptr<CmdDisplayStyle> CopyCommand() const override;

private:
    void BackboneRoutine();
    void BasePairRoutine();

    int m_backbone = -1;
    int m_basePairs = -1;
    int m_colorChoice = 0;
    std::string m_scheme = "Residue";
    bool m_colorChanged = false;
    CmdDisplayStyleNucleicAcidChain m_command;
};

class LabelStyleModel : public StylePageModel {
public:
    static constexpr unsigned kTemplateId = 256;
    static constexpr int kOff = 1000, kOn = 1001, kDefaultColor = 1002, kCustomColor = 1025;
    static constexpr int kFaceList = 1004, kSizeList = 1005;
    // The size list's entries (no 28, unlike the label dialog's).
    static const std::vector<std::string>& SizeEntries();

    LabelStyleModel();
    bool IsApplicable(const Halcyne::ChemDoc* doc) const override;
    bool IsApplicable(const DisplayStyleSurvey& survey) const override;
    std::vector<DisplayStyleSurvey::Kind> GetSurveyKinds() const override { return CmdDisplayStyleLabel::SurveyKinds(); }
    using StylePageModel::Read;
    void Read(const DisplayStyleSurvey& survey) override;
    // The face list is the font-name list given here (the view passes GetFontNames()).
    void SetFaceNames(std::vector<std::string> faces) { m_faces = std::move(faces); }
    void Open(const Halcyne::ChemDoc* doc) override;
    void Click(int id) override;
    void ClickColorButton(const std::optional<Halcyne::Color>& chosen) override;
    void Type(int id, const std::string& text) override;
    void Select(int id, int index) override;

    int GetDisplayChoice() const { return m_display; }
    int GetColorChoice() const { return m_colorChoice; }

protected:
    bool ApplyStep() override;
    std::unique_ptr<CmdDisplayStyle> CopyCommand() const override;

private:
    int m_display = -1;
    int m_colorChoice = 0;
    std::vector<std::string> m_faces;
    std::string m_face;
    std::string m_sizeText;
    std::string m_faceRead;
    std::optional<long> m_sizeRead;
    bool m_colorChanged = false;
    bool m_sizeTyped = false;
    CmdDisplayStyleLabel m_command;
};

class SurfaceStyleModel : public StylePageModel {
public:
    static constexpr unsigned kTemplateId = 258;
    static constexpr int kStyleIds[4] = {1000, 1038, 1039, 1040};
    static constexpr int kProbeRadius = 1041, kTransparent = 1042, kWireMesh = 1043, kProbeLabel = 1044;

    SurfaceStyleModel();
    bool IsApplicable(const Halcyne::ChemDoc* doc) const override;
    bool IsApplicable(const DisplayStyleSurvey& survey) const override;
    std::vector<DisplayStyleSurvey::Kind> GetSurveyKinds() const override { return CmdDisplayStyleSurface::SurveyKinds(); }
    using StylePageModel::Read;
    void Read(const DisplayStyleSurvey& survey) override;
    void Open(const Halcyne::ChemDoc* doc) override;
    void Click(int id) override;
    void ClickColorButton(const std::optional<Halcyne::Color>& chosen) override;
    void Type(int id, const std::string& text) override;
    void Select(int id, int index) override;

    int GetSurfaceChoice() const { return m_surface; }

protected:
    bool ApplyStep() override;
    std::unique_ptr<CmdDisplayStyle> CopyCommand() const override;

private:
    void EnableForSurface(int choice);

    int m_surface = -1;
    int m_colorChoice = -1;
    std::string m_scheme;
    bool m_transparentChanged = false;
    bool m_wireMeshChanged = false;
    bool m_probeChanged = false;
    bool m_colorChanged = false;
    CmdDisplayStyleSurface m_command;
};

// The six page models in the sheet's order: atom, label, protein, DNA/RNA, cell, surface.
std::vector<std::unique_ptr<StylePageModel>> MakeStylePageModels();
// The commands of the changed pages joined into one, in page order; null when none built one.
std::unique_ptr<CmdDisplayStyle> BuildCompositeCommand(const std::vector<StylePageModel*>& pages);
// Runs the joined command through the control (no merging, view update on); false when no page
// built one.
bool ApplyStylePages(CqvxVeskCtrl& control, const std::vector<StylePageModel*>& pages);

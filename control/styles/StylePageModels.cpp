// The style-page models: read steps, opening, handlers and apply steps of the six pages, and
// the join of their commands into one undo step.
#include "control/styles/StylePageModels.h"

#include "control/core/VeskControl.h"
#include "core/StringUtils.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

using Halcyne::Color;

namespace {

// Holds the state of the style pages and turns it into display-style commands. Read takes over
// what the surveyed objects have in common, and Open then fills the lists and enables controls
// from what Read stored, so Read has to come first. The handlers record edits and set the page's
// changed mark. BuildCommand checks the number fields, runs the page's ApplyStep on its own
// command and returns a copy. BuildCompositeCommand joins the copies of the changed pages, and
// ApplyStylePages executes the result on the control.
const Color kLabelGreen(0, 255, 0);

// A colour taken from the colour button goes to a command opaque.
Color OpaqueColor(const Color& c)
{
    return Color(c.GetR(), c.GetG(), c.GetB(), 0);
}

// Dropping names shifts the positions, so an index into the shown list does not fit the command's
// own list. The pages therefore pass schemes on by name, read back through GetText.
std::vector<std::string> NonEmptyNames(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& name : names)
        if (!name.empty())
            out.push_back(name);
    return out;
}

// The position doubles as the radio choice, and -1 tells the Click handlers that the identifier
// belongs to another control.
int IndexOfId(const int* ids, int count, int id)
{
    for (int i = 0; i < count; ++i)
        if (ids[i] == id)
            return i;
    return -1;
}

// Atom style value -> radio index, and whether the bond-order box is cleared.
struct AtomStyleShown {
    int radio;
    bool clearsBondOrders;
};
// Indexed by style value; it has to stay the inverse of kAtomStyleApplied. Style 7 shows radio 2
// with the box cleared, and radio 2 with the box off applies kAtomStyleApplied[2][1] = 7 again.
constexpr AtomStyleShown kAtomStyleShown[11] = {
    {0, false}, {1, false}, {2, false}, {3, false}, {5, false}, {6, false},
    {1, true},  {2, true},  {3, true},  {4, false}, {4, true},
};
// Radio index -> style value with bond orders on and off.
constexpr long kAtomStyleApplied[7][2] = {{0, 0}, {1, 6}, {2, 7}, {3, 8}, {9, 10}, {4, 4}, {5, 5}};

// The protein style that needs whole chains.
constexpr long kSchematicStyle = 6;

// Protein radio index -> style value.
constexpr long kProteinStyleOfRadio[8] = {0, 7, 4, 1, 2, 3, 5, 6};

// Nucleic-acid style value -> backbone and base-pair choices.
struct NucleicShown {
    int backbone;
    int basePairs;
};
NucleicShown NucleicChoices(long style)
{
    // Indexed by style value and mirrored by the tables in NucleicAcidStyleModel::ApplyStep. A
    // value outside 0 to 6 is shown like style 1, which also keeps the index inside the array.
    constexpr NucleicShown kShown[7] = {{0, 0}, {1, 1}, {1, 2}, {1, 0}, {2, 1}, {2, 2}, {2, 0}};
    return style >= 0 && style <= 6 ? kShown[style] : NucleicShown{1, 1};
}

constexpr int kColorGroupIds[] = {StyleControl::kSchemeRadio, StyleControl::kCustomRadio, StyleControl::kSchemeList,
                                   StyleControl::kColorButton};

} // namespace

std::string FormatFieldNumber(double value, bool isFloat)
{
    char text[64];
    // Six digits hide the rounding of a float: 0.2 stored as float would show as 0.200000002980232
    // with fifteen.
    std::snprintf(text, sizeof text, "%.*g", isFloat ? 6 : 15, value);
    return text;
}

// Returns the first entry that starts with the text, ignoring the case of ASCII letters, so "res"
// finds "Residue". The order of the entries decides between several matches. An empty text matches
// the first entry of a non-empty list.
int FindPrefixEntry(const std::vector<std::string>& entries, const std::string& text)
{
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        if (entry.size() < text.size())
            continue;
        if (std::equal(text.begin(), text.end(), entry.begin(),
                       [&](char a, char b) { return fold(a) == fold(b); }))
            return static_cast<int>(i);
    }
    return -1;
}

// Reads the leading number and cuts it towards zero, ignoring what follows it: " +12.7pt" gives
// 12. Text without a leading finite number, or with one outside the 32-bit range, gives 10.
// Nothing else is limited here, so zero and negative sizes pass through.
long ReadLabelFontSize(const std::string& text)
{
    constexpr long kUnparsed = 10;
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    // std::from_chars does not accept a leading plus sign, so it is stepped over first.
    if (start < text.size() && text[start] == '+')
        ++start;
    double value = 0;
    const char* first = text.data() + start;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc() || end == first || !std::isfinite(value))
        return kUnparsed;
    const double cut = std::trunc(value);
    // The range is tested while the value is still a double, because converting one that does not
    // fit the integer type is undefined.
    if (cut < INT32_MIN || cut > INT32_MAX)
        return kUnparsed;
    return static_cast<long>(cut);
}

// ---- the page base

void StylePageModel::Read(const Halcyne::TreeRoot* root)
{
    // The survey is a temporary that ends with this call, so an override of the other Read must
    // copy what it needs and keep no reference to it.
    Read(DisplayStyleSurvey(root, GetSurveyKinds()));
}

// Stores the raw text alone; the value stays as it was until Transfer parses it. An identifier
// without a number field is ignored.
void StylePageModel::Type(int id, const std::string& text)
{
    if (NumberField* field = FindNumber(id))
        field->text = text;
}

// Parses the fields in the order they were added and stops at the first bad one. Fields before it
// already hold their new values by then, while the bad one and those after it keep their old ones.
// Disabled fields are checked too.
std::optional<RangeFailure> StylePageModel::Transfer()
{
    for (NumberField& field : m_numbers) {
        std::string text = field.text;
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.pop_back();
        double value = 0;
        if (!Halcyne::StringUtils::StringToReal(text.c_str(), value) || !std::isfinite(value))
            return RangeFailure{field.id, "Enter a number."};
        // Rounding comes before the range test, so the number tested is the one stored. A typed
        // 0.1 becomes about 0.1000000015 and still meets a minimum of 0.1.
        if (field.isFloat)
            value = static_cast<float>(value);
        if (!(value >= field.minimum && value <= field.maximum))
            return RangeFailure{field.id, "Enter a number between " + FormatFieldNumber(field.minimum, field.isFloat) +
                                              " and " + FormatFieldNumber(field.maximum, field.isFloat) + "."};
        field.value = value;
    }
    return std::nullopt;
}

std::unique_ptr<CmdDisplayStyle> StylePageModel::BuildCommand()
{
    // The order matters: ApplyStep reads field values that Transfer has just set, so it must not
    // run after a failed transfer. On any of these early exits the changed mark keeps its state,
    // and a page with a bad number can be tried again once the text is corrected.
    if (!m_changed || Transfer().has_value() || !ApplyStep())
        return nullptr;
    m_changed = false;
    // The caller owns a copy; the page keeps its own command, which later edits and applies go on
    // using.
    return CopyCommand();
}

bool StylePageModel::IsEnabled(int id) const
{
    // A control that Enable has not mentioned counts as enabled, so pages need to record a state
    // just for those they switch.
    const auto it = m_enabled.find(id);
    return it == m_enabled.end() || it->second;
}

bool StylePageModel::IsChecked(int id) const
{
    // Radio buttons are looked up first, and their state comes from the group's choice instead of
    // m_checks. A choice of -1 matches no index, so the whole group shows unchecked.
    int* choice = nullptr;
    const int index = RadioIndex(id, &choice);
    if (choice != nullptr)
        return *choice == index;
    const auto it = m_checks.find(id);
    return it != m_checks.end() && it->second;
}

std::string StylePageModel::GetText(int id) const
{
    // Number fields win over lists with the same identifier. A list with no selection, or one
    // beyond its entries, gives an empty string, which the apply steps take as no scheme.
    for (const NumberField& field : m_numbers)
        if (field.id == id)
            return field.text;
    const auto it = m_lists.find(id);
    if (it != m_lists.end() && it->second.selection >= 0 &&
        it->second.selection < static_cast<int>(it->second.entries.size()))
        return it->second.entries[static_cast<std::size_t>(it->second.selection)];
    return {};
}

const std::vector<std::string>& StylePageModel::GetEntries(int id) const
{
    // The function returns a reference, so an identifier without a list needs an empty vector that
    // outlives the call.
    static const std::vector<std::string> kNone;
    const auto it = m_lists.find(id);
    return it == m_lists.end() ? kNone : it->second.entries;
}

int StylePageModel::GetSelection(int id) const
{
    const auto it = m_lists.find(id);
    return it == m_lists.end() ? -1 : it->second.selection;
}

void StylePageModel::Enable(std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        m_enabled[id] = on;
}

void StylePageModel::SetRadio(int groupFirstId, int choice)
{
    // A group is known by its first identifier, so every group must have at least one. The choice
    // is written through the pointer into the page's own member.
    for (RadioGroup& group : m_radioGroups)
        if (group.ids.front() == groupFirstId)
            *group.choice = choice;
}

int StylePageModel::RadioIndex(int id, int** choice) const
{
    // Hands back both the position inside the group and the address of the page's choice. On a
    // miss the pointer is set to null, which is what IsChecked tests.
    for (const RadioGroup& group : m_radioGroups)
        for (std::size_t i = 0; i < group.ids.size(); ++i)
            if (group.ids[i] == id) {
                *choice = group.choice;
                return static_cast<int>(i);
            }
    *choice = nullptr;
    return -1;
}

NumberField* StylePageModel::FindNumber(int id)
{
    for (NumberField& field : m_numbers)
        if (field.id == id)
            return &field;
    return nullptr;
}

NumberField& StylePageModel::AddNumber(NumberField field)
{
    m_numbers.push_back(std::move(field));
    return m_numbers.back();
}

// Rewrites every text from its stored value, so typed text that has not gone through Transfer is
// lost.
void StylePageModel::ShowNumbers()
{
    for (NumberField& field : m_numbers)
        field.text = FormatFieldNumber(field.value, field.isFloat);
}

void StylePageModel::PickButtonColor(const std::optional<Color>& chosen, int& colorChoice, bool& colorChanged)
{
    // Using the colour button selects the custom colour even when no colour comes back: the button
    // then keeps its old colour, but the page still counts as changed and will send it.
    colorChoice = 1;
    if (chosen)
        m_buttonColor = *chosen;
    colorChanged = true;
    SetChanged(true);
}

void StylePageModel::PickScheme(int id, int index, std::string& scheme, int& colorChoice)
{
    if (id != StyleControl::kSchemeList)
        return;
    // The selection must be set before GetText, which reads the selected entry. Picking a scheme
    // also switches the radio from custom colour back to scheme.
    SetSelection(id, index);
    scheme = GetText(id);
    colorChoice = 0;
    SetChanged(true);
}

int StylePageModel::SelectPrefix(int id, const std::string& text)
{
    // Indexing creates an empty list for an unknown identifier. Without a match the selection
    // becomes -1, so an earlier selection does not survive a failed search.
    ListState& list = m_lists[id];
    list.selection = FindPrefixEntry(list.entries, text);
    return list.selection;
}

// ---- atoms

bool& AtomStyleModel::RememberedBondOrders()
{
    // One value shared by all atom pages in the process: ApplyStep writes it, and the constructor
    // and Read take it as the starting state of the bond-order box.
    static bool remembered = true;
    return remembered;
}

AtomStyleModel::AtomStyleModel() : StylePageModel(kTemplateId)
{
    // The group keeps the address of m_style, so SetRadio and IsChecked work directly on the
    // page's member.
    AddRadioGroup({std::begin(kStyleIds), std::end(kStyleIds)}, &m_style);
    AddRadioGroup({StyleControl::kSchemeRadio, StyleControl::kCustomRadio}, &m_colorChoice);
    AddNumber({kStickSize, kStickLabel, 0.2, 0.1, 1.0, true, {}});
    AddNumber({kBallSize, kBallLabel, 0.4, 0.1, 2.0, true, {}});
    AddNumber({kCpkScale, kCpkLabel, 1.0, 0.1, 2.5, true, {}});
    m_checks[kBondOrders] = RememberedBondOrders();
    // The number fields are added with empty texts; this fills them from their starting values.
    ShowNumbers();
}

bool AtomStyleModel::IsApplicable(const Halcyne::ChemDoc* doc) const
{
    return m_command.IsSuitable(doc);
}

bool AtomStyleModel::IsApplicable(const DisplayStyleSurvey& survey) const
{
    return m_command.IsSuitableFor(survey);
}

void AtomStyleModel::Read(const DisplayStyleSurvey& survey)
{
    // The survey fills a local command, so its values reach the page but not m_command. That one
    // is changed by ApplyStep alone.
    CmdDisplayStyleAtom read;
    read.SetInitialValuesFrom(survey);
    m_checks[kBondOrders] = RememberedBondOrders();
    if (read.IsStyleDefined()) {
        const long style = read.GetStyle();
        // The bounds protect the eleven-entry table; any other defined value leaves all style
        // radios unchecked. A style the atoms do not share is undefined and leaves m_style as it
        // was.
        if (style >= 0 && style <= 10) {
            m_style = kAtomStyleShown[style].radio;
            // The style can clear the box but does not set it: style 1 keeps the remembered state,
            // style 6 shows the same radio with the box off.
            if (kAtomStyleShown[style].clearsBondOrders)
                m_checks[kBondOrders] = false;
        } else {
            m_style = -1;
        }
    }
    if (read.IsBallSizeDefined())
        FindNumber(kBallSize)->value = read.GetBallSize();
    if (read.IsStickSizeDefined())
        FindNumber(kStickSize)->value = read.GetStickSize();
    if (read.IsCPKScaleDefined())
        FindNumber(kCpkScale)->value = read.GetCPKScale();
    m_schemeNames = read.GetSchemeList();
    if (!read.IsColorDefined())
        m_scheme = read.GetScheme();
    m_buttonColor = read.GetColor();
    ShowNumbers();
}

void AtomStyleModel::Open(const Halcyne::ChemDoc*)
{
    ShowNumbers();
    SetEntries(StyleControl::kSchemeList, NonEmptyNames(m_schemeNames));
    m_scheme = "Element";
    SelectPrefix(StyleControl::kSchemeList, m_scheme);
    EnableForStyle();
}

void AtomStyleModel::EnableForStyle()
{
    // With no radio checked the page is enabled as for radio 1: colours and bond orders on, all
    // three size fields off. Radio 3 adds stick and ball sizes, while radio 5 offers the scale and
    // the colours.
    const int style = m_style >= 0 && m_style <= 6 ? m_style : 1;
    const bool colors = style != 0;
    const bool bonds = style >= 1 && style <= 4;
    for (int id : kColorGroupIds)
        Enable({id}, colors);
    Enable({kBondOrders}, bonds);
    Enable({kStickSize, kStickLabel}, style >= 2 && style <= 4);
    Enable({kBallSize, kBallLabel}, style == 3 || style == 4);
    Enable({kCpkScale, kCpkLabel}, style == 5);
}

// An identifier that is not handled returns before SetChanged, so a stray click cannot cause a
// command.
void AtomStyleModel::Click(int id)
{
    const int style = IndexOfId(kStyleIds, 7, id);
    if (style >= 0) {
        m_style = style;
        EnableForStyle();
    } else if (id == StyleControl::kSchemeRadio) {
        m_colorChoice = 0;
    } else if (id == StyleControl::kCustomRadio) {
        m_colorChoice = 1;
        // ApplyStep sends a custom colour only with this flag set, so choosing the radio is enough
        // to send the button's present colour.
        m_colorChanged = true;
    } else if (id == kBondOrders) {
        m_checks[kBondOrders] = !IsChecked(kBondOrders);
    } else {
        return;
    }
    SetChanged(true);
}

void AtomStyleModel::ClickColorButton(const std::optional<Color>& chosen)
{
    PickButtonColor(chosen, m_colorChoice, m_colorChanged);
}

void AtomStyleModel::Type(int id, const std::string& text)
{
    // The base stores the text; the flags below mark which sizes the user touched, and untouched
    // ones are not set in ApplyStep.
    StylePageModel::Type(id, text);
    if (id == kStickSize)
        m_stickChanged = true;
    else if (id == kBallSize)
        m_ballChanged = true;
    else if (id == kCpkScale)
        m_cpkChanged = true;
    else
        return;
    SetChanged(true);
}

void AtomStyleModel::Select(int id, int index)
{
    PickScheme(id, index, m_scheme, m_colorChoice);
}

bool AtomStyleModel::ApplyStep()
{
    const bool bondOrders = IsChecked(kBondOrders);
    // The box is remembered when the page is applied, not when it is clicked, so an abandoned
    // change has no effect on later pages.
    RememberedBondOrders() = bondOrders;
    // Radio 3 with the box off gives kAtomStyleApplied[3][1] = 8. With no radio checked no style
    // is set.
    if (m_style >= 0 && m_style <= 6)
        m_command.SetStyle(kAtomStyleApplied[m_style][bondOrders ? 0 : 1]);
    if (m_ballChanged)
        m_command.SetBallSize(static_cast<float>(FindNumber(kBallSize)->value));
    if (m_stickChanged)
        m_command.SetStickSize(static_cast<float>(FindNumber(kStickSize)->value));
    if (m_cpkChanged)
        m_command.SetCPKScale(static_cast<float>(FindNumber(kCpkScale)->value));
    if (m_colorChoice == 0 && !m_scheme.empty())
        m_command.SetScheme(m_scheme);
    else if (m_colorChoice == 1 && m_colorChanged)
        m_command.SetColor(OpaqueColor(m_buttonColor));
    return true;
}

std::unique_ptr<CmdDisplayStyle> AtomStyleModel::CopyCommand() const
{
    return std::make_unique<CmdDisplayStyleAtom>(m_command);
}

// ---- crystal cells

CellStyleModel::CellStyleModel() : StylePageModel(kTemplateId)
{
    AddRadioGroup({std::begin(kStyleIds), std::end(kStyleIds)}, &m_style);
    AddNumber({kRadius, kRadiusLabel, 0.5, 0.1, 1.0, true, {}});
    m_checks[kLabelAxes] = true;
    ShowNumbers();
}

bool CellStyleModel::IsApplicable(const Halcyne::ChemDoc* doc) const
{
    return m_command.IsSuitable(doc);
}

bool CellStyleModel::IsApplicable(const DisplayStyleSurvey& survey) const
{
    return m_command.IsSuitableFor(survey);
}

void CellStyleModel::Read(const DisplayStyleSurvey& survey)
{
    // Here the survey goes into m_command itself, unlike on the atom page. Whatever the user
    // leaves alone stays in the command as it was read.
    m_command.SetInitialValuesFrom(survey);
    if (m_command.IsStyleDefined()) {
        const long style = m_command.GetStyle();
        // A defined style other than 1 or 2 shows the first radio; an undefined one keeps the
        // current choice.
        m_style = style == 1 || style == 2 ? static_cast<int>(style) : 0;
    }
    // Cells of different radii keep the page's own radius: the command's then means nothing.
    if (m_command.IsStickRadiusDefined())
        FindNumber(kRadius)->value = m_command.GetStickRadius();
    m_buttonColor = m_command.GetColor();
    m_checks[kLabelAxes] = m_command.GetAxisFlag();
    ShowNumbers();
}

void CellStyleModel::Open(const Halcyne::ChemDoc*)
{
    ShowNumbers();
    const bool on = m_style != 0;
    // Opening enables by the same rule as a click but leaves the axes box as Read set it.
    Enable({kLabelAxes, StyleControl::kColorButton, kColorLabel}, on);
    Enable({kRadius, kRadiusLabel}, m_style == 2);
}

void CellStyleModel::EnableForStyle(int style)
{
    Enable({kRadius, kRadiusLabel}, style == 2);
    Enable({StyleControl::kColorButton, kColorLabel, kLabelAxes}, style != 0);
    // Choosing style 0 also clears the axes box. Going back to another style enables it again but
    // does not restore the check.
    if (style == 0)
        m_checks[kLabelAxes] = false;
}

void CellStyleModel::Click(int id)
{
    const int style = IndexOfId(kStyleIds, 3, id);
    if (style >= 0) {
        m_style = style;
        m_styleChanged = true;
        EnableForStyle(style);
    } else if (id == kLabelAxes) {
        m_checks[kLabelAxes] = !IsChecked(kLabelAxes);
        m_axesChanged = true;
    } else {
        return;
    }
    SetChanged(true);
}

void CellStyleModel::ClickColorButton(const std::optional<Color>& chosen)
{
    // This page has no scheme to choose, so it does not go through PickButtonColor; the rule for
    // an empty result is the same.
    if (chosen)
        m_buttonColor = *chosen;
    m_colorChanged = true;
    SetChanged(true);
}

void CellStyleModel::Type(int id, const std::string& text)
{
    StylePageModel::Type(id, text);
    if (id != kRadius)
        return;
    m_radiusChanged = true;
    SetChanged(true);
}

bool CellStyleModel::ApplyStep()
{
    // The command already holds the values read, so the flags limit the writes to properties the
    // user touched.
    if (m_styleChanged)
        m_command.SetStyle(m_style);
    if (m_radiusChanged)
        m_command.SetStickRadius(static_cast<float>(FindNumber(kRadius)->value));
    if (m_axesChanged)
        m_command.SetAxisFlag(IsChecked(kLabelAxes));
    if (m_colorChanged)
        m_command.SetColor(OpaqueColor(m_buttonColor));
    return true;
}

std::unique_ptr<CmdDisplayStyle> CellStyleModel::CopyCommand() const
{
    return std::make_unique<CmdDisplayStyleCell>(m_command);
}

// ---- protein chains

ProteinStyleModel::ProteinStyleModel() : StylePageModel(kTemplateId)
{
    AddRadioGroup({std::begin(kStyleIds), std::end(kStyleIds)}, &m_style);
    AddRadioGroup({StyleControl::kSchemeRadio, StyleControl::kCustomRadio}, &m_colorChoice);
    AddNumber({kSize, kSizeLabel, 1.0, 0.1, 5.0, true, {}});
    ShowNumbers();
}

bool ProteinStyleModel::IsApplicable(const Halcyne::ChemDoc* doc) const
{
    return m_command.IsSuitable(doc);
}

bool ProteinStyleModel::IsApplicable(const DisplayStyleSurvey& survey) const
{
    return m_command.IsSuitableFor(survey);
}

void ProteinStyleModel::Read(const DisplayStyleSurvey& survey)
{
    m_command.SetInitialValuesFrom(survey);
    if (m_command.IsStyleDefined()) {
        const long style = m_command.GetStyle();
        // The default for values outside the table: above 8 the first radio, otherwise none. The
        // loop then overrides it for listed values, so style 7 ends on radio 1 and style 6 on
        // radio 7.
        m_style = style == 8 ? -1 : style > 8 ? 0 : -1;
        for (int i = 0; i < 8; ++i)
            if (kProteinStyleOfRadio[i] == style)
                m_style = i;
    }
    m_buttonColor = m_command.GetColor();
    FindNumber(kSize)->value = m_command.GetDisplaySize();
    ShowNumbers();
    // Asked now, while the survey holds: the opening follows without a change in between.
    m_schematicSuitable = m_command.IsDisplayStyleSuitableFor(survey, kSchematicStyle);
}

void ProteinStyleModel::Open(const Halcyne::ChemDoc* doc)
{
    using Hint = CmdDisplayStyleAminoAcidChain::Hint;
    ShowNumbers();
    // A radio about to be disabled must not stay chosen, or ApplyStep would still send its style.
    // With m_style at -1 no style is sent.
    const auto uncheckAndDisable = [this](std::initializer_list<int> radios) {
        for (int id : radios) {
            if (m_style == IndexOfId(kStyleIds, 8, id))
                m_style = -1;
            Enable({id}, false);
        }
    };
    const bool hasCA = m_command.CheckHint(Hint::HasCA);
    if (!hasCA)
        uncheckAndDisable({1026, 1027, 1031});
    // These three radios need both hints, so without HasCA all six radios named here are switched
    // off.
    if (!hasCA || !m_command.CheckHint(Hint::HasO))
        uncheckAndDisable({1028, 1029, 1030});
    if (m_style == 0)
        for (int id : kColorGroupIds)
            Enable({id}, false);
    const bool sizeOn = m_command.IsStyleDefined() && m_style != 6 && m_style != 7;
    Enable({kSize, kSizeLabel}, sizeOn);
    SetEntries(StyleControl::kSchemeList, NonEmptyNames(m_command.GetSchemeList()));
    m_scheme = m_command.GetScheme();
    // Without a common scheme neither colour radio is chosen, and ApplyStep then sends neither
    // scheme nor colour until the user picks one. A defined but empty name falls back to
    // "Residue".
    if (!m_command.IsSchemeDefined()) {
        m_colorChoice = -1;
    } else {
        m_colorChoice = 0;
        if (m_scheme.empty())
            m_scheme = "Residue";
    }
    SelectPrefix(StyleControl::kSchemeList, m_scheme);
    // Uses the answer Read took from the survey when there is one, and otherwise asks the command
    // to judge the document.
    if (!(m_schematicSuitable ? *m_schematicSuitable : m_command.IsDisplayStyleSuitable(doc, kSchematicStyle)))
        uncheckAndDisable({1032});
    m_buttonColor = m_command.GetColor();
}

void ProteinStyleModel::Click(int id)
{
    const int style = IndexOfId(kStyleIds, 8, id);
    if (style >= 0) {
        m_style = style;
        for (int c : kColorGroupIds)
            Enable({c}, style != 0);
        Enable({kSize, kSizeLabel}, style >= 2 && style <= 6);
        // Radio 7 switches colouring to a scheme and prefers "Secondary Type". If the list has no
        // such entry, m_scheme keeps its old name while the list shows no selection.
        if (style == 7) {
            m_colorChoice = 0;
            if (SelectPrefix(StyleControl::kSchemeList, "Secondary Type") >= 0)
                m_scheme = GetText(StyleControl::kSchemeList);
        }
    } else if (id == StyleControl::kSchemeRadio) {
        m_colorChoice = 0;
    } else if (id == StyleControl::kCustomRadio) {
        m_colorChoice = 1;
        m_colorChanged = true;
    } else {
        return;
    }
    SetChanged(true);
}

void ProteinStyleModel::ClickColorButton(const std::optional<Color>& chosen)
{
    PickButtonColor(chosen, m_colorChoice, m_colorChanged);
}

void ProteinStyleModel::Type(int id, const std::string& text)
{
    StylePageModel::Type(id, text);
    if (id != kSize)
        return;
    m_sizeChanged = true;
    SetChanged(true);
}

void ProteinStyleModel::Select(int id, int index)
{
    PickScheme(id, index, m_scheme, m_colorChoice);
}

bool ProteinStyleModel::ApplyStep()
{
    // Read filled the command with surveyed values, so these four are cleared before the page's
    // choices go in. Otherwise an untouched size, for example, would be sent along. They are also
    // what Open looks at, so the page needs a fresh Read before it is opened again.
    m_command.UndefineColor();
    m_command.UndefineDisplaySize();
    m_command.UndefineScheme();
    m_command.UndefineStyle();
    if (m_style >= 0 && m_style <= 7)
        m_command.SetStyle(kProteinStyleOfRadio[m_style]);
    if (m_colorChoice == 1 && m_colorChanged)
        m_command.SetColor(OpaqueColor(m_buttonColor));
    else if (m_colorChoice == 0 && !m_scheme.empty())
        m_command.SetScheme(m_scheme);
    if (m_sizeChanged)
        m_command.SetDisplaySize(FindNumber(kSize)->value);
    return true;
}

std::unique_ptr<CmdDisplayStyle> ProteinStyleModel::CopyCommand() const
{
    return std::make_unique<CmdDisplayStyleAminoAcidChain>(m_command);
}

// ---- nucleic-acid chains

NucleicAcidStyleModel::NucleicAcidStyleModel() : StylePageModel(kTemplateId)
{
    AddRadioGroup({std::begin(kBackboneIds), std::end(kBackboneIds)}, &m_backbone);
    AddRadioGroup({std::begin(kBasePairIds), std::end(kBasePairIds)}, &m_basePairs);
    AddRadioGroup({StyleControl::kSchemeRadio, StyleControl::kCustomRadio}, &m_colorChoice);
}

bool NucleicAcidStyleModel::IsApplicable(const Halcyne::ChemDoc* doc) const
{
    return m_command.IsSuitable(doc);
}

bool NucleicAcidStyleModel::IsApplicable(const DisplayStyleSurvey& survey) const
{
    return m_command.IsSuitableFor(survey);
}

void NucleicAcidStyleModel::Read(const DisplayStyleSurvey& survey)
{
    m_command.SetInitialValuesFrom(survey);
    // Chains with different styles leave both radio groups as they were.
    if (m_command.IsStyleDefined()) {
        const NucleicShown shown = NucleicChoices(m_command.GetStyle());
        m_backbone = shown.backbone;
        m_basePairs = shown.basePairs;
    }
    if (m_command.IsSchemeDefined())
        m_scheme = m_command.GetScheme();
    m_buttonColor = m_command.GetColor();
}

void NucleicAcidStyleModel::Open(const Halcyne::ChemDoc*)
{
    // The style as the command holds it, defined or not, decides the colour radios; the
    // radios themselves keep what the read step showed.
    const NucleicShown held = NucleicChoices(m_command.GetStyle());
    SetEntries(StyleControl::kSchemeList, NonEmptyNames(m_command.GetSchemeList()));
    // With a common colour the list is still prepared with "Residue" for a later switch to
    // schemes. The custom radio is chosen only if the held style has a backbone; with style 0 the
    // colour choice is left alone.
    if (m_command.IsColorDefined()) {
        if (SelectPrefix(StyleControl::kSchemeList, "Residue") >= 0)
            m_scheme = GetText(StyleControl::kSchemeList);
        if (held.backbone != 0)
            m_colorChoice = 1;
    } else {
        m_scheme = m_command.GetScheme();
        SelectPrefix(StyleControl::kSchemeList, m_scheme);
        m_colorChoice = 0;
    }
    m_buttonColor = m_command.GetColor();
    // Both routines set the colour controls, and the second call wins: after opening, those
    // controls depend on m_basePairs alone.
    BackboneRoutine();
    BasePairRoutine();
}

void NucleicAcidStyleModel::BackboneRoutine()
{
    // Base pairs can be chosen only beside a visible backbone, so choice 0 or -1 disables their
    // radios. Their choice is kept and applies again when a backbone is picked.
    const bool on = m_backbone == 1 || m_backbone == 2;
    for (int id : kBasePairIds)
        Enable({id}, on);
    for (int id : kColorGroupIds)
        Enable({id}, on && m_basePairs != 0);
}

void NucleicAcidStyleModel::BasePairRoutine()
{
    const bool on = m_basePairs == 1 || m_basePairs == 2;
    for (int id : kColorGroupIds)
        Enable({id}, on);
}

void NucleicAcidStyleModel::Click(int id)
{
    // The two groups are searched separately; at most one finds the identifier, and its routine
    // then refreshes the controls that depend on it.
    const int backbone = IndexOfId(kBackboneIds, 3, id);
    const int basePairs = IndexOfId(kBasePairIds, 3, id);
    if (backbone >= 0) {
        m_backbone = backbone;
        BackboneRoutine();
    } else if (basePairs >= 0) {
        m_basePairs = basePairs;
        BasePairRoutine();
    } else if (id == StyleControl::kSchemeRadio) {
        m_colorChoice = 0;
        for (int c : kColorGroupIds)
            Enable({c}, true);
    } else if (id == StyleControl::kCustomRadio) {
        m_colorChoice = 1;
        m_colorChanged = true;
    } else {
        return;
    }
    SetChanged(true);
}

void NucleicAcidStyleModel::ClickColorButton(const std::optional<Color>& chosen)
{
    PickButtonColor(chosen, m_colorChoice, m_colorChanged);
}

void NucleicAcidStyleModel::Select(int id, int index)
{
    PickScheme(id, index, m_scheme, m_colorChoice);
}

bool NucleicAcidStyleModel::ApplyStep()
{
    // A style only when the radios name one: backbone off, or both groups chosen.
    m_command.UndefineStyle();
    // Backbone off is style 0 whatever the base-pair radios say. In the other case a missing
    // choice in either group leaves the style undefined, so the chains keep theirs.
    if (m_backbone == 0) {
        m_command.SetStyle(0);
    } else if (m_backbone >= 1 && m_basePairs >= 0 && m_basePairs <= 2) {
        // Indexed by the base-pair choice and the inverse of NucleicChoices: backbone 2 with base
        // pairs 0 gives style 6, which is read back as {2, 0}.
        constexpr long kArrows[3] = {3, 1, 2};
        constexpr long kTube[3] = {6, 4, 5};
        m_command.SetStyle(m_backbone == 1 ? kArrows[m_basePairs] : kTube[m_basePairs]);
    }
    if (m_colorChoice == 0 && !m_scheme.empty())
        m_command.SetScheme(m_scheme);
    else if (m_colorChoice == 1 && m_colorChanged)
        m_command.SetColor(OpaqueColor(m_buttonColor));
    return true;
}

std::unique_ptr<CmdDisplayStyle> NucleicAcidStyleModel::CopyCommand() const
{
    return std::make_unique<CmdDisplayStyleNucleicAcidChain>(m_command);
}

// ---- labels

const std::vector<std::string>& LabelStyleModel::SizeEntries()
{
    static const std::vector<std::string> kSizes = {"8",  "9",  "10", "11", "12", "14", "16",
                                                    "18", "22", "24", "26", "36", "48", "72"};
    return kSizes;
}

LabelStyleModel::LabelStyleModel() : StylePageModel(kTemplateId)
{
    AddRadioGroup({kOff, kOn}, &m_display);
    AddRadioGroup({kDefaultColor, kCustomColor}, &m_colorChoice);
    SetEntries(kSizeList, SizeEntries());
}

bool LabelStyleModel::IsApplicable(const Halcyne::ChemDoc* doc) const
{
    return m_command.IsSuitable(doc);
}

bool LabelStyleModel::IsApplicable(const DisplayStyleSurvey& survey) const
{
    return m_command.IsSuitableFor(survey);
}

void LabelStyleModel::Read(const DisplayStyleSurvey& survey)
{
    // A new command hides labels; only a style every label shares may stay defined.
    m_command.UndefineStyle();
    m_command.SetInitialValuesFrom(survey);
    if (m_command.IsStyleDefined()) {
        const long style = m_command.GetStyle();
        // A shared style other than 0 or 1 checks neither radio, and ApplyStep then sends no
        // style.
        m_display = style == 0 ? 0 : style == 1 ? 1 : -1;
    }
    if (m_command.IsFontFaceDefined())
        m_faceRead = m_command.GetFontFace();
    // The size is kept as an optional, so Open can tell labels without a common size from those
    // that have one.
    if (m_command.IsFontSizeDefined())
        m_sizeRead = m_command.GetFontSize();
    if (m_command.IsColorDefined()) {
        m_buttonColor = m_command.GetColor();
        m_colorChoice = 1;
    } else {
        // Without a common colour the button shows green and the default-colour radio is chosen;
        // the green itself is not sent unless the user turns to a custom colour.
        m_buttonColor = kLabelGreen;
        m_colorChoice = 0;
    }
}

void LabelStyleModel::Open(const Halcyne::ChemDoc*)
{
    SetEntries(kFaceList, m_faces);
    // A matching entry replaces the name by its full spelling in the list. Without one the name
    // stays in m_face but nothing is selected, so ApplyStep does not send it.
    m_face = m_faceRead;
    if (SelectPrefix(kFaceList, m_face) >= 0)
        m_face = GetText(kFaceList);
    // Labels without a common size leave the size box empty and unselected.
    m_sizeText = m_sizeRead ? std::to_string(*m_sizeRead) : std::string();
    // The reset is needed because the search below is skipped when there is no common size, which
    // would leave an old selection standing.
    SetSelection(kSizeList, -1);
    if (m_sizeRead && SelectPrefix(kSizeList, m_sizeText) >= 0)
        m_sizeText = GetText(kSizeList);
    m_colorChoice = m_command.IsColorDefined() ? 1 : 0;
}

void LabelStyleModel::Click(int id)
{
    if (id == kOff || id == kOn) {
        m_display = id == kOn ? 1 : 0;
        Enable({kDefaultColor, kCustomColor, StyleControl::kColorButton, kFaceList, kSizeList}, id == kOn);
    } else if (id == kDefaultColor || id == kCustomColor) {
        m_colorChoice = id == kCustomColor ? 1 : 0;
        // Both radios count as a colour change here: going back to the default colour has to be
        // sent too, as a flag in the command.
        m_colorChanged = true;
    } else {
        return;
    }
    SetChanged(true);
}

void LabelStyleModel::ClickColorButton(const std::optional<Color>& chosen)
{
    PickButtonColor(chosen, m_colorChoice, m_colorChanged);
}

void LabelStyleModel::Type(int id, const std::string& text)
{
    // The size box is a list that accepts typing, not a number field, so the base Type and its
    // range check play no part. ApplyStep reads the text with ReadLabelFontSize instead.
    if (id != kSizeList)
        return;
    m_sizeText = text;
    // Typed text replaces any chosen entry. With the selection gone, m_sizeText is the one place
    // that holds the size, and m_sizeTyped makes ApplyStep send it.
    SetSelection(kSizeList, -1);
    m_sizeTyped = true;
    SetChanged(true);
}

void LabelStyleModel::Select(int id, int index)
{
    if (id != kFaceList && id != kSizeList)
        return;
    SetSelection(id, index);
    if (id == kFaceList)
        m_face = GetText(id);
    else
        m_sizeText = GetText(id);
    SetChanged(true);
}

bool LabelStyleModel::ApplyStep()
{
    // A new label command hides labels; with neither radio checked nothing is shown or hidden.
    m_command.UndefineStyle();
    if (m_display == 0 || m_display == 1)
        m_command.SetStyle(m_display);
    // A selected face goes into the command even if the user did not touch the list, since Open
    // may have selected it.
    if (GetSelection(kFaceList) >= 0)
        m_command.SetFontFace(m_face);
    // Typed text is sent even when it is no number: an emptied box gives size 10.
    if (m_sizeTyped || GetSelection(kSizeList) >= 0)
        m_command.SetFontSize(ReadLabelFontSize(m_sizeText));
    if (m_colorChanged) {
        // Choice 0 sends the flag alone, and choice 1 clears the flag before sending the button's
        // colour.
        if (m_colorChoice == 0) {
            m_command.SetDefaultColor(true);
        } else if (m_colorChoice == 1) {
            m_command.SetDefaultColor(false);
            m_command.SetColor(OpaqueColor(m_buttonColor));
        }
    }
    return true;
}

std::unique_ptr<CmdDisplayStyle> LabelStyleModel::CopyCommand() const
{
    return std::make_unique<CmdDisplayStyleLabel>(m_command);
}

// ---- surfaces

SurfaceStyleModel::SurfaceStyleModel() : StylePageModel(kTemplateId)
{
    AddRadioGroup({std::begin(kStyleIds), std::end(kStyleIds)}, &m_surface);
    AddRadioGroup({StyleControl::kSchemeRadio, StyleControl::kCustomRadio}, &m_colorChoice);
    // The probe radius is a double, unlike the float sizes on the other pages: it is not rounded
    // in Transfer and is shown with up to fifteen digits.
    AddNumber({kProbeRadius, kProbeLabel, 1.4, 0.1, 5.0, false, {}});
    ShowNumbers();
}

bool SurfaceStyleModel::IsApplicable(const Halcyne::ChemDoc* doc) const
{
    return m_command.IsSuitable(doc);
}

bool SurfaceStyleModel::IsApplicable(const DisplayStyleSurvey& survey) const
{
    return m_command.IsSuitableFor(survey);
}

void SurfaceStyleModel::Read(const DisplayStyleSurvey& survey)
{
    // A new command holds solvent; only a kind every surface shares may stay defined.
    m_command.UndefineStyle();
    m_command.SetInitialValuesFrom(survey);
    // Surfaces of different kinds check no kind (the command's own default is not theirs).
    const long style = m_command.GetStyle();
    // The bounds match the four radios, so a value outside them checks none.
    m_surface = m_command.IsStyleDefined() && style >= 0 && style <= 3 ? static_cast<int>(style) : -1;
    m_buttonColor = m_command.IsColorDefined() ? m_command.GetColor() : kLabelGreen;
    FindNumber(kProbeRadius)->value = m_command.GetProbeRadius();
    m_checks[kTransparent] = m_command.GetTransparent();
    m_checks[kWireMesh] = m_command.GetWireMesh();
    ShowNumbers();
}

void SurfaceStyleModel::Open(const Halcyne::ChemDoc*)
{
    ShowNumbers();
    const std::vector<std::string>& schemes = m_command.GetSchemeList();
    SetEntries(StyleControl::kSchemeList, NonEmptyNames(schemes));
    if (schemes.size() >= 2) {
        // The count is taken after empty names are dropped. Four names with two empty ones leave
        // two entries, so nothing is selected and m_scheme stays as it was.
        const int third = GetEntries(StyleControl::kSchemeList).size() >= 3 ? 2 : -1;
        SetSelection(StyleControl::kSchemeList, third);
        if (third >= 0)
            m_scheme = GetText(StyleControl::kSchemeList);
    }
    EnableForSurface(m_surface);
}

void SurfaceStyleModel::EnableForSurface(int choice)
{
    // Choice 0 and no choice at all switch off the colours, the probe radius and both boxes. The
    // probe radius belongs to choice 1 alone.
    const bool on = choice >= 1 && choice <= 3;
    for (int id : kColorGroupIds)
        Enable({id}, on);
    Enable({kProbeRadius, kProbeLabel}, choice == 1);
    Enable({kTransparent, kWireMesh}, on);
}

void SurfaceStyleModel::Click(int id)
{
    const int surface = IndexOfId(kStyleIds, 4, id);
    if (surface >= 0) {
        m_surface = surface;
        EnableForSurface(surface);
    } else if (id == kTransparent) {
        // The flag goes up with the first click and stays up, so clicking twice still sends the
        // box's state, though it is back where it began.
        m_checks[kTransparent] = !IsChecked(kTransparent);
        m_transparentChanged = true;
    } else if (id == kWireMesh) {
        m_checks[kWireMesh] = !IsChecked(kWireMesh);
        m_wireMeshChanged = true;
    } else if (id == StyleControl::kSchemeRadio) {
        m_colorChoice = 0;
        for (int c : kColorGroupIds)
            Enable({c}, true);
    } else if (id == StyleControl::kCustomRadio) {
        m_colorChoice = 1;
        m_colorChanged = true;
    } else {
        return;
    }
    SetChanged(true);
}

void SurfaceStyleModel::ClickColorButton(const std::optional<Color>& chosen)
{
    PickButtonColor(chosen, m_colorChoice, m_colorChanged);
}

void SurfaceStyleModel::Type(int id, const std::string& text)
{
    StylePageModel::Type(id, text);
    if (id != kProbeRadius)
        return;
    m_probeChanged = true;
    SetChanged(true);
}

void SurfaceStyleModel::Select(int id, int index)
{
    PickScheme(id, index, m_scheme, m_colorChoice);
}

bool SurfaceStyleModel::ApplyStep()
{
    // A kind only when the user's radios name one; the command's own default would be solvent.
    m_command.UndefineStyle();
    if (m_surface >= 0 && m_surface <= 3)
        m_command.SetStyle(m_surface);
    if (m_colorChoice == 0 && !m_scheme.empty())
        m_command.SetScheme(m_scheme);
    else if (m_colorChanged)
        m_command.SetColor(OpaqueColor(m_buttonColor));
    // Apart from the style, the command still holds what Read put there. The flags decide which of
    // these three properties are overwritten with the page's values.
    if (m_probeChanged)
        m_command.SetProbeRadius(FindNumber(kProbeRadius)->value);
    if (m_transparentChanged)
        m_command.SetTransparent(IsChecked(kTransparent));
    if (m_wireMeshChanged)
        m_command.SetWireMesh(IsChecked(kWireMesh));
    return true;
}

std::unique_ptr<CmdDisplayStyle> SurfaceStyleModel::CopyCommand() const
{
    return std::make_unique<CmdDisplayStyleSurface>(m_command);
}

// ---- the sheet's join

std::vector<std::unique_ptr<StylePageModel>> MakeStylePageModels()
{
    // The order counts: when the sheet passes the pages on in this order, the first changed one
    // supplies the head of the joined command and the rest are added behind it.
    std::vector<std::unique_ptr<StylePageModel>> pages;
    pages.push_back(std::make_unique<AtomStyleModel>());
    pages.push_back(std::make_unique<LabelStyleModel>());
    pages.push_back(std::make_unique<ProteinStyleModel>());
    pages.push_back(std::make_unique<NucleicAcidStyleModel>());
    pages.push_back(std::make_unique<CellStyleModel>());
    pages.push_back(std::make_unique<SurfaceStyleModel>());
    return pages;
}

// The first command built becomes the composite and takes in the others. The pages are borrowed
// and must not be null. The result is null when no page yields a command.
std::unique_ptr<CmdDisplayStyle> BuildCompositeCommand(const std::vector<StylePageModel*>& pages)
{
    std::unique_ptr<CmdDisplayStyle> composite;
    for (StylePageModel* page : pages) {
        if (!page->IsChanged())
            continue;
        // A null result skips just this page: one with a bad number stays marked as changed while
        // the others are still joined. A command that does not become the composite is destroyed
        // at the end of the pass, so the composite is lent a pointer, not given ownership.
        std::unique_ptr<CmdDisplayStyle> command = page->BuildCommand();
        if (!command)
            continue;
        if (!composite)
            composite = std::move(command);
        else
            composite->AddDisplayStyleCommand(command.get());
    }
    return composite;
}

// Returns true once the joined command has been handed to the control. False means no page gave a
// command, either because nothing changed or because the changed pages failed their number check;
// the return value does not tell these apart.
bool ApplyStylePages(CqvxVeskCtrl& control, const std::vector<StylePageModel*>& pages)
{
    const std::unique_ptr<CmdDisplayStyle> composite = BuildCompositeCommand(pages);
    if (!composite)
        return false;
    control.Execute(*composite, 0, 1);
    return true;
}

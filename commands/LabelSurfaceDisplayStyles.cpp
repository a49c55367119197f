// CmdDisplayStyleLabel and CmdDisplayStyleSurface.
#include "commands/LabelSurfaceDisplayStyles.h"

#include "commands/CommandText.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/surface/Annotation.h"
#include "datamodel/surface/SolidSurface.h"
#include "datamodel/surface/TextAnnotation.h"

#include <algorithm>
#include <climits>
#include <cmath>

using Halcyne::ChemDoc;
using Halcyne::Color;
using Halcyne::Command;
using Halcyne::Object;
using Halcyne::OrdCollection;

// Primes and applies the display settings of labels and of molecular surfaces. For each command
// the overload that takes a root builds a survey of the kinds it needs and hands it to the survey
// overload, so a caller that already has a survey can use it directly. The label command defines
// only values that its labels share, and Execute merges them into each label's own settings. The
// surface command also has settings without a mark, which Execute writes to each surface it
// reaches.
CMD_IMPLEMENT_DYNAMIC(CmdDisplayStyleLabel, &CmdDisplayStyle::classCmdDisplayStyle)
CMD_IMPLEMENT_DYNAMIC(CmdDisplayStyleSurface, &CmdDisplayStyle::classCmdDisplayStyle)

namespace {

// Execute stores this scheme name on a surface that was given an explicit colour. Priming
// recognises it and does not take it over as a scheme to apply.
constexpr const char* kCustomScheme = "Custom";

struct SurfaceStyleWord {
    const char* word;
    Halcyne::SolidSurface::SurfaceStyle style;
};

// There is no row for an empty word, so empty or unknown text leaves the style that the
// constructor defined.
constexpr SurfaceStyleWord kSurfaceStyleWords[] = {
    {"None", Halcyne::SolidSurface::SurfaceStyle::None},
    {"Solvent", Halcyne::SolidSurface::SurfaceStyle::SolventExcluded},
    {"Soft", Halcyne::SolidSurface::SurfaceStyle::Soft},
    {"VDW", Halcyne::SolidSurface::SurfaceStyle::VanDerWaals},
};

// The labels a label style acts on: the applicable 3-D labels, then the applicable 2-D texts.
OrdCollection LabelStyleTargets(const Halcyne::TreeRoot* root)
{
    // The order matters to priming, where the element at index 0 supplies the reference values. A
    // null root gives an empty collection.
    OrdCollection labels;
    if (root == nullptr)
        return labels;
    root->GetApplicableObjects(labels, Halcyne::Annotation::classType);
    OrdCollection texts;
    root->GetApplicableObjects(texts, Halcyne::TextStringAnnotation::classType);
    for (int i = 0; i < texts.GetSize(); ++i)
        labels.Add(texts.GetAt(i));
    return labels;
}

// The same from a survey.
OrdCollection LabelStyleTargets(const DisplayStyleSurvey& survey)
{
    // A copy, because the texts are appended to it and the survey's own collection must stay as it
    // is for other readers.
    OrdCollection labels(survey.GetApplicable(Halcyne::Annotation::classType));
    const OrdCollection& texts = survey.GetApplicable(Halcyne::TextStringAnnotation::classType);
    for (int i = 0; i < texts.GetSize(); ++i)
        labels.Add(texts.GetAt(i));
    return labels;
}

// 3-D labels and 2-D texts keep their fonts in classes of their own.
Halcyne::Font LabelStyleFontOf(const Object* label)
{
    // Whatever is not an Annotation is cast to TextStringAnnotation without a further test, so
    // pass only objects that come from LabelStyleTargets.
    if (label->IsA(Halcyne::Annotation::classType))
        return static_cast<const Halcyne::Annotation*>(label)->GetFont();
    return static_cast<const Halcyne::TextStringAnnotation*>(label)->GetFont();
}

// Makes the same choice of class as LabelStyleFontOf and has the same precondition.
void LabelStyleSetFont(Object* label, const Halcyne::Font& font)
{
    if (label->IsA(Halcyne::Annotation::classType))
        static_cast<Halcyne::Annotation*>(label)->SetFont(font);
    else
        static_cast<Halcyne::TextStringAnnotation*>(label)->SetFont(font);
}

} // namespace

// CmdDisplayStyleLabel

CmdDisplayStyleLabel::CmdDisplayStyleLabel()
{
    SetStyle(0);
}

std::unique_ptr<Command> CmdDisplayStyleLabel::Copy() const
{
    return std::make_unique<CmdDisplayStyleLabel>(*this);
}

// Font sizes are int while the command's interface uses long. Where long has 64 bits, 3000000000
// is stored as 2147483647 instead of being cut to an unrelated number. Zero and negative sizes are
// passed on unchanged.
void CmdDisplayStyleLabel::SetFontSize(long size)
{
    m_font.SetSize(static_cast<int>(std::clamp<long>(size, INT_MIN, INT_MAX)));
    m_fontSizeDefined = true;
}

// Execute prefers a defined colour to the flag, so a colour left defined would hide the flag. The
// colour is undefined for false as well; Execute then leaves the labels' colours alone.
void CmdDisplayStyleLabel::SetDefaultColor(bool useDefault)
{
    m_defaultColor = useDefault;
    UndefineColor();
}

// Needs a visible label of either kind. If anything at all is selected, a visible label must be
// among the selection: with only an atom selected the answer is false, with nothing selected it is
// true.
bool CmdDisplayStyleLabel::IsSuitable(const ChemDoc* doc) const
{
    const Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    const unsigned types[] = {Halcyne::Annotation::classType, Halcyne::TextStringAnnotation::classType};
    // Answered by the first label found, without gathering them.
    const Halcyne::FilterType kinds(types, 2);
    if (!root->IsAnyVisible(kinds))
        return false;
    return !root->IsAnySelected() || root->IsAnySelected(Halcyne::FilterVisible(kinds, false));
}

// Both kinds are listed because IsSuitableFor and SetInitialValuesFrom query the survey for each
// of them.
std::vector<DisplayStyleSurvey::Kind> CmdDisplayStyleLabel::SurveyKinds()
{
    return {{Halcyne::Annotation::classType, DisplayStyleSurvey::kNoExtra},
            {Halcyne::TextStringAnnotation::classType, DisplayStyleSurvey::kNoExtra}};
}

// The rule of IsSuitable, answered from the survey's results. Change the two together, or a menu
// and a command could disagree.
bool CmdDisplayStyleLabel::IsSuitableFor(const DisplayStyleSurvey& survey) const
{
    if (survey.GetRoot() == nullptr)
        return false;
    const unsigned annotation = Halcyne::Annotation::classType, text = Halcyne::TextStringAnnotation::classType;
    if (!survey.IsAnyVisible(annotation) && !survey.IsAnyVisible(text))
        return false;
    return !survey.IsAnySelected() || survey.IsAnySelectedVisible(annotation) || survey.IsAnySelectedVisible(text);
}

void CmdDisplayStyleLabel::SetInitialValues(const Halcyne::TreeRoot* root)
{
    SetInitialValuesFrom(DisplayStyleSurvey(root, SurveyKinds()));
}

// The first label is the reference, and the loop ends early once all four values are known to
// differ. Face and size are compared separately: labels with one face at sizes 10 and 12 define
// the face but no size.
void CmdDisplayStyleLabel::SetInitialValuesFrom(const DisplayStyleSurvey& survey)
{
    const OrdCollection labels = LabelStyleTargets(survey);
    // Without labels only the flag is cleared; style, font and their marks keep what they had.
    if (labels.IsEmpty()) {
        m_defaultColor = false;
        return;
    }
    const Object* first = labels.GetAt(0);
    const long style = first->GetDisplayStyle();
    const Halcyne::Font font = LabelStyleFontOf(first);
    const Color color = first->GetColor();
    bool sameStyle = true, sameFace = true, sameSize = true, sameColor = true;
    for (int i = 1; i < labels.GetSize() && (sameStyle || sameFace || sameSize || sameColor); ++i) {
        const Object* label = labels.GetAt(i);
        const Halcyne::Font other = LabelStyleFontOf(label);
        sameStyle = sameStyle && label->GetDisplayStyle() == style;
        sameFace = sameFace && other.GetFace() == font.GetFace();
        sameSize = sameSize && other.GetSize() == font.GetSize();
        sameColor = sameColor && label->GetColor().GetRGB() == color.GetRGB();
    }
    if (sameStyle)
        SetStyle(style);
    if (sameFace)
        SetFontFace(font.GetFace());
    if (sameSize)
        SetFontSize(font.GetSize());
    // If the colours differ, no colour is set here and the flag below becomes false. Unless a
    // colour was defined before, Execute then lets each label keep its own.
    if (sameColor)
        SetColor(color);
    // Stored directly: the shared colour just defined must stay defined.
    m_defaultColor = sameColor;
}

bool CmdDisplayStyleLabel::Execute(ChemDoc* doc)
{
    const OrdCollection labels = LabelStyleTargets(doc != nullptr ? doc->GetTreeRoot() : nullptr);
    for (int i = 0; i < labels.GetSize(); ++i) {
        Object* label = labels.GetAt(i);
        if (IsStyleDefined())
            label->SetDisplayStyle(static_cast<int>(GetStyle()));
        // Starts from the label's own font and replaces only the defined parts. With just the face
        // defined, a label of size 12 stays at 12.
        Halcyne::Font font = LabelStyleFontOf(label);
        if (m_fontFaceDefined)
            font.SetFace(m_font.GetFace());
        if (m_fontSizeDefined)
            font.SetSize(m_font.GetSize());
        LabelStyleSetFont(label, font);
        // An explicit colour wins; the default colour is used only when no colour is defined.
        if (IsColorDefined())
            label->SetColor(GetColor());
        else if (m_defaultColor)
            label->SetDefaultColor();
    }
    return true;
}

// CmdDisplayStyleSurface

CmdDisplayStyleSurface::CmdDisplayStyleSurface()
{
    SetStyle(static_cast<long>(Halcyne::SolidSurface::SurfaceStyle::SolventExcluded));
}

// A style word returns at once, so the scheme is looked at only when the first word is no style.
// The text after "ColorScheme" is handed to SetScheme as it stands, even when empty.
std::unique_ptr<CmdDisplayStyleSurface> CmdDisplayStyleSurface::Create(const char* text)
{
    auto command = std::make_unique<CmdDisplayStyleSurface>();
    std::string word, rest;
    ParseStyle(text, word, rest);
    for (const SurfaceStyleWord& w : kSurfaceStyleWords) {
        if (Halcyne::cmdtext::EqualsNoCase(word, w.word)) {
            command->SetStyle(static_cast<long>(w.style));
            return command;
        }
    }
    if (Halcyne::cmdtext::EqualsNoCase(word, "ColorScheme"))
        command->SetScheme(rest);
    return command;
}

std::unique_ptr<Command> CmdDisplayStyleSurface::Copy() const
{
    return std::make_unique<CmdDisplayStyleSurface>(*this);
}

bool CmdDisplayStyleSurface::IsSuitable(const ChemDoc* doc) const
{
    return HasApplicable(doc, Halcyne::SolidSurface::classType);
}

std::vector<DisplayStyleSurvey::Kind> CmdDisplayStyleSurface::SurveyKinds()
{
    return {{Halcyne::SolidSurface::classType, DisplayStyleSurvey::kNoExtra}};
}

bool CmdDisplayStyleSurface::IsSuitableFor(const DisplayStyleSurvey& survey) const
{
    return HasApplicable(survey, Halcyne::SolidSurface::classType);
}

// A null root leaves the command untouched.
void CmdDisplayStyleSurface::SetInitialValues(const Halcyne::TreeRoot* root)
{
    if (root != nullptr)
        SetInitialValuesFrom(DisplayStyleSurvey(root, SurveyKinds()));
}

void CmdDisplayStyleSurface::SetInitialValuesFrom(const DisplayStyleSurvey& survey)
{
    if (survey.GetRoot() == nullptr)
        return;
    // The names come from the first surface in the survey, which need not be among the applicable
    // ones. A name is added only if the list lacks it, so priming twice does not offer a scheme
    // twice.
    if (const Object* any = survey.GetFirst(Halcyne::SolidSurface::classType)) {
        std::vector<std::string> offered;
        any->GetColorSchemes(offered);
        std::vector<std::string>& list = GetSchemeList();
        for (const std::string& name : offered) {
            if (std::find(list.begin(), list.end(), name) == list.end())
                list.push_back(name);
        }
    }
    const OrdCollection& surfaces = survey.GetApplicable(Halcyne::SolidSurface::classType);
    long style = 0;
    std::string scheme;
    // These are the results when no surface applies: white, and the command's own probe radius and
    // flags, which the setters below then store unchanged.
    Color color(255, 255, 255, 0);
    double probe = m_probeRadius;
    bool transparent = m_transparent, wireMesh = m_wireMesh;
    bool sameStyle = true, sameScheme = true;
    for (int i = 0; i < surfaces.GetSize(); ++i) {
        const auto* surface = static_cast<const Halcyne::SolidSurface*>(surfaces.GetAt(i));
        // The first surface gives the values. From the second on the probe radius becomes the
        // default 1.4: one surface at 2.0 primes 2.0, two surfaces at 2.0 prime 1.4.
        if (i == 0) {
            style = surface->GetDisplayStyle();
            color = surface->GetColor();
            scheme = surface->GetColorScheme();
            probe = surface->GetProbeRadius();
        } else {
            sameStyle = sameStyle && surface->GetDisplayStyle() == style;
            sameScheme = sameScheme && surface->GetColorScheme() == scheme;
            probe = 1.4;
        }
        // Each surface in turn: the last one's flags remain.
        transparent = surface->GetTransparent();
        wireMesh = surface->GetDisplayAsWireMesh();
    }
    if (!surfaces.IsEmpty() && sameStyle)
        SetStyle(style);
    SetProbeRadius(probe);
    SetTransparent(transparent);
    SetWireMesh(wireMesh);
    SetColor(color);
    // A scheme is taken over only if all surfaces share it and it names a real scheme. An empty
    // name or "Custom" would give Execute nothing to colour by.
    if (!surfaces.IsEmpty() && sameScheme && !scheme.empty() && !Halcyne::cmdtext::EqualsNoCase(scheme, kCustomScheme))
        SetScheme(scheme);
}

bool CmdDisplayStyleSurface::Execute(ChemDoc* doc)
{
    // Checked before any surface is touched, so a failure leaves no partial change. NaN and
    // infinity fail isfinite; 0 and negative values fail the comparison.
    if (!std::isfinite(m_probeRadius) || m_probeRadius <= 0)
        return false;
    OrdCollection surfaces;
    if (const Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr)
        root->GetApplicableObjects(surfaces, Halcyne::SolidSurface::classType);
    for (int i = 0; i < surfaces.GetSize(); ++i) {
        auto* surface = static_cast<Halcyne::SolidSurface*>(surfaces.GetAt(i));
        if (IsStyleDefined())
            surface->SetDisplayStyle(static_cast<int>(GetStyle()));
        // The colour takes precedence over the scheme. Marking the surface "Custom" replaces its
        // former scheme name, which would no longer describe how it is coloured.
        if (IsColorDefined()) {
            surface->SetColor(GetColor());
            surface->SetColorScheme(kCustomScheme);
        } else if (!GetScheme().empty()) {
            surface->SetColorScheme(GetScheme());
        }
        // Unprimed, these write false, false and 1.4 over whatever the surface had, so prime the
        // command first if current values should survive.
        surface->SetTransparent(m_transparent);
        surface->SetDisplayAsWireMesh(m_wireMesh);
        surface->SetProbeRadius(m_probeRadius);
    }
    return true;
}

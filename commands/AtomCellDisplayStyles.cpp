// CmdDisplayStyleAtom and CmdDisplayStyleCell.
#include "commands/AtomCellDisplayStyles.h"

#include "commands/CommandText.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/crystal/Cell.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Atom3d.h"

#include <cmath>

using Halcyne::ChemDoc;
using Halcyne::Color;
using Halcyne::Command;
using Halcyne::OrdCollection;

// Parses, prefills and applies the display styles of atoms and crystal cells. Create turns a text
// into a command in which just the recognised value is defined. SetInitialValuesFrom reads the
// objects a survey gathered and defines a value where all of them agree, so a dialog can start
// from it. Execute then gathers the applicable objects afresh and writes the defined values to
// them. The defined flags, raised by the setters, join these steps: a value left undefined is not
// changed, so objects that differ in it keep their differences.
CMD_IMPLEMENT_DYNAMIC(CmdDisplayStyleAtom, &CmdDisplayStyle::classCmdDisplayStyle)
CMD_IMPLEMENT_DYNAMIC(CmdDisplayStyleCell, &CmdDisplayStyle::classCmdDisplayStyle)

namespace {

// Sizes closer than this count as shared.
constexpr double kSizeTolerance = 0.01;
constexpr int kAxisBit = 1;

struct StyleWord {
    const char* word;
    long style;
};

// The numbers go to SetDisplayStyle as they stand, so they must keep matching the style values of
// the atom class. Reordering the rows is harmless, renumbering them is not.
constexpr StyleWord kAtomStyleWords[] = {
    {"Off", 0}, {"Line", 1}, {"Stick", 2}, {"BallandStick", 3}, {"CPK", 4}, {"Polyhedron", 5},
    {"LineSingle", 6}, {"StickSingle", 7}, {"BallandStickSingle", 8}, {"ScaledBallAndStick", 9},
    {"ScaledBallAndStickSingle", 10},
};

constexpr StyleWord kCellStyleWords[] = {{"Off", 0}, {"Line", 1}, {"Stick", 2}};

// The difference must exceed the tolerance: 0.500 and 0.505 count as shared, 0.50 and 0.52 do not.
// A NaN also counts as shared, since comparing with it is false.
bool SizeDiffers(float a, float b)
{
    return std::fabs(double(a) - double(b)) > kSizeTolerance;
}

// The applicable objects of the class in the document.
OrdCollection Applicable(const Halcyne::TreeRoot* root, unsigned classType)
{
    OrdCollection objects;
    // A null root gives an empty collection, so the loops in Execute run zero times and the
    // command still returns true.
    if (root != nullptr)
        root->GetApplicableObjects(objects, classType);
    return objects;
}

} // namespace

// CmdDisplayStyleAtom

std::unique_ptr<CmdDisplayStyleAtom> CmdDisplayStyleAtom::Create(const char* text)
{
    auto command = std::make_unique<CmdDisplayStyleAtom>();
    std::string word, rest;
    ParseStyle(text, word, rest);
    // A style word ends the parse and whatever follows it is ignored. "Off" defines style 0, which
    // is not the same as defining no style: Execute writes the 0 to the atoms.
    for (const StyleWord& w : kAtomStyleWords) {
        if (Halcyne::cmdtext::EqualsNoCase(word, w.word)) {
            command->SetStyle(w.style);
            return command;
        }
    }
    if (Halcyne::cmdtext::EqualsNoCase(word, "ColorScheme"))
        command->SetScheme(rest);
    // An unknown word ends here with nothing defined. The result is not null, so a caller can't
    // tell a bad word from the pointer.
    return command;
}

std::unique_ptr<Command> CmdDisplayStyleAtom::Copy() const
{
    return std::make_unique<CmdDisplayStyleAtom>(*this);
}

bool CmdDisplayStyleAtom::IsSuitable(const ChemDoc* doc) const
{
    return HasApplicable(doc, Halcyne::Atom::classType);
}

std::vector<DisplayStyleSurvey::Kind> CmdDisplayStyleAtom::SurveyKinds()
{
    // SetInitialValuesFrom passes both classes to MakeSchemeList, while the shared values come
    // from the Atom entries alone. A survey made for several commands must include both kinds.
    return {{Halcyne::Atom::classType, DisplayStyleSurvey::kNoExtra},
            {Halcyne::Atom3d::classType, DisplayStyleSurvey::kParents}};
}

bool CmdDisplayStyleAtom::IsSuitableFor(const DisplayStyleSurvey& survey) const
{
    return HasApplicable(survey, Halcyne::Atom::classType);
}

void CmdDisplayStyleAtom::SetInitialValues(const Halcyne::TreeRoot* root)
{
    if (root != nullptr)
        SetInitialValuesFrom(DisplayStyleSurvey(root, SurveyKinds()));
}

void CmdDisplayStyleAtom::SetInitialValuesFrom(const DisplayStyleSurvey& survey)
{
    if (survey.GetRoot() == nullptr)
        return;
    // The scheme list is made before the test for atoms, so it is refreshed even when there are
    // none to read values from.
    MakeSchemeList(survey, Halcyne::Atom::classType, Halcyne::Atom3d::classType);
    const OrdCollection& atoms = survey.GetApplicable(Halcyne::Atom::classType);
    if (atoms.IsEmpty())
        return;
    // The first atom is the reference for all the others; neighbours are not compared with each
    // other. Ball sizes 0.500, 0.508 and 0.516 are therefore not shared, because the last is 0.016
    // from the first.
    const auto* first = static_cast<const Halcyne::Atom*>(atoms.GetAt(0));
    const long style = first->GetDisplayStyle();
    const float cpk = first->GetCPKScale(), ball = first->GetBallSize(), stick = first->GetStickRadius();
    const Color color = first->GetColor();
    bool sameStyle = true, sameCpk = true, sameBall = true, sameStick = true, sameColor = true;
    for (int i = 1; i < atoms.GetSize(); ++i) {
        const auto* atom = static_cast<const Halcyne::Atom*>(atoms.GetAt(i));
        sameStyle = sameStyle && atom->GetDisplayStyle() == style;
        sameCpk = sameCpk && !SizeDiffers(atom->GetCPKScale(), cpk);
        sameBall = sameBall && !SizeDiffers(atom->GetBallSize(), ball);
        sameStick = sameStick && !SizeDiffers(atom->GetStickRadius(), stick);
        sameColor = sameColor && atom->GetColor() == color;
    }
    // A value the atoms disagree on is not set here, so running the command as prefilled does not
    // level it. A single atom agrees with itself and defines all five.
    if (sameStyle)
        SetStyle(style);
    if (sameBall)
        SetBallSize(ball);
    if (sameStick)
        SetStickSize(stick);
    if (sameCpk)
        SetCPKScale(cpk);
    if (sameColor)
        SetColor(color);
}

bool CmdDisplayStyleAtom::Execute(ChemDoc* doc)
{
    // The defaults are written before the document is looked at, so they change even when it is
    // null or has no applicable atoms.
    if (m_cpkScaleDefined)
        Halcyne::Atom3d::SetCPKScaleDefault(m_cpkScale);
    if (m_ballSizeDefined)
        Halcyne::Atom3d::SetBallSizeDefault(m_ballSize);
    if (m_stickSizeDefined)
        Halcyne::Atom3d::SetStickRadiusDefault(m_stickSize);
    const OrdCollection atoms = Applicable(doc != nullptr ? doc->GetTreeRoot() : nullptr, Halcyne::Atom::classType);
    for (int i = 0; i < atoms.GetSize(); ++i) {
        auto* atom = static_cast<Halcyne::Atom*>(atoms.GetAt(i));
        if (IsStyleDefined())
            atom->SetDisplayStyle(static_cast<int>(GetStyle()));
        if (m_cpkScaleDefined)
            atom->SetCPKScale(m_cpkScale);
        if (m_ballSizeDefined)
            atom->SetBallSize(m_ballSize);
        if (m_stickSizeDefined)
            atom->SetStickRadius(m_stickSize);
        // With neither a colour nor a scheme given, the atom's colouring stays as it was.
        if (IsColorDefined())
            atom->SetColor(GetColor());
        else if (!GetScheme().empty())
            atom->SetColorScheme(GetScheme());
    }
    return true;
}

// CmdDisplayStyleCell

std::unique_ptr<CmdDisplayStyleCell> CmdDisplayStyleCell::Create(const char* text)
{
    auto command = std::make_unique<CmdDisplayStyleCell>();
    std::string word, rest;
    ParseStyle(text, word, rest);
    // There is no scheme branch, so the rest of the text is unused. A word known only to atoms,
    // such as "CPK", defines nothing here.
    for (const StyleWord& w : kCellStyleWords) {
        if (Halcyne::cmdtext::EqualsNoCase(word, w.word)) {
            command->SetStyle(w.style);
            break;
        }
    }
    return command;
}

std::unique_ptr<Command> CmdDisplayStyleCell::Copy() const
{
    return std::make_unique<CmdDisplayStyleCell>(*this);
}

bool CmdDisplayStyleCell::IsSuitable(const ChemDoc* doc) const
{
    return HasApplicable(doc, Halcyne::Cell::classType);
}

std::vector<DisplayStyleSurvey::Kind> CmdDisplayStyleCell::SurveyKinds()
{
    return {{Halcyne::Cell::classType, DisplayStyleSurvey::kNoExtra}};
}

bool CmdDisplayStyleCell::IsSuitableFor(const DisplayStyleSurvey& survey) const
{
    return HasApplicable(survey, Halcyne::Cell::classType);
}

void CmdDisplayStyleCell::SetInitialValues(const Halcyne::TreeRoot* root)
{
    SetInitialValuesFrom(DisplayStyleSurvey(root, SurveyKinds()));
}

void CmdDisplayStyleCell::SetInitialValuesFrom(const DisplayStyleSurvey& survey)
{
    const OrdCollection& cells = survey.GetApplicable(Halcyne::Cell::classType);
    if (cells.IsEmpty())
        return;
    const auto* first = static_cast<const Halcyne::Cell*>(cells.GetAt(0));
    const long style = first->GetDisplayStyle();
    const float radius = first->GetStickRadius();
    // Just the axis bit is compared: display flags 1 and 3 agree, 1 and 2 do not.
    const bool axis = (first->GetAuxDisplay() & kAxisBit) != 0;
    const Color color = first->GetColor();
    bool sameStyle = true, sameRadius = true, sameAxis = true, sameColor = true;
    for (int i = 1; i < cells.GetSize(); ++i) {
        const auto* cell = static_cast<const Halcyne::Cell*>(cells.GetAt(i));
        sameStyle = sameStyle && cell->GetDisplayStyle() == style;
        sameRadius = sameRadius && !SizeDiffers(cell->GetStickRadius(), radius);
        sameAxis = sameAxis && ((cell->GetAuxDisplay() & kAxisBit) != 0) == axis;
        sameColor = sameColor && cell->GetColor() == color;
    }
    if (sameStyle)
        SetStyle(style);
    if (sameRadius)
        SetStickRadius(radius);
    if (sameColor)
        SetColor(color);
    if (sameAxis)
        SetAxisFlag(axis);
}

bool CmdDisplayStyleCell::Execute(ChemDoc* doc)
{
    // The static_cast in the loop relies on this class filter.
    const OrdCollection cells = Applicable(doc != nullptr ? doc->GetTreeRoot() : nullptr, Halcyne::Cell3d::classType);
    for (int i = 0; i < cells.GetSize(); ++i) {
        auto* cell = static_cast<Halcyne::Cell3d*>(cells.GetAt(i));
        // The present flags are the starting point so that the other bits survive: switching the
        // axes on turns 4 into 5, switching them off turns 5 into 4. With the axis flag undefined
        // the same number is written back.
        int flags = cell->GetAuxDisplay();
        if (IsStyleDefined())
            cell->SetDisplayStyle(static_cast<int>(GetStyle()));
        if (m_axisFlagDefined)
            flags = m_axisFlag ? (flags | kAxisBit) : (flags & ~kAxisBit);
        if (m_stickRadiusDefined)
            cell->SetStickRadius(m_stickRadius);
        if (IsColorDefined())
            cell->SetColor(GetColor());
        cell->SetAuxDisplay(flags);
    }
    return true;
}

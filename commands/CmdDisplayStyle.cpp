// CmdDisplayStyle.
#include "commands/CmdDisplayStyle.h"

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"

#include <algorithm>
#include <unordered_set>

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Object;

// Keeps the state shared by the display-style commands, runs composites, collects scheme names and
// decides whether a kind has anything to act on. Do runs the command's own Execute and then that
// of each sub-command; these are private copies made through Copy, so later changes to the
// originals do not reach them. Scheme lists come either from a survey or from a walk of the tree,
// and both ways feed a SchemeCollector that drops repeated names. HasApplicable has the same two
// forms, and both follow one rule.
CMD_IMPLEMENT_DYNAMIC(CmdDisplayStyle, &Command::classCommand)

namespace {

// Appends the names the object offers that this collection has not met yet.
class SchemeCollector {
public:
    // Holds a reference, so the vector must outlive the collector. Names already in the vector are
    // not entered in m_seen; only names met through AddFrom count as repeats.
    explicit SchemeCollector(std::vector<std::string>& names) : m_names(names) {}
    void AddFrom(const Object* o)
    {
        if (o == nullptr)
            return;
        std::vector<std::string> offered;
        o->GetColorSchemes(offered);
        for (const std::string& name : offered) {
            // insert reports true on the first meeting only, which keeps the order of offering: A,
            // B from one object and B, C from the next give A, B, C.
            if (m_seen.insert(name).second)
                m_names.push_back(name);
        }
    }

private:
    std::vector<std::string>& m_names;
    std::unordered_set<std::string> m_seen;
};

void AddPartSchemes(const Object* top, unsigned partType, SchemeCollector& collector)
{
    // One child answers for all its siblings, so a parent with thousands of parts costs one query.
    Halcyne::ParentIterator it(top, Halcyne::FilterType(partType), false);
    while (const Object* parent = it.GetNext())
        collector.AddFrom(parent->GetChild(0));
}

} // namespace

CmdDisplayStyle::CmdDisplayStyle(const CmdDisplayStyle& other)
    : Command(other), m_styleDefined(other.m_styleDefined), m_style(other.m_style),
      m_colorDefined(other.m_colorDefined), m_color(other.m_color), m_scheme(other.m_scheme),
      m_schemeList(other.m_schemeList)
{
    for (const auto& command : other.m_subCommands) {
        // A sub-command whose Copy gives null is left out of the new list.
        if (std::unique_ptr<Command> copy = command->Copy())
            m_subCommands.push_back(std::move(copy));
    }
}

CmdDisplayStyle& CmdDisplayStyle::operator=(const CmdDisplayStyle& other)
{
    // Without this test, clearing the list below would also empty the list about to be copied.
    if (this == &other)
        return *this;
    m_subCommands.clear();
    m_styleDefined = other.m_styleDefined;
    m_style = other.m_style;
    m_colorDefined = other.m_colorDefined;
    m_color = other.m_color;
    m_scheme = other.m_scheme;
    m_schemeList = other.m_schemeList;
    for (const auto& command : other.m_subCommands) {
        if (std::unique_ptr<Command> copy = command->Copy())
            m_subCommands.push_back(std::move(copy));
    }
    return *this;
}

CmdDisplayStyle::~CmdDisplayStyle() = default;

bool CmdDisplayStyle::Do(ChemDoc* doc)
{
    bool result = Execute(doc);
    for (const auto& command : m_subCommands)
        result = command->Execute(doc) && result;
    return result;
}

bool CmdDisplayStyle::DisplayWaitCursor(ChemDoc*) const
{
    return true;
}

void CmdDisplayStyle::SetInitialValues(const Halcyne::TreeRoot*) {}

void CmdDisplayStyle::SetStyle(long style)
{
    m_style = style;
    m_styleDefined = true;
}

void CmdDisplayStyle::SetColor(const Halcyne::Color& color)
{
    m_color = color;
    m_colorDefined = true;
}

// Call order matters: SetColor then SetScheme leaves only the scheme defined, while SetScheme then
// SetColor leaves both. An empty name undefines the scheme and still undefines the colour.
void CmdDisplayStyle::SetScheme(const std::string& scheme)
{
    m_scheme = scheme;
    m_colorDefined = false;
}

bool CmdDisplayStyle::AddDisplayStyleCommand(const Command* command)
{
    // The caller keeps its command; only the copy is stored. Null is refused like a command that
    // cannot be copied.
    std::unique_ptr<Command> copy = command != nullptr ? command->Copy() : nullptr;
    if (copy == nullptr)
        return false;
    m_subCommands.push_back(std::move(copy));
    return true;
}

void CmdDisplayStyle::ParseStyle(const char* text, std::string& word, std::string& rest)
{
    const std::string all = text != nullptr ? text : "";
    const std::size_t blank = all.find(' ');
    if (blank == std::string::npos) {
        word = all;
        return;
    }
    word = all.substr(0, blank);
    // With a trailing blank, as in "3 ", blank + 1 equals the length, which substr accepts, so
    // rest becomes empty.
    rest = all.substr(blank + 1);
}

void CmdDisplayStyle::MakeSchemeList(const DisplayStyleSurvey& survey, unsigned ownType, unsigned partType)
{
    if (survey.GetRoot() == nullptr)
        return;
    SchemeCollector collector(m_schemeList);
    collector.AddFrom(survey.GetFirst(ownType));
    for (const Object* parent : survey.GetParents(partType))
        collector.AddFrom(parent->GetChild(0));
}

void CmdDisplayStyle::BuildSchemeList(const Halcyne::TreeRoot* root, unsigned type, std::vector<std::string>& names)
{
    if (root == nullptr)
        return;
    SchemeCollector collector(names);
    Halcyne::ClassNameArray classes;
    root->GetClassNames(classes, Halcyne::FilterType(type), false);
    for (const std::string& name : classes) {
        const Halcyne::Base* prototype = Object::FindClassInstance(name.c_str());
        // The type check makes the downcast below valid, as the lookup returns a Base.
        if (prototype != nullptr && prototype->IsA(Object::classType))
            collector.AddFrom(static_cast<const Object*>(prototype));
    }
    AddPartSchemes(root, type, collector);
}

bool CmdDisplayStyle::HasApplicable(const ChemDoc* doc, unsigned classType)
{
    // Answered by the first object found, without gathering: the sheets ask every kind on
    // documents of millions of atoms.
    const Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    const Halcyne::FilterType type(classType);
    if (root == nullptr || !root->IsAnyVisible(type))
        return false;
    // Everything visible applies while nothing is selected; otherwise the selected visible ones.
    return !root->IsAnySelected() || root->IsAnySelected(Halcyne::FilterVisible(type, false));
}

bool CmdDisplayStyle::HasApplicable(const DisplayStyleSurvey& survey, unsigned classType)
{
    // The first selection test names no class, so a selection made up of other kinds leaves this
    // one with nothing applicable.
    return survey.IsAnyVisible(classType) && (!survey.IsAnySelected() || survey.IsAnySelectedVisible(classType));
}

// The filtered selection and visibility commands and the selection by radius.
#include "commands/FilteredCommands.h"

#include "commands/CommandText.h"
#include "commands/TextFormWords.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Enumerators.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::TreeRoot;

// CmdFiltered

CmdFiltered::CmdFiltered(const CmdFiltered& other) : Command(other), m_selectMode(other.m_selectMode)
{
    // The filters are held by unique_ptr and known only by their base type, so the list cannot be
    // copied member by member. Copy clones each one in order, and the two commands then own
    // separate filters.
    for (const auto& filter : other.m_filters)
        m_filters.push_back(filter->Copy());
}

CmdFiltered& CmdFiltered::operator=(const CmdFiltered& other)
{
    if (this != &other) {
        // The new list is built beside the old one and moved in only when complete, so a Copy that
        // throws leaves this command's filters and mode as they were.
        std::vector<std::unique_ptr<Halcyne::Filter>> copies;
        for (const auto& filter : other.m_filters)
            copies.push_back(filter->Copy());
        m_filters = std::move(copies);
        m_selectMode = other.m_selectMode;
    }
    return *this;
}

void CmdFiltered::AddFilter(const Halcyne::Filter& filter)
{
    m_filters.push_back(filter.Copy());
}

// An object must pass the filters jointly; they are tried in the order they were added and the
// first failure ends the test, so a cheap filter is best added first. With no filters, each object
// below the root passes. Both callers check that there is a root first.
std::vector<Halcyne::Object*> CmdFiltered::GatherPassing(const ChemDoc& doc) const
{
    std::vector<Halcyne::Object*> passing;
    Halcyne::DescendentIterator it(doc.GetTreeRoot(), false);
    while (Halcyne::Object* o = it.GetNext()) {
        bool passes = true;
        for (std::size_t i = 0; i < m_filters.size() && passes; ++i)
            passes = (*m_filters[i])(o);
        if (passes)
            passing.push_back(o);
    }
    return passing;
}

// If Initialize refuses, no object is visited and Finalize is not called. If Enumerate returns
// false the visit stops early, but Finalize still runs. The number handed to Enumerate is the
// object's position in the list, from 0.
void CmdFiltered::VisitPassing(const std::vector<Halcyne::Object*>& objects, Halcyne::Enumerator& e)
{
    if (!e.Initialize())
        return;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (!e.Enumerate(objects[i], static_cast<int>(i)))
            break;
    e.Finalize();
}

// CmdSelectFiltered

std::unique_ptr<Command> CmdSelectFiltered::Copy() const
{
    return std::make_unique<CmdSelectFiltered>(*this);
}

bool CmdSelectFiltered::Do(ChemDoc* doc)
{
    if (doc == nullptr || doc->GetTreeRoot() == nullptr)
        return false;
    Halcyne::SelectEnumerator select(GetSelectMode(), m_recursive);
    // The list is complete before the first object changes, so a filter that looks at the
    // selection judges by the state before the command. An empty list still counts as success.
    VisitPassing(GatherPassing(*doc), select);
    return true;
}

// CmdVisibleFiltered

std::unique_ptr<Command> CmdVisibleFiltered::Copy() const
{
    return std::make_unique<CmdVisibleFiltered>(*this);
}

bool CmdVisibleFiltered::Do(ChemDoc* doc)
{
    if (doc == nullptr || doc->GetTreeRoot() == nullptr)
        return false;
    // The inherited mode means show (true) or hide (false) here.
    Halcyne::VisibleEnumerator show(GetSelectMode());
    VisitPassing(GatherPassing(*doc), show);
    return true;
}

// CmdSelectByRadius

CmdSelectByRadius& CmdSelectByRadius::operator=(const CmdSelectByRadius& other)
{
    m_radius = other.m_radius;
    m_outside = other.m_outside;
    m_classType = other.m_classType;
    return *this;
}

std::unique_ptr<CmdSelectByRadius> CmdSelectByRadius::Create(const char* text)
{
    if (text == nullptr || *text == '\0')
        return nullptr;
    std::string rest = text;
    std::string word = Halcyne::textform::NextWord(rest);
    bool outside = false;
    // The side word is optional. "outside 4.5" sets the flag and reads on to "4.5"; in plain "4.5"
    // the first word is already the radius and the side stays inside.
    if (Halcyne::cmdtext::EqualsNoCase(word, "inside")) {
        word = Halcyne::textform::NextWord(rest);
    } else if (Halcyne::cmdtext::EqualsNoCase(word, "outside")) {
        outside = true;
        word = Halcyne::textform::NextWord(rest);
    }
    double radius = 0;
    if (!Halcyne::textform::ReadReal(word, radius) || radius < 0.0)
        return nullptr;
    unsigned classType = 0;
    const std::string className = Halcyne::textform::NextWord(rest);
    if (!className.empty()) {
        classType = Halcyne::Base::FindClassType(className.c_str());
        // A class type of 0 means "no class limit" in Do, so an unknown name has to be refused
        // here, or it would select objects of other classes too.
        if (classType == 0)
            return nullptr;
    }
    // The constructor is protected, out of reach of make_unique, hence the plain new.
    return std::unique_ptr<CmdSelectByRadius>(new CmdSelectByRadius(outside, radius, classType));
}

std::unique_ptr<Command> CmdSelectByRadius::Copy() const
{
    return std::make_unique<CmdSelectByRadius>(*this);
}

bool CmdSelectByRadius::IsSuitable(ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && root->IsAnySelected(Halcyne::FilterType(Halcyne::Geometric::classType));
}

bool CmdSelectByRadius::Do(ChemDoc* doc)
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    // The centres are taken from the selection before anything is added to it, so newly selected
    // objects do not become centres themselves. Being declared before the select command, the
    // collection also outlives it and its filters.
    Halcyne::OrdCollection centres;
    root->GetSelectionSet(centres, Halcyne::Geometric::classType, TreeRoot::AllObjects);
    if (centres.GetNumItems() == 0)
        return false;
    CmdSelectFiltered select(true, true);
    select.AddFilter(Halcyne::FilterRadius(centres, m_radius,
                                           m_outside ? Halcyne::Filter::Exclude : Halcyne::Filter::Include));
    // This joins the radius filter, so an object must meet both. Only objects that passed the
    // radius test reach it.
    if (m_classType != 0)
        select.AddFilter(Halcyne::FilterType(m_classType, Halcyne::Filter::Include));
    return select.Execute(doc);
}

// The property commands.
#include "commands/PropertyCommands.h"

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/Object.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/Specification.h"
#include "datamodel/object/TreeRoot.h"
#include "platform/NumberText.h"

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Object;
using Halcyne::TreeRoot;

namespace {

bool PropertyTextBlank(char c)
{
    // Only spaces and tabs count here, so a line end at the edge of a property text is kept as
    // part of it.
    return c == ' ' || c == '\t';
}

std::string PropertyTrimEnd(std::string text)
{
    while (!text.empty() && PropertyTextBlank(text.back()))
        text.pop_back();
    return text;
}

std::string PropertyTrim(const std::string& text)
{
    std::size_t start = 0;
    // Stops at the size, so a text of blanks alone gives substr a start equal to its length, which
    // is allowed and yields an empty string.
    while (start < text.size() && PropertyTextBlank(text[start]))
        ++start;
    return PropertyTrimEnd(text.substr(start));
}

// A selection text from outside also ends its specifications at line ends and page breaks.
bool SelectionTextBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The specifications of a text, split at ";", trailing blanks removed.
std::vector<std::string> SplitSpecifications(const std::string& text, bool (*blank)(char))
{
    // The result holds at least one entry, whatever the text: "" gives one empty specification,
    // and "a;" gives "a" and an empty one.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t semicolon = text.find(';', start);
        // On the last piece semicolon is npos, and npos - start is still a count past the end,
        // which substr cuts to what is left. After a closing ";" start equals the text's size, so
        // the piece is empty.
        std::string specification = text.substr(start, semicolon - start);
        // Leading blanks are left in place: "a; b " becomes "a" and " b".
        while (!specification.empty() && blank(specification.back()))
            specification.pop_back();
        out.push_back(std::move(specification));
        if (semicolon == std::string::npos)
            break;
        start = semicolon + 1;
    }
    return out;
}

} // namespace

// CmdPropertyFields

CmdPropertyFields CmdPropertyFields::Parse(const std::string& text)
{
    CmdPropertyFields fields;
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return fields;
    // A text such as ":x=1" still gets one empty specification here. The list is empty only when
    // there is no ":" at all, and IdentifyObjects then refuses the command.
    fields.specifications = SplitSpecifications(text.substr(0, colon), PropertyTextBlank);
    const std::string property = PropertyTrim(text.substr(colon + 1));
    // The test is made on the trimmed part after the first ":", so an "=" within a specification
    // does not turn a reading into a writing.
    if (property.find('=') == std::string::npos) {
        fields.name = property; // a reading names the property alone
        return fields;
    }
    Halcyne::NamedProperty parsed;
    parsed.Parse(property);
    fields.name = parsed.GetName();
    fields.value = parsed.GetValue();
    return fields;
}

CmdPropertyFields CmdPropertyFields::SelectionSpec(const std::string& text)
{
    CmdPropertyFields fields;
    // No ":" is looked for, so one inside a specification stays there: "a:b; c" followed by a line
    // end gives "a:b" and " c".
    fields.specifications = SplitSpecifications(text, SelectionTextBlank);
    fields.name = "select";
    fields.value = "all";
    return fields;
}

// CmdProperty

CmdProperty::CmdProperty(const std::string& text) : m_text(text), m_fields(CmdPropertyFields::Parse(text)) {}

// m_text stays empty for a command made from fields, and so does what GetSpecification returns.
CmdProperty::CmdProperty(CmdPropertyFields fields) : m_fields(std::move(fields)) {}

bool CmdProperty::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    // References found by one run are used again by the next, and copies carry them along, so a
    // repeated command acts on the same objects even if its text would now find others. A failed
    // identification leaves the array empty, and the next run tries again.
    if (m_objects.empty())
        IdentifyObjects(root);
    return AccessProperties(root);
}

bool CmdProperty::AccessProperties(TreeRoot* root)
{
    std::unique_ptr<Halcyne::Enumerator> e = CreateEnumerator();
    if (e == nullptr)
        return false;
    return EnumerateObjects(root, *e);
}

bool CmdProperty::EnumerateObjects(TreeRoot* root, Halcyne::Enumerator& e)
{
    return root != nullptr && m_objects.Enumerate(*root, e) != 0;
}

bool CmdProperty::IdentifyObjects(TreeRoot* root)
{
    if (root == nullptr || m_fields.specifications.empty())
        return false;
    // The chain starts from the root alone. With three specifications the loop applies the first
    // two, and the third goes to VisitObjects below; with one, the loop does not run.
    Halcyne::OrdCollection found;
    found.Add(root);
    // The check for an empty list above must come first, as size() - 1 would wrap around to a huge
    // index.
    const std::size_t last = m_fields.specifications.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        // A fresh collection for each step, so the result replaces what the step before found
        // instead of adding to it.
        Halcyne::OrdCollection next;
        // A specification that finds nothing identifies nothing: the objects found so far are
        // not what the text names.
        if (!Halcyne::Specification(m_fields.specifications[i]).GetObjects(found, next) || next.GetNumItems() == 0)
            return false;
        found = next;
    }
    // Each reference is made as the walk finds its object, while the object's path is still in
    // the cache: a second pass would fetch every object and its parents again.
    Halcyne::OIV::Array objects;
    const auto reference = [&objects](Object* o) { objects.emplace_back(o); };
    if (!Halcyne::Specification(m_fields.specifications[last]).VisitObjects(found, reference) || objects.empty())
        return false;
    // Stored only after every specification has found something; a failure on the way leaves
    // m_objects as it was.
    m_objects = std::move(objects);
    return true;
}

// CmdGetProperty

std::unique_ptr<CmdGetProperty> CmdGetProperty::Create(const char* text)
{
    return std::make_unique<CmdGetProperty>(std::string(text != nullptr ? text : ""));
}

std::unique_ptr<Command> CmdGetProperty::Copy() const
{
    return std::make_unique<CmdGetProperty>(*this);
}

std::unique_ptr<Halcyne::Enumerator> CmdGetProperty::CreateEnumerator()
{
    // Each run starts with an empty list, so results do not pile up. The enumerator writes through
    // a pointer to this command's member, so the command must outlive it.
    m_list.clear();
    return std::make_unique<GetPropertyEnumerator>(GetPropertyName(), &m_list);
}

// Puts the separator between entries only: three entries get two separators, and an empty list
// gives an empty string. Being defined here, the template can be instantiated only by code in this
// source file.
template <typename F>
std::string CmdGetProperty::JoinEntries(const char* separator, F entry) const
{
    // The length is given explicitly because a string made from a "\0" literal would end at its
    // first character and be empty.
    const std::string between = separator != nullptr && *separator != '\0' ? separator : std::string(1, '\0');
    std::string result;
    for (std::size_t i = 0; i < m_list.size(); ++i) {
        if (i > 0)
            result += between;
        result += entry(m_list[i]);
    }
    return result;
}

std::string CmdGetProperty::GetResultString(const char* separator) const
{
    return JoinEntries(separator, [this](const std::pair<std::string, std::string>& e) {
        return e.first + " : " + GetPropertyName() + "=" + e.second;
    });
}

bool GetPropertyEnumerator::Enumerate(Object* o, int)
{
    if (o == nullptr || m_list == nullptr)
        return true;
    const std::string value = o->GetPropertyAsString(m_name);
    // Objects whose value reads as empty are left out, so the list can be shorter than the set of
    // objects found. Testing the value first also spares them the reads for the description.
    if (!value.empty()) {
        const std::string description = o->GetCommonName() + " label=" + o->GetPropertyAsString("label") +
                                        " ; id=" + o->GetPropertyAsString("id") +
                                        " ; index=" + o->GetPropertyAsString("index");
        m_list->emplace_back(description, value);
    }
    return true;
}

// CmdGetTerseProperty

std::unique_ptr<CmdGetTerseProperty> CmdGetTerseProperty::Create(const char* text)
{
    return std::make_unique<CmdGetTerseProperty>(std::string(text != nullptr ? text : ""));
}

std::unique_ptr<Command> CmdGetTerseProperty::Copy() const
{
    return std::make_unique<CmdGetTerseProperty>(*this);
}

std::string CmdGetTerseProperty::GetResultString(const char* separator) const
{
    // Empty values never enter the list, so two separators in a row can only come from the values
    // themselves.
    return JoinEntries(separator, [](const std::pair<std::string, std::string>& e) { return e.second; });
}

// CmdSetProperty

std::unique_ptr<CmdSetProperty> CmdSetProperty::Create(const char* text)
{
    return std::make_unique<CmdSetProperty>(std::string(text != nullptr ? text : ""));
}

std::unique_ptr<Command> CmdSetProperty::Copy() const
{
    return std::make_unique<CmdSetProperty>(*this);
}

// The base class requires this method, but AccessProperties below does not go through it: it makes
// its own setter in order to read the count once the walk is over.
std::unique_ptr<Halcyne::Enumerator> CmdSetProperty::CreateEnumerator()
{
    return std::make_unique<SetPropertyEnumerator>(GetPropertyName(), GetPropertyValue());
}

bool CmdSetProperty::AccessProperties(TreeRoot* root)
{
    SetPropertyEnumerator setter(GetPropertyName(), GetPropertyValue());
    const bool enumerated = EnumerateObjects(root, setter);
    // A walk that reports failure counts as no change, even if the setter had already counted some
    // objects.
    m_changeCount = enumerated ? setter.GetCount() : 0;
    return enumerated;
}

bool CmdSetProperty::Do(ChemDoc* doc)
{
    // The base run can return before it reaches AccessProperties, and the count of an earlier run
    // would then still stand.
    m_changeCount = 0;
    // One accepting object is enough: if three of five take the value, the result is true and the
    // count 3. The others are not a reason to undo anything, unlike in CmdModifyProperty.
    return CmdProperty::Do(doc) && m_changeCount > 0;
}

std::string CmdSetProperty::GetResultString(const char*) const
{
    return FormatText("%d", m_changeCount);
}

bool SetPropertyEnumerator::Initialize()
{
    m_count = 0;
    return true;
}

bool SetPropertyEnumerator::Enumerate(Object* o, int)
{
    if (o != nullptr && o->SetPropertyFromString(m_name, m_value))
        ++m_count;
    return true;
}

// CmdModifyProperty

CmdModifyProperty::CmdModifyProperty(const Object* object, const std::vector<std::string>& names,
                                     const std::vector<std::string>& values)
    : m_object(object)
{
    // On a mismatch all three vectors stay empty, and Do then returns true without touching the
    // object.
    if (names.size() == values.size()) {
        m_names = names;
        m_values = values;
        m_results.assign(names.size(), false);
    }
}

std::unique_ptr<CmdModifyProperty> CmdModifyProperty::Create(const char*)
{
    // The default constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<CmdModifyProperty>(new CmdModifyProperty());
}

std::unique_ptr<Command> CmdModifyProperty::Copy() const
{
    return std::make_unique<CmdModifyProperty>(*this);
}

const char* CmdModifyProperty::GetName() const
{
    return m_names.size() == 1 ? "Modify Property" : "Modify Properties";
}

bool CmdModifyProperty::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    // Once anything is selected the selection alone decides; the rest of the document is looked at
    // only when nothing is.
    if (root->IsAnySelected())
        return root->IsAnySelected(Halcyne::FilterType(Object::classType));
    return root->HasDescendent(Object::classType);
}

bool CmdModifyProperty::Do(ChemDoc* doc)
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr || m_values.empty() || m_names.size() != m_values.size())
        return true;
    // The reference is resolved against the current root on every run, so no object pointer is
    // kept between runs.
    Object* o = m_object.IsNull() ? nullptr : m_object.GetObject(*root);
    if (o == nullptr)
        return false;
    // What each property was, to give it back when another is refused.
    struct Before {
        std::string text;
        // What HasProperty said before the write. It tells a property that this run added from one
        // that has an old value to return to.
        bool userProperty;
    };
    std::vector<Before> before;
    m_results.assign(m_names.size(), false);
    bool all = true;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        // Read just before its own write, not for all names up front, so a name listed twice
        // records the first write's value in its second entry.
        before.push_back({o->GetPropertyAsString(m_names[i]), o->HasProperty(m_names[i])});
        // A refusal does not end the loop: the later properties are still tried, so that m_results
        // has a real answer for each of them.
        m_results[i] = o->SetPropertyFromString(m_names[i], m_values[i]);
        all = all && m_results[i];
    }
    if (all)
        return true;
    // Backwards, so that repeated names end at their first value. With a at 0 and writes of 1 and
    // 2, the entries hold 0 and 1; undoing writes 1, then 0. Going forwards would leave 1. The
    // test decrements after comparing, so the unsigned index ends the loop at 0.
    for (std::size_t i = m_names.size(); i-- > 0;) {
        if (!m_results[i])
            continue;
        // Removal needs both: absent before and present now. If HasProperty is still false after
        // an accepted write, there is nothing to remove and the old text is written back.
        if (!before[i].userProperty && o->HasProperty(m_names[i]))
            o->RemoveProperty(m_names[i]); // made by this run
        else
            o->SetPropertyFromString(m_names[i], before[i].text);
    }
    return false;
}

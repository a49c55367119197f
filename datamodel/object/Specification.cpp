// Selection texts: parsing into property tests and collecting the objects that pass.
#include "datamodel/object/Specification.h"

#include "core/RegExpression.h"
#include "core/RegNumber.h"
#include "datamodel/object/BaseCollection.h"
#include "datamodel/object/Enumerator.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/Object.h"
#include "datamodel/object/TreeIterators.h"

namespace Halcyne {

namespace {

// Turns a selection text, a class name followed by comma-separated property tests, into a filter
// and runs it over the descendants of a root or of each member of a collection. The text is split
// at its first blank; the rest becomes a list of named properties, each with its own filter. An
// object passes when its class fits and at least one test accepts it. The text is kept as written
// and parsed anew for each query.
constexpr const char* kSpecificationBlanks = " \t\n\r";

std::string TrimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(kSpecificationBlanks);
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kSpecificationBlanks);
    // Both ends are inclusive, hence the added one: in " \tA b\n" first is 2 and last is 4, so
    // three characters, "A b", remain.
    return text.substr(first, last - first + 1);
}

// The filter that asks a property expression.
class PropertyExpressionFilter : public Filter {
public:
    explicit PropertyExpressionFilter(const PropertyExpression& expression)
        : Filter(Include), m_expression(expression)
    {
    }
    std::unique_ptr<Filter> Copy() const override { return std::make_unique<PropertyExpressionFilter>(*this); }

protected:
    bool DoTest(const Object* o) const override { return m_expression.CheckObject(o); }

private:
    // Held by value, because the term whose expression this came from lives only as long as the
    // call that builds the filter.
    PropertyExpression m_expression;
};

// The parsed text of a specification: a class name and the tests.
class SpecificationTerm {
public:
    // "AminoAcid Name=ALA,Name=GLY" splits at index 9 into the class and two tests. A text without
    // a blank, or starting with one, leaves the term empty: type 0 and no tests.
    void Parse(const std::string& text)
    {
        const std::size_t separator = text.find_first_of(kSpecificationBlanks);
        if (separator == std::string::npos || separator == 0)
            return;
        m_className = TrimBlanks(text.substr(0, separator));
        m_expression.Parse(text.substr(separator + 1));
    }
    // 0, which no class has, for an unknown or empty name.
    unsigned GetClassType() const { return m_className.empty() ? 0 : Object::FindClassTypeCommon(m_className); }
    std::unique_ptr<Filter> CreateFilter() const
    {
        const FilterType typeFilter(GetClassType(), Filter::Include);
        const std::unique_ptr<Filter> propertyFilter = m_expression.CreateFilter();
        return std::make_unique<FilterExpression>(typeFilter, FilterExpression::And, *propertyFilter, Filter::Include);
    }

private:
    std::string m_className;
    PropertyExpression m_expression;
};

// Visits the accepted descendants of each member visited.
class SpecificationEnumerator : public Enumerator {
public:
    SpecificationEnumerator(const std::function<void(Object*)>& visit, const Filter& filter)
        : m_visit(visit), m_filter(filter)
    {
    }
    // Always answers true, so one member without matches does not end the enumeration. If one
    // member lies below another, their common descendants can be visited more than once.
    bool Enumerate(Object* o, int) override
    {
        if (o == nullptr)
            return true;
        DescendentIterator it(o, m_filter, false);
        while (Object* found = it.GetNext())
            m_visit(found);
        return true;
    }

private:
    // Both are references, so the callback and the filter must outlive the enumerator;
    // VisitObjects keeps them for the whole walk.
    const std::function<void(Object*)>& m_visit;
    const Filter& m_filter;
};

} // namespace

// NamedProperty

NamedProperty::NamedProperty() = default;

NamedProperty::NamedProperty(const std::string& text)
{
    Parse(text);
}

// Takes name and value as given, untrimmed, and builds no filter; CheckObject then makes one on
// each call until the item is copied or parsed.
NamedProperty::NamedProperty(const std::string& name, const std::string& value, bool negate)
    : m_name(name), m_mode(negate ? Filter::Exclude : Filter::Include), m_value(value)
{
}

NamedProperty::NamedProperty(const NamedProperty& other)
    : m_name(other.m_name), m_mode(other.m_mode), m_value(other.m_value)
{
    // A filter has a single owner, so the copy gets its own. If the source has none yet, one is
    // built from the values just copied.
    m_filter = other.m_filter ? other.m_filter->Copy() : CreateFilter();
}

NamedProperty& NamedProperty::operator=(const NamedProperty& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_mode = other.m_mode;
        m_value = other.m_value;
        m_filter = other.m_filter ? other.m_filter->Copy() : CreateFilter();
    }
    return *this;
}

// An empty text leaves the former test in force, because Parse returns at once.
NamedProperty& NamedProperty::operator=(const std::string& text)
{
    Parse(text);
    return *this;
}

NamedProperty::~NamedProperty() = default;

void NamedProperty::Parse(const std::string& text)
{
    if (text.empty())
        return;
    const std::size_t equals = text.find('=');
    // Only the first '=' splits, so "a=b=c" has the value "b=c". If there is none, or it is the
    // first character, name, value and mode stay as they were.
    if (equals != std::string::npos && equals > 0) {
        // In 'Name != "CA"' the '=' is at 6 and the '!' at 5, so the name is cut before 5 and
        // trimmed to Name, the mode becomes Exclude and the value keeps its quotes for
        // CreateFilter.
        const bool negate = text[equals - 1] == '!';
        m_mode = negate ? Filter::Exclude : Filter::Include;
        m_name = TrimBlanks(text.substr(0, negate ? equals - 1 : equals));
        m_value = TrimBlanks(text.substr(equals + 1));
    }
    m_filter = CreateFilter();
}

// Quotes switch on interpretation: the inner text is tried as a number pattern, then as a regular
// expression, then taken literally. The order matters for a text that both patterns would accept.
// An unquoted value is handed on unchanged.
std::unique_ptr<Filter> NamedProperty::CreateFilter() const
{
    const bool quoted = !m_value.empty() && m_value.front() == '"' && m_value.back() == '"';
    if (!quoted)
        return std::make_unique<FilterProperty>(m_name, m_value, m_mode);
    // A lone quote character is both front and back, so it counts as quoted and gives an empty
    // text.
    const std::string unquoted = m_value.size() >= 2 ? m_value.substr(1, m_value.size() - 2) : std::string();
    if (RegNumber::IsRegNumber(unquoted))
        return std::make_unique<FilterProperty>(m_name, RegNumber(unquoted), m_mode);
    if (RegExpression::IsRegExpression(unquoted))
        return std::make_unique<FilterProperty>(m_name, RegExpression(unquoted, true), m_mode);
    return std::make_unique<FilterProperty>(m_name, unquoted, m_mode);
}

bool NamedProperty::CheckObject(const Object* o) const
{
    if (m_filter)
        return (*m_filter)(o);
    return (*CreateFilter())(o);
}

// PropertyExpression

PropertyExpression::PropertyExpression() = default;

PropertyExpression::PropertyExpression(const std::string& text)
{
    Parse(text);
}

PropertyExpression::PropertyExpression(const PropertyExpression& other) = default;

PropertyExpression& PropertyExpression::operator=(const PropertyExpression& other) = default;

PropertyExpression& PropertyExpression::operator=(const std::string& text)
{
    // Parse appends to the items, so without this the former tests would stay beside the new ones.
    m_items.clear();
    Parse(text);
    return *this;
}

PropertyExpression::~PropertyExpression() = default;

void PropertyExpression::Parse(const std::string& text)
{
    // Items that are empty or blank are skipped: a blank item would otherwise test an empty
    // property name and accept every object.
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // "A=1,,B=2" gives "A=1", an empty piece and "B=2", hence two items. Quotes have no effect
        // on the split: a comma always ends an item.
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!TrimBlanks(piece).empty())
            m_items.emplace_back(piece);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

// The tests are alternatives, and with none the answer is false. Negated ones are too: for
// "A!=1,A!=2" an object whose A is 1 fails the first test but passes the second.
bool PropertyExpression::CheckObject(const Object* o) const
{
    for (const NamedProperty& item : m_items) {
        if (item.CheckObject(o))
            return true;
    }
    return false;
}

std::unique_ptr<Filter> PropertyExpression::CreateFilter() const
{
    return std::make_unique<PropertyExpressionFilter>(*this);
}

// Specification

Specification::Specification(const std::string& text) : m_text(TrimBlanks(text)) {}

Specification::~Specification() = default;

std::unique_ptr<Specification> Specification::Copy() const
{
    return std::make_unique<Specification>(*this);
}

std::unique_ptr<Filter> Specification::CreateFilter(const std::string& text) const
{
    SpecificationTerm term;
    term.Parse(text);
    return term.CreateFilter();
}

// Adds to whatever out already holds; it is not cleared first.
bool Specification::GetObjects(const Object& root, BaseCollection& out) const
{
    const std::unique_ptr<Filter> filter = CreateFilter(m_text);
    if (!filter)
        return false;
    DescendentIterator it(&root, *filter, false);
    while (Object* o = it.GetNext())
        out.Add(o);
    return true;
}

bool Specification::GetObjects(const BaseCollection& from, BaseCollection& out) const
{
    return VisitObjects(from, [&out](Object* o) { out.Add(o); });
}

// The callback runs in the middle of the walk, as each object is found, so it must not disturb the
// collection or the tree being walked. The result is that of the collection's own Enumerate.
bool Specification::VisitObjects(const BaseCollection& from, const std::function<void(Object*)>& visit) const
{
    const std::unique_ptr<Filter> filter = CreateFilter(m_text);
    if (!filter)
        return false;
    SpecificationEnumerator collector(visit, *filter);
    return from.Enumerate(collector);
}

} // namespace Halcyne

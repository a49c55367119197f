// Selection texts: "<class> <name>=<value>, <name>!=<value>, ..." name the objects of a class
// that pass at least one property test. A value in double quotes is a number range, a regular
// expression or an exact text; an unquoted value is always an exact text. Comparisons of exact
// texts ignore case.
#pragma once

#include "datamodel/object/Filter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Halcyne {

class BaseCollection;
class Object;

// One test: a property name and a value joined by "=" (or "!=" to negate it).
class NamedProperty {
public:
    NamedProperty();
    explicit NamedProperty(const std::string& text);
    NamedProperty(const std::string& name, const std::string& value, bool negate);
    NamedProperty(const NamedProperty& other);
    NamedProperty& operator=(const NamedProperty& other);
    NamedProperty& operator=(const std::string& text);
    virtual ~NamedProperty();

    // Takes name, negation and value from "name=value" or "name!=value" (a text without "=",
    // or starting with it, keeps them) and rebuilds the test.
    void Parse(const std::string& text);
    // A new property filter for the stored test, owned by the caller.
    std::unique_ptr<Filter> CreateFilter() const;
    virtual bool CheckObject(const Object* o) const;

    const std::string& GetName() const { return m_name; }
    const std::string& GetValue() const { return m_value; }
    Filter::FilterMode GetMode() const { return m_mode; }

private:
    std::string m_name;
    Filter::FilterMode m_mode = Filter::Include;
    std::string m_value;
    std::unique_ptr<Filter> m_filter;
};

// Comma-separated tests of which any one may match.
class PropertyExpression {
public:
    PropertyExpression();
    explicit PropertyExpression(const std::string& text);
    PropertyExpression(const PropertyExpression& other);
    PropertyExpression& operator=(const PropertyExpression& other);
    PropertyExpression& operator=(const std::string& text);
    virtual ~PropertyExpression();

    // Appends the items of the text.
    void Parse(const std::string& text);
    // False without items; otherwise whether some item accepts the object.
    virtual bool CheckObject(const Object* o) const;
    // A filter holding a copy of this expression, owned by the caller.
    virtual std::unique_ptr<Filter> CreateFilter() const;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    const std::string& GetName(int i) const { return m_items[static_cast<std::size_t>(i)].GetName(); }
    const std::string& GetValue(int i) const { return m_items[static_cast<std::size_t>(i)].GetValue(); }

private:
    std::vector<NamedProperty> m_items;
};

// A whole selection text: a class name followed by the tests.
class Specification {
public:
    explicit Specification(const std::string& text);
    Specification(const Specification& other) = default;
    Specification& operator=(const Specification& other) = default;
    virtual ~Specification();

    virtual std::unique_ptr<Specification> Copy() const;
    // Adds the matching descendants of every member (the members themselves excluded); false
    // when the text gives no filter.
    virtual bool GetObjects(const BaseCollection& from, BaseCollection& out) const;
    // Hands each object that GetObjects(from, out) would add to visit instead, in that order.
    bool VisitObjects(const BaseCollection& from, const std::function<void(Object*)>& visit) const;
    // Adds the matching descendants of the root in pre-order (the root excluded).
    virtual bool GetObjects(const Object& root, BaseCollection& out) const;

    const std::string& GetText() const { return m_text; }

protected:
    virtual std::unique_ptr<Filter> CreateFilter(const std::string& text) const;

private:
    std::string m_text;
};

} // namespace Halcyne

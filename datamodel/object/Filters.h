// The filter kinds: predicates on objects by children, element, label, identifier, property
// text, distance, selection, visibility and class, and and/or combinations of filters.
#pragma once

#include "datamodel/object/Filter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Halcyne {

// Declares predicates that share one path: the call operator inherited from Filter runs the kind's
// DoTest and then applies the mode. Every DoTest here answers false for a null object, so Exclude
// mode accepts null. Filters passed to a constructor are copied and held, so they combine into
// trees without shared ownership. In the identifier, label and class list kinds an empty list
// means no restriction, not no match.
class OrdCollection;
template <typename T> class Pattern;

using ClassTypeArray = std::vector<unsigned>;

// Accepts an object when at least one of its direct children passes the inner filter.
class FilterChildren : public Filter {
public:
    explicit FilterChildren(FilterMode mode = Include);
    FilterChildren(const Filter& inner, FilterMode mode = Include);
    std::unique_ptr<Filter> Copy() const override;

protected:
    bool DoTest(const Object* o) const override;
    virtual bool IsValidObject(const Object* o) const;

private:
    // Empty when only the presence of a child matters.
    HeldFilter m_inner;
};

// Joins two filters, each with its own mode. Holding an expression as an operand of another builds
// longer conditions.
class FilterExpression : public Filter {
public:
    enum Operator : int32_t { And = 0, Or = 1 };

    FilterExpression(const Filter& left, Operator op, const Filter& right, FilterMode mode = Include);
    std::unique_ptr<Filter> Copy() const override;

protected:
    bool DoTest(const Object* o) const override;

private:
    // Both operands are filled by the only constructor that takes them, so DoTest dereferences
    // them without testing for empty.
    HeldFilter m_left;
    Operator m_operator;
    HeldFilter m_right;
};

// Accepts objects whose GetID is in the list, provided the pre-filter, if present, accepts them
// too.
class FilterId : public Filter {
public:
    explicit FilterId(FilterMode mode = Include);
    FilterId(int id, FilterMode mode = Include);
    FilterId(const Filter& pre, int id, FilterMode mode = Include);
    FilterId(const int* ids, int count, FilterMode mode = Include);
    FilterId(const Filter& pre, const int* ids, int count, FilterMode mode = Include);
    FilterId(const std::string& id, FilterMode mode = Include);
    FilterId(const Filter& pre, const std::string& id, FilterMode mode = Include);
    FilterId(const std::vector<std::string>& ids, FilterMode mode = Include);
    FilterId(const Filter& pre, const std::vector<std::string>& ids, FilterMode mode = Include);
    std::unique_ptr<Filter> Copy() const override;

protected:
    bool DoTest(const Object* o) const override;

private:
    HeldFilter m_pre;
    // Empty accepts each identifier. Order does not matter and duplicates are harmless, as the
    // list is only searched.
    std::vector<int32_t> m_ids;
};

// Accepts a label that matches at least one pattern, by prefix or, for a pattern given in double
// quotes, in full.
class FilterLabel : public Filter {
public:
    explicit FilterLabel(FilterMode mode = Include);
    FilterLabel(const std::string& pattern, FilterMode mode = Include);
    FilterLabel(const Filter& pre, const std::string& pattern, FilterMode mode = Include);
    FilterLabel(const std::vector<std::string>& patterns, FilterMode mode = Include);
    FilterLabel(const Filter& pre, const std::vector<std::string>& patterns, FilterMode mode = Include);
    std::unique_ptr<Filter> Copy() const override;

protected:
    bool DoTest(const Object* o) const override;
    // The label begins with the pattern (case-sensitive); an empty pattern matches everything.
    virtual bool CheckMatchingString(const std::string& pattern, const std::string& label) const;
    // Receives the pattern with its quotes already removed.
    virtual bool CheckExactMatchingString(const std::string& pattern, const std::string& label) const;

private:
    // Strips enclosing double quotes from each pattern and marks it for exact matching.
    void BuildFlagArray();

    HeldFilter m_pre;
    // Holds the stripped text, not the text the caller passed, for patterns that came in quotes.
    std::vector<std::string> m_patterns;
    // Runs parallel to m_patterns and has the same size: 1 for a full match, 0 for a prefix match.
    std::vector<uint8_t> m_exact;
};

// Compares the text of one named property with a value or a pattern. An empty name accepts each
// non-null object.
class FilterProperty : public Filter {
public:
    explicit FilterProperty(FilterMode mode = Include);
    FilterProperty(const std::string& name, const std::string& value, FilterMode mode = Include);
    FilterProperty(const std::string& name, const Pattern<std::string>& pattern, FilterMode mode = Include);
    FilterProperty(const FilterProperty& other);
    FilterProperty& operator=(const FilterProperty& other);
    ~FilterProperty() override;
    std::unique_ptr<Filter> Copy() const override;

protected:
    bool DoTest(const Object* o) const override;

private:
    std::string m_name;
    // Used only while m_pattern is null.
    std::string m_value;
    std::unique_ptr<Pattern<std::string>> m_pattern;
};

// Accepts geometric objects within the radius (inclusive) of any centre. The centres are kept
// in a grid, so that a test costs the same whatever their number.
class FilterRadius : public Filter {
public:
    // Reads the positions at construction and keeps no reference to the collection.
    FilterRadius(const OrdCollection& objects, double radius, FilterMode mode = Include);
    FilterRadius(const FilterRadius& other);
    FilterRadius& operator=(const FilterRadius& other);
    ~FilterRadius() override;
    std::unique_ptr<Filter> Copy() const override;

protected:
    bool DoTest(const Object* o) const override;
    virtual bool IsValidObject(const Object* o) const;

private:
    // Defined in the source file, which keeps the grid type out of this header. The copy
    // operations and the destructor are declared here for that reason.
    struct Grid;

    std::vector<float> m_centres; // x, y, z per centre, in member order
    double m_radius;
    // Null when the radius is negative or not finite; tests then scan m_centres.
    std::unique_ptr<Grid> m_grid;
};

// The selection and visibility filters: the object has the flag (top only: and its parent has
// not), and the pre-filter, when there is one, accepts it.
class FilterNodeFlag : public Filter {
protected:
    // A null pre-filter means none; otherwise it is copied.
    FilterNodeFlag(const Filter* pre, bool topOnly, FilterMode mode);
    bool DoTest(const Object* o) const override;
    // Supplies the flag test of the derived kind. DoTest passes the object on unchecked, so an
    // implementation has to answer false for null.
    virtual bool IsValidObject(const Object* o) const = 0;
    bool IsTopOnly() const { return m_topOnly != 0; }

private:
    HeldFilter m_pre;
    uint8_t m_topOnly;
};

// With top only, picks the selected objects whose parent is not selected, so a selected branch is
// represented by its uppermost node.
class FilterSelection : public FilterNodeFlag {
public:
    explicit FilterSelection(bool topOnly = false, FilterMode mode = Include);
    FilterSelection(const Filter& pre, bool topOnly = false, FilterMode mode = Include);
    std::unique_ptr<Filter> Copy() const override;

protected:
    bool IsValidObject(const Object* o) const override;
};

class FilterType : public Filter {
public:
    explicit FilterType(FilterMode mode = Include);
    FilterType(unsigned type, FilterMode mode = Include);
    FilterType(const unsigned* types, int count, FilterMode mode = Include);
    FilterType(const ClassTypeArray& types, FilterMode mode = Include);
    FilterType& operator=(const ClassTypeArray& types);
    std::unique_ptr<Filter> Copy() const override;

protected:
    bool DoTest(const Object* o) const override;

private:
    // An object needs to match just one entry; an empty list accepts any class.
    ClassTypeArray m_types;
};

// Unlike FilterType, compares for one class type exactly and has no empty state that accepts
// everything.
class FilterExactType : public Filter {
public:
    explicit FilterExactType(unsigned type, FilterMode mode = Include);
    std::unique_ptr<Filter> Copy() const override;

protected:
    bool DoTest(const Object* o) const override;

private:
    unsigned m_type;
};

// The visibility counterpart of FilterSelection, with the same top-only rule.
class FilterVisible : public FilterNodeFlag {
public:
    explicit FilterVisible(bool topOnly = false, FilterMode mode = Include);
    FilterVisible(const Filter& pre, bool topOnly = false, FilterMode mode = Include);
    std::unique_ptr<Filter> Copy() const override;

protected:
    bool IsValidObject(const Object* o) const override;
};

} // namespace Halcyne

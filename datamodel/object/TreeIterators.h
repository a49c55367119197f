// Iterators over the document tree: children, ancestors, descendants in pre-order and parents
// of qualifying children. Each may carry a filter that decides what it yields.
#pragma once

#include "datamodel/object/Iterator.h"

#include <memory>
#include <utility>
#include <vector>

namespace Halcyne {

class Filter;

class TreeIterator : public Iterator {
public:
    TreeIterator(const Object* start, bool includeRoot);
    TreeIterator(const Object* start, unsigned type, bool includeRoot);
    TreeIterator(const Object* start, const Filter& f, bool includeRoot);
    TreeIterator(const TreeIterator& other);
    TreeIterator& operator=(const TreeIterator& other);
    ~TreeIterator() override;

    // The next candidate of the walk that the filter accepts; null at the end.
    Object* GetNext() override;

protected:
    virtual Object* GotoNext(bool includeRoot) = 0;
    Object* GetRoot() const { return m_root; }
    bool GetIncludeRoot() const { return m_includeRoot != 0; }

private:
    std::unique_ptr<Filter> m_filter;
    uint8_t m_includeRoot;
    Object* m_root;
};

class ChildIterator : public TreeIterator {
public:
    explicit ChildIterator(const Object* start, bool includeRoot = false);
    ChildIterator(const Object* start, unsigned type, bool includeRoot = false);
    ChildIterator(const Object* start, const Filter& f, bool includeRoot = false);

    void Reset() override;
    std::unique_ptr<Iterator> Copy() const override;

protected:
    Object* GotoNext(bool includeRoot) override;

private:
    uint8_t m_done = 0;
    uint8_t m_first = 1;
    int32_t m_index = -1;
};

class AncestorIterator : public TreeIterator {
public:
    explicit AncestorIterator(const Object* start, bool includeRoot = false);
    AncestorIterator(const Object* start, unsigned type, bool includeRoot = false);
    AncestorIterator(const Object* start, const Filter& f, bool includeRoot = false);

    void Reset() override;
    std::unique_ptr<Iterator> Copy() const override;

protected:
    Object* GotoNext(bool includeRoot) override;

private:
    Object* m_current = nullptr;
    uint8_t m_done = 0;
};

// Pre-order walk with its own stack of places, so that depth costs no call depth.
class DescendentIterator : public TreeIterator {
public:
    explicit DescendentIterator(const Object* start, bool includeRoot = false);
    DescendentIterator(const Object* start, unsigned type, bool includeRoot = false);
    DescendentIterator(const Object* start, const Filter& f, bool includeRoot = false);

    void Reset() override;
    std::unique_ptr<Iterator> Copy() const override;

protected:
    Object* GotoNext(bool includeRoot) override;
    // Whether the walk descends into an object it has just returned.
    virtual bool Continue(const Object* o) const;

private:
    Object* NextChild();

    uint8_t m_done = 0;
    uint8_t m_first = 1;
    std::vector<std::pair<Object*, int>> m_places; // node, index of its next child
};

// Yields the objects of a pre-order walk that have a child accepted by the child filter; does not
// descend into objects whose children are all leaves.
class ParentIterator : public DescendentIterator {
public:
    explicit ParentIterator(const Object* start, bool includeRoot = false);
    ParentIterator(const Object* start, const Filter& childFilter, bool includeRoot = false);
    ParentIterator(const Object* start, unsigned type, const Filter& childFilter, bool includeRoot = false);
    ParentIterator(const Object* start, const Filter& walkFilter, const Filter& childFilter, bool includeRoot = false);
    ParentIterator(const ParentIterator& other);
    ParentIterator& operator=(const ParentIterator& other);
    ~ParentIterator() override;

    Object* GetNext() override;
    std::unique_ptr<Iterator> Copy() const override;

protected:
    bool Continue(const Object* o) const override;

private:
    std::unique_ptr<Filter> m_parentFilter;
};

} // namespace Halcyne

// LogicalIdentifierSet: the logical identifiers of objects, in ascending order, found again
// through a tree root. Identifiers survive checkpoints and copies, where addresses do not.
#pragma once

#include <cstdint>
#include <set>

namespace Halcyne {

class BaseCollection;
class Enumerator;
class Filter;
class Iterator;
class Object;
class TreeRoot;

class LogicalIdentifierSet {
public:
    LogicalIdentifierSet() = default;
    explicit LogicalIdentifierSet(const BaseCollection& objects);
    explicit LogicalIdentifierSet(const Iterator& it);
    // Consumes the caller's iterator.
    explicit LogicalIdentifierSet(Iterator& it);

    // Inserts the object's LID when it has one.
    void AddObject(const Object* o);
    void AddObjects(const BaseCollection& objects);
    // Walks a copy; the caller's iterator is untouched.
    void AddObjects(const Iterator& it);
    // Walks the caller's iterator to its end.
    void AddObjects(Iterator& it);

    bool CheckMember(unsigned long lid) const;
    // The objects of the LIDs in ascending order, as the root finds them.
    void GetObjects(const TreeRoot& root, BaseCollection& out) const;
    void GetObjects(const TreeRoot& root, const Filter& filter, BaseCollection& out) const;
    // Visits every object found, with the index of its LID among all of them; visits cannot
    // stop the walk.
    void Enumerate(const TreeRoot& root, Enumerator& e) const;

    std::size_t GetSize() const { return m_lids.size(); }
    const std::set<uint32_t>& GetLids() const { return m_lids; }

private:
    std::set<uint32_t> m_lids;
};

} // namespace Halcyne

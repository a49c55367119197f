// BaseCollection: the abstract interface of every collection of objects (add, size, remove,
// filter, enumerate, walk by position). A collection never owns its members.
#pragma once

#include "datamodel/object/Object.h"

#include <cstddef>

namespace Halcyne {

class Enumerator;
class Filter;
class Iterator;

// A walking position: 0 is the null position.
using Position = std::size_t;

class BaseCollection : public Object {
    HALCYNE_DECLARE_CLASS(BaseCollection)

public:
    enum FilterMode : int32_t {
        KeepMatching = 0,
        RemoveMatching = 1,
    };

    using Base::Copy;
    // Empties the target and offers it every member in walking order.
    virtual bool Copy(BaseCollection& target) const = 0;
    virtual void SetSize(int size, int growBy) = 0;
    virtual bool IsEmpty() const = 0;
    virtual bool Add(const Object* o) = 0;
    // Adds every object that a copy of the iterator yields.
    virtual bool Add(const Iterator& it);
    // Offers every distinct non-null member of the other collection once, in its order; true when
    // at least one was offered.
    virtual bool Add(const BaseCollection& other);
    virtual int GetNumItems() const = 0;
    virtual int GetSize() const = 0;
    virtual void RemoveAll() = 0;
    virtual void ApplyFilter(const unsigned* types, int count, FilterMode mode);
    virtual void ApplyFilter(unsigned type, FilterMode mode);
    virtual void ApplyFilter(const Filter& filter, FilterMode mode) = 0;
    // Offers every distinct member that the filter accepts to out; returns out's size.
    virtual int GetFilteredObjects(BaseCollection& out, const Filter& filter) const;
    virtual bool Enumerate(Enumerator& e) const;
    virtual Position GetStartPosition() const = 0;
    virtual Object* GetNext(Position& position) const = 0;

    // While a tree is copied: the copy of a member that lies inside the copied subtree; null for
    // any other member (a copied collection keeps only those: copying another would take a tree
    // along that no one owns).
    static Object* CopiedMember(const Object* member);

protected:
    BaseCollection();
    explicit BaseCollection(Object* parent);
    BaseCollection(const BaseCollection& other);
};

} // namespace Halcyne

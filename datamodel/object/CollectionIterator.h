// An iterator over the members of a collection, in the collection's walking order, optionally
// filtered.
#pragma once

#include "datamodel/object/BaseCollection.h"
#include "datamodel/object/Iterator.h"

#include <memory>

namespace Halcyne {

class Filter;

class CollectionIterator : public Iterator {
public:
    explicit CollectionIterator(const BaseCollection* collection);
    CollectionIterator(const BaseCollection* collection, const Filter& f);
    CollectionIterator(const CollectionIterator& other);
    CollectionIterator& operator=(const CollectionIterator& other);
    ~CollectionIterator() override;

    // The next member that the filter accepts. The walk ends at the first member it rejects
    // when that member was the last one, and at a null slot of an ordered collection.
    Object* GetNext() override;
    void Reset() override;
    std::unique_ptr<Iterator> Copy() const override;
    // What GetNext would return, without advancing.
    Object* PeekNext() const;

private:
    Object* Search(Position& position) const;

    const BaseCollection* m_collection;
    std::unique_ptr<Filter> m_filter;
    Position m_position = 0;
};

} // namespace Halcyne

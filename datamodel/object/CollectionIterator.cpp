// Collection iterator.
#include "datamodel/object/CollectionIterator.h"

#include "datamodel/object/Filter.h"

namespace Halcyne {

// Walks a collection by a position, where 0 means the end, and passes over members that an
// optional filter turns down. GetNext and PeekNext share Search, which advances the position it is
// given: GetNext hands over the iterator's own, PeekNext a local copy. The collection is only
// pointed to and must outlive the walk, while each iterator holds its own copy of the filter.
CollectionIterator::CollectionIterator(const BaseCollection* collection) : m_collection(collection)
{
    if (collection != nullptr)
        m_position = collection->GetStartPosition();
}

CollectionIterator::CollectionIterator(const BaseCollection* collection, const Filter& f) : m_collection(collection)
{
    if (collection != nullptr) {
        m_position = collection->GetStartPosition();
        m_filter = f.Copy();
    }
}

CollectionIterator::CollectionIterator(const CollectionIterator& other)
    : Iterator(other), m_collection(other.m_collection),
      m_filter(other.m_filter ? other.m_filter->Copy() : nullptr), m_position(other.m_position)
{
}

CollectionIterator& CollectionIterator::operator=(const CollectionIterator& other)
{
    if (this != &other) {
        m_collection = other.m_collection;
        m_filter = other.m_filter ? other.m_filter->Copy() : nullptr;
        m_position = other.m_position;
    }
    return *this;
}

CollectionIterator::~CollectionIterator() = default;

Object* CollectionIterator::Search(Position& position) const
{
    if (position == 0 || m_collection == nullptr)
        return nullptr;
    Object* member = nullptr;
    // The test comes last because fetching the final member already sets position to 0, and that
    // member must still pass through the filter.
    do {
        member = m_collection->GetNext(position);
        if (!m_filter || (*m_filter)(member))
            return member;
    } while (position != 0);
    return nullptr;
}

Object* CollectionIterator::GetNext()
{
    return Search(m_position);
}

Object* CollectionIterator::PeekNext() const
{
    Position position = m_position;
    return Search(position);
}

void CollectionIterator::Reset()
{
    // The filter stays in place, so the new walk applies the same selection.
    if (m_collection != nullptr)
        m_position = m_collection->GetStartPosition();
}

std::unique_ptr<Iterator> CollectionIterator::Copy() const
{
    return std::make_unique<CollectionIterator>(*this);
}

} // namespace Halcyne

// BondSideIterator: the depth-first side walk over bonded neighbours.
#include "datamodel/structure/molecule/BondSideIterator.h"

#include "datamodel/object/SetCollection.h"
#include "datamodel/structure/molecule/Bondable.h"

#include <vector>

namespace Halcyne {

// Walks outward over bonds from a start object, handing out one object per GetNext call and null
// at the end. Pending objects wait in m_traversal together with the neighbour they were reached
// from, so that the walk does not step straight back. With m_visitExcluded set, the excluded set
// is not consulted.
BondSideIterator::BondSideIterator(Object* start, const SetCollection* excluded, bool visitExcluded)
    : m_start(start), m_excluded(excluded), m_visitExcluded(visitExcluded)
{
}

Object* BondSideIterator::GetNext()
{
    if (!m_started) {
        m_started = true;
        if (m_start != nullptr)
            m_traversal.InsertIteratorTarget(nullptr, m_start);
    }
    for (;;) {
        Object* from = nullptr;
        Object* object = nullptr;
        m_traversal.GetIteratorTarget(from, object);
        if (object == nullptr)
            return nullptr;
        // An excluded object is dropped before its neighbours are queued, so nothing is reached
        // through it.
        if (!m_visitExcluded && m_excluded != nullptr && m_excluded->IsMember(object))
            continue;
        std::vector<Object*> next;
        const int count = GetNumNeighbors(object);
        for (int k = 0; k < count; ++k) {
            Object* neighbor = GetNeighbor(object, k);
            if (neighbor != nullptr && neighbor != from)
                next.push_back(neighbor);
        }
        if (!next.empty())
            m_traversal.InsertIteratorTarget(object, next);
        m_previous = object;
        return object;
    }
}

void BondSideIterator::Reset()
{
    // The start and the excluded set stay; clearing m_started makes the next GetNext queue the
    // start again.
    m_traversal.Reset();
    m_previous = nullptr;
    m_started = false;
}

std::unique_ptr<Iterator> BondSideIterator::Copy() const
{
    return std::make_unique<BondSideIterator>(*this);
}

int BondSideIterator::GetNumNeighbors(const Object* object) const
{
    // An object that is not Bondable is still returned by the walk, but ends its branch.
    if (object == nullptr || !object->IsA(Bondable::classType))
        return 0;
    return static_cast<const Bondable*>(object)->GetNumBonds();
}

Object* BondSideIterator::GetNeighbor(const Object* object, int k) const
{
    if (object == nullptr || !object->IsA(Bondable::classType))
        return nullptr;
    return static_cast<const Bondable*>(object)->GetAttached(k);
}

} // namespace Halcyne

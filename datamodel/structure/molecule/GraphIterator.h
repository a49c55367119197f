// Iterators over bonded neighbours: GraphIterator walks a graph from a start object in the
// order of a traversal (breadth first, or breadth first to a depth limit), asking its own
// virtual operations for the neighbours of each object; BondGraphIterator takes them from the
// bond lists of bondable objects. An optional stop set keeps objects from being explored.
#pragma once

#include "datamodel/object/GraphTraversal.h"
#include "datamodel/object/Iterator.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/structure/molecule/Bondable.h"

#include <concepts>
#include <memory>

namespace Halcyne {

template <class T>
class GraphIterator : public Iterator {
public:
    GraphIterator(const GraphIterator&) = default;
    GraphIterator& operator=(const GraphIterator&) = default;

    // The next object of the walk, null at the end.
    Object* GetNext() override
    {
        Object* from = nullptr;
        Object* o = nullptr;
        m_traversal.GetIteratorTarget(from, o);
        if (o == nullptr)
            return nullptr;
        m_from = from;
        int n = GetNumNeighbors(o);
        if (m_stops != nullptr && m_stops->IsMember(o))
            n = 0;
        for (int i = 0; i < n; ++i) {
            Object* m = GetNeighbor(o, i);
            if (m != nullptr && m != from && IsAccepted(m))
                m_traversal.InsertIteratorTarget(o, m);
        }
        return o;
    }

    void Reset() override
    {
        m_traversal.Reset();
        m_from = nullptr;
        if (IsAccepted(m_start))
            m_traversal.InsertIteratorTarget(nullptr, m_start);
    }

    virtual int GetNumNeighbors(Object* o) const = 0;
    virtual Object* GetNeighbor(Object* o, int index) const = 0;

protected:
    GraphIterator(T traversal, Object* start, const SetCollection* stops, bool includeStops)
        : m_traversal(std::move(traversal)), m_start(start), m_stops(stops), m_includeStops(includeStops)
    {
        if (m_start != nullptr && IsAccepted(m_start))
            m_traversal.InsertIteratorTarget(nullptr, m_start);
    }

    bool IsAccepted(const Object* o) const
    {
        return m_stops == nullptr || m_includeStops || !m_stops->IsMember(o);
    }

private:
    T m_traversal;
    Object* m_start;
    Object* m_from = nullptr;
    const SetCollection* m_stops; // not owned
    bool m_includeStops;
};

template <class T>
class BondGraphIterator : public GraphIterator<T> {
public:
    BondGraphIterator(Object* start, const SetCollection* stops = nullptr, bool includeStops = false)
        requires std::default_initializable<T>
        : GraphIterator<T>(T(), start, stops, includeStops)
    {
    }
    BondGraphIterator(Object* start, int depthLimit, const SetCollection* stops = nullptr, bool includeStops = false)
        requires std::constructible_from<T, int>
        : GraphIterator<T>(T(depthLimit), start, stops, includeStops)
    {
    }
    BondGraphIterator(const BondGraphIterator&) = default;

    std::unique_ptr<Iterator> Copy() const override { return std::make_unique<BondGraphIterator>(*this); }

    int GetNumNeighbors(Object* o) const override
    {
        return (o != nullptr && o->IsA(Bondable::classType)) ? static_cast<const Bondable*>(o)->GetNumBonds() : 0;
    }
    Object* GetNeighbor(Object* o, int index) const override
    {
        return (o != nullptr && o->IsA(Bondable::classType)) ? static_cast<Bondable*>(o)->GetAttached(index) : nullptr;
    }
};

} // namespace Halcyne

// BondSideIterator: walks the bond graph depth first from a start atom, handing out the start
// atom first and then every atom reached through bonds, each once. It never steps back to the
// atom it came from and never enters an excluded atom, so started at one end of a bond with the
// other end excluded it yields that end's side of the bond.
#pragma once

#include "datamodel/object/GraphTraversal.h"
#include "datamodel/object/Iterator.h"

namespace Halcyne {

class Object;
class SetCollection;

class BondSideIterator : public Iterator {
public:
    // The excluded set may be null; it is not owned and must outlive the walk.
    BondSideIterator(Object* start, const SetCollection* excluded, bool visitExcluded = false);

    Object* GetNext() override;
    void Reset() override;
    std::unique_ptr<Iterator> Copy() const override;

protected:
    // Bonded neighbours of a Bondable; nothing for any other object.
    virtual int GetNumNeighbors(const Object* object) const;
    virtual Object* GetNeighbor(const Object* object, int k) const;

private:
    DepthFirst m_traversal;
    Object* m_start;
    Object* m_previous = nullptr;
    const SetCollection* m_excluded;
    bool m_visitExcluded;
    bool m_started = false;
};

} // namespace Halcyne

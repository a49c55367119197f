// AlignAtoms: moves molecules rigidly so that the points that tether monitors tie together
// meet in the least-squares sense. Each tether is one pair; its items are grouped by the
// molecule they belong to. Molecule 0 is the first one met; every other one is first placed
// on it, then four passes draw every molecule, molecule 0 included, towards the consensus
// centre of each pair.
#pragma once

#include "core/Point3d.h"

#include <cstdint>
#include <vector>

namespace Halcyne {

class Object;
class OrdCollection;

class AlignAtoms {
public:
    AlignAtoms() = default;
    AlignAtoms(const AlignAtoms&) = default;
    AlignAtoms& operator=(const AlignAtoms&) = default;
    virtual ~AlignAtoms() = default;

    // Takes the tether monitors of the collection, in order, as the pairs; anything else is
    // ignored. Each molecule's scratch word is set to its index (they stay set). Null changes
    // nothing.
    virtual void SetApplyTo(const OrdCollection* collection);
    // Nothing happens with fewer than two molecules. Reads the current positions every time.
    virtual void Align();

    int GetNumObjects() const { return static_cast<int>(m_objects.size()); }
    int GetNumPairs() const { return m_numPairs; }

protected:
    // An object held by identifier as well, so that one deleted between SetApplyTo and Align
    // is skipped rather than read.
    struct Held {
        Object* object = nullptr;
        uint32_t oid = 0;
        Object* Get() const;
    };

    // The mean of the points; the origin for none.
    static Point3d GetCenter(const Point3d::Array& points);
    // Moves every atom below the object (itself included) by the rigid motion that best
    // carries `from` onto `to`.
    void PerformFit(const Point3d::Array& from, const Point3d::Array& to, Object* object);

    // The molecule the item belongs to: an atom's nearest molecule; a geometry monitor's is
    // that of its first item that has one (monitors of monitors are followed, a cycle ends
    // the search); anything else has none.
    static Object* FindOwner(const Object* item);
    // Whether object k has items in pair p, and the centre of those still in place.
    bool HasItems(int k, int p) const;
    Point3d ItemCenter(int k, int p) const;

    std::vector<Held> m_objects;
    // Items of object k in pair p at [k * m_numPairs + p].
    std::vector<std::vector<Held>> m_items;
    int m_numPairs = 0;
};

} // namespace Halcyne

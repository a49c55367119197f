// RingPerception: the rings of the bonded structures below one object, optionally narrowed to
// smallest rings, and which of them are aromatic by their pi electrons. Results are written back
// into the bonds (in-ring flags, type Aromatic) and kept for the getters.
//
// The search copies the bond graph into flat arrays (atoms numbered by OID), so that its
// results never depend on where objects sit in memory and whole proteins take linear time.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Halcyne {

class Atom;
class BaseCollection;
class Bond;
class Bondable;
class Object;

class RingPerception {
public:
    explicit RingPerception(Object* object);
    RingPerception(const RingPerception&) = default;
    RingPerception& operator=(const RingPerception&) = default;
    virtual ~RingPerception();

    void SetApplyPerception(bool on) { m_applyPerception = on; }
    void SetFindSmallestSetOfRings(bool on) { m_findSmallestSetOfRings = on; }
    void SetApplyAromaticity(bool on) { m_applyAromaticity = on; }

    // Runs the whole search; nothing happens for a null object.
    void Perceive();

    unsigned GetNumRings() const { return m_numRings; }
    unsigned GetNumAromaticRings() const { return m_numAromaticRings; }

    // Atoms of every ring in ring order, ring after ring; an atom of several rings comes once
    // per ring.
    void GetRingAtoms(BaseCollection& out) const;
    void GetRingAtoms(unsigned ring, BaseCollection& out) const;
    // Bonds of every ring (each ring's by OID), ring after ring.
    void GetRingBonds(BaseCollection& out) const;
    void GetRingBonds(unsigned ring, BaseCollection& out) const;
    // Bonds of the aromatic rings, by OID.
    void GetAromaticBonds(BaseCollection& out) const;

protected:
    // Narrows each ring to the shortest ring through its closure bond among the atoms of the
    // rings handled before it; closures[i] is ring i's closure pair.
    void FindSmallestSetOfSmallestRings(const std::vector<std::pair<Bondable*, Bondable*>>& closures);
    // The pi electrons that the atom gives to the ring, or -1 when it cannot be part of an
    // aromatic ring. Writes nothing: the "nLP" marks wait until the ring proves aromatic.
    int GetAtomPiElectrons(Atom* atom, int ring) const;
    // Marks aromatic rings in passes until none is added; returns their count.
    virtual unsigned FindAllAromaticRings();

private:
    struct Graph;
    struct LonePairMark {
        Atom* atom;
        bool replace; // set "nLP" even when the atom has one already
    };

    static bool IsConjugating(int bondType);
    // What a ring atom gives once it is known whether a ring bond conjugates it; marks collects
    // the "nLP" marks to write should the ring prove aromatic.
    int Contribution(Atom* atom, bool conjugated, std::vector<LonePairMark>* marks) const;
    bool IsRingBond(int ring, const Bond* bond) const;
    bool IsAromaticBond(const Bond* bond) const;

    bool m_applyPerception = false;
    bool m_findSmallestSetOfRings = false;
    bool m_applyAromaticity = false;
    Object* m_object; // not owned
    unsigned m_numRings = 0;
    unsigned m_numAromaticRings = 0;
    std::vector<std::vector<Bondable*>> m_ringAtoms;
    std::vector<std::vector<Bond*>> m_ringBonds; // each sorted by OID
    std::vector<Bond*> m_aromaticBonds;          // sorted by OID
    const Graph* m_graph = nullptr;              // only while Perceive runs
};

} // namespace Halcyne

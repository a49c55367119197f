// AtomSet: atoms that are forgotten the moment they are deleted from their document, for the
// measurement and feature objects that keep atoms.
#pragma once

#include "datamodel/object/SetCollection.h"

namespace Halcyne {

class Atom;
class Event;
class LogicalIdentifierSet;

class AtomSet {
public:
    AtomSet();
    // The atoms of the collection; other objects are ignored.
    explicit AtomSet(const BaseCollection& objects);
    AtomSet(const AtomSet& other);
    AtomSet& operator=(const AtomSet& other);
    virtual ~AtomSet();

    void Add(Atom* atom);
    void AddAtom(Atom& atom);
    void AddAtomSet(const BaseCollection& objects);
    void RemoveAtom(Atom& atom);
    void RemoveAtomSet(const BaseCollection& objects);
    void RemoveAllAtoms();
    void GetAtoms(BaseCollection& out) const;
    LogicalIdentifierSet GetLogicalAtoms() const;

    int GetSize() const;
    // Without a member, in constant time: an atom deleted while notification was off (and so
    // never heard) still counts until the set is next walked.
    bool IsEmpty() const;
    Position GetStartPosition() const;
    Atom* GetNext(Position& position) const;

    // Replaces the members by their counterparts in the copy under way.
    virtual void DeepenShallowCopy();

protected:
    static void AddDeleteEvent(AtomSet& set, Atom& atom);
    static void AtomDeleted(Event& e);
    virtual void ProcessAtomEvent(Event& e);

private:
    SetCollection m_atoms{47, 50};
};

} // namespace Halcyne

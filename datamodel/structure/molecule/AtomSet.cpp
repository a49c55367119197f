// AtomSet: a set of atoms that forgets each atom through its deletion event.
#include "datamodel/structure/molecule/AtomSet.h"

#include "datamodel/object/BaseCollection.h"
#include "datamodel/object/CollectionIterator.h"
#include "datamodel/object/Event.h"
#include "datamodel/object/LogicalIdentifierSet.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom.h"

namespace Halcyne {

namespace {

// Keeps a set of atoms in step with the document by pairing membership with an event registration.
// Adding an atom registers AtomDeleted on it with this set as the event data; the removal methods
// unregister before they remove. When a deletion is announced, the static handler passes the event
// to the set, which forgets the node. Deletions that went unheard are cleared by
// DropDeletedMembers, which the adding, removing and counting methods call first.
constexpr unsigned short kAtomDeleted = 4;

} // namespace

AtomSet::AtomSet() = default;

AtomSet::AtomSet(const BaseCollection& objects)
{
    AddAtomSet(objects);
}

AtomSet::AtomSet(const AtomSet& other)
{
    // Registrations point at one particular set, so the copy makes its own instead of sharing
    // those of the source.
    AddAtomSet(other.m_atoms);
}

AtomSet& AtomSet::operator=(const AtomSet& other)
{
    // On self-assignment, RemoveAllAtoms would empty the source before it was read.
    if (this != &other) {
        RemoveAllAtoms();
        AddAtomSet(other.m_atoms);
    }
    return *this;
}

AtomSet::~AtomSet()
{
    // Atoms can outlive the set, and a registration left behind would hand its handler a dangling
    // pointer.
    RemoveAllAtoms();
}

void AtomSet::AddDeleteEvent(AtomSet& set, Atom& atom)
{
    atom.RegisterEvent(TreeNode::classType, kAtomDeleted, &AtomSet::AtomDeleted, false, &set, nullptr);
}

void AtomSet::AtomDeleted(Event& e)
{
    if (e.GetData() != nullptr)
        static_cast<AtomSet*>(e.GetData())->ProcessAtomEvent(e);
}

void AtomSet::ProcessAtomEvent(Event& e)
{
    TreeNode* deleted = e.GetTreeNode(true);
    if (deleted != nullptr && e.GetClassType() == TreeNode::classType && e.GetEventType() == kAtomDeleted)
        m_atoms.ForgetNode(deleted);
}

void AtomSet::Add(Atom* atom)
{
    if (atom != nullptr)
        AddAtom(*atom);
}

void AtomSet::AddAtom(Atom& atom)
{
    m_atoms.DropDeletedMembers();
    // Testing before registering keeps an atom added twice from carrying two registrations.
    if (m_atoms.IsMember(&atom))
        return;
    AddDeleteEvent(*this, atom);
    m_atoms.Add(&atom);
}

// Deleted members are dropped once for the whole collection (each AddAtom walks the set).
void AtomSet::AddAtomSet(const BaseCollection& objects)
{
    m_atoms.DropDeletedMembers();
    CollectionIterator it(&objects);
    while (Object* o = it.GetNext()) {
        if (o->IsA(Atom::classType) && m_atoms.Add(o))
            AddDeleteEvent(*this, *static_cast<Atom*>(o));
    }
}

void AtomSet::RemoveAtom(Atom& atom)
{
    m_atoms.DropDeletedMembers();
    if (m_atoms.IsMember(&atom))
        atom.UnregisterAllEvents(this);
    m_atoms.Remove(&atom);
}

void AtomSet::RemoveAtomSet(const BaseCollection& objects)
{
    m_atoms.DropDeletedMembers();
    for (Position p = objects.GetStartPosition(); p != 0;) {
        Object* o = objects.GetNext(p);
        if (o == nullptr || !m_atoms.IsMember(o))
            continue;
        o->UnregisterAllEvents(this);
        m_atoms.Remove(o);
    }
}

void AtomSet::RemoveAllAtoms()
{
    m_atoms.DropDeletedMembers();
    // RemoveAtomSet walks its argument while it shrinks m_atoms, so it needs a separate copy to
    // walk.
    const SetCollection members(m_atoms);
    RemoveAtomSet(members);
}

void AtomSet::GetAtoms(BaseCollection& out) const
{
    m_atoms.DropDeletedMembers();
    out.Add(m_atoms);
}

LogicalIdentifierSet AtomSet::GetLogicalAtoms() const
{
    m_atoms.DropDeletedMembers();
    return LogicalIdentifierSet(m_atoms);
}

bool AtomSet::IsEmpty() const
{
    return m_atoms.GetSize() == 0;
}

int AtomSet::GetSize() const
{
    m_atoms.DropDeletedMembers();
    return m_atoms.GetSize();
}

Position AtomSet::GetStartPosition() const
{
    m_atoms.DropDeletedMembers();
    return m_atoms.GetStartPosition();
}

Atom* AtomSet::GetNext(Position& position) const
{
    // Nothing is dropped here, unlike in GetStartPosition, so the set does not change under a walk
    // in progress.
    return static_cast<Atom*>(m_atoms.GetNext(position));
}

void AtomSet::DeepenShallowCopy()
{
    m_atoms.DropDeletedMembers();
    // The originals are saved first because RemoveAllAtoms empties m_atoms before the counterparts
    // are looked up. A member without a counterpart is left out of the result.
    const OrdCollection former(m_atoms);
    RemoveAllAtoms();
    OrdCollection counterparts;
    for (int i = 0; i < former.GetSize(); ++i) {
        if (Object* counterpart = BaseCollection::CopiedMember(former[i]))
            counterparts.Add(counterpart);
    }
    AddAtomSet(counterparts);
}

} // namespace Halcyne

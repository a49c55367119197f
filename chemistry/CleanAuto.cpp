// Automatic clean-up of edited molecules.
#include "chemistry/CleanAuto.h"

#include "datamodel/object/Event.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

namespace Halcyne {

namespace {

constexpr int kAutoCycles = 100;

// The watched object is remembered by OID and looked up at each use, so a deleted one comes back
// as null instead of a dangling pointer. The type check must come before the downcast from Base.
Object* FindObject(uint32_t oid)
{
    Base* found = oid != 0 ? Base::GetObject(oid) : nullptr;
    return found != nullptr && found->IsA(Object::classType) ? static_cast<Object*>(found) : nullptr;
}

} // namespace

CleanAuto::~CleanAuto()
{
    // The registration carries this object as its data, so it has to be removed before the object
    // goes; a later event would otherwise call back into freed memory.
    if (Object* watched = FindObject(m_watched))
        Watch(watched, false);
}

// Both calls pass the same arguments so that the removal names the registration that was made. The
// this pointer comes back in EventCallBack through GetData.
void CleanAuto::Watch(Object* object, bool on)
{
    if (on)
        object->RegisterEvent(TreeNode::classType, TreeNode::AnyEvent, &CleanAuto::EventCallBack, true, this, nullptr);
    else
        object->UnregisterEvent(TreeNode::classType, TreeNode::AnyEvent, &CleanAuto::EventCallBack, true, this, nullptr);
}

void CleanAuto::SetApplyTo(Object* object)
{
    const uint32_t oid = object != nullptr ? object->GetOID() : 0;
    if (oid == m_watched)
        return;
    // The old registration is dropped before m_watched is overwritten, since that OID is the only
    // record of where it was made.
    if (Object* previous = FindObject(m_watched))
        Watch(previous, false);
    m_watched = oid;
    if (object != nullptr)
        Watch(object, true);
    m_rebuild = true;
}

void CleanAuto::SetApplyTo(const OrdCollection* apply, const OrdCollection* fixed)
{
    CleanAtoms::SetApplyTo(apply, fixed);
}

bool CleanAuto::Clean()
{
    Object* watched = FindObject(m_watched);
    if (watched == nullptr)
        return false;
    // Events only set the mark; the set is collected here, so a burst of edits costs one rebuild.
    // It has to precede the relaxation, which would otherwise work on a stale atom list.
    if (m_rebuild) {
        OrdCollection molecules;
        DescendentIterator it(watched, FilterVisible(FilterType(Molecule::classType)), false);
        for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext())
            molecules.Add(o);
        CleanAtoms::SetApplyTo(&molecules, nullptr);
        m_rebuild = false;
    }
    if (!m_dirty)
        return false;
    // Our own moves must raise no events (and so no new dirty marks).
    const bool notify = TreeNode::GetEventNotify();
    TreeNode::SetEventNotify(false);
    SetNumCycles(kAutoCycles);
    CleanAtoms::Clean();
    m_dirty = false;
    TreeNode::SetEventNotify(notify);
    return true;
}

void CleanAuto::EventCallBack(Event& event)
{
    auto* self = static_cast<CleanAuto*>(event.GetData());
    if (self == nullptr)
        return;
    const unsigned type = event.GetClassType();
    const unsigned short code = event.GetEventType();
    if (type == TreeNode::classType && code == TreeNode::SelectionChanged)
        return;
    // These two kinds of event depend on the node they name: an object event counts only for a
    // bond, and a move only for an atom, which leaves the atom set valid. Other nodes are ignored.
    const bool looksAtNode = type == Object::classType || (type == Geometric::classType && code == Geometric::Moved);
    if (looksAtNode) {
        const Base* node = Base::GetObject(event.GetTreeNodeOID());
        // A node that is gone may have taken atoms with it: collect the set again.
        if (node == nullptr) {
            self->m_rebuild = self->m_dirty = true;
        } else if (type == Object::classType) {
            if (node->IsA(Bond::classType))
                self->m_rebuild = self->m_dirty = true;
        } else if (node->IsA(Atom::classType)) {
            self->m_dirty = true;
        }
        return;
    }
    // Whatever was not recognised above is treated as structural, for example a Geometric event
    // other than Moved.
    self->m_rebuild = self->m_dirty = true;
}

} // namespace Halcyne

// ReferenceRecord: the process-wide table of records, the atom and bond lists, the watches and
// the moving-atom lists.
#include "datamodel/structure/dynamics/ReferenceRecord.h"

#include "datamodel/object/Event.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/BondSideIterator.h"

#include <algorithm>
#include <memory>

namespace Halcyne {

namespace {

// The records, owned here, and the record of each reference. A reference destroyed unreported
// leaves its record in place for the conformations still attached to it, but no longer findable
// by that address.
struct ReferenceRecordTable {
    // Keyed by the record's own address, so DetachConformation can end a record from its pointer
    // alone, even after byReference has stopped leading to it.
    std::unordered_map<const ReferenceRecord*, std::unique_ptr<ReferenceRecord>> owned;
    // Not owning. The key is a bare address that a later object may reuse, so a hit counts only
    // once the record's stored identifier equals the object's current one.
    std::unordered_map<const TreeNode*, ReferenceRecord*> byReference;
};

ReferenceRecordTable& ReferenceRecords()
{
    // Built on the first call, so the table does not depend on the order in which static objects
    // of other files are initialised.
    static ReferenceRecordTable table;
    return table;
}

bool IsLiveMemberOid(uint32_t oid)
{
    // Identifier 0 marks the placeholder entries that AddAtom and AddBond make for null. The test
    // goes by identifier, so no possibly dangling pointer is followed.
    return oid != 0 && Base::GetObject(oid) != nullptr;
}

// The member at an index while it lives, else null.
template <typename Members>
auto LiveMemberAt(const Members& members, int index) -> decltype(members[0].object)
{
    if (index < 0 || index >= static_cast<int>(members.size()))
        return nullptr;
    const auto& member = members[static_cast<std::size_t>(index)];
    return IsLiveMemberOid(member.oid) ? member.object : nullptr;
}

// A member's index, or -1 when the node is not (or is no longer) the member listed there.
template <typename Members>
int MemberIndexOf(const Members& members, const std::unordered_map<const TreeNode*, int>& indices,
                  const TreeNode* node)
{
    if (node == nullptr)
        return -1;
    const auto found = indices.find(node);
    // The address alone proves nothing: if the atom listed with identifier 17 is gone and a new
    // node with identifier 52 sits at its address, the map still finds the entry, but the
    // identifiers differ and the result is -1. The node passed in must itself be alive, since its
    // identifier is read here.
    if (found == indices.end() || members[static_cast<std::size_t>(found->second)].oid != node->GetOID())
        return -1;
    return found->second;
}

// The reference's descendants in pre-order (children in order), the reference itself excluded.
template <typename Visit>
void ForEachReferenceDescendant(TreeNode* top, Visit visit)
{
    // Children are pushed last to first so that the first is popped first. For children A and B,
    // where A has a child A1, the stack goes [B, A], then [B, A1], then [B], and the visits run A,
    // A1, B. Atom and bond indices follow from this order. A node's children are read after its
    // visit, so the visitor must leave the node alive.
    std::vector<TreeNode*> stack;
    for (int i = top->GetNumChildren() - 1; i >= 0; --i)
        stack.push_back(top->GetChild(i));
    while (!stack.empty()) {
        TreeNode* node = stack.back();
        stack.pop_back();
        visit(node);
        for (int i = node->GetNumChildren() - 1; i >= 0; --i)
            stack.push_back(node->GetChild(i));
    }
}

} // namespace

// The reference must be non-null and alive, as its identifier is read at once. The 2-D flag comes
// from the conformation that causes the record to be made and stays fixed; it decides which extra
// watches AddAtom and AddBond register.
ReferenceRecord::ReferenceRecord(Object* reference, bool is2D)
    : m_reference(reference), m_referenceNode(reference), m_referenceOid(reference->GetOID()), m_is2D(is2D)
{
    m_referenceNode->RegisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &InvalidateConformations, false, this,
                                   nullptr);
}

ReferenceRecord::~ReferenceRecord()
{
    // The arguments repeat those of the constructor's registration. A reference that is gone is
    // skipped, because unregistering would go through its pointer.
    if (IsReferenceLive())
        m_referenceNode->UnregisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &InvalidateConformations, false,
                                         this, nullptr);
    ClearLists();
}

ReferenceRecord* ReferenceRecord::Find(const Object* reference)
{
    ReferenceRecordTable& table = ReferenceRecords();
    const auto found = table.byReference.find(reference);
    // A stale entry is reported as no record but left in the table; AttachConformation and
    // RebindConformation replace it when they need the address.
    if (found == table.byReference.end() || found->second->m_referenceOid != reference->GetOID())
        return nullptr;
    return found->second;
}

ReferenceRecord* ReferenceRecord::AttachConformation(Object* reference, Conformation* conformation)
{
    if (reference == nullptr || conformation == nullptr)
        return nullptr;
    ReferenceRecordTable& table = ReferenceRecords();
    ReferenceRecord* record = nullptr;
    const auto found = table.byReference.find(reference);
    if (found != table.byReference.end()) {
        // Erasing drops just the lookup entry. The old record stays in owned until its last
        // conformation detaches.
        if (found->second->m_referenceOid == reference->GetOID())
            record = found->second;
        else
            table.byReference.erase(found); // left by a destroyed object at this address
    }
    if (record == nullptr) {
        // The constructor is private, so std::make_unique could not call it. The new record starts
        // dirty, which puts off walking the subtree until the first query.
        std::unique_ptr<ReferenceRecord> made(new ReferenceRecord(reference, conformation->Is2D()));
        record = made.get();
        table.owned.emplace(record, std::move(made));
        table.byReference[reference] = record;
    }
    record->m_conformations.push_back(conformation);
    return record;
}

void ReferenceRecord::DetachConformation(ReferenceRecord* record, Conformation* conformation)
{
    if (record == nullptr || conformation == nullptr)
        return;
    auto& list = record->m_conformations;
    // Removes every occurrence, so a conformation that was attached twice is gone after one call.
    list.erase(std::remove(list.begin(), list.end(), conformation), list.end());
    if (!list.empty())
        return;
    ReferenceRecordTable& table = ReferenceRecords();
    const auto found = table.byReference.find(record->m_referenceNode);
    // The address may by now lead to a newer record for another object, and that entry has to
    // stay. The reference pointer serves here purely as a key and is not followed.
    if (found != table.byReference.end() && found->second == record)
        table.byReference.erase(found);
    // Destroys the record, whose destructor takes off the remaining watches. The caller's pointer
    // dangles from here on if this was the last conformation.
    table.owned.erase(record);
}

bool ReferenceRecord::IsReferenceLive() const
{
    return IsLiveMemberOid(m_referenceOid);
}

Object* ReferenceRecord::GetReference()
{
    // Even this query fixes the atom and bond order, since the lists are built on whichever query
    // comes first.
    if (m_dirty)
        BuildLists();
    return IsReferenceLive() ? m_reference : nullptr;
}

// Lists

void ReferenceRecord::WatchNode(TreeNode* node)
{
    node->RegisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &InvalidateConformations, false, this, nullptr);
}

void ReferenceRecord::AddAtom(Atom* atom)
{
    if (atom == nullptr) {
        m_atoms.push_back(Member<Atom>{nullptr, nullptr, 0}); // keeps the indices of the others
        return;
    }
    TreeNode* node = atom;
    // The new entry is missing from the index maps, so the next index query has to refill them.
    // The null branch can skip this because IndexMembers passes over placeholders.
    m_indexed = false;
    m_atoms.push_back(Member<Atom>{atom, node, atom->GetOID()});
    WatchNode(node);
    // The element watch carries the same data pointer as the deletion watch, so the single
    // UnregisterAllEvents(this) in ClearLists removes both.
    if (m_is2D)
        node->RegisterEvent(Atom3d::classType, Atom3d::kElementChangedEvent, &InvalidateConformations, false, this, nullptr);
}

void ReferenceRecord::AddBond(Bond* bond)
{
    if (bond == nullptr) {
        m_bonds.push_back(Member<Bond>{nullptr, nullptr, 0});
        return;
    }
    TreeNode* node = bond;
    m_indexed = false;
    m_bonds.push_back(Member<Bond>{bond, node, bond->GetOID()});
    WatchNode(node);
    if (m_is2D)
        node->RegisterEvent(Bond::classType, Bond::kTypeChangedEvent, &InvalidateConformations, false, this, nullptr);
}

void ReferenceRecord::ClearLists()
{
    // Takes the record's watches off the members that still exist. The reference's own deletion
    // watch is not handled here; the destructor removes it.
    for (const auto& atom : m_atoms)
        if (IsLiveMemberOid(atom.oid))
            atom.node->UnregisterAllEvents(this);
    for (const auto& bond : m_bonds)
        if (IsLiveMemberOid(bond.oid))
            bond.node->UnregisterAllEvents(this);
    m_atoms.clear();
    m_atomIndex.clear();
    m_bonds.clear();
    m_bondIndex.clear();
    m_moving.clear();
    m_movingBuilt.clear();
    m_indexed = false;
}

// A node listed twice keeps its last index.
void ReferenceRecord::IndexMembers()
{
    // Entries of destroyed members go into the maps too, with their addresses used just as keys.
    // MemberIndexOf rejects them later by identifier.
    m_indexed = true;
    m_atomIndex.clear();
    m_bondIndex.clear();
    for (std::size_t i = 0; i < m_atoms.size(); ++i)
        if (m_atoms[i].node != nullptr)
            m_atomIndex[m_atoms[i].node] = static_cast<int>(i);
    for (std::size_t i = 0; i < m_bonds.size(); ++i)
        if (m_bonds[i].node != nullptr)
            m_bondIndex[m_bonds[i].node] = static_cast<int>(i);
}

// Atom i is the i-th atom met walking the reference's subtree depth first; the same for bonds.
// The lists are built once.
void ReferenceRecord::BuildLists()
{
    // Cleared before the liveness test, so a record whose reference is already gone keeps empty
    // lists and is not rebuilt on each query. Nothing sets the flag again, which is what keeps
    // index i tied to the same atom for the record's whole life.
    m_dirty = false;
    ClearLists();
    if (!IsReferenceLive())
        return;
    ForEachReferenceDescendant(m_referenceNode, [this](TreeNode* node) {
        if (node->IsA(Atom::classType))
            AddAtom(static_cast<Atom*>(node));
        else if (node->IsA(Bond::classType))
            AddBond(static_cast<Bond*>(node));
    });
    // Both vectors run parallel to m_bonds, so they can be sized only after the walk has found the
    // last bond.
    m_moving.resize(m_bonds.size());
    m_movingBuilt.assign(m_bonds.size(), false);
}

int ReferenceRecord::GetAtomCount()
{
    if (m_dirty)
        BuildLists();
    // Placeholders and destroyed atoms are counted too: this is the length of the index range, and
    // GetAtom may return null for an index inside it.
    return static_cast<int>(m_atoms.size());
}

Atom* ReferenceRecord::GetAtom(int index)
{
    if (m_dirty)
        BuildLists();
    return LiveMemberAt(m_atoms, index);
}

int ReferenceRecord::GetAtomIndex(const TreeNode* atom)
{
    if (m_dirty)
        BuildLists();
    if (!m_indexed)
        IndexMembers();
    return MemberIndexOf(m_atoms, m_atomIndex, atom);
}

int ReferenceRecord::GetBondCount()
{
    if (m_dirty)
        BuildLists();
    return static_cast<int>(m_bonds.size());
}

Bond* ReferenceRecord::GetBond(int index)
{
    if (m_dirty)
        BuildLists();
    return LiveMemberAt(m_bonds, index);
}

int ReferenceRecord::GetBondIndex(const TreeNode* bond)
{
    if (m_dirty)
        BuildLists();
    if (!m_indexed)
        IndexMembers();
    return MemberIndexOf(m_bonds, m_bondIndex, bond);
}

// Moving atoms

const ReferenceRecord::MovingAtoms& ReferenceRecord::GetMovingAtoms(int bondIndex)
{
    // Gives an out-of-range query something to return by reference that outlives the call.
    static const MovingAtoms kNone;
    if (m_dirty)
        BuildLists();
    if (bondIndex < 0 || bondIndex >= static_cast<int>(m_bonds.size()))
        return kNone;
    const auto i = static_cast<std::size_t>(bondIndex);
    // A separate flag is needed because an empty list is a valid result, for instance for a ring
    // bond; without it such bonds would be walked again on every query.
    if (!m_movingBuilt[i]) {
        m_moving[i] = BuildMovingAtoms(GetBond(bondIndex));
        m_movingBuilt[i] = true;
    }
    return m_moving[i];
}

int ReferenceRecord::GetMovingAtomCount(int bondIndex)
{
    return static_cast<int>(GetMovingAtoms(bondIndex).size());
}

int ReferenceRecord::GetMovingAtomIndex(int bondIndex, int k)
{
    const MovingAtoms& moving = GetMovingAtoms(bondIndex);
    // The -1 for k out of range looks the same as the -1 stored for an atom outside the reference;
    // compare k with GetMovingAtomCount to tell them apart.
    if (k < 0 || k >= static_cast<int>(moving.size()))
        return -1;
    return moving[static_cast<std::size_t>(k)];
}

namespace {

int CountRecordBondSide(Object* start, Object* across)
{
    SetCollection excluded;
    // Excluding the atom at the other end keeps the walk from crossing the bond, so the count
    // covers one side with its starting atom included.
    excluded.Add(across);
    BondSideIterator walk(start, &excluded);
    int count = 0;
    while (walk.GetNext() != nullptr)
        ++count;
    return count;
}

} // namespace

// The smaller side of the bond when the two sides do not overlap; none for a bond to a
// terminal atom and for a ring bond. Computed per bond on its first query.
ReferenceRecord::MovingAtoms ReferenceRecord::BuildMovingAtoms(Bond* bond)
{
    MovingAtoms moving;
    if (bond == nullptr)
        return moving;
    Object* a1 = bond->GetAtom1();
    Object* a2 = bond->GetAtom2();
    if (a1 == nullptr || a2 == nullptr)
        return moving;
    const int s1 = CountRecordBondSide(a1, a2);
    const int s2 = CountRecordBondSide(a2, a1);
    // In a chain of five atoms, the bond between the second and third gives 2 + 3 = 5, which
    // passes. A bond in a plain six-membered ring gives 5 + 5 = 10 against 6 atoms, so nothing
    // moves. A sum above the atom count means that an atom was reached from both ends or lies
    // outside the reference.
    if (s1 == 1 || s2 == 1 || s1 + s2 > GetAtomCount())
        return moving;
    // On a tie the side of the first atom moves. With 2 and 3 atoms, the side of 2 is chosen.
    Object* start = s1 > s2 ? a2 : a1;
    Object* across = s1 > s2 ? a1 : a2;
    SetCollection excluded;
    excluded.Add(across);
    BondSideIterator walk(start, &excluded);
    while (Object* atom = walk.GetNext())
        moving.push_back(GetAtomIndex(atom));
    return moving;
}

// Copies

ReferenceRecord* ReferenceRecord::RebindConformation(Conformation* conformation)
{
    if (!IsReferenceLive())
        return nullptr;
    Base* copied = m_reference->Copy();
    Object* reference =
        copied != nullptr && copied->IsA(Object::classType) ? static_cast<Object*>(copied) : nullptr;
    if (reference == nullptr)
        return nullptr;
    // The new record is filled from this record's lists, so they must exist even if nobody has
    // queried them yet.
    if (m_dirty)
        BuildLists();

    // When several conformations over one reference are copied together, the first makes the
    // record of the copied reference and the later ones find it here and just join.
    ReferenceRecord* record = Find(reference);
    if (record == nullptr) {
        ReferenceRecordTable& table = ReferenceRecords();
        std::unique_ptr<ReferenceRecord> made(new ReferenceRecord(reference, conformation->Is2D()));
        record = made.get();
        // Index i of the copy is the copy of this record's atom i, whatever order the copied
        // tree gives its atoms.
        record->m_dirty = false;
        // An atom that is gone or has no copy becomes a placeholder. If atom 1 of 0, 1, 2 is gone,
        // the new list holds a copy, null and a copy, and the last keeps index 2.
        for (const auto& atom : m_atoms) {
            Base* copy = IsLiveMemberOid(atom.oid) ? atom.object->Copy() : nullptr;
            record->AddAtom(copy != nullptr && copy->IsA(Atom::classType) ? static_cast<Atom*>(copy) : nullptr);
        }
        for (const auto& bond : m_bonds) {
            Base* copy = IsLiveMemberOid(bond.oid) ? bond.object->Copy() : nullptr;
            record->AddBond(copy != nullptr && copy->IsA(Bond::classType) ? static_cast<Bond*>(copy) : nullptr);
        }
        // BuildLists will not run for this record because its dirty flag is already cleared, so
        // its sizing step is repeated here.
        record->m_moving.resize(record->m_bonds.size());
        record->m_movingBuilt.assign(record->m_bonds.size(), false);
        table.owned.emplace(record, std::move(made));
        // Assignment overwrites any stale entry left at this address by a destroyed object.
        table.byReference[reference] = record;
    }
    record->m_conformations.push_back(conformation);
    DetachConformation(this, conformation); // may end this record: nothing of it is used after
    return record;
}

// Watches

void ReferenceRecord::InvalidateConformations(Event& event)
{
    auto* record = static_cast<ReferenceRecord*>(event.GetData());
    if (record == nullptr)
        return;
    // Each destruction detaches from the record, and the last one ends it: work from a copy.
    std::vector<std::pair<Conformation*, uint32_t>> conformations;
    // The identifiers are read now, while every listed conformation can still be reached.
    for (Conformation* conformation : record->m_conformations)
        conformations.emplace_back(conformation, conformation->GetOID());
    // The record may be destroyed during this loop, so nothing in it refers to the record. A
    // conformation that has already gone by its turn is passed over.
    for (const auto& [conformation, oid] : conformations)
        if (IsLiveMemberOid(oid))
            Conformation::DestroyInvalidated(conformation);
}

} // namespace Halcyne

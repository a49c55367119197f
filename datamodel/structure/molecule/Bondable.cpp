// Bondable: bond lists, neighbours, fragment and path walks, persistence of the bond list.
#include "datamodel/structure/molecule/Bondable.h"

#include "datamodel/object/BaseCollection.h"
#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/Filter.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/molecule/BondListMemo.h"
#include "platform/Archive.h"

#include <algorithm>

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(Bondable, Geometric3d)

Bondable::Bondable() = default;

Bondable::Bondable(Object* parent)
    : Geometric3d(parent)
{
}

Bondable::Bondable(const Bondable& other)
    : Geometric3d(other)
{
    if (GetCopyRoot() != nullptr)
        m_bonds.Assign(other.m_bonds);
}

void Bondable::DeepenShallowCopy()
{
    // Each copied bond registers on this copy, some while the base deepens it (the parent's
    // copy copies the siblings): room for them at once, not grown one by one.
    if (!m_bonds.empty())
        ReserveRegistrations(m_bonds.size());
    Geometric3d::DeepenShallowCopy();
    if (!m_bonds.empty())
        FinishAfterTreeCopy(this);
}

void Bondable::FinishTreeCopy()
{
    // Places whose bond was not copied still hold the original, whose ends are not this copy.
    // The bonds are asked for together before any is read: each is a wait on memory at 10^6.
    for (const Bond* bond : m_bonds)
        __builtin_prefetch(&bond->m_atom1);
    AgeMemo();
    m_bonds.EraseIf([this](const Bond* bond) { return bond->m_atom1 != this && bond->m_atom2 != this; });
}

void Bondable::TakeCopiedBond(const Bond* original, Bond* copy)
{
    const auto place = std::find(m_bonds.begin(), m_bonds.end(), original);
    if (place != m_bonds.end()) {
        AgeMemo();
        *place = copy;
    } else
        AddBond(copy);
}

std::unique_ptr<Base> Bondable::ShallowCopy() const
{
    return std::unique_ptr<Base>(new Bondable(*this));
}

Bondable::~Bondable()
{
    AgeMemo();
    while (!m_bonds.empty()) {
        Bond* bond = m_bonds.back();
        m_bonds.pop_back();
        // A bond whose ends are still being read from a stream is not ours to destroy.
        if (bond && bond->m_linked && (bond->m_atom1 == this || bond->m_atom2 == this))
            delete bond;
    }
}

Bondable* Bondable::GetAttached(int index) const
{
    const Bond* bond = GetBond(index);
    return bond->GetAtom1() == this ? bond->GetAtom2() : bond->GetAtom1();
}

int Bondable::GetAttached(const Bondable** out, int max) const
{
    const int n = std::min(max, GetNumBonds());
    for (int i = 0; i < n; ++i)
        out[i] = GetAttached(i);
    return std::max(n, 0);
}

void Bondable::GetAttached(BaseCollection& collection) const
{
    for (int i = 0; i < GetNumBonds(); ++i)
        collection.Add(GetAttached(i));
}

void Bondable::GetAttached(BaseCollection& collection, const Filter& filter) const
{
    for (int i = 0; i < GetNumBonds(); ++i) {
        Bondable* other = GetAttached(i);
        if (filter(other))
            collection.Add(other);
    }
}

int Bondable::GetAttachedPosition(const Bondable* other) const
{
    for (int i = 0; i < GetNumBonds(); ++i)
        if (GetAttached(i) == other)
            return i;
    return -1;
}

Bond* Bondable::FindBond(const Bondable* other) const
{
    for (Bond* bond : m_bonds)
        if (bond->FindBond(this, other))
            return bond;
    return nullptr;
}

Bond* Bondable::MakeBond(Bondable* other, Bond::BondType type)
{
    if (Bond* bond = FindBond(other)) {
        bond->SetType(type);
        return bond;
    }
    return new Bond(this, other, type);
}

Bond* Bondable::MakeNewBond(Bondable* other, Bond::BondType type)
{
    return new Bond(this, other, type);
}

Bond* Bondable::MakeBond(Object* parent, Bondable* other, Bond::BondType type)
{
    if (Bond* bond = FindBond(other)) {
        bond->SetType(type);
        return bond;
    }
    return new Bond(parent, this, other, type);
}

void Bondable::GetFragment(SetCollection* atoms, SetCollection* bonds, const SetCollection* barrierAtoms,
                           const SetCollection* barrierBonds, bool includeBarriers) const
{
    // Depth first with an explicit stack, in the order of the recursive walk: an object is
    // entered, then its bonds are followed one by one, each new bond leading into its other end
    // before the next bond of this object is looked at.
    struct Frame {
        const Bondable* node;
        int next;
    };
    std::vector<Frame> stack;
    const auto enter = [&](const Bondable* node) {
        if (barrierAtoms && barrierAtoms->IsMember(node)) {
            if (includeBarriers)
                atoms->Add(node);
            return;
        }
        atoms->Add(node);
        stack.push_back({node, 0});
    };

    enter(this);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.node->GetNumBonds()) {
            stack.pop_back();
            continue;
        }
        const int index = frame.next++;
        const Bondable* node = frame.node;
        Bond* bond = node->GetBond(index);
        if (barrierBonds && barrierBonds->IsMember(bond)) {
            if (includeBarriers)
                bonds->Add(bond);
            continue;
        }
        if (bonds->IsMember(bond))
            continue;
        bonds->Add(bond);
        enter(node->GetAttached(index));
    }
}

bool Bondable::IsInSameFragment(const Bondable* other) const
{
    SetCollection atoms(47, 50);
    SetCollection bonds(47, 50);
    GetFragment(&atoms, &bonds, nullptr, nullptr, false);
    return atoms.IsMember(other);
}

bool Bondable::HasPathOfLength(const Bondable* other, int length, bool acceptShorter) const
{
    // Recursion depth is the length asked for, not the size of the structure.
    if (length < 2)
        return this == other;
    if (this == other)
        return acceptShorter;
    for (int i = 0; i < GetNumBonds(); ++i)
        if (GetAttached(i)->HasPathOfLength(other, length - 1, acceptShorter))
            return true;
    return false;
}

bool Bondable::IsInRing() const
{
    if (m_bonds.size() < 2)
        return false;
    return std::any_of(m_bonds.begin(), m_bonds.end(), [](const Bond* b) { return b->IsInRing(); });
}

bool Bondable::HasNoVisibleBonds() const
{
    return std::none_of(m_bonds.begin(), m_bonds.end(),
                        [](const Bond* b) { return b->IsVisible() && b->IsActive(); });
}

void Bondable::Activate()
{
    for (Bond* bond : m_bonds)
        bond->Activate();
    Geometric3d::Activate();
}

void Bondable::Deactivate()
{
    for (Bond* bond : m_bonds)
        bond->Deactivate();
    Geometric3d::Deactivate();
}

void Bondable::SetClipped(bool clipped)
{
    Geometric3d::SetClipped(clipped);
    for (Bond* bond : m_bonds)
        bond->UpdateClipped();
}

void Bondable::RemoveBond(int index)
{
    if (index >= 0 && index < GetNumBonds()) {
        AgeMemo();
        m_bonds.erase(m_bonds.begin() + index);
    }
}

void Bondable::RemoveBond(Bond* bond)
{
    const auto it = std::find(m_bonds.begin(), m_bonds.end(), bond);
    if (it != m_bonds.end()) {
        AgeMemo();
        m_bonds.erase(it);
    }
}

void Bondable::RemoveAllBonds()
{
    AgeMemo();
    m_bonds.clear();
}

void Bondable::AgeMemo() const
{
    if (m_bonds.size() > BondListMemo::kFrom)
        BondListMemo::Changed();
}

void Bondable::KeepBondOnce(Bond* bond)
{
    const auto first = std::find(m_bonds.begin(), m_bonds.end(), bond);
    if (first == m_bonds.end()) {
        AddBond(bond);
        return;
    }
    AgeMemo();
    m_bonds.erase(std::remove(first + 1, m_bonds.end(), bond), m_bonds.end());
}

void Bondable::DropBond(Bond* bond)
{
    AgeMemo();
    m_bonds.erase(std::remove(m_bonds.begin(), m_bonds.end(), bond), m_bonds.end());
}

void Bondable::TakeLoadedBond(Base* object)
{
    if (object == nullptr || !object->IsA(Bond::classType))
        return;
    Bond* bond = static_cast<Bond*>(object);
    if (std::find(m_bonds.begin(), m_bonds.end(), bond) != m_bonds.end())
        return;
    if (bond->m_linked) {
        // Its ends are known: only an end lists it.
        if (bond->m_atom1 == this || bond->m_atom2 == this)
            AddBond(bond);
        return;
    }
    AddBond(bond);
    bond->ClaimedBy(this);
}

// Persistence. "Bond Array" holds references to the bonds in list order. Elements come in
// index order, so each accepted one is appended; the bonds themselves mend what a damaged
// stream leaves inconsistent when their own records end (Bond::LinkLoaded).
const PropertyList<Bondable> Bondable::kProperties{NameMatch::IgnoreCase, {
    prop::Array("Bond Array", [](const Bondable& b) -> const auto& { return b.m_bonds; },
          [](Bond* bond) { return PropertyStorageObject(bond); },
          [](Bondable& b, PropertyArchive& archive) { b.TakeLoadedBond(archive.GetObjectValue()); }),
}};

void Bondable::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Geometric3d::GetSetObjectProperties(archive); });
    switch (archive.GetMethodType()) {
    case PropertyArchive::BeginObject:
        if (archive.IsLoading())
            Bond::HolderLoadBegins(this);
        break;
    case PropertyArchive::EndObject:
        if (archive.IsLoading())
            Bond::HolderLoadEnds(this);
        for (Bond* bond : m_bonds)
            if (bond->m_linked)
                bond->UpdateClipped();
        break;
    default:
        break;
    }
}

void Bondable::Serialize(CArchive& ar)
{
    Geometric3d::Serialize(ar);
    if (ar.IsStoring()) {
        std::vector<Object*> bonds(m_bonds.begin(), m_bonds.end());
        ar.WriteCount(static_cast<uint32_t>(bonds.size()));
        SerializeObjects(ar, bonds.data(), static_cast<int>(bonds.size()));
    } else {
        Bond::HolderLoadBegins(this);
        const uint32_t count = ar.ReadCount();
        // Every object reference takes at least two bytes.
        ar.RequireBytes(uint64_t{count} * 2);
        std::vector<Object*> bonds(count, nullptr);
        SerializeObjects(ar, bonds.data(), static_cast<int>(bonds.size()));
        for (Object* bond : bonds)
            TakeLoadedBond(bond);
        Bond::HolderLoadEnds(this);
    }
    for (Bond* bond : m_bonds)
        if (bond->m_linked)
            bond->UpdateClipped();
}

} // namespace Halcyne

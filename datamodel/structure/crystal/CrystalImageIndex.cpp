// CrystalImageIndex: hash maps from (node, operator, offset) to image identifiers.
#include "datamodel/structure/crystal/CrystalImageIndex.h"

#include "datamodel/structure/crystal/CellWalk.h"
#include "datamodel/structure/crystal/ReplicateAtom.h"
#include "datamodel/structure/molecule/Atom3d.h"

#include <algorithm>

namespace Halcyne {

namespace {

// The node as a T when it is one, told by its class type: without the walk through the type
// information that a dynamic cast takes (every image is indexed as it is made).
template <class T>
const T* AsClass(const TreeNode* node)
{
    return node != nullptr && node->IsA(T::classType) ? static_cast<const T*>(node) : nullptr;
}

} // namespace

std::size_t CrystalImageIndex::Map::Home(const Key& k) const
{
    uint64_t h = k.node;
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint16_t>(k.op);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint16_t>(k.a);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint16_t>(k.b);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint16_t>(k.c);
    // The high bits of a last multiplication depend on every field.
    h = (h ^ (h >> 29)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & (m_entries.size() - 1);
}

uint32_t CrystalImageIndex::Map::Find(const Key& key) const
{
    if (m_entries.empty())
        return 0;
    const std::size_t mask = m_entries.size() - 1;
    for (std::size_t at = Home(key);; at = (at + 1) & mask) {
        const Entry& e = m_entries[at];
        if (e.key.node == 0)
            return 0;
        if (e.key == key)
            return e.oid;
    }
}

void CrystalImageIndex::Map::Prefetch(const Key& key) const
{
    if (!m_entries.empty())
        __builtin_prefetch(&m_entries[Home(key)]);
}

uint32_t& CrystalImageIndex::Map::Slot(const Key& key)
{
    if (2 * (m_count + 1) > m_entries.size())
        Grow();
    const std::size_t mask = m_entries.size() - 1;
    for (std::size_t at = Home(key);; at = (at + 1) & mask) {
        Entry& e = m_entries[at];
        if (e.key == key)
            return e.oid;
        if (e.key.node == 0) {
            e.key = key;
            e.oid = 0;
            ++m_count;
            return e.oid;
        }
    }
}

void CrystalImageIndex::Map::Grow()
{
    std::vector<Entry> old(std::max<std::size_t>(64, 2 * m_entries.size()), Entry{Key{0, 0, 0, 0, 0}, 0});
    old.swap(m_entries);
    const std::size_t mask = m_entries.size() - 1;
    for (const Entry& e : old) {
        if (e.key.node == 0)
            continue;
        std::size_t at = Home(e.key);
        while (m_entries[at].key.node != 0)
            at = (at + 1) & mask;
        m_entries[at] = e;
    }
}

CrystalImageIndex::Key CrystalImageIndex::MakeKey(const Object* node, int16_t op, const LatticeOffset& offset)
{
    return Key{node->GetOID(), op, static_cast<int16_t>(offset.GetAt(0)), static_cast<int16_t>(offset.GetAt(1)),
               static_cast<int16_t>(offset.GetAt(2))};
}

CrystalImageIndex::CrystalImageIndex(const Object& root)
{
    ForEachBelowOfType(root, ReplicateAtom::classType, [this](Object* o) { Add(static_cast<ReplicateAtom*>(o)); });
}

void CrystalImageIndex::Add(ReplicateAtom* image)
{
    const auto* parent = AsClass<Object>(image->TreeNode::GetParent());
    if (parent == nullptr)
        return;
    const int16_t op = image->GetSymmetryOperator();
    const LatticeOffset offset = image->GetLatticeOffset();
    const uint32_t oid = image->GetOID();
    Put(m_children, MakeKey(parent, op, offset), oid);
    if (image->IsSymmetric())
        Put(m_symmetry, MakeKey(parent, op, LatticeOffset()), oid);
    if (image->IsPeriodic()) {
        // FindPeriodicAtom asks for the operator of the atom it starts from, so an image can
        // only be found from ancestors with its own operator, up to the own atom.
        for (const TreeNode* node = parent; node != nullptr; node = node->GetParent()) {
            const auto* atom = AsClass<Atom>(node);
            if (atom == nullptr || atom->GetSymmetryOperator() != op)
                break;
            Put(m_periodic, MakeKey(atom, op, offset), oid);
            if (atom->IsA(Atom3d::classType))
                break;
        }
    }
}

void CrystalImageIndex::Put(Map& map, const Key& key, uint32_t oid)
{
    // An earlier live entry stays: the first image in tree order wins, as a walk finds it.
    uint32_t& kept = map.Slot(key);
    if (kept == 0 || Resolve(kept) == nullptr)
        kept = oid;
}

ReplicateAtom* CrystalImageIndex::Resolve(uint32_t oid)
{
    if (oid == 0)
        return nullptr;
    // Identifiers are never reused: a deleted image simply resolves to nothing.
    Base* object = Base::GetObject(oid);
    if (object == nullptr || !object->IsA(ReplicateAtom::classType))
        return nullptr;
    return static_cast<ReplicateAtom*>(object);
}

ReplicateAtom* CrystalImageIndex::FindReplicateAtom(const Atom* atom, int16_t op, const LatticeOffset& offset) const
{
    ReplicateAtom* image = Resolve(m_children.Find(MakeKey(atom, op, offset)));
    return image != nullptr && image->TreeNode::GetParent() == atom ? image : nullptr;
}

ReplicateAtom* CrystalImageIndex::FindPeriodicAtom(const Atom* atom, const LatticeOffset& offset) const
{
    if (!offset.IsPeriodic())
        return nullptr;
    return Resolve(m_periodic.Find(MakeKey(atom, atom->GetSymmetryOperator(), offset)));
}

ReplicateAtom* CrystalImageIndex::FindSymmetryAtom(const Atom* atom, int16_t op) const
{
    if (op <= 0)
        return nullptr;
    ReplicateAtom* image = Resolve(m_symmetry.Find(MakeKey(atom, op, LatticeOffset())));
    return image != nullptr && image->TreeNode::GetParent() == atom ? image : nullptr;
}

void CrystalImageIndex::PrefetchReplicateAtom(const Atom* atom, int16_t op, const LatticeOffset& offset) const
{
    m_children.Prefetch(MakeKey(atom, op, offset));
}

void CrystalImageIndex::PrefetchPeriodicAtom(const Atom* atom, const LatticeOffset& offset) const
{
    if (offset.IsPeriodic())
        m_periodic.Prefetch(MakeKey(atom, atom->GetSymmetryOperator(), offset));
}

} // namespace Halcyne

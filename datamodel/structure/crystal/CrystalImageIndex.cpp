// CrystalImageIndex: hash maps from (node, operator, offset) to image identifiers.
#include "datamodel/structure/crystal/CrystalImageIndex.h"

#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/crystal/ReplicateAtom.h"
#include "datamodel/structure/molecule/Atom3d.h"

namespace Halcyne {

std::size_t CrystalImageIndex::KeyHash::operator()(const Key& k) const
{
    uint64_t h = k.node;
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint16_t>(k.op);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint16_t>(k.a);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint16_t>(k.b);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint16_t>(k.c);
    return static_cast<std::size_t>(h ^ (h >> 29));
}

CrystalImageIndex::Key CrystalImageIndex::MakeKey(const Object* node, int16_t op, const LatticeOffset& offset)
{
    return Key{node->GetOID(), op, static_cast<int16_t>(offset.GetAt(0)), static_cast<int16_t>(offset.GetAt(1)),
               static_cast<int16_t>(offset.GetAt(2))};
}

CrystalImageIndex::CrystalImageIndex(const Object& root)
{
    DescendentIterator it(&root, ReplicateAtom::classType, false);
    while (Object* o = it.GetNext())
        Add(static_cast<ReplicateAtom*>(o));
}

void CrystalImageIndex::Add(ReplicateAtom* image)
{
    const auto* parent = dynamic_cast<const Object*>(image->TreeNode::GetParent());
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
            const auto* atom = dynamic_cast<const Atom*>(node);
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
    const auto [it, inserted] = map.emplace(key, oid);
    if (!inserted && Resolve(map, key) == nullptr)
        it->second = oid;
}

ReplicateAtom* CrystalImageIndex::Resolve(const Map& map, const Key& key)
{
    const auto found = map.find(key);
    if (found == map.end())
        return nullptr;
    // Identifiers are never reused: a deleted image simply resolves to nothing.
    Base* object = Base::GetObject(found->second);
    if (object == nullptr || !object->IsA(ReplicateAtom::classType))
        return nullptr;
    return static_cast<ReplicateAtom*>(object);
}

ReplicateAtom* CrystalImageIndex::FindReplicateAtom(const Atom* atom, int16_t op, const LatticeOffset& offset) const
{
    ReplicateAtom* image = Resolve(m_children, MakeKey(atom, op, offset));
    return image != nullptr && image->TreeNode::GetParent() == atom ? image : nullptr;
}

ReplicateAtom* CrystalImageIndex::FindPeriodicAtom(const Atom* atom, const LatticeOffset& offset) const
{
    if (!offset.IsPeriodic())
        return nullptr;
    return Resolve(m_periodic, MakeKey(atom, atom->GetSymmetryOperator(), offset));
}

ReplicateAtom* CrystalImageIndex::FindSymmetryAtom(const Atom* atom, int16_t op) const
{
    if (op <= 0)
        return nullptr;
    ReplicateAtom* image = Resolve(m_symmetry, MakeKey(atom, op, LatticeOffset()));
    return image != nullptr && image->TreeNode::GetParent() == atom ? image : nullptr;
}

} // namespace Halcyne

// Chain: the base of biopolymer chains.
#include "datamodel/structure/biopolymer/Chain.h"

#include "datamodel/object/ObjectProperty.h"

namespace Halcyne {

// Ties the chain base class into the object system, passing construction, storage and properties
// on to its bases.
HALCYNE_IMPLEMENT_CLASS(Chain, Geometric3d)

Chain::Chain() = default;

Chain::Chain(Object* parent) : Geometric3d(parent) {}

Chain::Chain(const Chain& other) : Geometric3d(other) {}

std::unique_ptr<Base> Chain::ShallowCopy() const { return std::unique_ptr<Base>(new Chain(*this)); }

void Chain::Serialize(CArchive& ar) { Geometric3d::Serialize(ar); }

void Chain::GetSetObjectProperties(PropertyArchive& archive) { Geometric3d::GetSetObjectProperties(archive); }

// Calls Object directly, so any handling in Geometric3d is bypassed.
ObjectProperty Chain::GetPropertyAsObjectProperty(const std::string& name) const
{
    return Object::GetPropertyAsObjectProperty(name);
}

// Returns the size of the whole array after the call, not the count Object reports.
int Chain::GetProperties(ObjectPropertyArray& properties) const
{
    Object::GetProperties(properties);
    return static_cast<int>(properties.size());
}

}  // namespace Halcyne

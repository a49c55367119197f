// BaseCollection: the shared behaviour of collections.
#include "datamodel/object/BaseCollection.h"

#include "datamodel/object/Enumerators.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/Iterator.h"

#include <memory>

namespace Halcyne {

// Registered without prototype or factory; its run-time record is not serialisable.
HALCYNE_IMPLEMENT_IDENTITY(BaseCollection, Object)
HALCYNE_IMPLEMENT_NO_PROTOTYPE(BaseCollection)
CObject* BaseCollection::CreateObject()
{
    return nullptr;
}
IMPLEMENT_DYNAMIC(BaseCollection, Object)

BaseCollection::BaseCollection() = default;

BaseCollection::BaseCollection(Object* parent) : Object(parent) {}

BaseCollection::BaseCollection(const BaseCollection& other) = default;

Object* BaseCollection::CopiedMember(const Object* member)
{
    const TreeNode* copyRoot = GetCopyRoot();
    if (member == nullptr || copyRoot == nullptr || !member->HasAncestor(copyRoot))
        return nullptr;
    // Copy answers the copy the running tree copy already recorded for this member's identifier,
    // or makes it now. A member listed in two collections, or reached later as a child, therefore
    // still becomes one object.
    Base* counterpart = member->Copy();
    return counterpart != nullptr && counterpart->IsA(Object::classType) ? static_cast<Object*>(counterpart) : nullptr;
}

bool BaseCollection::Add(const Iterator& it)
{
    // The caller's iterator is const and keeps its position, because only the copy is advanced.
    const std::unique_ptr<Iterator> copy = it.Copy();
    while (Object* o = copy->GetNext())
        Add(o);
    return true;
}

bool BaseCollection::Add(const BaseCollection& other)
{
    CopyEnumerator copier(*this, nullptr);
    other.Enumerate(copier);
    return copier.GetCount() > 0;
}

void BaseCollection::ApplyFilter(const unsigned* types, int count, FilterMode mode)
{
    // The filter is built to include the listed types, so the mode alone decides whether the
    // matches stay or go.
    ApplyFilter(FilterType(types, count, Filter::Include), mode);
}

void BaseCollection::ApplyFilter(unsigned type, FilterMode mode)
{
    ApplyFilter(FilterType(type, Filter::Include), mode);
}

int BaseCollection::GetFilteredObjects(BaseCollection& out, const Filter& filter) const
{
    CopyEnumerator copier(out, &filter);
    Enumerate(copier);
    // This is the size of the whole target, not the number of objects this call added.
    return out.GetSize();
}

bool BaseCollection::Enumerate(Enumerator&) const
{
    // There is nothing to walk at this level. Without an override, GetFilteredObjects offers
    // nothing and Add of such a collection answers false.
    return false;
}

} // namespace Halcyne

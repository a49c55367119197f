// NamedCollection: a named group whose selection and visibility reach every member.
#include "datamodel/object/NamedCollection.h"

namespace Halcyne {

// Implements a labelled set that passes selection and visibility changes on to its live members.
// Each override first applies the change to the group's own node through TreeNode, then calls the
// same method on the members with the same deep flag, so they are reached even when deep is false.
HALCYNE_IMPLEMENT_CLASS(NamedCollection, SetCollection)

NamedCollection::NamedCollection() : SetCollection(47, 50)
{
    // The static initializer makes the registration run once, at the first default construction.
    static const bool registered = (SetCommonName("Group"), true);
    (void)registered;
    SetValidate(true);
}

NamedCollection::NamedCollection(Object* parent, const std::string& name) : SetCollection(parent, 47, 50)
{
    SetValidate(true);
    SetLabel(name);
}

NamedCollection::NamedCollection(const NamedCollection& other) : SetCollection(other)
{
    SetValidate(true);
}

std::unique_ptr<Base> NamedCollection::ShallowCopy() const
{
    return std::unique_ptr<Base>(new NamedCollection(*this));
}

std::string NamedCollection::GetCommonName() const
{
    return "Group";
}

void NamedCollection::Select(bool deep)
{
    // The qualified call avoids virtual dispatch, which would re-enter this override without end.
    TreeNode::Select(deep);
    ForEachLiveMember([deep](Object* o) { o->Select(deep); });
}

void NamedCollection::UnSelect(bool deep)
{
    TreeNode::UnSelect(deep);
    ForEachLiveMember([deep](Object* o) { o->UnSelect(deep); });
}

void NamedCollection::SetVisible(bool deep)
{
    TreeNode::SetVisible(deep);
    ForEachLiveMember([deep](Object* o) { o->SetVisible(deep); });
}

void NamedCollection::SetInvisible(bool deep)
{
    TreeNode::SetInvisible(deep);
    ForEachLiveMember([deep](Object* o) { o->SetInvisible(deep); });
}

} // namespace Halcyne

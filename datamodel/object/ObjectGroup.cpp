// ObjectGroup: many objects shown to a property editor as one; shared values, all-or-nothing
// changes, and members forgotten as they are deleted.
#include "datamodel/object/ObjectGroup.h"

#include "datamodel/object/CollectionIterator.h"
#include "datamodel/object/Event.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"

#include <vector>

namespace Halcyne {

namespace {

constexpr unsigned short kGroupMemberDeleted = 4;

std::string GroupTypeText(const ObjectGroup& group)
{
    return group.GetSize() == 0 ? "Empty" : group.GetTypeName();
}

// "Type" is the group's own; setting it, like any other name, goes to the objects.
const ShownPropertyList<ObjectGroup> kGroupShown{
    {.name = "Type",
     .text = GroupTypeText,
     .describe = [](const ObjectGroup& g) { return ObjectProperty("Type", GroupTypeText(g), 3, ObjectProperty::Text); },
     .setInBase = true},
};

} // namespace

ObjectGroup::ObjectGroup(const BaseCollection& objects) : m_typeName("Empty")
{
    AttachObjectSet(objects);
}

ObjectGroup::ObjectGroup(const ObjectGroup& other) : m_typeName(other.m_typeName)
{
    AttachObjectSet(other.m_objects);
}

ObjectGroup& ObjectGroup::operator=(const ObjectGroup& other)
{
    if (this != &other) {
        DetachObjectSet();
        AttachObjectSet(other.m_objects);
        m_typeName = other.m_typeName;
    }
    return *this;
}

ObjectGroup::~ObjectGroup()
{
    DetachObjectSet();
}

void ObjectGroup::AttachObjectSet(const BaseCollection& objects)
{
    unsigned type = 0;
    bool first = true;
    for (Position p = objects.GetStartPosition(); p != 0;) {
        Object* o = objects.GetNext(p);
        if (o == nullptr)
            continue;
        if (first) {
            type = o->GetClassType();
            m_typeName = o->GetClassName();
            first = false;
        }
        if (o->GetClassType() != type || !m_objects.Add(o))
            continue;
        o->RegisterEvent(TreeNode::classType, kGroupMemberDeleted, &ObjectGroup::ObjectDeleted, false, this, nullptr);
    }
}

void ObjectGroup::DetachObjectSet()
{
    m_objects.DropDeletedMembers();
    for (Position p = m_objects.GetStartPosition(); p != 0;) {
        if (Object* o = m_objects.GetNext(p))
            o->UnregisterEvent(TreeNode::classType, kGroupMemberDeleted, &ObjectGroup::ObjectDeleted, false, this,
                               nullptr);
    }
    m_objects.RemoveAll();
}

void ObjectGroup::ObjectDeleted(Event& e)
{
    auto* group = static_cast<ObjectGroup*>(e.GetData());
    if (TreeNode* deleted = e.GetTreeNode(true); group != nullptr && deleted != nullptr)
        group->m_objects.ForgetNode(deleted);
}

Object* ObjectGroup::GetFirstObject() const
{
    m_objects.DropDeletedMembers();
    return m_objects.GetFirstItem();
}

std::unique_ptr<CollectionIterator> ObjectGroup::GetIterator() const
{
    m_objects.DropDeletedMembers();
    return std::make_unique<CollectionIterator>(&m_objects);
}

ObjectProperty ObjectGroup::GetSharedProperty(const std::string& name) const
{
    m_objects.DropDeletedMembers();
    ObjectProperty shared;
    for (Position p = m_objects.GetStartPosition(); p != 0;) {
        const Object* o = m_objects.GetNext(p);
        if (o == nullptr)
            continue;
        if (!shared.HasValue()) {
            shared = o->GetPropertyAsObjectProperty(name);
            continue;
        }
        if (o->GetPropertyAsObjectProperty(name) != shared) {
            shared.SetHasNoValue();
            break;
        }
    }
    return shared;
}

std::string ObjectGroup::GetSharedValue(const std::string& name) const
{
    m_objects.DropDeletedMembers();
    std::string shared;
    for (Position p = m_objects.GetStartPosition(); p != 0;) {
        const Object* o = m_objects.GetNext(p);
        if (o == nullptr)
            continue;
        if (shared.empty()) {
            shared = o->GetPropertyAsString(name);
            continue;
        }
        if (!EqualsNoCase(o->GetPropertyAsString(name), shared))
            return {};
    }
    return shared;
}

ObjectProperty ObjectGroup::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kGroupShown.Describe(*this, name, [&] { return GetSharedProperty(name); });
}

std::string ObjectGroup::GetPropertyAsString(const std::string& name) const
{
    return kGroupShown.Text(*this, name, [&] { return GetSharedValue(name); });
}

int ObjectGroup::GetProperties(ObjectPropertyArray& properties) const
{
    const Object* first = GetFirstObject();
    if (first == nullptr)
        return static_cast<int>(properties.size());
    ObjectPropertyArray own;
    first->GetProperties(own);
    first->GetUserProperties(own);
    for (const ObjectProperty& p : own)
        properties.push_back(GetSharedProperty(p.GetName()));
    return static_cast<int>(properties.size());
}

bool ObjectGroup::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kGroupShown.Set(*this, name, value, [&] { return SetSharedValue(name, value); });
}

bool ObjectGroup::SetObjectProperty(Object* object, const std::string& name, const std::string& value)
{
    return object->SetPropertyFromString(name, value);
}

bool ObjectGroup::SetSharedValue(const std::string& name, const std::string& value)
{
    // All or nothing: when one object refuses the value, the objects already changed get their
    // former text back (and lose a user property that the change created).
    struct Former {
        Object* object;
        std::string text;
        bool hadUserProperty;
    };
    m_objects.DropDeletedMembers();
    const OrdCollection members(m_objects);
    std::vector<Former> changed;
    for (int i = 0; i < members.GetSize(); ++i) {
        Object* o = members[i];
        Former former{o, o->GetPropertyAsString(name), o->HasProperty(name)};
        if (SetObjectProperty(o, name, value)) {
            changed.push_back(std::move(former));
            continue;
        }
        for (auto it = changed.rbegin(); it != changed.rend(); ++it) {
            if (!it->hadUserProperty && it->object->HasProperty(name))
                it->object->RemoveProperty(name);
            else
                SetObjectProperty(it->object, name, it->text);
        }
        return false;
    }
    return true;
}

} // namespace Halcyne

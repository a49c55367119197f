// ObjectGroup: objects of one class shown to a property editor as one object. A property
// answers with the value that all objects share; a change is written to all of them, or, when
// one refuses it, to none.
#pragma once

#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/SetCollection.h"

#include <memory>
#include <string>

namespace Halcyne {

class CollectionIterator;
class Event;

class ObjectGroup {
public:
    // Takes the objects of the collection that are of exactly the first object's class.
    explicit ObjectGroup(const BaseCollection& objects);
    ObjectGroup(const ObjectGroup& other);
    ObjectGroup& operator=(const ObjectGroup& other);
    virtual ~ObjectGroup();

    // "Type" gives the grouped class's registry name ("Empty" without objects); any other name
    // the property that every object shares, without value when they differ.
    virtual ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const;
    // The shared form of every property of the first object.
    virtual int GetProperties(ObjectPropertyArray& properties) const;
    // The text every object shares, empty when they differ.
    virtual std::string GetPropertyAsString(const std::string& name) const;
    virtual bool SetPropertyFromString(const std::string& name, const std::string& value);

    Object* GetFirstObject() const;
    std::unique_ptr<CollectionIterator> GetIterator() const;
    int GetSize() const { return m_objects.GetSize(); }
    const std::string& GetTypeName() const { return m_typeName; }

    ObjectProperty GetSharedProperty(const std::string& name) const;
    std::string GetSharedValue(const std::string& name) const;

protected:
    virtual bool SetObjectProperty(Object* object, const std::string& name, const std::string& value);
    virtual bool SetSharedValue(const std::string& name, const std::string& value);
    virtual void AttachObjectSet(const BaseCollection& objects);
    virtual void DetachObjectSet();

private:
    static void ObjectDeleted(Event& e);

    SetCollection m_objects{47, 50};
    std::string m_typeName;
};

} // namespace Halcyne

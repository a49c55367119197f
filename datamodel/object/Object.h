// Object: the base of every object of a document tree. Adds to TreeNode a colour, a label, a
// local identifier, user properties, a display style and a scratch word, and defines the
// property protocol (properties by name, as text), the drawing frame and colour schemes.
#pragma once

#include "core/Color.h"
#include "datamodel/object/CompactText.h"
#include "datamodel/object/EventMaskLevel.h"
#include "datamodel/object/Property.h"
#include "datamodel/object/TreeNode.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CArchive;

namespace Halcyne {

class DisplayList3D;
class Filter;
class ObjectProperty;
class Point3d;
using ObjectPropertyArray = std::vector<ObjectProperty>;

class Object : public EventMaskLevel<Object, TreeNode> {
    HALCYNE_DECLARE_CLASS(Object)

public:
    // Codes of Object's class type.
    enum EventCode : unsigned short {
        IdChanged = 1,
        LabelChanged = 2,
        UserPropertyCreated = 8,
        UserPropertySet = 16,
        UserPropertyRemoved = 32,
        DisplayStyleChanged = 64,
    };

    explicit Object(TreeNode* parent);
    ~Object() override;

    Object* AsObject() override { return this; }

    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    bool IsVisible() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    // Identity and attributes.
    virtual std::string GetLabel() const;
    virtual void SetLabel(const std::string& label);
    virtual int GetID() const;
    virtual void SetID(int id);
    virtual std::string GetColorScheme() const;
    virtual int GetColorSchemes(std::vector<std::string>& schemes) const;
    virtual int GetParentColorSchemes(std::vector<std::string>& schemes) const;
    virtual void SetColorScheme(const std::string& name);
    virtual int GetDisplayStyle() const;
    // Sets the style on this object when it is of the class (and selected, when asked), and then
    // on every descendant when recursive.
    virtual void SetDisplayStyle(int style, unsigned classType, bool recursive, bool selectedOnly);
    virtual void SetDisplayStyle(int style);
    virtual Color GetColor() const;
    virtual void SetColor(const Color& color);
    virtual void SetDefaultColor();

    // Property protocol.
    virtual ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const;
    virtual int GetProperties(ObjectPropertyArray& properties) const;
    virtual int GetUserProperties(ObjectPropertyArray& properties) const;
    virtual std::string GetPropertyAsString(const std::string& name) const;
    virtual bool SetPropertyFromString(const std::string& name, const std::string& value);

    // Drawing frame.
    virtual void DisplayExtents(DisplayList3D& list);
    virtual void DisplayAllExtents(DisplayList3D& list, bool selectedOnly);
    virtual void Display(DisplayList3D& list);
    virtual void DisplayAll(DisplayList3D& list, bool selectedOnly);
    virtual bool CheckDisplayed() const;
    static bool CheckDisplayed(const Object* o) { return o != nullptr && o->CheckDisplayed(); }

    void* GetTempData() const;
    void SetTempData(void* data, bool recursive);

    // User properties (each setter raises UserPropertySet with the name, RemoveProperty
    // UserPropertyRemoved).
    bool HasProperty(const std::string& name) const;
    bool GetProperty(const std::string& name, int32_t& value) const;
    bool GetProperty(const std::string& name, float& value) const;
    bool GetProperty(const std::string& name, const char*& value) const;
    bool GetProperty(const std::string& name, Base*& value) const;
    bool GetProperty(const std::string& name, int32_t& count, const int32_t*& values) const;
    bool GetProperty(const std::string& name, int32_t& count, const float*& values) const;
    bool GetProperty(const std::string& name, int32_t& count, const uint8_t*& values) const;
    void SetProperty(const std::string& name);
    void SetProperty(const std::string& name, int32_t value, unsigned flags);
    void SetProperty(const std::string& name, float value, unsigned flags);
    void SetProperty(const std::string& name, const char* value, unsigned flags);
    void SetProperty(const std::string& name, const Base* value, unsigned flags);
    void SetProperty(const std::string& name, int32_t count, const int32_t* values, unsigned flags);
    void SetProperty(const std::string& name, int32_t count, const float* values, unsigned flags);
    void SetProperty(const std::string& name, int32_t count, const uint8_t* values, unsigned flags);
    void RemoveProperty(const std::string& name);
    const Property& GetUserPropertyTable() const;
    // Object values read from a stream name objects by stream identifier until the stream
    // hands each its object's identifier (PropertyArchive, once every object is read).
    void ResolveStreamObjects(const std::function<uint32_t(uint32_t)>& resolve);
    // A copy's object values that name copied objects name their copies.
    void RemapTreeCopyReferences() override;

    // Tree operations with Object results (null where the node is not an Object).
    Object* GetParent() const;
    Object* GetChild(int index) const;
    Object* GetRoot() const;
    // A deep copy of this object and its subtree as a new tree, owned by the caller.
    Object* TreeCopy() const;
    Object* FindCommonAncestor(const Object* other) const;
    // The nearest node, this one included, that is an ancestor of both and that the filter
    // accepts.
    Object* FindCommonAncestor(const Object* other, const Filter& filter) const;

    // Searches; none considers this object itself.
    Object* FindChild(const Filter& filter) const;
    Object* FindChild(const std::string& label) const;
    Object* FindChild(int id) const;
    Object* FindChild(const std::string& label, unsigned classType) const;
    Object* FindChild(int id, unsigned classType) const;
    Object* FindDescendent(const Filter& filter) const;
    Object* FindDescendent(const std::string& label) const;
    Object* FindDescendent(int id) const;
    Object* FindDescendent(const std::string& label, unsigned classType) const;
    Object* FindDescendent(int id, unsigned classType) const;
    Object* FindAncestor(const Filter& filter) const;
    Object* FindAncestor(const std::string& label) const;
    Object* FindAncestor(int id) const;
    Object* FindAncestor(const std::string& label, unsigned classType) const;
    Object* FindAncestor(int id, unsigned classType) const;

    // Registry look-ups.
    static const Base* FindClassInstance(const char* name);
    static const Base* FindClassInstanceCommon(const std::string& name);
    static unsigned FindClassTypeCommon(const std::string& name);
    // The live object with that identifier when it is an Object.
    static Object* GetObject(uint32_t oid);

    // The class library's object form of an array of object pointers.
    static void SerializeObjects(CArchive& ar, Object** objects, int count);

    static const Point3d& DefaultPosition();

protected:
    // Whether any user property is held: a test that needs no name.
    bool HasUserProperties() const { return (m_sideData & (kHasProperties | kHasScalar)) != 0; }
    // The label set on this object, empty when none is; GetLabel may answer more.
    std::string_view OwnLabel() const { return m_label.View(); }
    Object();
    Object(const Object& other);

    // Takes the other object's attributes (colour, label, identifier, user properties, event
    // mask and style); the tree links stay.
    void AssignAttributes(const Object& other);

    virtual void NormalDisplay(DisplayList3D& list);
    virtual void FastDisplay(DisplayList3D& list);

private:
    static const PropertyList<Object> kProperties;

    // The text of a name that is none of the object's own: a user property or a class path.
    std::string UserPropertyText(const std::string& name) const;

    // What few objects carry (user properties, a scratch word) is kept beside them; a bit
    // here says whether there is any. A dictionary of one number (the B-factor an importer
    // gives every atom) is kept as one word, which the dictionary's operations read in place.
    enum SideData : uint8_t { kHasProperties = 1, kHasTempData = 2, kHasScalar = 4 };
    // The whole dictionary, made from the one-word form when that is what is held.
    Property& UserProperties();
    const Property* FindUserProperties() const;
    uint64_t Scalar() const;
    void SetScalar(uint64_t word);
    // Keeps the number as one word when it would be the dictionary's only entry.
    bool SetScalarProperty(const std::string& name, uint32_t bits, bool isFloat, unsigned flags);
    void DropUserProperties();
    void DropSideData();
    // The user properties in their archive form (an empty table when there are none).
    void StoreUserProperties(CArchive& ar);
    // Takes a table read from an archive in place of the user properties.
    void TakeUserProperties(const Property& loaded);

    // Ordered so that the small fields fill the tail of the tree-node fields.
    Color m_color;
    uint8_t m_displayStyle = 0;
    int32_t m_localId = 0;
    CompactText m_label;
    uint8_t m_sideData = 0;
};

} // namespace Halcyne

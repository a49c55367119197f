// Base: the root class of every data-model object. Every object gets a process-wide object
// identifier (OID) at construction, resolvable through one table; identifiers start at 1, only
// grow and are never reused. Base also carries the class-identity operations that every
// registered class overrides, the deep-copy protocol (Copy over ShallowCopy and
// DeepenShallowCopy with one copy map) and the event-mask hooks of the tree classes.
#pragma once

#include "datamodel/object/Catalog.h"
#include "datamodel/object/ClassRegistration.h"
#include "platform/Object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Halcyne {

// A class's declared stored properties (PropertyList.h).
template <class C>
class PropertyList;
class TreeNode;

class Base : public CObject, public Catalog {
public:
    static const Base* classInstance;
    static unsigned classType;
    static const char* const className;
    static const CRuntimeClass classBase;
    // The class library's creation function: a new Base.
    static CObject* CreateObject();
    static const Base* MakeClassInstance();

    Base();
    ~Base() override;
    Base& operator=(const Base&) = delete;

    const CRuntimeClass* GetRuntimeClass() const override;
    // Base's record has no fields.
    void Serialize(CArchive& ar) override;

    uint32_t GetOID() const { return m_oid; }

    virtual const Base* GetClassInstance() const;
    // The registry name, "XX" followed by the class name.
    virtual const char* GetClassName() const;
    virtual unsigned GetClassType() const;
    virtual bool IsA(unsigned type) const;
    // The object as a tree node, or null: what dynamic_cast<TreeNode*> answers, without its
    // walk over the class names (loading asks this for every record).
    virtual TreeNode* AsTreeNode() { return nullptr; }
    // The registry name without a leading "xx" in any case; classes may give a friendlier one.
    virtual std::string GetCommonName() const;
    // A new object of the most derived class made by its copy constructor; null refuses copying.
    virtual std::unique_ptr<Base> ShallowCopy() const;
    // Replaces the references the copy must follow by copies (called on the new copy).
    virtual void DeepenShallowCopy();
    virtual void SetEventMask(unsigned type, unsigned short bits);
    virtual void UnsetEventMask(unsigned type, unsigned short bits);
    virtual void ClearEventMask();

    // Classes with event bits of their own hide this with their own test.
    bool IsEventMaskSet(unsigned type, unsigned short bits) const;

    // The deep copy of this object: every object reached during one outermost Copy is copied
    // once and shared references stay shared. The result is new and owned by the caller, except
    // that a Copy nested in a running one answers the copy already made for an object reached
    // before. Null when the object refuses to be copied.
    Base* Copy() const;

    // While a session lives, the copies of one outermost Copy stay findable by their originals'
    // identifiers after that Copy returns; a session inside another, or inside a running Copy,
    // shares the outer one's copies.
    class CopySession {
    public:
        CopySession();
        CopySession(const CopySession&) = delete;
        CopySession& operator=(const CopySession&) = delete;
        ~CopySession();

    private:
        bool m_owner;
    };
    // The copy the running Copy or copy session made of the object with that identifier; null.
    static Base* FindCopy(uint32_t oid);
    // Registers the text as a further common name of this object's class; always 0.
    int SetCommonName(const char* commonName) const;

    // The live object with that identifier, or null (0, destroyed, never handed out).
    static Base* GetObject(uint32_t oid);
    // While identifiers are on, sets whether they are recorded; once off they stay off.
    static void EnableOIDValidation(bool on);
    static const Base* FindClassInstance(const char* name);
    static unsigned FindClassType(const char* name);
    // What the prototype registered under the name answers; empty when there is none.
    static std::string GetCommonName(const char* name);

    // Catalog: "Base" and no properties.
    std::string GetClassHierarchyName() const override;
    void BuildClassHierarchy(ClassHierarchy& hierarchy) const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

protected:
    // A new identifier: the copy is another object.
    Base(const Base& other);

private:
    friend struct BaseTestAccess;
    static uint32_t AddOID(Base* object);
    static uint32_t LastOIDForTesting();
    static void SetLastOIDForTesting(uint32_t oid);
    static void RemoveOID(uint32_t oid);

    uint32_t m_oid;
};

} // namespace Halcyne

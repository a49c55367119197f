// The per-class statics and identity operations of every registered data-model class, as macros.
//
// In the class body:      HALCYNE_DECLARE_CLASS(Atom3d)   (leaves the access public)
// In one source file:     HALCYNE_IMPLEMENT_CLASS(Atom3d, Atom)           prototype and factory
//                         HALCYNE_IMPLEMENT_ABSTRACT_CLASS(Atom, Bondable) neither
//
// The second argument is the registered base: the class whose IsA and class hierarchy continue
// the chain (usually, but not necessarily, the direct C++ base). A class with two registered
// bases writes IsA and BuildClassHierarchy by hand with the lower-level macros below.
//
// Within one source file the statics are built in this order, as registration requires:
// the prototype, the class type (ClassNameTable::AddClass), the factory under the plain name
// (RuntimeMap), and the class library's run-time class record ("XX" + name, schema 10,
// versionable).
#pragma once

#include "datamodel/object/ClassHierarchy.h"
#include "datamodel/object/ClassNameTable.h"
#include "datamodel/object/RuntimeMap.h"
#include "platform/Object.h"

#include <string>

namespace Halcyne {
// The schema of every data-model class's run-time class record.
inline constexpr uint32_t kDataModelSchema = 10u | VERSIONABLE_SCHEMA;
} // namespace Halcyne

#define HALCYNE_DECLARE_CLASS(ClassName)                                                       \
public:                                                                                        \
    static const ::Halcyne::Base* classInstance;                                               \
    static unsigned classType;                                                                 \
    static const char* const className;                                                        \
    static const CRuntimeClass class##ClassName;                                               \
    static CObject* CreateObject();                                                            \
    static const ::Halcyne::Base* MakeClassInstance();                                         \
    const CRuntimeClass* GetRuntimeClass() const override;                                     \
    const ::Halcyne::Base* GetClassInstance() const override;                                  \
    const char* GetClassName() const override;                                                 \
    unsigned GetClassType() const override;                                                    \
    bool IsA(unsigned type) const override;                                                    \
    std::string GetClassHierarchyName() const override;                                        \
    void BuildClassHierarchy(::Halcyne::ClassHierarchy& hierarchy) const override;

// Name, accessors, IsA and hierarchy through the registered base.
#define HALCYNE_IMPLEMENT_IDENTITY(ClassName, BaseName)                                        \
    HALCYNE_IMPLEMENT_IDENTITY_NAMED(ClassName, BaseName, "XX" #ClassName)

#define HALCYNE_IMPLEMENT_IDENTITY_NAMED(ClassName, BaseName, registryName)                    \
    const char* const ClassName::className = registryName;                                     \
    const ::Halcyne::Base* ClassName::GetClassInstance() const { return classInstance; }       \
    const char* ClassName::GetClassName() const { return className; }                          \
    unsigned ClassName::GetClassType() const { return classType; }                             \
    bool ClassName::IsA(unsigned type) const { return type == classType || BaseName::IsA(type); } \
    std::string ClassName::GetClassHierarchyName() const { return #ClassName; }                \
    void ClassName::BuildClassHierarchy(::Halcyne::ClassHierarchy& hierarchy) const            \
    {                                                                                          \
        BaseName::BuildClassHierarchy(hierarchy);                                              \
        hierarchy.AddClass(#ClassName);                                                        \
    }

// The prototype (built with the default constructor, destroyed at exit) and the class type.
// An abstract class has no prototype, and its creation function answers null.
#define HALCYNE_IMPLEMENT_PROTOTYPE(ClassName)                                                 \
    const ::Halcyne::Base* ClassName::MakeClassInstance()                                      \
    {                                                                                          \
        static ClassName prototype;                                                            \
        return &prototype;                                                                     \
    }                                                                                          \
    const ::Halcyne::Base* ClassName::classInstance = ClassName::MakeClassInstance();          \
    unsigned ClassName::classType = ::Halcyne::ClassNameTable::AddClass(ClassName::className, ClassName::classInstance);

#define HALCYNE_IMPLEMENT_NO_PROTOTYPE(ClassName)                                              \
    const ::Halcyne::Base* ClassName::MakeClassInstance() { return nullptr; }                  \
    const ::Halcyne::Base* ClassName::classInstance = ClassName::MakeClassInstance();          \
    unsigned ClassName::classType = ::Halcyne::ClassNameTable::AddClass(ClassName::className, nullptr);

// CreateObject with the default constructor and a factory in RuntimeMap under the plain name.
#define HALCYNE_IMPLEMENT_FACTORY(ClassName)                                                   \
    CObject* ClassName::CreateObject() { return new ClassName; }                               \
    static const ::Halcyne::FactoryRegistration halcyneFactory_##ClassName(#ClassName, &ClassName::CreateObject);

#define HALCYNE_IMPLEMENT_CLASS(ClassName, BaseName)                                           \
    HALCYNE_IMPLEMENT_IDENTITY(ClassName, BaseName)                                            \
    HALCYNE_IMPLEMENT_PROTOTYPE(ClassName)                                                     \
    HALCYNE_IMPLEMENT_FACTORY(ClassName)                                                       \
    IMPLEMENT_RUNTIMECLASS(ClassName, BaseName, ::Halcyne::kDataModelSchema, &ClassName::CreateObject)

// A class registered under its plain name, without the "XX", in the class-name table and the
// run-time class record alike (the dynamics frames of stored documents are named so).
#define HALCYNE_IMPLEMENT_PLAIN_NAMED_CLASS(ClassName, BaseName)                               \
    HALCYNE_IMPLEMENT_IDENTITY_NAMED(ClassName, BaseName, #ClassName)                          \
    HALCYNE_IMPLEMENT_PROTOTYPE(ClassName)                                                     \
    HALCYNE_IMPLEMENT_FACTORY(ClassName)                                                       \
    IMPLEMENT_RUNTIMECLASS_NAMED(ClassName, BaseName, #ClassName, ::Halcyne::kDataModelSchema, &ClassName::CreateObject)

#define HALCYNE_IMPLEMENT_ABSTRACT_CLASS(ClassName, BaseName)                                  \
    HALCYNE_IMPLEMENT_IDENTITY(ClassName, BaseName)                                            \
    HALCYNE_IMPLEMENT_NO_PROTOTYPE(ClassName)                                                  \
    CObject* ClassName::CreateObject() { return nullptr; }                                     \
    IMPLEMENT_RUNTIMECLASS(ClassName, BaseName, ::Halcyne::kDataModelSchema, &ClassName::CreateObject)

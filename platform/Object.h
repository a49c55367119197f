// CObject with run-time class records and the process-wide registry of serialisable classes.
// A class's record is named "XX" followed by the class name; the registry finds records by that
// name, and only registered classes can be created from a stored name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;      // "XX" + class name
    int m_nObjectSize;
    uint32_t m_wSchema;               // 0xFFFF for classes that are not serialisable
    CObject* (*m_pfnCreateObject)();  // null for abstract classes
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class, or null when it has no creation function.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;

    // The registered record with that name, or null.
    static const CRuntimeClass* FromName(const std::string& name);
    // Every registered record in registration order.
    static const std::vector<const CRuntimeClass*>& Registered();
};

// Adds a record to the registry (done by the static initialisers of each class); a second
// record under the same name is ignored.
struct CRuntimeClassRegistration {
    explicit CRuntimeClassRegistration(const CRuntimeClass* record);
};

class CObject {
public:
    virtual ~CObject();
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    virtual bool IsSerializable() const;
    // Called on every object that a failed or abandoned load leaves without an owner, on all of
    // them before any is destroyed: drops links to other loaded objects that no owner backs,
    // since those may be destroyed first.
    virtual void ForgetUnbackedLinks() {}
    bool IsKindOf(const CRuntimeClass* record) const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// While one is alive, every CObject destroyed on its thread is reported to it, so that a
// holder of objects that may own one another (the objects a damaged stream left unclaimed) can
// destroy them one by one and skip those already taken along by another. Watches nest; each
// is told.
class CObjectDestructionWatch {
public:
    using Callback = void (*)(void* context, const CObject* destroyed);
    CObjectDestructionWatch(Callback callback, void* context);
    CObjectDestructionWatch(const CObjectDestructionWatch&) = delete;
    CObjectDestructionWatch& operator=(const CObjectDestructionWatch&) = delete;
    ~CObjectDestructionWatch();

private:
    friend class CObject;
    Callback m_callback;
    void* m_context;
    CObjectDestructionWatch* m_outer;
};

// Destroys objects that may own one another, newest first, skipping those that went with one
// destroyed before (each forgets its unbacked links first); leaves the list empty.
void DestroyEach(std::vector<std::unique_ptr<CObject>>& objects);

#define RUNTIME_CLASS(ClassName) (&ClassName::class##ClassName)

// In a class body: the run-time record and its accessor.
#define DECLARE_DYNAMIC(ClassName)                                      \
public:                                                                 \
    static const CRuntimeClass class##ClassName;                        \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_SERIAL(ClassName)                                       \
    DECLARE_DYNAMIC(ClassName)                                          \
    static CObject* CreateObject();

// In one source file: the record, registered when the library loads.
#define IMPLEMENT_RUNTIMECLASS(ClassName, BaseName, schema, create)                       \
    IMPLEMENT_RUNTIMECLASS_NAMED(ClassName, BaseName, "XX" #ClassName, schema, create)

// The same with a record name of its own (a few classes register without the "XX").
#define IMPLEMENT_RUNTIMECLASS_NAMED(ClassName, BaseName, recordName, schema, create)      \
    const CRuntimeClass ClassName::class##ClassName = {                                   \
        recordName, static_cast<int>(sizeof(ClassName)), schema, create,                  \
        RUNTIME_CLASS(BaseName)};                                                         \
    const CRuntimeClass* ClassName::GetRuntimeClass() const { return RUNTIME_CLASS(ClassName); } \
    static const CRuntimeClassRegistration registration_##ClassName(RUNTIME_CLASS(ClassName));

#define IMPLEMENT_DYNAMIC(ClassName, BaseName) IMPLEMENT_RUNTIMECLASS(ClassName, BaseName, 0xFFFFu, nullptr)

#define IMPLEMENT_SERIAL(ClassName, BaseName, schema)                                      \
    CObject* ClassName::CreateObject() { return new ClassName; }                          \
    IMPLEMENT_RUNTIMECLASS(ClassName, BaseName, schema, ClassName::CreateObject)

// The class library's schema flag for classes that read older versions of themselves.
inline constexpr uint32_t VERSIONABLE_SCHEMA = 0x80000000u;

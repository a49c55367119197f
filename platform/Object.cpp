// Run-time class records and their registry.
#include "platform/Object.h"

#include <atomic>
#include <string_view>
#include <unordered_map>

namespace {

// The map's keys view the names inside the records, without copying them, so a registered record
// and its name must stay in place as long as the registry is used. The vector keeps the
// registration order that the map loses.
struct Registry {
    std::unordered_map<std::string_view, const CRuntimeClass*> byName;
    std::vector<const CRuntimeClass*> ordered;
};

// Built on first use, so that static initialisers of any library may register.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

namespace {

// Innermost watch of this thread; the others follow through m_outer.
thread_local CObjectDestructionWatch* destructionWatch = nullptr;
// Watches alive on any thread. Without one, a destruction skips the look-up of its thread's
// watch, which in a shared library is a call per object destroyed.
std::atomic<int> liveWatches{0};

} // namespace

// Puts itself at the head of the thread's chain. Watches must end in reverse order on the thread
// that made them, since the destructor simply makes m_outer the head again.
CObjectDestructionWatch::CObjectDestructionWatch(Callback callback, void* context)
    : m_callback(callback), m_context(context), m_outer(destructionWatch)
{
    destructionWatch = this;
    liveWatches.fetch_add(1, std::memory_order_relaxed);
}

CObjectDestructionWatch::~CObjectDestructionWatch()
{
    liveWatches.fetch_sub(1, std::memory_order_relaxed);
    destructionWatch = m_outer;
}

CObject::~CObject()
{
    // A watch of this thread counts before anything it watches is destroyed here.
    if (liveWatches.load(std::memory_order_relaxed) == 0)
        return;
    // By now the derived parts of the object are gone, so a callback can use the pointer only to
    // tell which object it was. Inner watches are told before outer ones.
    for (CObjectDestructionWatch* watch = destructionWatch; watch != nullptr; watch = watch->m_outer)
        watch->m_callback(watch->m_context, this);
}

void DestroyEach(std::vector<std::unique_ptr<CObject>>& objects)
{
    // Plain pointers, because an object may be deleted by its owner in the list; a unique_ptr
    // would delete it a second time. The map leads from an object to its slot.
    struct Pending {
        std::vector<CObject*> objects;
        std::unordered_map<const CObject*, std::size_t> at;
    } pending;
    pending.objects.reserve(objects.size());
    for (auto& object : objects) {
        pending.at[object.get()] = pending.objects.size();
        pending.objects.push_back(object.release());
    }
    objects.clear();
    // A separate pass while all the objects still exist. Entries must not be null, as each is
    // dereferenced here.
    for (CObject* object : pending.objects)
        object->ForgetUnbackedLinks();
    // Declared after pending, so it ends first and its context stays valid throughout.
    const CObjectDestructionWatch watch(
        [](void* context, const CObject* destroyed) {
            auto& p = *static_cast<Pending*>(context);
            if (const auto it = p.at.find(destroyed); it != p.at.end())
                p.objects[it->second] = nullptr;
        },
        &pending);
    // With A, B in the list and B owning A, i = 1 destroys B, whose destructor takes A along; the
    // watch clears slot 0, and i = 0 finds nothing left to do.
    for (std::size_t i = pending.objects.size(); i-- > 0;) {
        CObject* object = pending.objects[i];
        pending.objects[i] = nullptr;
        if (object != nullptr)
            std::unique_ptr<CObject>(object).reset();
    }
}

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFFu, nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

// Compares record addresses, not names. A class counts as derived from itself, and a null base
// gives false.
bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
        if (c == base)
            return true;
    }
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const std::string& name)
{
    const auto& map = TheRegistry().byName;
    const auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

const std::vector<const CRuntimeClass*>& CRuntimeClass::Registered()
{
    return TheRegistry().ordered;
}

CRuntimeClassRegistration::CRuntimeClassRegistration(const CRuntimeClass* record)
{
    Registry& registry = TheRegistry();
    // Only a name that was new enters the vector, so both containers hold the same records.
    if (registry.byName.emplace(record->m_lpszClassName, record).second)
        registry.ordered.push_back(record);
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}

bool CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != 0xFFFFu;
}

bool CObject::IsKindOf(const CRuntimeClass* record) const
{
    return GetRuntimeClass()->IsDerivedFrom(record);
}

// Run-time class records and their registry.
#include "platform/Object.h"

#include <string_view>
#include <unordered_map>

namespace {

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

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFFu, nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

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

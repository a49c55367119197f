// The map of class factories.
#include "datamodel/object/RuntimeMap.h"

#include "platform/Object.h"

namespace Halcyne {

std::unique_ptr<CObject> ClassFactory::CreateObject() const
{
    return std::unique_ptr<CObject>(m_create != nullptr ? m_create() : nullptr);
}

RuntimeMap* RuntimeMap::GetRuntimeMap()
{
    // Built on first use, so that the static initialisers of any library may register.
    static RuntimeMap instance;
    return &instance;
}

void RuntimeMap::AddRuntimeClass(const std::string& name, const AbstractFactory* factory)
{
    if (factory != nullptr)
        GetRuntimeMap()->m_factories[name] = factory;
}

std::unique_ptr<CObject> RuntimeMap::CreateObject(const std::string& name)
{
    const auto& factories = GetRuntimeMap()->m_factories;
    const auto it = factories.find(name);
    if (it == factories.end() || it->second == nullptr)
        return nullptr;
    return it->second->CreateObject();
}

FactoryRegistration::FactoryRegistration(const char* name, CObject* (*create)()) : m_factory(create)
{
    RuntimeMap::AddRuntimeClass(name, &m_factory);
}

} // namespace Halcyne

// The map of class factories.
#include "datamodel/object/RuntimeMap.h"

#include "platform/Object.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Halcyne {

namespace {

// Changes whenever a factory is recorded, so that remembered look-ups are dropped.
std::atomic<uint64_t> factoryMapVersion{0};

// The names asked for last on this thread and what the map answered: a loader asks for the
// same few class names record after record.
struct RecentFactory {
    std::string name;
    const AbstractFactory* factory = nullptr;
    uint64_t version = ~uint64_t{0};
};
constexpr std::size_t kRecentFactories = 8;
thread_local std::array<RecentFactory, kRecentFactories> recentFactories;
thread_local std::size_t recentFactoryNext = 0;

} // namespace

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
    if (factory != nullptr) {
        GetRuntimeMap()->m_factories[name] = factory;
        factoryMapVersion.fetch_add(1, std::memory_order_relaxed);
    }
}

uint64_t RuntimeMap::GetVersion()
{
    return factoryMapVersion.load(std::memory_order_relaxed);
}

std::unique_ptr<CObject> RuntimeMap::CreateObject(const std::string& name)
{
    const AbstractFactory* factory = FindFactory(name);
    if (factory == nullptr)
        return nullptr;
    return factory->CreateObject();
}

const AbstractFactory* RuntimeMap::FindFactory(const std::string& name)
{
    const uint64_t version = factoryMapVersion.load(std::memory_order_relaxed);
    const AbstractFactory* factory = nullptr;
    bool found = false;
    for (const RecentFactory& recent : recentFactories) {
        if (recent.version == version && recent.name == name) {
            factory = recent.factory;
            found = true;
            break;
        }
    }
    if (!found) {
        const auto& factories = GetRuntimeMap()->m_factories;
        const auto it = factories.find(name);
        factory = it != factories.end() ? it->second : nullptr;
        recentFactories[recentFactoryNext] = RecentFactory{name, factory, version};
        recentFactoryNext = (recentFactoryNext + 1) % kRecentFactories;
    }
    return factory;
}

FactoryRegistration::FactoryRegistration(const char* name, CObject* (*create)()) : m_factory(create)
{
    RuntimeMap::AddRuntimeClass(name, &m_factory);
}

} // namespace Halcyne

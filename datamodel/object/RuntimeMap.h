// RuntimeMap: creates data-model objects from their plain class names ("TreeNode", "Atom3d")
// through one factory per class. Names compare exactly, byte by byte. Factories are static
// objects of their classes' source files; the map does not own them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CObject;

namespace Halcyne {

class AbstractFactory {
public:
    virtual ~AbstractFactory() = default;
    // A new object of the factory's class, owned by the caller.
    virtual std::unique_ptr<CObject> CreateObject() const = 0;
};

// The factory of a registered class: calls the class's static creation function.
class ClassFactory : public AbstractFactory {
public:
    explicit ClassFactory(CObject* (*create)()) : m_create(create) {}
    std::unique_ptr<CObject> CreateObject() const override;

private:
    CObject* (*m_create)();
};

class RuntimeMap {
public:
    RuntimeMap(const RuntimeMap&) = delete;
    RuntimeMap& operator=(const RuntimeMap&) = delete;
    ~RuntimeMap() = default;

    // The process-wide instance, created on first call.
    static RuntimeMap* GetRuntimeMap();
    // Records the factory under the name, replacing an earlier one; a null factory is ignored.
    static void AddRuntimeClass(const std::string& name, const AbstractFactory* factory);
    // A new object made by the factory recorded under exactly that name; null when none is.
    static std::unique_ptr<CObject> CreateObject(const std::string& name);
    // The factory recorded under exactly that name, or null.
    static const AbstractFactory* FindFactory(const std::string& name);
    // Changes whenever a factory is recorded: a factory found before stands while it stays.
    static uint64_t GetVersion();

private:
    RuntimeMap() = default;
    std::map<std::string, const AbstractFactory*, std::less<>> m_factories;
};

// A static of each class's source file: owns the class's factory and registers it.
class FactoryRegistration {
public:
    FactoryRegistration(const char* name, CObject* (*create)());
    FactoryRegistration(const FactoryRegistration&) = delete;
    FactoryRegistration& operator=(const FactoryRegistration&) = delete;

private:
    ClassFactory m_factory;
};

} // namespace Halcyne

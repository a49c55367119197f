// The emulated class registry of self-registration: keys and text values kept with QSettings
// in the user's scope (nothing machine-wide), and CRegistryKey, one open key with the result
// code of its last call. A key path is its names joined by '/', from a root such as
// "HKEY_CLASSES_ROOT"; a key's default value is the value named kDefaultValueName.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QSettings;

// Registry result codes.
enum : long { kErrorSuccess = 0, kErrorFileNotFound = 2, kErrorAccessDenied = 5 };

class ClassRegistry {
public:
    static constexpr const char* kDefaultValueName = "(Default)";

    // The registry of the user's settings (organisation "Quorvane", application "Classes").
    ClassRegistry();
    ~ClassRegistry();
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    bool KeyExists(const std::string& path) const;
    // The value, or nothing when it is missing.
    bool GetValue(const std::string& path, const std::string& name, std::string& text) const;
    long SetValue(const std::string& path, const std::string& name, const std::string& text);
    std::vector<std::string> SubKeys(const std::string& path) const;
    // Removes the key with everything below it.
    long DeleteKey(const std::string& path);

private:
    std::unique_ptr<QSettings> m_settings;
};

class CRegistryKey {
public:
    explicit CRegistryKey(ClassRegistry& registry) : m_registry(registry) {}
    ~CRegistryKey() { Close(); }
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Opens (or creates) parent/subkey.
    bool Create(const std::string& parent, const std::string& subkey);
    // A null name writes the key's default value.
    bool SetValue(const char* name, const std::string& text);
    bool Close();
    long GetResult() const { return m_result; }
    const std::string& GetPath() const { return m_path; }

    // Deletes parent/subkey with all its subkeys; answers the last result code.
    static long DeleteKeyTree(ClassRegistry& registry, const std::string& parent, const std::string& subkey);

private:
    ClassRegistry& m_registry;
    std::string m_path; // empty when closed
    long m_result = kErrorSuccess;
};

// CProfileStore: the module's profile in the user's settings, the stand-in for the registry
// section of a Windows program's profile. Kept with QSettings under an organisation and an
// application name; integers and byte blocks by section and entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSettings;

class CProfileStore {
public:
    CProfileStore(const std::string& organisation, const std::string& application);
    ~CProfileStore();
    CProfileStore(const CProfileStore&) = delete;
    CProfileStore& operator=(const CProfileStore&) = delete;

    // The stored integer, or the default when the entry is missing or holds no integer.
    int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
    // False, with the bytes untouched, when the entry is missing or holds no byte block.
    bool GetProfileBinary(const std::string& section, const std::string& entry, std::vector<uint8_t>& bytes) const;
    bool WriteProfileBinary(const std::string& section, const std::string& entry, const std::vector<uint8_t>& bytes);
    // Writes pending changes to the file.
    void Flush();

private:
    std::unique_ptr<QSettings> m_settings;
};

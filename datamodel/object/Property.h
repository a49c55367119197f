// Property: an object's dictionary of user properties, free-form named values with flags
// (temporary, readable, writable), kept in the order they were added.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CArchive;

namespace Halcyne {

class Base;

class DataStorage {
public:
    enum Type : int32_t {
        Empty = 0,
        Pointer = 1,
        Long = 2,
        LongArray = 3,
        Float = 4,
        FloatArray = 5,
        String = 6,
        ByteArray = 7,
        ObjectId = 8,
    };

    explicit DataStorage(unsigned flags = 2) : m_flags(flags) {}

    Type GetType() const { return m_type; }
    int32_t GetCount() const { return m_count; }
    unsigned GetFlags() const { return m_flags; }
    void SetFlags(unsigned flags) { m_flags = flags; }

    std::string GetAsString() const;
    bool SetFromString(const std::string& text, unsigned flags);
    void Serialize(CArchive& ar);

    Type m_type = Empty;
    int32_t m_count = 0;
    unsigned m_flags;
    int32_t m_long = 0;
    float m_float = 0;
    uint32_t m_word = 0; // pointer bits or object identifier
    std::vector<int32_t> m_longs;
    std::vector<float> m_floats;
    std::vector<uint8_t> m_bytes;
    std::string m_text;
};

class Property {
public:
    enum PropertyStatus { NotConverted = 0, Set = 1, Created = 2 };

    bool HasProperty(const std::string& name) const { return Find(name) != nullptr; }
    bool GetProperty(const std::string& name, int32_t& value) const;
    bool GetProperty(const std::string& name, float& value) const;
    bool GetProperty(const std::string& name, const char*& value) const;
    bool GetProperty(const std::string& name, Base*& value) const;
    bool GetProperty(const std::string& name, int32_t& count, const int32_t*& values) const;
    bool GetProperty(const std::string& name, int32_t& count, const float*& values) const;
    bool GetProperty(const std::string& name, int32_t& count, const uint8_t*& values) const;
    void SetProperty(const std::string& name);
    void SetProperty(const std::string& name, int32_t value, unsigned flags);
    void SetProperty(const std::string& name, float value, unsigned flags);
    void SetProperty(const std::string& name, const char* value, unsigned flags);
    void SetProperty(const std::string& name, const Base* value, unsigned flags);
    void SetProperty(const std::string& name, int32_t count, const int32_t* values, unsigned flags);
    void SetProperty(const std::string& name, int32_t count, const float* values, unsigned flags);
    void SetProperty(const std::string& name, int32_t count, const uint8_t* values, unsigned flags);
    void RemoveProperty(const std::string& name);

    std::string GetPropertyAsString(const std::string& name) const;
    PropertyStatus SetPropertyFromString(const std::string& name, const std::string& text, unsigned flags);
    int GetNumProperties() const { return static_cast<int>(m_entries.size()); }
    std::string GetPropertyName(int index) const;
    bool IsReadable(const std::string& name) const;
    bool IsWritable(const std::string& name) const;
    bool IsTemporary(const std::string& name) const;

    // The number of entries that are not temporary, then each one's name and value.
    void Serialize(CArchive& ar);

private:
    const DataStorage* Find(const std::string& name) const;
    DataStorage& Put(const std::string& name, unsigned flags);

    std::vector<std::pair<std::string, DataStorage>> m_entries;
};

} // namespace Halcyne

// Property: an object's dictionary of user properties: typed values under names that match
// exactly, case included, kept in the order they were first added. Its archive form is the
// number of entries that are not temporary, then each one's name and value.
#pragma once

#include "datamodel/object/DataStorage.h"
#include "platform/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Halcyne {

class Base;

class Property : public CObject {
    DECLARE_SERIAL(Property)

public:
    enum PropertyStatus {
        NotConverted = 0, // the property exists but the text is not of its type
        Set = 1,          // the existing property was set
        Created = 2,      // the property was created as a string
    };

    Property();
    Property(const Property& other);
    Property& operator=(const Property& other);
    ~Property() override;

    // Each stores a new value under the name, replacing any value it had.
    void SetProperty(const std::string& name); // an empty value
    void SetProperty(const std::string& name, int32_t value, unsigned flags = DataStorage::Readable);
    void SetProperty(const std::string& name, float value, unsigned flags = DataStorage::Readable);
    void SetProperty(const std::string& name, void* pointer, unsigned flags);
    void SetProperty(const std::string& name, int32_t count, const int32_t* values, unsigned flags);
    void SetProperty(const std::string& name, int32_t count, const float* values, unsigned flags);
    void SetProperty(const std::string& name, int32_t count, const uint8_t* values, unsigned flags);
    void SetProperty(const std::string& name, const char* text, unsigned flags);
    void SetProperty(const std::string& name, const Base* object, unsigned flags);

    // False when the name is absent or its value has another type.
    bool GetProperty(const std::string& name, int32_t& value) const;
    bool GetProperty(const std::string& name, int32_t& count, const int32_t*& values) const;
    bool GetProperty(const std::string& name, float& value) const;
    bool GetProperty(const std::string& name, int32_t& count, const float*& values) const;
    bool GetProperty(const std::string& name, void*& pointer) const;
    bool GetProperty(const std::string& name, const char*& text) const;
    bool GetProperty(const std::string& name, int32_t& count, const uint8_t*& bytes) const;
    bool GetProperty(const std::string& name, Base*& object) const;

    bool HasProperty(const std::string& name) const;
    void RemoveProperty(const std::string& name);

    // The value as text; empty when the name is absent.
    std::string GetPropertyAsString(const std::string& name) const;
    std::string GetPropertyAsString(const std::string& name, int32_t width, int32_t precision) const;
    // An absent name is added as a string with the text and flags.
    PropertyStatus SetPropertyFromString(const std::string& name, const std::string& text, unsigned flags);

    int GetNumProperties() const;
    // The name at that position of the order of addition; empty out of range.
    std::string GetPropertyName(int index) const;
    // The value at that position; null out of range.
    const DataStorage* GetPropertyValue(int index) const;

    // Flags of an existing value; absent names are ignored, or answer false.
    void SetTemporary(const std::string& name, bool on);
    void SetReadable(const std::string& name, bool on);
    void SetWritable(const std::string& name, bool on);
    bool IsTemporary(const std::string& name) const;
    bool IsReadable(const std::string& name) const;
    bool IsWritable(const std::string& name) const;
    int GetNumTemporaries() const;

    // Reading replaces the whole dictionary, and only when the whole of it was read.
    void Serialize(CArchive& ar) override;
    // The loading half of Serialize after its count has been read (none or less: empty).
    void LoadEntries(CArchive& ar, int32_t count);

    // Object values read from a stream that still name objects by stream identifier, and
    // their resolution to the identifiers of the objects read for them (DataStorage).
    bool NamesStreamObjects() const;
    void ResolveStreamObjects(const std::function<uint32_t(uint32_t)>& resolve);
    // Makes each object value name what map answers for its object's identifier (0: keep).
    void RemapObjectValues(const std::function<uint32_t(uint32_t)>& map);
    bool HasObjectValues() const;

protected:
    DataStorage* Lookup(const std::string& name) const;
    void Add(const std::string& name, std::unique_ptr<DataStorage> value);

private:
    struct Entry {
        const std::string* name; // interned
        DataStorage value;
    };
    struct Index;

    DataStorage* Find(const std::string* name) const;
    void Put(const std::string* name, DataStorage&& value);
    void Remove(const std::string* name);
    void Reindex();

    // In the order of addition. Most dictionaries hold a value or two and are searched in
    // place; an index by name is kept only for large ones.
    std::vector<Entry> m_entries;
    std::unique_ptr<Index> m_index;
};

} // namespace Halcyne

// User-property dictionaries.
#include "datamodel/object/Property.h"

#include "core/UniqueString.h"
#include "platform/Archive.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace Halcyne {

IMPLEMENT_SERIAL(Property, CObject, 10u | VERSIONABLE_SCHEMA)

// Entries in the order of addition, found by the interned name's address.
struct Property::Map {
    std::vector<std::pair<const std::string*, std::unique_ptr<DataStorage>>> entries;
    std::unordered_map<const std::string*, std::size_t> index;

    DataStorage* Find(const std::string* key) const
    {
        const auto it = index.find(key);
        return it != index.end() ? entries[it->second].second.get() : nullptr;
    }
    void Put(const std::string* key, std::unique_ptr<DataStorage> value)
    {
        if (const auto it = index.find(key); it != index.end()) {
            entries[it->second].second = std::move(value);
            return;
        }
        index.emplace(key, entries.size());
        entries.emplace_back(key, std::move(value));
    }
    void Remove(const std::string* key)
    {
        const auto it = index.find(key);
        if (it == index.end())
            return;
        const std::size_t at = it->second;
        index.erase(it);
        entries.erase(entries.begin() + static_cast<long>(at));
        for (std::size_t i = at; i < entries.size(); ++i)
            index[entries[i].first] = i;
    }
};

Property::Property() = default;

Property::Property(const Property& other) : CObject(other)
{
    *this = other;
}

Property& Property::operator=(const Property& other)
{
    if (this == &other)
        return *this;
    std::unique_ptr<Map> copy;
    if (other.m_map) {
        copy = std::make_unique<Map>();
        for (const auto& [key, value] : other.m_map->entries)
            copy->Put(key, std::make_unique<DataStorage>(*value));
    }
    m_map = std::move(copy);
    return *this;
}

Property::~Property() = default;

DataStorage* Property::Lookup(const std::string& name) const
{
    return m_map ? m_map->Find(UniqueString(name).StringPtr()) : nullptr;
}

void Property::Add(const std::string& name, std::unique_ptr<DataStorage> value)
{
    if (!m_map)
        m_map = std::make_unique<Map>();
    m_map->Put(UniqueString(name).StringPtr(), std::move(value));
}

void Property::SetProperty(const std::string& name)
{
    Add(name, std::make_unique<DataStorage>());
}

void Property::SetProperty(const std::string& name, int32_t value, unsigned flags)
{
    Add(name, std::make_unique<DataStorage>(value, flags));
}

void Property::SetProperty(const std::string& name, float value, unsigned flags)
{
    Add(name, std::make_unique<DataStorage>(value, flags));
}

void Property::SetProperty(const std::string& name, void* pointer, unsigned flags)
{
    Add(name, std::make_unique<DataStorage>(pointer, flags));
}

void Property::SetProperty(const std::string& name, int32_t count, const int32_t* values, unsigned flags)
{
    Add(name, std::make_unique<DataStorage>(count, values, flags));
}

void Property::SetProperty(const std::string& name, int32_t count, const float* values, unsigned flags)
{
    Add(name, std::make_unique<DataStorage>(count, values, flags));
}

void Property::SetProperty(const std::string& name, int32_t count, const uint8_t* values, unsigned flags)
{
    Add(name, std::make_unique<DataStorage>(count, values, flags));
}

void Property::SetProperty(const std::string& name, const char* text, unsigned flags)
{
    Add(name, std::make_unique<DataStorage>(text, flags));
}

void Property::SetProperty(const std::string& name, const Base* object, unsigned flags)
{
    Add(name, std::make_unique<DataStorage>(object, flags));
}

bool Property::GetProperty(const std::string& name, int32_t& value) const
{
    const DataStorage* v = Lookup(name);
    return v != nullptr && v->Get(value);
}

bool Property::GetProperty(const std::string& name, int32_t& count, const int32_t*& values) const
{
    const DataStorage* v = Lookup(name);
    return v != nullptr && v->Get(count, values);
}

bool Property::GetProperty(const std::string& name, float& value) const
{
    const DataStorage* v = Lookup(name);
    return v != nullptr && v->Get(value);
}

bool Property::GetProperty(const std::string& name, int32_t& count, const float*& values) const
{
    const DataStorage* v = Lookup(name);
    return v != nullptr && v->Get(count, values);
}

bool Property::GetProperty(const std::string& name, void*& pointer) const
{
    const DataStorage* v = Lookup(name);
    return v != nullptr && v->Get(pointer);
}

bool Property::GetProperty(const std::string& name, const char*& text) const
{
    const DataStorage* v = Lookup(name);
    return v != nullptr && v->Get(text);
}

bool Property::GetProperty(const std::string& name, int32_t& count, const uint8_t*& bytes) const
{
    const DataStorage* v = Lookup(name);
    return v != nullptr && v->Get(count, bytes);
}

bool Property::GetProperty(const std::string& name, Base*& object) const
{
    const DataStorage* v = Lookup(name);
    return v != nullptr && v->Get(object);
}

bool Property::HasProperty(const std::string& name) const
{
    return Lookup(name) != nullptr;
}

void Property::RemoveProperty(const std::string& name)
{
    if (m_map)
        m_map->Remove(UniqueString(name).StringPtr());
}

std::string Property::GetPropertyAsString(const std::string& name) const
{
    const DataStorage* v = Lookup(name);
    return v != nullptr ? v->GetAsString() : std::string();
}

std::string Property::GetPropertyAsString(const std::string& name, int32_t width, int32_t precision) const
{
    const DataStorage* v = Lookup(name);
    return v != nullptr ? v->GetAsString(width, precision) : std::string();
}

Property::PropertyStatus Property::SetPropertyFromString(const std::string& name, const std::string& text,
                                                         unsigned flags)
{
    DataStorage* v = Lookup(name);
    if (v == nullptr) {
        Add(name, std::make_unique<DataStorage>(text.c_str(), flags));
        return Created;
    }
    return v->SetFromString(text, flags) ? Set : NotConverted;
}

int Property::GetNumProperties() const
{
    return m_map ? static_cast<int>(m_map->entries.size()) : 0;
}

std::string Property::GetPropertyName(int index) const
{
    if (index < 0 || index >= GetNumProperties())
        return {};
    return *m_map->entries[static_cast<std::size_t>(index)].first;
}

void Property::SetTemporary(const std::string& name, bool on)
{
    if (DataStorage* v = Lookup(name))
        v->SetTemporary(on);
}

void Property::SetReadable(const std::string& name, bool on)
{
    if (DataStorage* v = Lookup(name))
        v->SetReadable(on);
}

void Property::SetWritable(const std::string& name, bool on)
{
    if (DataStorage* v = Lookup(name))
        v->SetWritable(on);
}

bool Property::IsTemporary(const std::string& name) const
{
    const DataStorage* v = Lookup(name);
    return v != nullptr && v->IsTemporary();
}

bool Property::IsReadable(const std::string& name) const
{
    const DataStorage* v = Lookup(name);
    return v != nullptr && v->IsReadable();
}

bool Property::IsWritable(const std::string& name) const
{
    const DataStorage* v = Lookup(name);
    return v != nullptr && v->IsWritable();
}

int Property::GetNumTemporaries() const
{
    int n = 0;
    if (m_map) {
        for (const auto& entry : m_map->entries)
            n += entry.second->IsTemporary() ? 1 : 0;
    }
    return n;
}

void Property::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(GetNumProperties() - GetNumTemporaries());
        if (m_map) {
            for (const auto& [key, value] : m_map->entries) {
                if (value->IsTemporary())
                    continue;
                ar << *key;
                value->Serialize(ar);
            }
        }
        return;
    }
    int32_t count = 0;
    ar >> count;
    LoadEntries(ar, count);
}

void Property::LoadEntries(CArchive& ar, int32_t count)
{
    std::unique_ptr<Map> loaded;
    if (count > 0) {
        // An entry takes at least a name length, type, count and flags: 10 bytes.
        ar.RequireBytes(static_cast<uint64_t>(count) * 10);
        loaded = std::make_unique<Map>();
        for (int32_t i = 0; i < count; ++i) {
            std::string name;
            ar >> name;
            auto value = std::make_unique<DataStorage>();
            value->Serialize(ar);
            loaded->Put(UniqueString(name).StringPtr(), std::move(value));
        }
    }
    m_map = std::move(loaded);
}

} // namespace Halcyne

// User-property dictionaries.
#include "datamodel/object/Property.h"

#include "core/UniqueString.h"
#include "platform/Archive.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Halcyne {

// Stores typed values in a vector in order of addition, each under an interned name, so names are
// compared by address. The public calls turn their text into that address and go through the
// private find, put and remove steps, which alone keep the optional index in step with the vector.
// Names are unique because additions go through the put step, which looks for the name first.
// Loading builds a separate dictionary and then takes over its contents.
IMPLEMENT_SERIAL(Property, CObject, 10u | VERSIONABLE_SCHEMA)

namespace {

// Dictionaries larger than this are searched through an index.
constexpr std::size_t kIndexedSize = 8;

} // namespace

// Maps interned name addresses to positions in m_entries. Positions stay right when the vector
// moves its storage as it grows, but not when an entry is erased from the middle.
struct Property::Index {
    std::unordered_map<const std::string*, std::size_t> positions;
};

// Matches by address, which is enough because names are interned. The result points into
// m_entries, so adding or removing an entry can invalidate it; the const_cast lets the setters
// change a value found through this const search.
DataStorage* Property::Find(const std::string* name) const
{
    if (m_index != nullptr) {
        const auto it = m_index->positions.find(name);
        return it != m_index->positions.end() ? const_cast<DataStorage*>(&m_entries[it->second].value) : nullptr;
    }
    for (const Entry& entry : m_entries) {
        if (entry.name == name)
            return const_cast<DataStorage*>(&entry.value);
    }
    return nullptr;
}

// An existing name keeps its position and has its whole value replaced, type and flags included.
// The name must be interned and outlive the entry, since just its address is kept.
void Property::Put(const std::string* name, DataStorage&& value)
{
    if (DataStorage* existing = Find(name)) {
        *existing = std::move(value);
        return;
    }
    m_entries.push_back(Entry{name, std::move(value)});
    // With eight entries there is no index. The ninth makes the size 9, above kIndexedSize, and
    // Reindex covers all nine; the tenth is then added alone, at position 9.
    if (m_index != nullptr)
        m_index->positions.emplace(name, m_entries.size() - 1);
    else if (m_entries.size() > kIndexedSize)
        Reindex();
}

void Property::Remove(const std::string* name)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name == name) {
            m_entries.erase(m_entries.begin() + static_cast<long>(i));
            // Each entry after the erased one has moved down by one, so the stored positions must
            // be rebuilt. Going from nine entries to eight drops the index instead.
            if (m_index != nullptr)
                Reindex();
            // Names are unique, so there is no second match to look for.
            break;
        }
    }
    // Assigning a new vector gives back the storage, which erasing the last entry would keep.
    if (m_entries.empty())
        m_entries = std::vector<Entry>();
}

// Rebuilds the index from m_entries, or drops it when a plain scan will do.
void Property::Reindex()
{
    if (m_entries.size() <= kIndexedSize) {
        m_index.reset();
        return;
    }
    if (m_index == nullptr)
        m_index = std::make_unique<Index>();
    // emplace leaves a key that is already present as it was, so old positions must go first.
    m_index->positions.clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_index->positions.emplace(m_entries[i].name, i);
}

Property::Property() = default;

Property::Property(const Property& other) : CObject(other)
{
    *this = other;
}

// Values are copied into a local vector first, so an exception while copying leaves this
// dictionary as it was. Name addresses are shared, being interned, and the index is rebuilt rather
// than copied.
Property& Property::operator=(const Property& other)
{
    if (this == &other)
        return *this;
    std::vector<Entry> copy;
    copy.reserve(other.m_entries.size());
    for (const Entry& entry : other.m_entries)
        copy.push_back(Entry{entry.name, DataStorage(entry.value)});
    m_entries = std::move(copy);
    Reindex();
    return *this;
}

// Defined here because destroying m_index needs the complete Index, which the header just
// declares.
Property::~Property() = default;

// An empty dictionary answers null without interning the name.
DataStorage* Property::Lookup(const std::string& name) const
{
    return m_entries.empty() ? nullptr : Find(UniqueString(name).StringPtr());
}

// Moves the value out of its holder, which is destroyed on return; a null value changes nothing.
void Property::Add(const std::string& name, std::unique_ptr<DataStorage> value)
{
    if (value != nullptr)
        Put(UniqueString(name).StringPtr(), std::move(*value));
}

// The name then exists with a default DataStorage, so HasProperty answers true for it.
void Property::SetProperty(const std::string& name)
{
    Put(UniqueString(name).StringPtr(), DataStorage());
}

void Property::SetProperty(const std::string& name, int32_t value, unsigned flags)
{
    Put(UniqueString(name).StringPtr(), DataStorage(value, flags));
}

void Property::SetProperty(const std::string& name, float value, unsigned flags)
{
    Put(UniqueString(name).StringPtr(), DataStorage(value, flags));
}

void Property::SetProperty(const std::string& name, void* pointer, unsigned flags)
{
    Put(UniqueString(name).StringPtr(), DataStorage(pointer, flags));
}

void Property::SetProperty(const std::string& name, int32_t count, const int32_t* values, unsigned flags)
{
    Put(UniqueString(name).StringPtr(), DataStorage(count, values, flags));
}

void Property::SetProperty(const std::string& name, int32_t count, const float* values, unsigned flags)
{
    Put(UniqueString(name).StringPtr(), DataStorage(count, values, flags));
}

void Property::SetProperty(const std::string& name, int32_t count, const uint8_t* values, unsigned flags)
{
    Put(UniqueString(name).StringPtr(), DataStorage(count, values, flags));
}

void Property::SetProperty(const std::string& name, const char* text, unsigned flags)
{
    Put(UniqueString(name).StringPtr(), DataStorage(text, flags));
}

void Property::SetProperty(const std::string& name, const Base* object, unsigned flags)
{
    Put(UniqueString(name).StringPtr(), DataStorage(object, flags));
}

// An absent name leaves the output untouched; whether the stored type fits is decided by
// DataStorage::Get.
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
    if (!m_entries.empty())
        Remove(UniqueString(name).StringPtr());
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

// An existing value is converted in place by SetFromString, not replaced through Put.
Property::PropertyStatus Property::SetPropertyFromString(const std::string& name, const std::string& text,
                                                         unsigned flags)
{
    DataStorage* v = Lookup(name);
    if (v == nullptr) {
        Put(UniqueString(name).StringPtr(), DataStorage(text.c_str(), flags));
        return Created;
    }
    return v->SetFromString(text, flags) ? Set : NotConverted;
}

int Property::GetNumProperties() const
{
    return static_cast<int>(m_entries.size());
}

std::string Property::GetPropertyName(int index) const
{
    if (index < 0 || index >= GetNumProperties())
        return {};
    return *m_entries[static_cast<std::size_t>(index)].name;
}

// Positions after a removed entry shift down by one, and the pointer holds until entries are added
// or removed.
const DataStorage* Property::GetPropertyValue(int index) const
{
    if (index < 0 || index >= GetNumProperties())
        return nullptr;
    return &m_entries[static_cast<std::size_t>(index)].value;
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
    for (const Entry& entry : m_entries)
        n += entry.value.IsTemporary() ? 1 : 0;
    return n;
}

void Property::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The count must match the entries written below, because loading reads exactly that many:
        // five entries with two temporary give 3.
        ar << static_cast<int32_t>(GetNumProperties() - GetNumTemporaries());
        for (Entry& entry : m_entries) {
            if (entry.value.IsTemporary())
                continue;
            ar << *entry.name;
            entry.value.Serialize(ar);
        }
        return;
    }
    int32_t count = 0;
    ar >> count;
    LoadEntries(ar, count);
}

void Property::LoadEntries(CArchive& ar, int32_t count)
{
    // Filled apart from this dictionary, so an exception part way leaves the old contents
    // standing.
    Property loaded;
    if (count > 0) {
        // An entry takes at least a name length, type, count and flags: 10 bytes.
        ar.RequireBytes(static_cast<uint64_t>(count) * 10);
        // A name that occurs twice keeps its first position and takes the later value, so fewer
        // than count entries may result.
        for (int32_t i = 0; i < count; ++i) {
            std::string name;
            ar >> name;
            DataStorage value;
            value.Serialize(ar);
            loaded.Put(UniqueString(name).StringPtr(), std::move(value));
        }
    }
    // The index holds positions, not addresses, so it stays valid beside the moved vector. A small
    // or empty load brings a null index, which replaces any old one.
    m_entries = std::move(loaded.m_entries);
    m_index = std::move(loaded.m_index);
}

bool Property::NamesStreamObjects() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const Entry& entry) { return entry.value.NamesStreamObject(); });
}

void Property::ResolveStreamObjects(const std::function<uint32_t(uint32_t)>& resolve)
{
    for (Entry& entry : m_entries)
        entry.value.ResolveStreamObject(resolve);
}

bool Property::HasObjectValues() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const Entry& entry) { return entry.value.GetType() == DataStorage::ObjectValue; });
}

void Property::RemapObjectValues(const std::function<uint32_t(uint32_t)>& map)
{
    for (Entry& entry : m_entries) {
        // Zero means there is no object to map, so map is not asked.
        const uint32_t oid = entry.value.GetObjectIdentifier();
        if (oid == 0)
            continue;
        if (const uint32_t counterpart = map(oid); counterpart != 0)
            entry.value.SetObjectIdentifier(counterpart);
    }
}

} // namespace Halcyne

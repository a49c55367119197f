// User properties.
#include "datamodel/object/Property.h"

#include "datamodel/object/Base.h"
#include "datamodel/object/TextNumbers.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/NumberText.h"

namespace Halcyne {

std::string DataStorage::GetAsString() const
{
    switch (m_type) {
    case Long:
        return FormatText("%d", m_long);
    case Float:
        return FormatText("%f", static_cast<double>(m_float));
    case String:
        return m_text;
    default:
        return {};
    }
}

bool DataStorage::SetFromString(const std::string& text, unsigned flags)
{
    m_flags = flags;
    switch (m_type) {
    case String:
        m_text = text;
        m_count = static_cast<int32_t>(text.size()) + 1;
        return true;
    case Float: {
        double v = 0;
        if (!ReadLeadingDoubles(text, &v, 1))
            return false;
        m_float = static_cast<float>(v);
        return true;
    }
    case Long: {
        int v = 0;
        if (!ReadLeadingInt(text, v))
            return false;
        m_long = v;
        return true;
    }
    default:
        return false;
    }
}

void DataStorage::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(m_type) << m_count << static_cast<uint8_t>(m_flags);
        switch (m_type) {
        case Long:
            ar << m_long;
            break;
        case Float:
            ar << m_float;
            break;
        case Pointer:
        case ObjectId:
            ar << m_word;
            break;
        case LongArray:
            for (int32_t v : m_longs)
                ar << v;
            break;
        case FloatArray:
            for (float v : m_floats)
                ar << v;
            break;
        case String:
            if (m_count > 0) {
                ar.WriteString(m_text);
                ar << uint8_t(0);
            }
            break;
        case ByteArray:
            if (!m_bytes.empty())
                ar.Write(m_bytes.data(), static_cast<unsigned>(m_bytes.size()));
            break;
        default:
            break;
        }
        return;
    }
    int32_t type = 0;
    uint8_t flags = 0;
    ar >> type >> m_count >> flags;
    m_flags = flags;
    if (type < Empty || type > ObjectId || m_count < 0)
        throw CArchiveException(CArchiveException::generic, ar.m_strFileName);
    m_type = static_cast<Type>(type);
    switch (m_type) {
    case Long:
        ar >> m_long;
        break;
    case Float:
        ar >> m_float;
        break;
    case Pointer:
    case ObjectId:
        ar >> m_word;
        break;
    case LongArray:
        ar.RequireBytes(uint64_t(m_count) * 4);
        m_longs.resize(static_cast<std::size_t>(m_count));
        for (int32_t& v : m_longs)
            ar >> v;
        break;
    case FloatArray:
        ar.RequireBytes(uint64_t(m_count) * 4);
        m_floats.resize(static_cast<std::size_t>(m_count));
        for (float& v : m_floats)
            ar >> v;
        break;
    case String: {
        ar.RequireBytes(uint64_t(m_count));
        std::string block(static_cast<std::size_t>(m_count), '\0');
        ar.ReadExact(block.data(), block.size());
        m_text = block.substr(0, block.find('\0'));
        break;
    }
    case ByteArray:
        ar.RequireBytes(uint64_t(m_count));
        m_bytes.resize(static_cast<std::size_t>(m_count));
        ar.ReadExact(m_bytes.data(), m_bytes.size());
        break;
    default:
        break;
    }
}

const DataStorage* Property::Find(const std::string& name) const
{
    for (const auto& [key, value] : m_entries) {
        if (key == name)
            return &value;
    }
    return nullptr;
}

DataStorage& Property::Put(const std::string& name, unsigned flags)
{
    for (auto& [key, value] : m_entries) {
        if (key == name)
            return value = DataStorage(flags);
    }
    return m_entries.emplace_back(name, DataStorage(flags)).second;
}

bool Property::GetProperty(const std::string& name, int32_t& value) const
{
    const DataStorage* s = Find(name);
    if (s == nullptr || s->m_type != DataStorage::Long)
        return false;
    value = s->m_long;
    return true;
}

bool Property::GetProperty(const std::string& name, float& value) const
{
    const DataStorage* s = Find(name);
    if (s == nullptr || s->m_type != DataStorage::Float)
        return false;
    value = s->m_float;
    return true;
}

bool Property::GetProperty(const std::string& name, const char*& value) const
{
    const DataStorage* s = Find(name);
    if (s == nullptr || s->m_type != DataStorage::String)
        return false;
    value = s->m_text.c_str();
    return true;
}

bool Property::GetProperty(const std::string& name, Base*& value) const
{
    const DataStorage* s = Find(name);
    if (s == nullptr || s->m_type != DataStorage::ObjectId)
        return false;
    value = Base::GetObject(s->m_word);
    return true;
}

bool Property::GetProperty(const std::string& name, int32_t& count, const int32_t*& values) const
{
    const DataStorage* s = Find(name);
    if (s == nullptr || s->m_type != DataStorage::LongArray)
        return false;
    count = s->m_count;
    values = s->m_longs.data();
    return true;
}

bool Property::GetProperty(const std::string& name, int32_t& count, const float*& values) const
{
    const DataStorage* s = Find(name);
    if (s == nullptr || s->m_type != DataStorage::FloatArray)
        return false;
    count = s->m_count;
    values = s->m_floats.data();
    return true;
}

bool Property::GetProperty(const std::string& name, int32_t& count, const uint8_t*& values) const
{
    const DataStorage* s = Find(name);
    if (s == nullptr || s->m_type != DataStorage::ByteArray)
        return false;
    count = s->m_count;
    values = s->m_bytes.data();
    return true;
}

void Property::SetProperty(const std::string& name)
{
    Put(name, 2);
}

void Property::SetProperty(const std::string& name, int32_t value, unsigned flags)
{
    DataStorage& s = Put(name, flags);
    s.m_type = DataStorage::Long;
    s.m_count = 1;
    s.m_long = value;
}

void Property::SetProperty(const std::string& name, float value, unsigned flags)
{
    DataStorage& s = Put(name, flags);
    s.m_type = DataStorage::Float;
    s.m_count = 1;
    s.m_float = value;
}

void Property::SetProperty(const std::string& name, const char* value, unsigned flags)
{
    DataStorage& s = Put(name, flags);
    s.m_type = DataStorage::String;
    if (value != nullptr) {
        s.m_text = value;
        s.m_count = static_cast<int32_t>(s.m_text.size()) + 1;
    }
}

void Property::SetProperty(const std::string& name, const Base* value, unsigned flags)
{
    DataStorage& s = Put(name, flags);
    s.m_type = DataStorage::ObjectId;
    s.m_count = 1;
    s.m_word = value != nullptr ? value->GetOID() : 0;
}

void Property::SetProperty(const std::string& name, int32_t count, const int32_t* values, unsigned flags)
{
    DataStorage& s = Put(name, flags);
    s.m_type = DataStorage::LongArray;
    if (values != nullptr && count > 0) {
        s.m_count = count;
        s.m_longs.assign(values, values + count);
    }
}

void Property::SetProperty(const std::string& name, int32_t count, const float* values, unsigned flags)
{
    DataStorage& s = Put(name, flags);
    s.m_type = DataStorage::FloatArray;
    if (values != nullptr && count > 0) {
        s.m_count = count;
        s.m_floats.assign(values, values + count);
    }
}

void Property::SetProperty(const std::string& name, int32_t count, const uint8_t* values, unsigned flags)
{
    DataStorage& s = Put(name, flags);
    s.m_type = DataStorage::ByteArray;
    if (values != nullptr && count > 0) {
        s.m_count = count;
        s.m_bytes.assign(values, values + count);
    }
}

void Property::RemoveProperty(const std::string& name)
{
    std::erase_if(m_entries, [&](const auto& entry) { return entry.first == name; });
}

std::string Property::GetPropertyAsString(const std::string& name) const
{
    const DataStorage* s = Find(name);
    return s != nullptr ? s->GetAsString() : std::string();
}

Property::PropertyStatus Property::SetPropertyFromString(const std::string& name, const std::string& text,
                                                         unsigned flags)
{
    for (auto& [key, value] : m_entries) {
        if (key == name)
            return value.SetFromString(text, flags) ? Set : NotConverted;
    }
    SetProperty(name, text.c_str(), flags);
    return Created;
}

std::string Property::GetPropertyName(int index) const
{
    if (index < 0 || index >= GetNumProperties())
        return {};
    return m_entries[static_cast<std::size_t>(index)].first;
}

bool Property::IsReadable(const std::string& name) const
{
    const DataStorage* s = Find(name);
    return s != nullptr && (s->m_flags & 2) != 0;
}

bool Property::IsWritable(const std::string& name) const
{
    const DataStorage* s = Find(name);
    return s != nullptr && (s->m_flags & 4) != 0;
}

bool Property::IsTemporary(const std::string& name) const
{
    const DataStorage* s = Find(name);
    return s != nullptr && (s->m_flags & 1) != 0;
}

void Property::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        int32_t kept = 0;
        for (const auto& entry : m_entries)
            kept += (entry.second.m_flags & 1) == 0 ? 1 : 0;
        ar << kept;
        for (auto& [key, value] : m_entries) {
            if ((value.m_flags & 1) != 0)
                continue;
            ar << key;
            value.Serialize(ar);
        }
        return;
    }
    int32_t count = 0;
    ar >> count;
    m_entries.clear();
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        ar >> name;
        DataStorage value;
        value.Serialize(ar);
        m_entries.emplace_back(std::move(name), std::move(value));
    }
}

} // namespace Halcyne

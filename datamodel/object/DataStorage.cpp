// Typed values of user properties.
#include "datamodel/object/DataStorage.h"

#include "datamodel/object/Base.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/NumberText.h"

#include <cfloat>
#include <cstring>
#include <limits>

namespace Halcyne {

namespace {

const char kEmptyText[] = "";

// The part of the text a stream extraction of a number reads: blanks, a sign, digits, a point
// and digits, and an exponent when digits follow it. Empty when there are no digits.
std::string_view NumberPrefix(std::string_view text, bool fraction)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    const std::size_t start = i;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (fraction && i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return {};
    if (fraction && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            i = j;
            digits();
        }
    }
    return text.substr(start, i - start);
}

bool ReadLongFromFront(std::string_view text, int32_t& value)
{
    const std::string_view number = NumberPrefix(text, false);
    long parsed = 0;
    bool overflow = false;
    if (number.empty() || ParseLong(number, parsed, 10, &overflow) != number.size() || overflow ||
        parsed < std::numeric_limits<int32_t>::min() || parsed > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

bool ReadFloatFromFront(std::string_view text, float& value)
{
    const std::string_view number = NumberPrefix(text, true);
    double parsed = 0;
    if (number.empty() || ParseDouble(number, parsed) != number.size() || !(parsed >= -FLT_MAX && parsed <= FLT_MAX))
        return false;
    value = static_cast<float>(parsed);
    return true;
}

constexpr int64_t ElementSize(DataStorage::Type type)
{
    switch (type) {
    case DataStorage::LongArray:
    case DataStorage::FloatArray: return 4;
    case DataStorage::String:
    case DataStorage::ByteArray: return 1;
    default: return 0;
    }
}

} // namespace

DataStorage::DataStorage() = default;

DataStorage::DataStorage(int32_t value, unsigned flags) : m_count(1), m_type(Long), m_flags(flags), m_long(value) {}

DataStorage::DataStorage(float value, unsigned flags) : m_count(1), m_type(Float), m_flags(flags), m_float(value) {}

DataStorage::DataStorage(void* pointer, unsigned flags) : m_count(1), m_type(Pointer), m_flags(flags), m_pointer(pointer)
{
}

DataStorage::DataStorage(int32_t count, const int32_t* values, unsigned flags) : m_type(LongArray), m_flags(flags)
{
    if (count > 0 && values != nullptr) {
        m_count = count;
        SetBlock(values, static_cast<std::size_t>(count) * 4);
    }
}

DataStorage::DataStorage(int32_t count, const float* values, unsigned flags) : m_type(FloatArray), m_flags(flags)
{
    if (count > 0 && values != nullptr) {
        m_count = count;
        SetBlock(values, static_cast<std::size_t>(count) * 4);
    }
}

DataStorage::DataStorage(int32_t count, const uint8_t* values, unsigned flags) : m_type(ByteArray), m_flags(flags)
{
    if (count > 0 && values != nullptr) {
        m_count = count;
        SetBlock(values, static_cast<std::size_t>(count));
    }
}

DataStorage::DataStorage(const char* text, unsigned flags) : m_type(String), m_flags(flags)
{
    if (text != nullptr) {
        const std::size_t n = std::strlen(text) + 1;
        m_count = static_cast<int32_t>(n);
        SetBlock(text, n);
    }
}

DataStorage::DataStorage(const Base* object, unsigned flags)
    : m_count(1), m_type(ObjectValue), m_flags(flags), m_oid(object != nullptr ? object->GetOID() : 0)
{
}

DataStorage::DataStorage(const DataStorage& other) : m_flags(other.m_flags)
{
    CopyData(other);
}

DataStorage& DataStorage::operator=(const DataStorage& other)
{
    if (this != &other) {
        m_flags = other.m_flags;
        CopyData(other);
    }
    return *this;
}

DataStorage::~DataStorage() = default;

void DataStorage::SetBlock(const void* data, std::size_t bytes)
{
    const auto* in = static_cast<const uint8_t*>(data);
    m_block.assign(in, in + bytes);
}

void DataStorage::DeleteData()
{
    m_block.clear();
    m_block.shrink_to_fit();
    m_ownedObject.reset();
}

void DataStorage::CopyData(const DataStorage& other)
{
    if (&other == this)
        return;
    DeleteData();
    m_type = other.m_type;
    m_count = other.m_count;
    m_long = other.m_long;
    m_float = other.m_float;
    m_pointer = other.m_pointer;
    m_storedPointer = other.m_storedPointer;
    m_pointerFromArchive = other.m_pointerFromArchive;
    m_oid = other.m_oid; // the copy refers to the object; only the original owns one it read
    m_block = other.m_block;
}

int64_t DataStorage::GetSize() const
{
    switch (m_type) {
    case Pointer:
    case Long:
    case Float:
    case ObjectValue: return 4;
    case LongArray:
    case FloatArray:
    case String:
    case ByteArray: return m_count > 0 ? int64_t{m_count} * ElementSize(m_type) : 0;
    default: return 0;
    }
}

bool DataStorage::Get(int32_t& value) const
{
    if (m_type != Long)
        return false;
    value = m_long;
    return true;
}

bool DataStorage::Get(int32_t& count, const int32_t*& values) const
{
    if (m_type != LongArray)
        return false;
    count = m_count;
    values = m_block.empty() ? nullptr : reinterpret_cast<const int32_t*>(m_block.data());
    return true;
}

bool DataStorage::Get(float& value) const
{
    if (m_type != Float)
        return false;
    value = m_float;
    return true;
}

bool DataStorage::Get(int32_t& count, const float*& values) const
{
    if (m_type != FloatArray)
        return false;
    count = m_count;
    values = m_block.empty() ? nullptr : reinterpret_cast<const float*>(m_block.data());
    return true;
}

bool DataStorage::Get(void*& pointer) const
{
    if (m_type != Pointer)
        return false;
    pointer = m_pointerFromArchive ? nullptr : m_pointer;
    return true;
}

bool DataStorage::Get(const char*& text) const
{
    if (m_type != String)
        return false;
    const bool terminated = !m_block.empty() && std::memchr(m_block.data(), 0, m_block.size()) != nullptr;
    text = terminated ? reinterpret_cast<const char*>(m_block.data()) : kEmptyText;
    return true;
}

bool DataStorage::Get(int32_t& count, const uint8_t*& bytes) const
{
    if (m_type != ByteArray)
        return false;
    count = m_count;
    bytes = m_block.empty() ? nullptr : m_block.data();
    return true;
}

bool DataStorage::Get(Base*& object) const
{
    if (m_type != ObjectValue)
        return false;
    object = Base::GetObject(m_oid);
    return true;
}

std::string DataStorage::GetAsString() const
{
    const char* text = nullptr;
    switch (m_type) {
    case Long: return FormatText("%d", m_long);
    case Float: return FormatText("%f", static_cast<double>(m_float));
    case String: return Get(text) ? std::string(text) : std::string();
    default: return {};
    }
}

std::string DataStorage::GetAsString(int32_t width, int32_t precision) const
{
    const char* text = nullptr;
    switch (m_type) {
    case Long: return FormatText("%*d", width, m_long);
    case Float: return FormatText("%*.*f", width, precision, static_cast<double>(m_float));
    case String: return Get(text) ? FormatText("%*s", width, text) : std::string();
    default: return {};
    }
}

bool DataStorage::SetFromString(const std::string& text, unsigned flags)
{
    m_flags = flags;
    switch (m_type) {
    case String:
        m_count = static_cast<int32_t>(text.size() + 1);
        SetBlock(text.c_str(), text.size() + 1);
        return true;
    case Float: return ReadFloatFromFront(text, m_float);
    case Long: return ReadLongFromFront(text, m_long);
    default: return false;
    }
}

void DataStorage::SetPrivate(bool on)
{
    if (on)
        m_flags = 0;
}

void DataStorage::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(m_type) << m_count << static_cast<uint8_t>(m_flags & 0xFF);
        switch (m_type) {
        case Long: ar << m_long; break;
        case Float: ar << m_float; break;
        case Pointer:
            // Only the 4 bytes the value had; no reader turns them back into a pointer.
            ar << (m_pointerFromArchive ? m_storedPointer
                                        : static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_pointer)));
            break;
        case ObjectValue: ar.WriteObject(Base::GetObject(m_oid)); break;
        case LongArray:
        case FloatArray:
        case String:
        case ByteArray:
            if (!m_block.empty())
                ar.Write(m_block.data(), static_cast<unsigned>(m_block.size()));
            break;
        default: break;
        }
        return;
    }

    int32_t type = 0;
    int32_t count = 0;
    uint8_t flags = 0;
    ar >> type >> count >> flags;
    if (type < Empty || type > ObjectValue)
        throw CArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    DataStorage value;
    value.m_type = static_cast<Type>(type);
    value.m_count = count;
    value.m_flags = flags;
    switch (value.m_type) {
    case Long: ar >> value.m_long; break;
    case Float: ar >> value.m_float; break;
    case Pointer:
        ar >> value.m_storedPointer;
        value.m_pointerFromArchive = true;
        break;
    case ObjectValue: {
        CObject* object = ar.ReadObject(RUNTIME_CLASS(Base));
        // Owned by this value when it is the first to read it; a later reference only refers.
        value.m_ownedObject = ar.ClaimObject(object);
        const auto* base = dynamic_cast<const Base*>(object);
        value.m_oid = base != nullptr ? base->GetOID() : 0;
        break;
    }
    case LongArray:
    case FloatArray:
    case String:
    case ByteArray: {
        if (count < 0)
            throw CArchiveException(CArchiveException::generic, ar.m_strFileName);
        const int64_t bytes = int64_t{count} * ElementSize(value.m_type);
        ar.RequireBytes(static_cast<uint64_t>(bytes));
        value.m_block.resize(static_cast<std::size_t>(bytes));
        ar.ReadExact(value.m_block.data(), value.m_block.size());
        break;
    }
    default: break;
    }
    m_type = value.m_type;
    m_count = value.m_count;
    m_flags = value.m_flags;
    m_long = value.m_long;
    m_float = value.m_float;
    m_pointer = nullptr;
    m_storedPointer = value.m_storedPointer;
    m_pointerFromArchive = value.m_pointerFromArchive;
    m_oid = value.m_oid;
    m_block = std::move(value.m_block);
    m_ownedObject = std::move(value.m_ownedObject);
}

} // namespace Halcyne

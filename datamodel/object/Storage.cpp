// Payload kinds of the property stream and their bytes.
#include "datamodel/object/Storage.h"

#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/PropertyArchive.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

namespace Halcyne {

// Moves payload values to and from the property stream. On the way out a payload hands its kind to
// the PropertyArchive and then writes its value. On the way in the two halves are split:
// GetStorageObject consumes the kind and builds an empty payload, and a later Serialize call on
// that payload consumes only the value, so the two calls must follow each other in that order. The
// bytes carry no markers between them, so the writing and reading branches of a Serialize must
// stay mirror images.
void Storage::Serialize(CArchive&) {}

// Payloads that carry no references inherit this and ignore the call, in line with their
// GetReferenceCount of 0.
void Storage::SetReference(int, Base*) {}

void Storage::WriteCompressedInteger(int32_t value, CArchive& ar)
{
    CompressionInteger::Write(value, ar);
}

void Storage::WriteCompressedInteger(uint32_t value, CArchive& ar)
{
    CompressionInteger::Write(value, ar);
}

int32_t Storage::ReadCompressedInteger(CArchive& ar)
{
    return CompressionInteger::ReadInteger(ar);
}

uint32_t Storage::ReadCompressedUnsignedInteger(CArchive& ar)
{
    return CompressionInteger::ReadUnsignedInteger(ar);
}

// Answers null for the object, string, archive and pair kinds as well as for numbers outside the
// enumeration, so the caller must treat null as "not a plain value".
std::unique_ptr<Storage> Storage::CreateSimpleStorage(StorageType kind)
{
    switch (kind) {
    case CharKind: return std::make_unique<PropertyStorageSimple<int8_t>>();
    case UCharKind: return std::make_unique<PropertyStorageSimple<uint8_t>>();
    case ShortKind: return std::make_unique<PropertyStorageSimple<int16_t>>();
    case UShortKind: return std::make_unique<PropertyStorageSimple<uint16_t>>();
    case IntKind:
    // The kind is passed on because int32_t alone defaults to IntKind. Without it a LongKind value
    // would be read as a compressed integer instead of four plain bytes, and the rest of the
    // stream would be out of step.
    case LongKind: return std::make_unique<PropertyStorageSimple<int32_t>>(0, kind);
    case UIntKind:
    case ULongKind: return std::make_unique<PropertyStorageSimple<uint32_t>>(0u, kind);
    case FloatKind: return std::make_unique<PropertyStorageSimple<float>>();
    case DoubleKind: return std::make_unique<PropertyStorageSimple<double>>();
    case BoolKind: return std::make_unique<PropertyStorageSimple<bool>>();
    default: return nullptr;
    }
}

std::unique_ptr<Storage> Storage::GetStorageObject(const std::string& className, const std::string& propertyName,
                                                   PropertyArchive& archive)
{
    if (archive.IsStoring())
        return nullptr;
    const int kind = archive.ReadPropertyType(className, propertyName);
    // Kind 9, for example, reaches the default branch and comes back as an int32_t payload marked
    // LongKind, while kind 15 gets null from CreateSimpleStorage and ends in the exception.
    switch (kind) {
    case ObjectKind: return std::make_unique<PropertyStorageObject>();
    case StringKind: return std::make_unique<PropertyStorageString>();
    case ArchiveKind: return std::make_unique<PropertyStorageArchive>();
    case PairKind: return std::make_unique<PropertyStoragePair>();
    default:
        if (auto simple = CreateSimpleStorage(static_cast<StorageType>(kind)))
            return simple;
        // The size of the value is unknown, so nothing after it can be read.
        throw CArchiveException(CArchiveException::badSchema, archive.GetArchive().m_strFileName);
    }
}

template <typename T>
void PropertyStorageSimple<T>::WriteValue(T value, StorageType kind, CArchive& ar)
{
    // Only the 32-bit types have both a compressed and a plain form. For other types this block is
    // not compiled, and for LongKind and ULongKind control falls through to the plain write below.
    if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t>) {
        if (kind == IntKind) {
            WriteCompressedInteger(static_cast<int32_t>(value), ar);
            return;
        }
        if (kind == UIntKind) {
            WriteCompressedInteger(static_cast<uint32_t>(value), ar);
            return;
        }
    }
    ar << value;
}

template <typename T>
void PropertyStorageSimple<T>::Serialize(const std::string& className, const std::string& propertyName,
                                         PropertyArchive& archive)
{
    // The payload's own kind, not T alone, selects the byte form, and it must be the same in both
    // directions.
    const StorageType kind = GetStorageType();
    if (archive.IsStoring()) {
        archive.WritePropertyType(className, propertyName, kind);
        WriteValue(m_value, kind, archive.GetArchive());
        return;
    }
    CArchive& ar = archive.GetArchive();
    if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t>) {
        if (kind == IntKind || kind == UIntKind) {
            // The signed or unsigned reader is picked by kind to match the writer in WriteValue,
            // and the result is then cast to T.
            m_value = kind == IntKind ? static_cast<T>(ReadCompressedInteger(ar))
                                      : static_cast<T>(ReadCompressedUnsignedInteger(ar));
            return;
        }
    }
    ar >> m_value;
}

// The member templates are defined in this source file, and the header declares these instances
// extern. Another value type needs a line in both places, or its users fail to link.
template class PropertyStorageSimple<int8_t>;
template class PropertyStorageSimple<uint8_t>;
template class PropertyStorageSimple<int16_t>;
template class PropertyStorageSimple<uint16_t>;
template class PropertyStorageSimple<int32_t>;
template class PropertyStorageSimple<uint32_t>;
template class PropertyStorageSimple<float>;
template class PropertyStorageSimple<double>;
template class PropertyStorageSimple<bool>;

void PropertyStorageObject::Serialize(const std::string& className, const std::string& propertyName,
                                      PropertyArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WritePropertyType(className, propertyName, ObjectKind);
        archive.WriteObjectReference(m_object);
    } else {
        m_object = archive.ReadObjectReference();
    }
}

// The position is ignored because there is just one reference. The previous object is not deleted,
// since the payload does not own it.
void PropertyStorageObject::SetReference(int, Base* object)
{
    m_object = object;
}

void PropertyStoragePair::Serialize(const std::string& className, const std::string& propertyName,
                                    PropertyArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WritePropertyType(className, propertyName, PairKind);
        archive.WriteObjectReference(m_first);
        archive.WriteObjectReference(m_second);
    } else {
        // Separate statements fix the order of the two reads, which has to match the order of the
        // writes above.
        m_first = archive.ReadObjectReference();
        m_second = archive.ReadObjectReference();
    }
}

void PropertyStorageString::Serialize(const std::string& className, const std::string& propertyName,
                                      PropertyArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WritePropertyType(className, propertyName, StringKind);
        archive.GetArchive() << m_text;
    } else {
        archive.GetArchive() >> m_text;
    }
}

void PropertyStorageArchive::Serialize(const std::string& className, const std::string& propertyName,
                                       PropertyArchive& archive)
{
    CArchive& ar = archive.GetArchive();
    if (archive.IsStoring()) {
        archive.WritePropertyType(className, propertyName, ArchiveKind);
        // The length is written even for an empty block, which then consists of a zero length
        // alone, because the loader reads a length in every case.
        ar << static_cast<int32_t>(m_bytes.size());
        if (!m_bytes.empty())
            ar.Write(m_bytes.data(), static_cast<unsigned>(m_bytes.size()));
        return;
    }
    int32_t length = 0;
    ar >> length;
    // Tested before the casts below: a length of -1 would turn into the largest uint64_t value.
    if (length < 0)
        throw CArchiveException(CArchiveException::generic, ar.m_strFileName);
    // Asked before the resize, so that if it throws, no room has been allocated for the claimed
    // length and m_bytes still holds its former content.
    ar.RequireBytes(static_cast<uint64_t>(length));
    // A payload kept for the next block reuses its room.
    m_bytes.resize(static_cast<std::size_t>(length));
    ar.ReadExact(m_bytes.data(), m_bytes.size());
}

} // namespace Halcyne

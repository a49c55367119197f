// Helpers for the store and load passes of the property archive: a scalar property written
// with its payload, an array property with its elements, a byte block made by an archive over
// a memory file, and the reading of such a block with the outer archive's object schema.
#pragma once

#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/PropertyArchive.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace Halcyne {

inline void StoreProperty(PropertyArchive& archive, const std::string& cls, const std::string& name, Storage&& payload)
{
    archive.WritePropertyName(cls, name, false);
    payload.Serialize(cls, name, archive);
}

// An array property: its name with the array flag, the element count, then each element under
// the same name with the payload that payloadOf(element) gives.
template <typename Range, typename PayloadOf>
void StoreArrayProperty(PropertyArchive& archive, const std::string& cls, const std::string& name, const Range& elements,
                        PayloadOf payloadOf)
{
    archive.WritePropertyName(cls, name, true);
    CompressionInteger::Write(static_cast<int32_t>(std::size(elements)), archive.GetArchive());
    for (const auto& element : elements)
        StoreProperty(archive, cls, name, payloadOf(element));
}

// Blocks are a few bytes: small archive buffers keep writing and reading them cheap.
inline constexpr unsigned blockBufferSize = 256;

// The bytes that write() puts into an archive over a memory file (grow step 1024, object
// schema 10).
template <typename Write>
std::vector<uint8_t> MakeBlock(Write write)
{
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store, blockBufferSize);
        ar.SetObjectSchema(10);
        write(ar);
        ar.Flush();
    }
    return file.Detach();
}

// A block property: write() fills the block through the property archive's own block buffer.
template <typename Write>
void StoreBlock(PropertyArchive& archive, const std::string& cls, const std::string& name, Write write)
{
    PropertyArchive::BlockWriter block(archive);
    if (CArchive* ar = block.GetArchive()) {
        write(*ar);
        block.Store(cls, name);
        return;
    }
    StoreProperty(archive, cls, name, PropertyStorageArchive(MakeBlock(write)));
}

// The block's length and bytes alone, for a block property whose name and kind are settled.
template <typename Write>
void StoreBlockValue(PropertyArchive& archive, Write write)
{
    PropertyArchive::BlockWriter block(archive);
    if (CArchive* ar = block.GetArchive()) {
        write(*ar);
        block.StoreValue();
        return;
    }
    const std::vector<uint8_t> bytes = MakeBlock(write);
    CArchive& out = archive.GetArchive();
    out << static_cast<int32_t>(bytes.size());
    if (!bytes.empty())
        out.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
}

// Runs read() over the current property's byte block, with the outer archive's object schema;
// false (nothing read) when the property holds no block or an empty one.
template <typename Read>
bool ReadBlock(PropertyArchive& archive, Read read)
{
    const auto* block = archive.GetPropertyAs<PropertyStorageArchive>();
    if (block == nullptr || block->GetLength() <= 0)
        return false;
    PropertyArchive::BlockReader reader(archive, block->GetData(), static_cast<std::size_t>(block->GetLength()));
    if (CArchive* ar = reader.GetArchive()) {
        read(*ar);
        return true;
    }
    CMemFile file(block->GetData(), static_cast<std::size_t>(block->GetLength()));
    CArchive ar(&file, CArchive::load, blockBufferSize);
    ar.SetObjectSchema(archive.GetArchive().GetObjectSchema());
    read(ar);
    return true;
}

} // namespace Halcyne

// Settings of monitors whose stored kind was never fixed: an int is written as a compressed
// signed integer (kind 7) and a bool as one byte (kind 13); reading takes any integer kind for
// either (and a bool byte for a bool), so documents of every writer load.
#pragma once

#include "datamodel/object/ObjectStore.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/Storage.h"

#include <cstdint>
#include <string>

namespace Halcyne::stored {

// The current payload as an integer, whatever integer kind it was stored in.
inline bool ReadInteger(const PropertyArchive& archive, int64_t& value)
{
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    bool b = false;
    if (archive.GetValue(i32))
        value = i32;
    else if (archive.GetValue(u32))
        value = u32;
    else if (archive.GetValue(i16))
        value = i16;
    else if (archive.GetValue(u16))
        value = u16;
    else if (archive.GetValue(i8))
        value = i8;
    else if (archive.GetValue(u8))
        value = u8;
    else if (archive.GetValue(b))
        value = b ? 1 : 0;
    else
        return false;
    return true;
}

inline void WriteInt(PropertyArchive& archive, const std::string& cls, const std::string& name, int32_t value)
{
    StoreProperty(archive, cls, name, PropertyStorageSimple<int32_t>(value, Storage::IntKind));
}

inline void WriteBool(PropertyArchive& archive, const std::string& cls, const std::string& name, bool value)
{
    StoreProperty(archive, cls, name, PropertyStorageSimple<bool>(value, Storage::BoolKind));
}

} // namespace Halcyne::stored

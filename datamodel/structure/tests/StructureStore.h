// Writing one object to the property stream and reading it back, for the structure tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Color.h"
#include "datamodel/object/Catalog.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "platform/Archive.h"
#include "platform/File.h"

namespace Halcyne::structtest {

inline std::vector<uint8_t> StoreRecord(Catalog& object, uint32_t oid, bool referenced)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.SetObjectSchema(10);
        SchemaDictionaryArchive archive(ar);
        if (referenced)
            archive.AddOIDMapEntry(oid, oid);
        object.WriteProperties(archive, oid);
        ar.Flush();
    }
    return file.Detach();
}

inline std::vector<uint8_t> StoreObject(Catalog& object, uint32_t oid)
{
    return StoreRecord(object, oid, false);
}

// As in a document, where the record is reached through a reference: references back to it
// (a cell's symmetry names its cell) then point at it.
inline std::vector<uint8_t> StoreReferencedObject(Catalog& object, uint32_t oid)
{
    return StoreRecord(object, oid, true);
}

// The top object of the stream; objects it made besides are destroyed with the archive.
inline std::unique_ptr<CObject> LoadObject(const std::vector<uint8_t>& bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    ar.SetObjectSchema(10);
    SchemaDictionaryArchive archive(ar);
    return Catalog::ReadProperties(archive);
}

// The top object of the stream as a T, or null when it is none.
template <typename T>
std::unique_ptr<T> LoadAs(const std::vector<uint8_t>& bytes)
{
    std::unique_ptr<CObject> loaded = LoadObject(bytes);
    auto* typed = dynamic_cast<T*>(loaded.get());
    if (typed == nullptr)
        return nullptr;
    loaded.release();
    return std::unique_ptr<T>(typed);
}

// The older archive form of a placed object without parent or children, as documents before
// the property stream hold it: the tree node, the object and the position; the derived class's
// fields follow.
inline void WriteOldPlacedObject(CArchive& ar, const Color& color)
{
    ar << uint16_t{0} << uint16_t{0};           // no parent, no children array
    ar << uint8_t{0} << uint8_t{1} << uint8_t{0}; // not selected, visible, not clipped
    ar << uint32_t{0} << color.GetRGB();        // no user properties, the colour
    ar << std::string() << int32_t{0} << uint8_t{0} << uint8_t{0};
    for (int i = 0; i < 3; ++i) {
        if (static_cast<int>(ar.GetObjectSchema()) < 7)
            ar << 1.5;
        else
            ar << 1.5f;
    }
}

// The bytes that write puts into an archive of the object schema.
template <typename Write>
std::vector<uint8_t> OldBytes(int schema, Write write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.SetObjectSchema(schema);
        write(ar);
        ar.Flush();
    }
    return file.Detach();
}

// Reads the object's older form from the bytes with the object schema.
inline void ReadOld(CObject& object, const std::vector<uint8_t>& bytes, int schema)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    ar.SetObjectSchema(schema);
    object.Serialize(ar);
}

template <typename T>
std::unique_ptr<T> RoundTrip(T& object)
{
    return LoadAs<T>(StoreObject(object, object.GetOID()));
}

}  // namespace Halcyne::structtest

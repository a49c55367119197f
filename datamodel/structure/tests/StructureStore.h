// Writing one object to the property stream and reading it back, for the structure tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/object/Catalog.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "platform/Archive.h"
#include "platform/File.h"

namespace Halcyne::structtest {

inline std::vector<uint8_t> StoreObject(Catalog& object, uint32_t oid)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.SetObjectSchema(10);
        SchemaDictionaryArchive archive(ar);
        object.WriteProperties(archive, oid);
        ar.Flush();
    }
    return file.Detach();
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

template <typename T>
std::unique_ptr<T> RoundTrip(T& object)
{
    std::unique_ptr<CObject> loaded = LoadObject(StoreObject(object, object.GetOID()));
    auto* typed = dynamic_cast<T*>(loaded.get());
    if (typed == nullptr)
        return nullptr;
    loaded.release();
    return std::unique_ptr<T>(typed);
}

}  // namespace Halcyne::structtest

// Helpers for archive round trips in the core tests.
#pragma once

#include "platform/Archive.h"
#include "platform/File.h"

#include <cstdint>
#include <vector>

namespace Halcyne::testing {

using Bytes = std::vector<uint8_t>;

template <typename Fn>
Bytes StoreBytes(Fn&& write, uint32_t schema = CArchive::unsetSchema)
{
    CMemFile file;
    {
        // The inner scope ends the archive before Detach takes the bytes, so nothing it still
        // holds is missed.
        CArchive ar(&file, CArchive::store);
        ar.SetObjectSchema(schema);
        write(ar);
    }
    return file.Detach();
}

template <typename Fn>
void LoadBytes(const Bytes& bytes, Fn&& read, uint32_t schema = CArchive::unsetSchema)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    // Set before the callback runs; pass the schema used for storing to read the same layout.
    ar.SetObjectSchema(schema);
    read(ar);
}

} // namespace Halcyne::testing

// Helper of the platform tests: the bytes an archive writes into memory.
#pragma once

#include "platform/Archive.h"
#include "platform/File.h"

#include <cstdint>
#include <vector>

namespace platform_test {

using Bytes = std::vector<uint8_t>;

// What write(ar) stores through a fresh archive (schema unset).
template <typename Fn>
Bytes StoredBytes(Fn&& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
    }
    return file.Detach();
}

} // namespace platform_test

// Helpers of the core tests: archive round trips and point comparison.
#pragma once

#include "core/Point3d.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Halcyne::testing {

using Bytes = std::vector<uint8_t>;

template <typename Fn>
Bytes StoreBytes(Fn&& write, uint32_t schema = CArchive::unsetSchema)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The schema is set before the callback runs, because Serialize methods choose their
        // fields by it.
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
    ar.SetObjectSchema(schema);
    read(ar);
}

// The tolerance applies to each coordinate separately, not to the distance between the points.
inline void ExpectNear(const Point3d& p, double x, double y, double z, double tol = 1e-6)
{
    EXPECT_NEAR(p.GetX(), x, tol);
    EXPECT_NEAR(p.GetY(), y, tol);
    EXPECT_NEAR(p.GetZ(), z, tol);
}

} // namespace Halcyne::testing

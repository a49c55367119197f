// Test helpers: store an object into bytes, load it back from bytes, and build expected byte
// images field by field (little-endian, as the archive writes them).
#pragma once

#include "core/tests/CoreTestHelpers.h"
#include "platform/Archive.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace halcyne_test {

using Bytes = ::Halcyne::testing::Bytes;

template <typename T>
Bytes StoreBytes(T& object, uint32_t schema)
{
    return ::Halcyne::testing::StoreBytes([&object](CArchive& ar) { object.Serialize(ar); }, schema);
}

template <typename T>
void LoadBytes(T& object, const Bytes& bytes, uint32_t schema)
{
    ::Halcyne::testing::LoadBytes(bytes, [&object](CArchive& ar) { object.Serialize(ar); }, schema);
}

// Round trip through an archive with the given schema.
template <typename T>
T RoundTrip(const T& object, uint32_t schema)
{
    T copy(object);
    const Bytes bytes = StoreBytes(copy, schema);
    T loaded;
    LoadBytes(loaded, bytes, schema);
    return loaded;
}

// Expected byte images, one field at a time.
class ByteImage {
public:
    ByteImage& U8(uint8_t v) { return Put(v); }
    ByteImage& U32(uint32_t v) { return Put(v); }
    ByteImage& I32(int32_t v) { return Put(v); }
    ByteImage& F32(float v) { return Put(v); }
    ByteImage& F64(double v) { return Put(v); }
    ByteImage& P32(double x, double y, double z) { return F32(float(x)).F32(float(y)).F32(float(z)); }
    ByteImage& P64(double x, double y, double z) { return F64(x).F64(y).F64(z); }
    // A short string: one length byte, then the characters.
    ByteImage& Str(const std::string& s)
    {
        U8(static_cast<uint8_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Bytes bytes;

private:
    template <typename T>
    ByteImage& Put(T v)
    {
        uint8_t raw[sizeof v];
        std::memcpy(raw, &v, sizeof v);
        bytes.insert(bytes.end(), raw, raw + sizeof v);
        return *this;
    }
};

} // namespace halcyne_test

// CompressionInteger: the compressed coding of 32-bit integers in the property stream: 0 to 254
// in one byte; anything else (255 and above, every negative value) the byte 0xFF and the value
// as a 32-bit little-endian word. Signed and unsigned give the same bytes for the same bits.
#pragma once

#include <cstdint>

class CArchive;

namespace Halcyne {

class CompressionInteger {
public:
    CompressionInteger() = delete;

    static void Write(int32_t value, CArchive& ar);
    static void Write(uint32_t value, CArchive& ar);
    static int32_t ReadInteger(CArchive& ar);
    static uint32_t ReadUnsignedInteger(CArchive& ar);
};

} // namespace Halcyne

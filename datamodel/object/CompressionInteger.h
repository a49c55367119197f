// CompressionInteger: the compressed coding of 32-bit integers in the property stream: 0 to 254
// in one byte; anything else (255 and above, every negative value) the byte 0xFF and the value
// as a 32-bit little-endian word. Signed and unsigned give the same bytes for the same bits.
#pragma once

#include "platform/Archive.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Halcyne {

class CompressionInteger {
public:
    CompressionInteger() = delete;

    static void Write(int32_t value, CArchive& ar) { Write(static_cast<uint32_t>(value), ar); }
    static void Write(uint32_t value, CArchive& ar)
    {
        if (value < 0xFF) {
            ar << static_cast<uint8_t>(value);
            return;
        }
        // One write of all five bytes: identifiers take this form, several to a record.
        uint8_t bytes[kMaxBytes];
        ar.Write(bytes, static_cast<unsigned>(Encode(value, bytes)));
    }
    // The value's bytes into out (room for kMaxBytes); answers how many.
    static constexpr std::size_t kMaxBytes = 5;
    static std::size_t Encode(uint32_t value, uint8_t* out)
    {
        if (value < 0xFF) {
            out[0] = static_cast<uint8_t>(value);
            return 1;
        }
        static_assert(std::endian::native == std::endian::little);
        out[0] = 0xFF;
        std::memcpy(out + 1, &value, sizeof value);
        return kMaxBytes;
    }
    static int32_t ReadInteger(CArchive& ar) { return static_cast<int32_t>(ReadUnsignedInteger(ar)); }
    static uint32_t ReadUnsignedInteger(CArchive& ar)
    {
        uint8_t small = 0;
        ar >> small;
        if (small != 0xFF)
            return small;
        uint32_t value = 0;
        ar >> value;
        return value;
    }
};

} // namespace Halcyne

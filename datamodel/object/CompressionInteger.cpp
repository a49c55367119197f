// Compressed integers.
#include "datamodel/object/CompressionInteger.h"

#include "platform/Archive.h"

namespace Halcyne {

// Decodes by the first byte: 0 to 254 is the value itself, while 0xFF announces a 32-bit word, so
// 300 takes five bytes.
int32_t CompressionInteger::ReadInteger(CArchive& ar)
{
    return static_cast<int32_t>(ReadUnsignedInteger(ar));
}

uint32_t CompressionInteger::ReadUnsignedInteger(CArchive& ar)
{
    uint8_t small = 0;
    ar >> small;
    if (small != 0xFF)
        return small;
    uint32_t value = 0;
    ar >> value;
    return value;
}

} // namespace Halcyne

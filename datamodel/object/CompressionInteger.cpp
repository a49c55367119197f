// Compressed integers.
#include "datamodel/object/CompressionInteger.h"

#include "platform/Archive.h"

namespace Halcyne {

void CompressionInteger::Write(int32_t value, CArchive& ar)
{
    Write(static_cast<uint32_t>(value), ar);
}

void CompressionInteger::Write(uint32_t value, CArchive& ar)
{
    if (value < 0xFF) {
        ar << static_cast<uint8_t>(value);
    } else {
        ar << static_cast<uint8_t>(0xFF) << value;
    }
}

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

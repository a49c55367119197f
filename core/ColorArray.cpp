// Archive form of ColorArray: the class library's counted array of 32-bit colours, then the
// name, so that colour lists of documents and palettes read back as they were written.
#include "core/ColorArray.h"

#include "platform/Archive.h"

namespace Halcyne {

void ColorArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << *this;
    else
        ar >> *this;
}

CArchive& operator<<(CArchive& ar, const ColorArray& colors)
{
    ar.WriteCount(static_cast<uint32_t>(colors.size()));
    for (const Color& c : colors)
        ar << c;
    return ar << colors.GetName();
}

CArchive& operator>>(CArchive& ar, ColorArray& colors)
{
    const uint32_t count = ar.ReadCount();
    ar.RequireBytes(uint64_t{count} * 4);
    ColorArray loaded;
    loaded.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Color c;
        ar >> c;
        loaded.push_back(c);
    }
    std::string name;
    ar >> name;
    loaded.SetName(std::move(name));
    colors = std::move(loaded);
    return ar;
}

} // namespace Halcyne

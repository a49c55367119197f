// Font archive forms, including the face codes of old documents.
#include "core/Font.h"

#include "platform/Archive.h"

namespace Halcyne {

void Font::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_face << static_cast<int32_t>(m_size);
    } else {
        // Both values are read before either member changes, so a read that throws leaves the font
        // as it was.
        std::string face;
        int32_t size = 0;
        ar >> face >> size;
        m_face = std::move(face);
        // SetSize drops a size of 0 or below, so the font then takes the new face but keeps its
        // old size.
        SetSize(size);
    }
}

void Font::StoreFace(CArchive& ar) const
{
    ar << m_face << static_cast<uint32_t>(m_size);
}

void Font::LoadFace(CArchive& ar)
{
    if (ar.GetObjectSchema() >= 10) {
        std::string face;
        ar >> face;
        m_face = std::move(face);
    } else {
        uint32_t code = 0;
        ar >> code;
        switch (code) {
        case 1: m_face = "Arial"; break;
        case 2: m_face = "Times New Roman"; break;
        case 3: m_face = "Courier New"; break;
        default: break; // an unknown code keeps the face
        }
    }
    uint32_t size = 0;
    ar >> size;
    // A stored size above the int range turns negative here and is ignored: 0xFFFFFFFF becomes -1.
    SetSize(static_cast<int>(size));
}

} // namespace Halcyne

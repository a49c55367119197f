// Archive forms of the screen-facing kinds (texts, 3-D texts, pixel rectangles), which
// display lists store with every other primitive.
#include "core/TextPrimitives.h"

#include "core/Vertex.h"
#include "platform/Archive.h"

namespace Halcyne {

// Writes and reads the same fields in the same order, so a change to Store needs its match in
// Load. Text3DPrimitive puts the inherited text part first and its own fields after it.
void TextPrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &TextPrimitive::Load);
}

void TextPrimitive::Store(CArchive& ar)
{
    SerializeID(ar);
    PrimitiveArchive::StoreColor(ar, m_color);
    ar << m_text;
    m_font.StoreFace(ar);
}

void TextPrimitive::Load(CArchive& ar)
{
    SerializeID(ar);
    m_color = PrimitiveArchive::LoadColor(ar);
    ar >> m_text;
    m_font.LoadFace(ar);
}

void Text3DPrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        ar << m_position << m_zOffset;
        PrimitiveArchive::StoreFlag(ar, m_isAnnotation);
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &Text3DPrimitive::Load);
}

void Text3DPrimitive::Load(CArchive& ar)
{
    // The class name is needed: a bare Load would call this method again without end.
    TextPrimitive::Load(ar);
    ar >> m_position >> m_zOffset;
    m_isAnnotation = PrimitiveArchive::LoadFlag(ar);
}

} // namespace Halcyne

// Archive forms of the primitive roots.
#include "core/GraphicsPrimitive.h"

#include "core/Vertex.h"
#include "platform/Archive.h"

namespace Halcyne {

void GraphicsPrimitive::SerializeID(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_ID;
    else
        ar >> m_ID;
}

void LitPrimitive::SerializeLit(CArchive& ar)
{
    SerializeID(ar);
    if (ar.IsStoring()) {
        ar << static_cast<uint32_t>(m_material) << static_cast<uint32_t>(m_representation);
        return;
    }
    uint32_t value = 0;
    ar >> value;
    // The value is not checked against the enumerators, so a material unknown here survives a load
    // and a later store.
    m_material = static_cast<Material>(value);
    if (PrimitiveArchive::HasSchema7Fields(ar)) {
        ar >> value;
        m_representation = static_cast<Representation>(value);
    }
}

// Three u32 values, or two without the representation. Keep this in step with the reads in
// SerializeLit, which uses the same schema test.
unsigned LitPrimitive::LitLoadSize(const CArchive& ar)
{
    return PrimitiveArchive::HasSchema7Fields(ar) ? 12u : 8u;
}

} // namespace Halcyne

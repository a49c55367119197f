// Volume primitives: defaults and the archive form (without the grid).
#include "core/VolumePrimitive.h"

#include "core/Vertex.h"
#include "platform/Archive.h"

namespace Halcyne {

// Sets up a volume primitive and moves its display settings, colours and transfer function through
// the archive. Storing writes the fields directly, while loading runs Load on a copy that replaces
// the primitive only when the whole read succeeded. Load must read in exactly the order in which
// Serialize writes.
VolumePrimitive::VolumePrimitive()
{
    m_colors.push_back(Color::Blue());
    m_colors.push_back(Color::Red());
    m_transferFunction.push_back(true);
    m_transferFunction.push_back(true);
}

VolumePrimitive::VolumePrimitive(const NComponentVolume<float>* volume, float dataMin, float dataMax,
                                 float displayMin, float displayMax, bool clipOutsideRange, const ColorArray& colors,
                                 float transparency, const BoolArray& transferFunction, unsigned id)
    : UnlitPrimitive(id), m_volume(volume), m_dataMin(dataMin), m_dataMax(dataMax), m_displayMin(displayMin),
      m_displayMax(displayMax), m_clipOutsideRange(clipOutsideRange), m_colors(colors),
      m_transparency(transparency), m_transferFunction(transferFunction)
{
}

void VolumePrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeID(ar);
        ar << m_dataMin << m_dataMax << m_displayMin << m_displayMax;
        PrimitiveArchive::StoreFlag(ar, m_clipOutsideRange);
        ar << static_cast<uint32_t>(m_colors.size());
        // Colours keep all four bytes here, unlike those of vertices.
        for (const Color& c : m_colors)
            PrimitiveArchive::StoreColor(ar, c);
        ar << m_transparency;
        ar << static_cast<uint32_t>(m_transferFunction.size());
        for (const bool value : m_transferFunction)
            PrimitiveArchive::StoreFlag(ar, value);
        return;
    }
    // Load may therefore overwrite members as it reads; if it throws, this object still has its
    // old settings and grid pointer.
    PrimitiveArchive::LoadIntoCopy(*this, ar, &VolumePrimitive::Load);
}

void VolumePrimitive::Load(CArchive& ar)
{
    SerializeID(ar);
    ar >> m_dataMin >> m_dataMax >> m_displayMin >> m_displayMax;
    m_clipOutsideRange = PrimitiveArchive::LoadFlag(ar);
    const uint32_t numColors = PrimitiveArchive::LoadCount(ar, 4);
    m_colors.clear(); // the list keeps its name
    m_colors.reserve(PrimitiveArchive::ReserveFor(ar, numColors));
    for (uint32_t i = 0; i < numColors; ++i)
        m_colors.push_back(PrimitiveArchive::LoadColor(ar));
    ar >> m_transparency;
    // Each flag is stored as a u32, so 5 values need 20 bytes.
    const uint32_t numValues = PrimitiveArchive::LoadCount(ar, 4);
    // The copy starts with the old entries, and without this 3 loaded values would follow the 2
    // default ones and make 5.
    m_transferFunction.clear();
    m_transferFunction.reserve(PrimitiveArchive::ReserveFor(ar, numValues));
    for (uint32_t i = 0; i < numValues; ++i)
        m_transferFunction.push_back(PrimitiveArchive::LoadFlag(ar));
    // The grid is not in the archive, so after a successful load it has to be attached anew.
    m_volume = nullptr;
}

} // namespace Halcyne

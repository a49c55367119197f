// Vertex, VertexNormal and VertexEnds, and the archive helpers shared by the primitives.
#include "core/Vertex.h"

#include "platform/Archive.h"

namespace Halcyne {

namespace PrimitiveArchive {

// Reads and writes vertices, and supplies the colour, flag and count helpers that the primitives
// use for their archive forms. The archive's schema decides the size of a stored point, and the
// StoredSize functions build on that so that LoadCount can test an element count before anything
// is reserved. Each Serialize handles both directions, so its two branches must keep the same
// field order.
unsigned PointSize(const CArchive& ar)
{
    return ar.GetObjectSchemaSigned() < 7 ? 24u : 12u;
}

bool HasSchema7Fields(const CArchive& ar)
{
    return ar.GetObjectSchemaSigned() > 6;
}

void StoreColor(CArchive& ar, const Color& color)
{
    ar << color.GetRGB();
}

Color LoadColor(CArchive& ar)
{
    uint32_t value = 0;
    ar >> value;
    return Color(value);
}

void StoreOpaqueColor(CArchive& ar, const Color& color)
{
    ar << (color.GetRGB() & 0x00FFFFFFu);
}

void StoreFlag(CArchive& ar, bool flag)
{
    ar << static_cast<uint32_t>(flag ? 1 : 0);
}

bool LoadFlag(CArchive& ar)
{
    uint32_t value = 0;
    ar >> value;
    return value != 0;
}

uint32_t LoadCount(CArchive& ar, uint64_t elementSize)
{
    uint32_t count = 0;
    ar >> count;
    // The product is formed in 64 bits: 1073741824 elements of 12 bytes give 12884901888, which
    // would wrap to 0 in 32 bits.
    ar.RequireBytes(count * elementSize);
    return count;
}

std::size_t ReserveFor(const CArchive& ar, uint32_t count)
{
    if (ar.BytesLeft() != CArchive::unknownSize)
        return count;
    // With an unknown length the count is unproven, so a claimed million reserves only 4096 and
    // the vector grows as elements arrive.
    return count < 4096u ? count : 4096u;
}

} // namespace PrimitiveArchive

void Vertex::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        PrimitiveArchive::StoreOpaqueColor(ar, m_color);
        ar << m_point;
    } else {
        m_color = PrimitiveArchive::LoadColor(ar);
        ar >> m_point;
    }
}

unsigned Vertex::StoredSize(const CArchive& ar)
{
    return 4 + PrimitiveArchive::PointSize(ar);
}

void VertexNormal::Serialize(CArchive& ar)
{
    Vertex::Serialize(ar);
    if (ar.IsStoring())
        ar << m_normal;
    else
        ar >> m_normal;
}

// Gives 52 bytes below schema 7 and 28 from then on.
unsigned VertexNormal::StoredSize(const CArchive& ar)
{
    return 4 + 2 * PrimitiveArchive::PointSize(ar);
}

void VertexEnds::SerializeEnds(CArchive& ar)
{
    m_end1.Serialize(ar);
    m_end2.Serialize(ar);
}

static bool VertexSameRGB(const Color& a, const Color& b)
{
    return a.GetR() == b.GetR() && a.GetG() == b.GetG() && a.GetB() == b.GetB();
}

bool operator==(const Vertex& a, const Vertex& b)
{
    return a.GetPoint() == b.GetPoint() && VertexSameRGB(a.GetColor(), b.GetColor());
}

bool operator==(const VertexNormal& a, const VertexNormal& b)
{
    return static_cast<const Vertex&>(a) == static_cast<const Vertex&>(b) && a.GetNormal() == b.GetNormal();
}

} // namespace Halcyne

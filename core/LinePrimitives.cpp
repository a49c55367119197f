// Archive forms of the line kinds and the points of an arc.
#include "core/LinePrimitives.h"

#include "core/Matrix4x4.h"
#include "platform/Archive.h"

namespace Halcyne {

void LinePrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &LinePrimitive::Load);
}

unsigned LinePrimitive::StoredSize(const CArchive& ar)
{
    // ID1, the two ends, the width and ID2. LineArrayPrimitive::Load passes this size to
    // LoadCount, so a field added to Store and Load must be added here too.
    return 4 + 2 * Vertex::StoredSize(ar) + 4 + 4;
}

void LinePrimitive::Store(CArchive& ar)
{
    SerializeID(ar);
    SerializeEnds(ar);
    ar << m_width << m_ID2;
}

void LinePrimitive::Load(CArchive& ar)
{
    SerializeID(ar);
    SerializeEnds(ar);
    ar >> m_width >> m_ID2;
}

void DashedLinePrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Uses the base's Store, and Load below the base's Load, rather than
        // LinePrimitive::Serialize. The line and the dash fields are thus loaded in a single
        // LoadIntoCopy call.
        Store(ar);
        ar << m_numDashes << static_cast<uint8_t>(m_startBlank ? 1 : 0);
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &DashedLinePrimitive::Load);
}

void DashedLinePrimitive::Load(CArchive& ar)
{
    LinePrimitive::Load(ar);
    uint8_t startBlank = 0;
    ar >> m_numDashes >> startBlank;
    m_startBlank = startBlank != 0;
}

void LineArrayPrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeID(ar);
        ar << static_cast<uint32_t>(m_lines.size());
        for (LinePrimitive& line : m_lines)
            line.Serialize(ar);
        ar << m_lineWidth;
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &LineArrayPrimitive::Load);
}

void LineArrayPrimitive::Load(CArchive& ar)
{
    SerializeID(ar);
    const uint32_t count = PrimitiveArchive::LoadCount(ar, LinePrimitive::StoredSize(ar));
    // The lines gather in a local vector and replace m_lines only after the width has been read,
    // so old lines are replaced, not appended to.
    std::vector<LinePrimitive> lines;
    lines.reserve(PrimitiveArchive::ReserveFor(ar, count));
    for (uint32_t i = 0; i < count; ++i) {
        LinePrimitive line;
        // Goes through the line's public Serialize, so the elements have the same form as a line
        // stored alone.
        line.Serialize(ar);
        lines.push_back(line);
    }
    ar >> m_lineWidth;
    m_lines = std::move(lines);
}

void DotPrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeID(ar);
        m_point.Serialize(ar);
        ar << m_width;
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &DotPrimitive::Load);
}

void DotPrimitive::Load(CArchive& ar)
{
    SerializeID(ar);
    m_point.Serialize(ar);
    ar >> m_width;
}

ArcPrimitive::ArcPrimitive(const Point3d& center, const Point3d& normal, const Point3d& start, double angle,
                           int numSegments, const Color& color, int width, unsigned id)
    : UnlitPrimitive(id), m_center(center), m_normal(normal), m_start(start), m_angle(static_cast<float>(angle)),
      m_numSegments(numSegments), m_color(color), m_width(width)
{
    // One point more than there are segments, since both ends of the polyline are kept. Zero or
    // negative segments leave just the start point, and returning early also avoids dividing the
    // angle by zero below.
    m_points.reserve(static_cast<std::size_t>(numSegments > 0 ? numSegments + 1 : 1));
    m_points.push_back(start);
    if (numSegments <= 0)
        return;
    // The step uses the angle as passed, not the float kept in m_angle. For 90 degrees and 3
    // segments it turns by 30 degrees, giving points at 0, 30, 60 and 90.
    const Matrix4x4 step(normal, center, angle / numSegments);
    Point3d p = start;
    for (int i = 0; i < numSegments; ++i) {
        // Each point is turned from the one before, so rounding errors add up along the arc and
        // the last point may lie slightly off the exact end.
        p = p * step;
        m_points.push_back(p);
    }
}

void ArcPrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeID(ar);
        ar << m_center << m_normal << m_start;
        PrimitiveArchive::StoreColor(ar, m_color);
        ar << m_points; // three f32 per point whatever the schema
        ar << m_angle << m_numSegments << m_width;
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &ArcPrimitive::Load);
}

void ArcPrimitive::Load(CArchive& ar)
{
    SerializeID(ar);
    ar >> m_center >> m_normal >> m_start;
    m_color = PrimitiveArchive::LoadColor(ar);
    // The points come from the archive and are not rebuilt from the angle and segments, so nothing
    // here makes GetNumPoints equal the segments plus one.
    ar >> m_points >> m_angle >> m_numSegments >> m_width;
}

} // namespace Halcyne

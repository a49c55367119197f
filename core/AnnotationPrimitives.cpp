// Archive forms of the 2-D annotation kinds.
#include "core/AnnotationPrimitives.h"

#include "core/Vertex.h"
#include "platform/Archive.h"

namespace Halcyne {

namespace {

// A u32 flag that loads as true only for the value 1.
bool AnnotationLoadStrictFlag(CArchive& ar)
{
    uint32_t value = 0;
    ar >> value;
    // A stored 2 therefore loads as false, not as true.
    return value == 1;
}

} // namespace

// Passing the line its own GetPoints result is allowed and changes nothing.
void UnlitLinePrimitive::SetPoints(const Point2d::Array& points)
{
    if (&points != &m_points)
        m_points = points;
}

// Storing writes straight from the object; loading goes through LoadIntoCopy with this class's own
// Load. Load is not virtual, so a derived class with extra fields must pass its own or they would
// stay unread in the archive.
void UnlitLinePrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &UnlitLinePrimitive::Load);
}

// The order here is the format: Load must read the same fields in the same order. SerializeID
// serves both directions.
void UnlitLinePrimitive::Store(CArchive& ar)
{
    SerializeID(ar);
    ar << m_points;
    PrimitiveArchive::StoreColor(ar, m_color);
    ar << m_width;
}

void UnlitLinePrimitive::Load(CArchive& ar)
{
    SerializeID(ar);
    // Read into a local and moved in last, so the old points stay in place until the colour and
    // width have been read.
    Point2d::Array points;
    ar >> points;
    m_color = PrimitiveArchive::LoadColor(ar);
    ar >> m_width;
    m_points = std::move(points);
}

// The base constructor leaves the list empty, so these two points are the whole list.
LineSegmentPrimitive::LineSegmentPrimitive(const Point2d& p1, const Point2d& p2, const Color& color, int width,
                                           unsigned id)
    : UnlitLinePrimitive(color, width, id)
{
    m_points.push_back(p1);
    m_points.push_back(p2);
}

void LineSegmentPrimitive::SetPoints(const Point2d::Array& points)
{
    // The self check is needed: assigning a vector from a range of its own elements is undefined.
    if (points.size() < 2 || &points == &m_points)
        return;
    // Given points a, b, c, the segment keeps a and b.
    m_points.assign(points.begin(), points.begin() + 2);
}

void UnlitShapePrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &UnlitShapePrimitive::Load);
}

// Both colours are written together, ahead of the flags, which is not the order of the members in
// the class. Rearranging the members must not change this sequence.
void UnlitShapePrimitive::Store(CArchive& ar)
{
    SerializeID(ar);
    ar << m_origin;
    PrimitiveArchive::StoreColor(ar, m_foreground);
    PrimitiveArchive::StoreColor(ar, m_background);
    PrimitiveArchive::StoreFlag(ar, m_isOutlined);
    ar << m_outlineWidth;
    PrimitiveArchive::StoreFlag(ar, m_isFilled);
    PrimitiveArchive::StoreFlag(ar, m_isStippled);
    ar << static_cast<uint32_t>(m_stipplePattern);
}

void UnlitShapePrimitive::Load(CArchive& ar)
{
    SerializeID(ar);
    ar >> m_origin;
    m_foreground = PrimitiveArchive::LoadColor(ar);
    m_background = PrimitiveArchive::LoadColor(ar);
    m_isOutlined = PrimitiveArchive::LoadFlag(ar);
    ar >> m_outlineWidth;
    m_isFilled = PrimitiveArchive::LoadFlag(ar);
    m_isStippled = PrimitiveArchive::LoadFlag(ar);
    // Read as a plain number first, then cast. The enum has a fixed 32-bit base, so a value
    // without a named constant is kept unchanged.
    uint32_t pattern = 0;
    ar >> pattern;
    m_stipplePattern = static_cast<StipplePattern>(pattern);
}

void RectanglePrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &RectanglePrimitive::Load);
}

// The shape's fields go first, so a rectangle's record is a shape's record with the size appended.
void RectanglePrimitive::Store(CArchive& ar)
{
    UnlitShapePrimitive::Store(ar);
    ar << m_size;
}

void RectanglePrimitive::Load(CArchive& ar)
{
    UnlitShapePrimitive::Load(ar);
    ar >> m_size;
}

void EllipsePrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    // Load is the one inherited from the rectangle, as is Store above. An ellipse thus has the
    // same fields in the archive as a rectangle, and these fields do not tell the two apart.
    PrimitiveArchive::LoadIntoCopy(*this, ar, &EllipsePrimitive::Load);
}

void TriangleShapePrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Written in place because this class has no Store of its own; the three points must stay
        // in step with Load below.
        UnlitShapePrimitive::Store(ar);
        ar << m_point1;
        ar << m_point2;
        ar << m_point3;
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &TriangleShapePrimitive::Load);
}

void TriangleShapePrimitive::Load(CArchive& ar)
{
    // The origin comes back with the shape and point 1 is read separately, so the two may differ
    // after loading if they differed when stored.
    UnlitShapePrimitive::Load(ar);
    ar >> m_point1;
    ar >> m_point2;
    ar >> m_point3;
}

void TextStringPrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &TextStringPrimitive::Load);
}

void TextStringPrimitive::Store(CArchive& ar)
{
    UnlitShapePrimitive::Store(ar);
    ar << m_text;
    // StoreFace and LoadFace must stay paired, between the text and the cursor position.
    m_font.StoreFace(ar);
    ar << m_cursorPosition;
    PrimitiveArchive::StoreFlag(ar, m_showCursor);
}

void TextStringPrimitive::Load(CArchive& ar)
{
    UnlitShapePrimitive::Load(ar);
    ar >> m_text;
    m_font.LoadFace(ar);
    ar >> m_cursorPosition;
    // The shape's own flags go through LoadFlag; this one and the text box's handles use the
    // stricter reading.
    m_showCursor = AnnotationLoadStrictFlag(ar);
}

void TextBoxPrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &TextBoxPrimitive::Load);
}

void TextBoxPrimitive::Store(CArchive& ar)
{
    // Starts with the whole text string record, which itself starts with the shape.
    TextStringPrimitive::Store(ar);
    ar << m_boxWidth;
    PrimitiveArchive::StoreFlag(ar, m_showHandles);
}

void TextBoxPrimitive::Load(CArchive& ar)
{
    TextStringPrimitive::Load(ar);
    ar >> m_boxWidth;
    m_showHandles = AnnotationLoadStrictFlag(ar);
}

void TextCalloutPrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Store is the text box's; the callout's two points follow it, and Load has to read them
        // in this order.
        Store(ar);
        ar << m_location;
        ar << m_location2d;
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &TextCalloutPrimitive::Load);
}

void TextCalloutPrimitive::Load(CArchive& ar)
{
    TextBoxPrimitive::Load(ar);
    ar >> m_location;
    // Although the renderer sets this value, it is part of the record and must be read, or
    // whatever follows in the archive would be misread.
    ar >> m_location2d;
}

} // namespace Halcyne

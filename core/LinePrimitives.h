// The unlit 3-D line kinds: lines, dashed lines, line arrays, dots and arcs.
#pragma once

#include "core/GraphicsPrimitive.h"
#include "core/Vertex.h"

#include <vector>

namespace Halcyne {

// A line between two coloured ends. Its ID is the identifier of the first end (ID1); ID2 is
// that of the second.
class LinePrimitive : public UnlitPrimitive, public VertexEnds {
public:
    LinePrimitive() = default;
    LinePrimitive(const Point3d& end1, const Point3d& end2, const Color& color, int width, unsigned id)
        : LinePrimitive(end1, color, end2, color, width, id)
    {
    }
    LinePrimitive(const Point3d& end1, const Point3d& end2, const Color& color, int width, unsigned id, unsigned id2)
        : UnlitPrimitive(id), VertexEnds(end1, color, end2, color), m_width(width), m_ID2(id2)
    {
    }
    LinePrimitive(const Point3d& end1, const Color& color1, const Point3d& end2, const Color& color2, int width,
                  unsigned id)
        : UnlitPrimitive(id), VertexEnds(end1, color1, end2, color2), m_width(width), m_ID2(id)
    {
    }

    int GetWidth() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    unsigned GetID1() const { return m_ID; }
    void SetID1(unsigned id) { m_ID = id; }
    unsigned GetID2() const { return m_ID2; }
    void SetID2(unsigned id) { m_ID2 = id; }

    // u32 ID1; Vertex end 1; Vertex end 2; i32 width; u32 ID2.
    void Serialize(CArchive& ar);
    // Bytes of the stored form in this archive.
    static unsigned StoredSize(const CArchive& ar);

protected:
    void Store(CArchive& ar);
    void Load(CArchive& ar);

private:
    int32_t m_width = 1;
    uint32_t m_ID2 = 0;
};

class DashedLinePrimitive : public LinePrimitive {
public:
    DashedLinePrimitive() = default;
    DashedLinePrimitive(const Point3d& end1, const Point3d& end2, const Color& color, int width, int numDashes,
                        bool startBlank, unsigned id)
        : LinePrimitive(end1, end2, color, width, id), m_numDashes(numDashes), m_startBlank(startBlank)
    {
    }
    DashedLinePrimitive(const Point3d& end1, const Color& color1, const Point3d& end2, const Color& color2, int width,
                        int numDashes, bool startBlank, unsigned id)
        : LinePrimitive(end1, color1, end2, color2, width, id), m_numDashes(numDashes), m_startBlank(startBlank)
    {
    }

    int GetNumDashes() const { return m_numDashes; }
    void SetNumDashes(int numDashes) { m_numDashes = numDashes; }
    // True: the line begins with a gap.
    bool GetStartBlank() const { return m_startBlank; }
    void SetStartBlank(bool startBlank) { m_startBlank = startBlank; }

    // The line; i32 number of dashes; one byte start blank.
    void Serialize(CArchive& ar);

private:
    void Load(CArchive& ar);

    int32_t m_numDashes = 10;
    bool m_startBlank = false;
};

// Many lines drawn with one width; picking follows the identifiers of each line.
class LineArrayPrimitive : public UnlitPrimitive {
public:
    LineArrayPrimitive() = default;
    LineArrayPrimitive(float lineWidth, std::vector<LinePrimitive> lines)
        : m_lineWidth(lineWidth), m_lines(std::move(lines))
    {
    }

    const std::vector<LinePrimitive>& GetLineArray() const { return m_lines; }
    std::vector<LinePrimitive>& GetLineArray() { return m_lines; }
    void SetLineArray(std::vector<LinePrimitive> lines) { m_lines = std::move(lines); }
    float GetLineWidth() const { return m_lineWidth; }
    void SetLineWidth(float width) { m_lineWidth = width; }

    // u32 ID; u32 number of lines; each line; f32 line width.
    void Serialize(CArchive& ar);

private:
    void Load(CArchive& ar);

    float m_lineWidth = 1.0f;
    std::vector<LinePrimitive> m_lines;
};

class DotPrimitive : public UnlitPrimitive {
public:
    DotPrimitive() = default;
    DotPrimitive(const Point3d& point, const Color& color, int width, unsigned id)
        : UnlitPrimitive(id), m_point(point, color), m_width(width)
    {
    }

    const Point3d& GetCoord() const { return m_point.GetPoint(); }
    void SetCoord(const Point3d& point) { m_point.SetPoint(point); }
    const Color& GetColor() const { return m_point.GetColor(); }
    void SetColor(const Color& color) { m_point.SetColor(color); }
    int GetWidth() const { return m_width; }
    void SetWidth(int width) { m_width = width; }

    // u32 ID; Vertex; i32 width.
    void Serialize(CArchive& ar);

private:
    void Load(CArchive& ar);

    Vertex m_point;
    int32_t m_width = 1;
};

// An arc drawn as a polyline: the start point turned about the axis line through the centre.
class ArcPrimitive : public UnlitPrimitive {
public:
    ArcPrimitive() = default;
    // Generates segments + 1 points over the whole angle (degrees).
    ArcPrimitive(const Point3d& center, const Point3d& normal, const Point3d& start, double angle, int numSegments,
                 const Color& color, int width, unsigned id);

    // Changing a field does not regenerate the points.
    const Point3d& GetCenter() const { return m_center; }
    void SetCenter(const Point3d& center) { m_center = center; }
    const Point3d& GetNormal() const { return m_normal; }
    void SetNormal(const Point3d& normal) { m_normal = normal; }
    const Point3d& GetStart() const { return m_start; }
    void SetStart(const Point3d& start) { m_start = start; }
    double GetAngle() const { return m_angle; }
    void SetAngle(double angle) { m_angle = static_cast<float>(angle); }
    int GetNumSegments() const { return m_numSegments; }
    void SetNumSegments(int numSegments) { m_numSegments = numSegments; }
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    int GetWidth() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    int GetNumPoints() const { return static_cast<int>(m_points.size()); }
    const Point3d& GetPointAt(int i) const { return m_points[static_cast<std::size_t>(i)]; }

    // u32 ID; point centre, normal, start; u32 colour; the point array (count, three f32 per
    // point whatever the schema); f32 angle; i32 segments; i32 width.
    void Serialize(CArchive& ar);

private:
    void Load(CArchive& ar);

    Point3d m_center;
    Point3d m_normal;
    Point3d m_start;
    float m_angle = 0;
    int32_t m_numSegments = 0;
    Color m_color;
    int32_t m_width = 0;
    Point3d::Array m_points;
};

} // namespace Halcyne

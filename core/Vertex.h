// Vertex (a position and a colour) and VertexNormal (with a normal): the corners of the
// graphics primitives. Plain values without virtual operations, so that a vertex costs 16 bytes.
// VertexEnds: the two coloured ends that lines and cylinders share.
#pragma once

#include "core/Color.h"
#include "core/Point3d.h"

#include <cstddef>
#include <cstdint>
#include <utility>

class CArchive;

namespace Halcyne {

class Vertex {
public:
    Vertex() = default;
    Vertex(const Point3d& point, const Color& color) : m_point(point), m_color(color) {}

    const Point3d& GetPoint() const { return m_point; }
    void SetPoint(const Point3d& point) { m_point = point; }
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }

    // Archive form: u32 colour without its fourth byte, then the point.
    void Serialize(CArchive& ar);
    // Bytes of the stored form in this archive.
    static unsigned StoredSize(const CArchive& ar);

protected:
    Point3d m_point;
    Color m_color;
};

// Same position and the same red, green and blue; the transparency byte is ignored.
bool operator==(const Vertex& a, const Vertex& b);
inline bool operator!=(const Vertex& a, const Vertex& b) { return !(a == b); }

class VertexNormal : public Vertex {
public:
    VertexNormal() = default;
    VertexNormal(const Point3d& position, const Point3d& normal, const Color& color)
        : Vertex(position, color), m_normal(normal)
    {
    }

    const Point3d& GetNormal() const { return m_normal; }
    void SetNormal(const Point3d& normal) { m_normal = normal; }
    void Normalize() { m_normal.Normalize(); }

    // Archive form: u32 colour without its fourth byte, the position, the normal.
    void Serialize(CArchive& ar);
    static unsigned StoredSize(const CArchive& ar);

private:
    Point3d m_normal;
};

bool operator==(const VertexNormal& a, const VertexNormal& b);
inline bool operator!=(const VertexNormal& a, const VertexNormal& b) { return !(a == b); }

// Two coloured ends, a second base of the primitives that have them. Without virtual
// operations or other fields, the ends sit right after the primitive's root as before.
class VertexEnds {
public:
    VertexEnds() = default;
    VertexEnds(const Point3d& end1, const Color& color1, const Point3d& end2, const Color& color2)
        : m_end1(end1, color1), m_end2(end2, color2)
    {
    }

    const Point3d& GetEnd1() const { return m_end1.GetPoint(); }
    void SetEnd1(const Point3d& end) { m_end1.SetPoint(end); }
    const Point3d& GetEnd2() const { return m_end2.GetPoint(); }
    void SetEnd2(const Point3d& end) { m_end2.SetPoint(end); }
    const Color& GetColor1() const { return m_end1.GetColor(); }
    void SetColor1(const Color& color) { m_end1.SetColor(color); }
    const Color& GetColor2() const { return m_end2.GetColor(); }
    void SetColor2(const Color& color) { m_end2.SetColor(color); }

protected:
    // Vertex end 1; Vertex end 2.
    void SerializeEnds(CArchive& ar);

    Vertex m_end1;
    Vertex m_end2;
};

// Helpers for the archive forms of the primitives.
namespace PrimitiveArchive {
// Bytes of a Point3d in this archive: doubles while the schema is unset or below 7.
unsigned PointSize(const CArchive& ar);
// True when fields added with schema 7 are present (the schema, taken as signed, is above 6).
bool HasSchema7Fields(const CArchive& ar);
// A colour as one u32, all four bytes.
void StoreColor(CArchive& ar, const Color& color);
Color LoadColor(CArchive& ar);
// A colour as u32 without its transparency byte.
void StoreOpaqueColor(CArchive& ar, const Color& color);
// A flag stored as u32: non-zero reads as true.
void StoreFlag(CArchive& ar, bool flag);
bool LoadFlag(CArchive& ar);
// A u32 element count checked against the bytes left (each element at least elementSize bytes).
uint32_t LoadCount(CArchive& ar, uint64_t elementSize);
// How many elements to reserve for a count checked by LoadCount: all of them, unless the file
// cannot tell its length (then the check passes and the elements are read one by one).
std::size_t ReserveFor(const CArchive& ar, uint32_t count);

// Loads into a copy and keeps it only when the whole load succeeded, so that a damaged stream
// leaves the value as it was. The caller names its own load operation, private or not.
template <class T, class Owner>
void LoadIntoCopy(T& value, CArchive& ar, void (Owner::*load)(CArchive&))
{
    T loaded(value);
    (loaded.*load)(ar);
    value = std::move(loaded);
}
} // namespace PrimitiveArchive

} // namespace Halcyne

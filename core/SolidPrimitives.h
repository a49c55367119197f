// The lit solids: spheres, ellipsoids, cylinders, cones and flat triangles.
#pragma once

#include "core/GraphicsPrimitive.h"
#include "core/Matrix4x4.h"
#include "core/Vertex.h"

namespace Halcyne {

class SpherePrimitive : public LitPrimitive {
public:
    SpherePrimitive() = default;
    SpherePrimitive(const Point3d& center, double radius, const Color& color, unsigned id)
        : LitPrimitive(id), m_center(center, color), m_radius(static_cast<float>(radius))
    {
    }

    const Point3d& GetCenter() const { return m_center.GetPoint(); }
    void SetCenter(const Point3d& center) { m_center.SetPoint(center); }
    double GetRadius() const { return m_radius; }
    void SetRadius(double radius) { m_radius = static_cast<float>(radius); }
    const Color& GetColor() const { return m_center.GetColor(); }
    void SetColor(const Color& color) { m_center.SetColor(color); }

    // Lit base; Vertex (centre, colour); f32 radius.
    void Serialize(CArchive& ar);

private:
    void Load(CArchive& ar);

    Vertex m_center;
    float m_radius = 0;
};

class EllipsoidPrimitive : public LitPrimitive {
public:
    EllipsoidPrimitive() = default;
    EllipsoidPrimitive(const Point3d& center, const Point3d& size, const Matrix4x4& matrix, const Color& color,
                       unsigned id)
        : LitPrimitive(id), m_center(center, color), m_size(size), m_matrix(matrix)
    {
    }

    const Point3d& GetCenter() const { return m_center.GetPoint(); }
    void SetCenter(const Point3d& center) { m_center.SetPoint(center); }
    const Color& GetColor() const { return m_center.GetColor(); }
    void SetColor(const Color& color) { m_center.SetColor(color); }
    // The three semi-axes.
    const Point3d& GetSize() const { return m_size; }
    void SetSize(const Point3d& size) { m_size = size; }
    // The orientation.
    const Matrix4x4& GetMatrix() const { return m_matrix; }
    void SetMatrix(const Matrix4x4& matrix) { m_matrix = matrix; }

    // Lit base; Vertex; point size; the matrix as 16 f64.
    void Serialize(CArchive& ar);

private:
    void Load(CArchive& ar);

    Vertex m_center;
    Point3d m_size;
    Matrix4x4 m_matrix;
};

class CylinderPrimitive : public LitPrimitive, public VertexEnds {
public:
    CylinderPrimitive() = default;
    // Both end identifiers become id.
    CylinderPrimitive(const Point3d& end1, const Color& color1, const Point3d& end2, const Color& color2, double radius,
                      unsigned id)
        : CylinderPrimitive(end1, color1, end2, color2, radius, id, id, id)
    {
    }
    CylinderPrimitive(const Point3d& end1, const Color& color1, const Point3d& end2, const Color& color2, double radius,
                      unsigned id, unsigned end1ID, unsigned end2ID)
        : LitPrimitive(id), VertexEnds(end1, color1, end2, color2), m_radius(static_cast<float>(radius)),
          m_end1ID(end1ID), m_end2ID(end2ID)
    {
    }

    // Sets the identifier and both end identifiers.
    void SetID(unsigned id) { m_ID = m_end1ID = m_end2ID = id; }

    double GetRadius() const { return m_radius; }
    void SetRadius(double radius) { m_radius = static_cast<float>(radius); }
    unsigned GetEnd1ID() const { return m_end1ID; }
    void SetEnd1ID(unsigned id) { m_end1ID = id; }
    unsigned GetEnd2ID() const { return m_end2ID; }
    void SetEnd2ID(unsigned id) { m_end2ID = id; }
    bool GetIsCapped() const { return m_capped; }
    void SetIsCapped(bool capped) { m_capped = capped; }

    // Motions of both ends (homogeneous product); radius and colours stay.
    void Rotate(const Point3d& axis, const Point3d& center, double degrees);
    void Rotate(const Point3d& axis, double degrees);
    void Transform(const Matrix4x4& m);
    void Translate(const Point3d& d);

    // Lit base; Vertex end 1; Vertex end 2; f32 radius. The end identifiers and the capped
    // flag are not stored.
    void Serialize(CArchive& ar);

private:
    void Load(CArchive& ar);

    float m_radius = 0;
    uint32_t m_end1ID = 0;
    uint32_t m_end2ID = 0;
    bool m_capped = true;
};

class ConePrimitive : public LitPrimitive {
public:
    ConePrimitive() = default;
    ConePrimitive(const Point3d& base, const Point3d& tip, const Color& color, double radius, unsigned id)
        : LitPrimitive(id), m_base(base), m_tip(tip), m_color(color), m_radius(static_cast<float>(radius))
    {
    }

    const Point3d& GetBase() const { return m_base; }
    void SetBase(const Point3d& base) { m_base = base; }
    const Point3d& GetTip() const { return m_tip; }
    void SetTip(const Point3d& tip) { m_tip = tip; }
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    // The radius of the base.
    double GetRadius() const { return m_radius; }
    void SetRadius(double radius) { m_radius = static_cast<float>(radius); }

    // Lit base; point base; point tip; u32 colour (all four bytes); f32 radius.
    void Serialize(CArchive& ar);

private:
    void Load(CArchive& ar);

    Point3d m_base;
    Point3d m_tip;
    Color m_color;
    float m_radius = 0;
};

class TrianglePrimitive : public LitPrimitive {
public:
    TrianglePrimitive() = default;
    TrianglePrimitive(const Point3d& end1, const Point3d& end2, const Point3d& end3, const Point3d& normal,
                      const Color& color, unsigned id)
        : LitPrimitive(id), m_end1(end1), m_end2(end2), m_end3(end3), m_normal(normal), m_color(color)
    {
    }

    const Point3d& GetEnd1() const { return m_end1; }
    void SetEnd1(const Point3d& p) { m_end1 = p; }
    const Point3d& GetEnd2() const { return m_end2; }
    void SetEnd2(const Point3d& p) { m_end2 = p; }
    const Point3d& GetEnd3() const { return m_end3; }
    void SetEnd3(const Point3d& p) { m_end3 = p; }
    const Point3d& GetNormal() const { return m_normal; }
    void SetNormal(const Point3d& normal) { m_normal = normal; }
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }

    // Lit base; three Vertex (each corner with the triangle's colour); point normal. Loading
    // takes the colour from the first vertex.
    void Serialize(CArchive& ar);

private:
    void Load(CArchive& ar);

    Point3d m_end1;
    Point3d m_end2;
    Point3d m_end3;
    Point3d m_normal;
    Color m_color;
};

// The corners and the normal are equal (the colour is not compared).
bool operator==(const TrianglePrimitive& a, const TrianglePrimitive& b);
inline bool operator!=(const TrianglePrimitive& a, const TrianglePrimitive& b) { return !(a == b); }

} // namespace Halcyne

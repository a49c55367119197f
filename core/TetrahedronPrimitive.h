// TetrahedronPrimitive: a solid tetrahedron with four faces, each with its centroid, outward unit
// normal and a flag that hides it; and the decomposition of a point set into tetrahedra that
// hides every shared face, so that only the outer surface of a convex polyhedron is drawn.
#pragma once

#include "core/GraphicsPrimitive.h"
#include "core/Vertex.h"

#include <vector>

namespace Halcyne {

class TetrahedronPrimitive : public LitPrimitive {
public:
    using Array = std::vector<TetrahedronPrimitive>;

    TetrahedronPrimitive() = default;
    // Orders the corners so that ((V1 - V0) x (V2 - V0)) . (V3 - V0) <= 0 and computes the faces.
    TetrahedronPrimitive(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Point3d& p4);

    void GetTetrahedronVertices(Point3d& a, Point3d& b, Point3d& c, Point3d& d) const;
    // The corners of face f (0..3) in drawing order; other f leave the outputs unchanged.
    void GetFaceVertices(int f, Point3d& a, Point3d& b, Point3d& c) const;
    // f must lie in 0..3.
    const Point3d& GetFaceCentroid(int f) const { return m_centroid[f]; }
    const Point3d& GetFaceNormal(int f) const { return m_normal[f]; }
    bool GetHiddenFace(int f) const { return m_hidden[f]; }
    void SetHiddenFace(int f, bool hidden) { m_hidden[f] = hidden; }
    // 4 minus the hidden faces.
    int GetNumFaces() const;
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }

    // Recomputes the centroid and the outward normal of face f; true when the face is flat
    // against its opposite corner.
    bool DefineFaceCentroidAndNormal(int f);
    // True when face f is shown and p lies beyond it (more than 0.001 outside).
    bool PointIsExternal(int f, const Point3d& p) const;

    // Extends a decomposition by one point: a tetrahedron on every face that p lies beyond.
    static void AddNthPointTetrahedra(Array& tetrahedra, const Point3d& p);
    // Appends a decomposition of the points; the first four form the seed. Fewer than four
    // points add nothing.
    static void DecomposePolyhedron(Array& tetrahedra, const Point3d::Array& points);

    // Lit base; for each corner a Vertex (colour, corner), the centroid and the normal of the
    // face with that index. Loading takes the colour from the first vertex; the hidden flags are
    // not stored and stay as they were.
    void Serialize(CArchive& ar);

private:
    void Load(CArchive& ar);
    // The corners of face f and its opposite corner.
    void FaceCorners(int f, const Point3d*& a, const Point3d*& b, const Point3d*& c, const Point3d*& o) const;

    Point3d m_vertex[4];
    bool m_hidden[4] = {false, false, false, false};
    Point3d m_centroid[4];
    Color m_color;
    Point3d m_normal[4];
};

} // namespace Halcyne

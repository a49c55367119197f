// Tetrahedra: face geometry, the point-by-point decomposition of a polyhedron and the archive form.
#include "core/TetrahedronPrimitive.h"

#include "platform/Archive.h"

#include <cmath>

namespace Halcyne {

// Keeps four corners in an order that fixes the winding of the faces, and derives each centroid
// and outward normal from them. Decomposition grows from a seed tetrahedron: each further point is
// tested against the shown faces, and every face it lies beyond is hidden under a new tetrahedron.
// The tests read the stored centroids, normals and hidden flags, so these must be current before a
// point is added.
TetrahedronPrimitive::TetrahedronPrimitive(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Point3d& p4)
{
    m_vertex[0] = p1;
    const Point3d n = CrossProduct(p2 - p1, p3 - p1);
    // For (0,0,0), (1,0,0), (0,1,0) and (0,0,1), n is (0,0,1) and the product is 1, so the second
    // and third points swap and face 0 gets the outward normal (0,0,-1).
    if (DotProduct(p4 - p1, n) > 0) {
        m_vertex[1] = p3;
        m_vertex[2] = p2;
    } else {
        m_vertex[1] = p2;
        m_vertex[2] = p3;
    }
    m_vertex[3] = p4;
    for (int f = 0; f < 4; ++f)
        DefineFaceCentroidAndNormal(f);
}

// The pointers lead into m_vertex and hold only while this object stays in place. f is not checked
// here, so callers keep it in 0..3.
void TetrahedronPrimitive::FaceCorners(int f, const Point3d*& a, const Point3d*& b, const Point3d*& c,
                                       const Point3d*& o) const
{
    // Corner indices of each face in drawing order; the opposite corner is 3 - f.
    static constexpr int kFaceCorners[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    a = &m_vertex[kFaceCorners[f][0]];
    b = &m_vertex[kFaceCorners[f][1]];
    c = &m_vertex[kFaceCorners[f][2]];
    o = &m_vertex[3 - f];
}

void TetrahedronPrimitive::GetTetrahedronVertices(Point3d& a, Point3d& b, Point3d& c, Point3d& d) const
{
    a = m_vertex[0];
    b = m_vertex[1];
    c = m_vertex[2];
    d = m_vertex[3];
}

void TetrahedronPrimitive::GetFaceVertices(int f, Point3d& a, Point3d& b, Point3d& c) const
{
    if (f < 0 || f > 3)
        return;
    const Point3d *pa, *pb, *pc, *po;
    FaceCorners(f, pa, pb, pc, po);
    a = *pa;
    b = *pb;
    c = *pc;
}

int TetrahedronPrimitive::GetNumFaces() const
{
    int n = 4;
    for (bool hidden : m_hidden)
        n -= hidden ? 1 : 0;
    return n;
}

bool TetrahedronPrimitive::DefineFaceCentroidAndNormal(int f)
{
    const Point3d *a, *b, *c, *o;
    FaceCorners(f, a, b, c, o);
    m_centroid[f] = (*a + *b + *c) / 3.0;
    Point3d normal = CrossProduct(*c - *b, *a - *b);
    normal.Normalize();
    // Signed distance of the opposite corner from the face plane; when positive, the normal points
    // into the solid and is reversed. Within 0.001 no side is reliable, so the winding decides.
    const double x = DotProduct(normal, *o - m_centroid[f]);
    if (std::fabs(x) < 0.001) {
        m_normal[f] = normal;
        return true;
    }
    m_normal[f] = x > 0 ? -normal : normal;
    return false;
}

// A hidden face accepts no point, which keeps a second tetrahedron from growing on it.
bool TetrahedronPrimitive::PointIsExternal(int f, const Point3d& p) const
{
    if (m_hidden[f])
        return false;
    return DotProduct(p - m_centroid[f], m_normal[f]) > 0.001;
}

void TetrahedronPrimitive::AddNthPointTetrahedra(Array& tetrahedra, const Point3d& p)
{
    // Indices, not references: appending may move the array.
    const std::size_t first = tetrahedra.size();
    // The bound is fixed beforehand, so tetrahedra added for p are not themselves tested against
    // p.
    for (std::size_t k = 0; k < first; ++k) {
        for (int f = 0; f < 4; ++f) {
            if (!tetrahedra[k].PointIsExternal(f, p))
                continue;
            Point3d a, b, c;
            tetrahedra[k].GetFaceVertices(f, a, b, c);
            // As fourth point, p becomes corner 3, so the opposite face 0 is a, b, c even if the
            // constructor swaps two of them.
            TetrahedronPrimitive added(a, b, c, p);
            added.SetHiddenFace(0, true); // face 0 is the face shared with tetrahedron k
            tetrahedra[k].SetHiddenFace(f, true);
            tetrahedra.push_back(added);
        }
    }
    // New tetrahedra that touch each other hide the faces they share.
    for (std::size_t i = first; i < tetrahedra.size(); ++i) {
        for (std::size_t j = i + 1; j < tetrahedra.size(); ++j) {
            for (int k = 0; k < 4; ++k) {
                if (tetrahedra[i].GetHiddenFace(k))
                    continue;
                for (int l = 0; l < 4; ++l) {
                    // Matching centroids stand for matching corners, whatever their order: new
                    // tetrahedra on faces with a common edge share the face through that edge and
                    // p.
                    if (tetrahedra[i].m_centroid[k].Distance(tetrahedra[j].m_centroid[l]) < 0.001) {
                        tetrahedra[i].SetHiddenFace(k, true);
                        tetrahedra[j].SetHiddenFace(l, true);
                    }
                }
            }
        }
    }
}

void TetrahedronPrimitive::DecomposePolyhedron(Array& tetrahedra, const Point3d::Array& points)
{
    if (points.size() < 4)
        return;
    tetrahedra.emplace_back(points[0], points[1], points[2], points[3]);
    // A point beyond no shown face adds nothing.
    for (std::size_t i = 4; i < points.size(); ++i)
        AddNthPointTetrahedra(tetrahedra, points[i]);
}

void TetrahedronPrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeLit(ar);
        for (int i = 0; i < 4; ++i) {
            Vertex v(m_vertex[i], m_color);
            v.Serialize(ar);
            ar << m_centroid[i] << m_normal[i];
        }
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &TetrahedronPrimitive::Load);
}

void TetrahedronPrimitive::Load(CArchive& ar)
{
    SerializeLit(ar);
    for (int i = 0; i < 4; ++i) {
        Vertex v;
        v.Serialize(ar);
        // Centroids and normals are read back, not recomputed, so the order must match the storing
        // branch of Serialize.
        ar >> m_centroid[i] >> m_normal[i];
        m_vertex[i] = v.GetPoint();
        if (i == 0)
            m_color = v.GetColor();
    }
}

} // namespace Halcyne

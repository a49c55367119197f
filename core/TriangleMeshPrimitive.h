// TriangleMeshPrimitive: a lit mesh of vertices with normals and colours, triangles that index
// them and optionally one object identifier per vertex. The three arrays live in one
// reference-counted record shared by every copy of a mesh; a copy takes arrays of its own only
// when it is about to change them (copy on write). The count is a plain int: meshes that share
// a record are used from one thread at a time.
#pragma once

#include "core/GraphicsPrimitive.h"
#include "core/OIDArray.h"
#include "core/Vertex.h"

#include <vector>

namespace Halcyne {

class Matrix4x4;

// The three corners of one triangle, as positions in the vertex array.
class TriangleIndex {
public:
    TriangleIndex() = default;
    TriangleIndex(int a, int b, int c) : m_index{a, b, c} {}

    void Set(int a, int b, int c)
    {
        m_index[0] = a;
        m_index[1] = b;
        m_index[2] = c;
    }
    // i must lie in 0..2.
    int operator[](int i) const { return m_index[i]; }
    int& operator[](int i) { return m_index[i]; }

    friend bool operator==(const TriangleIndex& a, const TriangleIndex& b)
    {
        return a.m_index[0] == b.m_index[0] && a.m_index[1] == b.m_index[1] && a.m_index[2] == b.m_index[2];
    }

private:
    int32_t m_index[3] = {0, 0, 0};
};

class TriangleMeshPrimitive : public LitPrimitive {
public:
    using VertexArray = std::vector<VertexNormal>;
    using TriangleArray = std::vector<TriangleIndex>;

    // The shared record.
    struct Data {
        int refCount = 1;
        TriangleArray triangles;
        VertexArray vertices;
        std::vector<uint32_t> oids; // per vertex; in use only when there is one for every vertex
    };

    TriangleMeshPrimitive();
    TriangleMeshPrimitive(const VertexArray& vertices, const TriangleArray& triangles, unsigned id);
    // ID 0, with one identifier per vertex.
    TriangleMeshPrimitive(const VertexArray& vertices, const TriangleArray& triangles, const OIDArray& identifiers);
    // Shares the source's record.
    TriangleMeshPrimitive(const TriangleMeshPrimitive& other);
    TriangleMeshPrimitive& operator=(const TriangleMeshPrimitive& other);
    ~TriangleMeshPrimitive();

    // Reading never detaches.
    int GetNumTriangles() const { return static_cast<int>(m_data->triangles.size()); }
    int GetNumVertices() const { return static_cast<int>(m_data->vertices.size()); }
    int GetNumOIDs() const { return static_cast<int>(m_data->oids.size()); }
    // The index must lie within the array.
    const TriangleIndex& GetTriangleAt(int i) const { return m_data->triangles[static_cast<std::size_t>(i)]; }
    const VertexNormal& GetVertexAt(int i) const { return m_data->vertices[static_cast<std::size_t>(i)]; }
    unsigned GetOIDAt(int i) const { return m_data->oids[static_cast<std::size_t>(i)]; }
    const VertexNormal* GetVertices() const { return m_data->vertices.data(); }
    const TriangleArray& GetTriangleArray() const { return m_data->triangles; }
    const VertexArray& GetVertexArray() const { return m_data->vertices; }
    bool GetTwoSided() const { return m_twoSided; }
    float GetLineWidth() const { return m_lineWidth; }

    // The modifiable forms detach first.
    VertexNormal* GetVertices();
    TriangleArray& GetTriangleArray();
    VertexArray& GetVertexArray();

    // Replaces triangles and vertices; a shared record is left to its other sharers (so the
    // new record has no identifiers).
    void Set(const VertexArray& vertices, const TriangleArray& triangles);
    // Ignored for an index out of range; otherwise detaches and changes one element.
    void SetTriangleAt(int i, const TriangleIndex& triangle);
    void SetVertexAt(int i, const VertexNormal& vertex);
    // Writes into the shared record in place: every sharer sees it. The index must lie within
    // the identifier array.
    void SetOIDAt(int i, unsigned id) { m_data->oids[static_cast<std::size_t>(i)] = id; }
    // Empties all three arrays (a shared record is left to its other sharers).
    void Clear();
    void SetTwoSided(bool twoSided) { m_twoSided = twoSided; }
    void SetLineWidth(float width) { m_lineWidth = width; }

    // Gives the mesh a private copy of a shared record, before single elements change.
    void UnlinkData();

    // Motions of the positions (TransformAll also of the normals); each detaches first, except
    // a translation by zero, which changes nothing.
    void Rotate(const Point3d& axis, const Point3d& center, double degrees);
    void Rotate(const Point3d& axis, double degrees);
    void Transform(const Matrix4x4& m);
    void Translate(const Point3d& d);
    // Normals become the image of their tip minus the image of their foot (not renormalised).
    void TransformAll(const Matrix4x4& m);

    // Lit base; u32 number of triangles and three u32 each; u32 number of vertices and each
    // VertexNormal; u32 two-sided (read only when the schema, taken as signed, is above 6).
    // Identifiers, line width and sharing are not stored. Loading checks the counts against the
    // bytes left and every triangle index against the vertex count.
    void Serialize(CArchive& ar);

protected:
    // The sharing protocol.
    void CreateData();
    void DeleteData();
    void CopyData(Data* data);
    // Before a change that replaces everything: a shared record is left to the others.
    void SaveData();

private:
    friend class DisplayList3D;

    void Load(CArchive& ar);

    // Per-vertex identifiers count only when there is one for every vertex.
    bool OIDsInUse() const { return m_data->oids.size() >= m_data->vertices.size(); }
    // The identifier of vertex i under that rule.
    unsigned VertexOID(std::size_t i) const { return OIDsInUse() ? m_data->oids[i] : m_ID; }
    // Writable identifiers (detaches first).
    std::vector<uint32_t>& WritableOIDs();

    Data* m_data = nullptr; // never null between construction and destruction
    bool m_twoSided = false;
    float m_lineWidth = 1.0f;
};

} // namespace Halcyne

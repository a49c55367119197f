// Triangle meshes: the shared record, copy on write, motions and the archive form.
#include "core/TriangleMeshPrimitive.h"

#include "core/Matrix4x4.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

namespace Halcyne {

// Implements a triangle mesh whose arrays live in one reference-counted record, shared by copies
// until one of them is about to write. Changes to single elements or positions go through
// UnlinkData, which copies a shared record; replacing or emptying the mesh goes through SaveData,
// which starts a fresh record instead. A change that must stay private to this mesh has to follow
// one of the two. Loading collects everything in local arrays and installs them only after the
// last check has passed.
TriangleMeshPrimitive::TriangleMeshPrimitive()
{
    CreateData();
}

TriangleMeshPrimitive::TriangleMeshPrimitive(const VertexArray& vertices, const TriangleArray& triangles,
                                             unsigned id)
    : LitPrimitive(id)
{
    CreateData();
    m_data->triangles = triangles;
    m_data->vertices = vertices;
}

TriangleMeshPrimitive::TriangleMeshPrimitive(const VertexArray& vertices, const TriangleArray& triangles,
                                             const OIDArray& identifiers)
{
    CreateData();
    m_data->triangles = triangles;
    m_data->vertices = vertices;
    // The length is not compared with the vertices; if the list is shorter, VertexOID answers with
    // the primitive's own ID instead.
    m_data->oids.assign(identifiers.begin(), identifiers.end());
}

TriangleMeshPrimitive::TriangleMeshPrimitive(const TriangleMeshPrimitive& other)
    : LitPrimitive(other), m_twoSided(other.m_twoSided), m_lineWidth(other.m_lineWidth)
{
    // m_data is still null from its initialiser, so CopyData releases nothing and just joins the
    // source's record.
    CopyData(other.m_data);
}

TriangleMeshPrimitive& TriangleMeshPrimitive::operator=(const TriangleMeshPrimitive& other)
{
    if (this == &other)
        return *this;
    LitPrimitive::operator=(other);
    CopyData(other.m_data);
    m_twoSided = other.m_twoSided;
    m_lineWidth = other.m_lineWidth;
    return *this;
}

TriangleMeshPrimitive::~TriangleMeshPrimitive()
{
    DeleteData();
}

void TriangleMeshPrimitive::CreateData()
{
    m_data = new Data;
}

// Leaves m_data null, so except in the destructor a record must be attached straight afterwards.
void TriangleMeshPrimitive::DeleteData()
{
    if (!m_data)
        return;
    if (m_data->refCount <= 1)
        delete m_data; // the last sharer frees the record
    else
        --m_data->refCount;
    m_data = nullptr;
}

void TriangleMeshPrimitive::CopyData(Data* data)
{
    // Releasing a record held by this mesh alone would free it before its count could be raised
    // again.
    if (data == m_data && data)
        return;
    DeleteData();
    if (data) {
        ++data->refCount;
        m_data = data;
    } else {
        CreateData();
    }
}

// An unshared record stays with its contents, so Set then keeps the old identifiers and Clear has
// to empty the arrays itself.
void TriangleMeshPrimitive::SaveData()
{
    if (m_data->refCount > 1) {
        DeleteData();
        CreateData();
    }
}

void TriangleMeshPrimitive::UnlinkData()
{
    if (m_data->refCount < 2)
        return;
    Data* shared = m_data;
    // The copy is complete before the count drops, so a failed allocation leaves the mesh attached
    // as before. With three sharers, the old record goes from 3 to 2 and the new one starts at 1.
    Data* own = new Data{1, shared->triangles, shared->vertices, shared->oids};
    --shared->refCount;
    m_data = own;
}

VertexNormal* TriangleMeshPrimitive::GetVertices()
{
    UnlinkData();
    return m_data->vertices.data();
}

// The reference points into the current record. If the mesh is copied later, writes through a kept
// reference reach the copy too, so fetch it again after copying.
TriangleMeshPrimitive::TriangleArray& TriangleMeshPrimitive::GetTriangleArray()
{
    UnlinkData();
    return m_data->triangles;
}

TriangleMeshPrimitive::VertexArray& TriangleMeshPrimitive::GetVertexArray()
{
    UnlinkData();
    return m_data->vertices;
}

std::vector<uint32_t>& TriangleMeshPrimitive::WritableOIDs()
{
    UnlinkData();
    return m_data->oids;
}

void TriangleMeshPrimitive::Set(const VertexArray& vertices, const TriangleArray& triangles)
{
    SaveData();
    m_data->triangles = triangles;
    m_data->vertices = vertices;
}

void TriangleMeshPrimitive::SetTriangleAt(int i, const TriangleIndex& triangle)
{
    if (i < 0 || i >= GetNumTriangles())
        return;
    UnlinkData();
    m_data->triangles[static_cast<std::size_t>(i)] = triangle;
}

void TriangleMeshPrimitive::SetVertexAt(int i, const VertexNormal& vertex)
{
    if (i < 0 || i >= GetNumVertices())
        return;
    UnlinkData();
    m_data->vertices[static_cast<std::size_t>(i)] = vertex;
}

void TriangleMeshPrimitive::Clear()
{
    SaveData();
    m_data->triangles.clear();
    m_data->vertices.clear();
    m_data->oids.clear();
}

void TriangleMeshPrimitive::Rotate(const Point3d& axis, const Point3d& center, double degrees)
{
    Transform(Matrix4x4(axis, center, degrees));
}

void TriangleMeshPrimitive::Rotate(const Point3d& axis, double degrees)
{
    Transform(Matrix4x4(axis, degrees));
}

void TriangleMeshPrimitive::Transform(const Matrix4x4& m)
{
    // Normals are left alone here, and so also by both Rotate forms.
    UnlinkData();
    for (VertexNormal& v : m_data->vertices)
        v.SetPoint(v.GetPoint() * m);
}

void TriangleMeshPrimitive::TransformAll(const Matrix4x4& m)
{
    UnlinkData();
    for (VertexNormal& v : m_data->vertices) {
        const Point3d foot = v.GetPoint() * m;
        // Must be computed before SetPoint replaces the old position. A shift by (5,0,0) takes
        // foot (1,0,0) to (6,0,0) and tip (1,0,1) to (6,0,1), so the normal stays (0,0,1).
        const Point3d tip = (v.GetPoint() + v.GetNormal()) * m;
        v.SetPoint(foot);
        v.SetNormal(tip - foot);
    }
}

void TriangleMeshPrimitive::Translate(const Point3d& d)
{
    // The negated test also returns when the squared length is NaN.
    if (!(d.Length2() > 0))
        return;
    UnlinkData();
    for (VertexNormal& v : m_data->vertices)
        v.SetPoint(v.GetPoint() + d);
}

void TriangleMeshPrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeLit(ar);
        ar << static_cast<uint32_t>(m_data->triangles.size());
        for (const TriangleIndex& t : m_data->triangles)
            ar << static_cast<uint32_t>(t[0]) << static_cast<uint32_t>(t[1]) << static_cast<uint32_t>(t[2]);
        ar << static_cast<uint32_t>(m_data->vertices.size());
        for (VertexNormal& v : m_data->vertices)
            v.Serialize(ar);
        PrimitiveArchive::StoreFlag(ar, m_twoSided);
        return;
    }

    // Read everything aside first: a damaged stream leaves the mesh and its sharers as they were.
    const LitPrimitive saved(*this);
    try {
        Load(ar);
    } catch (...) {
        // Only the lit base needs restoring, because Load changes the mesh's own members after its
        // last step that can throw.
        static_cast<LitPrimitive&>(*this) = saved;
        throw;
    }
}

void TriangleMeshPrimitive::Load(CArchive& ar)
{
    SerializeLit(ar);
    // Three u32 indices take 12 bytes, so a count of 100 needs 1200 more bytes.
    const uint32_t numTriangles = PrimitiveArchive::LoadCount(ar, 12);
    TriangleArray triangles;
    triangles.reserve(PrimitiveArchive::ReserveFor(ar, numTriangles));
    for (uint32_t i = 0; i < numTriangles; ++i) {
        uint32_t a = 0, b = 0, c = 0;
        ar >> a >> b >> c;
        triangles.emplace_back(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c));
    }
    const uint32_t numVertices = PrimitiveArchive::LoadCount(ar, VertexNormal::StoredSize(ar));
    VertexArray vertices;
    vertices.reserve(PrimitiveArchive::ReserveFor(ar, numVertices));
    for (uint32_t i = 0; i < numVertices; ++i) {
        VertexNormal v;
        v.Serialize(ar);
        vertices.push_back(v);
    }
    // Archives without this field leave the mesh's current setting in place.
    bool twoSided = m_twoSided;
    if (PrimitiveArchive::HasSchema7Fields(ar))
        twoSided = PrimitiveArchive::LoadFlag(ar);

    // The unsigned comparison catches negative indices as well: with 3 vertices, 2 passes, 3
    // fails, and -1 becomes 4294967295 and fails.
    for (const TriangleIndex& t : triangles)
        for (int k = 0; k < 3; ++k)
            if (static_cast<uint32_t>(t[k]) >= numVertices)
                AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);

    // Never write into a record that other meshes share; the identifiers stay.
    if (m_data->refCount > 1) {
        Data* own = new Data{1, {}, {}, m_data->oids};
        DeleteData();
        m_data = own;
    }
    // Kept identifiers may no longer match: with 3 of them and 4 loaded vertices, OIDsInUse is
    // false and VertexOID falls back to m_ID.
    m_data->triangles = std::move(triangles);
    m_data->vertices = std::move(vertices);
    m_twoSided = twoSided;
}

} // namespace Halcyne

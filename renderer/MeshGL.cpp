// Tessellated spheres and cylinders, drawn one at a time or gathered into indexed batches.
#include "renderer/MeshGL.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <numbers>

using Halcyne::Color;
using Halcyne::Matrix4x4;
using Halcyne::Point3d;

namespace {
// Directions closer than this to parallel give a half tube no facing side.
constexpr double kParallelEps = 1e-6;

// Decides how MakeFrame reads its reference: for the values 1 and 3 it is a point that the viewer
// looks from, for all other values it is already a direction towards the viewer.
bool IsPerspective(int projection) { return projection == 1 || projection == 3; }

Point3d Cross(const Point3d& a, const Point3d& b)
{
    return Point3d(a.GetY() * b.GetZ() - a.GetZ() * b.GetY(), a.GetZ() * b.GetX() - a.GetX() * b.GetZ(),
                   a.GetX() * b.GetY() - a.GetY() * b.GetX());
}
} // namespace

// The normal matrix is worked out once here, so that each later Normal call costs only nine
// multiplications.
EyeTransform::EyeTransform(const Matrix4x4& mv) : modelView(mv)
{
    // Rows of the row-vector matrix are the images of the axes; normals take the inverse
    // transpose, which for row vectors is the inverse's transpose applied on the right.
    double a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = mv.Get(i, j);
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // A flattened or non-finite model-view has no usable inverse; normal then keeps the identity
    // from its member initialiser, and only modelView is taken over.
    if (det == 0 || !std::isfinite(det))
        return;
    // normal[i][j] = inverse(a)[j][i] = cofactor(i, j) / det.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Taking the two other rows and columns in cyclic order gives each cofactor its sign
            // without a (-1)^(i+j) factor. A stretch by 2 along x has det 2 and cofactor 1 at (0,
            // 0), so normal[0][0] becomes 0.5.
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            normal[i][j] = (a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1]) / det;
        }
}

// The fourth column is not read and no division by w follows, so the model-view must be affine.
void EyeTransform::Point(double x, double y, double z, float out[3]) const
{
    const Matrix4x4& m = modelView;
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>(x * m.Get(0, k) + y * m.Get(1, k) + z * m.Get(2, k) + m.Get(3, k));
}

// Leaves out the translation row that Point adds, so that offsets and axes can be summed onto a
// point that has already been transformed.
void EyeTransform::Direction(double x, double y, double z, float out[3]) const
{
    const Matrix4x4& m = modelView;
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>(x * m.Get(0, k) + y * m.Get(1, k) + z * m.Get(2, k));
}

// The result is not brought back to unit length: under a model-view that scales by 2, a unit
// normal comes out with length 0.5.
void EyeTransform::Normal(double x, double y, double z, float out[3]) const
{
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>(x * normal[0][k] + y * normal[1][k] + z * normal[2][k]);
}

// The arrays start with indeterminate contents; only the first m_vertexCount vertices and
// m_indexCount indices may be read.
MeshBatchGL::MeshBatchGL()
    : m_vertices(std::make_unique_for_overwrite<MeshVertexGL[]>(kMaxVertices)),
      m_indices(std::make_unique_for_overwrite<uint16_t[]>(kMaxIndices))
{
}

void MeshBatchGL::LitColor(const Color& c, uint8_t rgba[4])
{
    rgba[0] = c.GetR();
    rgba[1] = c.GetG();
    rgba[2] = c.GetB();
    // Since 0 is turned into 255, a wholly transparent colour cannot be asked for this way; 1 to
    // 255 pass unchanged.
    rgba[3] = c.GetA() != 0 ? c.GetA() : 255;
}

void MeshBatchGL::SetTarget(Target* target, int limit)
{
    // What is still gathered belongs to the old target, so it has to go out before m_target
    // changes.
    Flush();
    m_target = target;
    m_limit = std::max(limit, 1);
    if (target) {
        // Only the counters start again. The chunk list keeps its GL buffers, which the next
        // flushes fill anew from the first.
        target->used = 0;
        target->flushes = 0;
        target->overflowed = false;
    }
}

// Call this before the first AddVertex of a primitive: it keeps all of the primitive's vertices in
// one batch, as its indices cannot reach into another. One primitive must by itself fit within
// both limits, since it is never split. With 65000 vertices held, a request for 600 would make
// 65600, so the batch is flushed and 0 is returned; a request for 536 fills it exactly and returns
// 65000.
uint32_t MeshBatchGL::Begin(int vertices, int indices)
{
    if (m_vertexCount + vertices > kMaxVertices || m_indexCount + indices > kMaxIndices)
        Flush();
    return static_cast<uint32_t>(m_vertexCount);
}

// Shifts a mesh's own numbering, which starts at 0, to where its vertices begin in the batch. The
// room is not checked here but was secured by Begin, which also keeps b + i below 65536, so the
// narrowing loses nothing.
void MeshBatchGL::AddIndices(uint32_t base, const std::vector<uint16_t>& local)
{
    uint16_t* out = m_indices.get() + m_indexCount;
    const auto b = static_cast<uint16_t>(base);
    for (const uint16_t i : local)
        *out++ = static_cast<uint16_t>(b + i);
    m_indexCount += static_cast<int>(local.size());
}

// Needs a current context. Buffer names are made at the first use of a chunk and kept in it, so
// the chunk must outlive this call for them to be used again or deleted.
void MeshBatchGL::Upload(MeshChunkGL& c, const MeshVertexGL* vertices, int vertexCount, const uint16_t* indices,
                         int indexCount)
{
    if (c.vertexBuffer == 0)
        glGenBuffers(1, &c.vertexBuffer);
    if (c.indexBuffer == 0)
        glGenBuffers(1, &c.indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, c.vertexBuffer);
    const auto vertexBytes = static_cast<GLsizeiptr>(sizeof(MeshVertexGL)) * vertexCount;
    // A buffer gets its room once, at a full batch, and is written over in later frames: making
    // storage again every frame costs the driver fresh pages each time.
    if (c.vertexRoom < vertexCount) {
        // A null pointer reserves storage without filling it; the glBufferSubData below then
        // writes just the part in use.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(MeshVertexGL)) * kMaxVertices, nullptr,
                     GL_DYNAMIC_DRAW);
        c.vertexRoom = kMaxVertices;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.indexBuffer);
    if (c.indexRoom < indexCount) {
        // Index counts vary with the kinds batched: room in steps of 16384.
        const int room = std::min(kMaxIndices, (indexCount + 16383) / 16384 * 16384);
        // For 20000 indices the room becomes 32768, so a later batch of 30000 fits without new
        // storage.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t)) * room, nullptr,
                     GL_DYNAMIC_DRAW);
        c.indexRoom = room;
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(uint16_t)) * indexCount, indices);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Draw relies on these counts, not on the room: anything in the buffers beyond them is left
    // from earlier batches.
    c.vertices = vertexCount;
    c.indices = indexCount;
}

void MeshBatchGL::Draw(const MeshChunkGL* chunks, int count)
{
    if (count <= 0)
        return;
    // The lighting bit brings back the material and the colour-material switch, the current bit
    // the colour, which is undefined after drawing with a colour array. The matrix mode is not
    // saved and stays GL_MODELVIEW on return.
    glPushAttrib(GL_LIGHTING_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The vertices are already in eye coordinates; the caller's model-view would transform them a
    // second time.
    glLoadIdentity();
    // The tracked parameters are chosen before tracking is switched on, because enabling it copies
    // the current colour into them at once.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    constexpr auto stride = static_cast<GLsizei>(sizeof(MeshVertexGL));
    for (int i = 0; i < count; ++i) {
        const MeshChunkGL& c = chunks[i];
        // An empty chunk may have no buffers yet, and with no vertices the end of the range below
        // would be -1.
        if (c.indices == 0)
            continue;
        glBindBuffer(GL_ARRAY_BUFFER, c.vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.indexBuffer);
        // Each pointer call records the buffer bound at that moment, so all three are repeated for
        // every chunk, after its binding. The last argument is a byte offset into that buffer.
        glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(MeshVertexGL, position)));
        glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(MeshVertexGL, normal)));
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(offsetof(MeshVertexGL, rgba)));
        // The range spares the driver a scan of the indices for their bounds.
        glDrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(c.vertices - 1), c.indices, GL_UNSIGNED_SHORT,
                            nullptr);
    }
    // Client arrays elsewhere take pointers, not offsets into a bound buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

// The destination is chosen when the batch is flushed, not when triangles are added: a capture
// comes before the target, and the target before the batch's own chunk. Vertices without any
// indices are simply dropped.
void MeshBatchGL::Flush()
{
    if (m_indexCount > 0 && m_capture) {
        m_capture->counted += static_cast<std::size_t>(m_vertexCount);
        if (m_capture->countOnly) {
            m_vertexCount = 0;
            m_indexCount = 0;
            return;
        }
        // Batch indices restart at 0 after each flush, so they are moved behind the vertices
        // captured so far. With 65536 captured already, index 5 becomes 65541, which is why the
        // capture holds 32-bit indices.
        const auto base = static_cast<uint32_t>(m_capture->vertices.size());
        m_capture->vertices.insert(m_capture->vertices.end(), m_vertices.get(), m_vertices.get() + m_vertexCount);
        for (int i = 0; i < m_indexCount; ++i)
            m_capture->indices.push_back(base + m_indices[static_cast<std::size_t>(i)]);
    } else if (m_indexCount > 0) {
        std::vector<MeshChunkGL>* chunks = &m_own;
        int at = 0;
        if (m_target) {
            Target& t = *m_target;
            if (t.used >= m_limit) {
                // Over the limit: the chunks are written again from the first, and the target
                // no longer holds the whole of what was drawn.
                t.used = 0;
                // With a limit of 2, the third flush sets used to 0, writes chunk 0 again and
                // leaves used at 1. From then on used no longer tells how many batches there were;
                // flushes does.
                t.overflowed = true;
            }
            at = t.used++;
            ++t.flushes;
            chunks = &t.chunks;
        }
        if (static_cast<int>(chunks->size()) <= at)
            chunks->resize(static_cast<std::size_t>(at) + 1);
        // Taken only after the resize, which may move the chunks and would leave an earlier
        // reference dangling.
        MeshChunkGL& c = (*chunks)[static_cast<std::size_t>(at)];
        Upload(c, m_vertices.get(), m_vertexCount, m_indices.get(), m_indexCount);
        Draw(&c, 1);
    }
    m_vertexCount = 0;
    m_indexCount = 0;
}

// Buffer names mean something only in their own context, so once that is gone they are dropped
// without a GL call. Only the chunk list is emptied; a Target's counters stay until the next
// SetTarget.
void MeshBatchGL::Release(std::vector<MeshChunkGL>& chunks, bool deleteBuffers)
{
    if (deleteBuffers)
        for (const MeshChunkGL& c : chunks) {
            if (c.vertexBuffer)
                glDeleteBuffers(1, &c.vertexBuffer);
            if (c.indexBuffer)
                glDeleteBuffers(1, &c.indexBuffer);
        }
    chunks.clear();
}

void MeshBatchGL::ReleaseOwn(bool deleteBuffers) { Release(m_own, deleteBuffers); }

// At least 3 slices and 2 stacks are kept, so there is always one row between the poles. The poles
// are not stored in m_v: 12 slices and 6 stacks give 5 rows of 12 unit vectors, 180 floats.
SphereMeshGL::SphereMeshGL(int slices, int stacks) : m_slices(std::max(slices, 3)), m_stacks(std::max(stacks, 2))
{
    m_v.reserve(3 * static_cast<std::size_t>(m_slices * (m_stacks - 1)));
    for (int i = 1; i < m_stacks; ++i) {
        const double theta = std::numbers::pi * i / m_stacks;
        for (int j = 0; j < m_slices; ++j) {
            const double phi = 2 * std::numbers::pi * j / m_slices;
            m_v.push_back(static_cast<float>(std::cos(phi) * std::sin(theta)));
            m_v.push_back(static_cast<float>(std::sin(phi) * std::sin(theta)));
            m_v.push_back(static_cast<float>(std::cos(theta)));
        }
    }
    // Row stacks / 2 is the equator when stacks is even: with 6 stacks, row 3 has theta = 90°.
    m_frontIndices = TriangleIndices(m_slices, m_stacks / 2, false, m_stacks);
    m_wholeIndices = TriangleIndices(m_slices, m_stacks - 1, true, m_stacks);
}

// The numbering must match the order in which Append adds its vertices, and the highest number
// must fit in 16 bits. For 12 slices and 6 stacks the whole sphere has 120 triangles, 360 indices,
// over the vertices 0 to 61. The j % n in row joins the last longitude to the first.
std::vector<uint16_t> SphereMeshGL::TriangleIndices(int n, int lastRow, bool bottomCap, int stacks)
{
    // Vertex 0 is the top pole, 1 + (i - 1) n + j is longitude j of row i, and the bottom pole
    // follows row stacks - 1.
    const auto row = [n](int i, int j) { return static_cast<uint16_t>(1 + (i - 1) * n + (j % n)); };
    std::vector<uint16_t> t;
    for (int j = 0; j < n; ++j) // the top fan
        t.insert(t.end(), {uint16_t{0}, row(1, j), row(1, j + 1)});
    if (bottomCap) {
        // The bottom fan runs j = n - 1 down to 0 and closes on n - 1.
        const auto pole = static_cast<uint16_t>(row(stacks - 1, n - 1) + 1);
        // Longitudes run backwards here because the pole is seen from below; this keeps the
        // winding counter-clockwise from outside, as in the top fan.
        for (int k = 0; k < n; ++k) {
            const int j = n - 1 - k;
            const int next = (j - 1 + n) % n;
            t.insert(t.end(), {pole, row(stacks - 1, j), row(stacks - 1, next)});
        }
    }
    // Rows i and i + 1 bound a band, so a lastRow of 1 leaves only the fans.
    for (int i = 1; i < lastRow; ++i) // strips (a_j, b_j, a_j+1), (a_j+1, b_j, b_j+1)
        for (int j = 0; j < n; ++j)
            t.insert(t.end(), {row(i, j), row(i + 1, j), row(i, j + 1), row(i, j + 1), row(i + 1, j), row(i + 1, j + 1)});
    return t;
}

// Counts the vertices of immediate mode, where fans and strips repeat shared ones: a fan is the
// pole, its slices and a closing vertex. For 12 slices and 6 stacks the whole sphere gives 2 · 14
// + 4 · 26 = 132, against the 62 that Append adds.
int SphereMeshGL::CountVertices(bool frontHalfOnly) const
{
    const int fan = m_slices + 2;
    const int lastRow = frontHalfOnly ? m_stacks / 2 : m_stacks - 1;
    const int bands = std::max(lastRow - 1, 0);
    return fan * (frontHalfOnly ? 1 : 2) + bands * (2 * m_slices + 2);
}

void SphereMeshGL::DrawUnit(double radius, bool frontHalfOnly) const
{
    const float r = static_cast<float>(radius);
    // The radius goes into the positions and not into the matrix, so the normals stay unit
    // vectors. The normal is set first because glVertex takes the one current at that moment.
    auto vertex = [r](const float* v) {
        glNormal3fv(v);
        glVertex3f(r * v[0], r * v[1], r * v[2]);
    };

    glBegin(GL_TRIANGLE_FAN);
    glNormal3f(0, 0, 1);
    glVertex3f(0, 0, r);
    for (int j = 0; j < m_slices; ++j)
        vertex(V(j, 1));
    // Repeats the first longitude to close the fan; without it one slice would be missing.
    vertex(V(0, 1));
    glEnd();

    int lastRow = m_stacks - 1;
    if (frontHalfOnly) {
        lastRow = m_stacks / 2;
    } else {
        glBegin(GL_TRIANGLE_FAN);
        glNormal3f(0, 0, -1);
        glVertex3f(0, 0, -r);
        for (int j = m_slices - 1; j >= 0; --j)
            vertex(V(j, m_stacks - 1));
        vertex(V(m_slices - 1, m_stacks - 1));
        glEnd();
    }

    for (int i = 1; i < lastRow; ++i) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int j = 0; j < m_slices; ++j) {
            vertex(V(j, i));
            vertex(V(j, i + 1));
        }
        vertex(V(0, i));
        vertex(V(0, i + 1));
        glEnd();
    }
}

// The model-view translated to the centre, with its rotation replaced by the scale: the same
// matrix that translating and reading back would give, computed here.
void SphereMeshGL::Draw(double radius, const Point3d& c, bool frontHalfOnly, const Matrix4x4& mv) const
{
    const double x = c.GetX(), y = c.GetY(), z = c.GetZ();
    double m[16] = {};
    // With no rotation left, the mesh's z axis is the eye's z axis, so the top pole faces the
    // viewer and the front half covers the visible side.
    m[0] = m[5] = m[10] = m_scale;
    for (int k = 0; k < 3; ++k)
        m[12 + k] = x * mv.Get(0, k) + y * mv.Get(1, k) + z * mv.Get(2, k) + mv.Get(3, k);
    // The translation sits in elements 12 to 14, where OpenGL expects it, and w is carried along,
    // unlike in EyeTransform::Point.
    m[15] = x * mv.Get(0, 3) + y * mv.Get(1, 3) + z * mv.Get(2, 3) + mv.Get(3, 3);
    // The load overwrites the current matrix, so it is pushed first. The matrix mode must already
    // be model-view.
    glPushMatrix();
    glLoadMatrixd(m);
    DrawUnit(radius, frontHalfOnly);
    glPopMatrix();
}

void SphereMeshGL::Append(MeshBatchGL& batch, double radius, const Point3d& c, bool frontHalfOnly,
                          const EyeTransform& eye, const Color& color) const
{
    // Must give the same last row as the index list chosen below, or the indices would name
    // vertices that were not added. For 12 slices and 6 stacks the front half has 1 + 3 · 12 = 37
    // vertices.
    const int rows = frontHalfOnly ? m_stacks / 2 : m_stacks - 1;
    const int vertices = 1 + rows * m_slices + (frontHalfOnly ? 0 : 1);
    const std::vector<uint16_t>& indices = frontHalfOnly ? m_frontIndices : m_wholeIndices;
    const uint32_t base = batch.Begin(vertices, static_cast<int>(indices.size()));
    uint8_t rgba[4];
    MeshBatchGL::LitColor(color, rgba);
    float centre[3];
    eye.Point(c.GetX(), c.GetY(), c.GetZ(), centre);
    // Eye-aligned: the unit vectors are already eye directions, the normals need no transform.
    const float s = static_cast<float>(m_scale * radius);
    const auto add = [&](const float* v) {
        const float p[3] = {centre[0] + s * v[0], centre[1] + s * v[1], centre[2] + s * v[2]};
        batch.AddVertex(p, v, rgba);
    };
    static constexpr float kTop[3] = {0, 0, 1};
    static constexpr float kBottom[3] = {0, 0, -1};
    // Top pole, rows from the top, then bottom pole: this is the order that TriangleIndices
    // numbers.
    add(kTop);
    for (int i = 1; i <= rows; ++i)
        for (int j = 0; j < m_slices; ++j)
            add(V(j, i));
    if (!frontHalfOnly)
        add(kBottom);
    batch.AddIndices(base, indices);
}

void SphereMeshGL::DrawEllipsoid(const Point3d& c, const Point3d& semiAxes, const Matrix4x4& orientation) const
{
    // Unequal semi-axes change the length of the transformed normals, so OpenGL has to renormalise
    // them for the lighting. The switch is off on return, whatever it was before.
    glEnable(GL_NORMALIZE);
    glPushMatrix();
    // The call nearest the drawing acts first on a vertex: scaling along the sphere's own axes,
    // then the turn, then the move to the centre.
    glTranslated(c.GetX(), c.GetY(), c.GetZ());
    glMultMatrixd(orientation);
    glScaled(semiAxes.GetX(), semiAxes.GetY(), semiAxes.GetZ());
    DrawUnit(1.0, false);
    glPopMatrix();
    glDisable(GL_NORMALIZE);
}

// At least 2 sides are kept, so that a half tube has at least one face. Both index lists are built
// once, since they depend only on sides and segments.
CylinderMeshGL::CylinderMeshGL(int sides, int segments) : m_sides(std::max(sides, 2)), m_segments(std::max(segments, 1))
{
    for (int k = 0; k < m_sides; ++k) {
        const double a = 2 * std::numbers::pi * k / m_sides;
        m_cosSin.push_back(static_cast<float>(std::cos(a)));
        m_cosSin.push_back(static_cast<float>(std::sin(a)));
    }
    m_fullIndices = TubeIndices(false);
    m_halfIndices = TubeIndices(true);
}

void CylinderMeshGL::Ring(int k, bool halfTube, float& c, float& s) const
{
    // With an odd number of sides the table has no entry at 180°: for 5 sides the half ends at k =
    // 2, which the table puts at 144°.
    if (halfTube && k == m_sides / 2) {
        c = -1; // the closing pair of a half tube lies at 180°
        s = 0;
        return;
    }
    // The remainder lets k = m_sides return to angle 0, which closes a full tube in Draw.
    c = m_cosSin[2 * static_cast<std::size_t>(k % m_sides)];
    s = m_cosSin[2 * static_cast<std::size_t>(k % m_sides) + 1];
}

std::vector<uint16_t> CylinderMeshGL::TubeIndices(bool halfTube) const
{
    // Ring r holds the vertices at z = r L / m; the strip pairs (top k, bottom k).
    const int K = halfTube ? m_sides / 2 : m_sides;
    // A full ring shares its first vertex as its last, while a half tube is open and needs one
    // more. With 6 sides and 1 segment, the full tube has 12 vertices and 36 indices, the half
    // tube 8 and 18.
    const int ringSize = halfTube ? K + 1 : K;
    std::vector<uint16_t> t;
    for (int seg = 0; seg < m_segments; ++seg) {
        // The remainder takes effect only for a full tube, where k + 1 can reach ringSize.
        const auto bottom = [&](int k) { return static_cast<uint16_t>(seg * ringSize + k % ringSize); };
        const auto top = [&](int k) { return static_cast<uint16_t>((seg + 1) * ringSize + k % ringSize); };
        for (int k = 0; k < K; ++k)
            t.insert(t.end(), {top(k), bottom(k), top(k + 1), top(k + 1), bottom(k), bottom(k + 1)});
    }
    return t;
}

// Callers must go by f.halfTube and not by their own argument, because a requested half may come
// back as a full tube.
bool CylinderMeshGL::MakeFrame(const Point3d& e1, const Point3d& e2, bool halfTube, int projection,
                               const Point3d& reference, Frame& f) const
{
    const Point3d axis = e2 - e1;
    f.length = axis.Length();
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(f.length > 0) || !std::isfinite(f.length))
        return false;
    f.origin = e1;
    f.halfTube = false;
    if (halfTube) {
        const Point3d d = axis / f.length;
        // In perspective the direction to the viewer is measured from the middle of the tube.
        Point3d a = IsPerspective(projection) ? reference - e1.MidPoint(e2) : reference;
        const double aLen = a.Length();
        Point3d b = aLen > 0 ? Cross(d, a / aLen) : Point3d();
        const double bLen = b.Length();
        // Both factors have unit length, so bLen is the sine of the angle between the axis and the
        // reference.
        if (bLen > kParallelEps) {
            // Rows (c, b, d) and then -90° about z: angle 90° of the half lands on c, the part of
            // the reference across the axis, so the half faces the viewer.
            b /= bLen;
            // For an axis along z and a reference along x, b = (0, 1, 0) and c = (1, 0, 0), so f.x
            // = (0, -1, 0) and f.y = (1, 0, 0). The half then runs from -y through +x to +y, and
            // f.x × f.y is the axis, which keeps the windings facing outwards.
            const Point3d c = Cross(b, d);
            f.x = -b;
            f.y = c;
            f.axis = d;
            f.halfTube = true;
            return true;
        }
        // The reference lies along the axis: no side faces the viewer; draw the full tube.
    }
    Matrix4x4 turn(Matrix4x4::IdentityMatrix);
    turn.SetRotation(axis);
    f.x = Point3d(turn.Get(0, 0), turn.Get(0, 1), turn.Get(0, 2));
    f.y = Point3d(turn.Get(1, 0), turn.Get(1, 1), turn.Get(1, 2));
    // The third row serves as the tube's direction, along which z runs from 0 to f.length.
    f.axis = Point3d(turn.Get(2, 0), turn.Get(2, 1), turn.Get(2, 2));
    return true;
}

void CylinderMeshGL::Draw(double radius, const Point3d& e1, const Point3d& e2, bool halfTube, int projection,
                          const Point3d& reference) const
{
    Frame f;
    if (!MakeFrame(e1, e2, halfTube, projection, reference, f))
        return;
    // One local axis per row and the origin last: the row-vector layout, which has the same memory
    // order as OpenGL's column matrices.
    const Matrix4x4 frame(f.x.GetX(), f.x.GetY(), f.x.GetZ(), 0, f.y.GetX(), f.y.GetY(), f.y.GetZ(), 0,
                          f.axis.GetX(), f.axis.GetY(), f.axis.GetZ(), 0, f.origin.GetX(), f.origin.GetY(),
                          f.origin.GetZ(), 1);
    glPushMatrix();
    glMultMatrixd(frame);
    const float r = static_cast<float>(radius);
    const int K = f.halfTube ? m_sides / 2 : m_sides;
    const float L = static_cast<float>(f.length / m_segments);
    for (int seg = 0; seg < m_segments; ++seg) {
        const float z0 = L * static_cast<float>(seg);
        const float z1 = z0 + L;
        glBegin(GL_TRIANGLE_STRIP);
        // K + 1 pairs are sent for K faces; the last pair closes a full tube or ends a half at
        // 180°.
        for (int k = 0; k <= K; ++k) {
            float c = 0, s = 0;
            Ring(k, f.halfTube, c, s);
            glNormal3f(c, s, 0);
            glVertex3f(r * c, r * s, z1);
            glVertex3f(r * c, r * s, z0);
        }
        glEnd();
    }
    glPopMatrix();
}

void CylinderMeshGL::Append(MeshBatchGL& batch, double radius, const Point3d& e1, const Point3d& e2, bool halfTube,
                            int projection, const Point3d& reference, const EyeTransform& eye,
                            const Color& color) const
{
    Frame f;
    if (!MakeFrame(e1, e2, halfTube, projection, reference, f))
        return;
    const int K = f.halfTube ? m_sides / 2 : m_sides;
    // Taken from the frame, so that ring size and index list stay matched when the half tube was
    // given up for a full one.
    const int ringSize = f.halfTube ? K + 1 : K;
    const std::vector<uint16_t>& indices = f.halfTube ? m_halfIndices : m_fullIndices;
    // Neighbouring segments share a ring, hence one ring more than there are segments.
    const uint32_t base = batch.Begin(ringSize * (m_segments + 1), static_cast<int>(indices.size()));
    uint8_t rgba[4];
    MeshBatchGL::LitColor(color, rgba);

    float o[3], x[3], y[3], a[3], nx[3], ny[3];
    eye.Point(f.origin.GetX(), f.origin.GetY(), f.origin.GetZ(), o);
    // The radius is applied to the two cross axes only; the axis stays unscaled, as z already
    // carries the length.
    eye.Direction(f.x.GetX() * radius, f.x.GetY() * radius, f.x.GetZ() * radius, x);
    eye.Direction(f.y.GetX() * radius, f.y.GetY() * radius, f.y.GetZ() * radius, y);
    eye.Direction(f.axis.GetX(), f.axis.GetY(), f.axis.GetZ(), a);
    // Transforming normals is linear, so transforming the two axes once and mixing them by cos and
    // sin gives the same result as transforming every vertex normal.
    eye.Normal(f.x.GetX(), f.x.GetY(), f.x.GetZ(), nx);
    eye.Normal(f.y.GetX(), f.y.GetY(), f.y.GetZ(), ny);
    const float L = static_cast<float>(f.length / m_segments);
    for (int ring = 0; ring <= m_segments; ++ring) {
        const float z = L * static_cast<float>(ring);
        // Rings from end1 to end2, positions by rising k: the numbering that TubeIndices assumes.
        for (int k = 0; k < ringSize; ++k) {
            float c = 0, s = 0;
            Ring(k, f.halfTube, c, s);
            const float p[3] = {o[0] + c * x[0] + s * y[0] + z * a[0], o[1] + c * x[1] + s * y[1] + z * a[1],
                                o[2] + c * x[2] + s * y[2] + z * a[2]};
            const float n[3] = {c * nx[0] + s * ny[0], c * nx[1] + s * ny[1], c * nx[2] + s * ny[2]};
            batch.AddVertex(p, n, rgba);
        }
    }
    batch.AddIndices(base, indices);
}

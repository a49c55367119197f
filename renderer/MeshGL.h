// SphereMeshGL and CylinderMeshGL: unit geometry precomputed once per resolution, so that
// drawing the many spheres and cylinders of a molecular scene costs no trigonometry. Each draws
// one primitive in immediate mode, or appends it in eye coordinates to a MeshBatchGL, which
// sends many primitives in one indexed draw: a frame of 10^5 atoms then costs a few hundred
// draws instead of 10^5 matrix changes and begin/end pairs.
#pragma once

#include "core/Color.h"
#include "core/Matrix4x4.h"
#include "core/Point3d.h"

#include <cstdint>
#include <memory>
#include <vector>

// The model-view of one eye, for geometry sent in eye coordinates.
struct EyeTransform {
    Halcyne::Matrix4x4 modelView{Halcyne::Matrix4x4::IdentityMatrix};
    // Inverse transpose of the model-view's upper 3 × 3 (row-vector form): what OpenGL does to
    // normals.
    double normal[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    explicit EyeTransform(const Halcyne::Matrix4x4& mv);
    EyeTransform() = default;
    // A point and a direction of the model in eye coordinates.
    void Point(double x, double y, double z, float out[3]) const;
    void Direction(double x, double y, double z, float out[3]) const;
    void Normal(double x, double y, double z, float out[3]) const;
};

// One vertex as batches send it: position and normal in eye coordinates, colour bytes.
struct MeshVertexGL {
    float position[3];
    float normal[3];
    uint8_t rgba[4];
};

// Triangles of one batch kept in GL buffers of this renderer's context, so that a frame
// allocates nothing and a scene drawn again from the same eye sends the kept buffers as they are.
struct MeshChunkGL {
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    int vertexRoom = 0; // vertices the buffer holds room for
    int indexRoom = 0;
    int vertices = 0; // vertices and indices of the triangles it holds now
    int indices = 0;
};

// Triangles in eye coordinates with a colour per vertex, drawn with the identity model-view and
// colour tracking of ambient and diffuse (the same lighting as setting materials). The room for
// one batch is reserved once. Flush sends the batch into the next chunk of the target (a chunk's
// buffers are made once and written again in later frames), draws it and empties the batch.
class MeshBatchGL {
public:
    // 16-bit indices reach every vertex of a batch.
    static constexpr int kMaxVertices = 65536;
    static constexpr int kMaxIndices = 6 * kMaxVertices;

    MeshBatchGL();

    // Chunks that batches are flushed into, in order; a flush that finds no chunk left makes
    // one, unless the target holds limit chunks already: then it writes its first chunk again
    // and reports the target as not kept (Overflowed).
    struct Target {
        std::vector<MeshChunkGL> chunks;
        int used = 0;
        int flushes = 0; // batches flushed into it since SetTarget, the chunks written again included
        bool overflowed = false;
    };
    // Flushes into target from now on (nullptr: into a chunk of the batch's own, which every
    // flush writes again). The target starts empty.
    void SetTarget(Target* target, int limit);

    // Makes room for this many vertices and indices, flushing when the batch would overflow;
    // returns the index that the next vertex receives.
    uint32_t Begin(int vertices, int indices);
    void AddVertex(const float position[3], const float normal[3], const uint8_t rgba[4])
    {
        MeshVertexGL& v = m_vertices[static_cast<std::size_t>(m_vertexCount++)];
        v.position[0] = position[0];
        v.position[1] = position[1];
        v.position[2] = position[2];
        v.normal[0] = normal[0];
        v.normal[1] = normal[1];
        v.normal[2] = normal[2];
        v.rgba[0] = rgba[0];
        v.rgba[1] = rgba[1];
        v.rgba[2] = rgba[2];
        v.rgba[3] = rgba[3];
    }
    void AddIndices(uint32_t base, const std::vector<uint16_t>& local);
    bool IsEmpty() const { return m_indexCount == 0; }
    void Flush();

    // Draws what chunks hold, in order, as Flush drew them.
    static void Draw(const MeshChunkGL* chunks, int count);
    // Deletes the GL buffers of chunks (the context current), or forgets them (the context gone).
    static void Release(std::vector<MeshChunkGL>& chunks, bool deleteBuffers);
    // The batch's own chunk, as Release does.
    void ReleaseOwn(bool deleteBuffers);

    // While capturing, flushes append the triangles to the capture instead of drawing them
    // (or only count their vertices).
    struct Capture {
        bool countOnly = false;
        std::size_t counted = 0;
        std::vector<MeshVertexGL> vertices;
        std::vector<uint32_t> indices;
    };
    void SetCapture(Capture* capture) { m_capture = capture; }
    bool IsCapturing() const { return m_capture != nullptr; }

    // The colour bytes that lit kinds draw with: the fourth byte as alpha, 0 as opaque.
    static void LitColor(const Halcyne::Color& c, uint8_t rgba[4]);

private:
    static void Upload(MeshChunkGL& chunk, const MeshVertexGL* vertices, int vertexCount, const uint16_t* indices,
                       int indexCount);

    // Room for one batch, taken once; its pages are touched only as batches fill them.
    std::unique_ptr<MeshVertexGL[]> m_vertices;
    std::unique_ptr<uint16_t[]> m_indices;
    int m_vertexCount = 0;
    int m_indexCount = 0;
    Target* m_target = nullptr;
    int m_limit = 0;
    std::vector<MeshChunkGL> m_own;
    Capture* m_capture = nullptr;
};

class SphereMeshGL {
public:
    SphereMeshGL(int slices, int stacks);
    virtual ~SphereMeshGL() = default;

    int GetSlices() const { return m_slices; }
    int GetStacks() const { return m_stacks; }
    // The view scale of pixel projections, else 1.
    void SetScale(float scale) { m_scale = scale; }
    float GetScale() const { return m_scale; }

    // Draws the sphere turned to face the viewer (its poles on the view axis), so only the
    // front half is needed when it is opaque. modelView is the current model-view matrix, which
    // the caller reads once per frame; the matrix is restored afterwards.
    void Draw(double radius, const Halcyne::Point3d& centre, bool frontHalfOnly,
              const Halcyne::Matrix4x4& modelView) const;
    // The whole unit sphere turned by orientation and scaled by the three semi-axes.
    void DrawEllipsoid(const Halcyne::Point3d& centre, const Halcyne::Point3d& semiAxes,
                       const Halcyne::Matrix4x4& orientation) const;

    // The same sphere, eye-aligned, appended to a batch.
    void Append(MeshBatchGL& batch, double radius, const Halcyne::Point3d& centre, bool frontHalfOnly,
                const EyeTransform& eye, const Halcyne::Color& color) const;

    // Vertices that Draw sends (for checking the tessellation).
    int CountVertices(bool frontHalfOnly) const;

private:
    // Triangles of the fan-and-band tessellation over the vertices pole, rows 1.. by longitude,
    // (whole sphere) other pole: the same faces and windings that Draw sends.
    static std::vector<uint16_t> TriangleIndices(int slices, int lastRow, bool bottomCap, int stacks);

    // Unit vector of longitude j and latitude row i (1 .. stacks - 1).
    const float* V(int j, int i) const { return &m_v[3 * static_cast<std::size_t>((i - 1) * m_slices + j)]; }
    void DrawUnit(double r, bool frontHalfOnly) const;

    int m_slices;
    int m_stacks;
    float m_scale = 1.0f;
    std::vector<float> m_v;
    std::vector<uint16_t> m_frontIndices;
    std::vector<uint16_t> m_wholeIndices;
};

class CylinderMeshGL {
public:
    CylinderMeshGL(int sides, int segments);
    virtual ~CylinderMeshGL() = default;

    int GetSides() const { return m_sides; }

    // Open tube from end1 to end2 (no end discs). A half tube is the half that faces the
    // reference point (perspective) or direction (orthographic); a reference along the axis
    // gives no facing and the full tube is drawn. A tube of zero length draws nothing.
    void Draw(double radius, const Halcyne::Point3d& end1, const Halcyne::Point3d& end2, bool halfTube,
              int projection, const Halcyne::Point3d& reference) const;
    // The same tube appended to a batch.
    void Append(MeshBatchGL& batch, double radius, const Halcyne::Point3d& end1, const Halcyne::Point3d& end2,
                bool halfTube, int projection, const Halcyne::Point3d& reference, const EyeTransform& eye,
                const Halcyne::Color& color) const;

private:
    // Where a tube lies: local (cos, sin, z) goes to origin + cos·x + sin·y + z·axis.
    struct Frame {
        Halcyne::Point3d origin, x, y, axis;
        double length = 0;
        bool halfTube = false;
    };
    // False for a tube of zero or non-finite length.
    bool MakeFrame(const Halcyne::Point3d& e1, const Halcyne::Point3d& e2, bool halfTube, int projection,
                   const Halcyne::Point3d& reference, Frame& frame) const;
    // cos and sin of ring position k of a tube with K steps (the last of a half tube is 180°).
    void Ring(int k, bool halfTube, float& c, float& s) const;
    // Strip triangles of every segment over rings of ringSize vertices, in Draw's windings.
    std::vector<uint16_t> TubeIndices(bool halfTube) const;

    int m_sides;
    int m_segments;
    std::vector<float> m_cosSin; // cos, sin pairs of k = 0 .. sides - 1
    std::vector<uint16_t> m_fullIndices;
    std::vector<uint16_t> m_halfIndices;
};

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

// Triangles in eye coordinates with a colour per vertex, drawn with the identity model-view and
// colour tracking of ambient and diffuse (the same lighting as setting materials). Buffers are
// reserved once; Flush draws and empties them.
class MeshBatchGL {
public:
    static constexpr int kMaxVertices = 65536;

    MeshBatchGL();

    // Makes room for this many vertices, flushing when the batch would overflow; returns the
    // index that the next vertex receives.
    uint32_t Begin(int vertices);
    void AddVertex(const float position[3], const float normal[3], const uint8_t rgba[4]);
    void AddIndices(uint32_t base, const std::vector<uint32_t>& local);
    bool IsEmpty() const { return m_indices.empty(); }
    void Flush();

    // The colour bytes that lit kinds draw with: the fourth byte as alpha, 0 as opaque.
    static void LitColor(const Halcyne::Color& c, uint8_t rgba[4]);

private:
    std::vector<float> m_positions;
    std::vector<float> m_normals;
    std::vector<uint8_t> m_colors;
    std::vector<uint32_t> m_indices;
};

class SphereMeshGL {
public:
    SphereMeshGL(int slices, int stacks);
    virtual ~SphereMeshGL() = default;

    int GetSlices() const { return m_slices; }
    int GetStacks() const { return m_stacks; }
    // The view scale of pixel projections, else 1.
    void SetScale(float scale) { m_scale = scale; }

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
    static std::vector<uint32_t> TriangleIndices(int slices, int lastRow, bool bottomCap, int stacks);

    // Unit vector of longitude j and latitude row i (1 .. stacks - 1).
    const float* V(int j, int i) const { return &m_v[3 * static_cast<std::size_t>((i - 1) * m_slices + j)]; }
    void DrawUnit(double r, bool frontHalfOnly) const;

    int m_slices;
    int m_stacks;
    float m_scale = 1.0f;
    std::vector<float> m_v;
    std::vector<uint32_t> m_frontIndices;
    std::vector<uint32_t> m_wholeIndices;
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
    std::vector<uint32_t> TubeIndices(bool halfTube) const;

    int m_sides;
    int m_segments;
    std::vector<float> m_cosSin; // cos, sin pairs of k = 0 .. sides - 1
    std::vector<uint32_t> m_fullIndices;
    std::vector<uint32_t> m_halfIndices;
};

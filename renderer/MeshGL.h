// SphereMeshGL and CylinderMeshGL: unit geometry precomputed once per resolution, so that
// drawing the many spheres and cylinders of a molecular scene costs no trigonometry. Both draw
// in immediate mode with a normal per vertex into the current OpenGL context.
#pragma once

#include "core/Matrix4x4.h"
#include "core/Point3d.h"

#include <vector>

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

    // Vertices that Draw sends (for checking the tessellation).
    int CountVertices(bool frontHalfOnly) const;

private:
    // Unit vector of longitude j and latitude row i (1 .. stacks - 1).
    const float* V(int j, int i) const { return &m_v[3 * static_cast<std::size_t>((i - 1) * m_slices + j)]; }
    void DrawUnit(double r, bool frontHalfOnly) const;

    int m_slices;
    int m_stacks;
    float m_scale = 1.0f;
    std::vector<float> m_v;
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

private:
    int m_sides;
    int m_segments;
    std::vector<float> m_cosSin; // cos, sin pairs of k = 0 .. sides - 1
};

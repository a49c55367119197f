// IsoSurface: contours the first component of a volume grid at one level. Marching cubes gives
// a mesh with one shared vertex per crossed grid edge (no welding pass) and normals from
// interpolated central differences; the contour product gives line segments on the cells'
// y faces. A point is inside when its value is at or above the level; non-finite values are
// outside. Results are in axis coordinates (the caller adds the origin or the cell mapping).
#pragma once

#include "core/LinePrimitives.h"
#include "core/NComponentVolume.h"
#include "core/TriangleMeshPrimitive.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace Halcyne {

class IsoSurface {
public:
    // Triangles of case c as edge numbers 1..12, three per triangle, up to five triangles.
    struct CaseRow {
        int count = 0;
        std::array<int8_t, 15> edges{};
    };
    // The 256 rows, built once from the rule: inside corners on a face diagonal are cut off
    // one by one, and each triangle's right-handed normal faces the inside corners.
    static const std::array<CaseRow, 256>& CaseTable();

    // The whole grid.
    IsoSurface(float isovalue, const NComponentVolume<float>& grid, bool flip);
    // The box between the grid points nearest to start and end, clamped to the grid; an
    // inverted box, or one too large for 16-bit records, builds nothing.
    IsoSurface(float isovalue, const NComponentVolume<float>& grid, const Point3d& start, const Point3d& end,
               bool flip);
    virtual ~IsoSurface() = default;
    IsoSurface(const IsoSurface&) = delete;
    IsoSurface& operator=(const IsoSurface&) = delete;

    // Replaces both arrays, or leaves them untouched when no cell is crossed.
    void BuildTriangleMesh(std::vector<VertexNormal>& vertices, std::vector<TriangleIndex>& triangles) const;
    // Appends contour segments (width 1, blue, identifier 0).
    void BuildContourLines(std::vector<LinePrimitive>& lines) const;
    // Box points at or above the level.
    int64_t GetInsideCount() const { return m_insideCount; }
    bool IsEmpty() const { return m_bx < 2 || m_by < 2 || m_bz < 2; }

private:
    struct EdgeRecord {
        uint16_t p[3];
        uint16_t q[3];
    };

    void Setup(const Point3d& start, const Point3d& end, bool wholeGrid);
    float Value(int a, int b, int c) const
    {
        return m_values[static_cast<std::size_t>(((m_i0 + a) * m_NY + (m_j0 + b)) * m_NZ + (m_k0 + c))];
    }
    Point3d Gradient(int a, int b, int c) const;
    // At or above the level and finite: non-finite samples are outside.
    bool IsInside(float v) const { return v >= m_isovalue && v <= std::numeric_limits<float>::max(); }

    const NComponentVolume<float>& m_grid;
    const float* m_values = nullptr;
    int m_NX = 0, m_NY = 0, m_NZ = 0;
    int m_i0 = 0, m_j0 = 0, m_k0 = 0;
    int m_i1 = -1, m_j1 = -1, m_k1 = -1;
    int m_bx = 0, m_by = 0, m_bz = 0;
    int64_t m_insideCount = 0;
    float m_isovalue = 0;
    bool m_flip = false;
};

} // namespace Halcyne

// Volume grids: VolumeGrid (the lattice: origin, counts, spacings, cell angles and the fields
// derived from them) and NComponentVolume (n float samples per lattice point). A grid with
// skewed angles maps its axis coordinates through the cell matrix of the whole grid.
//
// Point (i, j, k) of a component is element (i * NY + j) * NZ + k: k fastest, then j, then i.
#pragma once

#include "core/Point3d.h"

#include <cstdint>
#include <vector>

class CArchive;

namespace Halcyne {

class Matrix3x3;

class VolumeGrid {
public:
    // Grids never hold more points than this (indices stay within int).
    static constexpr int64_t kMaxPoints = 0x7FFFFFFF;
    // Nor more than this along one axis.
    static constexpr int64_t kMaxAxisPoints = int64_t{1} << 20;

    VolumeGrid() = default;
    VolumeGrid(int nx, int ny, int nz, const float* origin, float dx, float dy, float dz);
    VolumeGrid(const VolumeGrid&) = default;
    VolumeGrid& operator=(const VolumeGrid&) = default;
    virtual ~VolumeGrid() = default;

    // Negative counts become 0. Spacings that are not finite and above 0, or a point count
    // beyond kMaxPoints or kMaxAxisPoints, give an empty grid (no points). Keeps the angles.
    void SetGrid(int nx, int ny, int nz, const float* origin, float dx, float dy, float dz);
    // Angles of 90 change nothing else (not even a skewed far corner).
    void SetCellAngles(double alpha, double beta, double gamma);
    bool IsOrthogonal() const { return m_alpha == 90.0f && m_beta == 90.0f && m_gamma == 90.0f; }

    // The nearest grid point, not clamped to the grid (non-finite coordinates give 0).
    void GetGridIndex(const Point3d& p, int& i, int& j, int& k) const;
    // (X[i], Y[j], Z[k]); the indices must lie within the grid.
    Point3d GetAxisPoint(int i, int j, int k) const;
    // Cell matrix of the whole grid (edge lengths n * d and the cell angles).
    Matrix3x3 GetCellMatrix() const;
    // An axis point as a model position: origin + v, or ((v + origin) / L) * M when skewed.
    Point3d ToPosition(const Point3d& axisPoint) const;
    // Corners numbered like a cell's: (0,0,0), (n,0,0), (n,n,0), (0,n,0), then the same at nz.
    void GetCorners(Point3d corners[8]) const;

    const float* GetOrigin() const { return m_origin; }
    Point3d GetOriginPoint() const { return Point3d(m_origin[0], m_origin[1], m_origin[2]); }
    const float* GetFarCorner() const { return m_farCorner; }
    Point3d GetFarCornerPoint() const { return Point3d(m_farCorner[0], m_farCorner[1], m_farCorner[2]); }
    int GetNumIntervalsX() const { return m_nx; }
    int GetNumIntervalsY() const { return m_ny; }
    int GetNumIntervalsZ() const { return m_nz; }
    int GetNumPointsX() const { return m_NX; }
    int GetNumPointsY() const { return m_NY; }
    int GetNumPointsZ() const { return m_NZ; }
    int GetNumPoints() const { return m_numPoints; }
    int GetNumCells() const { return m_numCells; }
    int GetSlabPoints() const { return m_slabPoints; }
    int GetSlabCells() const { return m_slabCells; }
    float GetSpacingX() const { return m_dx; }
    float GetSpacingY() const { return m_dy; }
    float GetSpacingZ() const { return m_dz; }
    float GetAlpha() const { return m_alpha; }
    float GetBeta() const { return m_beta; }
    float GetGamma() const { return m_gamma; }
    const std::vector<float>& GetX() const { return m_X; }
    const std::vector<float>& GetY() const { return m_Y; }
    const std::vector<float>& GetZ() const { return m_Z; }
    // Element of point (i, j, k) in a component.
    int Index(int i, int j, int k) const { return (i * m_NY + j) * m_NZ + k; }

protected:
    // Reads the geometry part of the archive form into the arguments (not into the grid).
    struct StoredGeometry {
        Point3d origin;
        int32_t n[3] = {0, 0, 0};
        float d[3] = {0, 0, 0};
        float angles[3] = {90, 90, 90};
    };
    static StoredGeometry ReadGeometry(CArchive& ar);
    void WriteGeometry(CArchive& ar) const;
    void Apply(const StoredGeometry& g);
    // Points of a grid with those counts and spacings, in 64 bits (0 for an empty grid).
    static int64_t CountPoints(const int32_t n[3], const float d[3]);

    float m_origin[3] = {0, 0, 0};
    float m_farCorner[3] = {0, 0, 0};
    int m_nx = 0, m_ny = 0, m_nz = 0;
    float m_dx = 0, m_dy = 0, m_dz = 0;
    float m_alpha = 90, m_beta = 90, m_gamma = 90;
    int m_NX = 0, m_NY = 0, m_NZ = 0;
    int m_slabCells = 0;
    int m_slabPoints = 0;
    int m_numPoints = 0;
    int m_numCells = 0;
    float m_half[3] = {0, 0, 0};
    float m_inverse[3] = {0, 0, 0};
    std::vector<float> m_X, m_Y, m_Z;
};

// A grid with n float values per point. Only the float form is built.
template <typename T>
class NComponentVolume : public VolumeGrid {
public:
    NComponentVolume() = default;
    // n empty components; the integer array sized to n zeros.
    explicit NComponentVolume(int n);
    // n components of zeros over the grid; the integer array empty.
    NComponentVolume(int n, int nx, int ny, int nz, const float* origin, float dx, float dy, float dz);
    NComponentVolume(const NComponentVolume&) = default;
    NComponentVolume& operator=(const NComponentVolume&) = default;
    ~NComponentVolume() override = default;

    // SetGrid, then every component zeroed at the new point count; the integer array emptied.
    void SetDimensions(int nx, int ny, int nz, const float* origin, float dx, float dy, float dz);

    int GetNumComponents() const { return static_cast<int>(m_components.size()); }
    // The index must name a component.
    const std::vector<T>& GetComponent(int c) const { return m_components[static_cast<std::size_t>(c)]; }
    std::vector<T>& GetComponent(int c) { return m_components[static_cast<std::size_t>(c)]; }
    const std::vector<int32_t>& GetIntegers() const { return m_integers; }
    std::vector<int32_t>& GetIntegers() { return m_integers; }

    // Smallest and largest finite value of a component, and a histogram of bins entries when
    // bins >= 1. Leaves everything untouched for a grid without points or finite values.
    void Describe(int component, float& minimum, float& maximum, int bins, std::vector<int>& histogram) const;

    // Geometry, plain int32 component count, each component (class-library count and values),
    // the integer array. Loading checks every count against the point count and the bytes left
    // (CArchiveException) and changes nothing on failure.
    void Serialize(CArchive& ar);

private:
    std::vector<std::vector<T>> m_components;
    std::vector<int32_t> m_integers;
};

extern template class NComponentVolume<float>;

} // namespace Halcyne

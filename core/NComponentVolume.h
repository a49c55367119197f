// The volume grid that a VolumePrimitive points to. The core library reads only the grid's box
// (origin, far corner, interval counts, spacings, cell angles) to place pick dots; the surface
// library completes both classes with the samples, the derived fields and their operations.
#pragma once

namespace Halcyne {

// Geometry of a grid, in the order the grid keeps it.
class VolumeGrid {
public:
    VolumeGrid() = default;
    VolumeGrid(const VolumeGrid&) = default;
    VolumeGrid& operator=(const VolumeGrid&) = default;
    virtual ~VolumeGrid() = default;

    const float* GetOrigin() const { return m_origin; }
    const float* GetFarCorner() const { return m_farCorner; }
    int GetNumIntervalsX() const { return m_nx; }
    int GetNumIntervalsY() const { return m_ny; }
    int GetNumIntervalsZ() const { return m_nz; }
    float GetSpacingX() const { return m_dx; }
    float GetSpacingY() const { return m_dy; }
    float GetSpacingZ() const { return m_dz; }
    float GetAlpha() const { return m_alpha; }
    float GetBeta() const { return m_beta; }
    float GetGamma() const { return m_gamma; }

protected:
    float m_origin[3] = {0, 0, 0};
    float m_farCorner[3] = {0, 0, 0};
    int m_nx = 0, m_ny = 0, m_nz = 0;
    float m_dx = 0, m_dy = 0, m_dz = 0;
    float m_alpha = 90, m_beta = 90, m_gamma = 90;
};

// A grid with n values per point.
template <typename T>
class NComponentVolume : public VolumeGrid {
public:
    NComponentVolume() = default;
    ~NComponentVolume() override = default;
};

} // namespace Halcyne

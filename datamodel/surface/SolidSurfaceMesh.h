// Mesh generation of solid molecular surfaces: size a grid of cubic cells around the atoms,
// sample a field of them (solvent-excluded, soft or van der Waals), contour it, and measure the
// enclosed volume and the area. With context atoms the contour is limited to a box around them
// and then trimmed to the triangles that belong to them. The shape feature uses the sphere
// extents, the van der Waals field and the contouring directly.
#pragma once

#include "core/NComponentVolume.h"
#include "core/TriangleMeshPrimitive.h"

#include <vector>

namespace Halcyne {

class OrdCollection;
class IsoSurface;

// A surface grid beyond this many points is not allocated (atoms far apart): the build gives an
// empty mesh.
inline constexpr int64_t kMaxSurfaceGridPoints = int64_t{1} << 28;

struct SurfaceMeasures {
    float volume = 0;
    float area = 0;
};

// Process-wide mesh quality (1 at load): it sets the grid spacing.
void SetSurfaceMeshQuality(int quality);
int GetSurfaceMeshQuality();

// The three surfaces. Null and non-atom entries of both collections are skipped.
void RegenerateSurfaceMeshHelper(const OrdCollection& atoms, const OrdCollection& context, float probeRadius,
                                 TriangleMeshPrimitive& mesh, float& volume, float& area);
void BuildSoftSurfaceMesh(const OrdCollection& atoms, const OrdCollection& context, TriangleMeshPrimitive& mesh,
                          float& volume, float& area);
void BuildVdwSurfaceMesh(const OrdCollection& atoms, const OrdCollection& context, TriangleMeshPrimitive& mesh,
                         float& volume, float& area);

// Parts, in the order of use.
void GetSurfaceGridSpacing(int atomCount, float& spacing);
void SetGridAroundBox(NComponentVolume<float>& grid, const Point3d& low, const Point3d& high, int count);
void SetGridAroundAtoms(NComponentVolume<float>& grid, const OrdCollection& atoms);
void GetSphereSetExtents(NComponentVolume<float>& grid, const std::vector<Point3d>& positions,
                         const std::vector<float>& radii);
void FillSoftSurfaceGrid(NComponentVolume<float>& grid, const std::vector<Point3d>& positions,
                         const std::vector<float>& radii, const std::vector<float>& weights, bool vdwMode);
// Distance of each point to the region a probe centre can reach (0 outside every probe sphere).
void FillSolventSurfaceGrid(const OrdCollection& atoms, NComponentVolume<float>& grid, float probeRadius);
// Up to n unit vectors on latitude rings; returns how many were made.
int GenerateSpherePoints(std::vector<Point3d>& points, int n);
void ContourVolumeToMesh(const NComponentVolume<float>& grid, float level, TriangleMeshPrimitive& mesh, float& volume,
                         float& area);
void ContourVolumeToMeshInBox(const NComponentVolume<float>& grid, float level, const Point3d& low,
                              const Point3d& high, TriangleMeshPrimitive& mesh, float& volume, float& area);

} // namespace Halcyne

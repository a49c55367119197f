// Solid-surface mesh generation: grid sizing, the three fields, contouring, measures and the
// trimming of context patches. Neighbour searches go through core's spatial grid; the results
// equal those of the plain all-pairs rules.
#include "datamodel/surface/SolidSurfaceMesh.h"

#include "core/SpatialGrid.h"
#include "core/Vec3d.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/surface/IsoSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace Halcyne {

namespace {

// Shared by every surface build. It is the exponent in GetSurfaceGridSpacing, so a higher value
// gives a finer grid, and it also widens the window of points each atom fills in
// FillSoftSurfaceGrid.
int g_meshQuality = 1;

constexpr float kFarValue = 100.0f;       // van der Waals field where no sphere reaches
constexpr float kBuried = 1e10f;          // solvent field: inside a probe sphere, not yet exposed
constexpr float kStillOpen = 0.01f;       // solvent field: values at or above are not exposed yet
constexpr double kContactReach = 1.05;    // a contact point lies this near a neighbour's sphere
constexpr double kTrimNear = 0.5;         // trimming stops at an atom this near
// A soft atom's contribution ends at 2.2 times its radius. With weight 1, a lone atom's field then
// falls to the contour level 0.6 at about 1.04 radii, so its soft surface lies close to its van
// der Waals sphere.
constexpr double kSoftScale = 2.2;
constexpr int kFineSpherePoints = 700;
constexpr int kCoarseSpherePoints = 300;
// Below this grid spacing the probe spheres are sampled with the fine point set. At quality 1,
// 1000 atoms give a spacing of 0.66 and 700 points, while 2000 atoms give about 0.81 and 300
// points.
constexpr double kFineSpacing = 0.751;

// Nulls and objects that are not atoms are dropped, and collection order is kept.
// TrimMeshToContext relies on that order, because the lowest index wins there. The pointers are
// borrowed from the collection.
std::vector<Atom*> AtomsOf(const OrdCollection& collection)
{
    std::vector<Atom*> atoms;
    atoms.reserve(static_cast<std::size_t>(collection.GetSize()));
    for (int i = 0; i < collection.GetSize(); ++i) {
        Object* o = collection.GetAt(i);
        if (o != nullptr && o->IsA(Atom::classType))
            atoms.push_back(static_cast<Atom*>(o));
    }
    return atoms;
}

// The box starts inverted, so the first atom sets both corners. With no atoms it stays inverted,
// so callers must deal with an empty list themselves.
void GetAtomSetExtents(const std::vector<Atom*>& atoms, double extra, Point3d& low, Point3d& high)
{
    low = Point3d::maximum;
    high = Point3d::minimum;
    for (const Atom* atom : atoms) {
        const Point3d p = atom->GetXYZ();
        const double r = atom->GetVDWRadius() + extra;
        low.Minimum(p - Point3d(r, r, r));
        high.Maximum(p + Point3d(r, r, r));
    }
}

void SetGridAroundAtoms(NComponentVolume<float>& grid, const std::vector<Atom*>& atoms)
{
    Point3d low, high;
    GetAtomSetExtents(atoms, 0.0, low, high);
    SetGridAroundBox(grid, low, high, static_cast<int>(atoms.size()));
}

// Parallel arrays, one entry per atom. The weights stay empty when not requested, and
// FillSoftSurfaceGrid then counts each atom with weight 1.
struct Spheres {
    std::vector<Point3d> positions;
    std::vector<float> radii;
    std::vector<float> weights;
};

Spheres GatherAtomSpheres(const std::vector<Atom*>& atoms, bool withWeights)
{
    Spheres s;
    s.positions.reserve(atoms.size());
    s.radii.reserve(atoms.size());
    for (const Atom* atom : atoms) {
        s.positions.push_back(atom->GetXYZ());
        s.radii.push_back(atom->GetVDWRadius());
        if (!withWeights)
            continue;
        // In the soft field the contributions of neighbouring atoms add up, so an atom with more
        // visible neighbours gets a smaller share: 0 or 1 gives 1.0, 2 gives 0.7, 3 gives 0.4, and
        // more give 0.2.
        int visible = 0;
        for (int b = 0; b < atom->GetNumAttached(); ++b) {
            const Bondable* other = atom->GetAttached(b);
            visible += other != nullptr && other->IsVisible() ? 1 : 0;
        }
        s.weights.push_back(visible < 2 ? 1.0f : visible == 2 ? 0.7f : visible == 3 ? 0.4f : 0.2f);
    }
    return s;
}

// The index range of an axis: from trunc(lo) (at least 0) to trunc(hi) (at most count), end
// excluded.
void AxisRange(double lo, double hi, int count, int& from, int& to)
{
    // The limit is applied while the value is still a double, so a far-off coordinate cannot
    // overflow the cast. For lo = -2.3, hi = 4.8 and count = 10 the range is 0 to 4, which visits
    // indices 0 to 3. Callers add 1 to hi to include the last point.
    from = lo > 0 ? static_cast<int>(std::min(std::trunc(lo), static_cast<double>(count))) : 0;
    to = hi > 0 ? static_cast<int>(std::min(std::trunc(hi), static_cast<double>(count))) : 0;
}

// The radius is the atom's van der Waals radius plus the probe's, so the sphere's surface is where
// the centre of a probe touching the atom lies.
struct ProbeSphere {
    Point3d centre;
    float radius;
};

// The point of the sphere's surface straight out from p. A point at the centre is a radius
// from every surface point: it takes the top one rather than the centre itself, which would
// leave a one-point cavity (and a small inner mesh) wherever an atom sits on a grid point.
Point3d SurfacePointOutFrom(const ProbeSphere& sphere, const Point3d& p)
{
    Point3d direction = p - sphere.centre;
    if (direction == Point3d::zero)
        direction = Point3d::kVector;
    direction.Normalize();
    return sphere.centre + direction * static_cast<double>(sphere.radius);
}

// Indices of the other spheres overlapping sphere i, ascending.
void FindOverlappingSpheres(const std::vector<ProbeSphere>& spheres, const SpatialGrid& index, std::size_t i,
                            std::vector<int>& out)
{
    // The index must have cells at least twice the largest radius. Two overlapping spheres have
    // centres closer than the sum of their radii, so each partner is then in a cell next to this
    // one. Spheres that merely touch are not listed.
    out.clear();
    const ProbeSphere& s = spheres[i];
    index.VisitCellsAround(s.centre, [&](std::size_t cell) {
        for (const int* p = index.CellBegin(cell); p != index.CellEnd(cell); ++p) {
            const std::size_t j = static_cast<std::size_t>(*p);
            if (j == i)
                continue;
            const double reach = static_cast<double>(s.radius) + spheres[j].radius;
            if (Distance2(s.centre, spheres[j].centre) < reach * reach)
                out.push_back(*p);
        }
        return false;
    });
    // Cells are visited in grid order, so sorting is what makes the list ascending.
    std::sort(out.begin(), out.end());
}

// Whether q lies strictly inside one of the overlapping spheres; the last burying one first.
bool Buried(const Point3d& q, const std::vector<ProbeSphere>& spheres, const std::vector<int>& overlapping, int& last)
{
    // Successive points are often buried by the same sphere, so the last hit is tried before the
    // list. This changes the speed but not the answer, since only whether q is buried matters.
    // Callers start last at -1 for each new sphere.
    if (last >= 0) {
        const ProbeSphere& s = spheres[static_cast<std::size_t>(last)];
        if (Distance2(q, s.centre) < static_cast<double>(s.radius) * s.radius)
            return true;
    }
    for (const int j : overlapping) {
        const ProbeSphere& s = spheres[static_cast<std::size_t>(j)];
        if (Distance2(q, s.centre) < static_cast<double>(s.radius) * s.radius) {
            last = j;
            return true;
        }
    }
    return false;
}

// Collects the sample points of sphere i that no neighbour buries and that lie close to some
// neighbour's sphere, which is the rim along the seams between spheres. Exposed points far from
// the seams are left out, and a sphere without overlaps yields none.
void FindContactPoints(const std::vector<Point3d>& unit, const std::vector<ProbeSphere>& spheres, std::size_t i,
                       const std::vector<int>& overlapping, std::vector<Point3d>& contacts)
{
    contacts.clear();
    const ProbeSphere& s = spheres[i];
    int last = -1;
    for (const Point3d& u : unit) {
        const Point3d q = s.centre + u * static_cast<double>(s.radius);
        if (Buried(q, spheres, overlapping, last))
            continue;
        for (const int j : overlapping) {
            const double reach = spheres[static_cast<std::size_t>(j)].radius + kContactReach;
            if (Distance2(q, spheres[static_cast<std::size_t>(j)].centre) < reach * reach) {
                contacts.push_back(q);
                break;
            }
        }
    }
}

// Fills the grid with the distance from each inner point to the exposed surface of the probe
// spheres, so that contouring at the probe radius gives the solvent-excluded surface. For a lone
// atom of radius 1.7 and a probe of 1.4, the sphere has radius 3.1; a point 1.7 from the centre is
// 1.4 from its surface and so lies exactly on the contour. Until the last loop the values are
// squared distances, and points outside all spheres hold 0.
void FillSolventField(const std::vector<Atom*>& atoms, NComponentVolume<float>& grid, float probe)
{
    std::vector<float>& values = grid.GetComponent(0);
    std::fill(values.begin(), values.end(), 0.0f);
    if (grid.GetNumPoints() == 0 || atoms.empty())
        return;
    const double s = grid.GetSpacingX();
    const Point3d o = grid.GetOriginPoint();
    const int N[3] = {grid.GetNumPointsX(), grid.GetNumPointsY(), grid.GetNumPointsZ()};
    const std::vector<float>* axes[3] = {&grid.GetX(), &grid.GetY(), &grid.GetZ()};
    std::vector<ProbeSphere> spheres;
    spheres.reserve(atoms.size());
    float largest = 0;
    for (const Atom* atom : atoms) {
        spheres.push_back({atom->GetXYZ(), atom->GetVDWRadius() + probe});
        largest = std::max(largest, spheres.back().radius);
    }
    auto point = [&](int i, int j, int k) {
        return o + Point3d((*axes[0])[static_cast<std::size_t>(i)], (*axes[1])[static_cast<std::size_t>(j)],
                           (*axes[2])[static_cast<std::size_t>(k)]);
    };
    // Accessible region: strictly inside some probe sphere.
    for (const ProbeSphere& sp : spheres) {
        int from[3], to[3];
        // The 1 added to the upper bound offsets the excluded end, so the last grid point below
        // the sphere's far side is still tested.
        for (int a = 0; a < 3; ++a)
            AxisRange((sp.centre[a] - sp.radius - o[a]) / s, (sp.centre[a] + sp.radius - o[a]) / s + 1, N[a], from[a],
                      to[a]);
        const double r2 = static_cast<double>(sp.radius) * sp.radius;
        for (int i = from[0]; i < to[0]; ++i)
            for (int j = from[1]; j < to[1]; ++j)
                for (int k = from[2]; k < to[2]; ++k)
                    if (Distance2(point(i, j, k), sp.centre) < r2)
                        values[static_cast<std::size_t>(grid.Index(i, j, k))] = kBuried;
    }
    std::vector<Point3d> unit;
    GenerateSpherePoints(unit, grid.GetX().size() > 1 && grid.GetX()[1] - grid.GetX()[0] < kFineSpacing
                                   ? kFineSpherePoints
                                   : kCoarseSpherePoints);
    std::vector<Point3d> centres;
    centres.reserve(spheres.size());
    for (const ProbeSphere& sp : spheres)
        centres.push_back(sp.centre);
    // The cell size is the largest possible sum of two radii, which FindOverlappingSpheres needs
    // to find all partners in adjacent cells.
    SpatialGrid sphereIndex(2.0 * largest);
    sphereIndex.Build(centres.data(), centres.size(), SpatialGrid::Searches::AroundPositions);
    std::vector<int> overlapping;
    std::vector<Point3d> contacts;
    // Contacts nearer than this are found among the 27 cells around a point.
    const double near = std::max(1.5, 2.0 * s);
    // Each sphere works in two steps. The first settles points whose straight way out ends on an
    // exposed part of the sphere. The second lowers the remaining open points to their distance
    // from the seam contacts. Later spheres skip what is already settled.
    for (std::size_t n = 0; n < spheres.size(); ++n) {
        const ProbeSphere& sp = spheres[n];
        FindOverlappingSpheres(spheres, sphereIndex, n, overlapping);
        int from[3], to[3];
        // Apart from rounding this is the same range as in the first pass: the extra spacing and
        // the 1 cancel on the low side and add one point on the high side.
        for (int a = 0; a < 3; ++a)
            AxisRange((sp.centre[a] - sp.radius - s - o[a]) / s + 1, (sp.centre[a] + sp.radius + s - o[a]) / s, N[a],
                      from[a], to[a]);
        const double r2 = static_cast<double>(sp.radius) * sp.radius;
        bool exposed = false;
        int last = -1;
        for (int i = from[0]; i < to[0]; ++i)
            for (int j = from[1]; j < to[1]; ++j)
                for (int k = from[2]; k < to[2]; ++k) {
                    float& v = values[static_cast<std::size_t>(grid.Index(i, j, k))];
                    // Skips points outside all spheres (0), settled points (negative), and points
                    // already within 0.1 of a contact, whose squared distance is below 0.01.
                    if (v < kStillOpen)
                        continue;
                    const Point3d p = point(i, j, k);
                    if (Distance2(p, sp.centre) > r2)
                        continue;
                    const Point3d q = SurfacePointOutFrom(sp, p);
                    if (Buried(q, spheres, overlapping, last))
                        continue;
                    // The minus sign marks the value as final. The ball around p that reaches q
                    // lies wholly inside this sphere, so no exposed surface can be nearer than q
                    // and no other sphere could improve the result.
                    v = static_cast<float>(-Distance2(p, q));
                    exposed = true;
                }
        // Contacts are gathered only for spheres that settled at least one point in the step
        // above. A sphere whose points were all settled by earlier spheres is skipped as well.
        if (!exposed)
            continue;
        FindContactPoints(unit, spheres, n, overlapping, contacts);
        if (contacts.empty())
            continue;
        SpatialGrid contactIndex(near);
        contactIndex.Build(contacts.data(), contacts.size(), SpatialGrid::Searches::AroundPositions);
        // There is no distance test against the sphere here: any open point in its box may be
        // lowered, including one that lies only in a neighbouring sphere.
        for (int i = from[0]; i < to[0]; ++i)
            for (int j = from[1]; j < to[1]; ++j)
                for (int k = from[2]; k < to[2]; ++k) {
                    float& v = values[static_cast<std::size_t>(grid.Index(i, j, k))];
                    if (v < kStillOpen)
                        continue;
                    const Point3d p = point(i, j, k);
                    double best = kBuried;
                    contactIndex.VisitCellsAround(p, [&](std::size_t cell) {
                        for (const int* c = contactIndex.CellBegin(cell); c != contactIndex.CellEnd(cell); ++c)
                            best = std::min(best, Distance2(p, contacts[static_cast<std::size_t>(*c)]));
                        return false;
                    });
                    // Nothing within reach: a value within reach stays; others need every contact.
                    if (best > near * near && v > near * near) {
                        for (const Point3d& c : contacts)
                            best = std::min(best, Distance2(p, c));
                    }
                    v = std::min(v, static_cast<float>(best));
                }
    }
    // Drops the sign that marked settled points and turns squared distances into distances. Points
    // no contact ever reached go from 1e10 to 1e5, far inside any contour level.
    for (float& v : values)
        v = std::sqrt(std::fabs(v));
}

// Widens the context atoms' box by extra and half a spacing, clips it to the grid, then moves both
// corners onto grid points. The context must not be empty, or the box would start inverted.
void GetContextBox(const NComponentVolume<float>& grid, const std::vector<Atom*>& context, double extra, Point3d& low,
                   Point3d& high)
{
    GetAtomSetExtents(context, extra, low, high);
    const double half = grid.GetSpacingX() * 0.5;
    high += half;
    low -= half;
    low.Maximum(grid.GetOriginPoint());
    high.Minimum(grid.GetFarCornerPoint());
    int i = 0, j = 0, k = 0;
    grid.GetGridIndex(low, i, j, k);
    // The inner max keeps the upper bound from falling below 0 on an axis without points, which
    // std::clamp does not allow.
    auto clampIndex = [](int v, int n) { return std::clamp(v, 0, std::max(n - 1, 0)); };
    low = grid.GetOriginPoint() + grid.GetAxisPoint(clampIndex(i, grid.GetNumPointsX()), clampIndex(j, grid.GetNumPointsY()),
                                                    clampIndex(k, grid.GetNumPointsZ()));
    grid.GetGridIndex(high, i, j, k);
    high = grid.GetOriginPoint() + grid.GetAxisPoint(clampIndex(i, grid.GetNumPointsX()), clampIndex(j, grid.GetNumPointsY()),
                                                     clampIndex(k, grid.GetNumPointsZ()));
}

void ComputeMeshAreaAndVolume(const TriangleMeshPrimitive& mesh, const NComponentVolume<float>& grid,
                              const IsoSurface& builder, float& volume, float& area)
{
    // Volume is the number of inside grid points times the volume of one cell: 1000 points at a
    // spacing of 0.5 give 125. It therefore depends on the grid and not on the triangles.
    volume = static_cast<float>(static_cast<double>(builder.GetInsideCount()) * grid.GetSpacingX() *
                                grid.GetSpacingY() * grid.GetSpacingZ());
    // The three cross products of a triangle add up to a vector twice as long as its area. For
    // corners (0,0,0), (1,0,0) and (0,1,0) the sum is (0,0,1) and the area 0.5; coincident corners
    // add 0.
    double sum = 0;
    const auto& vertices = mesh.GetVertexArray();
    for (const TriangleIndex& t : mesh.GetTriangleArray()) {
        const Point3d& a = vertices[static_cast<std::size_t>(t[0])].GetPoint();
        const Point3d& b = vertices[static_cast<std::size_t>(t[1])].GetPoint();
        const Point3d& c = vertices[static_cast<std::size_t>(t[2])].GetPoint();
        // Plain cross products: core's Cross never answers the zero vector, and a triangle
        // through a grid point has coincident corners.
        const detail::Vec3d sum3 = detail::Cross(detail::Vec3d(a), detail::Vec3d(b)) +
                                   detail::Cross(detail::Vec3d(b), detail::Vec3d(c)) +
                                   detail::Cross(detail::Vec3d(c), detail::Vec3d(a));
        sum += 0.5 * std::sqrt(sum3.x * sum3.x + sum3.y * sum3.y + sum3.z * sum3.z);
    }
    area = static_cast<float>(sum);
}

void Contour(const NComponentVolume<float>& grid, const IsoSurface& builder, TriangleMeshPrimitive& mesh, float& volume,
             float& area)
{
    mesh.UnlinkData();
    mesh.GetTriangleArray().clear();
    mesh.GetVertexArray().clear();
    builder.BuildTriangleMesh(mesh.GetVertexArray(), mesh.GetTriangleArray());
    // The builder's vertices are relative to the grid origin, so they are moved to world
    // coordinates here. TrimMeshToContext compares them with atom positions and needs them that
    // way.
    const Point3d origin = grid.GetOriginPoint();
    for (VertexNormal& v : mesh.GetVertexArray())
        v.SetPoint(v.GetPoint() + origin);
    ComputeMeshAreaAndVolume(mesh, grid, builder, volume, area);
}

// Keeps the part of the mesh that belongs to the context atoms. Each triangle is assigned to an
// atom through its first corner, triangles with a corner owned by a context atom become
// candidates, and the ragged rim of that patch is then worn away.
void TrimMeshToContext(const std::vector<Atom*>& atoms, const std::vector<Atom*>& context, float offset,
                       TriangleMeshPrimitive& mesh)
{
    if (atoms.empty())
        return;
    std::vector<bool> flagged(atoms.size(), false);
    {
        // Context atoms are matched by pointer, so one that is not among the surface's atoms flags
        // nothing.
        std::vector<const Atom*> sorted(context.begin(), context.end());
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < atoms.size(); ++i)
            flagged[i] = std::binary_search(sorted.begin(), sorted.end(), atoms[i]);
    }
    std::vector<Point3d> centres;
    float largest = 0;
    for (const Atom* a : atoms) {
        centres.push_back(a->GetXYZ());
        largest = std::max(largest, a->GetVDWRadius());
    }
    // Every atom within reach of a position lies in the 27 cells around it.
    const double reach = largest + 2.0;
    SpatialGrid index(reach);
    index.Build(centres.data(), centres.size(), SpatialGrid::Searches::AroundPositions);
    const auto& vertices = mesh.GetVertexArray();
    const auto& triangles = mesh.GetTriangleArray();
    std::vector<int> owner(vertices.size(), 0);
    // Sets d to the distance between p and the atom's sphere, and answers whether the normal
    // points away from the atom. Atoms on the wrong side are rejected however near they are.
    auto score = [&](std::size_t j, const Point3d& p, const Point3d& normal, double& d) {
        const double dist = Distance(p, centres[j]);
        d = std::fabs(atoms[j]->GetVDWRadius() - dist);
        Point3d dir = p - centres[j];
        dir.Normalize();
        return dir.Dot(normal) > 0;
    };
    for (const TriangleIndex& t : triangles) {
        const VertexNormal& v = vertices[static_cast<std::size_t>(t[0])];
        // Moves the vertex back along its normal to undo the gap between contour and atom spheres.
        // A positive offset goes against the normal, a negative one along it.
        const Point3d p = v.GetPoint() - v.GetNormal() * static_cast<double>(offset);
        // The rule walks the atoms in order and stops at the first within 0.5 that faces the
        // vertex; else it keeps the first best. Near atoms come from the index.
        std::size_t best = std::numeric_limits<std::size_t>::max();
        double bestD = std::numeric_limits<double>::max();
        std::size_t firstNear = std::numeric_limits<std::size_t>::max();
        index.VisitCellsAround(p, [&](std::size_t cell) {
            for (const int* c = index.CellBegin(cell); c != index.CellEnd(cell); ++c) {
                const std::size_t j = static_cast<std::size_t>(*c);
                double d = 0;
                if (!score(j, p, v.GetNormal(), d))
                    continue;
                if (d <= kTrimNear)
                    firstNear = std::min(firstNear, j);
                // Cells are not visited in atom order, so equal distances are decided by the lower
                // index, as a plain walk over the list would do.
                if (d < bestD || (d == bestD && j < best)) {
                    bestD = d;
                    best = j;
                }
            }
            return false;
        });
        // Atom 0 remains the owner when no atom faces the vertex.
        std::size_t chosen = 0;
        if (firstNear != std::numeric_limits<std::size_t>::max()) {
            chosen = firstNear;
        } else if (best != std::numeric_limits<std::size_t>::max() && bestD <= reach - largest) {
            chosen = best; // atoms outside the cells are farther off than this
        } else {
            // The cells held no match near enough to be certain, so all atoms are scored. The
            // strict comparison keeps the first of equals.
            bestD = std::numeric_limits<double>::max();
            for (std::size_t j = 0; j < atoms.size(); ++j) {
                double d = 0;
                if (score(j, p, v.GetNormal(), d) && d < bestD) {
                    bestD = d;
                    chosen = j;
                }
            }
        }
        // The first corner's atom is given to all three corners. Triangles share vertices, so a
        // vertex ends up with the owner from the last triangle that lists it, and candidates can
        // only be picked once this loop is done.
        for (int c = 0; c < 3; ++c)
            owner[static_cast<std::size_t>(t[c])] = static_cast<int>(chosen);
    }
    std::vector<int> candidates;
    for (std::size_t n = 0; n < triangles.size(); ++n) {
        const TriangleIndex& t = triangles[n];
        if (flagged[static_cast<std::size_t>(owner[static_cast<std::size_t>(t[0])])] ||
            flagged[static_cast<std::size_t>(owner[static_cast<std::size_t>(t[1])])] ||
            flagged[static_cast<std::size_t>(owner[static_cast<std::size_t>(t[2])])])
            candidates.push_back(static_cast<int>(n));
    }
    // Ragged edges: drop triangles with a vertex used by fewer than 3 listed triangles.
    std::vector<std::vector<int>> uses(vertices.size());
    // The lists in uses, like kept, hold positions in candidates and not triangle numbers;
    // reaching a triangle takes one more lookup.
    for (std::size_t c = 0; c < candidates.size(); ++c)
        for (int k = 0; k < 3; ++k)
            uses[static_cast<std::size_t>(triangles[static_cast<std::size_t>(candidates[c])][k])].push_back(static_cast<int>(c));
    std::vector<bool> kept(candidates.size(), true);
    auto weak = [&](std::size_t c) {
        const TriangleIndex& t = triangles[static_cast<std::size_t>(candidates[c])];
        for (int k = 0; k < 3; ++k)
            if (uses[static_cast<std::size_t>(t[k])].size() < 3)
                return true;
        return false;
    };
    // Dropping a triangle shortens the lists of its three corners and can make neighbours weak at
    // vertices already passed, hence the repeats. A lone triangle goes at once, since its corners
    // have one use each; a closed tetrahedron stays, with three uses at each corner. The passes
    // are capped, so a long rim may not be worn away completely.
    for (int pass = 0; pass < 19; ++pass) {
        for (std::size_t vtx = 0; vtx < uses.size(); ++vtx) {
            // The position moves on only past a triangle that stays. Dropping one erases it from
            // this very list, and the next entry slides into the same place.
            for (std::size_t u = 0; u < uses[vtx].size();) {
                const std::size_t c = static_cast<std::size_t>(uses[vtx][u]);
                if (!weak(c)) {
                    ++u;
                    continue;
                }
                kept[c] = false;
                const TriangleIndex& t = triangles[static_cast<std::size_t>(candidates[c])];
                for (int k = 0; k < 3; ++k) {
                    auto& list = uses[static_cast<std::size_t>(t[k])];
                    // The search always succeeds: a triangle is entered in the lists of all its
                    // corners and leaves them all together, so it cannot be dropped twice.
                    list.erase(std::find(list.begin(), list.end(), static_cast<int>(c)));
                }
            }
        }
        bool again = false;
        for (std::size_t c = 0; c < candidates.size() && !again; ++c)
            again = kept[c] && weak(c);
        if (!again)
            break;
    }
    TriangleMeshPrimitive::TriangleArray result;
    for (std::size_t c = 0; c < candidates.size(); ++c)
        if (kept[c])
            result.push_back(triangles[static_cast<std::size_t>(candidates[c])]);
    // The reference points into the mesh that Set is about to change, so the vertices are copied
    // first. All of them are passed on, used or not, so the triangles' indices stay valid.
    const TriangleMeshPrimitive::VertexArray ownVertices = vertices;
    mesh.Set(ownVertices, result);
    // A trimmed patch is open, so its back can be seen.
    mesh.SetTwoSided(true);
}

// The common tail: contour over the grid or the context box, then trim.
void ContourAndTrim(NComponentVolume<float>& grid, const std::vector<Atom*>& atoms, const std::vector<Atom*>& context,
                    double boxExtra, float level, float trimOffset, TriangleMeshPrimitive& mesh, float& volume,
                    float& area)
{
    if (context.empty()) {
        ContourVolumeToMesh(grid, level, mesh, volume, area);
        return;
    }
    // Contouring only the box around the context avoids building the rest of the surface. Volume
    // and area are measured on that box's contour, before the trim removes triangles.
    Point3d low, high;
    GetContextBox(grid, context, boxExtra, low, high);
    ContourVolumeToMeshInBox(grid, level, low, high, mesh, volume, area);
    TrimMeshToContext(atoms, context, trimOffset, mesh);
}

bool GridAllocated(const NComponentVolume<float>& grid)
{
    return grid.GetNumPoints() > 0;
}

// Leaves an empty mesh with zero measures when a build cannot be completed, so that no earlier
// surface remains in place of the failed one.
void EmptyMesh(TriangleMeshPrimitive& mesh, float& volume, float& area)
{
    mesh.UnlinkData();
    mesh.GetTriangleArray().clear();
    mesh.GetVertexArray().clear();
    volume = 0;
    area = 0;
}

} // namespace

void SetGridAroundAtoms(NComponentVolume<float>& grid, const OrdCollection& atoms)
{
    SetGridAroundAtoms(grid, AtomsOf(atoms));
}

// Keeps the grid's dimensions and overwrites component 0, so the grid must already be sized around
// the atoms, as SetGridAroundAtoms does.
void FillSolventSurfaceGrid(const OrdCollection& atoms, NComponentVolume<float>& grid, float probeRadius)
{
    FillSolventField(AtomsOf(atoms), grid, probeRadius);
}

void SetSurfaceMeshQuality(int quality)
{
    g_meshQuality = quality;
}

int GetSurfaceMeshQuality()
{
    return g_meshQuality;
}

void GetSurfaceGridSpacing(int n, float& spacing)
{
    // Quality 2 counts as 1.8. For 50 atoms the spacing is 0.55 * 0.76 = 0.42 at quality 1 and
    // about 0.26 at quality 2. The bases are below 1, so higher quality means smaller cells, while
    // larger atom counts widen them to limit the grid.
    const double q = g_meshQuality == 2 ? 1.8 : static_cast<double>(g_meshQuality);
    double s = 0;
    // Counts on a band's bound take the upper band.
    if (n < 50)
        s = std::pow(0.55, q) * (0.75 + 0.00005 * n);
    else if (n < 100)
        s = std::pow(0.55, q) * (0.75 + 0.0002 * n);
    else if (n < 500)
        s = std::pow(0.55, q) * (0.85 + 0.00025 * n);
    else if (n < 2000)
        s = std::pow(0.6, q) * (1.0 + 0.0001 * n);
    else
        s = std::pow(0.7, q) * (1.1 + 0.00003 * n);
    spacing = static_cast<float>(s);
}

// Centres the grid on the box with a margin of 20 cells on each side. For a half-width of 5 and a
// spacing of 0.5, n is trunc(30.5) = 30, which gives 60 cells and 61 points on that axis, starting
// 15 below the centre.
void SetGridAroundBox(NComponentVolume<float>& grid, const Point3d& low, const Point3d& high, int count)
{
    float s = 0.75f;
    GetSurfaceGridSpacing(count, s);
    const Point3d c = (low + high) * 0.5;
    int64_t n[3];
    int64_t points = 1;
    for (int a = 0; a < 3; ++a) {
        const double cells = std::trunc(((high[a] - c[a]) + 0.5 * s + 20.0 * s) / s);
        // The range is checked before the cast, because a NaN or huge value has no valid integer
        // result. -1 marks an unusable axis, which then counts as too many points.
        n[a] = std::isfinite(cells) && cells >= 0 && cells < 1e6 ? static_cast<int64_t>(cells) : -1;
        points = n[a] < 0 ? std::numeric_limits<int64_t>::max() : points * (2 * n[a] + 1);
        // Stopping at the first excess also keeps the product from growing further with the
        // remaining axes.
        if (points > kMaxSurfaceGridPoints)
            break;
    }
    const float empty[3] = {0, 0, 0};
    if (points > kMaxSurfaceGridPoints) {
        grid.SetDimensions(0, 0, 0, empty, 0, 0, 0); // too large: no grid
        return;
    }
    const float origin[3] = {static_cast<float>(c[0] - n[0] * static_cast<double>(s)),
                             static_cast<float>(c[1] - n[1] * static_cast<double>(s)),
                             static_cast<float>(c[2] - n[2] * static_cast<double>(s))};
    grid.SetDimensions(static_cast<int>(2 * n[0]), static_cast<int>(2 * n[1]), static_cast<int>(2 * n[2]), origin, s, s, s);
}

// Sizes the grid around the spheres rather than returning extents. Without positions the grid is
// left as it was, and a sphere with no matching radius counts as a point.
void GetSphereSetExtents(NComponentVolume<float>& grid, const std::vector<Point3d>& positions,
                         const std::vector<float>& radii)
{
    if (positions.empty())
        return;
    Point3d low = Point3d::maximum;
    Point3d high = Point3d::minimum;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const double r = i < radii.size() ? radii[i] : 0.0;
        low.Minimum(positions[i] - Point3d(r, r, r));
        high.Maximum(positions[i] + Point3d(r, r, r));
    }
    SetGridAroundBox(grid, low, high, static_cast<int>(positions.size()));
}

// In van der Waals mode each point takes the smallest d² - r² of the spheres in reach, which is
// negative inside, 0 on a sphere and positive outside. In soft mode each point sums a weighted
// bump per atom, so nearby atoms blend into one another.
void FillSoftSurfaceGrid(NComponentVolume<float>& grid, const std::vector<Point3d>& positions,
                         const std::vector<float>& radii, const std::vector<float>& weights, bool vdwMode)
{
    if (grid.GetNumComponents() < 1)
        return;
    std::vector<float>& values = grid.GetComponent(0);
    std::fill(values.begin(), values.end(), vdwMode ? kFarValue : 0.0f);
    if (grid.GetNumPoints() == 0)
        return;
    const double k = vdwMode ? 1.0 : kSoftScale;
    // Weights count only when there is one for each position; otherwise all are ignored.
    const bool useWeights = weights.size() == positions.size();
    const double s = grid.GetSpacingX();
    const Point3d o = grid.GetOriginPoint();
    // Van der Waals values are written to a little over three cells outside each sphere, so the
    // contour runs between computed distances and not against the constant kFarValue.
    const double M = 3 * s + 0.01;
    const int N[3] = {grid.GetNumPointsX(), grid.GetNumPointsY(), grid.GetNumPointsZ()};
    const std::vector<float>& X = grid.GetX();
    const std::vector<float>& Y = grid.GetY();
    const std::vector<float>& Z = grid.GetZ();
    for (std::size_t n = 0; n < positions.size() && n < radii.size(); ++n) {
        const Point3d p = positions[n];
        const double r = radii[n];
        const double w = useWeights ? weights[n] : 1.0;
        const double R = k * r;
        // Half-width in grid points of the window filled for an atom. For r = 1.7, a spacing of
        // 0.41 and quality 1 it is 4 + 6 = 10, so the window is 21 points wide on each axis.
        const double span = std::trunc(r / s + s / 2) + 3 * g_meshQuality + 3;
        // A sphere with a non-finite radius or position is skipped here, before its bounds are
        // cast to int.
        if (!std::isfinite(span) || !std::isfinite(p.GetX()) || !std::isfinite(p.GetY()) || !std::isfinite(p.GetZ()))
            continue;
        int from[3], to[3];
        for (int a = 0; a < 3; ++a) {
            // Adding half a spacing before truncating picks the grid point nearest to the atom.
            const double centre = std::trunc((p[a] - o[a] + s / 2) / s);
            from[a] = static_cast<int>(std::clamp(centre - span, 0.0, static_cast<double>(N[a])));
            to[a] = static_cast<int>(std::clamp(centre + span + 1, 0.0, static_cast<double>(N[a])));
        }
        const double R2 = R * R;
        const double reach2 = (r + M) * (r + M);
        for (int i = from[0]; i < to[0]; ++i) {
            const double dx = X[static_cast<std::size_t>(i)] + o[0] - p[0];
            for (int j = from[1]; j < to[1]; ++j) {
                const double dy = Y[static_cast<std::size_t>(j)] + o[1] - p[1];
                // Stepping kk along this pointer relies on z being the fastest-running index of
                // the grid.
                float* row = values.data() + grid.Index(i, j, 0);
                for (int kk = from[2]; kk < to[2]; ++kk) {
                    const double dz = Z[static_cast<std::size_t>(kk)] + o[2] - p[2];
                    const double d2 = dx * dx + dy * dy + dz * dz;
                    if (vdwMode) {
                        if (d2 <= reach2)
                            row[kk] = std::min(row[kk], static_cast<float>(d2 - r * r));
                    } else if (d2 <= R2) {
                        // This is (1 - t)²: 1 at the atom's centre, falling smoothly to 0 at R, so
                        // no step appears where an atom's reach ends. Halfway out t is 0.25 and
                        // the value 0.5625.
                        const double t = d2 / R2;
                        row[kk] += static_cast<float>(w * (1 - 2 * t + t * t));
                    }
                }
            }
        }
    }
}

// Spreads points over the unit sphere in rings from pole to pole, with each ring's count following
// its circumference. For n = 300, m is 30, giving 15 steps of latitude and up to 30 points per
// ring. Truncation can leave fewer than n points, so the actual count is returned.
int GenerateSpherePoints(std::vector<Point3d>& points, int n)
{
    points.clear();
    const int m = static_cast<int>(std::sqrt(n * 3.14159));
    // At least one step here and one point per ring keep the divisions by L and C from dividing by
    // zero; the poles get their single point this way.
    const int L = std::max(static_cast<int>(m * 0.5), 1);
    for (int a = 0; a <= L; ++a) {
        const double theta = a * 3.14159 / L;
        const int C = std::max(static_cast<int>(m * std::sin(theta)), 1);
        for (int b = 0; b < C; ++b) {
            if (static_cast<int>(points.size()) >= n)
                return static_cast<int>(points.size());
            const double phi = b * 6.28318 / C;
            points.emplace_back(std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta));
        }
    }
    return static_cast<int>(points.size());
}

void ContourVolumeToMesh(const NComponentVolume<float>& grid, float level, TriangleMeshPrimitive& mesh, float& volume,
                         float& area)
{
    const IsoSurface builder(level, grid, true);
    Contour(grid, builder, mesh, volume, area);
}

void ContourVolumeToMeshInBox(const NComponentVolume<float>& grid, float level, const Point3d& low,
                              const Point3d& high, TriangleMeshPrimitive& mesh, float& volume, float& area)
{
    const IsoSurface builder(level, grid, low, high, true);
    Contour(grid, builder, mesh, volume, area);
}

void RegenerateSurfaceMeshHelper(const OrdCollection& atomCollection, const OrdCollection& contextCollection,
                                 float probeRadius, TriangleMeshPrimitive& mesh, float& volume, float& area)
{
    const std::vector<Atom*> atoms = AtomsOf(atomCollection);
    const std::vector<Atom*> context = AtomsOf(contextCollection);
    // Without atoms the mesh and measures are left untouched, whereas a grid that is too large or
    // a failed allocation empties them.
    if (atoms.empty())
        return;
    try {
        NComponentVolume<float> grid(1);
        SetGridAroundAtoms(grid, atoms);
        if (!GridAllocated(grid))
            return EmptyMesh(mesh, volume, area);
        FillSolventField(atoms, grid, probeRadius);
        // The field holds distances from the probe centres' surface, so the probe radius itself is
        // the contour level. That puts the mesh on the atoms' spheres, and trimming needs no
        // offset.
        ContourAndTrim(grid, atoms, context, 0.0, probeRadius, 0.0f, mesh, volume, area);
    } catch (const std::bad_alloc&) {
        EmptyMesh(mesh, volume, area);
    }
}

void BuildSoftSurfaceMesh(const OrdCollection& atomCollection, const OrdCollection& contextCollection,
                          TriangleMeshPrimitive& mesh, float& volume, float& area)
{
    const std::vector<Atom*> atoms = AtomsOf(atomCollection);
    const std::vector<Atom*> context = AtomsOf(contextCollection);
    if (atoms.empty())
        return;
    try {
        const Spheres spheres = GatherAtomSpheres(atoms, true);
        NComponentVolume<float> grid(1);
        GetSphereSetExtents(grid, spheres.positions, spheres.radii);
        if (!GridAllocated(grid))
            return EmptyMesh(mesh, volume, area);
        // Must use the same spheres the grid was sized for. The context box is then grown by 0.6,
        // and vertices are moved back by 0.6 for the search of their owners.
        FillSoftSurfaceGrid(grid, spheres.positions, spheres.radii, spheres.weights, false);
        ContourAndTrim(grid, atoms, context, 0.6, 0.6f, 0.6f, mesh, volume, area);
    } catch (const std::bad_alloc&) {
        EmptyMesh(mesh, volume, area);
    }
}

void BuildVdwSurfaceMesh(const OrdCollection& atomCollection, const OrdCollection& contextCollection,
                         TriangleMeshPrimitive& mesh, float& volume, float& area)
{
    const std::vector<Atom*> atoms = AtomsOf(atomCollection);
    const std::vector<Atom*> context = AtomsOf(contextCollection);
    if (atoms.empty())
        return;
    try {
        const Spheres spheres = GatherAtomSpheres(atoms, false);
        NComponentVolume<float> grid(1);
        GetSphereSetExtents(grid, spheres.positions, spheres.radii);
        if (!GridAllocated(grid))
            return EmptyMesh(mesh, volume, area);
        FillSoftSurfaceGrid(grid, spheres.positions, spheres.radii, spheres.weights, true);
        // Negating makes the inside the higher side, as in the other two fields. The level -0.2
        // then lies where d² = r² + 0.2, so a sphere of radius 1.7 is drawn at about 1.76.
        for (float& v : grid.GetComponent(0))
            v = -v;
        ContourAndTrim(grid, atoms, context, 0.0, -0.2f, -0.2f, mesh, volume, area);
    } catch (const std::bad_alloc&) {
        EmptyMesh(mesh, volume, area);
    }
}

} // namespace Halcyne

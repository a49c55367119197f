// Solid-surface mesh generation: spacings and grid placement, sphere points, one and two atoms
// against analytic spheres, the solvent field against a direct transcription of its rule,
// context trimming, and a grid too large to allocate.
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/surface/SolidSurfaceMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Halcyne {
namespace {

using StructureTest::AddAtom;
using StructureTest::MakeHolder;

// The tests follow the chain that makes a surface: a spacing is chosen from atom count and
// quality, a grid is laid around the atoms, a field is filled over it, and a mesh with its volume
// and area comes out. Mesh quality is global state, so tests that depend on it set it through
// MeshQualityScope before they build anything. BuildSurface gives the three kinds of surface one
// entry point for comparison with formulas for spheres. DirectSolventField computes the solvent
// field with plain loops, for a value-by-value comparison with FillSolventSurfaceGrid.
constexpr double kMeshPi = 3.14159265358979323846;

// Holds a quality for the length of a scope. The old value is saved in the initialiser, before the
// body sets the new one, and the destructor puts it back even when a failed ASSERT leaves the test
// early, so no quality leaks into the next test.
struct MeshQualityScope {
    explicit MeshQualityScope(int q) : saved(GetSurfaceMeshQuality()) { SetSurfaceMeshQuality(q); }
    ~MeshQualityScope() { SetSurfaceMeshQuality(saved); }
    int saved;
};

TEST(SolidSurfaceMeshTest, SpacingFollowsTheAtomCountBands)
{
    // At quality 1 the spacing is a factor times a term that grows with the atom count: 10 atoms
    // give 0.55 * (0.75 + 0.00005 * 10) = 0.412775, and 51 atoms, one band higher, give 0.55 *
    // (0.75 + 0.0002 * 51) = 0.41811. Pairs such as 49 and 51 or 1999 and 2001 catch a bound that
    // has shifted.
    struct Case {
        int quality, atoms;
        float spacing;
    };
    for (const Case c : {Case{1, 10, 0.412775f}, Case{1, 49, 0.413848f}, Case{1, 51, 0.418110f}, Case{1, 200, 0.495f},
                         Case{1, 1000, 0.66f}, Case{1, 1999, 0.719940f}, Case{1, 2001, 0.812021f},
                         Case{0, 10, 0.7505f}, Case{2, 3000, 0.626215f}, Case{3, 3000, 0.408170f},
                         // counts on a band's bound take the upper band
                         Case{1, 50, static_cast<float>(0.55 * (0.75 + 0.0002 * 50))},
                         Case{1, 100, static_cast<float>(0.55 * (0.85 + 0.00025 * 100))},
                         Case{1, 500, static_cast<float>(0.6 * (1.0 + 0.0001 * 500))},
                         Case{1, 2000, static_cast<float>(0.7 * (1.1 + 0.00003 * 2000))}}) {
        MeshQualityScope quality(c.quality);
        float s = 0;
        GetSurfaceGridSpacing(c.atoms, s);
        // The tolerance allows for expected values written with six decimals.
        EXPECT_NEAR(s, c.spacing, 2e-6) << c.quality << " " << c.atoms;
    }
}

TEST(SolidSurfaceMeshTest, OneAtomGridIsCentredWithTwentyCellMargins)
{
    MeshQualityScope quality(1);
    auto holder = MakeHolder();
    Atom3d* atom = AddAtom(holder.get(), "C");
    // 24 cells for any radius from 1.3 to 1.7
    ASSERT_GE(atom->GetVDWRadius(), 1.3f);
    ASSERT_LE(atom->GetVDWRadius(), 1.7f);
    OrdCollection atoms;
    atoms.Add(atom);
    NComponentVolume<float> grid(1);
    SetGridAroundAtoms(grid, atoms);
    // The band's rule for one atom (0.412775 is the spacing of ten).
    EXPECT_FLOAT_EQ(grid.GetSpacingX(), static_cast<float>(0.55 * (0.75 + 0.00005)));
    // An even number of intervals gives an odd number of points, so point 24 falls on the atom:
    // the origin lies 24 spacings below it.
    EXPECT_EQ(grid.GetNumIntervalsX(), 48);
    EXPECT_EQ(grid.GetNumPointsZ(), 49);
    EXPECT_NEAR(grid.GetOrigin()[1], -24 * grid.GetSpacingX(), 1e-5);
}

TEST(SolidSurfaceMeshTest, SpherePointCounts)
{
    std::vector<Point3d> points;
    // The requested number is a target, not a promise: 700 yields 664 points and 300 yields 280.
    // DirectSolventField asks for these same two numbers, so a change here also changes the
    // solvent field.
    EXPECT_EQ(GenerateSpherePoints(points, 700), 664);
    EXPECT_EQ(GenerateSpherePoints(points, 300), 280);
    EXPECT_EQ(points.front(), Point3d(0, 0, 1));
    // The points have length 1, so callers can scale them by any radius and add a centre.
    for (const Point3d& p : points)
        ASSERT_NEAR(p.Length(), 1.0, 1e-5);
}

struct BuiltSurface {
    TriangleMeshPrimitive mesh;
    float volume = 0, area = 0;
};

enum class SurfaceKind { Solvent, Soft, Vdw };

// An empty context, the default, leaves the surface whole. The 1.4 passed for the solvent kind is
// the same value that the field test adds to the atom radii.
BuiltSurface BuildSurface(SurfaceKind kind, const OrdCollection& atoms, const OrdCollection& context = OrdCollection())
{
    BuiltSurface b;
    if (kind == SurfaceKind::Solvent)
        RegenerateSurfaceMeshHelper(atoms, context, 1.4f, b.mesh, b.volume, b.area);
    else if (kind == SurfaceKind::Soft)
        BuildSoftSurfaceMesh(atoms, context, b.mesh, b.volume, b.area);
    else
        BuildVdwSurfaceMesh(atoms, context, b.mesh, b.volume, b.area);
    return b;
}

// The volume is the count of inside grid points times the cell volume: at quality 1 a small
// sphere's count is coarse (a sphere centred on a grid point gains or loses whole shells), so
// the volume is held to 3% at quality 3 and to 15% at quality 1.
TEST(SolidSurfaceMeshTest, OneAtomGivesTheExpectedSpheres)
{
    auto holder = MakeHolder();
    OrdCollection atoms;
    Atom3d* atom = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    atoms.Add(atom);
    const double r = atom->GetVDWRadius();
    struct Case {
        SurfaceKind kind;
        double radius;
    };
    for (const int q : {1, 3}) {
        MeshQualityScope quality(q);
        // The soft radius is the distance d at which (1 - d² / (2.2r)²)² falls to 0.6. For r = 1.7
        // the three expected radii are about 1.776, 1.758 and 1.7; the solvent surface of a lone
        // atom comes back to the atom's own radius.
        for (const Case c : {Case{SurfaceKind::Soft, 2.2 * r * std::sqrt(1 - std::sqrt(0.6))},
                             Case{SurfaceKind::Vdw, std::sqrt(r * r + 0.2)}, Case{SurfaceKind::Solvent, r}}) {
            const BuiltSurface b = BuildSurface(c.kind, atoms);
            // Stopping here on a near-empty mesh also keeps the division by the vertex count below
            // from meeting zero.
            ASSERT_GT(b.mesh.GetNumTriangles(), 100);
            const double area = 4 * kMeshPi * c.radius * c.radius;
            const double volume = 4.0 / 3.0 * kMeshPi * std::pow(c.radius, 3);
            EXPECT_NEAR(b.area, area, 0.05 * area) << q << " " << static_cast<int>(c.kind);
            EXPECT_NEAR(b.volume, volume, (q == 3 ? 0.03 : 0.15) * volume) << q << " " << static_cast<int>(c.kind);
            double mean = 0;
            for (const VertexNormal& v : b.mesh.GetVertexArray()) {
                mean += v.GetPoint().Length();
                // The atom is at the origin, so a vertex's position is also its outward direction
                // and a positive dot product means that the normal points out.
                ASSERT_GT(v.GetNormal().Dot(v.GetPoint()), 0) << "normals face outwards " << static_cast<int>(c.kind);
            }
            EXPECT_NEAR(mean / b.mesh.GetNumVertices(), c.radius, 0.02 * c.radius);
        }
    }
}

TEST(SolidSurfaceMeshTest, TwoOverlappingAtomsMatchTheUnionOfTwoSpheres)
{
    MeshQualityScope quality(1);
    auto holder = MakeHolder();
    OrdCollection atoms;
    const double d = 2.0;
    atoms.Add(AddAtom(holder.get(), "C", Point3d(0, 0, 0)));
    atoms.Add(AddAtom(holder.get(), "C", Point3d(d, 0, 0)));
    const double r = static_cast<Atom3d*>(atoms.GetAt(0))->GetVDWRadius();
    // The same radius as the single-atom test expects for this kind, now used for both spheres.
    const double R = std::sqrt(r * r + 0.2);
    // The height of the cap that each sphere loses behind the plane midway between the centres;
    // with R near 1.76 it is about 0.76. The formulas below need d to be less than 2R, so that the
    // spheres do overlap.
    const double h = R - d / 2;
    // Two full spheres less one cap of area 2πRh from each.
    const double area = 2 * 4 * kMeshPi * R * R - 2 * 2 * kMeshPi * R * h;
    // The lens shared by the spheres is counted twice in their summed volume, so it is taken off
    // once.
    const double volume = 2 * 4.0 / 3.0 * kMeshPi * R * R * R - kMeshPi * (4 * R + d) * (2 * R - d) * (2 * R - d) / 12;
    const BuiltSurface b = BuildSurface(SurfaceKind::Vdw, atoms);
    EXPECT_NEAR(b.area, area, 0.05 * area);
    EXPECT_NEAR(b.volume, volume, 0.03 * volume);
}

// The solvent field exactly as the rule reads: all pairs, every contact point.
std::vector<float> DirectSolventField(const std::vector<Atom3d*>& atoms, const NComponentVolume<float>& grid, float p)
{
    // Until the last loop the values are squared distances with a meaning in their sign: 0 is
    // outside every sphere, a large positive value is inside but not yet measured, and a negative
    // value is settled. The order of the passes matters because the later ones read these marks.
    std::vector<float> v(static_cast<std::size_t>(grid.GetNumPoints()), 0.0f);
    const double s = grid.GetSpacingX();
    const Point3d o = grid.GetOriginPoint();
    const int N[3] = {grid.GetNumPointsX(), grid.GetNumPointsY(), grid.GetNumPointsZ()};
    // R is the atom's radius enlarged by p, so the spheres here are wider than the atoms
    // themselves.
    struct S {
        Point3d c;
        float R;
    };
    std::vector<S> spheres;
    for (Atom3d* a : atoms)
        spheres.push_back({a->GetXYZ(), a->GetVDWRadius() + p});
    auto at = [&](int i, int j, int k) { return o + grid.GetAxisPoint(i, j, k); };
    // Turns a span in grid units into loop bounds, with the end exclusive. The values are limited
    // to the grid before the cast, so a far-off sphere cannot overflow an int: -3.2 becomes 0, and
    // 12.7 on 49 points becomes 12, making 11 the last index visited.
    auto range = [&](double lo, double hi, int n, int& from, int& to) {
        from = lo > 0 ? static_cast<int>(std::min(std::trunc(lo), static_cast<double>(n))) : 0;
        to = hi > 0 ? static_cast<int>(std::min(std::trunc(hi), static_cast<double>(n))) : 0;
    };
    // Points strictly inside a sphere get 1e10, large enough for any real distance to replace it.
    // The others stay 0 and are passed over by the 0.01 tests further down.
    for (const S& sp : spheres) {
        int f[3], t[3];
        for (int a = 0; a < 3; ++a)
            range((sp.c[a] - sp.R - o[a]) / s, (sp.c[a] + sp.R - o[a]) / s + 1, N[a], f[a], t[a]);
        for (int i = f[0]; i < t[0]; ++i)
            for (int j = f[1]; j < t[1]; ++j)
                for (int k = f[2]; k < t[2]; ++k)
                    if (Distance2(at(i, j, k), sp.c) < static_cast<double>(sp.R) * sp.R)
                        v[static_cast<std::size_t>(grid.Index(i, j, k))] = 1e10f;
    }
    std::vector<Point3d> unit;
    // Finer grids take the denser set of directions. The number has to agree with what
    // FillSolventSurfaceGrid uses, since the fields are compared without tolerance.
    GenerateSpherePoints(unit, grid.GetX()[1] - grid.GetX()[0] < 0.751 ? 700 : 300);
    // Checking the overlapping spheres is enough: a point on one sphere can lie inside another
    // only if the two overlap. A point exactly on the other surface counts as free.
    auto inside = [&](const Point3d& q, const std::vector<int>& over) {
        for (int j : over)
            if (Distance2(q, spheres[static_cast<std::size_t>(j)].c) <
                static_cast<double>(spheres[static_cast<std::size_t>(j)].R) * spheres[static_cast<std::size_t>(j)].R)
                return true;
        return false;
    };
    for (std::size_t n = 0; n < spheres.size(); ++n) {
        const S& sp = spheres[n];
        std::vector<int> over;
        for (std::size_t j = 0; j < spheres.size(); ++j) {
            const double reach = static_cast<double>(sp.R) + spheres[j].R;
            if (j != n && Distance2(sp.c, spheres[j].c) < reach * reach)
                over.push_back(static_cast<int>(j));
        }
        int f[3], t[3];
        // At the lower end the extra spacing and the + 1 cancel out, and at the upper end the
        // spacing acts as the + 1 of the first pass, so apart from rounding the box covers the
        // same indices as before.
        for (int a = 0; a < 3; ++a)
            range((sp.c[a] - sp.R - s - o[a]) / s + 1, (sp.c[a] + sp.R + s - o[a]) / s, N[a], f[a], t[a]);
        bool exposed = false;
        for (int i = f[0]; i < t[0]; ++i)
            for (int j = f[1]; j < t[1]; ++j)
                for (int k = f[2]; k < t[2]; ++k) {
                    float& value = v[static_cast<std::size_t>(grid.Index(i, j, k))];
                    const Point3d P = at(i, j, k);
                    // Leaves out points outside the spheres, points already settled by an earlier
                    // sphere, and points that belong to other spheres alone.
                    if (value < 0.01f || Distance2(P, sp.c) > static_cast<double>(sp.R) * sp.R)
                        continue;
                    Point3d dir = P - sp.c;
                    if (dir == Point3d::zero)
                        dir = Point3d(0, 0, 1); // the centre: a radius from the surface
                    dir.Normalize();
                    const Point3d Q = sp.c + dir * static_cast<double>(sp.R);
                    // The nearest spot on this sphere is buried in a neighbour, so the point stays
                    // unsettled for the contact pass or a later sphere.
                    if (inside(Q, over))
                        continue;
                    // The minus sign marks the value as final, because every later test for less
                    // than 0.01 skips it. When a point could be settled by two spheres, the one
                    // earlier in the atom list wins, so the atom order is part of the rule.
                    value = static_cast<float>(-Distance2(P, Q));
                    exposed = true;
                }
        // A sphere that settled no grid point adds no contact points either.
        if (!exposed)
            continue;
        std::vector<Point3d> contacts;
        // Collects the uncovered sample points of this sphere that lie within 1.05 of the surface
        // of an overlapping one, that is, those near a seam. One close neighbour is enough, and
        // the break keeps a point from being added twice.
        for (const Point3d& u : unit) {
            const Point3d Q = sp.c + u * static_cast<double>(sp.R);
            if (inside(Q, over))
                continue;
            for (int j : over) {
                const double reach = spheres[static_cast<std::size_t>(j)].R + 1.05;
                if (Distance2(Q, spheres[static_cast<std::size_t>(j)].c) < reach * reach) {
                    contacts.push_back(Q);
                    break;
                }
            }
        }
        if (contacts.empty())
            continue;
        // Points still unsettled take the squared distance to the nearest contact point, and the
        // minimum keeps a smaller value left by an earlier sphere. This must follow the projection
        // loop, whose negative marks it respects.
        for (int i = f[0]; i < t[0]; ++i)
            for (int j = f[1]; j < t[1]; ++j)
                for (int k = f[2]; k < t[2]; ++k) {
                    float& value = v[static_cast<std::size_t>(grid.Index(i, j, k))];
                    if (value < 0.01f)
                        continue;
                    double best = 1e10;
                    for (const Point3d& c : contacts)
                        best = std::min(best, Distance2(at(i, j, k), c));
                    value = std::min(value, static_cast<float>(best));
                }
    }
    // Drops the settled mark and turns squares into distances: -1.96 becomes 1.4. An inside point
    // that no pass reached ends as 100000, the root of 1e10.
    for (float& x : v)
        x = std::sqrt(std::fabs(x));
    return v;
}

TEST(SolidSurfaceMeshTest, SolventFieldEqualsTheDirectRule)
{
    MeshQualityScope quality(1);
    auto holder = MakeHolder();
    std::vector<Atom3d*> list;
    OrdCollection atoms;
    // A small bent chain with a crevice, and one isolated atom.
    const Point3d at[] = {{0, 0, 0}, {1.5, 0, 0}, {2.2, 1.3, 0}, {1.4, 2.5, 0.4}, {0, 2.4, 0.2}, {7, 0, 0}};
    for (const Point3d& p : at) {
        list.push_back(AddAtom(holder.get(), list.size() % 2 ? "N" : "C", p));
        atoms.Add(list.back());
    }
    NComponentVolume<float> grid(1);
    SetGridAroundAtoms(grid, atoms);
    FillSolventSurfaceGrid(atoms, grid, 1.4f);
    const std::vector<float> direct = DirectSolventField(list, grid, 1.4f);
    ASSERT_EQ(grid.GetComponent(0).size(), direct.size());
    int differing = 0;
    // The values must match exactly, so a different order of atoms or a change between float and
    // double in either version shows up here. Counting the differences gives one failure instead
    // of one for each grid point.
    for (std::size_t n = 0; n < direct.size(); ++n)
        differing += grid.GetComponent(0)[n] != direct[n] ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

TEST(SolidSurfaceMeshTest, ContextOfAllAtomsKeepsTheClosedMeshTwoSided)
{
    MeshQualityScope quality(1);
    auto holder = MakeHolder();
    OrdCollection atoms;
    atoms.Add(AddAtom(holder.get(), "C", Point3d(0, 0, 0)));
    atoms.Add(AddAtom(holder.get(), "O", Point3d(1.3, 0, 0)));
    const BuiltSurface whole = BuildSurface(SurfaceKind::Vdw, atoms);
    // With its own atoms as context nothing is trimmed, yet the mesh turns two-sided: that
    // property follows from having a context, not from losing triangles.
    const BuiltSurface patch = BuildSurface(SurfaceKind::Vdw, atoms, atoms);
    EXPECT_EQ(patch.mesh.GetNumTriangles(), whole.mesh.GetNumTriangles());
    EXPECT_TRUE(patch.mesh.GetTwoSided());
}

TEST(SolidSurfaceMeshTest, ContextPatchKeepsTheTrianglesOfItsAtoms)
{
    MeshQualityScope quality(1);
    auto holder = MakeHolder();
    OrdCollection atoms, context;
    // A zigzag chain of twelve atoms; the context is its second half (x from 8.4 on). Ragged
    // edges are pruned ring by ring, so a patch needs some size to keep triangles.
    for (int i = 0; i < 12; ++i) {
        atoms.Add(AddAtom(holder.get(), "C", Point3d(1.4 * i, (i % 2) * 0.8, 0)));
        if (i >= 6)
            context.Add(atoms.GetAt(i));
    }
    for (const SurfaceKind kind : {SurfaceKind::Solvent, SurfaceKind::Vdw}) {
        const BuiltSurface whole = BuildSurface(kind, atoms);
        const BuiltSurface patch = BuildSurface(kind, atoms, context);
        // Half of the atoms are in the context, so the patch must keep a fair share of the
        // triangles and still be smaller than the whole.
        EXPECT_GT(patch.mesh.GetNumTriangles(), whole.mesh.GetNumTriangles() / 4);
        EXPECT_LT(patch.mesh.GetNumTriangles(), whole.mesh.GetNumTriangles());
        EXPECT_LT(patch.area, whole.area) << "the area of the box's mesh";
        EXPECT_TRUE(patch.mesh.GetTwoSided());
        // The context starts at x = 8.4, and the limit of 5.0 leaves room for triangles reaching
        // past its first atom. The first corner stands for the whole triangle.
        for (const TriangleIndex& t : patch.mesh.GetTriangleArray())
            ASSERT_GT(patch.mesh.GetVertexAt(t[0]).GetPoint().GetX(), 5.0) << "triangles of the context's side";
    }
}

TEST(SolidSurfaceMeshTest, AtomsFarApartGiveAnEmptyMesh)
{
    MeshQualityScope quality(3);
    auto holder = MakeHolder();
    OrdCollection atoms;
    atoms.Add(AddAtom(holder.get(), "C", Point3d(0, 0, 0)));
    // Even at a spacing of 0.4, a span of 5000 means 12500 cells along each axis and about 2e12
    // grid points in all.
    atoms.Add(AddAtom(holder.get(), "C", Point3d(5000, 5000, 5000)));
    BuiltSurface b;
    // Preset to a value other than 0, so the check below shows that the builder itself resets the
    // volume when it gives no mesh. BuildSurface starts from a zeroed struct and could not show
    // this.
    b.volume = 7;
    BuildVdwSurfaceMesh(atoms, OrdCollection(), b.mesh, b.volume, b.area);
    EXPECT_EQ(b.mesh.GetNumTriangles(), 0);
    EXPECT_EQ(b.volume, 0);
}

} // namespace
} // namespace Halcyne

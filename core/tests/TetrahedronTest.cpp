// Tetrahedra: corner order, faces, external points and the decomposition of point sets.
#include "core/TetrahedronPrimitive.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Halcyne;

namespace {

// Normals and centroids are computed, so they are compared by distance and not for equality.
bool TetraNear(const Point3d& a, const Point3d& b)
{
    return a.Distance(b) < 1e-6;
}

const Point3d kO(0, 0, 0), kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

} // namespace

TEST(Tetrahedron, UnitSimplexCornersAndFaces)
{
    const TetrahedronPrimitive t(kO, kX, kY, kZ);
    Point3d v0, v1, v2, v3;
    t.GetTetrahedronVertices(v0, v1, v2, v3);
    // The second and third corners come back swapped compared with the constructor's arguments, so
    // callers must not assume that the order given is the order kept.
    EXPECT_EQ(v0, kO);
    EXPECT_EQ(v1, kY);
    EXPECT_EQ(v2, kX);
    EXPECT_EQ(v3, kZ);
    EXPECT_TRUE(TetraNear(t.GetFaceNormal(0), Point3d(0, 0, -1)));
    EXPECT_TRUE(TetraNear(t.GetFaceCentroid(3), Point3d(1.0 / 3, 1.0 / 3, 1.0 / 3)));
    // The slanted face lies in the plane x + y + z = 1, whose unit normal has three equal parts.
    const double s = 1 / std::sqrt(3.0);
    EXPECT_TRUE(TetraNear(t.GetFaceNormal(3), Point3d(s, s, s)));

    // Every normal points away from the opposite corner.
    for (int f = 0; f < 4; ++f) {
        Point3d a, b, c;
        t.GetFaceVertices(f, a, b, c);
        const Point3d corners[4] = {v0, v1, v2, v3};
        // Face f is opposite corner 3 - f. For face 0 the way from its centroid to kZ is (-1/3,
        // -1/3, 1), and its product with the normal (0, 0, -1) is -1.
        EXPECT_LT(DotProduct(t.GetFaceNormal(f), corners[3 - f] - t.GetFaceCentroid(f)), 0) << "face " << f;
    }
    Point3d a(7, 7, 7), b = a, c = a;
    // Faces are numbered 0 to 3; another index leaves the outputs untouched.
    t.GetFaceVertices(4, a, b, c);
    EXPECT_EQ(a, Point3d(7, 7, 7));
    EXPECT_EQ(TetrahedronPrimitive().GetNumFaces(), 4);
}

TEST(Tetrahedron, ExternalPointsAndHiddenFaces)
{
    TetrahedronPrimitive t(kO, kX, kY, kZ);
    EXPECT_TRUE(t.PointIsExternal(3, Point3d(1, 1, 1)));
    EXPECT_FALSE(t.PointIsExternal(0, Point3d(1, 1, 1)));
    t.SetHiddenFace(3, true);
    // A hidden face no longer reports points outside it, although the point has not moved.
    EXPECT_FALSE(t.PointIsExternal(3, Point3d(1, 1, 1)));
    EXPECT_EQ(t.GetNumFaces(), 3);
    // All four corners have z = 0. The true result marks a tetrahedron without volume.
    EXPECT_TRUE(TetrahedronPrimitive(kO, kX, kY, Point3d(1, 1, 0)).DefineFaceCentroidAndNormal(0)) << "flat";
}

TEST(Tetrahedron, AddingAPointBeyondOneFace)
{
    TetrahedronPrimitive::Array tetrahedra = {TetrahedronPrimitive(kO, kX, kY, kZ)};
    TetrahedronPrimitive::AddNthPointTetrahedra(tetrahedra, Point3d(1, 1, 1));
    ASSERT_EQ(tetrahedra.size(), 2u);
    // The new tetrahedron is built on face 3 of the first and touches it with its own face 0. Both
    // sides of the joint are hidden, which leaves three shown faces each.
    EXPECT_TRUE(tetrahedra[0].GetHiddenFace(3));
    EXPECT_TRUE(tetrahedra[1].GetHiddenFace(0));
    EXPECT_EQ(tetrahedra[0].GetNumFaces(), 3);
    EXPECT_EQ(tetrahedra[1].GetNumFaces(), 3);

    // Its coordinates add up to 0.3, below the 1 of the slanted face, so it is outside no face.
    TetrahedronPrimitive::AddNthPointTetrahedra(tetrahedra, Point3d(0.1, 0.1, 0.1));
    EXPECT_EQ(tetrahedra.size(), 2u) << "an inside point adds nothing";
}

TEST(Tetrahedron, DecompositionOfPointSets)
{
    TetrahedronPrimitive::Array tetrahedra;
    // The first four points form a tetrahedron and the fifth is joined to its slanted face, the
    // same result as adding it by hand.
    TetrahedronPrimitive::DecomposePolyhedron(tetrahedra, {kO, kX, kY, kZ, Point3d(1, 1, 1)});
    ASSERT_EQ(tetrahedra.size(), 2u);
    EXPECT_EQ(tetrahedra[0].GetNumFaces(), 3);
    EXPECT_EQ(tetrahedra[1].GetNumFaces(), 3);

    TetrahedronPrimitive::Array one;
    TetrahedronPrimitive::DecomposePolyhedron(one, {kO, kX, kY, kZ});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].GetNumFaces(), 4);
    TetrahedronPrimitive::DecomposePolyhedron(one, {kO, kX, kY});
    EXPECT_EQ(one.size(), 1u) << "appends; too few points add nothing";

    // An octahedron: every shown face lies on its hull, and the hull has eight faces.
    const Point3d::Array octahedron = {Point3d(1, 0, 0), Point3d(0, 1, 0), Point3d(0, 0, 1),
                                       Point3d(-1, 0, 0), Point3d(0, -1, 0), Point3d(0, 0, -1)};
    TetrahedronPrimitive::Array hull;
    TetrahedronPrimitive::DecomposePolyhedron(hull, octahedron);
    int shown = 0;
    for (const TetrahedronPrimitive& t : hull) {
        for (int f = 0; f < 4; ++f) {
            if (t.GetHiddenFace(f))
                continue;
            ++shown;
            const Point3d& c = t.GetFaceCentroid(f);
            // The hull is the surface where the absolute coordinates add up to 1. A face cutting
            // through the inside has a smaller sum: for (1, 0, 0), (-1, 0, 0) and (0, 1, 0) it is
            // 1/3.
            EXPECT_NEAR(std::fabs(c.GetX()) + std::fabs(c.GetY()) + std::fabs(c.GetZ()), 1.0, 1e-5);
        }
    }
    // More than eight would mean that a face shared by two tetrahedra was left shown or a hull
    // face was covered twice; fewer would mean a gap.
    EXPECT_EQ(shown, 8);
}

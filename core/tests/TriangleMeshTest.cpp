// Triangle meshes: sharing of the record, copy on write, motions and identifiers.
#include "core/Matrix4x4.h"
#include "core/TriangleMeshPrimitive.h"
#include "core/tests/ArchiveBytes.h"

#include <gtest/gtest.h>

using namespace Halcyne;

namespace {

// The corners run counter-clockwise seen from +z in the plane z = 0, with normals along +z. The
// expected positions in the tests depend on this order: index 1 is (1, 0, 0), index 2 is (1, 1, 0)
// and index 3 is (0, 1, 0).
TriangleMeshPrimitive::VertexArray SquareVertices(const Color& color = Color(10, 20, 30))
{
    return {VertexNormal(Point3d(0, 0, 0), Point3d(0, 0, 1), color),
            VertexNormal(Point3d(1, 0, 0), Point3d(0, 0, 1), color),
            VertexNormal(Point3d(1, 1, 0), Point3d(0, 0, 1), color),
            VertexNormal(Point3d(0, 1, 0), Point3d(0, 0, 1), color)};
}

// Two triangles over four vertices: indices 2 and 3 are valid for a vertex but out of range for a
// triangle, a difference the range test relies on.
const TriangleMeshPrimitive::TriangleArray kSquareTriangles = {TriangleIndex(0, 1, 2), TriangleIndex(0, 2, 3)};

// Compares the addresses of the vertex arrays, not their contents, so equal but separate meshes
// give false. The parameters must stay const: the modifiable GetVertexArray detaches, and calling
// it here would break the sharing being tested.
bool Shares(const TriangleMeshPrimitive& a, const TriangleMeshPrimitive& b)
{
    return &a.GetVertexArray() == &b.GetVertexArray();
}

} // namespace

TEST(TriangleMesh, CopiesShareUntilAWrite)
{
    const TriangleMeshPrimitive mesh(SquareVertices(), kSquareTriangles, 7);
    TriangleMeshPrimitive copy(mesh);
    EXPECT_TRUE(Shares(copy, mesh));
    TriangleMeshPrimitive assigned;
    assigned = mesh;
    EXPECT_TRUE(Shares(assigned, mesh));
    // Self-assignment must leave the record in place, neither released nor copied.
    assigned = assigned;
    EXPECT_TRUE(Shares(assigned, mesh));

    const VertexNormal moved(Point3d(5, 5, 5), Point3d(1, 0, 0), Color());
    copy.SetVertexAt(0, moved);
    EXPECT_FALSE(Shares(copy, mesh));
    EXPECT_EQ(copy.GetVertexAt(0), moved);
    EXPECT_EQ(mesh.GetVertexAt(0).GetPoint(), Point3d(0, 0, 0));
    // Just the writer leaves the record; the remaining two holders go on sharing it.
    EXPECT_TRUE(Shares(assigned, mesh));
}

TEST(TriangleMesh, OutOfRangeSettersAndZeroTranslationDoNotDetach)
{
    const TriangleMeshPrimitive mesh(SquareVertices(), kSquareTriangles, 7);
    TriangleMeshPrimitive copy(mesh);
    // The first index past the end is 4 for vertices and 2 for triangles; both are tried along
    // with -1. Sharing is checked once after the five calls, so a detach in one of them is enough
    // to fail.
    copy.SetVertexAt(4, VertexNormal());
    copy.SetVertexAt(-1, VertexNormal());
    copy.SetTriangleAt(-1, TriangleIndex(1, 1, 1));
    copy.SetTriangleAt(2, TriangleIndex(1, 1, 1));
    copy.Translate(Point3d(0, 0, 0));
    EXPECT_TRUE(Shares(copy, mesh));

    // An index below the vertex count but not below the triangle count is a valid vertex.
    copy.SetVertexAt(3, VertexNormal(Point3d(9, 9, 9), Point3d(), Color()));
    EXPECT_EQ(copy.GetVertexAt(3).GetPoint(), Point3d(9, 9, 9));
    EXPECT_FALSE(Shares(copy, mesh));

    // A new copy is needed because the previous one already has its own record, so a write through
    // it could not show whether SetTriangleAt detaches.
    TriangleMeshPrimitive other(mesh);
    other.SetTriangleAt(1, TriangleIndex(3, 2, 0));
    EXPECT_EQ(other.GetTriangleAt(1), TriangleIndex(3, 2, 0));
    EXPECT_EQ(mesh.GetTriangleAt(1), TriangleIndex(0, 2, 3));
}

TEST(TriangleMesh, ClearAndSetLeaveOtherSharersIntact)
{
    const OIDArray oids = {1, 2, 3, 4};
    const TriangleMeshPrimitive mesh(SquareVertices(), kSquareTriangles, oids);
    // A mesh built with an identifier array has 0 as its single identifier, unlike the meshes
    // built with 7.
    EXPECT_EQ(mesh.GetID(), 0u);
    TriangleMeshPrimitive cleared(mesh);
    cleared.Clear();
    EXPECT_EQ(cleared.GetNumVertices(), 0);
    EXPECT_EQ(cleared.GetNumOIDs(), 0);
    EXPECT_EQ(mesh.GetNumVertices(), 4);
    EXPECT_EQ(mesh.GetNumOIDs(), 4);

    // Set on a shared mesh takes a fresh record without identifiers; on a private one it keeps them.
    TriangleMeshPrimitive shared(mesh);
    shared.Set(SquareVertices(Color(1, 1, 1)), {TriangleIndex(0, 1, 2)});
    EXPECT_EQ(shared.GetNumOIDs(), 0);
    EXPECT_EQ(mesh.GetNumTriangles(), 2);
    // Built directly instead of copied, so this mesh is the sole holder of its record when Set is
    // called.
    TriangleMeshPrimitive own(SquareVertices(), kSquareTriangles, oids);
    own.Set(SquareVertices(Color(1, 1, 1)), {TriangleIndex(0, 1, 2)});
    EXPECT_EQ(own.GetNumOIDs(), 4);
    EXPECT_EQ(own.GetNumTriangles(), 1);
}

TEST(TriangleMesh, SetOIDAtWritesTheSharedRecord)
{
    const TriangleMeshPrimitive mesh(SquareVertices(), kSquareTriangles, OIDArray{1, 2, 3, 4});
    TriangleMeshPrimitive copy(mesh);
    // Identifiers are the exception to copy on write: the value goes into the common record, so
    // even the const mesh reads 9 and no detach happens.
    copy.SetOIDAt(2, 9);
    EXPECT_EQ(mesh.GetOIDAt(2), 9u);
    EXPECT_TRUE(Shares(copy, mesh));
}

TEST(TriangleMesh, Motions)
{
    const TriangleMeshPrimitive mesh(SquareVertices(), kSquareTriangles, 7);

    TriangleMeshPrimitive moved(mesh);
    Matrix4x4 shift(Matrix4x4::IdentityMatrix);
    shift.SetTranslation(1, 2, 3);
    moved.TransformAll(shift);
    EXPECT_FALSE(Shares(moved, mesh));
    // Corner (1, 1, 0) plus the shift (1, 2, 3) gives (2, 3, 3). The normal is a direction, so the
    // translation must not reach it even though TransformAll handles normals too.
    EXPECT_EQ(moved.GetVertexAt(2).GetPoint(), Point3d(2, 3, 3));
    EXPECT_EQ(moved.GetVertexAt(2).GetNormal(), Point3d(0, 0, 1));

    TriangleMeshPrimitive turned(mesh);
    // A quarter turn about x carries +y to +z, so corner (0, 1, 0) lands on (0, 0, 1). Transform
    // moves the points alone, while TransformAll below also turns the normal from (0, 0, 1) to (0,
    // -1, 0).
    turned.Transform(Matrix4x4(Point3d(1, 0, 0), 90));
    EXPECT_LT(turned.GetVertexAt(3).GetPoint().Distance(Point3d(0, 0, 1)), 1e-6);
    EXPECT_EQ(turned.GetVertexAt(3).GetNormal(), Point3d(0, 0, 1)) << "normals unchanged";
    TriangleMeshPrimitive turnedAll(mesh);
    turnedAll.TransformAll(Matrix4x4(Point3d(1, 0, 0), 90));
    EXPECT_LT(turnedAll.GetVertexAt(3).GetNormal().Distance(Point3d(0, -1, 0)), 1e-6);

    TriangleMeshPrimitive rotated(mesh);
    // The second argument is a point on the axis: half a turn about the z direction through (1, 1,
    // 0) takes the origin to (2, 2, 0). About the origin itself it would stay put.
    rotated.Rotate(Point3d(0, 0, 1), Point3d(1, 1, 0), 180);
    EXPECT_LT(rotated.GetVertexAt(0).GetPoint().Distance(Point3d(2, 2, 0)), 1e-6);

    TriangleMeshPrimitive translated(mesh);
    translated.Translate(Point3d(0.5, 0, 0));
    EXPECT_EQ(translated.GetVertexAt(1).GetPoint(), Point3d(1.5, 0, 0));
    EXPECT_EQ(mesh.GetVertexAt(1).GetPoint(), Point3d(1, 0, 0));
}

TEST(TriangleMesh, LoadingTakesAPrivateRecordAndKeepsIdentifiers)
{
    // Colour, triangle count and identifiers differ from those of the kept mesh, so the checks can
    // tell loaded data from data left over.
    TriangleMeshPrimitive source(SquareVertices(Color(1, 2, 3)), {TriangleIndex(0, 1, 2)}, 5);
    const halcyne_test::Bytes bytes = halcyne_test::StoreBytes(source, 10);

    const TriangleMeshPrimitive kept(SquareVertices(), kSquareTriangles, OIDArray{1, 2, 3, 4});
    // Loading starts from a shared record; reading in place would overwrite the kept mesh as well.
    TriangleMeshPrimitive loaded(kept);
    halcyne_test::LoadBytes(loaded, bytes, 10);
    EXPECT_FALSE(Shares(loaded, kept));
    EXPECT_EQ(kept.GetNumTriangles(), 2) << "the other sharer is untouched";
    EXPECT_EQ(kept.GetVertexAt(0).GetColor(), Color(10, 20, 30));
    EXPECT_EQ(loaded.GetNumTriangles(), 1);
    EXPECT_EQ(loaded.GetID(), 5u);
    EXPECT_EQ(loaded.GetNumOIDs(), 4) << "identifiers are not stored and not changed";
    EXPECT_EQ(loaded.GetVertexAt(0).GetColor(), Color(1, 2, 3));
}

TEST(TriangleMesh, ModifiableAccessorsDetach)
{
    const TriangleMeshPrimitive mesh(SquareVertices(), kSquareTriangles, 7);
    // One copy per accessor, so a failed detach in one is not hidden by an earlier detach through
    // another.
    TriangleMeshPrimitive a(mesh), b(mesh), c(mesh);
    a.GetVertices()[0].SetPoint(Point3d(3, 3, 3));
    // The accessor has to detach before it returns the reference, since the mesh cannot notice the
    // later pop_back.
    b.GetVertexArray().pop_back();
    c.GetTriangleArray().clear();
    EXPECT_EQ(mesh.GetVertexAt(0).GetPoint(), Point3d(0, 0, 0));
    EXPECT_EQ(mesh.GetNumVertices(), 4);
    EXPECT_EQ(mesh.GetNumTriangles(), 2);
    EXPECT_EQ(a.GetVertexAt(0).GetPoint(), Point3d(3, 3, 3));
}

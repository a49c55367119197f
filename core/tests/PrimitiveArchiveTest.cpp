// Archive forms of the graphics primitives: exact bytes at schema 10 and 6, round trips of every
// kind, the face codes of old archives, and damaged streams.
#include "core/AnnotationPrimitives.h"
#include "core/LinePrimitives.h"
#include "core/NComponentVolume.h"
#include "core/SolidPrimitives.h"
#include "core/TetrahedronPrimitive.h"
#include "core/TextPrimitives.h"
#include "core/TriangleMeshPrimitive.h"
#include "core/VolumePrimitive.h"
#include "core/tests/ArchiveBytes.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

using namespace Halcyne;
using namespace halcyne_test;

namespace {

// The fourth component is 0, so this colour comes back equal even from primitives that clear it.
const Color kRed(200, 10, 20, 0);
// A non-zero fourth component shows which primitives store the whole colour and which clear that
// byte. Cleared, it reads 0x030201, with red in the lowest byte.
const Color kSeeThrough(1, 2, 3, 77);

// The elements run from 0.5 to 15.5 and are all different, so a swapped row and column or a
// skipped element changes the stored bytes. All of them are exact in float as well as in double.
Matrix4x4 SomeMatrix()
{
    Matrix4x4 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m(i, j) = i * 4 + j + 0.5;
    return m;
}

// Stores p, loads the bytes into a default object and stores that again: equal bytes mean that
// every stored field came back (the fixtures give every field a distinct value).
template <typename P>
void ExpectRestoresSameBytes(P p, uint32_t schema)
{
    // The comparison sees stored fields only. A field that is not written, such as the cap flag of
    // a cylinder, can be lost without making this fail.
    const Bytes first = StoreBytes(p, schema);
    // The type needs a default constructor. Values that differ from its defaults are what give the
    // comparison its force.
    P loaded;
    LoadBytes(loaded, first, schema);
    EXPECT_EQ(StoreBytes(loaded, schema), first);
}

} // namespace

// The expected bytes are written out by hand and used for both directions, so a mistake made alike
// in storing and loading cannot cancel out.
TEST(PrimitiveArchive, SphereBytesAtSchema10)
{
    SpherePrimitive s(Point3d(1, 2, 3), 1.5, kSeeThrough, 42);
    // The cast supplies a distinct number for the material slot; what that material looks like
    // does not matter here.
    s.SetMaterial(static_cast<LitPrimitive::Material>(3));
    s.SetRepresentation(LitPrimitive::Wire);
    // The lit base comes first with id, material and representation, followed by colour, centre
    // and radius. The radius is a double in the interface but takes four bytes here.
    const Bytes expected =
        ByteImage().U32(42).U32(3).U32(1).U32(0x030201).P32(1, 2, 3).F32(1.5f).bytes; // fourth byte cleared
    EXPECT_EQ(StoreBytes(s, 10), expected);

    SpherePrimitive loaded;
    LoadBytes(loaded, expected, 10);
    EXPECT_EQ(loaded.GetID(), 42u);
    EXPECT_EQ(loaded.GetMaterial(), 3u);
    EXPECT_EQ(loaded.GetRepresentation(), LitPrimitive::Wire);
    EXPECT_EQ(loaded.GetCenter(), Point3d(1, 2, 3));
    EXPECT_EQ(loaded.GetRadius(), 1.5);
    // The fourth component was 77 before storing and is 0 after loading, so this primitive does
    // not restore its colour completely.
    EXPECT_EQ(loaded.GetColor(), Color(1, 2, 3, 0));
}

TEST(PrimitiveArchive, LitBaseReadsNoRepresentationBelowSchema7OrUnset)
{
    // An archive without a schema is read in the old form, the same as schema 6.
    for (uint32_t schema : {6u, CArchive::unsetSchema}) {
        // Lit base without representation; points as doubles.
        const Bytes old = ByteImage().U32(9).U32(2).U32(0xFF).P64(1, 2, 3).F32(2.0f).bytes;
        SpherePrimitive s;
        // Set before loading, to a value the old bytes cannot supply. If the loader tried to read
        // a representation, it would take the colour for it and shift every later field.
        s.SetRepresentation(LitPrimitive::Wire);
        LoadBytes(s, old, schema);
        EXPECT_EQ(s.GetID(), 9u);
        EXPECT_EQ(s.GetMaterial(), 2u);
        // A field the archive lacks keeps the value the object had, so the result of a load
        // depends on the object passed in.
        EXPECT_EQ(s.GetRepresentation(), LitPrimitive::Wire) << "kept";
        EXPECT_EQ(s.GetCenter(), Point3d(1, 2, 3));
        EXPECT_EQ(s.GetRadius(), 2.0);
    }
}

TEST(PrimitiveArchive, CylinderBytesAndUnstoredFields)
{
    // Of the three closing numbers only the 5 appears in the stored bytes, as the id.
    CylinderPrimitive c(Point3d(1, 0, 0), kRed, Point3d(0, 1, 0), kSeeThrough, 0.25, 5, 6, 7);
    // Changed from its default so that the check on the loaded cylinder below can tell a default
    // from a restored value.
    c.SetIsCapped(false);
    // Each end is stored as its colour followed by its point, first end before second, and the
    // shared radius closes the record.
    const Bytes expected = ByteImage()
                               .U32(5).U32(0).U32(0)
                               .U32(kRed.GetRGB()).P32(1, 0, 0)
                               .U32(0x030201).P32(0, 1, 0)
                               .F32(0.25f)
                               .bytes;
    EXPECT_EQ(StoreBytes(c, 10), expected);

    CylinderPrimitive loaded;
    LoadBytes(loaded, expected, 10);
    EXPECT_EQ(loaded.GetEnd1(), Point3d(1, 0, 0));
    EXPECT_EQ(loaded.GetEnd2(), Point3d(0, 1, 0));
    EXPECT_EQ(loaded.GetColor1(), kRed);
    EXPECT_EQ(loaded.GetRadius(), 0.25);
    // The stored cylinder was uncapped. The fresh one keeps its own default, so whoever loads a
    // cylinder has to set the caps again.
    EXPECT_TRUE(loaded.GetIsCapped()) << "not stored";
}

TEST(PrimitiveArchive, LineAndDashedLineBytes)
{
    DashedLinePrimitive d(Point3d(1, 2, 3), kRed, Point3d(4, 5, 6), kSeeThrough, 2, 7, true, 11);
    // The second id is set apart from the first so that the two slots, at the start and the end of
    // the record, can be told apart.
    d.SetID2(12);
    const Bytes line = ByteImage()
                           .U32(11).U32(kRed.GetRGB()).P32(1, 2, 3).U32(0x030201).P32(4, 5, 6)
                           .I32(2).U32(12)
                           .bytes;
    Bytes dashed = line;
    // The dashed line adds five bytes to the line record: the dash count in four and the
    // blank-start flag in a single byte, not in four like flags elsewhere.
    dashed.insert(dashed.end(), {7, 0, 0, 0, 1});
    EXPECT_EQ(StoreBytes(d, 10), dashed);
    // This copy deliberately keeps only the line part of the dashed line. Its bytes must equal the
    // first part of the dashed record, so the derived class only appends.
    LinePrimitive l = d;
    EXPECT_EQ(StoreBytes(l, 10), line);

    DashedLinePrimitive loaded;
    LoadBytes(loaded, dashed, 10);
    EXPECT_EQ(loaded.GetID1(), 11u);
    EXPECT_EQ(loaded.GetID2(), 12u);
    EXPECT_EQ(loaded.GetNumDashes(), 7);
    EXPECT_TRUE(loaded.GetStartBlank());
}

TEST(PrimitiveArchive, ArcAtSchema6StoresItsOwnPointsAsDoublesAndItsArrayAsFloats)
{
    // One segment makes an arc of two points, which keeps the byte image short.
    ArcPrimitive arc(Point3d(0, 0, 0), Point3d(0, 0, 1), Point3d(1, 0, 0), 90.0, 1, kRed, 3, 8);
    // Stops the test here if the count is wrong, because the next line reads the point with index
    // 1.
    ASSERT_EQ(arc.GetNumPoints(), 2);
    // Taken from the arc instead of written as (0, 1, 0), because the rotation may leave small
    // rounding remainders that are stored as they are.
    const Point3d last = arc.GetPointAt(1);
    // The three points the arc owns follow the schema and take 24 bytes each. The point array has
    // its own form, a two-byte count and float records, also in old archives. After it come angle,
    // segment count and width.
    const Bytes expected = ByteImage()
                               .U32(8).P64(0, 0, 0).P64(0, 0, 1).P64(1, 0, 0).U32(kRed.GetRGB())
                               .U8(2).U8(0).P32(1, 0, 0).P32(last.GetX(), last.GetY(), last.GetZ())
                               .F32(90.0f).I32(1).I32(3)
                               .bytes;
    EXPECT_EQ(StoreBytes(arc, 6), expected);

    ArcPrimitive loaded;
    LoadBytes(loaded, expected, 6);
    EXPECT_EQ(loaded.GetNumPoints(), 2);
    // The points are read back from the array, so the end point comes out bit for bit as it was
    // stored.
    EXPECT_EQ(loaded.GetPointAt(1), last);
    EXPECT_EQ(loaded.GetStart(), Point3d(1, 0, 0));
    EXPECT_EQ(loaded.GetWidth(), 3);
}

TEST(PrimitiveArchive, TextBytesAndFaceCodesOfOldArchives)
{
    Text3DPrimitive t("Hi", Point3d(1, 2, 3), 0.5, kSeeThrough, Font("Courier New", 14), 4);
    t.SetIsAnnotation(true);
    // At schema 10 the font is stored as a face name and a size. The position is in floats while
    // the number after it stays a double, and the annotation flag takes four bytes.
    const Bytes expected = ByteImage()
                               .U32(4).U32(kSeeThrough.GetRGB()).Str("Hi").Str("Courier New").U32(14)
                               .P32(1, 2, 3).F64(0.5).U32(1)
                               .bytes;
    EXPECT_EQ(StoreBytes(t, 10), expected);

    struct Case {
        uint32_t code;
        const char* face;
    };
    // Older archives hold a number in place of the face name. Codes 1 to 3 map to fixed faces.
    // Code 9 is unknown, so the face set before loading stays.
    for (const Case c : {Case{1, "Arial"}, Case{2, "Times New Roman"}, Case{3, "Courier New"}, Case{9, "Symbol"}}) {
        const Bytes old = ByteImage().U32(4).U32(0).Str("x").U32(c.code).U32(0).P64(0, 0, 0).F64(0).U32(0).bytes;
        Text3DPrimitive loaded;
        // Gives the object a face and a size that none of the known codes would produce, so that
        // kept values can be recognised.
        loaded.SetFont(Font("Symbol", 20));
        LoadBytes(loaded, old, 9);
        EXPECT_EQ(loaded.GetFont().GetFace(), c.face) << "code " << c.code;
        // A stored size of 0 must not replace the current size, or the text would end up with a
        // font of no height.
        EXPECT_EQ(loaded.GetFont().GetSize(), 20) << "size 0 is ignored";
    }
}

TEST(PrimitiveArchive, ShapeAndTextCalloutBytes)
{
    TextCalloutPrimitive t(Point3d(1, 2, 3), 40.0f, true, "ab", Font("Arial", 9), Point2d(5, 6), false, kRed, 3,
                           true, kSeeThrough, 21);
    t.SetIsStippled(true);
    t.SetCursorPosition(1);
    t.SetShowCursor(true);
    // This second location is separate from the (5, 6) given to the constructor. Both are stored,
    // one near the start and one at the very end of the record.
    t.SetLocation2d(Point2d(7, 8));
    // The record grows with each class level: shape fields first, then string, font and cursor,
    // then the fields of the box, and last those of the callout itself.
    const Bytes expected = ByteImage()
                               .U32(21).F64(5).F64(6).U32(kRed.GetRGB()).U32(kSeeThrough.GetRGB())
                               .U32(0).I32(3).U32(1).U32(1).U32(4)
                               .Str("ab").Str("Arial").U32(9).I32(1).U32(1)
                               .F32(40.0f).U32(1)
                               .P32(1, 2, 3).F64(7).F64(8)
                               .bytes;
    EXPECT_EQ(StoreBytes(t, 10), expected);

    // Show cursor and show handles load as true only for the value 1.
    Bytes two = expected;
    // Counted from the end, because the strings make the front vary in length. After the cursor
    // flag come 4 bytes for a float, 4 for the handles flag, 12 for a point and 16 for two
    // doubles; with the flag's own 4 bytes that makes 40.
    two[two.size() - 40] = 2; // show cursor
    // Behind the handles flag lie 12 and 16 bytes, so with its own four it starts 32 from the end.
    // Writing 2 to the low byte makes the whole value 2.
    two[two.size() - 32] = 2; // show handles
    TextCalloutPrimitive loaded;
    LoadBytes(loaded, two, 10);
    // Any value other than 1 has to be read as false here, so a plain test for non-zero would
    // change how such archives load.
    EXPECT_FALSE(loaded.GetShowCursor());
    EXPECT_FALSE(loaded.GetShowHandles());
    // The remaining fields must be unaffected by the two changed flags.
    EXPECT_EQ(loaded.GetOutlineWidth(), 3);
    EXPECT_EQ(loaded.GetLocation2d().GetX(), 7);
    EXPECT_FALSE(loaded.GetIsOutlined());
    EXPECT_TRUE(loaded.GetIsStippled());
}

// The grid belongs to the caller and is not part of the archive, which holds only ranges, colours,
// opacity and transfer function.
TEST(PrimitiveArchive, VolumeBytesLeaveNoGrid)
{
    ColorArray colors;
    colors.push_back(kRed);
    colors.push_back(kSeeThrough);
    colors.push_back(Color::Green());
    BoolArray transfer;
    transfer.push_back(false);
    transfer.push_back(true);
    // An empty grid is enough, since only its address matters. It is declared before the
    // primitive, so it outlives the pointer held there.
    const NComponentVolume<float> grid;
    VolumePrimitive v(&grid, 0.5f, 1.5f, 0.75f, 1.25f, true,
                      colors, 0.4f, transfer, 13);
    // Both arrays start with a 32-bit count, and each transfer flag takes four bytes. The colours
    // are stored whole, unlike the colour of a sphere.
    const Bytes expected = ByteImage()
                               .U32(13).F32(0.5f).F32(1.5f).F32(0.75f).F32(1.25f).U32(1)
                               .U32(3).U32(kRed.GetRGB()).U32(kSeeThrough.GetRGB()).U32(Color::Green().GetRGB())
                               .F32(0.4f).U32(2).U32(0).U32(1)
                               .bytes;
    EXPECT_EQ(StoreBytes(v, 10), expected);

    // Loads into the same object, which still points at the grid. Only this way does it show that
    // loading resets the pointer.
    LoadBytes(v, expected, 10);
    // After a load the caller has to attach a grid again before the volume can be used.
    EXPECT_EQ(v.GetVolume(), nullptr);
    EXPECT_EQ(v.GetColors().size(), 3u);
    // Equal to the original including its fourth component, which many other primitives drop.
    EXPECT_EQ(v.GetColors()[1], kSeeThrough);
    ASSERT_EQ(v.GetTransferFunction().size(), 2u);
    EXPECT_FALSE(v.GetTransferFunction()[0]);
}

TEST(PrimitiveArchive, MeshBytesAndSchema6Loading)
{
    // Each vertex has its own position and normal, so an exchange of the two or of two vertices
    // changes the bytes.
    TriangleMeshPrimitive::VertexArray vertices = {
        VertexNormal(Point3d(0, 0, 0), Point3d(0, 0, 1), kSeeThrough),
        VertexNormal(Point3d(1, 0, 0), Point3d(0, 1, 0), kRed),
        VertexNormal(Point3d(0, 1, 0), Point3d(1, 0, 0), kRed)};
    TriangleMeshPrimitive mesh(vertices, {TriangleIndex(0, 1, 2)}, 3);
    mesh.SetTwoSided(true);
    // Triangles come before vertices, so while the indices are being read the number of vertices
    // is not yet known. Each vertex is stored as colour, position and normal, and the two-sided
    // flag ends the record.
    const Bytes expected = ByteImage()
                               .U32(3).U32(0).U32(0)
                               .U32(1).U32(0).U32(1).U32(2)
                               .U32(3)
                               .U32(0x030201).P32(0, 0, 0).P32(0, 0, 1)
                               .U32(kRed.GetRGB()).P32(1, 0, 0).P32(0, 1, 0)
                               .U32(kRed.GetRGB()).P32(0, 1, 0).P32(1, 0, 0)
                               .U32(1)
                               .bytes;
    EXPECT_EQ(StoreBytes(mesh, 10), expected);

    // Schema 6: no representation, points as doubles, no two-sided flag (it keeps its value).
    const Bytes old = ByteImage()
                          .U32(3).U32(0)
                          .U32(1).U32(0).U32(1).U32(2)
                          .U32(3)
                          .U32(1).P64(0, 0, 0).P64(0, 0, 1)
                          .U32(2).P64(1, 0, 0).P64(0, 1, 0)
                          .U32(3).P64(0, 1, 0).P64(1, 0, 0)
                          .bytes;
    TriangleMeshPrimitive loaded;
    // Both values are set away from what a fresh mesh would have, so that keeping them can be told
    // from resetting them.
    loaded.SetTwoSided(true);
    loaded.SetRepresentation(LitPrimitive::Wire);
    LoadBytes(loaded, old, 6);
    EXPECT_TRUE(loaded.GetTwoSided());
    EXPECT_EQ(loaded.GetRepresentation(), LitPrimitive::Wire);
    ASSERT_EQ(loaded.GetNumVertices(), 3);
    // The last normal comes out right only if every earlier field was read with its proper size.
    EXPECT_EQ(loaded.GetVertexAt(2).GetNormal(), Point3d(1, 0, 0));
    EXPECT_EQ(loaded.GetTriangleAt(0), TriangleIndex(0, 1, 2));
}

// Each kind is stored, loaded into a default object and stored again. A new primitive, or a new
// stored field, should be added here with a value that differs from the default.
TEST(PrimitiveArchive, EveryKindRestoresAtSchema10)
{
    const uint32_t s = 10;
    SpherePrimitive sphere(Point3d(1, 2, 3), 4, kRed, 5);
    sphere.SetMaterial(static_cast<LitPrimitive::Material>(6));
    sphere.SetRepresentation(LitPrimitive::Wire);
    ExpectRestoresSameBytes(sphere, s);
    ExpectRestoresSameBytes(EllipsoidPrimitive(Point3d(1, 2, 3), Point3d(4, 5, 6), SomeMatrix(), kRed, 7), s);
    ExpectRestoresSameBytes(CylinderPrimitive(Point3d(1, 2, 3), kRed, Point3d(4, 5, 6), Color(9, 8, 7), 0.5, 9), s);
    ExpectRestoresSameBytes(ConePrimitive(Point3d(1, 2, 3), Point3d(4, 5, 6), kSeeThrough, 0.5, 10), s);
    ExpectRestoresSameBytes(
        TrianglePrimitive(Point3d(1, 2, 3), Point3d(4, 5, 6), Point3d(7, 8, 9), Point3d(0, 0, 1), kRed, 11), s);
    TetrahedronPrimitive tetra(Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0), Point3d(0, 0, 1));
    // Colour and id are not constructor arguments of the tetrahedron, so they are set separately
    // to make them visible in the bytes.
    tetra.SetColor(kRed);
    tetra.SetID(12);
    ExpectRestoresSameBytes(tetra, s);
    LinePrimitive line(Point3d(1, 2, 3), kRed, Point3d(4, 5, 6), Color(9, 8, 7), 2, 13);
    // Gives the second id a value of its own, since a loader that copied the first id into both
    // would otherwise pass.
    line.SetID2(14);
    ExpectRestoresSameBytes(line, s);
    ExpectRestoresSameBytes(DashedLinePrimitive(Point3d(1, 2, 3), Point3d(4, 5, 6), kRed, 2, 3, true, 15), s);
    // Two different lines, so that their order and the step from one record to the next are
    // covered as well.
    ExpectRestoresSameBytes(LineArrayPrimitive(2.5f, {line, LinePrimitive(Point3d(7, 8, 9), Point3d(), kRed, 1, 16)}),
                            s);
    ExpectRestoresSameBytes(DotPrimitive(Point3d(1, 2, 3), kRed, 4, 17), s);
    ExpectRestoresSameBytes(ArcPrimitive(Point3d(1, 2, 3), Point3d(0, 0, 1), Point3d(2, 2, 3), 90, 4, kRed, 2, 18), s);
    ExpectRestoresSameBytes(TextPrimitive("text", kSeeThrough, Font("Times New Roman", 11), 19), s);
    ExpectRestoresSameBytes(Text3DPrimitive("t3", Point3d(1, 2, 3), 0.25, kRed, Font::DefaultBigFont(), 20), s);
    // The default volume covers the case of empty arrays, stored as counts of zero.
    ExpectRestoresSameBytes(VolumePrimitive(), s);
    Point2d::Array points = {Point2d(1, 2), Point2d(3, 4), Point2d(5, 6)};
    ExpectRestoresSameBytes(PolylinePrimitive(points, kRed, 3, 21), s);
    ExpectRestoresSameBytes(LineSegmentPrimitive(Point2d(1, 2), Point2d(3, 4), kRed, 3, 22), s);
    UnlitShapePrimitive shape(Point2d(1, 2), false, kRed, 5, true, kSeeThrough, 23);
    // Any pattern number other than the default will do, as only its way through the archive is
    // checked.
    shape.SetStipplePattern(static_cast<UnlitShapePrimitive::StipplePattern>(2));
    ExpectRestoresSameBytes(shape, s);
    ExpectRestoresSameBytes(RectanglePrimitive(Point2d(10, 5), Point2d(1, 2), true, kRed, 2, true, Color(), 24), s);
    ExpectRestoresSameBytes(EllipsePrimitive(Point2d(3, 2), Point2d(10, 10), true, kRed, 2, false, Color(), 25), s);
    ExpectRestoresSameBytes(TriangleShapePrimitive(Point2d(1, 2), Point2d(3, 4), Point2d(5, 6), true, kRed, 2, true,
                                                   kSeeThrough, 26),
                            s);
    ExpectRestoresSameBytes(TextStringPrimitive("str", Font("Courier New", 8), Point2d(1, 2), true, kRed, 1, false,
                                                Color(), 27),
                            s);
    ExpectRestoresSameBytes(TextBoxPrimitive(12.5f, true, "box", Font(), Point2d(1, 2), true, kRed, 1, false, Color(),
                                             28),
                            s);
    ExpectRestoresSameBytes(TextCalloutPrimitive(Point3d(1, 2, 3), 12.5f, true, "callout", Font(), Point2d(1, 2),
                                                 true, kRed, 1, false, Color(), 29),
                            s);
    // The triangle uses index 1 twice. Repeated indices are accepted; only their range matters.
    TriangleMeshPrimitive mesh({VertexNormal(Point3d(1, 2, 3), Point3d(0, 0, 1), kRed),
                                VertexNormal(Point3d(4, 5, 6), Point3d(0, 1, 0), kSeeThrough)},
                               {TriangleIndex(0, 1, 1)}, 30);
    // The flag is the last field of the mesh, so it also shows that nothing before it was read too
    // short or too long.
    mesh.SetTwoSided(true);
    ExpectRestoresSameBytes(mesh, s);
}

TEST(PrimitiveArchive, TetrahedronLoadsColourFromFirstVertex)
{
    TetrahedronPrimitive t(Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0), Point3d(0, 0, 1));
    t.SetColor(kSeeThrough);
    // The colour travels with the vertices and loses its fourth component on the way, as in the
    // vertex records of the mesh.
    const TetrahedronPrimitive loaded = RoundTrip(t, 10);
    EXPECT_EQ(loaded.GetColor(), Color(1, 2, 3, 0));
    for (int f = 0; f < 4; ++f) {
        // Normals and centroids are compared exactly. The corner coordinates used here are whole
        // numbers, so storing them as floats changes nothing.
        EXPECT_EQ(loaded.GetFaceNormal(f), t.GetFaceNormal(f));
        EXPECT_EQ(loaded.GetFaceCentroid(f), t.GetFaceCentroid(f));
    }
}

TEST(PrimitiveArchive, DamagedStreamsRaiseAndLeaveThePrimitive)
{
    // The primitive is taken by value, so each call damages only its own copy and the same mesh
    // can serve several cases.
    const auto expectDamaged = [](auto primitive, const Bytes& bytes, int cause) {
        // The stored bytes serve as a snapshot of the object, to be compared after the failed
        // load.
        const Bytes before = StoreBytes(primitive, 10);
        try {
            LoadBytes(primitive, bytes, 10);
            // Records the failure without leaving the function, so the comparison below still
            // runs.
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, cause);
        }
        // A load has to read everything before it changes the object. Assigning fields one by one
        // would leave a mixture of old and new values when the stream breaks off.
        EXPECT_EQ(StoreBytes(primitive, 10), before) << "unchanged";
    };
    const int eof = CArchiveException::endOfFile;
    LineArrayPrimitive lines(3.0f, {LinePrimitive(Point3d(1, 1, 1), Point3d(), kRed, 1, 2)});
    // The count claims 0xFFFFFFFF lines and no line follows. It has to be measured against the
    // remaining data before any memory is reserved for it.
    expectDamaged(lines, ByteImage().U32(1).U32(0xFFFFFFFF).bytes, eof);
    // The first huge count stands in the colour array. The next case gives that array a count of
    // zero so that reading reaches the transfer function.
    expectDamaged(VolumePrimitive(), ByteImage().U32(1).F32(0).F32(0).F32(0).F32(0).U32(0).U32(100000000).bytes, eof);
    expectDamaged(VolumePrimitive(),
                  ByteImage().U32(1).F32(0).F32(0).F32(0).F32(0).U32(0).U32(0).F32(0).U32(0x7FFFFFFF).bytes, eof);
    // Two bytes of 0xFF announce a 32-bit count, here 0xFFFFFFF0. Multiplied by the size of a
    // point it would overflow 32 bits.
    expectDamaged(PolylinePrimitive(), ByteImage().U32(1).U8(0xFF).U8(0xFF).U32(0xFFFFFFF0).bytes, eof);
    // A small count can be damaged too: 200 points are announced in the short form and none is
    // present.
    expectDamaged(ArcPrimitive(), ByteImage().U32(1).P32(0, 0, 0).P32(0, 0, 0).P32(0, 0, 0).U32(0).U8(200).U8(0).bytes,
                  eof);
    // The stream ends after the colour, before centre and radius. The id 1 has been read by then,
    // yet the sphere must still report its own id 4.
    expectDamaged(SpherePrimitive(Point3d(1, 2, 3), 1, kRed, 4), ByteImage().U32(1).U32(0).U32(0).U32(0).bytes, eof);

    TriangleMeshPrimitive mesh({VertexNormal()}, {TriangleIndex(0, 0, 0)}, 5);
    // The huge count stands for triangles here and for vertices in the next case, where zero
    // triangles let reading get that far.
    expectDamaged(mesh, ByteImage().U32(1).U32(0).U32(0).U32(0x10000000).bytes, eof);
    expectDamaged(mesh, ByteImage().U32(1).U32(0).U32(0).U32(0).U32(0x10000000).bytes, eof);
    // A triangle index at or beyond the vertex count makes the stream damaged.
    for (uint32_t bad : {1u, 0xFFFFFFFFu}) {
        const Bytes bytes = ByteImage()
                                .U32(1).U32(0).U32(0)
                                .U32(1).U32(0).U32(bad).U32(0)
                                .U32(1).U32(0).P32(0, 0, 0).P32(0, 0, 1)
                                .U32(0)
                                .bytes;
        // The stream is complete apart from the index, so the cause must be the bad index and not
        // the end of the file.
        expectDamaged(mesh, bytes, CArchiveException::badIndex);
    }
}

TEST(PrimitiveArchive, Schema6FormsOfVerticesAndTextStrings)
{
    DotPrimitive dot(Point3d(1, 2, 3), kSeeThrough, 4, 5);
    // The clearing of the fourth colour byte is the same at schema 6. Only the point changes size,
    // from 12 to 24 bytes.
    const Bytes expected = ByteImage().U32(5).U32(0x030201).P64(1, 2, 3).I32(4).bytes;
    EXPECT_EQ(StoreBytes(dot, 6), expected);
    DotPrimitive loaded;
    LoadBytes(loaded, expected, 6);
    EXPECT_EQ(loaded.GetCoord(), Point3d(1, 2, 3));
    EXPECT_EQ(loaded.GetWidth(), 4);

    // A text string of an old archive names its face by code.
    const Bytes old = ByteImage()
                          .U32(6).F64(1).F64(2).U32(0).U32(0).U32(1).I32(1).U32(0).U32(0).U32(4)
                          .Str("abc").U32(2).U32(18).I32(2).U32(1)
                          .bytes;
    TextStringPrimitive text;
    LoadBytes(text, old, 6);
    // Unlike the zero size in the earlier font cases, a size of 18 is taken over from the archive.
    EXPECT_EQ(text.GetFont(), Font("Times New Roman", 18));
    EXPECT_EQ(text.GetTextString(), "abc");
    // The cursor fields lie behind the font, so they come out right only if the face code was read
    // as a four-byte number and not as a string.
    EXPECT_EQ(text.GetCursorPosition(), 2);
    EXPECT_TRUE(text.GetShowCursor());
}

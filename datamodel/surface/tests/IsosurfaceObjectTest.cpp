// Isosurface objects: defaults, settings that mark a rebuild, transfer functions, the text
// properties, contours sharing their grid, drawing per style, and documents whose objects share
// one grid.
#include "core/DisplayList3D.h"
#include "core/VolumePrimitive.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/surface/IsosurfaceObject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Halcyne {
namespace {

using StructureTest::MakeHolder;

// A sphere field -|p - c| on a cube of n points and spacing 0.25 from the origin.
NComponentVolume<float> SphereGrid(int n = 17)
{
    const float origin[3] = {0, 0, 0};
    NComponentVolume<float> grid(1, n - 1, n - 1, n - 1, origin, 0.25f, 0.25f, 0.25f);
    // The centre is half the edge length: 2 for the default 17 points and 1 for 9. The field is 0
    // there and falls outwards, so an isovalue of -1.5 describes a sphere of radius 1.5.
    const double c = (n - 1) * 0.25 / 2;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                grid.GetComponent(0)[static_cast<std::size_t>(grid.Index(i, j, k))] = static_cast<float>(
                    -std::sqrt(std::pow(i * 0.25 - c, 2) + std::pow(j * 0.25 - c, 2) + std::pow(k * 0.25 - c, 2)));
    return grid;
}

TEST(IsosurfaceObjectTest, NewObjectDefaults)
{
    auto holder = MakeHolder();
    auto* iso = new IsosurfaceObject(holder.get());
    EXPECT_EQ(iso->GetDisplayStyle(), 1);
    EXPECT_EQ(iso->GetColor(), Color::White());
    EXPECT_TRUE(iso->GetFlipNormal());
    EXPECT_EQ(iso->GetLineWidth(), 1.0f);
    const auto display = iso->GetVolumetricDisplayProperties();
    EXPECT_FLOAT_EQ(display.transparency, 0.3f);
    EXPECT_EQ(display.transferFunction, BoolArray(4, true));
    EXPECT_EQ(display.colors.GetName(), "Rainbow 1");
    EXPECT_EQ(display.colors.size(), 4u);
    // The two flags read back in different forms, "1" for one and "False" for the other. Anything
    // that compares these texts has to know which form a property uses.
    EXPECT_EQ(iso->GetPropertyAsString("FlipNormal"), "1");
    EXPECT_EQ(iso->GetPropertyAsString("transparent"), "False");
    // The limits start at 5, a value that shows whether the call wrote to them.
    float lo = 5, hi = 5;
    iso->DescribeVolume(lo, hi);
    EXPECT_EQ(lo, 5) << "an empty grid describes nothing";
}

TEST(IsosurfaceObjectTest, SettersMarkARebuildOnlyOnChange)
{
    auto holder = MakeHolder();
    auto* iso = new IsosurfaceObject(holder.get());
    iso->SetVolume(SphereGrid());
    DisplayList3D list;
    // Setting the grid leaves the object due for a rebuild, and drawing it clears that mark.
    // Without this call the first check after the setter could not tell a new mark from the old
    // one.
    iso->Display(list);
    ASSERT_FALSE(iso->GetRegenerate());
    iso->SetIsovalue(iso->GetIsovalue());
    EXPECT_FALSE(iso->GetRegenerate());
    iso->SetIsovalue(-1.0f);
    EXPECT_TRUE(iso->GetRegenerate());
    // The corners are given mixed and are sorted on each axis separately: x from 3 and 1 to 1 and
    // 3, y stays 0 and 2, and z from 3 and 0 to 0 and 3.
    iso->SetDisplayExtent(Point3d(3, 0, 3), Point3d(1, 2, 0));
    Point3d start, end;
    iso->GetDisplayExtent(start, end);
    EXPECT_EQ(start, Point3d(1, 0, 0));
    EXPECT_EQ(end, Point3d(3, 2, 3));
}

TEST(IsosurfaceObjectTest, TransferFunctionsTakeTheNextListedSize)
{
    auto holder = MakeHolder();
    auto* iso = new IsosurfaceObject(holder.get());
    struct Case {
        std::size_t in, out;
    };
    // A size between two listed ones grows to the next, so 3 becomes 4, and both 200 and 256
    // become 512. A listed size such as 8 is kept. Sizes 0 and 1, and 1025 at the other end, give
    // 2.
    for (const Case c : {Case{3, 4}, Case{200, 512}, Case{1025, 2}, Case{8, 8}, Case{1, 2}, Case{0, 2}, Case{256, 512}}) {
        IsosurfaceObject::VolumeDisplay display;
        // All given entries are false, so a true entry found later must have been added while the
        // array grew.
        display.transferFunction.assign(c.in, false);
        display.colors = ColorArray("Two");
        display.colors.push_back(Color::Red());
        display.colors.push_back(Color::Blue());
        iso->SetVolumetricDisplayProperties(display);
        const BoolArray tf = iso->GetVolumetricDisplayProperties().transferFunction;
        ASSERT_EQ(tf.size(), c.out) << c.in;
        // tf[c.in] is the first added entry. The condition limits the check to arrays that really
        // grew, because 1025 comes back with only two entries and the index would be out of range.
        if (c.in > 1 && c.in <= 1024 && c.out > c.in) {
            EXPECT_TRUE(tf[c.in]) << "new entries are visible";
        }
    }
}

TEST(IsosurfaceObjectTest, VolumeWindowAndTransparencyAreClamped)
{
    auto holder = MakeHolder();
    auto* iso = new IsosurfaceObject(holder.get());
    // The temporary array lives until the end of this statement, so its pointer is valid
    // throughout the constructor call.
    NComponentVolume<float> grid(1, 1, 1, 1, std::array<float, 3>{0, 0, 0}.data(), 1, 1, 1);
    // One cell has eight points, and the assignment replaces the whole array, so it must list
    // exactly eight values. Their range of 0 to 10 becomes the data minimum and maximum.
    grid.GetComponent(0) = {0, 10, 5, 5, 5, 5, 5, 5};
    iso->SetVolume(grid);
    EXPECT_EQ(iso->GetDataMinimum(), 0);
    EXPECT_EQ(iso->GetDataMaximum(), 10);
    IsosurfaceObject::VolumeDisplay display;
    display.low = 5;
    display.high = 2;
    display.transparency = 1.7f;
    iso->SetVolumetricDisplayProperties(display);
    const auto back = iso->GetVolumetricDisplayProperties();
    // When low lies above high it is pulled down to high; the two are not exchanged. The window of
    // 5 to 2 becomes 2 to 2.
    EXPECT_EQ(back.low, 2);
    EXPECT_EQ(back.high, 2);
    EXPECT_EQ(back.transparency, 1.0f);
    // The display was passed without choosing colours, and the object then reports this list. It
    // is also the list that the attempt with a single colour below has to leave in place.
    EXPECT_EQ(back.colors.GetName(), "Black-White");
    display.colors = ColorArray("One");
    display.colors.push_back(Color::Green());
    iso->SetVolumetricDisplayProperties(display);
    EXPECT_EQ(iso->GetVolumetricDisplayProperties().colors.GetName(), "Black-White") << "one colour keeps the list";
}

TEST(IsosurfaceObjectTest, TextProperties)
{
    auto holder = MakeHolder();
    auto* iso = new IsosurfaceObject(holder.get());
    EXPECT_TRUE(iso->SetPropertyFromString("Transparent", "TRUE"));
    EXPECT_TRUE(iso->GetTransparent());
    // A refused text returns false and leaves the old value, so the flag is still true afterwards.
    // Names and the words for true and false are matched without regard to case.
    EXPECT_FALSE(iso->SetPropertyFromString("Transparent", "yes"));
    EXPECT_TRUE(iso->GetTransparent());
    EXPECT_TRUE(iso->SetPropertyFromString("transparent", "0"));
    EXPECT_FALSE(iso->GetTransparent());
    // Leading blanks are skipped and text after the number is ignored. The value is written back
    // with five decimals. A text with no number at its start, or one that reads as NaN, is
    // refused.
    EXPECT_TRUE(iso->SetPropertyFromString("IsoValue", " -0.25 rest"));
    EXPECT_EQ(iso->GetPropertyAsString("isovalue"), "-0.25000");
    EXPECT_FALSE(iso->SetPropertyFromString("IsoValue", "abc"));
    EXPECT_FALSE(iso->SetPropertyFromString("LineWidth", "nan"));
    EXPECT_TRUE(iso->SetPropertyFromString("FlipNormal", "0"));
    EXPECT_FALSE(iso->GetFlipNormal());
    EXPECT_EQ(iso->GetPropertyAsString(""), "");
    EXPECT_FALSE(iso->SetPropertyFromString("", "1"));
    ObjectPropertyArray properties;
    iso->GetProperties(properties);
    // The size is unsigned, so with fewer than four properties the index size - 4 would wrap
    // round. The fatal check stops the test before that.
    ASSERT_GE(properties.size(), 4u);
    EXPECT_EQ(properties.back().GetName(), "Transparent");
    EXPECT_EQ(properties[properties.size() - 4].GetName(), "IsoValue");
}

TEST(IsosurfaceObjectTest, ContoursShareTheGridUntilOneChangesIt)
{
    auto holder = MakeHolder();
    auto* iso = new IsosurfaceObject(holder.get());
    iso->SetVolume(SphereGrid());
    // The source object is limited to a small box on purpose: the contour takes over its style and
    // colour but not this extent.
    iso->SetDisplayExtent(Point3d(1, 1, 1), Point3d(2, 2, 2));
    iso->SetColor(Color::Red());
    iso->SetDisplayStyle(2);
    IsosurfaceObject* contour = iso->CreateContour(-1.5);
    ASSERT_EQ(contour->GetParent(), holder.get());
    // Comparing the addresses of the references shows that the contour uses the same grid and not
    // an equal copy.
    EXPECT_EQ(contour->GetVolumeWrapper().GetVolumeReference(), iso->GetVolumeWrapper().GetVolumeReference());
    EXPECT_EQ(contour->GetIsovalue(), -1.5f);
    EXPECT_EQ(contour->GetDisplayStyle(), 2);
    EXPECT_EQ(contour->GetColor(), Color::Red());
    Point3d start, end;
    contour->GetDisplayExtent(start, end);
    EXPECT_EQ(start, Point3d(0, 0, 0)) << "the whole grid";
    // 16 cells of 0.25 make an edge of 4.
    EXPECT_EQ(end, Point3d(4, 4, 4));
    // Giving the contour a new grid must detach it from the shared one. If it wrote into the
    // shared grid instead, the source object would drop from 17 to 9 points per axis.
    contour->SetVolume(SphereGrid(9));
    EXPECT_NE(contour->GetVolumeWrapper().GetVolumeReference(), iso->GetVolumeWrapper().GetVolumeReference());
    EXPECT_EQ(iso->GetVolume().GetNumPoints(), 17 * 17 * 17);
}

TEST(IsosurfaceObjectTest, DrawsPerStyle)
{
    auto holder = MakeHolder();
    auto* iso = new IsosurfaceObject(holder.get());
    iso->SetVolume(SphereGrid());
    iso->SetIsovalue(-1.5f);
    {
        // Each style is drawn into a fresh list, so the counts contain nothing from the style
        // before.
        DisplayList3D list;
        iso->Display(list);
        ASSERT_EQ(list.GetNumOpaqueTriangleMeshes(), 1);
        const TriangleMeshPrimitive& mesh = list.GetOpaqueTriangleMesh(0);
        EXPECT_GT(mesh.GetNumTriangles(), 100);
        EXPECT_EQ(mesh.GetRepresentation(), LitPrimitive::Solid);
        EXPECT_EQ(mesh.GetID(), iso->GetOID());
        // Linear interpolation along an edge of 0.25 misses a sphere of radius 1.5 by about 0.25 *
        // 0.25 / (8 * 1.5) = 0.005, well within the tolerance.
        for (const VertexNormal& v : mesh.GetVertexArray())
            ASSERT_NEAR(Distance(v.GetPoint(), Point3d(2, 2, 2)), 1.5, 0.02);
        EXPECT_EQ(list.GetNumLines(), 0);
    }
    iso->SetTransparent(true);
    iso->SetDisplayStyle(2);
    {
        DisplayList3D list;
        iso->Display(list);
        ASSERT_EQ(list.GetNumTransparentTriangleMeshes(), 1);
        EXPECT_EQ(list.GetTransparentTriangleMesh(0).GetRepresentation(), LitPrimitive::Wire);
    }
    iso->SetDisplayStyle(3);
    {
        DisplayList3D list;
        iso->Display(list);
        ASSERT_EQ(list.GetNumLineArrays(), 1);
        EXPECT_GT(list.GetLineArray(0).GetLineArray().size(), 10u);
        // Switching to contour lines also has to drop the mesh built for the earlier styles, or
        // the object would keep triangles that it no longer draws.
        EXPECT_EQ(iso->GetTriangleMesh().GetNumTriangles(), 0);
    }
    iso->SetDisplayStyle(4);
    // The argument does not clear the selection: the twelve box edges counted below are drawn
    // because the object is selected.
    iso->Select(false);
    {
        DisplayList3D list;
        iso->Display(list);
        EXPECT_EQ(list.GetNumLines(), 12) << "the box of a selected volume";
    }
}

TEST(IsosurfaceObjectTest, SkewedGridsPlaceVerticesAndTurnNormalsWithTheCell)
{
    auto holder = MakeHolder();
    auto* iso = new IsosurfaceObject(holder.get());
    NComponentVolume<float> grid(1);
    grid.SetCellAngles(90, 90, 120);
    const float origin[3] = {0, 0, 0};
    grid.SetDimensions(24, 24, 24, origin, 0.25f, 0.25f, 0.25f);
    // Point 12 is the middle of the 24 cells on each axis. With an angle of 120 degrees the
    // slanted sides lie 3 * sin(120) = 2.6 from it, so the sphere of radius 1.5 fits inside the
    // grid.
    const Point3d centre = grid.ToPosition(grid.GetAxisPoint(12, 12, 12));
    for (int i = 0; i <= 24; ++i)
        for (int j = 0; j <= 24; ++j)
            for (int k = 0; k <= 24; ++k)
                grid.GetComponent(0)[static_cast<std::size_t>(grid.Index(i, j, k))] =
                    static_cast<float>(-Distance(grid.ToPosition(grid.GetAxisPoint(i, j, k)), centre));
    iso->SetVolume(grid);
    iso->SetIsovalue(-1.5f);
    DisplayList3D list;
    iso->Display(list);
    const TriangleMeshPrimitive& mesh = iso->GetTriangleMesh();
    ASSERT_GT(mesh.GetNumVertices(), 100);
    for (const VertexNormal& v : mesh.GetVertexArray()) {
        const Point3d radial = (v.GetPoint() - centre) * (1.0 / Distance(v.GetPoint(), centre));
        ASSERT_NEAR(Distance(v.GetPoint(), centre), 1.5, 0.03);
        ASSERT_NEAR(v.GetNormal().Length(), 1.0, 1e-5);
        // The bound allows about 14 degrees. Using the slopes along the skewed axes directly as x,
        // y and z fails: a radius along x would give (1, -0.5, 0), which is about 27 degrees off.
        ASSERT_GT(v.GetNormal().Dot(radial), 0.97) << "normals follow the cell";
    }
}

TEST(IsosurfaceObjectTest, MovesLeaveTheGeometry)
{
    auto holder = MakeHolder();
    auto* iso = new IsosurfaceObject(holder.get());
    iso->SetVolume(SphereGrid());
    iso->SetIsovalue(-1.5f);
    DisplayList3D list;
    iso->Display(list);
    // The position is copied before the moves, so it can't change along with the mesh. Drawing
    // comes first because there is no vertex to read until the mesh is built.
    const Point3d first = iso->GetTriangleMesh().GetVertexAt(0).GetPoint();
    iso->Translate(Point3d(5, 5, 5));
    iso->Rotate(Point3d(0, 0, 1), 90);
    EXPECT_EQ(iso->GetTriangleMesh().GetVertexAt(0).GetPoint(), first);
    EXPECT_EQ(iso->GetXYZ(), Point3d(0, 0, 0));
}

TEST(IsosurfaceObjectTest, DocumentKeepsOneSharedGridForContours)
{
    ChemDoc doc;
    auto* iso = new IsosurfaceObject(doc.GetTreeRoot());
    iso->SetLabel("iso");
    iso->SetVolume(SphereGrid());
    iso->SetIsovalue(-1.0f);
    // A contour becomes a sibling of its source, so the document holds three objects on one grid,
    // and saving has to preserve that sharing.
    iso->CreateContour(-1.5)->SetLabel("c1");
    iso->CreateContour(-0.5)->SetLabel("c2");
    const auto bytes = structuretest::SaveDocument(doc);
    auto loaded = structuretest::LoadDocument(bytes);
    ASSERT_NE(loaded, nullptr);
    Object* top = loaded->GetTreeRoot();
    auto* a = structuretest::FindLabelledAs<IsosurfaceObject>(top, "iso");
    auto* b = structuretest::FindLabelledAs<IsosurfaceObject>(top, "c1");
    auto* c = structuretest::FindLabelledAs<IsosurfaceObject>(top, "c2");
    ASSERT_TRUE(a && b && c);
    VolumeReference* shared = a->GetVolumeWrapper().GetVolumeReference();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(b->GetVolumeWrapper().GetVolumeReference(), shared);
    EXPECT_EQ(c->GetVolumeWrapper().GetVolumeReference(), shared);
    // The count is exact: one for each loaded object. A higher number would mean that loading kept
    // a reference of its own, and the grid would then outlive the objects.
    EXPECT_EQ(shared->GetReferenceCount(), 3);
    EXPECT_EQ(shared->GetVolume().GetNumPoints(), 17 * 17 * 17);
    EXPECT_EQ(b->GetIsovalue(), -1.5f);
    // Saving set the rebuild flag; the loaded objects draw.
    DisplayList3D list;
    // Drawing after loading shows that the grid and isovalue are enough to build the mesh again in
    // the new document.
    b->Display(list);
    EXPECT_EQ(list.GetNumOpaqueTriangleMeshes(), 1);
    // Checkpoints copy the tree: the copies share the grid too.
    std::unique_ptr<Object> copy(top->TreeCopy());
    auto* copied = structuretest::FindLabelledAs<IsosurfaceObject>(copy.get(), "c1");
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetVolume().GetNumPoints(), 17 * 17 * 17);
}

TEST(IsosurfaceObjectTest, TruncatedDocumentsFailWithoutLeavingGrids)
{
    ChemDoc doc;
    auto* iso = new IsosurfaceObject(doc.GetTreeRoot());
    iso->SetVolume(SphereGrid(9));
    // The contours add further users of the same grid, so some cuts can fall after the grid has
    // been read but before all its users exist.
    iso->CreateContour(-0.5);
    iso->CreateContour(-0.8);
    const auto bytes = structuretest::SaveDocument(doc);
    int failures = 0;
    for (int part = 1; part < 40; ++part) {
        // The product is formed before the division, so the cuts are spread evenly from 1/40 to
        // 39/40 of the document. For 1000 bytes the first cut keeps 25 and the last 975.
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * part / 40));
        try {
            structuretest::LoadDocument(cut);
        } catch (...) {
            ++failures; // the leak checker of sanitised builds watches the shared grid
        }
    }
    // There are 39 cuts and at least 31 must throw. The remaining ones may load, so the test does
    // not demand an error for every shortened document.
    EXPECT_GT(failures, 30);
}

} // namespace
} // namespace Halcyne

// Shape objects: property tables and texts, moves of cylinders, drawing with selection and
// transparency, change events, and documents.
#include "core/DisplayList3D.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Event.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/surface/ShapeObjects.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using StructureTest::MakeHolder;

// Shapes are built under a holder or a document's tree root, changed through typed setters or
// property texts, and then read back, so the two routes are checked against one another. Display
// adds primitives to a DisplayList3D that keeps opaque and transparent shapes in separate groups;
// a drawing test therefore checks which group received a shape before reading it. Position is
// state of its own beside the cylinder's ends and the mesh's vertices, and the move tests pin down
// which calls change which. The document test finds its shapes again by label, so labels must be
// set before saving.
TEST(ShapeObjectsTest, TransparentTextIsAlwaysTaken)
{
    auto holder = MakeHolder();
    auto* sphere = new SphereObject(holder.get());
    auto* cylinder = new CylinderObject(holder.get());
    struct Case {
        const char* text;
        bool transparent;
    };
    // "no" and "false" in either letter case clear the flag; the other texts set it, even the
    // empty one and "0". The setter reports success for all of them, so its result says nothing
    // about which value was chosen.
    for (const Case c : {Case{"no", false}, Case{"FALSE", false}, Case{"No", false}, Case{"", true}, Case{"0", true},
                         Case{"yes", true}, Case{"anything", true}}) {
        EXPECT_TRUE(sphere->SetPropertyFromString("transparent", c.text));
        EXPECT_EQ(sphere->GetTransparent(), c.transparent) << c.text;
        EXPECT_TRUE(cylinder->SetPropertyFromString("Transparent", c.text));
        EXPECT_EQ(cylinder->GetTransparent(), c.transparent) << c.text;
    }
    // The last row left the flag set, which is why this reads True.
    EXPECT_EQ(sphere->GetPropertyAsString("Transparent"), "True");
    EXPECT_FALSE(sphere->SetPropertyFromString("", "1"));
}

TEST(ShapeObjectsTest, RadiusTextMustBeANumber)
{
    auto holder = MakeHolder();
    auto* sphere = new SphereObject(holder.get());
    // The sign is kept: a negative radius is stored as given and printed with three decimals.
    EXPECT_TRUE(sphere->SetPropertyFromString("Radius", "-2.5"));
    EXPECT_EQ(sphere->GetPropertyAsString("radius"), "-2.500");
    EXPECT_FALSE(sphere->SetPropertyFromString("Radius", "big"));
    // The refused text must leave the earlier value in place; -2.5 is exact in a float, so plain
    // equality works.
    EXPECT_EQ(sphere->GetRadius(), -2.5f);
}

TEST(ShapeObjectsTest, CylinderListsEightPropertiesInOrder)
{
    auto holder = MakeHolder();
    auto* cylinder = new CylinderObject(holder.get());
    ObjectPropertyArray properties;
    EXPECT_EQ(cylinder->GetProperties(properties), 8);
    // Order matters because the names are compared by index. XYZ is missing from the list although
    // SetPropertyFromString accepts it, as the test of cylinder moves shows.
    const char* names[] = {"Name", "ID", "Color1", "Color2", "End1", "End2", "Radius", "Transparent"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(properties[static_cast<std::size_t>(i)].GetName(), names[i]);
    // A point is written as three numbers with blanks between them and read back with four
    // decimals; two numbers are refused.
    EXPECT_TRUE(cylinder->SetPropertyFromString("End2", "1 2 3"));
    EXPECT_EQ(cylinder->GetPropertyAsString("end2"), "1.0000 2.0000 3.0000");
    EXPECT_FALSE(cylinder->SetPropertyFromString("End1", "1 2"));
    EXPECT_TRUE(cylinder->SetPropertyFromString("Color1", "255 0 0"));
    EXPECT_EQ(cylinder->GetColor1(), Color::Red());
    // GetColor on a cylinder answers with the first of its two colours.
    EXPECT_EQ(cylinder->GetColor(), Color::Red());
    ObjectPropertyArray sphereProperties;
    auto* sphere = new SphereObject(holder.get());
    sphere->GetProperties(sphereProperties);
    // The index size() - 2 is unsigned and would wrap round on a shorter list, so the size is
    // checked first.
    ASSERT_GE(sphereProperties.size(), 2u);
    EXPECT_EQ(sphereProperties[sphereProperties.size() - 2].GetName(), "Radius");
    EXPECT_EQ(sphereProperties.back().GetName(), "Transparent");
}

TEST(ShapeObjectsTest, CylinderMovesKeepTheStoredPosition)
{
    auto holder = MakeHolder();
    auto* cylinder = new CylinderObject(holder.get());
    cylinder->SetEnd1(Point3d(0, 0, 0));
    cylinder->SetEnd2(Point3d(2, 0, 0));
    // Setting the ends places the position at their midpoint: (0 + 2) / 2 gives x = 1.
    EXPECT_EQ(cylinder->GetXYZ(), Point3d(1, 0, 0));
    // Translate shifts both ends but not the stored position, so from here on the position is no
    // longer the midpoint, which is now (2, 1, 1).
    cylinder->Translate(Point3d(1, 1, 1));
    EXPECT_EQ(cylinder->GetEnd1(), Point3d(1, 1, 1));
    EXPECT_EQ(cylinder->GetEnd2(), Point3d(3, 1, 1));
    EXPECT_EQ(cylinder->GetXYZ(), Point3d(1, 0, 0));
    // The shift is the new value minus the stored position, not minus the real midpoint: (2, 0, 0)
    // - (1, 0, 0) = (1, 0, 0), which takes End1 from (1, 1, 1) to (2, 1, 1). The new value is then
    // stored, so repeating the call gives a difference of zero.
    EXPECT_TRUE(cylinder->SetPropertyFromString("XYZ", "2 0 0"));
    EXPECT_EQ(cylinder->GetEnd1(), Point3d(2, 1, 1)) << "moved by the difference";
    EXPECT_TRUE(cylinder->SetPropertyFromString("XYZ", "2 0 0"));
    EXPECT_EQ(cylinder->GetEnd1(), Point3d(2, 1, 1)) << "the same value moves nothing";
}

TEST(ShapeObjectsTest, MeshObjectPositionLeavesTheMesh)
{
    auto holder = MakeHolder();
    // The first vertex has its own colour and a fourth component of 40, so the drawing check below
    // can tell which parts of it selection replaces.
    TriangleMeshPrimitive::VertexArray vertices = {VertexNormal(Point3d(1, 0, 0), Point3d(0, 0, 1), Color(1, 2, 3, 40)),
                                                   VertexNormal(Point3d(0, 1, 0), Point3d(0, 0, 1), Color()),
                                                   VertexNormal(Point3d(0, 0, 1), Point3d(0, 0, 1), Color())};
    auto* mesh = new TriangleMeshObject(holder.get(), TriangleMeshPrimitive(vertices, {TriangleIndex(0, 1, 2)}, 0u));
    // Unlike a cylinder's XYZ text, this stores the position and moves no geometry; Translate is
    // the call that shifts the vertices.
    mesh->SetXYZ(Point3d(5, 5, 5));
    EXPECT_EQ(mesh->GetXYZ(), Point3d(5, 5, 5));
    EXPECT_EQ(mesh->GetMesh().GetVertexAt(0).GetPoint(), Point3d(1, 0, 0));
    mesh->Translate(Point3d(1, 0, 0));
    EXPECT_EQ(mesh->GetMesh().GetVertexAt(0).GetPoint(), Point3d(2, 0, 0));
    mesh->Select(false);
    DisplayList3D list;
    mesh->Display(list);
    // The test does not fix which group the mesh lands in, so it adds both counts and then reads
    // from whichever group is filled.
    const int n = list.GetNumOpaqueTriangleMeshes() + list.GetNumTransparentTriangleMeshes();
    ASSERT_EQ(n, 1);
    const TriangleMeshPrimitive& drawn = list.GetNumTransparentTriangleMeshes() ? list.GetTransparentTriangleMesh(0)
                                                                                : list.GetOpaqueTriangleMesh(0);
    EXPECT_EQ(drawn.GetVertexAt(0).GetColor(), Color(255, 255, 0, 40)) << "selection colour, own transparency";
    // Selection may recolour what is drawn but not the object's mesh, otherwise the original
    // vertex colours would be lost once the object is deselected.
    EXPECT_EQ(mesh->GetMesh().GetVertexAt(0).GetColor(), Color(1, 2, 3, 40)) << "own data unchanged";
}

TEST(ShapeObjectsTest, SelectedTransparentShapesDrawOpaqueInTheSelectionColour)
{
    auto holder = MakeHolder();
    auto* sphere = new SphereObject(holder.get());
    sphere->SetColor(Color::Green());
    sphere->SetRadius(2);
    sphere->SetTransparent(true);
    auto* cylinder = new CylinderObject(holder.get());
    cylinder->SetColor1(Color::Red());
    cylinder->SetColor2(Color::Blue());
    cylinder->SetTransparent(true);
    {
        // This list lives in its own block, and the selected shapes go into a new one, so the
        // counts of the two drawings do not add up.
        DisplayList3D list;
        sphere->Display(list);
        cylinder->Display(list);
        ASSERT_EQ(list.GetNumTransparentSpheres(), 1);
        // The transparent flag shows as a fourth colour component of 127; red, green and blue stay
        // as set.
        EXPECT_EQ(list.GetTransparentSphere(0).GetColor(), Color(0, 255, 0, 127));
        ASSERT_EQ(list.GetNumTransparentCylinders(), 1);
        EXPECT_EQ(list.GetTransparentCylinder(0).GetColor2(), Color(0, 0, 255, 127));
        EXPECT_TRUE(list.GetTransparentCylinder(0).GetIsCapped());
    }
    // Selection outranks the transparent flag, which is still set on both shapes: they move to the
    // opaque group.
    sphere->Select(false);
    cylinder->Select(false);
    DisplayList3D list;
    sphere->Display(list);
    cylinder->Display(list);
    ASSERT_EQ(list.GetNumOpaqueSpheres(), 1);
    EXPECT_EQ(list.GetOpaqueSphere(0).GetColor(), Color::Selected());
    ASSERT_EQ(list.GetNumOpaqueCylinders(), 1);
    EXPECT_EQ(list.GetOpaqueCylinder(0).GetColor1(), Color::Selected());
}

// The handler is a plain function that receives just the event, so the count is kept at namespace
// scope and has to be reset by the test that uses it.
int g_changes = 0;
void CountChange(Event&)
{
    ++g_changes;
}

TEST(ShapeObjectsTest, RadiusChangesRaiseTheClassEvent)
{
    auto holder = MakeHolder();
    auto* sphere = new SphereObject(holder.get());
    sphere->RegisterEvent(SphereObject::classType, SphereObject::Changed, &CountChange, false, nullptr, nullptr);
    // Resetting after registration means that the count covers the setter calls below and nothing
    // from the setup.
    g_changes = 0;
    sphere->SetRadius(3);
    EXPECT_EQ(g_changes, 1);
    sphere->SetTransparent(true);
    EXPECT_EQ(g_changes, 1) << "no event for the flag";
}

TEST(ShapeObjectsTest, DocumentRoundTrip)
{
    ChemDoc doc;
    auto* sphere = new SphereObject(doc.GetTreeRoot());
    sphere->SetLabel("s");
    sphere->SetCenter(Point3d(1, 2, 3));
    sphere->SetRadius(1.5f);
    sphere->SetColor(Color(10, 20, 30, 40));
    sphere->SetTransparent(true);
    auto* cylinder = new CylinderObject(doc.GetTreeRoot());
    cylinder->SetLabel("c");
    cylinder->SetEnd1(Point3d(0, 0, 0));
    cylinder->SetEnd2(Point3d(0, 0, 4));
    cylinder->SetRadius(0.5f);
    auto* mesh = new TriangleMeshObject(doc.GetTreeRoot(),
                                        TriangleMeshPrimitive({VertexNormal(Point3d(1, 0, 0), Point3d(0, 0, 1), Color()),
                                                               VertexNormal(Point3d(0, 1, 0), Point3d(0, 0, 1), Color()),
                                                               VertexNormal(Point3d(0, 0, 1), Point3d(0, 0, 1), Color())},
                                                              {TriangleIndex(0, 1, 2)}, 0u));
    mesh->SetLabel("m");
    auto loaded = structuretest::LoadDocument(structuretest::SaveDocument(doc));
    ASSERT_NE(loaded, nullptr);
    auto* s = structuretest::FindLabelledAs<SphereObject>(loaded->GetTreeRoot(), "s");
    auto* c = structuretest::FindLabelledAs<CylinderObject>(loaded->GetTreeRoot(), "c");
    auto* m = structuretest::FindLabelledAs<TriangleMeshObject>(loaded->GetTreeRoot(), "m");
    // All three lookups must succeed before the pointers are used below.
    ASSERT_TRUE(s && c && m);
    EXPECT_EQ(s->GetSphere().GetCenter(), Point3d(1, 2, 3));
    EXPECT_EQ(s->GetRadius(), 1.5f);
    EXPECT_TRUE(s->GetTransparent());
    // The mask keeps the low 24 bits, so this compares red, green and blue and leaves the fourth
    // component, set to 40 above, out of the check.
    EXPECT_EQ(s->GetColor().GetRGB() & 0xFFFFFF, Color(10, 20, 30).GetRGB() & 0xFFFFFF);
    EXPECT_EQ(c->GetEnd2(), Point3d(0, 0, 4));
    EXPECT_EQ(c->GetRadius(), 0.5f);
    EXPECT_EQ(m->GetMesh().GetNumTriangles(), 1);
    // The caller owns the copied tree, hence the unique_ptr. Finding the cylinder in it shows that
    // children and their labels are copied along with the root.
    std::unique_ptr<Object> copy(loaded->GetTreeRoot()->TreeCopy());
    EXPECT_NE(structuretest::FindLabelledAs<CylinderObject>(copy.get(), "c"), nullptr);
}

} // namespace
} // namespace Halcyne

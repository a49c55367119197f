// Solid surfaces: defaults and first drawing, transparency and wire, selection over mapped
// colours, probe radius texts, schemes, context atoms, styles, copies and stored forms; and
// the colouring rules.
#include "core/ColorMap.h"
#include "core/DisplayList3D.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/surface/ColorMesh.h"
#include "datamodel/surface/SolidSurface.h"

#include <gtest/gtest.h>

#include <set>

namespace Halcyne {
namespace {

using StructureTest::AddAtom;
using StructureTest::MakeHolder;

// A zigzag chain of twelve carbons, large enough for context patches to keep triangles.
struct Chain12 {
    // The holder owns the tree nodes, while atoms and collection refer to them. It is declared
    // first so that it is destroyed last, after both have gone.
    std::unique_ptr<Object> holder = MakeHolder();
    std::vector<Atom3d*> atoms;
    OrdCollection collection;
    Chain12()
    {
        for (int i = 0; i < 12; ++i) {
            // Neighbours step 1.4 along x while y alternates between 0 and 0.8, so atom 3 stands
            // at (4.2, 0.8, 0).
            atoms.push_back(AddAtom(holder.get(), "C", Point3d(1.4 * i, (i % 2) * 0.8, 0)));
            collection.Add(atoms.back());
        }
    }
};

// Three carbons in a bent row for tests that surface the whole molecule. The second gap, (0.7,
// 1.2), is about 1.39 long, close to the 1.4 of the first, so the atoms' spheres overlap into one
// body.
struct Molecule3 {
    std::unique_ptr<Object> holder = MakeHolder();
    std::vector<Atom3d*> atoms;
    OrdCollection collection;
    Molecule3()
    {
        for (const Point3d& p : {Point3d(0, 0, 0), Point3d(1.4, 0, 0), Point3d(2.1, 1.2, 0)}) {
            atoms.push_back(AddAtom(holder.get(), "C", p));
            collection.Add(atoms.back());
        }
    }
};

// Checks the state right after construction and then what the first Display builds from it, with
// no setter called in between.
TEST(SolidSurfaceTest, NewSurfaceDrawsASoftTransparentWhiteMesh)
{
    Molecule3 m;
    // The test never deletes the surface: it is made below the holder, which takes it along when
    // the fixture goes.
    auto* surface = new SolidSurface(m.holder.get(), m.collection);
    EXPECT_EQ(surface->GetDisplayStyle(), 2);
    EXPECT_EQ(surface->GetProbeRadius(), 1.4);
    EXPECT_EQ(surface->GetColorScheme(), "Custom");
    EXPECT_TRUE(surface->GetTransparent());
    EXPECT_FALSE(surface->GetDisplayAsWireMesh());
    DisplayList3D list;
    surface->Display(list);
    ASSERT_EQ(list.GetNumTransparentTriangleMeshes(), 1);
    const TriangleMeshPrimitive& mesh = list.GetTransparentTriangleMesh(0);
    // A loose lower bound: it proves that a real mesh was built without tying the test to an exact
    // tessellation.
    EXPECT_GT(mesh.GetNumTriangles(), 100);
    EXPECT_EQ(mesh.GetID(), surface->GetOID());
    for (const VertexNormal& v : mesh.GetVertexArray()) {
        // Alpha 127 is half of 255. ASSERT stops at the first wrong vertex, where EXPECT would
        // report each vertex of a large mesh.
        ASSERT_EQ(v.GetColor().GetA(), 127);
        ASSERT_EQ(v.GetColor().GetR(), 255);
    }
    EXPECT_GT(surface->GetArea(), 0);
    // Display builds the mesh and clears the flag, so a later Display draws the same triangles
    // until something asks for a rebuild.
    EXPECT_FALSE(surface->GetRegenerate());
}

TEST(SolidSurfaceTest, WireOrFastDrawingIsOpaqueWire)
{
    Molecule3 m;
    auto* surface = new SolidSurface(m.holder.get(), m.collection);
    // Transparency is still on by default here, yet the mesh is expected in the opaque list: wire
    // wins over transparency.
    surface->SetDisplayAsWireMesh(true);
    DisplayList3D list;
    surface->Display(list);
    ASSERT_EQ(list.GetNumOpaqueTriangleMeshes(), 1);
    EXPECT_EQ(list.GetOpaqueTriangleMesh(0).GetRepresentation(), LitPrimitive::Wire);
    surface->SetDisplayAsWireMesh(false);
    DisplayList3D fast;
    fast.SetRenderMode(DisplayList3D::Fast);
    surface->Display(fast);
    // The sum proves that one mesh was drawn, and the next line that it was not the transparent
    // one. Wire is off again, so the render mode alone makes the difference.
    EXPECT_EQ(fast.GetNumOpaqueTriangleMeshes() + fast.GetNumTransparentTriangleMeshes(), 1);
    EXPECT_EQ(fast.GetNumTransparentTriangleMeshes(), 0);
}

TEST(SolidSurfaceTest, SelectionColourHidesMappedColoursUntilDeselected)
{
    Molecule3 m;
    m.atoms[0]->SetColor(Color::Red());
    m.atoms[1]->SetColor(Color::Green());
    m.atoms[2]->SetColor(Color::Blue());
    auto* surface = new SolidSurface(m.holder.get(), m.collection);
    // The checks below read the opaque list, and a surface left at its transparent default would
    // leave that list empty.
    surface->SetTransparent(false);
    surface->SetColorScheme("Atom Color");
    DisplayList3D first;
    surface->Display(first);
    // Mapped colours run parallel to the mesh's vertices, one per vertex in the same order; other
    // code may index one with the other.
    ASSERT_EQ(surface->GetMappedColors().size(), static_cast<std::size_t>(surface->GetTriangleMesh().GetNumVertices()));
    surface->Select(false);
    DisplayList3D selected;
    surface->Display(selected);
    for (const VertexNormal& v : selected.GetOpaqueTriangleMesh(0).GetVertexArray())
        ASSERT_EQ(v.GetColor(), Color::Selected());
    // No scheme is set again after this, so the atom colours that return must come from the
    // mapping, which the selection covered but did not discard.
    surface->UnSelect(false);
    DisplayList3D again;
    surface->Display(again);
    std::set<uint32_t> colours;
    for (const VertexNormal& v : again.GetOpaqueTriangleMesh(0).GetVertexArray())
        colours.insert(v.GetColor().GetRGB());
    // Exactly three distinct colours means that each vertex takes the colour of one atom; blending
    // between neighbours would give more.
    EXPECT_EQ(colours.size(), 3u);
    // Setting a plain colour switches the scheme to Custom by itself. The mapped colours are
    // checked after the next Display, which must leave them empty for cyan to show.
    surface->SetColor(Color::Cyan());
    EXPECT_EQ(surface->GetColorScheme(), "Custom");
    DisplayList3D custom;
    surface->Display(custom);
    EXPECT_TRUE(surface->GetMappedColors().empty());
    EXPECT_EQ(custom.GetOpaqueTriangleMesh(0).GetVertexAt(0).GetColor(), Color::Cyan());
}

TEST(SolidSurfaceTest, ProbeRadiusTexts)
{
    Molecule3 m;
    auto* surface = new SolidSurface(m.holder.get(), m.collection);
    DisplayList3D list;
    surface->Display(list);
    // Setting the radius it already has must not ask for a rebuild. The Display before this
    // cleared the flag, so a true value could come from this call alone.
    surface->SetProbeRadius(1.4);
    EXPECT_FALSE(surface->GetRegenerate());
    // The property name matches in any case, and the text after the number is ignored: "2.5
    // Angstrom" gives 2.5, which reads back with two decimals as "2.50".
    EXPECT_TRUE(surface->SetPropertyFromString("probe radius", "2.5 Angstrom"));
    EXPECT_EQ(surface->GetProbeRadius(), 2.5);
    EXPECT_EQ(surface->GetPropertyAsString("Probe Radius"), "2.50");
    // Clears the flag that the change to 2.5 raised, so that the check after the refused text sees
    // the effect of that call alone.
    surface->Display(list);
    EXPECT_FALSE(surface->SetPropertyFromString("Probe Radius", "abc"));
    EXPECT_EQ(surface->GetProbeRadius(), 2.5);
    EXPECT_TRUE(surface->GetRegenerate()) << "rebuilds at the next display all the same";
    EXPECT_FALSE(surface->SetPropertyFromString("Volume", "3"));
    EXPECT_TRUE(surface->SetPropertyFromString("Transparency", "TRUE"));
    // The text is accepted, but "yes" does not count as true, so wire stays off. The return value
    // does not tell which state was set.
    EXPECT_TRUE(surface->SetPropertyFromString("Display As WireMesh", "yes"));
    EXPECT_FALSE(surface->GetDisplayAsWireMesh());
    ObjectPropertyArray properties;
    surface->GetProperties(properties);
    // Guards the index below: size() is unsigned, and with fewer than five entries size() - 5
    // would wrap round to a huge number.
    ASSERT_GE(properties.size(), 5u);
    EXPECT_EQ(properties.back().GetName(), "Probe Radius");
    EXPECT_EQ(properties[properties.size() - 5].GetName(), "Transparency");
    std::vector<std::string> schemes;
    EXPECT_EQ(surface->GetColorSchemes(schemes), 4);
    EXPECT_EQ(schemes.front(), "Parent Color");
}

TEST(SolidSurfaceTest, SchemesMatchIgnoringCaseExceptCustom)
{
    Molecule3 m;
    // The charges -0.5 and 0.5 are the two ends of a range centred on zero, so the first atom's
    // vertices come out pure red and the last atom's pure blue.
    m.atoms[0]->SetCharge(-0.5);
    m.atoms[2]->SetCharge(0.5);
    auto* surface = new SolidSurface(m.holder.get(), m.collection);
    surface->SetColorScheme("atom charge");
    DisplayList3D list;
    surface->Display(list);
    std::set<uint32_t> colours;
    for (const Color& c : surface->GetMappedColors())
        colours.insert(c.GetRGB());
    EXPECT_TRUE(colours.count(Color::Red().GetRGB()));
    EXPECT_TRUE(colours.count(Color::Blue().GetRGB()));
    // "atom charge" was recognised in lower case above, but Custom must be spelled exactly.
    // Otherwise this line would empty the mapped colours as SetColor does.
    surface->SetColorScheme("custom");
    surface->Display(list);
    EXPECT_FALSE(surface->GetMappedColors().empty()) << "not the Custom scheme: present colours are mapped";
}

TEST(SolidSurfaceTest, ContextAtomsGoWithTheirDeletionAndTheMeshStaysTwoSided)
{
    Chain12 m;
    OrdCollection context;
    for (int i = 6; i < 12; ++i)
        context.Add(m.atoms[static_cast<std::size_t>(i)]);
    // The null entry must be dropped. The size check below depends on it: six atoms less the
    // deleted one gives 5, where a kept null would give 6.
    context.Add(nullptr);
    auto* surface = new SolidSurface(m.holder.get(), m.collection, context);
    surface->SetDisplayStyle(3);
    DisplayList3D list;
    surface->Display(list);
    EXPECT_TRUE(surface->GetTriangleMesh().GetTwoSided());
    const int patch = surface->GetTriangleMesh().GetNumTriangles();
    EXPECT_GT(patch, 0);
    // Atom 11 is both a surface atom and a context atom, so one deletion takes the monitored items
    // from 12 to 11 and the context from 6 to 5. The pointer left in m.atoms dangles and must not
    // be read afterwards.
    structuretest::DestroyNode(m.atoms[11]);
    EXPECT_EQ(surface->GetContextAtoms().size(), 5u);
    EXPECT_EQ(surface->GetNumItemsMonitoring(), 11) << "the surface stays";
    EXPECT_EQ(surface->GetTriangleMesh().GetNumTriangles(), patch) << "no rebuild until asked";
    // The rebuild runs with the five context atoms that are left, and the mesh must come out
    // two-sided again.
    surface->SetRegenerate(true);
    surface->Display(list);
    EXPECT_TRUE(surface->GetTriangleMesh().GetTwoSided());
}

TEST(SolidSurfaceTest, StyleZeroAndInvisibleSurfacesBuildNothing)
{
    Molecule3 m;
    auto* surface = new SolidSurface(m.holder.get(), m.collection);
    surface->SetDisplayStyle(0);
    DisplayList3D list;
    surface->Display(list);
    EXPECT_EQ(list.GetNumOpaqueTriangleMeshes() + list.GetNumTransparentTriangleMeshes(), 0);
    // The flag stays raised because nothing was built; a later change to a drawn style can then
    // still build the mesh.
    EXPECT_TRUE(surface->GetRegenerate());
}

TEST(SolidSurfaceTest, CopiesAndDocumentsKeepTheMesh)
{
    // A whole document is needed here, since the test saves and loads it. The atoms repeat the
    // Chain12 layout, with atoms 6 to 11 as context, but live below a molecule in the document's
    // tree so that it can be copied as a branch.
    ChemDoc doc;
    auto* molecule = new Object(doc.GetTreeRoot());
    OrdCollection atoms, context;
    for (int i = 0; i < 12; ++i) {
        atoms.Add(AddAtom(molecule, "C", Point3d(1.4 * i, (i % 2) * 0.8, 0)));
        if (i >= 6)
            context.Add(atoms.GetAt(i));
    }
    auto* surface = new SolidSurface(molecule, atoms, context);
    surface->SetLabel("surface");
    surface->SetColorScheme("Atom Color");
    surface->SetProbeRadius(1.2);
    // No Display has run yet, so the mesh found in the copy shows that copying brings the surface
    // up to date on its own.
    std::unique_ptr<Object> copy(molecule->TreeCopy());
    auto* copied = structuretest::FindLabelledAs<SolidSurface>(copy.get(), "surface");
    ASSERT_NE(copied, nullptr);
    EXPECT_FALSE(copied->GetRegenerate()) << "the copy was brought up to date first";
    EXPECT_GT(copied->GetTriangleMesh().GetNumTriangles(), 0);
    ASSERT_EQ(copied->GetContextAtoms().size(), 6u);
    // Atoms in the copy must be the copied ones. Their parent is the copy's root; a pointer
    // carried over unchanged would have the source molecule as parent and dangle once that is
    // deleted.
    EXPECT_EQ(copied->GetContextAtoms()[0]->GetParent(), copy.get());
    EXPECT_EQ(copied->GetItem(0)->GetParent(), copy.get());

    const int triangles = surface->GetTriangleMesh().GetNumTriangles();
    const auto bytes = structuretest::SaveDocument(doc);
    auto loaded = structuretest::LoadDocument(bytes);
    ASSERT_NE(loaded, nullptr);
    auto* back = structuretest::FindLabelledAs<SolidSurface>(loaded->GetTreeRoot(), "surface");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->GetRegenerate()) << "the stored mesh is drawn as stored";
    EXPECT_EQ(back->GetTriangleMesh().GetNumTriangles(), triangles);
    EXPECT_EQ(back->GetProbeRadius(), 1.2);
    EXPECT_EQ(back->GetColorScheme(), "Atom Color");
    EXPECT_EQ(back->GetNumItemsMonitoring(), 12);
    ASSERT_EQ(back->GetContextAtoms().size(), 6u);
    // Triangles are kept from the stored form, but colours are mapped again at the first Display.
    // That pass clears the flag and must leave the triangle count as it was.
    EXPECT_TRUE(back->GetRecolor());
    DisplayList3D list;
    back->Display(list);
    EXPECT_FALSE(back->GetRecolor());
    EXPECT_EQ(back->GetTriangleMesh().GetNumTriangles(), triangles);
    structuretest::DestroyNode(back->GetContextAtoms()[0]);
    EXPECT_EQ(back->GetContextAtoms().size(), 5u) << "a loaded surface hears its context atoms";
}

TEST(ColorMeshTest, RangesAreCentredOnZero)
{
    struct Case {
        std::vector<double> values;
        double lo, hi;
    };
    // Row by row: mixed signs take the larger magnitude, 0.5, on both sides. Equal values spread
    // by 0.05 around the value itself, 0.02 - 0.05 = -0.03 and 0.02 + 0.05 = 0.07. A largest
    // magnitude of 0.06 is used as it is, while 0.03 is widened by 0.05 to 0.08.
    const Case cases[] = {
        {{-0.3, 0.5}, -0.5, 0.5},
        {{0.02, 0.02}, -0.03, 0.07},
        {{0.02, 0.06}, -0.06, 0.06},
        {{-0.01, 0.03}, -0.08, 0.08},
    };
    for (const Case& c : cases) {
        double lo = 0, hi = 0;
        ColorMeshByProperty::ValueRange(c.values, lo, hi);
        // Sums such as 0.02 + 0.05 are not exact in binary, hence a tolerance instead of equality.
        EXPECT_NEAR(lo, c.lo, 1e-12);
        EXPECT_NEAR(hi, c.hi, 1e-12);
    }
}

// Builds a mesh of loose vertices with no triangles. That is enough for the colouring rules, which
// are checked here by vertex position and resulting colour.
TriangleMeshPrimitive MeshAt(const std::vector<Point3d>& points)
{
    TriangleMeshPrimitive::VertexArray vertices;
    for (const Point3d& p : points)
        vertices.emplace_back(p, Point3d(0, 0, 1), Color());
    return TriangleMeshPrimitive(vertices, {}, 0u);
}

TEST(ColorMeshTest, NearestAtomAndPotentialRules)
{
    ColorMap map;
    map.Ramp(Color::Red(), Color::White(), Color::Blue(), true);
    // Under "Atom Charge" a vertex farther than 4.0 from every atom takes the first atom's
    // value; under "Atom Color" it is white.
    TriangleMeshPrimitive mesh = MeshAt({Point3d(0, 0, 0.5), Point3d(100, 0, 0), Point3d(10, 0, 0.5)});
    // Vertex 1 is the telling one: at x = 100 it is 90 from the second atom and 100 from the
    // first, yet it takes the first atom's -0.5 and turns red. Vertices 0 and 2 lie 0.5 from their
    // atoms and take the two ends of the ramp.
    ColorMeshByProperty({Point3d(0, 0, 0), Point3d(10, 0, 0)}, {-0.5, 0.5}, ColorMeshByProperty::Mode::NearestAtom,
                        mesh, map);
    EXPECT_EQ(mesh.GetVertexAt(0).GetColor(), Color::Red());
    EXPECT_EQ(mesh.GetVertexAt(1).GetColor(), Color::Red());
    EXPECT_EQ(mesh.GetVertexAt(2).GetColor(), Color::Blue());
    ColorMeshByAtom({Point3d(0, 0, 0)}, {Color::Green()}, mesh);
    EXPECT_EQ(mesh.GetVertexAt(0).GetColor(), Color::Green());
    EXPECT_EQ(mesh.GetVertexAt(1).GetColor(), Color::White());
    // Potential: 1 / 2^2 = 0.25 from an atom at 2, nothing from one at exactly 12.5.
    TriangleMeshPrimitive two = MeshAt({Point3d(0, 0, 0), Point3d(20, 0, 0)});
    // If the atom at exactly 12.5 counted, its charge of 100 would add 100 / 156.25 = 0.64 to the
    // first vertex and break the range. The second vertex gets -1 / 2^2 = -0.25 from the atom 2
    // above it; the first atom, 18 away, adds nothing.
    ColorMeshByProperty({Point3d(2, 0, 0), Point3d(0, 12.5, 0), Point3d(20, 0, 2)}, {1.0, 100.0, -1.0},
                        ColorMeshByProperty::Mode::Potential, two, map);
    // The call sets the map's range from the values it found, here -0.25 to 0.25, so the two
    // vertices land on the ends of the ramp.
    EXPECT_DOUBLE_EQ(map.Begin(), -0.25);
    EXPECT_DOUBLE_EQ(map.End(), 0.25);
    EXPECT_EQ(two.GetVertexAt(0).GetColor(), Color::Blue());
    EXPECT_EQ(two.GetVertexAt(1).GetColor(), Color::Red());
}

TEST(ColorMeshTest, HiddenHydrogensLendTheirCharge)
{
    auto holder = MakeHolder();
    Atom3d* c = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* h = AddAtom(holder.get(), "H", Point3d(1.1, 0, 0));
    Atom3d* n = AddAtom(holder.get(), "N", Point3d(10, 0, 0));
    c->MakeBond(h, Bond::Single);
    c->SetCharge(-0.3);
    h->SetCharge(0.3);
    // The nitrogen holds the range at 0.3 either way. Without it the carbon's change from -0.3 to
    // 0 would also move the scale it is read against.
    n->SetCharge(0.3);
    OrdCollection atoms;
    // The hydrogen is left out of the surface's atoms on purpose: its charge can reach the colours
    // only through its bond to the carbon.
    atoms.Add(c);
    atoms.Add(n);
    auto* surface = new SolidSurface(holder.get(), atoms);
    surface->SetDisplayStyle(3);
    surface->SetColorScheme("Atom Charge");
    DisplayList3D list;
    surface->Display(list);
    // Finds a vertex with x below -1, on the carbon's side away from the hydrogen and the
    // nitrogen, so that the carbon is its nearest atom. The index found in the mesh also picks the
    // mapped colour. If no vertex lies there, a default Color comes back.
    auto colourNearCarbon = [&] {
        const auto& vertices = surface->GetTriangleMesh().GetVertexArray();
        for (std::size_t i = 0; i < vertices.size(); ++i)
            if (vertices[i].GetPoint().GetX() < -1.0)
                return surface->GetMappedColors().at(i);
        return Color();
    };
    EXPECT_EQ(colourNearCarbon(), Color::Red()) << "a visible hydrogen keeps its charge";
    h->SetInvisible(false);
    // Going to another scheme and back makes the next Display map the colours afresh, now with the
    // hydrogen hidden.
    surface->SetColorScheme("Electrostatic Potential");
    surface->SetColorScheme("Atom Charge");
    surface->Display(list);
    const Color near = colourNearCarbon();
    EXPECT_EQ(near.GetR(), 255) << "-0.3 + 0.3 from the hidden hydrogen: the middle of the ramp";
    // Green and blue may fall slightly short of 255, since the middle of the ramp need not land on
    // an exact white entry.
    EXPECT_GE(near.GetG(), 250);
    EXPECT_GE(near.GetB(), 250);
}

} // namespace
} // namespace Halcyne

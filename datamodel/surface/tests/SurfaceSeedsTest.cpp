// Documents with every surface and shape class, as property-stream fuzz seeds: loading each must
// succeed and keep what is sound. With HALCYNE_WRITE_FUZZ_SEEDS set to the corpus folder the
// documents are written there (reader byte 4, then the document).
#include "core/DisplayList3D.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/surface/IsosurfaceObject.h"
#include "datamodel/surface/ShapeObjects.h"
#include "datamodel/surface/SolidSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace Halcyne {
namespace {

TEST(SurfaceSeedsTest, DocumentsWithEverySurfaceClassLoad)
{
    ChemDoc doc;
    auto* molecule = new Molecule(doc.GetTreeRoot());
    auto atoms = StructureTest::AddChain(molecule, 6);
    OrdCollection all, context;
    for (Atom3d* a : atoms) {
        all.Add(a);
        // The first three of the six atoms become the context, so one surface is stored with a
        // context and the other without.
        if (context.GetSize() < 3)
            context.Add(a);
    }
    auto* surface = new SolidSurface(molecule, all, context);
    surface->SetColorScheme("Atom Charge");
    auto* whole = new SolidSurface(molecule, all);
    whole->SetDisplayStyle(1);
    DisplayList3D list;
    // Both surfaces are drawn before the save so that their meshes are built; the triangle mesh
    // object further down also copies its mesh from this one.
    surface->Display(list);
    whole->Display(list);

    const float origin[3] = {-1, -1, -1};
    NComponentVolume<float> grid(1, 8, 8, 8, origin, 0.5f, 0.5f, 0.5f);
    // Eight cells per axis have nine points, so the loops include 8. The bell peaks with 1 at
    // index 4, the point (1, 1, 1), and has fallen to exp(-16/6), about 0.07, at the middle of a
    // face. The levels 0.2, 0.4 and 0.6 therefore give closed shapes inside the grid.
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
            for (int k = 0; k <= 8; ++k)
                grid.GetComponent(0)[static_cast<std::size_t>(grid.Index(i, j, k))] =
                    static_cast<float>(std::exp(-((i - 4) * (i - 4) + (j - 4) * (j - 4) + (k - 4) * (k - 4)) / 6.0));
    auto* iso = new IsosurfaceObject(doc.GetTreeRoot());
    iso->SetVolume(grid);
    iso->SetIsovalue(0.4f);
    iso->CreateContour(0.2)->SetDisplayStyle(3);
    iso->CreateContour(0.6)->SetDisplayStyle(4);

    auto* sphere = new SphereObject(doc.GetTreeRoot());
    sphere->SetCenter(Point3d(1, 2, 3));
    sphere->SetRadius(1.5f);
    auto* cylinder = new CylinderObject(doc.GetTreeRoot());
    cylinder->SetEnd1(Point3d(0, 0, 0));
    cylinder->SetEnd2(Point3d(0, 3, 0));
    new TriangleMeshObject(doc.GetTreeRoot(), surface->GetTriangleMesh());

    const auto bytes = structuretest::SaveDocument(doc);
    // Placed before the load, so the seed can be written even when loading the document fails.
    structuretest::WritePropertyStreamSeed("document_surfaces", bytes);
    auto loaded = structuretest::LoadDocument(bytes);
    ASSERT_NE(loaded, nullptr);
    // Sizes are compared instead of bytes, because live identifiers in the records differ between
    // the two documents.
    EXPECT_EQ(structuretest::SaveDocument(*loaded).size(), bytes.size());
}

} // namespace
} // namespace Halcyne

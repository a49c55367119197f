// Line, plane, normal, position, torsion, rotatable-bond and chirality monitors in documents: written, read and written again byte for byte,
// copied with their molecule, and as property-stream fuzz seeds (with a bond where the normal's
// plane belongs and a plane and a normal watching each other).
#include "datamodel/measure/ChiralityMonitor.h"
#include "datamodel/measure/LineMonitor.h"
#include "datamodel/measure/NormalMonitor.h"
#include "datamodel/measure/PlaneMonitor.h"
#include "datamodel/measure/PositionMonitor.h"
#include "datamodel/measure/TorsionMonitor.h"

#include "core/DisplayList3D.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/measure/tests/GeometricMonitorTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Halcyne {
namespace {

using geomtest::AtomsAt;
using geomtest::ChildrenOf;
using geomtest::ExpectPointNear;

using StructureTest::AddAtom;

// A ring of six atoms with a line, a plane and a normal over it; the molecule is returned.
Molecule* BuildEveryGeometricMonitor(Object* parent)
{
    auto* molecule = new Molecule(parent);
    OrdCollection ring;
    std::vector<Atom3d*> atoms;
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3;
        atoms.push_back(AddAtom(molecule, "C", Point3d(1.4 * std::cos(a), 1.4 * std::sin(a), 0.05 * (i % 2))));
        ring.Add(atoms.back());
        if (i > 0)
            atoms[i - 1]->MakeBond(atoms[i], Bond::Aromatic);
    }
    atoms[5]->MakeBond(atoms[0], Bond::Aromatic);
    Atom3d* above = AddAtom(molecule, "O", Point3d(0.3, 0.2, 3));
    new LineMonitor(molecule, ring);
    auto* plane = new PlaneMonitor(molecule, ring);
    auto* normal = new NormalMonitor(molecule, plane, above);
    normal->SetNormalLength(2.5f);
    new PlaneMonitor(molecule, atoms[0], above);
    new PositionMonitor(molecule, atoms[2]);
    new TorsionMonitor(molecule, atoms[0], atoms[1], atoms[2], atoms[3]);
    new RotatableBondMonitor(molecule, atoms[1], atoms[2], atoms[3], atoms[4]);
    new ChiralityMonitor(molecule);
    return molecule;
}

TEST(GeometricMonitorDocumentTest, WrittenReadAndWrittenAgainIsIdentical)
{
    // Records carry the objects' live identifiers, which a load renumbers. Past 254 every
    // identifier takes five bytes (a 0xFF mark and 32 bits), so both writings have one length
    // whatever ran before, and they may differ only inside identifiers.
    while (Object(nullptr).GetOID() < 0x100) {
    }
    ChemDoc doc;
    Molecule* molecule = BuildEveryGeometricMonitor(doc.GetTreeRoot());
    const Point3d tip = ChildrenOf<NormalMonitor>(molecule)[0]->GetXYZ();
    const auto bytes = structuretest::SaveDocument(doc);
    structuretest::WritePropertyStreamSeed("document_geometric_monitors", bytes);
    auto loaded = structuretest::LoadDocument(bytes);
    ASSERT_NE(loaded, nullptr);
    const auto again = structuretest::SaveDocument(*loaded);
    ASSERT_EQ(again.size(), bytes.size());
    int differing = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == again[i])
            continue;
        ++differing;
        bool inIdentifier = false;
        for (std::size_t back = 1; back <= 4 && back <= i && !inIdentifier; ++back)
            inIdentifier = bytes[i - back] == 0xFF && again[i - back] == 0xFF;
        ASSERT_TRUE(inIdentifier) << "at " << i;
    }
    EXPECT_GT(differing, 0);

    Object* top = loaded->GetTreeRoot()->GetChild(0);
    ASSERT_EQ(ChildrenOf<LineMonitor>(top).size(), 1u);
    ASSERT_EQ(ChildrenOf<PlaneMonitor>(top).size(), 2u);
    const auto normals = ChildrenOf<NormalMonitor>(top);
    ASSERT_EQ(normals.size(), 1u);
    EXPECT_EQ(ChildrenOf<PositionMonitor>(top).size(), 1u);
    // The rotatable-bond monitor is a torsion monitor too.
    EXPECT_EQ(ChildrenOf<TorsionMonitor>(top).size(), 2u);
    EXPECT_EQ(ChildrenOf<RotatableBondMonitor>(top).size(), 1u);
    EXPECT_EQ(ChildrenOf<ChiralityMonitor>(top).size(), 1u);
    EXPECT_FLOAT_EQ(normals[0]->GetNormalLength(), 2.5f);
    EXPECT_NEAR((normals[0]->GetXYZ() - tip).Length(), 0.0, 1e-5);
    // The loaded normal still hears its plane's atoms.
    auto* plane = static_cast<PlaneMonitor*>(normals[0]->GetItem(0));
    static_cast<Atom3d*>(plane->GetItem(0))->SetXYZ(Point3d(1.4, 0, 2));
    EXPECT_GT((normals[0]->GetXYZ() - tip).Length(), 0.1);
}

TEST(GeometricMonitorDocumentTest, CopiedMoleculeCarriesMonitorsOnTheCopies)
{
    auto holder = StructureTest::MakeHolder();
    Molecule* molecule = BuildEveryGeometricMonitor(holder.get());
    std::unique_ptr<Object> copy(molecule->TreeCopy());
    ASSERT_NE(copy, nullptr);
    const auto lines = ChildrenOf<LineMonitor>(copy.get());
    const auto planes = ChildrenOf<PlaneMonitor>(copy.get());
    const auto normals = ChildrenOf<NormalMonitor>(copy.get());
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(planes.size(), 2u);
    const auto positions = ChildrenOf<PositionMonitor>(copy.get());
    ASSERT_EQ(normals.size(), 1u);
    ASSERT_EQ(positions.size(), 1u);
    ASSERT_EQ(positions[0]->GetNumItemsMonitoring(), 1);
    const auto torsions = ChildrenOf<TorsionMonitor>(copy.get());
    const auto rotatables = ChildrenOf<RotatableBondMonitor>(copy.get());
    ASSERT_EQ(torsions.size(), 2u);
    ASSERT_EQ(rotatables.size(), 1u);
    ASSERT_EQ(rotatables[0]->GetNumItemsMonitoring(), 4);
    const auto chirality = ChildrenOf<ChiralityMonitor>(copy.get());
    ASSERT_EQ(chirality.size(), 1u);
    // It watches its new parent from its first drawing on.
    DisplayList3D list;
    chirality[0]->Display(list);
    ASSERT_EQ(chirality[0]->GetNumItemsMonitoring(), 1);
    EXPECT_EQ(chirality[0]->GetItem(0), copy.get());
    for (const Monitor* m : std::vector<const Monitor*>{lines[0], planes[0], planes[1], normals[0], positions[0],
                                                        torsions[0], torsions[1]}) {
        for (int i = 0; i < m->GetNumItemsMonitoring(); ++i)
            EXPECT_EQ(m->GetItem(i)->GetParent(), copy.get());
    }
    EXPECT_EQ(normals[0]->GetItem(0), planes[0]);
    EXPECT_FLOAT_EQ(normals[0]->GetNormalLength(), 2.5f);
    EXPECT_NEAR((normals[0]->GetXYZ() - ChildrenOf<NormalMonitor>(molecule)[0]->GetXYZ()).Length(), 0.0, 1e-5);
}

TEST(GeometricMonitorDocumentTest, DamagedLinksLoadAndDrawNothingWrong)
{
    ChemDoc doc;
    auto* molecule = new Molecule(doc.GetTreeRoot());
    auto atoms = StructureTest::AddChain(molecule, 4);
    Bond* bond = atoms[0]->GetBond(0);
    // A bond where the plane belongs.
    auto* misplaced = new NormalMonitor(molecule, nullptr, nullptr);
    misplaced->AddMonitoredItem(bond);
    misplaced->AddMonitoredItem(atoms[3]);
    // A plane and a normal watching each other.
    OrdCollection three;
    for (int i = 0; i < 3; ++i)
        three.Add(atoms[i]);
    auto* plane = new PlaneMonitor(molecule, three);
    auto* normal = new NormalMonitor(molecule, plane, atoms[3]);
    plane->AddMonitoredItem(normal);
    const auto bytes = structuretest::SaveDocument(doc);
    structuretest::WritePropertyStreamSeed("document_geometric_monitor_links", bytes);
    auto loaded = structuretest::LoadDocument(bytes);
    ASSERT_NE(loaded, nullptr);
    DisplayList3D list;
    loaded->GetTreeRoot()->DisplayAll(list, false);
    for (int i = 0; i < list.GetNumOpaqueCylinders(); ++i) {
        const Point3d e = list.GetOpaqueCylinder(i).GetEnd2();
        EXPECT_TRUE(std::isfinite(e.GetX()) && std::isfinite(e.GetY()) && std::isfinite(e.GetZ()));
    }
    Object* top = loaded->GetTreeRoot()->GetChild(0);
    const auto normals = ChildrenOf<NormalMonitor>(top);
    ASSERT_EQ(normals.size(), 2u);
    DisplayList3D none;
    normals[0]->Display(none);
    EXPECT_TRUE(none.IsEmpty()) << "a bond is no plane";
    EXPECT_TRUE(std::isfinite(normals[1]->GetXYZ().GetZ()));
}

} // namespace
} // namespace Halcyne

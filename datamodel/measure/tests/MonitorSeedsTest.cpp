// Documents with every monitor and label class, as property-stream fuzz seeds: loading each
// must succeed and keep what is sound. With HALCYNE_WRITE_FUZZ_SEEDS set to the corpus folder
// the documents are written there (reader byte 4, then the document).
#include "datamodel/measure/AngleMonitor.h"
#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/DihedralMonitor.h"
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/measure/TupleMonitor.h"
#include "core/DisplayList3D.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/surface/Annotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace Halcyne {
namespace {

using StructureTest::AddChain;

// The blocks share one path: build a document, save it, hand the bytes over as a seed, then load
// the same bytes. The seed is handed over before loading, so content that the reader refuses also
// becomes a seed.
TEST(MonitorSeedsTest, DocumentsWithEveryClassLoad)
{
    // Every class on a small chain, with labels.
    {
        ChemDoc doc;
        auto* molecule = new Molecule(doc.GetTreeRoot());
        auto atoms = AddChain(molecule, 4);
        auto* distance = new DistanceMonitor(molecule, atoms[0], atoms[3]);
        auto* angle = new AngleMonitor(molecule, atoms[0], atoms[1], atoms[2]);
        // Selects an angle explicitly, so the saved document carries a chosen setting along with
        // the items.
        angle->SetMeasuredAngle(AngleMonitor::ThirdAngle);
        OrdCollection all;
        for (Atom3d* a : atoms)
            all.Add(a);
        auto* centroid = new CentroidMonitor(molecule, all);
        centroid->SetCenterOfMass(true);
        auto* dihedral = new DihedralMonitor(molecule, atoms[0], atoms[1], atoms[2], atoms[3]);
        auto* other = new Molecule(doc.GetTreeRoot());
        Atom3d* partner = StructureTest::AddAtom(other, "C", Point3d(0, 5, 0));
        OrdCollection pair;
        pair.Add(atoms[0]);
        pair.Add(partner);
        // The pair spans two molecules, so the tether hangs at the tree root and its references
        // lead into both subtrees.
        auto* tether = new TupleMonitor(doc.GetTreeRoot(), pair);
        tether->SetDisplayLines(true);
        // Drawing comes before saving, so the bytes describe monitors that have already been
        // measured and displayed.
        DisplayList3D list;
        dihedral->Display(list);
        distance->Display(list);
        angle->Display(list);
        Annotation::Create(atoms[1], "label");
        ScreenAnnotation::Create(doc.GetTreeRoot(), "screen", Point3d(10, 10, 0));
        const auto bytes = structuretest::SaveDocument(doc);
        structuretest::WritePropertyStreamSeed("document_monitors", bytes);
        auto loaded = structuretest::LoadDocument(bytes);
        ASSERT_NE(loaded, nullptr);
        // Distance, angle, centroid, dihedral and tether make five. The count goes by the base
        // class, so the two labels do not add to it, and a monitor dropped while loading would
        // show.
        EXPECT_EQ(loaded->GetTreeRoot()->GetNumDescendents(Monitor::classType), 5);
    }
    // A self-watching monitor and two centroids watching each other.
    {
        ChemDoc doc;
        auto* molecule = new Molecule(doc.GetTreeRoot());
        auto atoms = AddChain(molecule, 2);
        // Both start without items because they have to exist before they can refer to one
        // another. The first watches an atom and the second; the second watches the first and
        // itself.
        auto* first = new CentroidMonitor(molecule);
        auto* second = new CentroidMonitor(molecule);
        first->AddMonitoredItem(atoms[0]);
        first->AddMonitoredItem(second);
        second->AddMonitoredItem(first);
        second->AddMonitoredItem(second);
        const auto bytes = structuretest::SaveDocument(doc);
        structuretest::WritePropertyStreamSeed("document_monitor_loops", bytes);
        auto loaded = structuretest::LoadDocument(bytes);
        ASSERT_NE(loaded, nullptr);
        Object* top = loaded->GetTreeRoot()->GetChild(0);
        ASSERT_NE(top, nullptr);
        int centroids = 0;
        for (int i = 0; i < top->GetNumChildren(); ++i) {
            Object* child = top->GetChild(i);
            // The molecule also holds atoms and a bond. This test is what makes the static_cast
            // below valid.
            if (!child->IsA(CentroidMonitor::classType))
                continue;
            auto* centroid = static_cast<CentroidMonitor*>(child);
            // Only the self-reference must be gone; the loop between the two centroids is not
            // ruled out here.
            for (int k = 0; k < centroid->GetNumItemsMonitoring(); ++k)
                EXPECT_NE(centroid->GetItem(k), centroid) << "a reference to itself is dropped";
            // Asking one centroid for its centre can lead to the other and back again. The call
            // must return, and with a finite number.
            EXPECT_TRUE(std::isfinite(centroid->GetCenter().GetX()));
            ++centroids;
        }
        // Damaged references cost a centroid an item, not its existence: both are still in the
        // loaded tree.
        EXPECT_EQ(centroids, 2);
    }
    // An item outside the document: the reader refuses the content as damaged.
    {
        ChemDoc doc;
        auto* molecule = new Molecule(doc.GetTreeRoot());
        auto atoms = AddChain(molecule, 2);
        // A separate tree whose atom is not written with the document, so the saved monitor refers
        // to an object that the reader cannot find. It is declared after the document and
        // therefore destroyed before it.
        auto stranger = StructureTest::MakeHolder();
        Atom3d* outside = StructureTest::AddAtom(stranger.get(), "C");
        new DistanceMonitor(molecule, atoms[1], outside);
        const auto bytes = structuretest::SaveDocument(doc);
        structuretest::WritePropertyStreamSeed("document_monitor_outside_item", bytes);
        EXPECT_ANY_THROW(structuretest::LoadDocument(bytes));
    }
}

} // namespace
} // namespace Halcyne

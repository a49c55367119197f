// Centroid monitor: item choice, plain and mass-weighted centres, free points, the "Center of
// Mass" texts, monitors watching each other and stored flags.
#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Halcyne {
namespace {

using StructureTest::AddAtom;
using StructureTest::MakeHolder;

// Compares each coordinate on its own, with a tolerance wide enough for positions rounded to
// float.
void ExpectCentreNear(const Point3d& p, double x, double y, double z)
{
    EXPECT_NEAR(p.GetX(), x, 1e-5);
    EXPECT_NEAR(p.GetY(), y, 1e-5);
    EXPECT_NEAR(p.GetZ(), z, 1e-5);
}

TEST(CentroidMonitorTest, SelectionKeepsAtomsAndDropsMoleculesAndBonds)
{
    auto holder = MakeHolder();
    auto* molecule = new Molecule(holder.get());
    Atom3d* a = AddAtom(molecule, "C", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(molecule, "C", Point3d(2, 0, 0));
    Bond* bond = a->MakeBond(b, Bond::Single);
    OrdCollection one;
    one.Add(a);
    // One item is not enough for a centroid by selection, although a monitor without items can be
    // made as a free point.
    EXPECT_FALSE(CentroidMonitor::CanCreate(one));
    OrdCollection selection;
    selection.Add(a);
    selection.Add(molecule);
    selection.Add(bond);
    selection.Add(b);
    ASSERT_TRUE(CentroidMonitor::CanCreate(selection));
    auto* centroid = new CentroidMonitor(holder.get(), selection);
    // The count is what proves that the molecule and the bond were dropped. The centre alone could
    // not, since extra items lying midway between a and b would leave it at 1. The atoms keep
    // their order from the selection.
    ASSERT_EQ(centroid->GetNumItemsMonitoring(), 2);
    EXPECT_EQ(centroid->GetItem(0), a);
    EXPECT_EQ(centroid->GetItem(1), b);
    ExpectCentreNear(centroid->GetCenter(), 1, 0, 0);
}

TEST(CentroidMonitorTest, CentreOfMassWeighsTheAtoms)
{
    auto holder = MakeHolder();
    Atom3d* h = AddAtom(holder.get(), "H", Point3d(0, 0, 0));
    Atom3d* c = AddAtom(holder.get(), "C", Point3d(2, 0, 0));
    OrdCollection selection;
    selection.Add(h);
    selection.Add(c);
    auto* centroid = new CentroidMonitor(holder.get(), selection);
    // Neither the property name nor the word for true depends on upper or lower case.
    EXPECT_TRUE(centroid->SetPropertyFromString("center of mass", "TrUe"));
    const double mh = h->GetMass();
    const double mc = c->GetMass();
    // The hydrogen sits at the origin and adds nothing to the sum, so the centre is the carbon's
    // share of the mass times 2. With masses of about 1 and 12 that is near 1.85, well away from
    // the plain mean of 1.
    ExpectCentreNear(centroid->GetCenter(), 2 * mc / (mh + mc), 0, 0);
    EXPECT_TRUE(centroid->SetPropertyFromString("Center of Mass", "0"));
    ExpectCentreNear(centroid->GetCenter(), 1, 0, 0);
    // "yes" is not among the accepted words. It is refused, and the setting stays at the false
    // that "0" gave it.
    EXPECT_FALSE(centroid->SetPropertyFromString("Center of Mass", "yes"));
    EXPECT_EQ(centroid->GetPropertyAsString("Center of Mass"), "False");
}

TEST(CentroidMonitorTest, NoAtomItemsUseThePlainMeanInMassMode)
{
    auto holder = MakeHolder();
    // Markers have a position but are not atoms, so mass mode finds nothing to weigh and no total
    // to divide by. The plain mean, (0 + 3) / 2 = 1.5, is used instead.
    auto* p = new structuretest::TestMarker(holder.get(), Point3d(0, 0, 0));
    auto* q = new structuretest::TestMarker(holder.get(), Point3d(3, 0, 0));
    OrdCollection selection;
    selection.Add(p);
    selection.Add(q);
    auto* centroid = new CentroidMonitor(holder.get(), selection);
    centroid->SetCenterOfMass(true);
    ExpectCentreNear(centroid->GetCenter(), 1.5, 0, 0);
}

TEST(CentroidMonitorTest, FreePointsMoveOnlyWhenMovable)
{
    auto holder = MakeHolder();
    // Without items the centroid is a free point and takes its position from SetXYZ.
    auto* centroid = new CentroidMonitor(holder.get());
    centroid->SetXYZ(Point3d(1, 2, 3));
    ExpectCentreNear(centroid->GetXYZ(), 1, 2, 3);
    // The text is placed 0.3 above the point along z, so it does not lie on the point itself.
    ExpectCentreNear(centroid->GetAnnotationXYZ(), 1, 2, 3.3);
    centroid->SetMovable(false);
    // Once the point is not movable this call is ignored without an error, and the earlier
    // position stays.
    centroid->SetXYZ(Point3d(5, 5, 5));
    ExpectCentreNear(centroid->GetXYZ(), 1, 2, 3);
}

TEST(CentroidMonitorTest, MovingAnAtomIsFollowedAndAnnounced)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(2, 0, 0));
    OrdCollection selection;
    selection.Add(a);
    selection.Add(b);
    auto* centroid = new CentroidMonitor(holder.get(), selection);
    Atom3d* far = AddAtom(holder.get(), "C", Point3d(1, 5, 0));
    // A monitor can itself be an item: the distance is measured from the centroid at (1, 0, 0) to
    // the atom at (1, 5, 0), hence 5.00.
    auto* distance = new DistanceMonitor(holder.get(), centroid, far);
    EXPECT_EQ(distance->GetPropertyAsString("Distance"), "5.00");
    b->SetXYZ(Point3d(2, 2, 0));
    // The centroid tells its watchers when it recalculates (here, when read).
    ExpectCentreNear(centroid->GetCenter(), 1, 1, 0);
    // The order matters here. The centre has just been read as (1, 1, 0), and that recalculation
    // is what tells the distance monitor that its own value is stale; the new distance is 5 - 1 =
    // 4.
    EXPECT_EQ(distance->GetPropertyAsString("Distance"), "4.00");
}

TEST(CentroidMonitorTest, CentroidsWatchingEachOtherDoNotRecurse)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    auto* first = new CentroidMonitor(holder.get());
    auto* second = new CentroidMonitor(holder.get());
    // The first centroid depends on the atom and on the second, and the second depends on the
    // first. Moving the atom starts a change that would run round this loop without end if nothing
    // broke it.
    first->AddMonitoredItem(a);
    first->AddMonitoredItem(second);
    second->AddMonitoredItem(first);
    a->SetXYZ(Point3d(2, 0, 0));
    const Point3d centre = first->GetCenter(); // terminates
    // Only a finite value is asked for, because the exact centre depends on where the loop is cut.
    EXPECT_TRUE(std::isfinite(centre.GetX()));
}

TEST(CentroidMonitorTest, StoredFlagsAndMassCallbacksSurviveADocument)
{
    ChemDoc doc;
    auto* molecule = new Object(doc.GetTreeRoot());
    Atom3d* h = AddAtom(molecule, "H", Point3d(0, 0, 0));
    Atom3d* c = AddAtom(molecule, "C", Point3d(2, 0, 0));
    OrdCollection selection;
    selection.Add(h);
    selection.Add(c);
    auto* centroid = new CentroidMonitor(molecule, selection);
    centroid->SetCenterOfMass(true);
    centroid->SetMovable(false);
    auto loaded = structuretest::LoadDocument(structuretest::SaveDocument(doc));
    ASSERT_NE(loaded, nullptr);
    Object* top = loaded->GetTreeRoot()->GetChild(0);
    // The children come back in the order in which they were made: the hydrogen at 0, the carbon
    // at 1 and the centroid at 2.
    auto* copy = static_cast<CentroidMonitor*>(top->GetChild(2));
    ASSERT_TRUE(copy->IsA(CentroidMonitor::classType));
    EXPECT_TRUE(copy->GetCenterOfMass());
    EXPECT_FALSE(copy->GetMovable());
    // Compared with the centre of the original, not with a written number, so the check holds
    // whatever masses the elements have. The read also leaves the copy with a calculated centre,
    // so the element change that follows has to make it stale again.
    ExpectCentreNear(copy->GetCenter(), centroid->GetCenter().GetX(), 0, 0);
    // The element change of an atom reaches the loaded centroid.
    static_cast<Atom3d*>(top->GetChild(0))->SetElement("C");
    // Two carbons weigh the same, so even in mass mode the centre moves to the middle.
    ExpectCentreNear(copy->GetCenter(), 1, 0, 0);
}

} // namespace
} // namespace Halcyne

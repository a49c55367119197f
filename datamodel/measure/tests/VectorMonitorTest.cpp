// The vector monitor: ends from items or fixed points, the arrow, its middle, and damaged items.
#include "datamodel/measure/VectorMonitor.h"

#include "core/DisplayList3D.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/measure/tests/GeometricMonitorTestUtil.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using geomtest::ExpectPointNear;
using StructureTest::AddAtom;

// The arrow's tip lies at the first item, not at the second. The cone runs from x = 9 to the tip
// at 0, and the cylinder fills the remaining piece from 10 to 9.
TEST(VectorMonitorTest, ArrowPointsAtTheStart)
{
    auto holder = StructureTest::MakeHolder();
    Atom3d* start = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* end = AddAtom(holder.get(), "C", Point3d(10, 0, 0));
    auto* vector = new VectorMonitor(holder.get(), start, end);
    EXPECT_TRUE(vector->IsA(QueryFeature::classType));
    EXPECT_TRUE(vector->IsA(GeometryMonitor::classType));
    // Asked through the base type, the object must still name its own class, so the call has to be
    // resolved by the object and not by the pointer's type.
    EXPECT_EQ(static_cast<const QueryFeature*>(vector)->GetClassType(), VectorMonitor::classType);
    ExpectPointNear(vector->GetXYZ(), Point3d(5, 0, 0));
    DisplayList3D list;
    vector->Display(list);
    ASSERT_EQ(list.GetNumCones(), 1);
    ASSERT_EQ(list.GetNumOpaqueCylinders(), 1);
    ExpectPointNear(list.GetCone(0).GetBase(), Point3d(9, 0, 0));
    ExpectPointNear(list.GetCone(0).GetTip(), Point3d(0, 0, 0));
    EXPECT_NEAR(list.GetCone(0).GetRadius(), 0.5, 1e-7);
    ExpectPointNear(list.GetOpaqueCylinder(0).GetEnd1(), Point3d(10, 0, 0));
    ExpectPointNear(list.GetOpaqueCylinder(0).GetEnd2(), Point3d(9, 0, 0));
    // The radius is a float widened to double. That value is not equal to the double 0.1, so an
    // exact comparison needs the same conversion.
    EXPECT_EQ(list.GetOpaqueCylinder(0).GetRadius(), static_cast<double>(0.1f));
    EXPECT_EQ(list.GetCone(0).GetID(), vector->GetOID());

    // The position is derived from the two ends, so setting it has no effect. Moving an end does
    // change it: with the end at (0, 4, 0) the middle becomes (0, 2, 0).
    vector->SetXYZ(Point3d(100, 100, 100));
    ExpectPointNear(vector->GetXYZ(), Point3d(5, 0, 0));
    end->SetXYZ(Point3d(0, 4, 0));
    ExpectPointNear(vector->GetXYZ(), Point3d(0, 2, 0));
    // Losing an end removes the monitor from the holder too, so the pointer must not be used after
    // this.
    structuretest::DestroyNode(start);
    EXPECT_EQ(holder->GetNumChildren(VectorMonitor::classType), 0);
}

TEST(VectorMonitorTest, FixedEndsAndEmptyItems)
{
    auto holder = StructureTest::MakeHolder();
    Atom3d* end = AddAtom(holder.get(), "C", Point3d(4, 0, 0));
    // A fixed point and an item can be mixed. The middle is (2, 0, 1) at first and follows the
    // item to (0, 0, 1) when the atom moves to the origin.
    auto* halfFixed = new VectorMonitor(holder.get(), Point3d(0, 0, 2), end);
    ExpectPointNear(halfFixed->GetXYZ(), Point3d(2, 0, 1));
    end->SetXYZ(Point3d(0, 0, 0));
    ExpectPointNear(halfFixed->GetXYZ(), Point3d(0, 0, 1));
    auto* fixed = new VectorMonitor(holder.get(), Point3d(2, 2, 2), Point3d(4, 4, 4));
    ExpectPointNear(fixed->GetXYZ(), Point3d(3, 3, 3));

    // An end that should be an item but is empty or not positioned draws nothing.
    auto* missing = new VectorMonitor(holder.get(), end, nullptr);
    // Neither this null nor the one given to the constructor counts as an item. One item is left,
    // and the monitor draws from a fixed start to it.
    missing->AddMonitoredItem(nullptr);
    auto* foreign = new VectorMonitor(holder.get(), Point3d(0, 0, 0), Point3d(1, 1, 1));
    // The call names the base class to get past the vector monitor's own version and put in an
    // object without a position.
    foreign->Monitor::AddMonitoredItem(holder.get()); // not positioned
    for (VectorMonitor* m : {foreign}) {
        DisplayList3D list;
        m->Display(list);
        EXPECT_TRUE(list.IsEmpty());
    }
    DisplayList3D one;
    missing->Display(one);
    EXPECT_EQ(one.GetNumCones(), 1) << "one item: a fixed start and the item";

    OrdCollection selection;
    selection.Add(end);
    EXPECT_FALSE(VectorMonitor::CanCreate(selection));
    Atom3d* other = AddAtom(holder.get(), "C");
    end->MakeBond(other, Bond::Single);
    // A bond serves as an end just as an atom does, so one atom and one bond are enough.
    selection.Add(end->GetBond(0));
    EXPECT_TRUE(VectorMonitor::CanCreate(selection));
}

} // namespace
} // namespace Halcyne

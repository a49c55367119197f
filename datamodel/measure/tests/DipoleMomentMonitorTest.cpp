// Dipole-moment monitor: the moment of a charge pair (2.4014 D), the arrow, the texts, the
// label anchor, and that drawing leaves every atom's charge as it was.
#include "core/DisplayList3D.h"
#include "core/SolidPrimitives.h"
#include "datamodel/measure/DipoleMomentMonitor.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/GasteigerCharge.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using StructureTest::AddAtom;

// Each row puts +q at x = 1 and -q a distance d further along x. The moment follows q times d, so
// 0.5 at 1.0 and 0.25 at 2.0 both have a product of 0.5 and must give the same 2.4014. The third
// row has no charge, so its moment is zero in spite of the largest distance.
TEST(DipoleMomentMonitorTest, MomentOfChargePairs)
{
    struct Case {
        float q;
        double d;
        double magnitude;
    };
    for (const Case& c : {Case{0.5f, 1.0, 2.4014}, Case{0.25f, 2.0, 2.4014}, Case{0.0f, 3.0, 0.0}}) {
        Point3d centre, dipole;
        DipoleMomentMonitor::ComputeMoment({Point3d(1, 2, 3), Point3d(1 + c.d, 2, 3)}, {c.q, -c.q}, centre, dipole);
        EXPECT_NEAR(dipole.Length(), c.magnitude, 1e-5);
        if (c.q != 0) {
            EXPECT_NEAR(centre.GetX(), 1 + c.d / 2, 1e-6) << "halfway";
            EXPECT_LT(dipole.GetX(), 0) << "from + towards - is -x here";
        } else {
            EXPECT_EQ(centre, Point3d::origin) << "all charges zero: the origin";
        }
    }
}

struct Fluoride {
    Molecule* molecule;
    Atom3d* h;
    Atom3d* f;
};

// Puts both atoms on the x axis, hydrogen at 0 and fluorine at 0.92, so the tests can work in one
// coordinate: the centre lies at 0.46 and the moment is 4.8028 * q * 0.92.
Fluoride MakeFluoride(Object* parent)
{
    auto* molecule = new Molecule(parent);
    Atom3d* h = AddAtom(molecule, "H", Point3d(0, 0, 0));
    Atom3d* f = AddAtom(molecule, "F", Point3d(0.92, 0, 0));
    h->MakeBond(f, Bond::Single);
    return {molecule, h, f};
}

TEST(DipoleMomentMonitorTest, DrawingComputesItsOwnChargesAndChangesNone)
{
    auto holder = StructureTest::MakeHolder();
    const Fluoride hf = MakeFluoride(holder.get());
    // The two charges do not even add up to zero, so a calculation written back to the atoms would
    // show in the checks below. Both values are exact in binary, which is why plain equality is
    // enough.
    hf.h->SetCharge(0.75); // as read from a file
    hf.f->SetCharge(-0.125);
    auto* m = new DipoleMomentMonitor(hf.molecule);
    EXPECT_EQ(m->GetMagnitude(), 0.0f) << "nothing before the first calculation";
    DisplayList3D list;
    m->Display(list);
    EXPECT_EQ(hf.h->GetCharge(), 0.75);
    EXPECT_EQ(hf.f->GetCharge(), -0.125);

    const GasteigerCharge reference(hf.molecule, false);
    const float q = static_cast<float>(reference.GetCharge(hf.h));
    // Guards the next check: with a charge of zero, a monitor that had calculated nothing would
    // pass it too.
    ASSERT_GT(q, 0.0f);
    // 4.8028 is the moment per unit of charge and distance, the same factor that turns 0.5 * 1.0
    // into 2.4014 in the first test.
    EXPECT_NEAR(m->GetMagnitude(), 4.8028 * q * 0.92, 1e-4);
    EXPECT_NEAR(m->GetCenter().GetX(), 0.46, 1e-6);

    ASSERT_EQ(list.GetNumCones(), 1);
    ASSERT_EQ(list.GetNumOpaqueCylinders(), 1);
    ASSERT_EQ(list.GetNumOpaqueSpheres(), 1);
    // The arrow points from the centre towards the fluorine and is as long as the moment.
    const Point3d tip = m->GetCenter() - m->GetDipole();
    // The dipole itself points to -x, so subtracting it from the centre gives a tip on the
    // fluorine's side.
    EXPECT_NEAR(tip.GetX(), 0.46 + m->GetMagnitude(), 1e-5);
    EXPECT_EQ(m->GetAnnotationXYZ(), m->GetCenter() + Point3d(0, 0, 0.25));

    const Point3d d = m->GetDipole();
    char expected[96];
    std::snprintf(expected, sizeof expected, "%.4f %.4f %.4f", d.GetX(), d.GetY(), d.GetZ());
    EXPECT_EQ(m->GetPropertyAsString("dipole"), expected);
    EXPECT_FALSE(m->SetPropertyFromString("Magnitude", "3"));
    EXPECT_FALSE(m->SetPropertyFromString("Dipole", "1 2 3"));
    EXPECT_FALSE(m->SetPropertyFromString("", "3"));
}

TEST(DipoleMomentMonitorTest, ItemsThatAreNoAtomsAreSkipped)
{
    auto holder = StructureTest::MakeHolder();
    const Fluoride hf = MakeFluoride(holder.get());
    auto* plain = new DipoleMomentMonitor(hf.molecule);
    auto* mixed = new DipoleMomentMonitor(hf.molecule);
    // The marker has a position far from the molecule, so counting it as an item would pull the
    // centre away. The plain monitor supplies the values to compare with.
    mixed->AddMonitoredItem(new structuretest::TestMarker(holder.get(), Point3d(50, 50, 50)));
    DisplayList3D list;
    plain->Display(list);
    mixed->Display(list);
    EXPECT_EQ(mixed->GetDipole(), plain->GetDipole());
    EXPECT_EQ(mixed->GetCenter(), plain->GetCenter());
}

TEST(DipoleMomentMonitorTest, CanCreateNeedsTwoAtoms)
{
    auto holder = StructureTest::MakeHolder();
    const Fluoride hf = MakeFluoride(holder.get());
    OrdCollection one;
    one.Add(hf.h);
    // The list now grows to three entries with one atom among them: a molecule does not stand for
    // the atoms inside it, and naming it twice does not help.
    one.Add(hf.molecule);
    one.Add(hf.molecule);
    EXPECT_FALSE(DipoleMomentMonitor::CanCreate(one));
    one.Add(hf.f);
    EXPECT_TRUE(DipoleMomentMonitor::CanCreate(one));
}

} // namespace
} // namespace Halcyne

// Two-dimensional drawings to three dimensions (rescaling, lifting by wedges, temporary
// hydrogens) and the automatic clean-up's event rules.
#include "chemistry/Clean2dTo3d.h"
#include "chemistry/CleanAuto.h"
#include "chemistry/tests/MoleculeSketch.h"

#include "datamodel/object/Event.h"
#include "datamodel/object/TreeIterators.h"
#include "platform/RuntimeRandom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Halcyne {
namespace {

using ChemistryTest::Sketch;

// Goes by atomic number, so temporary hydrogens and ordinary ones count alike.
int CountHydrogens(const Object& root)
{
    int count = 0;
    DescendentIterator it(&root, Atom3d::classType, false);
    for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext())
        count += static_cast<Atom3d*>(o)->GetAtomicNumber() == 1 ? 1 : 0;
    return count;
}

// Sets z to 0 and scales x and y about the origin; a scale of 1.0 just flattens the sketch.
void Flatten(Sketch& s, double scale)
{
    for (Atom3d* a : s.atoms) {
        const Point3d p = a->GetXYZ();
        a->SetXYZ(Point3d(p.GetX() * scale, p.GetY() * scale, 0));
    }
}

// Catches both NaN and infinity, the marks of a minimisation that went wrong. A tree without atoms
// counts as finite.
bool AllFinite(const Object& root)
{
    DescendentIterator it(&root, Atom3d::classType, false);
    for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext()) {
        const Point3d p = static_cast<Atom3d*>(o)->GetXYZ();
        if (!std::isfinite(p.GetX()) || !std::isfinite(p.GetY()) || !std::isfinite(p.GetZ()))
            return false;
    }
    return true;
}

TEST(Clean2dTo3d, BondsAveraging08AreScaledBy2)
{
    Sketch s("C C C", "0-1 1-2");
    s.atoms[0]->SetXYZ(Point3d(0, 0, 0));
    s.atoms[1]->SetXYZ(Point3d(0.8, 0, 0));
    s.atoms[2]->SetXYZ(Point3d(0.8, 0.8, 0));
    Clean2dTo3d convert;
    // Scaling is part of SetApplyTo, so the result can be read without calling Clean. Both bonds
    // are 0.8 long, and doubling them puts atom 1 at x = 1.6 and atom 2 at y = 1.6.
    convert.SetApplyTo(s.molecule.get());
    EXPECT_NEAR(s.atoms[1]->GetXYZ().GetX(), 1.6, 1e-6);
    EXPECT_NEAR(s.atoms[2]->GetXYZ().GetY(), 1.6, 1e-6);
}

TEST(Clean2dTo3d, DrawingWithoutBondsAmongTheFirstTenAtomsIsLeftUnscaled)
{
    // The one bond joins the eleventh and twelfth atoms, just past the ten that are looked at, so
    // there is no bond length to scale by.
    Sketch s("C C C C C C C C C C C C", "10-11");
    Flatten(s, 1.0);
    const Point3d before = s.atoms[11]->GetXYZ();
    Clean2dTo3d convert;
    convert.SetApplyTo(s.molecule.get());
    EXPECT_EQ(s.atoms[11]->GetXYZ().GetX(), before.GetX());
    EXPECT_EQ(s.atoms[11]->GetXYZ().GetY(), before.GetY());
}

TEST(Clean2dTo3d, AtomsOnTopOfEachOtherAreSpreadOverASquare)
{
    // The two sizes lie on either side of the limit on the square: 3 atoms give a side of 3, and
    // 50 atoms a side of 40.
    for (const int n : {3, 50}) {
        SCOPED_TRACE(n);
        std::string symbols, bonds;
        for (int k = 0; k < n; ++k) {
            symbols += "C ";
            if (k > 0)
                bonds += std::to_string(k - 1) + "-" + std::to_string(k) + " ";
        }
        Sketch s(symbols.c_str(), bonds.c_str());
        for (Atom3d* a : s.atoms)
            a->SetXYZ(Point3d(0, 0, 0));
        // The test draws its expected points from the same seed that is set again before the
        // conversion, so both see one sequence. An extra draw on either side would shift every
        // later point.
        RuntimeSRand(11);
        const double side = std::min(n, 40);
        std::vector<Point3d> expected;
        for (int k = 0; k < n; ++k) {
            // Order matters here: the first draw of each atom becomes y and the second x. The
            // factor is rounded to float before it is widened to double.
            const double u1 = RuntimeRand() * static_cast<double>(1.0f / 32767.0f);
            const double u2 = RuntimeRand() * static_cast<double>(1.0f / 32767.0f);
            expected.emplace_back(u2 * side, u1 * side, 0);
        }
        RuntimeSRand(11);
        Clean2dTo3d convert;
        convert.SetApplyTo(s.molecule.get());
        for (int k = 0; k < n; ++k) {
            // Collection order is the molecule's child order, which is the sketch's here.
            EXPECT_NEAR(s.atoms[k]->GetXYZ().GetX(), expected[k].GetX(), 1e-5);
            EXPECT_NEAR(s.atoms[k]->GetXYZ().GetY(), expected[k].GetY(), 1e-5);
            EXPECT_LT(s.atoms[k]->GetXYZ().GetX(), side);
        }
    }
}

TEST(Clean2dTo3d, HashedWedgeLowersThePartnerAndATemporaryHydrogenGoesUp)
{
    // A carbon with three carbon neighbours needs one hydrogen.
    Sketch s("C C C C", "0-1 0-2 0-3");
    s.atoms[0]->SetXYZ(Point3d(0, 0, 0));
    s.atoms[1]->SetXYZ(Point3d(1.6, 0, 0));
    s.atoms[2]->SetXYZ(Point3d(-0.8, 1.4, 0));
    s.atoms[3]->SetXYZ(Point3d(-0.8, -1.4, 0));
    s.BondBetween(0, 1)->SetWedge(Bond::Hashed);
    ASSERT_EQ(s.atoms[0]->GetNumHydrogensToAdd(), 1);
    Clean2dTo3d convert;
    convert.SetApplyTo(s.molecule.get());
    EXPECT_EQ(s.atoms[1]->GetXYZ().GetZ(), -1.0);
    ASSERT_EQ(convert.GetNumTemporaryHydrogens(), 1);
    ASSERT_EQ(CountHydrogens(*s.molecule), 1);
    // Attached atoms 0 to 2 are the carbons of the sketch, so the added hydrogen is number 3. It
    // stands at the centre's x and at z = 1, opposite the lowered partner.
    Bondable* h = s.atoms[0]->GetAttached(3);
    EXPECT_EQ(h->GetXYZ().GetX(), s.atoms[0]->GetXYZ().GetX());
    EXPECT_EQ(h->GetXYZ().GetZ(), 1.0);
    EXPECT_EQ(convert.GetNumAtoms(), 5);

    EXPECT_TRUE(convert.Clean());
    EXPECT_EQ(convert.GetNumTemporaryHydrogens(), 0);
    EXPECT_EQ(CountHydrogens(*s.molecule), 0);
    EXPECT_EQ(s.atoms[0]->GetNumBonds(), 3);
    EXPECT_TRUE(AllFinite(*s.molecule));
    // The wedge survives as geometry: atom 1 stays below the plane of 0, 2, 3.
    const Point3d a = s.atoms[0]->GetXYZ();
    // The normal's direction depends on the order of atoms 2 and 3 and on how the molecule turned,
    // so the product with its z takes the sign out. In the lifted drawing n.z is 2.24 and atom 1
    // is at z = -1, which gives -2.24 times 2.24, below zero.
    const Point3d n = (s.atoms[2]->GetXYZ() - a).Cross(s.atoms[3]->GetXYZ() - a);
    EXPECT_LT((s.atoms[1]->GetXYZ() - a).Dot(n) * n.GetZ(), 0.0);
    // Settings left at torsions and non-bonded terms on, 200 cycles; a further Clean is empty.
    EXPECT_TRUE(convert.GetDoTorsionEnergy());
    EXPECT_TRUE(convert.GetDoNonbondEnergy());
    EXPECT_EQ(convert.GetNumCycles(), 200);
    // With no temporary hydrogens left to remove, a repeated call still reports success.
    EXPECT_TRUE(convert.Clean());
}

TEST(Clean2dTo3d, WedgeWithoutAHydrogenLiftsATerminalNeighbour)
{
    // Quaternary carbon: no hydrogen to place, so the first terminal neighbour other than the
    // partner rises by the centre's z minus dz (wedge 1: dz = +1).
    Sketch s("C C C C C", "0-1 0-2 0-3 0-4");
    Flatten(s, 1.0);
    s.BondBetween(0, 1)->SetWedge(Bond::Wedged);
    Clean2dTo3d convert;
    convert.SetApplyTo(s.molecule.get());
    // The centre is at z = 0 and dz is 1: the partner goes to 1 and atom 2, the first other
    // terminal neighbour, to 0 - 1 = -1. Atom 3 shows that just one neighbour is used.
    EXPECT_EQ(s.atoms[1]->GetXYZ().GetZ(), 1.0);
    EXPECT_EQ(s.atoms[2]->GetXYZ().GetZ(), -1.0);
    EXPECT_EQ(s.atoms[3]->GetXYZ().GetZ(), 0.0);
    EXPECT_EQ(convert.GetNumTemporaryHydrogens(), 0);
}

TEST(Clean2dTo3d, FlatFourBondedAtomPutsTwoNeighboursUpAndTwoDown)
{
    Sketch s("C C C C C", "0-1 0-2 0-3 0-4");
    Flatten(s, 1.0);
    Clean2dTo3d convert;
    convert.SetApplyTo(s.molecule.get());
    // No wedge says which way to go, so the split follows the order of the neighbours: the first
    // two up by 0.3, the last two down. Left flat, the four bonds would stay in one plane.
    EXPECT_NEAR(s.atoms[1]->GetXYZ().GetZ(), 0.3, 1e-6);
    EXPECT_NEAR(s.atoms[2]->GetXYZ().GetZ(), 0.3, 1e-6);
    EXPECT_NEAR(s.atoms[3]->GetXYZ().GetZ(), -0.3, 1e-6);
    EXPECT_NEAR(s.atoms[4]->GetXYZ().GetZ(), -0.3, 1e-6);
}

TEST(Clean2dTo3d, LeftoverTemporaryHydrogensGoWithTheConverter)
{
    Sketch s("C C C C", "0-1 0-2 0-3");
    Flatten(s, 1.0);
    s.BondBetween(0, 1)->SetWedge(Bond::Wedged);
    {
        // Clean is not called, so the hydrogen is still there when the block ends. The converter's
        // destructor has to remove it, and the sketch outlives the converter for that.
        Clean2dTo3d convert;
        convert.SetApplyTo(s.molecule.get());
        ASSERT_EQ(CountHydrogens(*s.molecule), 1);
    }
    EXPECT_EQ(CountHydrogens(*s.molecule), 0);
    EXPECT_EQ(s.atoms[0]->GetNumBonds(), 3);
}

TEST(Clean2dTo3d, FlatRingSystemBecomesThreeDimensionalAndFinite)
{
    // Cyclohexane with a wedged methyl, drawn flat.
    Sketch s("C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 0-6");
    // A regular hexagon of radius 1 also has sides of 1, and the methyl at x = 2 is 1 away from
    // atom 0, so the drawing has one bond length throughout.
    for (int k = 0; k < 6; ++k)
        s.atoms[k]->SetXYZ(Point3d(std::cos(k * M_PI / 3), std::sin(k * M_PI / 3), 0));
    s.atoms[6]->SetXYZ(Point3d(2, 0, 0));
    s.BondBetween(0, 6)->SetWedge(Bond::Wedged);
    // Starts at 1 on purpose: atom 0, at the wedge, is left without its hydrogen so that the
    // converter has one to place.
    for (int k = 1; k < 6; ++k)
        s.atoms[k]->UpdateHydrogens(Atom::AllHydrogens, true);
    s.atoms[6]->UpdateHydrogens(Atom::AllHydrogens, true);
    // Fixes the random sequence, so the run gives the same result each time.
    RuntimeSRand(1);
    Clean2dTo3d convert;
    convert.SetApplyTo(s.molecule.get());
    EXPECT_TRUE(convert.Clean());
    EXPECT_TRUE(AllFinite(*s.molecule));
    double zSpread = 0.0;
    for (int k = 0; k < 6; ++k)
        zSpread = std::max(zSpread, std::fabs(s.atoms[k]->GetXYZ().GetZ() - s.atoms[0]->GetXYZ().GetZ()));
    EXPECT_GT(zSpread, 0.2); // puckered
    // The remainder closes the ring, pairing atom 5 with atom 0. The bonds have to grow from 1 to
    // within 0.1 of 1.54.
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(s.atoms[k]->GetXYZ().Distance(s.atoms[(k + 1) % 6]->GetXYZ()), 1.54, 0.1);
}

// Makes the callback public so that a test can hand it an event of its own making.
class AutoProbe : public CleanAuto {
public:
    using CleanAuto::EventCallBack;
};

// The automatic clean-up watches an object above the molecules: hang the sketch under one.
std::unique_ptr<Object> Scene(Sketch& s)
{
    auto root = std::make_unique<Object>(nullptr);
    // The sketch gives the molecule up here and its own pointer is null afterwards, so a test that
    // needs the molecule has to fetch it before calling Scene. The sketch's atom and bond pointers
    // stay usable while the root lives.
    s.molecule.release()->SetParent(root.get());
    return root;
}

TEST(CleanAuto, EventTable)
{
    Sketch s("C C C", "0-1 1-2");
    Molecule* molecule = s.molecule.get();
    const std::unique_ptr<Object> root = Scene(s);
    AutoProbe watcher;
    EXPECT_FALSE(watcher.Clean()); // nothing watched
    watcher.SetApplyTo(root.get());
    EXPECT_TRUE(watcher.NeedsRebuild());
    EXPECT_FALSE(watcher.IsDirty());
    // A rebuild alone is not a reason to clean: the atoms are collected and the rebuild flag is
    // cleared, but the result is false because nothing was dirty.
    EXPECT_FALSE(watcher.Clean()); // collected the set, but nothing changed
    EXPECT_FALSE(watcher.NeedsRebuild());
    EXPECT_EQ(watcher.GetNumAtoms(), 3);

    struct Case {
        const char* name;
        std::function<void()> act;
        bool rebuild;
        bool dirty;
    };
    Atom3d* extra = nullptr;
    // The cases share one watcher and run in order, each starting from the clean state that the
    // checks on the one before it left behind. The new atom comes last because it changes the atom
    // count.
    const Case cases[] = {
        {"moving an atom marks dirty only", [&] { s.atoms[0]->SetXYZ(Point3d(0.5, 0, 0)); }, false, true},
        {"selection marks nothing", [&] { s.atoms[1]->Select(false); }, false, false},
        {"a user property on an atom marks nothing", [&] { s.atoms[1]->SetProperty("x", 1, 0); }, false, false},
        {"a bond's object event marks both", [&] { s.bonds[0]->SetProperty("x", 1, 0); }, true, true},
        {"a new atom (node created) marks both", [&] { extra = new Atom3d(molecule, "O"); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(watcher.NeedsRebuild(), c.rebuild);
        EXPECT_EQ(watcher.IsDirty(), c.dirty);
        // Read before Clean, which clears the flag and is expected to return what it was.
        const bool wasDirty = watcher.IsDirty();
        EXPECT_EQ(watcher.Clean(), wasDirty);
        EXPECT_FALSE(watcher.IsDirty()); // its own moves raised nothing
        EXPECT_FALSE(watcher.Clean());   // a second Clean without events
        // The switch is shared by the whole tree code; left off, the next case would raise no
        // event and its flags would stay unset.
        EXPECT_TRUE(TreeNode::GetEventNotify());
    }
    EXPECT_EQ(watcher.GetNumAtoms(), 4); // the new atom was collected on the rebuild
    ASSERT_NE(extra, nullptr);
}

TEST(CleanAuto, EventOfAVanishedNodeRebuildsWithoutTouchingIt)
{
    Sketch s("C C", "0-1");
    const std::unique_ptr<Object> root = Scene(s);
    AutoProbe watcher;
    watcher.SetApplyTo(root.get());
    // Clears the rebuild flag that SetApplyTo raised, so that the flags checked in the loop come
    // from the events.
    watcher.Clean();
    for (const unsigned type : {Object::classType, Geometric::classType}) {
        auto gone = std::make_unique<Atom3d>(nullptr, "C");
        Event event(type, 1, &AutoProbe::EventCallBack, true, &watcher, nullptr);
        event.SetTreeNode(gone.get());
        // The atom is destroyed while the event still refers to it, so the callback has to set
        // both flags without reading the node. The Clean at the end of the round resets them for
        // the next type.
        gone.reset();
        AutoProbe::EventCallBack(event);
        EXPECT_TRUE(watcher.NeedsRebuild());
        EXPECT_TRUE(watcher.IsDirty());
        EXPECT_TRUE(watcher.Clean());
    }
}

TEST(CleanAuto, WatchedObjectGoneOrChanged)
{
    Sketch firstSketch("C C", "0-1");
    Sketch second("C C C", "0-1 1-2");
    std::unique_ptr<Object> first = Scene(firstSketch);
    const std::unique_ptr<Object> secondRoot = Scene(second);
    {
        AutoProbe watcher;
        watcher.SetApplyTo(first.get());
        // Watching another object has to drop the registration on the first one, as the counts of
        // 1 and 0 below confirm.
        watcher.SetApplyTo(secondRoot.get()); // moves the registration
        firstSketch.atoms[0]->SetXYZ(Point3d(3, 3, 3));
        watcher.Clean();
        EXPECT_FALSE(watcher.IsDirty()); // the first molecule is no longer heard
        EXPECT_EQ(watcher.GetNumAtoms(), 3);
        second.atoms[0]->SetXYZ(Point3d(3, 3, 3));
        EXPECT_TRUE(watcher.IsDirty());
        const int registrations = secondRoot->GetNumRegistrations();
        EXPECT_EQ(registrations, 1);
        EXPECT_EQ(first->GetNumRegistrations(), 0);
        // Setting the same object again must not register a second time, or one change would be
        // reported twice.
        watcher.SetApplyTo(secondRoot.get()); // the same object: nothing changes
        EXPECT_EQ(secondRoot->GetNumRegistrations(), registrations);
    }
    EXPECT_EQ(secondRoot->GetNumRegistrations(), 0); // destruction unregisters
    AutoProbe orphan;
    orphan.SetApplyTo(first.get());
    // The watched object goes before its watcher; Clean then has to find nothing to work on and
    // return false.
    first.reset();
    EXPECT_FALSE(orphan.Clean());
}

} // namespace
} // namespace Halcyne

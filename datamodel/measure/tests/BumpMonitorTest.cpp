// Bump monitor: the radius limit and its edge, implicit hydrogens, the grid's reach, donors and
// acceptors, bond paths, selections, inactive atoms, and the search against a direct
// transcription on random clouds.
#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "core/NeighborList.h"
#include "datamodel/measure/BumpMonitor.h"
#include "datamodel/measure/tests/ContactCloud.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/tests/StructureTestObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace Halcyne {
namespace {

using StructureTest::AddAtom;
using StructureTest::MakeHolder;

// Counts what is really drawn, one dashed line per contact and direction. The list is new on each
// call, so lines from an earlier drawing cannot add up. The result may be lower than
// GetNumberOfBumps, which also counts contacts of inactive atoms.
int DrawnBumps(BumpMonitor* m)
{
    DisplayList3D list;
    m->Display(list);
    return list.GetNumDashedLines();
}

// The test's own statement of the radius rule, shared by the edge cases and by Transcribe. The
// product stays in float on purpose: the edge cases are one float step wide, and a product rounded
// in another way could shift the limit past them.
float Radius(const Atom3d* a)
{
    float r = a->GetElement()->GetVDWRadius();
    return a->GetNumHydrogensToAdd() > 0 ? r * 1.08f : r;
}

// The largest float distance whose square is within the limit of the pair, and the next one.
float EdgeDistance(double limit)
{
    // The rounded square root may fall on either side of the limit. The first loop steps down
    // until the square fits, the second steps up while the next float still fits. The squares are
    // taken in double, where the product of two floats is exact, so the comparison adds no
    // rounding of its own. The upward steps aim at 10, so the result must lie below that.
    float x = static_cast<float>(std::sqrt(limit));
    while (static_cast<double>(x) * x > limit)
        x = std::nextafter(x, 0.0f);
    while (static_cast<double>(std::nextafter(x, 10.0f)) * std::nextafter(x, 10.0f) <= limit)
        x = std::nextafter(x, 10.0f);
    return x;
}

struct PairCase {
    // Becomes the suffix of the generated test name, so it may hold only letters, digits and
    // underscores and must differ from row to row.
    const char* name;
    const char* a;
    const char* b;
    double distance; // < 0: the edge of the pair's limit, -2: one float step beyond it
    // Each contact is found once from either atom, so a single touching pair gives 2, not 1.
    int bumps;
};

class BumpPairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(BumpPairTest, RadiiDecide)
{
    const PairCase& c = GetParam();
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), c.a, Point3d(0, 0, 0));
    // The second atom starts on top of the first because the edge depends on the radii, which are
    // known only once both atoms exist. It is moved to its real distance before the monitor is
    // made.
    Atom3d* b = AddAtom(holder.get(), c.b, Point3d(0, 0, 0));
    const double s = Radius(a) + Radius(b);
    // The limit applies to the squared distance: 0.7 times the squared sum of the radii. As a
    // plain distance that is about 0.837 of the sum.
    const float edge = EdgeDistance(0.7 * s * s);
    // The value -1 stands for the last distance that still counts and -2 for the next float above
    // it, which no longer does. Other values are used as they are.
    const double d = c.distance == -1 ? edge : c.distance == -2 ? std::nextafter(edge, 10.0f) : c.distance;
    b->SetXYZ(Point3d(d, 0, 0));
    auto* m = new BumpMonitor(holder.get());
    EXPECT_EQ(DrawnBumps(m), c.bumps);
    EXPECT_EQ(m->GetNumberOfBumps(), c.bumps);
    EXPECT_EQ(m->GetPropertyAsString("bumps"), std::to_string(c.bumps));
}

// The rows come in pairs, one just inside and one just outside a limit, so a change of the
// comparison from "at most" to "less than" fails here. The argon rows show that the grid's reach
// cuts off earlier than the radii would, and that exactly 4.0 is already outside it.
INSTANTIATE_TEST_SUITE_P(
    Edges, BumpPairTest,
    ::testing::Values(PairCase{"AtTheLimitCountsTwice", "He", "He", -1, 2}, PairCase{"JustBeyond", "He", "He", -2, 0},
                    // Carbon without bonds has hydrogens to add: its radius grows by 1.08.
                    PairCase{"ImplicitHydrogensWiden", "C", "He", -1, 2},
                    PairCase{"ImplicitHydrogensEdge", "C", "He", -2, 0},
                    // Argon pairs would reach 4.6 by their radii; the grid stops at 4.0.
                    PairCase{"GridReachInside", "Ar", "Ar", 3.99, 2}, PairCase{"GridReachEnds", "Ar", "Ar", 4.0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BumpMonitorTest, ImplicitHydrogenRadiusIsScaled)
{
    auto holder = MakeHolder();
    const Atom3d* c = AddAtom(holder.get(), "C");
    // An unbonded carbon gets 1.55 * 1.08 = 1.674. Two of them have a limit of sqrt(0.7) * 3.348 =
    // 2.80, the number that the test with moves and elements relies on.
    EXPECT_FLOAT_EQ(Radius(c), 1.55f * 1.08f);
}

// Three atoms lie close together. The two hydrogens are 1.0 apart and both donors, so they bump.
// The oxygen is 1.0 from the first and about 1.41 from the second, but it is an acceptor facing a
// donor each time, so neither pair counts. The bonded partners sit 10 away, beyond the grid's
// reach, and add nothing.
TEST(BumpMonitorTest, HydrogenBondingPairIsNoBumpTwoDonorsAre)
{
    auto holder = MakeHolder();
    // Two hydrogens on nitrogens far away (donors) 1.0 apart, and a carbonyl oxygen (an
    // acceptor) 1.0 from the first.
    Atom3d* h1 = AddAtom(holder.get(), "H", Point3d(0, 0, 0));
    h1->MakeBond(AddAtom(holder.get(), "N", Point3d(-10, 0, 0)), Bond::Single);
    Atom3d* h2 = AddAtom(holder.get(), "H", Point3d(1, 0, 0));
    h2->MakeBond(AddAtom(holder.get(), "N", Point3d(11, 0, 0)), Bond::Single);
    Atom3d* o = AddAtom(holder.get(), "O", Point3d(0, 1, 0));
    o->MakeBond(AddAtom(holder.get(), "C", Point3d(0, 11, 0)), Bond::Double);
    // These roles are the basis of the expected count. Were one of them different, the 2 below
    // would mean something else, so the test stops here.
    ASSERT_TRUE(h1->IsHBondDonor() && h2->IsHBondDonor() && !h1->IsHBondAcceptor());
    ASSERT_TRUE(o->IsHBondAcceptor() && !o->IsHBondDonor());
    auto* m = new BumpMonitor(holder.get());
    EXPECT_EQ(DrawnBumps(m), 2) << "the two hydrogens only, once each way";
}

TEST(BumpMonitorTest, AtomsAddedAfterTheMonitorFollowTheirMovesAndElements)
{
    auto holder = MakeHolder();
    // The monitor is made while the holder is still empty and without a selection, so both atoms
    // must reach it through the tree.
    auto* m = new BumpMonitor(holder.get());
    AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* later = AddAtom(holder.get(), "C", Point3d(10, 0, 0));
    EXPECT_EQ(DrawnBumps(m), 0);
    // 2.6 apart: within two carbons' limit (2.80), beyond a carbon's and a hydrogen's (2.40).
    later->SetXYZ(Point3d(2.6, 0, 0));
    EXPECT_EQ(DrawnBumps(m), 2);
    // Only the element changes and the distance stays 2.6. The contact can disappear only if the
    // monitor reacts to an element change as well as to a move.
    later->SetElement("H");
    EXPECT_EQ(DrawnBumps(m), 0);
}

TEST(BumpMonitorTest, FourBondsApartNeverBumpFiveCan)
{
    for (const int bonds : {4, 5}) {
        auto holder = MakeHolder();
        std::vector<Atom3d*> chain;
        for (int i = 0; i <= bonds; ++i) {
            // The chain is laid out with 10 between neighbours, so no two of its atoms are in
            // reach of each other at first. Bringing the last atom to 1.0 from the first then
            // leaves those two as the only close pair, joined by exactly four or five bonds.
            chain.push_back(AddAtom(holder.get(), "C", Point3d(i == bonds ? 1.0 : 0.0, 10.0 * i, 0)));
            if (i > 0)
                chain[i - 1]->MakeBond(chain[i], Bond::Single);
        }
        chain.back()->SetXYZ(Point3d(1.0, 0, 0));
        EXPECT_EQ(DrawnBumps(new BumpMonitor(holder.get())), bonds == 4 ? 0 : 2) << bonds;
    }
}

TEST(BumpMonitorTest, SelectionSeesOnlyItsOwnAtoms)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "He", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "He", Point3d(10, 0, 0));
    AddAtom(holder.get(), "He", Point3d(1, 0, 0));
    AddAtom(holder.get(), "He", Point3d(11, 0, 0));
    // Each selected atom has an unselected one only 1.0 away, near enough to bump if the monitor
    // looked outside its selection. The selected two start 10 apart, so the first count is 0.
    auto* m = new BumpMonitor(holder.get(), contacttest::Collection({a, b}));
    EXPECT_FALSE(m->IsTreeMonitor());
    EXPECT_EQ(DrawnBumps(m), 0);
    b->SetXYZ(Point3d(0.5, 0, 0));
    EXPECT_EQ(DrawnBumps(m), 2) << "moving an item recalculates";
}

TEST(BumpMonitorTest, InactiveAtomIsCountedNotDrawn)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "He", Point3d(0, 0, 0));
    AddAtom(holder.get(), "He", Point3d(1, 0, 0));
    auto* m = new BumpMonitor(holder.get());
    // One inactive atom is enough to drop both lines of the contact, while the stored contacts,
    // and so the count, stay at 2.
    a->Deactivate();
    EXPECT_EQ(DrawnBumps(m), 0);
    EXPECT_EQ(m->GetNumberOfBumps(), 2);
    EXPECT_FALSE(m->SetPropertyFromString("Bumps", "1"));
    EXPECT_FALSE(m->SetPropertyFromString("", "1"));
}

// A direct transcription of the recalculation: the neighbour list over the items, then every
// test pair by pair in order.
struct Contact {
    // The atom that searched and the neighbour it found. A pair therefore gives two entries with
    // the ends exchanged.
    Point3d from, to;
};

std::vector<Contact> Transcribe(const BumpMonitor& m)
{
    // The reach of 4.0 is part of the rule and not just a matter of speed: pairs farther apart are
    // not contacts, even when their radii would allow it.
    NeighborList grid(4.0, 1003);
    std::vector<Atom3d*> work;
    // The loop begins at item 1, so item 0 takes no part in the expected contacts.
    for (int i = 1; i < m.GetNumItemsMonitoring(); ++i) {
        Object* item = m.GetItem(i);
        if (item == nullptr || !item->IsA(Atom3d::classType))
            continue;
        // The atom list and the grid are filled side by side, and items that are not atoms are
        // left out of both. That keeps the grid's index of a point equal to the atom's place in
        // the list, which the lookup below depends on.
        work.push_back(static_cast<Atom3d*>(item));
        grid.Add(work.back()->GetXYZ());
    }
    std::vector<Contact> contacts;
    for (std::size_t ia = 0; ia < work.size(); ++ia) {
        Atom3d* a = work[ia];
        std::vector<int> near;
        // The order in which the grid returns neighbours is kept, since the drawn lines are later
        // compared with the contacts one by one by index.
        grid.GetNeighbors(a->GetXYZ(), near);
        for (const int ib : near) {
            Atom3d* b = work[static_cast<std::size_t>(ib)];
            // A pair is dropped for visibility only when both atoms are hidden, and for style only
            // when both have style 0. One hidden atom next to a shown one still makes a contact.
            if (a == b || (!a->IsVisible() && !b->IsVisible()) ||
                (a->GetDisplayStyle() == 0 && b->GetDisplayStyle() == 0))
                continue;
            const double s = Radius(a) + Radius(b);
            // Only a distance beyond the limit drops the pair; a distance equal to it counts, as
            // the edge cases expect.
            if (Distance2(a->GetXYZ(), b->GetXYZ()) > 0.7 * s * s)
                continue;
            if ((a->IsHBondAcceptor() && b->IsHBondDonor()) || (b->IsHBondAcceptor() && a->IsHBondDonor()))
                continue;
            // Leaves out atoms that are close merely because they are joined by a short chain. In
            // the chain test, ends joined by four bonds are left out and ends joined by five are
            // not.
            if (a->HasPathOfLength(b, 5, true))
                continue;
            contacts.push_back({a->GetXYZ(), b->GetXYZ()});
        }
    }
    return contacts;
}

TEST(BumpMonitorTest, SearchMatchesTheTranscriptionInEveryMode)
{
    // Two modes, four seeds and two rounds give sixteen comparisons. The second round uses the
    // same monitor after the atoms have moved, so it also checks that old contacts are thrown
    // away.
    for (const bool tree : {true, false}) {
        for (unsigned seed = 11; seed <= 14; ++seed) {
            auto holder = MakeHolder();
            const contacttest::Cloud cloud = contacttest::MakeCloud(holder.get(), seed, 150, 14.0);
            BumpMonitor* m = tree ? new BumpMonitor(holder.get())
                                  : new BumpMonitor(holder.get(), contacttest::Collection(cloud.selection));
            for (int round = 0; round < 2; ++round) {
                DisplayList3D list;
                m->Display(list);
                const std::vector<Contact> expected = Transcribe(*m);
                // Guards against an empty match: two empty lists would agree and prove nothing.
                // The even size follows from finding each contact from both of its atoms.
                EXPECT_GT(expected.size(), 0u);
                EXPECT_EQ(expected.size() % 2, 0u);
                EXPECT_EQ(m->GetNumberOfBumps(), static_cast<int>(expected.size()));
                // Must stop the test on a mismatch, because the loop below uses the number of
                // lines to index the expected contacts.
                ASSERT_EQ(list.GetNumDashedLines(), static_cast<int>(expected.size()));
                for (int i = 0; i < list.GetNumDashedLines(); ++i) {
                    EXPECT_EQ(list.GetDashedLine(i).GetEnd1(), expected[static_cast<std::size_t>(i)].from);
                    EXPECT_EQ(list.GetDashedLine(i).GetEnd2(), expected[static_cast<std::size_t>(i)].to);
                }
                // The shift depends on the remainder of the identifier, 0, 1 or 2 times the
                // vector, so distances between atoms change. The same shift for every atom would
                // leave the contacts as they were.
                for (Atom3d* a : cloud.atoms)
                    a->SetXYZ(a->GetXYZ() + Point3d(-0.2, 0.3, 0.1) * (a->GetOID() % 3));
            }
        }
    }
}

// Rings of 3 to 11 atoms with bridges and hydrogens: joined pairs two ways round a ring, and
// the shorter way through a bridge, decide the bond-path test.
TEST(BumpMonitorTest, RingsAndBridgesMatchTheTranscription)
{
    for (unsigned seed = 21; seed <= 24; ++seed) {
        auto holder = MakeHolder();
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> at(0.0, 9.0);
        std::uniform_int_distribution<int> percent(0, 99);
        const auto place = [&](const char* symbol) {
            // C++ does not fix the order in which the three draws are made, so one seed can give
            // different positions with different compilers. No coordinate is expected by value
            // here; both sides of the comparison use the same atoms.
            return AddAtom(holder.get(), symbol, Point3d(at(random), at(random), at(random)));
        };
        for (int r = 0; r < 12; ++r) {
            // Twelve rounds give the sizes 3 to 11 and then 3, 4 and 5 again.
            const int size = 3 + r % 9;
            std::vector<Atom3d*> ring;
            for (int i = 0; i < size; ++i) {
                ring.push_back(place(percent(random) < 70 ? "C" : "N"));
                if (i > 0)
                    ring[i - 1]->MakeBond(ring[i], Bond::Single);
                // Hydrogens land on carbons and nitrogens alike, so the donor and acceptor test is
                // exercised together with the bond paths.
                if (percent(random) < 40)
                    ring[i]->MakeBond(place("H"), Bond::Single);
            }
            // Sets of three stay open chains; from four atoms on the ends are joined.
            if (size > 3)
                ring.back()->MakeBond(ring.front(), Bond::Single);
            // The bridge shortens paths across the larger rings. With 11 atoms it joins ring[1]
            // and ring[6]: ring[0] and ring[6] are five bonds apart round the ring but only two
            // through the bridge, so a search that misses the bridge would report a bump between
            // them.
            if (size > 6)
                ring[1]->MakeBond(ring[size / 2 + 1], Bond::Single);
        }
        auto* m = new BumpMonitor(holder.get());
        DisplayList3D list;
        m->Display(list);
        const std::vector<Contact> expected = Transcribe(*m);
        EXPECT_GT(expected.size(), 0u);
        ASSERT_EQ(list.GetNumDashedLines(), static_cast<int>(expected.size())) << seed;
        for (int i = 0; i < list.GetNumDashedLines(); ++i) {
            EXPECT_EQ(list.GetDashedLine(i).GetEnd1(), expected[static_cast<std::size_t>(i)].from);
            EXPECT_EQ(list.GetDashedLine(i).GetEnd2(), expected[static_cast<std::size_t>(i)].to);
        }
    }
}

} // namespace
} // namespace Halcyne

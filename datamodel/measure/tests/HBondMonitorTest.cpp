// Hydrogen-bond monitor: the limits and their edges, bond paths, visibility, the "Distance
// Criterion" text, stored limits, and the grid search against a plain donor-by-acceptor scan
// on random clouds in every mode.
#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "datamodel/measure/HBondMonitor.h"
#include "datamodel/measure/tests/ContactCloud.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Halcyne {
namespace {

using StructureTest::AddAtom;
using StructureTest::MakeHolder;

// A carbonyl oxygen at (x, 0, 0): an acceptor that is no donor.
Atom3d* AddCarbonyl(Object* parent, double x)
{
    // The carbon goes on the far side of the oxygen from the origin, where the tests put their
    // donor, so the oxygen is the nearer of the two. The double bond fills the oxygen's valence,
    // leaving no implicit hydrogen that would make it a donor.
    Atom3d* o = AddAtom(parent, "O", Point3d(x, 0, 0));
    o->MakeBond(AddAtom(parent, "C", Point3d(x + 1.2, 0, 0)), Bond::Double);
    return o;
}

// Drawing is what runs the search, so the count is read only after Display. Each bond must give
// exactly one dashed line. The check is an EXPECT because gtest's ASSERT macros need a function
// returning void.
int CountHBonds(HBondMonitor* monitor)
{
    DisplayList3D list;
    monitor->Display(list);
    EXPECT_EQ(list.GetNumDashedLines(), monitor->GetNumberOfHydrogenBonds());
    return monitor->GetNumberOfHydrogenBonds();
}

struct LimitCase {
    // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    bool hydrogenDonor; // an explicit hydrogen on nitrogen, else a nitrogen with implicit ones
    // From the donor at the origin to the carbonyl oxygen, along x.
    double distance;
    int bonds;
};

class HBondLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(HBondLimitTest, DonorKindChoosesTheLimit)
{
    const LimitCase& c = GetParam();
    auto holder = MakeHolder();
    if (c.hydrogenDonor) {
        Atom3d* h = AddAtom(holder.get(), "H", Point3d(0, 0, 0));
        // With the nitrogen behind the hydrogen, the oxygen at 2.5 is 3.5 from the nitrogen. That
        // is beyond the heavy-atom limit too, so only the hydrogen can account for a bond.
        h->MakeBond(AddAtom(holder.get(), "N", Point3d(-1.0, 0, 0)), Bond::Single);
    } else {
        AddAtom(holder.get(), "N", Point3d(0, 0, 0))->MakeBond(AddAtom(holder.get(), "C", Point3d(-1.47, 0, 0)),
                                                               Bond::Single);
    }
    AddCarbonyl(holder.get(), c.distance);
    EXPECT_EQ(CountHBonds(new HBondMonitor(holder.get())), c.bonds);
}

// The limits are kept as squares, 6.25 and 10.25. 2.5 squared is exactly 6.25 and still counts, so
// the hydrogen limit is inclusive. For heavy donors 3.2015 squared is about 10.2496, just inside,
// and 3.2016 squared is about 10.2502, just outside.
INSTANTIATE_TEST_SUITE_P(Edges, HBondLimitTest,
                         ::testing::Values(LimitCase{"HydrogenAtLimit", true, 2.5, 1},
                                         LimitCase{"HydrogenBeyond", true, 2.5001, 0},
                                         LimitCase{"HeavyAtThree", false, 3.0, 1},
                                         LimitCase{"HeavyJustInside", false, 3.2015, 1},
                                         LimitCase{"HeavyAt32016", false, 3.2016, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A hydrogen donor and a carbonyl oxygen 2 apart, joined through `bonds` bonds of carbons far away.
TEST(HBondMonitorTest, FourBondsApartNeverBondFiveCan)
{
    for (const int bonds : {4, 5}) {
        auto holder = MakeHolder();
        Atom3d* h = AddAtom(holder.get(), "H", Point3d(0, 0, 0));
        // The nitrogen and the carbons sit at y = 10 and y = 20, far outside both limits, so the
        // hydrogen at the origin and the oxygen at x = 2 are the only pair close enough. The bond
        // lengths are unphysical, but only the number of bonds between the two matters here.
        Atom3d* n = AddAtom(holder.get(), "N", Point3d(0, 10, 0));
        n->MakeBond(AddAtom(holder.get(), "H", Point3d(0, 11, 0)), Bond::Single);
        h->MakeBond(n, Bond::Single);
        Atom3d* last = n;
        // H-N and C=O are two bonds of the path and each carbon adds one more. For 4 the chain is
        // H-N-C-C=O with two carbons; for 5 it has three.
        for (int i = 0; i < bonds - 2; ++i) {
            Atom3d* c = AddAtom(holder.get(), "C", Point3d(1.5 * i, 20, 0));
            last->MakeBond(c, Bond::Single);
            last = c;
        }
        Atom3d* o = AddAtom(holder.get(), "O", Point3d(2, 0, 0));
        last->MakeBond(o, Bond::Double);
        EXPECT_EQ(CountHBonds(new HBondMonitor(holder.get())), bonds == 4 ? 0 : 1) << bonds;
    }
}

TEST(HBondMonitorTest, OneVisibleAndOneDisplayedAtomSuffice)
{
    struct Case {
        bool donorHidden, donorStyle0, acceptorHidden, acceptorStyle0;
        int bonds;
    };
    // A pair is lost when both atoms are hidden or both have display style 0. In the third case
    // the acceptor is the visible atom and the donor the displayed one, so different atoms may
    // meet the two conditions.
    for (const Case& c : {Case{true, false, true, false, 0}, Case{false, true, false, true, 0},
                          Case{true, false, false, true, 1}, Case{false, false, false, false, 1}}) {
        auto holder = MakeHolder();
        Atom3d* h = AddAtom(holder.get(), "H", Point3d(0, 0, 0));
        h->MakeBond(AddAtom(holder.get(), "N", Point3d(-1.0, 0, 0)), Bond::Single);
        // At 2.4 the hydrogen is within its limit while the nitrogen is 3.4 away, beyond the
        // heavy-atom limit, so it cannot supply a bond in place of a hidden hydrogen.
        Atom3d* o = AddCarbonyl(holder.get(), 2.4);
        // This call hides the atom; its argument is not the wanted visibility.
        if (c.donorHidden)
            h->SetInvisible(false);
        if (c.donorStyle0)
            h->SetDisplayStyle(0);
        if (c.acceptorHidden)
            o->SetInvisible(false);
        if (c.acceptorStyle0)
            o->SetDisplayStyle(0);
        EXPECT_EQ(CountHBonds(new HBondMonitor(holder.get())), c.bonds);
    }
}

TEST(HBondMonitorTest, DistanceCriterionText)
{
    struct Case {
        const char* text;
        bool accepted;
        double hydrogen, heavy;
    };
    // The text is a distance, but the criteria are squares: "2.5" gives 6.25, and the heavy-atom
    // criterion follows as 1.65 times that, 10.3125. The untouched default is 10.25, so entering
    // "2.5" still changes the heavy limit. 100 is accepted and 100.5 is not; refused text leaves
    // both values as they were.
    for (const Case& c : {Case{"2.5", true, 6.25, 10.3125}, Case{"100", true, 10000, 16500},
                          Case{"0", false, 6.25, 10.25}, Case{"-1", false, 6.25, 10.25},
                          Case{"100.5", false, 6.25, 10.25}, Case{"abc", false, 6.25, 10.25},
                          Case{"nan", false, 6.25, 10.25}}) {
        auto holder = MakeHolder();
        auto* m = new HBondMonitor(holder.get());
        // The name is given in lower case here and in title case below, so lookup must ignore
        // case.
        EXPECT_EQ(m->SetPropertyFromString("distance criterion", c.text), c.accepted) << c.text;
        EXPECT_DOUBLE_EQ(m->GetDistanceCriterion(), c.hydrogen) << c.text;
        EXPECT_DOUBLE_EQ(m->GetHeavyAtomCriterion(), c.heavy) << c.text;
    }
    auto holder = MakeHolder();
    auto* m = new HBondMonitor(holder.get());
    // Reading gives the distance back with two decimals, not the stored square.
    EXPECT_EQ(m->GetPropertyAsString("Distance Criterion"), "2.50");
    EXPECT_EQ(m->GetPropertyAsString("Hydrogen Bonds"), "0");
    EXPECT_FALSE(m->SetPropertyFromString("Hydrogen Bonds", "3"));
    EXPECT_FALSE(m->SetPropertyFromString("", "3"));
    EXPECT_EQ(m->GetPropertyAsString(""), "");
}

TEST(HBondMonitorTest, StoredLimitThatIsNoPositiveNumberLoadsAsDefault)
{
    // NaN compares false with everything, so a plain "not above zero" test would miss it, and
    // infinity is positive, so it needs a check of its own.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), -4.0, 0.0,
                             std::numeric_limits<double>::infinity()}) {
        ChemDoc doc;
        auto* molecule = new Molecule(doc.GetTreeRoot());
        AddCarbonyl(molecule, 0);
        auto* m = new HBondMonitor(molecule);
        // The setter is used because the text property refuses such values.
        m->SetDistanceCriterion(bad);
        m->SetDisplayInternalHBonds(true);
        auto loaded = structuretest::LoadDocument(structuretest::SaveDocument(doc));
        ASSERT_NE(loaded, nullptr);
        auto* back = static_cast<HBondMonitor*>(
            WalkBelow(*static_cast<Object*>(loaded->GetTreeRoot()), [](Object* o) {
                return o->IsA(HBondMonitor::classType) ? WalkStep::Stop : WalkStep::Descend;
            }));
        ASSERT_NE(back, nullptr);
        EXPECT_DOUBLE_EQ(back->GetDistanceCriterion(), HBondMonitor::kDefaultHydrogenLimit);
        EXPECT_DOUBLE_EQ(back->GetHeavyAtomCriterion(), HBondMonitor::kDefaultHeavyLimit);
        // Only the limit falls back to its default; the monitor's kind and its internal flag must
        // survive the load.
        EXPECT_TRUE(back->IsTreeMonitor());
        EXPECT_TRUE(back->GetDisplayInternalHBonds());
    }
}

TEST(HBondMonitorTest, SelectionMonitorPairsItsAtomsOnlyWithTheInternalFlag)
{
    auto holder = MakeHolder();
    Atom3d* h = AddAtom(holder.get(), "H", Point3d(0, 0, 0));
    Atom3d* n = AddAtom(holder.get(), "N", Point3d(-1.0, 0, 0));
    h->MakeBond(n, Bond::Single);
    Atom3d* o = AddCarbonyl(holder.get(), 2.4);
    OrdCollection both;
    both.Add(n);
    both.Add(o);
    // The hydrogen is not selected, but it joins the items through its nitrogen. The bond then
    // lies between two items and is not drawn while the flag is off.
    auto* inside = new HBondMonitor(holder.get(), both, false);
    EXPECT_EQ(CountHBonds(inside), 0);
    inside->SetDisplayInternalHBonds(true);
    EXPECT_EQ(CountHBonds(inside), 1) << "the hydrogen of the selected nitrogen joins at the recalculation";
    OrdCollection one;
    one.Add(o);
    EXPECT_EQ(CountHBonds(new HBondMonitor(holder.get(), one, false)), 1) << "the hydrogen is another atom";
}

// A direct transcription of the drawing: every donor against every acceptor, then the other
// atoms against the items.
struct Line {
    // Donor first, then acceptor, matching End1 and End2 of the drawn line.
    Point3d from, to;
};

// Lines are compared by index, so the loop order here is part of the expected result: donors
// outside, acceptors inside, then the other atoms in tree order.
std::vector<Line> ScanAll(const HBondMonitor& m, Object* parent)
{
    std::vector<Atom*> donors, acceptors;
    for (int i = 1; i < m.GetNumItemsMonitoring(); ++i) {
        Object* item = m.GetItem(i);
        if (item == nullptr || !item->IsA(Atom::classType))
            continue;
        auto* atom = static_cast<Atom*>(item);
        // An item that is both donor and acceptor counts as a donor only, so two such items never
        // pair with each other.
        if (atom->IsHBondDonor())
            donors.push_back(atom);
        else if (atom->IsHBondAcceptor())
            acceptors.push_back(atom);
    }
    std::vector<Line> lines;
    if (m.GetDisplayInternalHBonds() || m.IsTreeMonitor()) {
        for (Atom* d : donors)
            for (Atom* a : acceptors)
                if (m.IsHBondingPair(a->GetXYZ(), d->GetXYZ(), a, d))
                    lines.push_back({d->GetXYZ(), a->GetXYZ()});
    }
    // A tree monitor has no second pass against atoms outside its items.
    if (m.IsTreeMonitor())
        return lines;
    const auto listed = [&](Atom* x) {
        return std::find(donors.begin(), donors.end(), x) != donors.end() ||
               std::find(acceptors.begin(), acceptors.end(), x) != acceptors.end();
    };
    ForEachBelowOfClass<Atom>(*parent, [&](Atom* x) {
        if (listed(x))
            return;
        // For atoms outside the items the order is reversed: one that is both is taken as an
        // acceptor and tried against the donors only.
        if (x->IsHBondAcceptor()) {
            for (Atom* d : donors)
                if (m.IsHBondingPair(x->GetXYZ(), d->GetXYZ(), x, d))
                    lines.push_back({d->GetXYZ(), x->GetXYZ()});
        } else if (x->IsHBondDonor()) {
            for (Atom* a : acceptors)
                if (m.IsHBondingPair(a->GetXYZ(), x->GetXYZ(), a, x))
                    lines.push_back({x->GetXYZ(), a->GetXYZ()});
        }
    });
    return lines;
}

void ExpectSameLines(const DisplayList3D& list, const std::vector<Line>& expected)
{
    // A wrong count ends this function before the loop could index past the expected lines; the
    // calling test goes on.
    ASSERT_EQ(list.GetNumDashedLines(), static_cast<int>(expected.size()));
    for (int i = 0; i < list.GetNumDashedLines(); ++i) {
        const DashedLinePrimitive& line = list.GetDashedLine(i);
        EXPECT_EQ(line.GetEnd1(), expected[static_cast<std::size_t>(i)].from) << i;
        EXPECT_EQ(line.GetEnd2(), expected[static_cast<std::size_t>(i)].to) << i;
        EXPECT_EQ(line.GetNumDashes(), 5);
        EXPECT_TRUE(line.GetStartBlank());
    }
}

TEST(HBondMonitorTest, GridSearchMatchesTheFullScanInEveryMode)
{
    enum class Mode { Tree, Selection, SelectionInternal, WideLimit };
    for (const Mode mode : {Mode::Tree, Mode::Selection, Mode::SelectionInternal, Mode::WideLimit}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            auto holder = MakeHolder();
            const contacttest::Cloud cloud = contacttest::MakeCloud(holder.get(), seed, 150, 14.0);
            HBondMonitor* m = mode == Mode::Tree || mode == Mode::WideLimit
                                  ? new HBondMonitor(holder.get())
                                  : new HBondMonitor(holder.get(), contacttest::Collection(cloud.selection),
                                                     mode == Mode::SelectionInternal);
            if (mode == Mode::WideLimit) {
                // The wide limit gives squares of 20.25 and 33.4125, so heavy donors reach about
                // 5.78 and the search must look further than with the defaults.
                ASSERT_TRUE(m->SetPropertyFromString("Distance Criterion", "4.5"));
            }
            DisplayList3D list;
            m->Display(list);
            // The scan follows the drawing because recalculation can add hydrogens to the item
            // list it reads.
            const std::vector<Line> expected = ScanAll(*m, holder.get());
            // Without this, two empty results would agree and prove nothing.
            EXPECT_GT(expected.size(), 0u);
            EXPECT_EQ(m->GetNumberOfHydrogenBonds(), static_cast<int>(expected.size()));
            ExpectSameLines(list, expected);

            // After every atom moved a little the monitor searches again.
            for (Atom3d* a : cloud.atoms)
                a->SetXYZ(a->GetXYZ() + Point3d(0.3, -0.2, 0.1) * (a->GetOID() % 3));
            // The shift was scaled by the identifier modulo 3, so atoms moved by zero, one or two
            // steps and distances changed. Pairs kept from the first drawing would no longer
            // match.
            DisplayList3D again;
            m->Display(again);
            ExpectSameLines(again, ScanAll(*m, holder.get()));
        }
    }
}

TEST(HBondMonitorTest, HiddenMonitorKeepsItsCount)
{
    auto holder = MakeHolder();
    Atom3d* h = AddAtom(holder.get(), "H", Point3d(0, 0, 0));
    h->MakeBond(AddAtom(holder.get(), "N", Point3d(-1.0, 0, 0)), Bond::Single);
    AddCarbonyl(holder.get(), 2.4);
    auto* m = new HBondMonitor(holder.get());
    // The bond is already there, but nothing is counted before the first drawing.
    EXPECT_EQ(m->GetNumberOfHydrogenBonds(), 0);
    EXPECT_EQ(CountHBonds(m), 1);
    m->SetInvisible(false);
    DisplayList3D list;
    m->Display(list);
    EXPECT_EQ(list.GetNumDashedLines(), 0);
    // The count stays from the last visible drawing instead of dropping to zero with the lines.
    EXPECT_EQ(m->GetNumberOfHydrogenBonds(), 1);
}

TEST(HBondMonitorTest, NewAtomJoinsATreeMonitorAndDeletedAtomLeaves)
{
    auto holder = MakeHolder();
    Atom3d* h = AddAtom(holder.get(), "H", Point3d(0, 0, 0));
    h->MakeBond(AddAtom(holder.get(), "N", Point3d(-1.0, 0, 0)), Bond::Single);
    auto* m = new HBondMonitor(holder.get());
    EXPECT_EQ(CountHBonds(m), 0);
    Atom3d* o = AddCarbonyl(holder.get(), 2.4);
    EXPECT_EQ(CountHBonds(m), 1);
    // Taken after a drawing, so the new oxygen and its carbon are both in. Destroying the oxygen
    // must remove one item at once, before the next drawing.
    const int items = m->GetNumItemsMonitoring();
    structuretest::DestroyNode(o);
    EXPECT_EQ(m->GetNumItemsMonitoring(), items - 1);
    EXPECT_EQ(CountHBonds(m), 0);
}

TEST(HBondMonitorTest, NewAtomThatBecomesAnAcceptorIsPaired)
{
    // An atom added to the molecule after the monitor, then given an acceptor's element.
    auto holder = MakeHolder();
    Atom3d* h = AddAtom(holder.get(), "H", Point3d(0, 0, 0));
    h->MakeBond(AddAtom(holder.get(), "N", Point3d(-1.0, 0, 0)), Bond::Single);
    auto* m = new HBondMonitor(holder.get());
    Atom3d* c = AddAtom(holder.get(), "C", Point3d(2.4, 0, 0));
    // The double bond is made while the atom is still carbon, so the element change alone turns it
    // into a carbonyl oxygen.
    c->MakeBond(AddAtom(holder.get(), "C", Point3d(3.6, 0, 0)), Bond::Double);
    EXPECT_EQ(CountHBonds(m), 0);
    // No atom moves or joins here, so the change of element by itself has to cause a new search.
    c->SetElement("O");
    EXPECT_EQ(CountHBonds(m), 1);
}

} // namespace
} // namespace Halcyne

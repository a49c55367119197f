// Valence monitor: expected against actual valence (four versus five bonds, bare and aromatic
// carbons, "nLP"), the flags' texts, what is drawn and what is only counted.
#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "datamodel/measure/StructureMonitor.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using StructureTest::AddAtom;
using StructureTest::MakeHolder;

// The outcome expected for one atom. It is a single value because an atom cannot have too many and
// too few bonds at once.
enum class Verdict { Neither, Over, Under };

struct ValenceCase {
    // Becomes the last part of the test's name through the generator at the end of the table, so
    // it must be unique and may hold only letters, digits and underscores.
    const char* name;
    const char* element;
    int bonds;
    Bond::BondType type;
    // When set, the centre gets the property "nLP", and one bond less is counted: nitrogen with
    // four single bonds passes as if it had three, and with three it is under-valent.
    bool lonePairMark;
    Verdict verdict;
};

class ValenceCaseTest : public ::testing::TestWithParam<ValenceCase> {};

// The centre atom gets `bonds` bonds of the type to hydrogens spread far apart; only the centre
// is watched (a selection monitor), so the hydrogens' own valence does not count.
TEST_P(ValenceCaseTest, CentreAtom)
{
    const ValenceCase& c = GetParam();
    auto holder = MakeHolder();
    Atom3d* centre = AddAtom(holder.get(), c.element, Point3d(0, 0, 0));
    // The hydrogens stand at x = 5, 10, 15 and so on, so no two atoms coincide. With zero bonds
    // the loop does not run and the centre stays bare.
    for (int i = 0; i < c.bonds; ++i)
        centre->MakeBond(AddAtom(holder.get(), "H", Point3d(5.0 * (i + 1), 0, 0)), c.type);
    if (c.lonePairMark)
        centre->SetProperty("nLP", int32_t{0}, 0);
    OrdCollection watched;
    watched.Add(centre);
    auto* m = new StructureMonitor(holder.get(), watched);
    DisplayList3D list;
    // The counts are read after a draw, as in the other tests here; a changed bond also shows in
    // them after the next draw.
    m->Display(list);
    EXPECT_EQ(m->GetNumOverValenceAtoms(), c.verdict == Verdict::Over ? 1 : 0);
    EXPECT_EQ(m->GetNumUnderValenceAtoms(), c.verdict == Verdict::Under ? 1 : 0);
    // A flagged atom is marked by three arcs, whether it is over or under.
    EXPECT_EQ(list.GetNumArcs(), c.verdict == Verdict::Neither ? 0 : 3);
}

// Three aromatic bonds are acceptable for carbon but too many for nitrogen, which is satisfied by
// two. This is why the aromatic rows come in both elements: a rule that ignored the element would
// fail one of them.
INSTANTIATE_TEST_SUITE_P(
    Table, ValenceCaseTest,
    ::testing::Values(ValenceCase{"FourBonds", "C", 4, Bond::Single, false, Verdict::Neither},
                    ValenceCase{"FiveBonds", "C", 5, Bond::Single, false, Verdict::Over},
                    ValenceCase{"BareCarbon", "C", 0, Bond::Single, false, Verdict::Under},
                    ValenceCase{"ThreeAromaticCarbon", "C", 3, Bond::Aromatic, false, Verdict::Neither},
                    ValenceCase{"ThreeAromaticNitrogen", "N", 3, Bond::Aromatic, false, Verdict::Over},
                    ValenceCase{"TwoAromaticNitrogen", "N", 2, Bond::Aromatic, false, Verdict::Neither},
                    ValenceCase{"LonePairMarkCountsOneLess", "N", 4, Bond::Single, true, Verdict::Neither},
                    ValenceCase{"LonePairMarkUnder", "N", 3, Bond::Single, true, Verdict::Under}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StructureMonitorTest, FlagTextsAndUndrawnUnderValence)
{
    auto holder = MakeHolder();
    Atom3d* bare = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    // Without a selection the monitor takes in the atoms below the holder, so the bare carbon is
    // counted although it was never handed over.
    auto* m = new StructureMonitor(holder.get());
    EXPECT_EQ(m->GetPropertyAsString("Show under-valence"), "true");
    EXPECT_EQ(m->GetPropertyAsString("show labels"), "false");
    struct Case {
        const char* value;
        bool on;
    };
    // "yes", "y" and "true" switch the flag on in any case. Other text is not refused: the setter
    // still returns true and the flag goes off, even for "1" and "on".
    for (const Case& c : {Case{"yes", true}, Case{"Y", true}, Case{"TRUE", true}, Case{"1", false}, Case{"", false},
                          Case{"on", false}}) {
        EXPECT_TRUE(m->SetPropertyFromString("Show labels", c.value));
        EXPECT_EQ(m->GetDisplayLabels(), c.on) << c.value;
    }
    // The counts are results and cannot be set by text, and an empty property name matches
    // nothing, so both calls report failure.
    EXPECT_FALSE(m->SetPropertyFromString("Over-valence Atoms", "3"));
    EXPECT_FALSE(m->SetPropertyFromString("", "3"));
    EXPECT_EQ(m->GetPropertyAsObjectProperty("Show labels").GetPropertyType(), ObjectProperty::Boolean);

    // Needed because the last text in the loop, "on", left the labels off.
    m->SetDisplayLabels(true);
    DisplayList3D labelled;
    m->Display(labelled);
    EXPECT_EQ(m->GetPropertyAsString("Under-valence Atoms"), "1");
    EXPECT_EQ(labelled.GetNumArcs(), 3);
    EXPECT_EQ(labelled.GetNumText3D(), 1);
    // A bare carbon draws in a small size: the rings keep at least 0.3.
    EXPECT_GE(Distance(labelled.GetArc(0).GetStart(), bare->GetXYZ()), 0.3 - 1e-6);

    m->SetDisplayUnderValence(false);
    DisplayList3D hidden;
    m->Display(hidden);
    EXPECT_EQ(hidden.GetNumArcs(), 0);
    EXPECT_EQ(m->GetNumUnderValenceAtoms(), 1) << "counted, not drawn";

    // Drawing is switched back on first, so that the missing arcs below can come only from the
    // atom's display style 0.
    m->SetDisplayUnderValence(true);
    bare->SetDisplayStyle(0);
    DisplayList3D style0;
    m->Display(style0);
    EXPECT_EQ(style0.GetNumArcs(), 0);
}

// The monitor watches the whole holder here, so the hydrogens are judged as well. Carbon with
// three single bonds is one short, while each hydrogen is satisfied by its one bond.
TEST(StructureMonitorTest, BondTypeChangeRecalculates)
{
    auto holder = MakeHolder();
    Atom3d* c = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Bond* bond = nullptr;
    for (int i = 0; i < 3; ++i) {
        Bond* b = c->MakeBond(AddAtom(holder.get(), "H", Point3d(3.0 * (i + 1), 0, 0)), Bond::Single);
        if (i == 0)
            bond = b;
    }
    auto* m = new StructureMonitor(holder.get());
    DisplayList3D list;
    m->Display(list);
    EXPECT_EQ(m->GetNumUnderValenceAtoms(), 1);
    // The carbon now has 2 + 1 + 1 = 4 and is satisfied, but the hydrogen on this bond has 2 where
    // 1 is allowed. The flag thus moves from the carbon to the hydrogen, which shows that both
    // ends are counted again.
    bond->SetType(Bond::Double);
    DisplayList3D again;
    m->Display(again);
    EXPECT_EQ(m->GetNumUnderValenceAtoms(), 0);
    EXPECT_EQ(m->GetNumOverValenceAtoms(), 1) << "the hydrogen on the double bond";
}

} // namespace
} // namespace Halcyne

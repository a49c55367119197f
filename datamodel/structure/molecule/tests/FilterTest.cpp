// Filter kinds.
#include "core/RegExpression.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/tests/AtomTestTree.h"
#include "datamodel/structure/molecule/FilterElement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Halcyne {
namespace {

using objtest::MakeLink;
using objtest::MoleculeTree;
using objtest::Placed;
using objtest::TestAtom;

TEST(Filters, ModesAndNull)
{
    MoleculeTree t;
    Object* link = MakeLink(t.r1);
    const FilterType atoms(Atom::classType);
    const FilterType notAtoms(Atom::classType, Filter::Exclude);
    EXPECT_TRUE(atoms(t.a));
    EXPECT_FALSE(atoms(link));
    EXPECT_FALSE(atoms(nullptr));
    EXPECT_TRUE(notAtoms(link));
    EXPECT_FALSE(notAtoms(t.a));
    // Exclude inverts the result, so the null that the including filter refuses is accepted here.
    EXPECT_TRUE(notAtoms(nullptr));
    EXPECT_TRUE(FilterType()(link));
    // The exact filter wants the object's own class, Atom3d, and refuses both of its bases, while
    // FilterType accepts derived objects as well.
    EXPECT_FALSE(FilterExactType(Geometric3d::classType)(t.a));
    EXPECT_FALSE(FilterExactType(Atom::classType)(t.a));
    EXPECT_TRUE(FilterExactType(Atom3d::classType)(t.a));
    EXPECT_TRUE(FilterType(Geometric3d::classType)(t.a));
}

TEST(Filters, LabelPrefixAndQuotedExact)
{
    Object top(nullptr);
    struct Case {
        const char* label;
        bool prefix;
        bool exact;
    };
    // Unquoted text matches as a prefix and quoted text as the whole label. Case matters, so "c"
    // fails both.
    const Case cases[] = {{"C", true, true}, {"CA", true, false}, {"C1'", true, false}, {"c", false, false}};
    const FilterLabel prefix("C");
    const FilterLabel exact("\"C\"");
    for (const Case& c : cases) {
        Object* o = MakeLink(&top, c.label);
        EXPECT_EQ(prefix(o), c.prefix) << c.label;
        EXPECT_EQ(exact(o), c.exact) << c.label;
    }
    // A lone quote stands for an empty label.
    EXPECT_TRUE(FilterLabel("\"")(MakeLink(&top, "")));
    // One matching entry of the list is enough, and each entry follows the quoting rule for
    // itself.
    EXPECT_TRUE(FilterLabel(std::vector<std::string>{"N", "\"CA\""})(MakeLink(&top, "CA")));
    EXPECT_TRUE(FilterLabel()(MakeLink(&top, "anything")));
}

TEST(Filters, IdentifiersAndProperties)
{
    MoleculeTree t;
    t.a->SetID(10);
    t.b->SetID(20);
    t.a->SetLabel("ALA");
    EXPECT_TRUE(FilterId(10)(t.a));
    // Text is read as a number up to the first character that does not fit, so "20x" matches 20.
    EXPECT_TRUE(FilterId(std::vector<std::string>{"5", "20x"})(t.b));
    // The identifier is right, but the label "ALA" fails the inner filter, and both have to
    // accept.
    EXPECT_FALSE(FilterId(FilterLabel("X"), 10)(t.a));
    EXPECT_TRUE(FilterId()(t.c));

    // The name is compared without regard to case but as a whole, so "ala" matches "ALA" and "al"
    // does not.
    EXPECT_TRUE(FilterProperty("Name", "ala")(t.a));
    EXPECT_FALSE(FilterProperty("Name", "al")(t.a));
    EXPECT_TRUE(FilterProperty()(t.c));
    // Even a filter without a property refuses null.
    EXPECT_FALSE(FilterProperty()(nullptr));
    EXPECT_TRUE(FilterProperty("Name", RegExpression("A.*", true))(t.a));
}

TEST(Filters, RadiusBoundIsInclusive)
{
    Object top(nullptr);
    OrdCollection centres;
    centres.Add(new TestAtom(&top, "O", ElementOxygen, Point3d(0, 0, 0)));
    // Neither the link nor the null has a position, so they add no centre and must not upset the
    // filter.
    centres.Add(MakeLink(&top));
    centres.Add(nullptr);
    const FilterRadius within(centres, 2.0);
    // This atom is exactly 2.0 from the centre and still counts; 2.0001 does not.
    EXPECT_TRUE(within(new TestAtom(&top, "in", ElementCarbon, Point3d(2.0, 0, 0))));
    EXPECT_TRUE(within(new TestAtom(&top, "in", ElementCarbon, Point3d(0, -2.0, 0))));
    EXPECT_FALSE(within(new TestAtom(&top, "out", ElementCarbon, Point3d(2.0001, 0, 0))));
    EXPECT_FALSE(within(MakeLink(&top)));
    EXPECT_FALSE(within(nullptr));
    const std::unique_ptr<Filter> copy = within.Copy();
    // The distance is sqrt(3), about 1.73, so the copy has kept both the centre and the radius.
    EXPECT_TRUE((*copy)(new TestAtom(&top, "in", ElementCarbon, Point3d(1, 1, 1))));
    // Without centres no radius is large enough.
    EXPECT_FALSE(FilterRadius(OrdCollection(), 5.0)(centres[0]));
}

TEST(Filters, RadiusGridAgreesWithTheScan)
{
    // Centres spread over a box; points tested against the plain distance rule.
    Object top(nullptr);
    OrdCollection centres;
    std::vector<Point3d> points;
    // A fixed start value makes the generator repeat the same sequence of numbers, so a failure
    // can be reproduced.
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The unsigned product wraps by definition. The result runs from -50 to 49.99 in steps of
        // 0.01.
        return double((seed >> 8) % 10000) / 100.0 - 50.0;
    };
    for (int i = 0; i < 300; ++i) {
        const Point3d p(next(), next(), next());
        points.push_back(p);
        centres.Add(new Placed(&top, {}, p));
    }
    // A centre far away stretches the grid.
    centres.Add(new Placed(&top, {}, Point3d(1e30, 0, 0)));
    // The plain scan below reads points instead of centres, so both must hold the same positions,
    // the far one included.
    points.emplace_back(1e30, 0, 0);
    for (double radius : {0.0, 0.5, 3.0, 40.0}) {
        const FilterRadius filter(centres, radius);
        for (int i = 0; i < 2000; ++i) {
            // The first 300 probes sit on the centres themselves. Without them radius 0 would
            // hardly ever accept anything, and the comparison would say little.
            const Point3d q = i < 300 ? points[std::size_t(i)] : Point3d(next(), next(), next());
            bool expected = false;
            for (const Point3d& c : points)
                expected = expected || c.Distance(q) <= radius;
            // The probe has no parent and is gone after each pass, so it never joins the tree that
            // holds the centres.
            Placed probe(nullptr, {}, q);
            ASSERT_EQ(filter(&probe), expected) << radius << " " << i;
        }
    }
    const FilterRadius infinite(centres, INFINITY);
    Placed probe(nullptr, {}, Point3d(5, 5, 5));
    EXPECT_TRUE(infinite(&probe));
    // No distance compares as within NaN, and none is below zero, so both filters refuse.
    EXPECT_FALSE(FilterRadius(centres, NAN)(&probe));
    EXPECT_FALSE(FilterRadius(centres, -1)(&probe));
}

TEST(Filters, SelectionAndVisibilityTopOnly)
{
    MoleculeTree t;
    t.r1->Select(true);
    const FilterSelection top(true);
    // The atom is selected along with r1, but it has a selected parent, so the filter leaves it to
    // r1. The opposite mode accepts it.
    EXPECT_FALSE(top(t.a));
    EXPECT_TRUE(top(t.r1));
    EXPECT_TRUE(FilterSelection(false)(t.a));
    Placed orphan(nullptr);
    orphan.Select(false);
    // An object without a parent is refused although it is selected.
    EXPECT_FALSE(top(&orphan));
    EXPECT_TRUE(FilterSelection(false)(&orphan));

    t.r2->SetInvisible(false);
    // With r2 hidden, t.c is a visible object under a hidden parent and so the topmost one of its
    // branch. Its counterpart t.a has a visible parent and is refused.
    EXPECT_TRUE(FilterVisible(true)(t.c));
    EXPECT_FALSE(FilterVisible(true)(t.a));
    // The residue is not an atom, so the inner filter refuses it.
    EXPECT_FALSE(FilterVisible(FilterType(Atom::classType), false)(t.r1));
}

TEST(Filters, ChildrenElementAndExpressions)
{
    MoleculeTree t;
    Placed* empty = new Placed(t.m, "E");
    Placed* links = new Placed(t.m, "L");
    MakeLink(links);
    const FilterChildren withAtoms{FilterType(Atom::classType)};
    EXPECT_TRUE(withAtoms(t.r1));
    EXPECT_FALSE(withAtoms(empty));
    // Having a child is not enough, as it must pass the inner filter; the link does so only when
    // no filter is given.
    EXPECT_FALSE(withAtoms(links));
    EXPECT_TRUE(FilterChildren()(links));

    TestAtom* n = new TestAtom(t.r2, "N", ElementNitrogen);
    const ElementType both[] = {ElementNitrogen, ElementOxygen};
    EXPECT_TRUE(FilterElement(both, 2)(n));
    EXPECT_FALSE(FilterElement(both, 2)(t.c));
    // With no elements listed, an atom of whatever element passes, but a residue still does not.
    EXPECT_TRUE(FilterElement()(t.c));
    EXPECT_FALSE(FilterElement()(t.r2));

    // Or does not ask the right operand when the left accepts: an exploding right side shows it.
    struct Explodes : Filter {
        std::unique_ptr<Filter> Copy() const override { return std::make_unique<Explodes>(*this); }
        bool DoTest(const Object*) const override
        {
            // This records a failure without ending the test, so the checks after it still run.
            ADD_FAILURE() << "right operand asked";
            return false;
        }
    };
    EXPECT_TRUE(FilterExpression(FilterType(Atom::classType), FilterExpression::Or, Explodes())(t.a));
    // The label of t.a does not start with "Z", so And is already decided by its left side.
    EXPECT_FALSE(FilterExpression(FilterLabel("Z"), FilterExpression::And, Explodes())(t.a));
    // Both sides would accept, yet an operator value that is neither And nor Or makes the
    // expression refuse.
    EXPECT_FALSE(FilterExpression(FilterType(), FilterExpression::Operator(7), FilterType())(t.a));
}

} // namespace
} // namespace Halcyne

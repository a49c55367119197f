// Tether: which selections tie, marks and lines, "Show lines" texts and losing points.
#include "core/DisplayList3D.h"
#include "datamodel/measure/TupleMonitor.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using StructureTest::AddAtom;
using StructureTest::MakeHolder;

// Builds a selection in the order given. That order matters, because the tether draws its lines
// from the first point.
OrdCollection Points(std::initializer_list<Object*> objects)
{
    OrdCollection c;
    for (Object* o : objects)
        c.Add(o);
    return c;
}

// Three atoms at x = 0, 1 and 2, each in a molecule of its own, since atoms of one molecule cannot
// be tied. The extra atom goes to the parent of the first and so shares its molecule.
struct ThreeMolecules {
    std::unique_ptr<Object> holder = MakeHolder();
    Atom3d* atoms[3];
    Atom3d* sameMolecule;
    ThreeMolecules()
    {
        for (int i = 0; i < 3; ++i)
            atoms[i] = AddAtom(new Molecule(holder.get()), "C", Point3d(i, 0, 0));
        sameMolecule = AddAtom(atoms[0]->GetParent(), "C", Point3d(0, 1, 0));
    }
};

TEST(TupleMonitorTest, OnlyPointsOfDifferentMoleculesTie)
{
    ThreeMolecules m;
    EXPECT_TRUE(TupleMonitor::CanCreate(Points({m.atoms[0], m.atoms[1]})));
    // There are two points here as well, but both belong to the first molecule, so the number of
    // atoms is not enough to allow a tether.
    EXPECT_FALSE(TupleMonitor::CanCreate(Points({m.atoms[0], m.sameMolecule})));
    EXPECT_FALSE(TupleMonitor::CanCreate(Points({m.atoms[0]})));
    // Other monitors are no points of a tether.
    auto* other = new TupleMonitor(m.holder.get(), Points({m.atoms[1], m.atoms[2]}));
    // Three objects are handed over, but the tether in the middle is skipped, which leaves two
    // items. The constructor thus filters its selection itself.
    auto* tether = new TupleMonitor(m.holder.get(), Points({m.atoms[0], other, m.atoms[1]}));
    EXPECT_EQ(tether->GetNumItemsMonitoring(), 2);
}

TEST(TupleMonitorTest, MarksAndLinesFromTheFirstPoint)
{
    ThreeMolecules m;
    auto* tether = new TupleMonitor(m.holder.get(), Points({m.atoms[0], m.atoms[1], m.atoms[2]}));
    // The number set here is the text drawn at the points, checked below as "1".
    tether->SetID(1);
    EXPECT_EQ(tether->GetCommonName(), "Tether");
    EXPECT_TRUE(tether->SetPropertyFromString("Show lines", "yes"));
    DisplayList3D list;
    tether->Display(list);
    ASSERT_EQ(list.GetNumText3D(), 3);
    EXPECT_EQ(std::string(list.GetText3D(0).GetText()), "1");
    // Three points give two lines, and both start at x = 0, the first point. Lines drawn from
    // point to point would have the second start at x = 1.
    ASSERT_EQ(list.GetNumLines(), 2);
    EXPECT_EQ(list.GetLine(0).GetEnd1().GetX(), 0.0);
    EXPECT_EQ(list.GetLine(1).GetEnd1().GetX(), 0.0);
    // A hidden first point: no line at all, and no mark on it.
    m.atoms[0]->SetInvisible(false);
    // SetInvisible(false) hides the atom, whatever the argument suggests. Both lines start there
    // and vanish with it, while the other two points keep their marks.
    DisplayList3D hidden;
    tether->Display(hidden);
    EXPECT_EQ(hidden.GetNumLines(), 0);
    EXPECT_EQ(hidden.GetNumText3D(), 2);
}

TEST(TupleMonitorTest, ShowLinesTexts)
{
    ThreeMolecules m;
    auto* tether = new TupleMonitor(m.holder.get(), Points({m.atoms[0], m.atoms[1]}));
    struct Case {
        const char* text;
        bool on;
    };
    // Text that does not mean yes is accepted and switches the lines off. The value reads back as
    // "True" or "False" with a capital, whereas the valence monitor gives "true" and "false".
    const Case cases[] = {{"y", true}, {"Yes", true}, {"TRUE", true}, {"1", false}, {"no", false}, {"", false}};
    for (const Case& c : cases) {
        EXPECT_TRUE(tether->SetPropertyFromString("show lines", c.text));
        EXPECT_EQ(tether->GetDisplayLines(), c.on) << c.text;
        EXPECT_EQ(tether->GetPropertyAsString("Show lines"), c.on ? "True" : "False");
    }
}

TEST(TupleMonitorTest, LosingAPointOfTwoDeletesTheTetherButOfThreeKeepsIt)
{
    ThreeMolecules m;
    auto* three = new TupleMonitor(m.holder.get(), Points({m.atoms[0], m.atoms[1], m.atoms[2]}));
    // The ids are taken before the atom is destroyed. The smaller tether goes with it, so its
    // pointer must not be used afterwards, and the lookup by id is how its end can be seen.
    const uint32_t threeId = three->GetOID();
    auto* two = new TupleMonitor(m.holder.get(), Points({m.atoms[1], m.atoms[2]}));
    const uint32_t twoId = two->GetOID();
    structuretest::DestroyNode(m.atoms[2]);
    EXPECT_EQ(Object::GetObject(twoId), nullptr);
    // Asserted, because the next line uses the pointer, which is valid only if the tether of three
    // has survived with its remaining two points.
    ASSERT_EQ(Object::GetObject(threeId), three);
    EXPECT_EQ(three->GetNumItemsMonitoring(), 2);
}

} // namespace
} // namespace Halcyne

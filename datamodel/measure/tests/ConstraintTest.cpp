// Constraints and restraints: defaults, the text properties, labels, atom markers, the ordered
// pairs, the private monitors, copies on their own, and every order of deleting atoms,
// molecule and restraint.
#include "datamodel/measure/Constraint.h"
#include "datamodel/measure/DihedralRestraint.h"
#include "datamodel/measure/DistanceRestraint.h"
#include "datamodel/measure/HarmonicAtomRestraint.h"

#include "core/DisplayList3D.h"
#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/DihedralMonitor.h"
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/RuntimeMap.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/measure/tests/GeometricMonitorTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace Halcyne {
namespace {

using geomtest::ExpectPointNear;
using structuretest::DestroyNode;
using StructureTest::AddAtom;

// Builds an object through the runtime class table and hands its ownership to the returned
// pointer. The result is null when the object is not a T, so a caller checks it before use.
template <class T>
std::unique_ptr<T> MakeByName(const char* name)
{
    std::unique_ptr<CObject> made = RuntimeMap::CreateObject(name);
    return std::unique_ptr<T>(dynamic_cast<T*>(made.release()));
}

// Keeps the order in which the objects are listed. The tests lean on that order when they compare
// single entries, such as the first atom held by a constraint.
OrdCollection Collect(std::initializer_list<Object*> objects)
{
    OrdCollection c;
    for (Object* o : objects)
        c.Add(o);
    return c;
}

// Four carbons whose dihedral about the middle bond is the given angle.
std::vector<Atom3d*> DihedralChain(Object* parent, double degrees)
{
    // The middle bond runs along z from (0, 0, 0) to (0, 0, 1.5), and the first atom stands at
    // angle zero around it, on +x. Placing the last atom at this angle in the same plane sense
    // makes the dihedral equal to it: 60 degrees gives (0.5, 0.866, 1.5), and -30 gives a negative
    // dihedral.
    const double a = degrees * M_PI / 180;
    std::vector<Atom3d*> atoms = {AddAtom(parent, "C", Point3d(1, 0, 0)), AddAtom(parent, "C", Point3d(0, 0, 0)),
                                  AddAtom(parent, "C", Point3d(0, 0, 1.5)),
                                  AddAtom(parent, "C", Point3d(std::cos(a), std::sin(a), 1.5))};
    // Three bonds join four atoms. The loop stops at 2 because it also reads index i + 1.
    for (int i = 0; i < 3; ++i)
        atoms[static_cast<std::size_t>(i)]->MakeBond(atoms[static_cast<std::size_t>(i) + 1], Bond::Single);
    return atoms;
}

TEST(ConstraintTest, FreshObjectsOfEveryKind)
{
    struct Case {
        const char* name;
        Color colour;
    };
    // The two constraint kinds share one blue, the four restraint kinds another. A new kind needs
    // a row here with the colour of its family.
    const Case cases[] = {{"Constraint", Color(0, 0, 255, 0)},         {"FixedAtomConstraint", Color(0, 0, 255, 0)},
                          {"Restraint", Color(0, 200, 255, 0)},        {"DistanceRestraint", Color(0, 200, 255, 0)},
                          {"DihedralRestraint", Color(0, 200, 255, 0)}, {"HarmonicAtomRestraint", Color(0, 200, 255, 0)}};
    for (const Case& c : cases) {
        const auto made = MakeByName<Constraint>(c.name);
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_TRUE(made->CheckEnabled()) << c.name;
        EXPECT_EQ(made->GetDisplayStyle(), 1) << c.name;
        EXPECT_EQ(made->GetColor().GetRGB(), c.colour.GetRGB()) << c.name;
        EXPECT_EQ(made->GetDefaultColor().GetRGB(), c.colour.GetRGB()) << c.name;
        // An object made by name has no atoms yet, so drawing it must add nothing to the list,
        // although it is enabled and has a display style.
        DisplayList3D list;
        made->Display(list);
        EXPECT_TRUE(list.IsEmpty()) << c.name;
    }
    const auto distance = MakeByName<DistanceRestraint>("DistanceRestraint");
    // The variables are reused on purpose: they start at 0 where 1.0 is expected, and hold 1.0
    // when the thresholds are expected to be 0.0. An accessor that left its arguments alone would
    // therefore fail both times.
    double a = 0, b = 0;
    distance->GetForceConstants(a, b);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 1.0);
    EXPECT_EQ(distance->GetForceMaximum(), 2.0);
    distance->GetThreshold(a, b);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    // Without atoms the measure is a plain zero, and the same holds for the dihedral below.
    EXPECT_EQ(distance->CalculateDistance(), 0.0);
    const auto dihedral = MakeByName<DihedralRestraint>("DihedralRestraint");
    EXPECT_EQ(dihedral->GetForceConstant(), 1.0);
    EXPECT_EQ(dihedral->GetPeriodicity(), 0);
    EXPECT_EQ(dihedral->CalculateDihedralAngle(), 0.0);
    const auto harmonic = MakeByName<HarmonicAtomRestraint>("HarmonicAtomRestraint");
    EXPECT_EQ(harmonic->GetPropertyAsString("Use Mass Weighting"), "true");
    EXPECT_EQ(harmonic->GetForceConstant(), 1.0);
}

TEST(ConstraintTest, TextProperties)
{
    auto holder = StructureTest::MakeHolder();
    // Atoms 0 and 3 of this chain are about 1.80 apart, the root of 0.25 + 0.75 + 2.25. That is
    // where the distance thresholds start before the table changes them.
    auto chain = DihedralChain(holder.get(), 60);
    auto* fixed = new FixedAtomConstraint(holder.get(), Collect({chain[0]}));
    auto* harmonic = new HarmonicAtomRestraint(holder.get(), Collect({chain[0]}));
    auto* distance = new DistanceRestraint(holder.get(), Collect({chain[0]}), Collect({chain[3]}));
    auto* dihedral = new DihedralRestraint(holder.get(), *chain[0], *chain[1], *chain[2], *chain[3]);
    struct Case {
        Constraint* object;
        const char* name;
        const char* value;
        bool accepted;
        const char* reads;
    };
    // The rows run in order on the same four objects, so each expected reading depends on the rows
    // before it. A refused text must leave the earlier value, which is why its row repeats the
    // last accepted one. For the thresholds, "5" as maximum gives about (1.80, 5), then "6" as
    // minimum gives the pair (5, 6), so the minimum reads 5 and the maximum 6. The force constants
    // go from (1, 1) to (1, 3) in the same way. Reading "force maximum" in lower case still finds
    // the property, and a reference angle of 500 is kept without wrapping.
    const Case cases[] = {
        {fixed, "Enabled", "no", true, "false"},
        {fixed, "Enabled", "yes", true, "true"},
        {fixed, "Enabled", "maybe", false, "true"},
        {harmonic, "Use Mass Weighting", "off", true, "false"},
        {harmonic, "Use Mass Weighting", "on", true, "true"},
        {harmonic, "Force Constant", "10", true, "10.000000"},
        {harmonic, "Force Constant", "nan", false, "10.000000"},
        {distance, "Force Maximum", "2.5", true, "2.500000"},
        {distance, "force maximum", "x", false, "2.500000"},
        {distance, "Force Maximum", "inf", false, "2.500000"},
        {distance, "Force Maximum", "1e999", false, "2.500000"},
        {distance, "Threshold Maximum", "5", true, "5.000000"},
        {distance, "Threshold Minimum", "6", true, "5.000000"},
        {distance, "Threshold Maximum", "", false, "6.000000"},
        {distance, "Force Constant Minimum", "3", true, "1.000000"},
        {dihedral, "Periodicity", "3", true, "3"},
        {dihedral, "Periodicity", "2.5", false, "3"},
        {dihedral, "Periodicity", "three", false, "3"},
        {dihedral, "Reference Angle", "180", true, "180.000000"},
        {dihedral, "Reference Angle", "500", true, "500.000000"},
        {dihedral, "Reference Angle", "-nan", false, "500.000000"},
    };
    for (const Case& c : cases) {
        // The return value and the stored value are checked apart, because a setter could report a
        // refusal and still have changed the object.
        EXPECT_EQ(c.object->SetPropertyFromString(c.name, c.value), c.accepted) << c.name << " " << c.value;
        EXPECT_EQ(c.object->GetPropertyAsString(c.name), c.reads) << c.name << " " << c.value;
    }
    // Setting the minimum above the maximum swaps them.
    double low = 0, high = 0;
    // The table saw only one end of each pair at a time. Reading both ends together shows that the
    // swap lost neither number.
    distance->GetThreshold(low, high);
    EXPECT_EQ(low, 5.0);
    EXPECT_EQ(high, 6.0);
    distance->GetForceConstants(low, high);
    EXPECT_EQ(low, 1.0);
    EXPECT_EQ(high, 3.0);
    // The numeric setter puts its two values in order as well, not just the text properties.
    distance->SetThreshold(5, 2);
    distance->GetThreshold(low, high);
    EXPECT_EQ(low, 2.0);
    EXPECT_EQ(high, 5.0);
}

TEST(ConstraintTest, LabelsCarryTheKindAsPrefix)
{
    auto holder = StructureTest::MakeHolder();
    auto chain = DihedralChain(holder.get(), 60);
    const auto plain = MakeByName<Constraint>("Constraint");
    auto* fixed = new FixedAtomConstraint(holder.get(), Collect({chain[0]}));
    auto* harmonic = new HarmonicAtomRestraint(holder.get(), Collect({chain[0]}));
    auto* distance = new DistanceRestraint(holder.get(), Collect({chain[0]}), Collect({chain[3]}));
    auto* dihedral = new DihedralRestraint(holder.get(), *chain[0], *chain[1], *chain[2], *chain[3]);
    struct Case {
        Object* object;
        const char* label;
        const char* shown;
    };
    // The plain constraint shows its label bare, while each of the other kinds here puts its own
    // word in front. The percent signs must come back untouched, which they would not if the label
    // were used as a printf format. Three rows label the same fixed constraint in turn, so a
    // prefix that piled up would show as "Fixed:Fixed:".
    const Case cases[] = {{plain.get(), "A", "A"},          {fixed, "A", "Fixed:A"},
                          {fixed, "", "Fixed:"},            {fixed, "%n%s", "Fixed:%n%s"},
                          {harmonic, "B", "Harmonic:B"},     {distance, "d", "Distance:d"},
                          {dihedral, "%s%s%s", "Dihedral:%s%s%s"}};
    for (const Case& c : cases) {
        c.object->SetLabel(c.label);
        EXPECT_EQ(c.object->GetLabel(), c.shown);
    }
}

TEST(ConstraintTest, AtomMarkersAndCentroid)
{
    auto holder = StructureTest::MakeHolder();
    // Four atoms, of which just this one may get markers: the others are hidden, drawn in style 0
    // or deactivated, each a separate reason to be skipped.
    Atom3d* big = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* hidden = AddAtom(holder.get(), "C", Point3d(5, 0, 0));
    Atom3d* styleless = AddAtom(holder.get(), "C", Point3d(6, 0, 0));
    Atom3d* inactive = AddAtom(holder.get(), "C", Point3d(7, 0, 0));
    // The argument does not switch the effect off: after this call the atom is treated as hidden,
    // as the arc count below requires.
    hidden->SetInvisible(false);
    styleless->SetDisplayStyle(0);
    inactive->Deactivate();
    // The last entry is the holder itself, which is not an atom and must be passed over.
    const OrdCollection atoms = Collect({big, hidden, styleless, inactive, big->GetParent()});
    DisplayList3D list;
    Constraint::DisplayAtomMarkers(atoms, 77, Color::Red(), list);
    // One visible atom gives three arcs. Any skipped object that slipped through would raise the
    // count.
    ASSERT_EQ(list.GetNumArcs(), 3);
    const double s = big->GetDisplaySize();
    // The marker circles lie 0.2 outside the drawn atom but never get smaller than 0.3: a display
    // size of 0.05 gives 0.3, and one of 0.4 gives 0.6.
    const double r = std::max(s + 0.2, 0.3);
    // With the atom at the origin, the start of an arc is the radius along one axis. Arc 0 starts
    // on +x and has y as its normal, so it lies in the xz plane.
    ExpectPointNear(list.GetArc(0).GetStart(), Point3d(r, 0, 0));
    ExpectPointNear(list.GetArc(2).GetStart(), Point3d(0, r, 0));
    ExpectPointNear(list.GetArc(0).GetNormal(), Point3d::jVector);
    EXPECT_EQ(list.GetArc(1).GetID(), 77u);

    struct Case {
        OrdCollection objects;
        Point3d centre;
    };
    // An empty set yields the origin instead of dividing by zero. Hidden and style 0 atoms still
    // count, unlike for the markers. In the last row the holder is left out of the sum and of the
    // divisor: (5 + 6) / 2 is 5.5, where dividing by three would give 3.67.
    const Case centroids[] = {{Collect({}), Point3d::origin},
                              {Collect({hidden}), Point3d(5, 0, 0)},
                              {Collect({hidden, styleless, holder.get()}), Point3d(5.5, 0, 0)}};
    for (const Case& c : centroids)
        ExpectPointNear(Constraint::CalculateAtomCentroid(c.objects), c.centre);
}

TEST(ConstraintTest, FixedAtomSetDropsDeletedAtomsAndEndsWithTheLast)
{
    auto holder = StructureTest::MakeHolder();
    auto atoms = StructureTest::AddChain(holder.get(), 3);
    // The input mixes in a bond and names the first atom twice. The constraint keeps only atoms,
    // each once, in the order of their first appearance, which leaves two.
    auto* fixed = new FixedAtomConstraint(holder.get(), Collect({atoms[0], atoms[0]->GetBond(0), atoms[1], atoms[0]}));
    auto* harmonic = new HarmonicAtomRestraint(holder.get(), Collect({atoms[1], atoms[0]}));
    OrdCollection held;
    fixed->GetAtoms(held);
    ASSERT_EQ(held.GetSize(), 2);
    EXPECT_EQ(held[0], atoms[0]);
    EXPECT_EQ(held[1], atoms[1]);
    DisplayList3D list;
    fixed->Display(list);
    // Two atoms with three marker arcs each.
    EXPECT_EQ(list.GetNumArcs(), 6);
    fixed->Disable();
    DisplayList3D disabled;
    fixed->Display(disabled);
    // Disabling does not hide the markers: the same six arcs are drawn.
    EXPECT_EQ(disabled.GetNumArcs(), 6);

    DestroyNode(atoms[0]);
    // Both sets still hold the second atom, so both objects live on after losing the first.
    ASSERT_EQ(holder->GetNumChildren(Constraint::classType), 2);
    // The collection still lists the atom that was just destroyed, so it is emptied before it is
    // filled again.
    held.RemoveAll();
    harmonic->GetAtoms(held);
    EXPECT_EQ(held.GetSize(), 1);
    DestroyNode(atoms[1]);
    // Once the last atom of a set is gone, the constraint removes itself from the tree without any
    // call from the test.
    EXPECT_EQ(holder->GetNumChildren(Constraint::classType), 0);
}

// Every kind ends without a leak or a second deletion whatever goes first.
TEST(ConstraintTest, DeletionInAnyOrder)
{
    enum class First { Atom, Molecule, Restraint, OtherAtom };
    // The sets overlap so that one deletion reaches several objects. Atom 2 belongs to all four,
    // atom 3 to all but the harmonic restraint, and the oxygen at index 4 to none.
    const auto build = [](Molecule* molecule, std::vector<Atom3d*>& atoms) {
        atoms = DihedralChain(molecule, 60);
        atoms.push_back(AddAtom(molecule, "O", Point3d(9, 9, 9)));
        new DistanceRestraint(molecule, Collect({atoms[0], atoms[1]}), Collect({atoms[2], atoms[3]}));
        new DihedralRestraint(molecule, *atoms[0], *atoms[1], *atoms[2], *atoms[3]);
        new HarmonicAtomRestraint(molecule, Collect({atoms[2]}));
        new FixedAtomConstraint(molecule, Collect({atoms[3], atoms[2]}));
    };
    for (const First first : {First::Atom, First::Molecule, First::Restraint, First::OtherAtom}) {
        // Child order decides whether the restraints or the atoms are torn down first with their
        // molecule, so each of the four cases runs with both orders, eight runs in all.
        for (const bool restraintsFirst : {false, true}) {
            auto holder = StructureTest::MakeHolder();
            auto* molecule = new Molecule(holder.get());
            std::vector<Atom3d*> atoms;
            if (restraintsFirst) {
                // Restraints ahead of their atoms among the children.
                auto* spare = new Molecule(holder.get());
                build(spare, atoms);
                // Moving a child takes it out of this list, so the walk goes from the back, where
                // the indices still to come stay valid. Inserting each one at position 0 also
                // keeps the restraints in their original order.
                for (int i = spare->GetNumChildren() - 1; i >= 0; --i) {
                    Object* child = spare->GetChild(i);
                    if (child->IsA(Constraint::classType))
                        child->SetParentAt(molecule, 0);
                }
                // The atoms follow after the restraints have been placed at the front, and they
                // must leave the spare molecule before it is destroyed, or they would go with it.
                for (Atom3d* atom : atoms)
                    atom->SetParent(molecule);
                DestroyNode(spare);
            } else {
                build(molecule, atoms);
            }
            // Makes sure that the moves lost no restraint before the deletions are judged.
            ASSERT_EQ(molecule->GetNumChildren(Constraint::classType), 4);
            switch (first) {
            case First::Atom:
                // Atom 2 is the only atom of the harmonic restraint and one of the dihedral's
                // four. The distance restraint ends too, although atom 3 remains in its second
                // set. The fixed constraint goes on with atom 3 until that is destroyed as well.
                DestroyNode(atoms[2]);
                EXPECT_EQ(molecule->GetNumChildren(Constraint::classType), 1) << "the fixed constraint keeps one";
                DestroyNode(atoms[3]);
                EXPECT_EQ(molecule->GetNumChildren(Constraint::classType), 0);
                break;
            case First::Molecule:
                DestroyNode(molecule);
                // Goes on with the next run of the inner loop and so skips the deletion after the
                // switch, which would destroy the molecule a second time.
                continue;
            case First::Restraint:
                while (molecule->GetNumChildren(Constraint::classType) > 0) {
                    // Destroying a child shifts the ones behind it, so the search breaks off after
                    // each deletion and starts again from the front.
                    for (int i = 0; i < molecule->GetNumChildren(); ++i) {
                        if (molecule->GetChild(i)->IsA(Constraint::classType)) {
                            DestroyNode(molecule->GetChild(i));
                            break;
                        }
                    }
                }
                // An atom that had been watched is deleted after its watchers, which shows that it
                // no longer reaches for them.
                DestroyNode(atoms[0]);
                break;
            case First::OtherAtom:
                // This atom is in no set, so its deletion must leave all four objects standing.
                DestroyNode(atoms[4]);
                EXPECT_EQ(molecule->GetNumChildren(Constraint::classType), 4);
                break;
            }
            DestroyNode(molecule);
        }
    }
}

TEST(ConstraintTest, DistanceRestraintMeasuresBetweenCentroids)
{
    // The pairs are centred on (0, 0, 0) and (3, 0, 0), which are 3.0 apart, while any single atom
    // of one pair is about 3.32 from any of the other. A result of 3.0 can therefore only come
    // from the centroids.
    auto holder = StructureTest::MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 1, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(0, -1, 0));
    Atom3d* c = AddAtom(holder.get(), "C", Point3d(3, 0, 1));
    Atom3d* d = AddAtom(holder.get(), "C", Point3d(3, 0, -1));
    auto* restraint = new DistanceRestraint(holder.get(), Collect({a, b, holder.get()}), Collect({c, d}));
    double low = 0, high = 0;
    // Both thresholds start at the distance measured on construction, so a new restraint begins at
    // its present length.
    restraint->GetThreshold(low, high);
    EXPECT_NEAR(low, 3.0, 1e-6);
    EXPECT_NEAR(high, 3.0, 1e-6);
    EXPECT_NEAR(restraint->CalculateDistance(), 3.0, 1e-6);
    OrdCollection atoms;
    restraint->GetAtoms(atoms);
    // The holder passed in the first set is not counted. The first set is listed before the
    // second, so index 2 is the first atom of the second set.
    ASSERT_EQ(atoms.GetSize(), 4);
    EXPECT_EQ(atoms[2], c);
    EXPECT_EQ(restraint->GetDistanceMonitor()->GetItem(0), restraint->GetCentroidMonitorOne());
    // The centroid monitor that the distance monitor measures has no parent, so it does not appear
    // among the children of any object in the tree.
    EXPECT_EQ(restraint->GetCentroidMonitorOne()->GetParent(), nullptr);

    restraint->Select(false);
    DisplayList3D list;
    restraint->Display(list);
    // Four atoms with three marker arcs each. The single line joins two centroids, each drawn as a
    // sphere, and all of them take the selection colour once the restraint is selected.
    EXPECT_EQ(list.GetNumArcs(), 12);
    EXPECT_EQ(list.GetNumLines(), 1);
    EXPECT_EQ(list.GetNumOpaqueSpheres(), 2);
    EXPECT_EQ(list.GetLine(0).GetColor1().GetRGB(), Color::Selected().GetRGB());
    EXPECT_EQ(list.GetLine(0).GetID(), restraint->GetOID());
    EXPECT_EQ(list.GetOpaqueSphere(1).GetColor().GetRGB(), Color::Selected().GetRGB());

    // A copy made alone measures the same atoms.
    std::unique_ptr<Base> copy(restraint->Copy());
    auto* alone = dynamic_cast<DistanceRestraint*>(copy.get());
    ASSERT_NE(alone, nullptr);
    EXPECT_NEAR(alone->CalculateDistance(), 3.0, 1e-6);
    OrdCollection copied;
    alone->GetAtomSetTwo(copied);
    ASSERT_EQ(copied.GetSize(), 2);
    EXPECT_EQ(copied[0], c);
    copy.reset();

    // Its partner b is still there, yet the restraint ends: losing one atom of a set is enough,
    // unlike for the fixed and harmonic sets.
    DestroyNode(a);
    EXPECT_EQ(holder->GetNumChildren(DistanceRestraint::classType), 0);
}

TEST(ConstraintTest, DihedralRestraintStartsAtTheMeasuredAngle)
{
    auto holder = StructureTest::MakeHolder();
    auto chain = DihedralChain(holder.get(), 60);
    auto* restraint = new DihedralRestraint(holder.get(), *chain[0], *chain[1], *chain[2], *chain[3]);
    EXPECT_NEAR(restraint->GetReferenceAngle(), 60.0, 1e-4);
    // The two outer atoms are given in exchanged places. Only the size of the angle is compared,
    // so the test does not depend on the direction in which the chain is read.
    auto* shuffled = new DihedralRestraint(holder.get(), *chain[3], *chain[1], *chain[2], *chain[0]);
    EXPECT_NEAR(std::fabs(shuffled->CalculateDihedralAngle()), 60.0, 1e-4);
    DisplayList3D list;
    restraint->Display(list);
    // Three marker arcs for each of the four atoms, plus the arc of the dihedral itself.
    EXPECT_EQ(list.GetNumArcs(), 4 * 3 + 1);
    // Moving the atoms changes the measure, not the reference; copies keep the reference.
    chain[3]->SetXYZ(Point3d(-1, 0, 1.5));
    // The moved atom now stands opposite the first one. 180 and -180 are the same angle and
    // rounding may give either, hence the absolute value.
    EXPECT_NEAR(std::fabs(restraint->CalculateDihedralAngle()), 180.0, 1e-4);
    std::unique_ptr<Base> copy(restraint->Copy());
    EXPECT_NEAR(static_cast<DihedralRestraint*>(copy.get())->GetReferenceAngle(), 60.0, 1e-4);
    copy.reset();
    DestroyNode(chain[2]);
    // Both restraints on this chain contained the destroyed atom, so none is left.
    EXPECT_EQ(holder->GetNumChildren(DihedralRestraint::classType), 0);

    // A new chain is needed because the first one has lost an atom. The monitor and the restraint
    // made from it are locals without a parent. They are destroyed in reverse order, restraint
    // first, and the holder with the atoms goes last.
    auto fromMonitorChain = DihedralChain(holder.get(), -30);
    DihedralMonitor measured(nullptr, Collect({fromMonitorChain[0], fromMonitorChain[1], fromMonitorChain[2],
                                                fromMonitorChain[3]}));
    DihedralRestraint fromMonitor(measured);
    EXPECT_NEAR(fromMonitor.GetReferenceAngle(), -30.0, 1e-4);
}

} // namespace
} // namespace Halcyne

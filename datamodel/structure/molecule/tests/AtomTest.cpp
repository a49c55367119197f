// Atoms: construction, sizes, labels, element changes, shown properties, colour schemes,
// crystallographic parameters, chirality storage and hydrogen-bond roles.
#include "datamodel/object/Event.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/elements/ElementRefType.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Halcyne {
namespace {

using namespace StructureTest;

// The defaults are read before any setter runs, so a change to what the constructor or the element
// table supplies shows up here first. The display style, charge and scale do not depend on the
// element, while the colour and mass come from nitrogen.
TEST(Atom3d, NewAtomFromSymbol)
{
    // The holder owns the atoms made under it, so the tests never delete those themselves; an atom
    // made without a parent has to be deleted by hand, as in the label test.
    auto holder = MakeHolder();
    Atom3d* n = AddAtom(holder.get(), "N");
    EXPECT_EQ(n->GetDisplayStyle(), 1);
    EXPECT_EQ(n->GetColor(), Color(143, 143, 255));
    EXPECT_EQ(n->GetHybridization(), Atom::Sp3);
    EXPECT_EQ(n->GetCharge(), 0.0);
    EXPECT_EQ(n->GetCPKScale(), 1.0f);
    // Bytes 40 and 20 read as the floats just below 0.4 and 0.2.
    EXPECT_EQ(n->GetBallSize(), 40 * 0.01f);
    // Pins how the byte is turned back into a float. Multiplying 40 by 0.01f lands just under
    // 0.4f, whereas dividing 40 by 100 would give 0.4f itself and fail here.
    EXPECT_LT(n->GetBallSize(), 0.4f);
    EXPECT_EQ(n->GetStickRadius(), 20 * 0.01f);
    EXPECT_LT(n->GetStickRadius(), 0.2f);
    EXPECT_EQ(n->GetElementSymbol(), "N");
    EXPECT_FLOAT_EQ(n->GetMass(), 14.007f);

    // An unknown symbol still yields a usable atom, with the placeholder element shown as "?", so
    // callers get no null pointer for a bad symbol.
    EXPECT_EQ(AddAtom(holder.get(), "Xx")->GetElementSymbol(), "?");
    EXPECT_EQ((new Atom3d(holder.get(), ElementIron))->GetElementName(), "Iron");
}

// The setters scale to percent, round and clamp to 0..255, and the getters scale back, so what is
// read may differ from what was set. 3.0 becomes 300, is held at 255 and reads 2.55; -1.0 is held
// at 0.
TEST(Atom3d, SizesAreWholePercentsInAByte)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    const struct {
        float set;
        float read;
    } cases[] = {
        {0.555f, 0.56f}, {0.125f, 0.12f}, {2.55f, 2.55f}, {3.0f, 2.55f}, {-1.0f, 0.0f},
        {std::numeric_limits<float>::infinity(), 2.55f},
    };
    // The 0.125 row fixes the rounding: 12.5 goes down to 12, so adding a half and truncating,
    // which gives 13, would fail. Infinity has to be clamped before the conversion to a byte,
    // since converting an out-of-range float to an integer is undefined.
    for (const auto& c : cases) {
        a->SetCPKScale(c.set);
        EXPECT_FLOAT_EQ(a->GetCPKScale(), c.read) << c.set;
    }
    a->SetStickRadius(0.3f);
    // NaN compares false with both limits, so clamping alone would not stop it. The setter has to
    // leave the former 0.3 in place.
    a->SetStickRadius(std::nanf(""));
    EXPECT_FLOAT_EQ(a->GetStickRadius(), 0.3f);

    // The default is static and shared by the whole test process, so it is saved here and put back
    // at the end; NewAtomFromSymbol would otherwise fail if it ran later. The checks between are
    // EXPECT, not ASSERT, so a failure still reaches the restore.
    const float before = Atom3d::GetBallSizeDefault();
    Atom3d::SetBallSizeDefault(0.5f);
    // An atom takes the default when it is made: the older one keeps 0.4 and only the next one
    // gets 0.5.
    EXPECT_FLOAT_EQ(a->GetBallSize(), 0.4f);
    EXPECT_FLOAT_EQ(AddAtom(holder.get(), "C")->GetBallSize(), 0.5f);
    Atom3d::SetBallSizeDefault(before);
}

TEST(Atom, LabelsFollowIndexAndElement)
{
    // The text the label walks compare is GetLabel's, own or formed.
    const auto text = [](const Atom3d* atom) {
        std::string formed;
        // Copied into a string because the returned text may lie in the local buffer, which ends
        // with the lambda.
        return std::string(atom->GetLabelText(formed));
    };
    auto holder = MakeHolder();
    AddAtom(holder.get(), "H");
    AddAtom(holder.get(), "H");
    Atom3d* c = AddAtom(holder.get(), "C");
    // The number is the atom's place among all the atoms, counted from one, not a count per
    // element: two hydrogens come first, so the first carbon is C3.
    EXPECT_EQ(c->GetLabel(), "C3");
    EXPECT_EQ(text(c), "C3");
    c->SetLabel("CA");
    EXPECT_EQ(c->GetLabel(), "CA");
    EXPECT_EQ(text(c), "CA");
    // Changing the element discards the label set by hand, and the formed one returns with the new
    // symbol and the old index. The colour follows too, which SetElement alone does not do.
    c->ChangeElement("N");
    EXPECT_EQ(c->GetLabel(), "N3");
    EXPECT_EQ(text(c), "N3");
    EXPECT_EQ(c->GetColor(), Color(143, 143, 255));

    // Without a parent there is no place to count, so the index in the label is 0.
    Atom3d* alone = AddAtom(nullptr, "C");
    EXPECT_EQ(alone->GetLabel(), "C0");
    EXPECT_EQ(text(alone), "C0");
    delete alone;
}

// ChangeElement does more than swap the element: it clears what described the old one, the charge
// and the lone-pair mark, and corrects the bond length when the atom has a single neighbour to
// slide along.
TEST(Atom, ChangeElementClearsChargeAndMovesATerminalAtom)
{
    auto holder = MakeHolder();
    Atom3d* c = AddAtom(holder.get(), "C");
    Atom3d* x = AddAtom(holder.get(), "H", Point3d(0, 2.0, 0));
    c->MakeBond(x, Bond::Single);
    x->SetFormalCharge(1, 1);
    x->SetProperty("nLP", 2, 0);
    x->ChangeElement("Cl");
    // The atom slides along its bond to the sum of the two radii, 0.77 for carbon and 0.99 for
    // chlorine, so y goes from 2.0 to 1.76.
    EXPECT_NEAR(x->GetXYZ().GetY(), 0.77 + 0.99, 1e-6);
    EXPECT_EQ(x->GetFormalCharge().GetNumerator(), 0);
    // The charge properties are removed, not written as zero, so a saved or listed atom carries no
    // trace of them.
    EXPECT_FALSE(x->HasProperty("_NFC"));
    EXPECT_FALSE(x->HasProperty("nLP"));

    // The carbon has a neighbour and gets another: with two it stays.
    Atom3d* y = AddAtom(holder.get(), "H", Point3d(-3, 0, 0));
    // With two neighbours, a move that mends one bond length would spoil the other, so the silicon
    // must stay at the origin.
    c->MakeBond(y, Bond::Single);
    c->ChangeElement("Si");
    EXPECT_EQ(c->GetXYZ().GetX(), 0.0);
    EXPECT_EQ(c->GetElementType(), ElementSilicon);
}

TEST(Atom, FormalChargeTexts)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "N");
    const struct {
        int n, d;
        const char* text;
    } cases[] = {{1, 1, "+1"}, {-2, 1, "-2"}, {0, 1, ""}, {1, 2, "+1/2"}, {2, 4, "+1/2"}};
    for (const auto& c : cases) {
        a->SetFormalCharge(c.n, c.d);
        EXPECT_EQ(a->GetPropertyAsString("FormalCharge"), c.text) << c.n << "/" << c.d;
    }
    int32_t stored = 0;
    // The fraction is stored as given and reduced only when read: the last row set 2/4, so the
    // stored denominator is 4 while the text says +1/2.
    EXPECT_TRUE(a->GetProperty("_DFC", stored));
    EXPECT_EQ(stored, 4);

    int raised = 0;
    a->RegisterEvent(Atom3d::classType, Atom3d::kFormalChargeChangedEvent,
                     [](Event& e) { ++*static_cast<int*>(e.GetData()); }, false, &raised, nullptr);
    // A zero denominator clears the charge instead of storing it: both properties go and the
    // change event is raised once.
    a->SetFormalCharge(0, 0);
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(a->HasProperty("_NFC") || a->HasProperty("_DFC"));
    a->SetProperty("_NFC", 1, 0); // one of the two alone is no charge
    EXPECT_EQ(a->GetFormalCharge().GetNumerator(), 0);
    // A MOL file's "M  CHG" or a document's properties can hold what no 16-bit fraction does.
    a->SetFormalCharge(99999, 1);
    // 99999 is above 32767, the top of a signed 16-bit numerator, and reads as no charge instead
    // of a wrapped number.
    EXPECT_EQ(a->GetFormalCharge().GetNumerator(), 0);
    EXPECT_EQ(a->GetPropertyAsString("FormalCharge"), "");
    // 40000 alone is also above 32767, so the reduction to 20000/1 has to come before the range
    // check.
    a->SetFormalCharge(40000, 2); // reduced, it fits
    EXPECT_EQ(a->GetFormalCharge().GetNumerator(), 20000);
}

TEST(Atom, PropertiesFromText)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    const struct {
        const char* name;
        const char* value;
        bool accepted;
    } cases[] = {
        {"partialcharge", "  0.25abc", true}, {"PartialCharge", "abc", false},
        {"Occupancy", "0.5x", false},         {"Occupancy", "0.5", true},
        {"Isotropic Displacement", "", false}, {"FormalCharge", "+1", false},
        {"Chirality", "R", false},             {"", "x", false},
        {"Hybridization", "sp2", true},
    };
    // Names match in any letter case. PartialCharge takes a leading number and ignores the rest,
    // as in "0.25abc", but Occupancy wants the whole text to be a number. FormalCharge and
    // Chirality are refused as text even when the value looks sensible.
    for (const auto& c : cases)
        EXPECT_EQ(a->SetPropertyFromString(c.name, c.value), c.accepted) << c.name << "=" << c.value;
    // The refused "abc" left the 0.25 of the row before it untouched. Partial charges show three
    // decimals and occupancies two.
    EXPECT_EQ(a->GetPropertyAsString("PartialCharge"), "0.250");
    EXPECT_EQ(a->GetPropertyAsString("Occupancy"), "0.50");
    EXPECT_EQ(a->GetHybridization(), Atom::Sp2);
    // An unknown word does not keep the earlier Sp2; it resets the stored value to
    // NoHybridization.
    a->SetHybridizationAsString("trigonal");
    EXPECT_EQ(a->GetHybridization(), Atom::NoHybridization);
    // The text shows the perceived value: a lone carbon is Sp3 whatever is stored.
    EXPECT_EQ(a->GetHybridizationAsString(), "Sp3");

    EXPECT_TRUE(a->SetPropertyFromString("Style", "cpk"));
    EXPECT_EQ(a->GetDisplayStyle(), 4);
    // A false return does not mean that nothing changed: the style drops from 4 to 0.
    EXPECT_FALSE(a->SetPropertyFromString("Style", "Default"));
    EXPECT_EQ(a->GetDisplayStyle(), 0);

    EXPECT_TRUE(a->SetPropertyFromString("Element", "OXYGEN"));
    EXPECT_EQ(a->GetElementType(), ElementOxygen);
    EXPECT_EQ(a->GetColor(), Color(240, 0, 0));
    EXPECT_EQ(a->GetPropertyAsString("element"), "Oxygen");
    // An unknown element name is accepted, unlike a bad number, and turns the atom into the
    // placeholder element.
    EXPECT_TRUE(a->SetPropertyFromString("Element", "Kryptonite"));
    EXPECT_EQ(a->GetElementSymbol(), "?");
}

TEST(Atom, ShownPropertiesInOrder)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    ObjectPropertyArray shown;
    a->GetProperties(shown);
    std::vector<std::string> names;
    for (const auto& p : shown)
        names.push_back(p.GetName());
    const std::vector<std::string> tail = {"XYZ", "Element", "Hybridization", "PartialCharge", "FormalCharge",
                                           "Chirality"};
    // Has to stop the test when the list is short, because the next line steps back six entries
    // from the end and would otherwise pass the beginning. Only the tail is compared, so what is
    // listed before it stays open.
    ASSERT_GE(names.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - static_cast<std::ptrdiff_t>(tail.size()), names.end()), tail);

    const ObjectProperty element = a->GetPropertyAsObjectProperty("ELEMENT");
    EXPECT_EQ(element.GetPropertyType(), ObjectProperty::ElementValue);
    EXPECT_EQ(element.GetStringValue(), "Carbon");
    EXPECT_TRUE(element.IsWritable());
    // Agrees with SetPropertyFromString, which refuses FormalCharge.
    EXPECT_FALSE(a->GetPropertyAsObjectProperty("FormalCharge").IsWritable());

    // Full occupancy is the default and is not stored; the getter supplies 1.0 when the property
    // is absent. A zero displacement is likewise left out, which is why Occupancy ends the second
    // listing.
    a->SetOccupancy(1.0f);
    EXPECT_FALSE(a->HasProperty("_OCC"));
    EXPECT_EQ(a->GetOccupancy(), 1.0f);
    a->SetOccupancy(0.5f);
    a->SetIsotropicDisplacement(0.0f);
    EXPECT_FALSE(a->HasProperty("_IDP"));
    shown.clear();
    a->GetProperties(shown);
    EXPECT_EQ(shown.back().GetName(), "Occupancy");
    EXPECT_EQ(shown.back().GetStringValue(), "0.50");
}

TEST(Atom, ColourSchemes)
{
    auto holder = MakeHolder();
    holder->SetColor(Color(1, 2, 3));
    Atom3d* a = AddAtom(holder.get(), "S");
    std::vector<std::string> schemes;
    a->GetColorSchemes(schemes);
    EXPECT_EQ(schemes, (std::vector<std::string>{"Element", "Parent Color", "Charge"}));

    const struct {
        double charge;
        Color expected;
    } charges[] = {{0.0, Color::White()}, {-1.0, Color::Red()}, {1.0, Color::Blue()}, {-7.0, Color::Red()}};
    // The scale runs from red at -1 through white at 0 to blue at 1, and charges beyond the ends
    // are clamped: -7 is as red as -1.
    for (const auto& c : charges) {
        a->SetCharge(c.charge);
        a->SetColorScheme("charge");
        EXPECT_EQ(a->GetColor(), c.expected) << c.charge;
    }
    // The last charge row left the atom red, so the blue shows that this scheme was applied,
    // although GetColorSchemes does not list it for an atom with no displacement set.
    a->SetColorScheme("Isotropic Displacement");
    EXPECT_EQ(a->GetColor(), Color::Blue());
    a->SetColorScheme("Parent Color");
    EXPECT_EQ(a->GetColor(), Color(1, 2, 3));
    a->SetColorScheme("Element");
    EXPECT_EQ(a->GetColor(), Color(255, 200, 50));
    a->SetColorScheme("");
    EXPECT_EQ(a->GetColor(), Color(255, 200, 50));
}

TEST(Atom, DisplacementParameters)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    EXPECT_FALSE(a->HasAnisotropicDisplacement());
    const AnisotropicDisplacement none = a->GetAnisotropicDisplacement();
    EXPECT_EQ(none.GetU11(), 0.0f);
    EXPECT_EQ(none.GetSigu23(), 0.0f);
    // Twelve different values make any swapped pair visible. U13 reads the fifth argument and
    // Sigu12 the tenth, the fourth of the second six.
    a->SetAnisotropicDisplacement(AnisotropicDisplacement(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
    EXPECT_TRUE(a->HasAnisotropicDisplacement());
    EXPECT_EQ(a->GetAnisotropicDisplacement().GetU13(), 5.0f);
    EXPECT_EQ(a->GetAnisotropicDisplacement().GetSigu12(), 10.0f);
}

TEST(Atom, DisplaySizeByStyle)
{
    auto holder = MakeHolder();
    Atom3d* c = AddAtom(holder.get(), "C", Point3d(1, 1, 1));
    const struct {
        int style;
        float size;
    } cases[] = {
        {0, 0.0f}, {1, 0.0f}, {6, 0.0f}, {2, 0.2f}, {5, 0.2f}, {7, 0.2f}, {3, 0.4f}, {8, 0.4f},
        {4, 1.55f}, {9, 1.55f * 0.4f * 0.75f}, {10, 1.55f * 0.4f * 0.75f}, {11, 0.0f},
    };
    // The styles fall into groups: no size, the stick radius 0.2, the ball size 0.4, the full 1.55
    // radius for style 4, and for 9 and 10 the radius scaled by ball size and 0.75, which is
    // 0.465.
    for (const auto& t : cases) {
        c->SetDisplayStyle(t.style);
        EXPECT_NEAR(c->GetDisplaySize(), t.size, 1e-6) << t.style;
    }
    // The loop ended on style 11, whose size is 0, so style 4 is set again. The annotation then
    // sits in front of the sphere at 1.0 + 1.55 + 0.1 = 2.65.
    c->SetDisplayStyle(4);
    EXPECT_NEAR(c->GetAnnotationXYZ().GetZ(), 1.0 + 1.55 + 0.1, 1e-6);
}

TEST(Atom3d, ChiralityStorage)
{
    auto holder = MakeHolder();
    Atom3d* c = AddAtom(holder.get(), "C");
    for (int i = 0; i < 3; ++i)
        c->MakeBond(AddAtom(holder.get(), "F"), Bond::Single);
    // A value is planted in the property to show that the bond count overrules it: with three
    // bonds neither the getter nor the text reports it.
    c->SetProperty("Chirality", 2, 0);
    EXPECT_EQ(c->GetChirality(false), Atom::NotStereoCenter); // three bonds
    EXPECT_EQ(c->GetPropertyAsString("Chirality"), "");
    c->SetChiralityExt(Atom::ChiralityS); // not a mark: ignored
    EXPECT_FALSE(c->HasProperty("ChiralityPlus"));
    // A mark is shown even on an atom that is no stereocentre, since it is kept apart from the
    // perceived value.
    c->SetChiralityExt(Atom::ChiralityMarkStar);
    EXPECT_EQ(c->GetPropertyAsString("Chirality"), "*");

    // Two hydrogens on four bonds: no stereocentre either.
    Atom3d* m = AddAtom(holder.get(), "C");
    for (const char* s : {"H", "H", "F", "Cl"})
        m->MakeBond(AddAtom(holder.get(), s), Bond::Single);
    EXPECT_EQ(m->GetChirality(true), Atom::NotStereoCenter);
    // Asking for the chirality must not leave a property behind on an atom that has none.
    EXPECT_FALSE(m->HasProperty("Chirality"));
}

TEST(Atom3d, ElementChangeDropsTheLonePairMark)
{
    auto holder = MakeHolder();
    Atom3d* n = AddAtom(holder.get(), "N");
    n->SetProperty("nLP", 2, 0);
    int raised = 0;
    n->RegisterEvent(Atom3d::classType, Atom3d::kElementChangedEvent,
                     [](Event& e) { ++*static_cast<int*>(e.GetData()); }, false, &raised, nullptr);
    n->SetElement(ElementPhosphorus);
    EXPECT_FALSE(n->HasProperty("nLP"));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(n->GetColor(), Color(143, 143, 255)); // the colour is the caller's business
}

TEST(Atom3d, TreeRegistrationsHearAtomsMadeUnderThem)
{
    // What a hydrogen-bond monitor asks of a molecule: its atoms' element changes and moves,
    // the atoms made later included (an added atom, added hydrogens), at each class level.
    auto holder = MakeHolder();
    // The four atoms reach the tree in different ways: before the registrations, after them, under
    // a group added later, and made detached and then given a parent. Each has to be heard exactly
    // once per change.
    Atom3d* before = AddAtom(holder.get(), "C");
    int elements = 0;
    int moves = 0;
    int selections = 0;
    const auto count = [](Event& e) { ++*static_cast<int*>(e.GetData()); };
    holder->RegisterEvent(Atom3d::classType, Atom3d::kElementChangedEvent, count, true, &elements, nullptr);
    holder->RegisterEvent(Geometric::classType, Geometric::Moved, count, true, &moves, nullptr);
    holder->RegisterEvent(TreeNode::classType, TreeNode::SelectionChanged, count, true, &selections, nullptr);
    auto* group = new Object(holder.get());
    Atom3d* made = AddAtom(holder.get(), "C");
    Atom3d* deeper = AddAtom(group, "N");
    auto* detached = new Atom3d(nullptr, "O");
    detached->SetParent(holder.get());
    for (Atom3d* atom : {before, made, deeper, detached}) {
        SCOPED_TRACE(atom->GetLabel());
        // Building the tree may raise events of its own, so each check compares with the counts
        // taken just before the change and not with fixed totals.
        const int elementsBefore = elements;
        const int movesBefore = moves;
        const int selectionsBefore = selections;
        atom->SetElement(ElementSulfur);
        atom->SetXYZ(Point3d(1, 2, 3));
        atom->Select(false);
        EXPECT_EQ(elements, elementsBefore + 1);
        EXPECT_EQ(moves, movesBefore + 1);
        EXPECT_EQ(selections, selectionsBefore + 1);
    }
}

TEST(Atom3d, HydrogenBondRoles)
{
    auto holder = MakeHolder();
    Atom3d* lone = AddAtom(holder.get(), "O");
    // An oxygen without bonds is no acceptor, though it already counts as a heteroatom. The bonded
    // fluorine below is the reverse case.
    EXPECT_FALSE(lone->IsHBondAcceptor());
    EXPECT_TRUE(lone->IsHeteroatom());

    Atom3d* f = AddAtom(holder.get(), "F");
    f->MakeBond(AddAtom(holder.get(), "C"), Bond::Single);
    EXPECT_TRUE(f->IsHBondAcceptor());
    EXPECT_FALSE(f->IsHeteroatom());

    // A hydroxyl: the active hydrogen is the donor, its oxygen is not.
    Atom3d* o = AddAtom(holder.get(), "O");
    Atom3d* h = AddAtom(holder.get(), "H");
    o->MakeBond(AddAtom(holder.get(), "C"), Bond::Single);
    o->MakeBond(h, Bond::Single);
    EXPECT_TRUE(h->IsHBondDonor());
    EXPECT_FALSE(o->IsHBondDonor());
    // The donor role depends on whether the hydrogen is active: once it is switched off, the
    // oxygen stands in for it.
    h->Deactivate();
    EXPECT_FALSE(h->IsHBondDonor());
    EXPECT_TRUE(o->IsHBondDonor());
}

TEST(ElementRefType, ShowsNamesAndTakesThem)
{
    ElementRefType kind(ElementFactory::GetElementFactory()->FindElement("Na"));
    EXPECT_EQ(kind.GetStringValue(), "Sodium");
    EXPECT_EQ(kind.GetType(), "Element");
    // Names are matched in any letter case, and an unknown one is accepted as the placeholder
    // element, the same rule as for the atom's Element property.
    EXPECT_TRUE(kind.SetStringValue("iron"));
    EXPECT_EQ(kind.GetElement()->GetSymbol(), "Fe");
    EXPECT_TRUE(kind.SetStringValue("nothing"));
    EXPECT_EQ(kind.GetElement()->GetSymbol(), "?");
}

} // namespace
} // namespace Halcyne

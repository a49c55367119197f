// Drawing of atoms and bonds: primitive kinds, counts, colours, widths and identifiers per
// display style, multiple and aromatic bonds, clipped ends and selection.
#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "core/SolidPrimitives.h"
#include "core/TetrahedronPrimitive.h"
#include "core/TextPrimitives.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Halcyne {
namespace {

using namespace StructureTest;

// Draws one object into a fresh list, so the counts a test reads come from that object's own
// Display call and not from an earlier draw. The mode has to be set before Display runs, because a
// Fast list receives other primitives than a Normal one.
std::unique_ptr<DisplayList3D> Draw(Object* object, DisplayList3D::RenderMode mode = DisplayList3D::Normal)
{
    auto list = std::make_unique<DisplayList3D>();
    list->SetRenderMode(mode);
    object->Display(*list);
    return list;
}

void SetStyle(std::initializer_list<Atom3d*> atoms, int style)
{
    for (Atom3d* a : atoms)
        a->SetDisplayStyle(style);
}

// The tolerance bounds the distance between the points, not each coordinate by itself, and a
// distance equal to it still passes.
bool Near(const Point3d& a, const Point3d& b, double tol = 1e-5)
{
    return Distance(a, b) <= tol;
}

// A regular hexagon of aromatic bonds in the xy plane, radius 1.4, first atom on +x.
struct Benzene {
    // The vectors below hold plain pointers and delete nothing, so they must not be used once the
    // holder is gone.
    std::unique_ptr<Object> holder = MakeHolder();
    std::vector<Atom3d*> atoms;
    std::vector<Bond*> bonds;
    // The element in other replaces atom 1, which makes bonds 0 and 1 the mixed ones.
    explicit Benzene(const char* other = "C")
    {
        for (int i = 0; i < 6; ++i) {
            // A regular hexagon's side equals its radius, so each bond is 1.4 long. Atom 3 falls
            // on (-1.4, 0, 0), opposite atom 0.
            const double angle = M_PI / 3 * i;
            atoms.push_back(AddAtom(holder.get(), i == 1 ? other : "C",
                                    Point3d(1.4 * std::cos(angle), 1.4 * std::sin(angle), 0)));
        }
        for (int i = 0; i < 6; ++i) {
            // Bond i runs from atom i to the next one. The modulo closes the ring, so bond 5 runs
            // from atom 5 back to atom 0.
            bonds.push_back(atoms[i]->MakeBond(atoms[(i + 1) % 6], Bond::Aromatic));
            bonds.back()->SetIsInRing(true);
        }
    }
};

TEST(AtomDrawing, LineStylesDrawMarkersOnly)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(1.5, 0, 0));
    a->MakeBond(b, Bond::Single);
    // In the default style a visible bond already shows where the atom is, so the atom itself adds
    // nothing until it is selected.
    EXPECT_TRUE(Draw(a)->IsEmpty());
    a->Select(false);
    auto list = Draw(a);
    ASSERT_EQ(list->GetNumRect2D(), 1);
    // The selection marker carries identifier 0 instead of the atom's own, unlike the marker of a
    // Fast list further down.
    EXPECT_EQ(list->GetRect2D(0).GetID(), 0u);
    EXPECT_EQ(list->GetRect2D(0).GetColor(), Color::Selected());
    EXPECT_EQ(list->GetRect2D(0).GetWidth(), 5);
    EXPECT_EQ(list->GetNumPrim(), 1);

    // Alone, or with no bond shown, an atom draws its jack: three lines and a pickable dot.
    Atom3d* alone = AddAtom(holder.get(), "O");
    auto jack = Draw(alone);
    EXPECT_EQ(jack->GetNumLines(), 3);
    ASSERT_EQ(jack->GetNumDots(), 1);
    EXPECT_EQ(jack->GetDot(0).GetID(), alone->GetOID());
    // The selection of a still stands, so its marker may join the jack; counting dots instead of
    // all primitives keeps the check independent of that.
    b->SetInvisible(false); // the bond is no longer visible
    EXPECT_EQ(Draw(a)->GetNumDots(), 1);
}

TEST(AtomDrawing, SpheresBySize)
{
    auto holder = MakeHolder();
    Atom3d* c = AddAtom(holder.get(), "C", Point3d(1, 2, 3));
    // Styles 7 and 8 repeat the radii of 2 and 3, and style 4 gives the full 1.55. Style 9 scales
    // that down to 1.55 * 0.4 * 0.75 = 0.465, the figure style 10 has as well.
    const struct {
        int style;
        double radius;
    } cases[] = {{2, 0.2}, {3, 0.4}, {4, 1.55}, {7, 0.2}, {8, 0.4}, {9, 1.55 * 0.4 * 0.75}, {10, 0.465}};
    for (const auto& t : cases) {
        c->SetDisplayStyle(t.style);
        auto list = Draw(c);
        // An assertion that ends the test is needed here, since reading sphere 0 of an empty list
        // would follow otherwise.
        ASSERT_EQ(list->GetNumOpaqueSpheres(), 1) << t.style;
        EXPECT_EQ(list->GetNumPrim(), 1);
        const SpherePrimitive& s = list->GetOpaqueSphere(0);
        EXPECT_NEAR(s.GetRadius(), t.radius, 1e-6);
        EXPECT_EQ(s.GetID(), c->GetOID());
        EXPECT_TRUE(Near(s.GetCenter(), Point3d(1, 2, 3)));
        EXPECT_EQ(s.GetColor(), Color(146, 146, 146));
    }
    // Selection recolours what is drawn, while the atom's stored colour stays the same grey, so
    // unselecting needs nothing restored.
    c->Select(false);
    EXPECT_EQ(Draw(c)->GetOpaqueSphere(0).GetColor(), Color::Selected());
    EXPECT_EQ(c->GetColor(), Color(146, 146, 146));
    // The selection is lifted first because it would override the new colour. The fourth
    // component, 128, then sends the sphere to the transparent list, which is counted apart from
    // the opaque one.
    c->UnSelect(false);
    c->SetColor(Color(10, 20, 30, 128));
    EXPECT_EQ(Draw(c)->GetNumTransparentSpheres(), 1);
}

TEST(AtomDrawing, PolyhedronNeedsFourNeighbours)
{
    auto holder = MakeHolder();
    Atom3d* fe = AddAtom(holder.get(), "Fe");
    const Point3d corners[] = {{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}};
    std::vector<Atom3d*> ligands;
    for (const Point3d& p : corners) {
        ligands.push_back(AddAtom(holder.get(), "O", p));
        fe->MakeBond(ligands.back(), Bond::Single);
    }
    fe->SetDisplayStyle(5);
    auto octahedron = Draw(fe);
    // How many tetrahedra fill the octahedron is left open; what counts is that there are some,
    // that no sphere is drawn with them, and that each carries the identifier and colour of the
    // central atom.
    EXPECT_GT(octahedron->GetNumOpaqueTetrahedrons(), 0);
    EXPECT_EQ(octahedron->GetNumOpaqueSpheres(), 0);
    for (int i = 0; i < octahedron->GetNumOpaqueTetrahedrons(); ++i) {
        EXPECT_EQ(octahedron->GetOpaqueTetrahedron(i).GetID(), fe->GetOID());
        EXPECT_EQ(octahedron->GetOpaqueTetrahedron(i).GetColor(), fe->GetColor());
    }

    // The six O atoms also surround this atom at distance 2 but are not bonded to it. With three
    // bonds it falls back to the 0.2 sphere, so neighbours are counted through bonds and not by
    // distance.
    Atom3d* b = AddAtom(holder.get(), "B");
    for (int i = 0; i < 3; ++i)
        b->MakeBond(AddAtom(holder.get(), "F", corners[i]), Bond::Single);
    b->SetDisplayStyle(5);
    auto three = Draw(b);
    ASSERT_EQ(three->GetNumOpaqueSpheres(), 1);
    EXPECT_NEAR(three->GetOpaqueSphere(0).GetRadius(), 0.2, 1e-6);
}

TEST(AtomDrawing, FastListShowsPickableMarker)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(1.5, 0, 0));
    a->MakeBond(b, Bond::Single);
    SetStyle({a, b}, 4);
    a->Select(false);
    // In a Normal list style 4 would give a sphere. Here the atom becomes a single square with its
    // own identifier, and the total of one shows that selection adds no second marker.
    auto list = Draw(a, DisplayList3D::Fast);
    ASSERT_EQ(list->GetNumRect2D(), 1);
    EXPECT_EQ(list->GetRect2D(0).GetID(), a->GetOID());
    EXPECT_EQ(list->GetNumPrim(), 1);
}

TEST(BondDrawing, StyleComesFromTheEnds)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(1.5, 0, 0));
    Bond* bond = a->MakeBond(b, Bond::Double);
    // In these pairs style 6 wins over both 3 and 1, whichever end has it; otherwise the lower
    // number wins, as in 2 and 4 giving 2, or 0 and 3 giving 0.
    const struct {
        int s1, s2, style;
    } cases[] = {{3, 6, 6}, {6, 1, 6}, {2, 4, 2}, {1, 3, 1}, {0, 3, 0}, {9, 10, 9}};
    for (const auto& c : cases) {
        a->SetDisplayStyle(c.s1);
        b->SetDisplayStyle(c.s2);
        EXPECT_EQ(bond->GetDisplayStyle(), c.style) << c.s1 << " " << c.s2;
    }
    SetStyle({a, b}, 4);
    a->SetCPKScale(0.5f);
    // With the radius at 1.7 and the scale of a at 0.5, the bond takes 0.5 * 1.7 = 0.85, although
    // b has not been scaled. The element table is shared by all tests, so it must be reset below:
    // SpheresBySize relies on 1.55 for carbon. The check in between does not end the test on
    // failure, so the reset still runs.
    ElementFactory::GetElementFactory()->ChangeVDWRadius(ElementCarbon, 1.7f);
    EXPECT_NEAR(bond->GetDisplaySize(), 0.85, 1e-6);
    ElementFactory::GetElementFactory()->ResetElementData(ElementCarbon);
    SetStyle({a, b}, 3);
    EXPECT_NEAR(bond->GetDisplaySize(), 0.2, 1e-6);
    EXPECT_TRUE(Draw(bond)->GetNumOpaqueCylinders() > 0);
    // One end in style 0 is enough to remove the whole bond.
    a->SetDisplayStyle(0);
    EXPECT_TRUE(Draw(bond)->IsEmpty());
}

TEST(BondDrawing, DoubleBondAsLinesAndSticks)
{
    auto holder = MakeHolder();
    Atom3d* c = AddAtom(holder.get(), "C");
    Atom3d* o = AddAtom(holder.get(), "O", Point3d(1.2, 0, 0));
    Atom3d* x = AddAtom(holder.get(), "C", Point3d(-1, 1, 0));
    Bond* bond = c->MakeBond(o, Bond::Double);
    c->MakeBond(x, Bond::Single);
    // This gives x a second bond, which makes it the kind of neighbour that can set the plane of
    // the double bond.
    x->MakeBond(AddAtom(holder.get(), "H", Point3d(-2, 1, 0)), Bond::Single);

    auto lines = Draw(bond);
    ASSERT_EQ(lines->GetNumLines(), 4);
    for (int i = 0; i < 4; ++i) {
        const LinePrimitive& l = lines->GetLine(i);
        EXPECT_EQ(l.GetWidth(), 1);
        const bool firstHalf = i % 2 == 0;
        EXPECT_EQ(l.GetColor1(), firstHalf ? c->GetColor() : o->GetColor());
        // Each half has the atom's identifier at its outer end and the bond's at the middle, so
        // the order swaps between the halves.
        EXPECT_EQ(l.GetID1(), firstHalf ? c->GetOID() : bond->GetOID());
        EXPECT_EQ(l.GetID2(), firstHalf ? bond->GetOID() : o->GetOID());
        // 0.1 on either side of the axis, in the plane of C, O and X.
        EXPECT_NEAR(std::fabs(l.GetEnd1().GetY()), 0.1, 1e-6);
        EXPECT_NEAR(l.GetEnd1().GetZ(), 0.0, 1e-6);
    }
    // The absolute values above would also accept both strokes on one side; opposite signs prove
    // that they straddle the axis.
    EXPECT_NEAR(lines->GetLine(0).GetEnd1().GetY(), -lines->GetLine(2).GetEnd1().GetY(), 1e-6);

    SetStyle({c, o}, 2);
    auto sticks = Draw(bond);
    // A stick is not split at the middle: one cylinder per stroke carries both colours and both
    // end identifiers.
    ASSERT_EQ(sticks->GetNumOpaqueCylinders(), 2);
    const float r = c->GetStickRadius();
    for (int i = 0; i < 2; ++i) {
        const CylinderPrimitive& s = sticks->GetOpaqueCylinder(i);
        // The axes lie 0.5 r off centre with radius 0.4 r, which leaves a gap of 0.2 r between the
        // sticks and keeps their outer edge at 0.9 r, within r of the bond's axis.
        EXPECT_NEAR(s.GetRadius(), 0.4 * r, 1e-6);
        EXPECT_NEAR(std::fabs(s.GetEnd1().GetY()), 0.5 * r, 1e-6);
        EXPECT_EQ(s.GetID(), bond->GetOID());
        EXPECT_EQ(s.GetEnd1ID(), c->GetOID());
        EXPECT_EQ(s.GetEnd2ID(), o->GetOID());
        EXPECT_TRUE(s.GetIsCapped());
        EXPECT_EQ(s.GetColor2(), o->GetColor());
    }
}

TEST(BondDrawing, NeighbourWithMoreBondsSetsThePlane)
{
    // C's bonds lead to O, to X (more than one bond) and to H, in that order.
    auto holder = MakeHolder();
    Atom3d* c = AddAtom(holder.get(), "C");
    Atom3d* o = AddAtom(holder.get(), "O", Point3d(1.2, 0, 0));
    // x lies in the xz plane, so following it moves the strokes along z alone. Following h instead
    // would give them a y offset of about 0.1 * 1 / sqrt(1.25) = 0.089, which the zero check below
    // would catch.
    Atom3d* x = AddAtom(holder.get(), "C", Point3d(-0.7, 0, 1.2));
    Atom3d* h = AddAtom(holder.get(), "H", Point3d(-0.7, 1.0, -0.5));
    Bond* bond = c->MakeBond(o, Bond::Double);
    c->MakeBond(x, Bond::Single);
    c->MakeBond(h, Bond::Single);
    // Without this bond x would have one bond, just like h, and nothing would set it apart.
    x->MakeBond(AddAtom(holder.get(), "H", Point3d(-0.7, 0, 2.2)), Bond::Single);
    auto lines = Draw(bond);
    ASSERT_EQ(lines->GetNumLines(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(lines->GetLine(i).GetEnd1().GetY(), 0.0, 1e-6);
        EXPECT_NEAR(std::fabs(lines->GetLine(i).GetEnd1().GetZ()), 0.1, 1e-6);
    }
}

TEST(BondDrawing, AromaticRingLinesAndDashes)
{
    Benzene ring;
    Bond* bond = ring.bonds[3];
    auto list = Draw(bond);
    EXPECT_EQ(list->GetNumLines(), 2);
    // Both ends are carbon, so one dashed line in one colour can span the bond. The two solid
    // lines are the halves of the bond itself.
    ASSERT_EQ(list->GetNumDashedLines(), 1);
    const DashedLinePrimitive& dash = list->GetDashedLine(0);
    EXPECT_EQ(dash.GetNumDashes(), 4);
    EXPECT_TRUE(dash.GetStartBlank());
    EXPECT_EQ(dash.GetID(), 0u);
    // 0.2 inside the ring: closer to the centre than the bond.
    const double bondDistance = Point3d(MidPoint(ring.atoms[3]->GetXYZ(), ring.atoms[4]->GetXYZ())).Length();
    EXPECT_NEAR(MidPoint(dash.GetEnd1(), dash.GetEnd2()).Length(), bondDistance - 0.2, 1e-5);

    Benzene pyridine("N");
    list = Draw(pyridine.bonds[0]);
    // Carbon and nitrogen differ in colour, so the dashed line is split in two, with two of the
    // four dashes in each part and the second part in nitrogen's colour.
    ASSERT_EQ(list->GetNumDashedLines(), 2);
    EXPECT_EQ(list->GetDashedLine(0).GetNumDashes(), 2);
    EXPECT_EQ(list->GetDashedLine(1).GetColor1(), pyridine.atoms[1]->GetColor());

    SetStyle({ring.atoms[3], ring.atoms[4]}, 2);
    list = Draw(bond);
    ASSERT_EQ(list->GetNumOpaqueCylinders(), 3); // the bond and two dashes
    // Cylinder 0 is the bond and 1 and 2 are its dashes. Halfway between the outer ends of the two
    // dashes lies the middle of the dashed row, which is what the distance below measures.
    const float r = ring.atoms[3]->GetStickRadius();
    EXPECT_NEAR(list->GetOpaqueCylinder(1).GetRadius(), 0.2 * r, 1e-6);
    EXPECT_EQ(list->GetOpaqueCylinder(1).GetEnd1ID(), bond->GetOID());
    // The dashes lie 1.8 r inside the ring.
    EXPECT_NEAR(MidPoint(list->GetOpaqueCylinder(1).GetEnd1(), list->GetOpaqueCylinder(2).GetEnd2()).Length(),
                bondDistance - 1.8 * r, 1e-5);
}

TEST(BondDrawing, FusedRingBondDashesBothSides)
{
    // Naphthalene: a second hexagon shares the bond between atoms 0 and 5 of the first.
    Benzene ring;
    Object* m = ring.holder.get();
    // The list starts with the two shared atoms, 5 and then 0, so the second ring can be walked
    // from atom 0 through the four new atoms and back to atom 5.
    std::vector<Atom3d*> second = {ring.atoms[5], ring.atoms[0]};
    for (int i = 0; i < 4; ++i) {
        const double angle = M_PI / 3 * (i + 2) - M_PI / 6 * 2;
        second.push_back(AddAtom(m, "C", Point3d(2.1 + 1.4 * std::cos(angle + M_PI), -1.212 + 1.4 * std::sin(angle + M_PI), 0)));
    }
    // Index 0 is skipped because atoms 5 and 0 are already bonded. The loop makes four bonds and
    // the line after it the fifth, which closes the ring.
    for (std::size_t i = 1; i + 1 < second.size(); ++i)
        second[i]->MakeBond(second[i + 1], Bond::Aromatic)->SetIsInRing(true);
    second.back()->MakeBond(second[0], Bond::Aromatic)->SetIsInRing(true);
    Bond* shared = ring.bonds[5];
    // Each shared atom has two bonds in the first ring and one more in the second. The drawing
    // checks below mean nothing if the rings are not joined like this.
    ASSERT_EQ(shared->GetAtom1()->GetNumBonds(), 3);
    ASSERT_EQ(shared->GetAtom2()->GetNumBonds(), 3);
    auto lines = Draw(shared);
    EXPECT_EQ(lines->GetNumLines(), 2);
    EXPECT_EQ(lines->GetNumDashedLines(), 2);
    SetStyle({ring.atoms[0], ring.atoms[5]}, 3);
    // One cylinder for the bond plus two dashes on each side makes five.
    EXPECT_EQ(Draw(shared)->GetNumOpaqueCylinders(), 5);
}

TEST(BondDrawing, TypesWithoutDrawingShowOnlyTheMarker)
{
    for (Bond::BondType type : {Bond::Ionic, Bond::Quadruple, Bond::Pi, Bond::Dative, Bond::DativeTriple}) {
        auto holder = MakeHolder();
        Atom3d* a = AddAtom(holder.get(), "Na");
        Atom3d* b = AddAtom(holder.get(), "Cl", Point3d(2.5, 0, 0));
        Bond* bond = a->MakeBond(b, type);
        // The bond stays selected for the whole round. In the default line style its marker is all
        // that appears, yet in the styles of the loop below even the marker is gone.
        bond->Select(false);
        auto list = Draw(bond);
        EXPECT_EQ(list->GetNumRect2D(), 1);
        EXPECT_EQ(list->GetNumPrim(), 1);
        for (int style : {2, 3, 9}) {
            SetStyle({a, b}, style);
            EXPECT_TRUE(Draw(bond)->IsEmpty()) << type << " " << style;
        }
        // Styles 6 and 7 ignore the bond type: the first gives two half lines, the second one
        // cylinder.
        SetStyle({a, b}, 6);
        EXPECT_EQ(Draw(bond)->GetNumLines(), 2);
        SetStyle({a, b}, 7);
        EXPECT_EQ(Draw(bond)->GetNumOpaqueCylinders(), 1);
        SetStyle({a, b}, 3);
        // A Fast list also ignores the type, drawing two lines in style 3 where a Normal list was
        // empty.
        EXPECT_EQ(Draw(bond, DisplayList3D::Fast)->GetNumLines(), 2);
    }
}

TEST(BondDrawing, ClippedEnds)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    Atom3d* b = AddAtom(holder.get(), "O", Point3d(2, 0, 0));
    Bond* bond = a->MakeBond(b, Bond::Single);
    bond->Select(false);
    a->SetClipped(true);
    auto list = Draw(bond);
    ASSERT_EQ(list->GetNumLines(), 2);
    EXPECT_TRUE(Near(list->GetLine(0).GetEnd1(), list->GetLine(0).GetEnd2())); // the clipped half
    EXPECT_TRUE(Near(list->GetLine(1).GetEnd1(), Point3d(1, 0, 0)));
    EXPECT_TRUE(Near(list->GetLine(1).GetEnd2(), Point3d(2, 0, 0)));

    SetStyle({a, b}, 2);
    list = Draw(bond);
    // As a stick, the bond is cut instead: its one cylinder starts at the middle, (1, 0, 0), not
    // at the clipped atom.
    ASSERT_EQ(list->GetNumOpaqueCylinders(), 1);
    EXPECT_TRUE(Near(list->GetOpaqueCylinder(0).GetEnd1(), Point3d(1, 0, 0)));

    // The aromatic stick does not follow that cut; its first cylinder starts at the clipped atom
    // itself.
    bond->SetType(Bond::Aromatic);
    list = Draw(bond);
    ASSERT_GE(list->GetNumOpaqueCylinders(), 1);
    EXPECT_TRUE(Near(list->GetOpaqueCylinder(0).GetEnd1(), Point3d(0, 0, 0)));

    SetStyle({a, b}, 1);
    b->SetClipped(true);
    // With both ends clipped nothing is drawn, not even the marker of the selected bond. This
    // holds before UpdateClipped is called, after which the bond reports itself as clipped.
    EXPECT_TRUE(Draw(bond)->IsEmpty());
    bond->UpdateClipped();
    EXPECT_TRUE(bond->IsClipped());
}

TEST(BondDrawing, SelectionMarksAndColours)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    Atom3d* b = AddAtom(holder.get(), "O", Point3d(2, 0, 0));
    Bond* bond = a->MakeBond(b, Bond::Single);
    bond->Select(false);
    auto list = Draw(bond);
    ASSERT_EQ(list->GetNumRect2D(), 1);
    // The marker sits at the middle of the bond, halfway between x = 0 and x = 2.
    EXPECT_TRUE(Near(list->GetRect2D(0).GetCoord(), Point3d(1, 0, 0)));
    EXPECT_EQ(list->GetRect2D(0).GetID(), 0u);

    SetStyle({a, b}, 2);
    list = Draw(bond);
    // A selected bond is coloured over its full length although neither atom is selected.
    EXPECT_EQ(list->GetOpaqueCylinder(0).GetColor1(), Color::Selected());
    EXPECT_EQ(list->GetOpaqueCylinder(0).GetColor2(), Color::Selected());
    // The bond's own selection would colour both ends, so it has to go before the effect of one
    // selected atom, limited to that atom's end, can be seen.
    bond->UnSelect(false);
    b->Select(false);
    list = Draw(bond);
    EXPECT_EQ(list->GetOpaqueCylinder(0).GetColor1(), a->GetColor());
    EXPECT_EQ(list->GetOpaqueCylinder(0).GetColor2(), Color::Selected());
}

} // namespace
} // namespace Halcyne

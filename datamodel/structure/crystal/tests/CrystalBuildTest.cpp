// TestCrystal building on real cells: merging repeated atoms, special positions, orbit sizes over
// several space groups, symmetry bonds across faces, packing methods, tiling, chain polymers
// and metals.
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/ReplicateAtom.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/crystal/SymmetryOp.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"

#include "core/tests/CoreTestHelpers.h"
#include "datamodel/object/TreeIterators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Halcyne {
namespace {

using testing::ExpectNear;

// A crystal cell with its own atoms, given in fractional coordinates.
struct TestCrystal {
    std::unique_ptr<Cell3d> cell = std::make_unique<Cell3d>();

    TestCrystal(double a, double b, double c, double alpha, double beta, double gamma, int group = 1)
    {
        EXPECT_TRUE(cell->SetGeometry(a, b, c, alpha, beta, gamma));
        EXPECT_TRUE(cell->GetSymmetry()->LoadSpaceGroup(group, "", 0));
        cell->SetDirty(true);
    }

    Atom3d* Add(ElementType element, double x, double y, double z)
    {
        auto* atom = new Atom3d(cell.get(), element); // the cell owns it
        atom->SetXYZ(Point3d(x, y, z) * cell->GetFracToCart());
        return atom;
    }

    bool Build(int method, bool proximity = false, LatticeOffset tile = LatticeOffset(1, 1, 1), double tol = 0.05)
    {
        return cell->Build(Cell3d::BuildInfo(method, tol, proximity, tile));
    }

    std::vector<Atom*> Atoms(const std::function<bool(const Atom&)>& keep) const
    {
        std::vector<Atom*> atoms;
        DescendentIterator it(cell.get(), Atom::classType, false);
        while (Object* o = it.GetNext())
            if (keep(*static_cast<Atom*>(o)))
                atoms.push_back(static_cast<Atom*>(o));
        return atoms;
    }
    std::size_t Count(const std::function<bool(const Atom&)>& keep) const { return Atoms(keep).size(); }
    std::size_t OwnAtoms() const
    {
        return Count([](const Atom& a) { return !a.IsSymmetric() && !a.IsPeriodic(); });
    }
    std::size_t SymmetryImages() const
    {
        return Count([](const Atom& a) { return a.IsSymmetric() && !a.IsPeriodic(); });
    }
    std::vector<Atom*> Shown() const
    {
        return Atoms([](const Atom& a) { return !a.IsClipped(); });
    }
    Point3d Frac(const Atom& atom) const { return atom.GetXYZ() * cell->GetCartToFrac(); }
    std::size_t Bonds() const
    {
        std::size_t ends = 0;
        for (Atom* a : Atoms([](const Atom&) { return true; }))
            ends += static_cast<std::size_t>(a->GetNumBonds());
        return ends / 2;
    }
};

bool NearFrac(const Point3d& p, double x, double y, double z, double tol = 1e-3)
{
    return std::fabs(p.GetX() - x) < tol && std::fabs(p.GetY() - y) < tol && std::fabs(p.GetZ() - z) < tol;
}

// The number of distinct positions, modulo the lattice, of a point under a symmetry's
// operators, for points given in 48ths.
std::size_t ExactOrbitSize(const Symmetry& symmetry, const Point3d& p)
{
    std::set<std::array<int, 3>> orbit;
    for (int k = 0; k < symmetry.GetNumSymmetryOps(); ++k) {
        Point3d q;
        symmetry.GetSymmetryOp(k)->Transform(p, q);
        std::array<int, 3> key;
        for (int i = 0; i < 3; ++i)
            key[i] = ((static_cast<int>(std::lround(q[i] * 48.0)) % 48) + 48) % 48;
        orbit.insert(key);
    }
    return orbit.size();
}

TEST(CrystalBuild, RepeatedOwnAtomsAreMerged)
{
    TestCrystal c(10, 10, 10, 90, 90, 90);
    Atom3d* nearOne = c.Add(ElementCarbon, 0.9999, 0.3, 0.3);
    Atom3d* atZero = c.Add(ElementCarbon, 0.0, 0.3, 0.3);
    c.Add(ElementOxygen, 0.5, 0.5, 0.5);
    c.Add(ElementOxygen, 0.501, 0.5, 0.5); // 0.01 A from the one before
    const uint32_t kept = atZero->GetOID();
    const uint32_t gone = nearOne->GetOID();
    ASSERT_TRUE(c.Build(SymBuildNoPacking));
    EXPECT_EQ(c.OwnAtoms(), 2u);
    EXPECT_NE(Base::GetObject(kept), nullptr);
    EXPECT_EQ(Base::GetObject(gone), nullptr);
}

TEST(CrystalBuild, SpecialPositionsMakeNoSymmetryImage)
{
    // P-1: the origin and (1/2, 0, 0) are inversion centres. The inversion maps (1/2, 0, 0) onto
    // itself moved by -a: the atom's periodic image there, which stays only when a bond reaches
    // it (here from the inversion image of a carbon next to the centre).
    for (const bool bonded : {false, true}) {
        SCOPED_TRACE(bonded);
        TestCrystal c(8, 9, 10, 80, 85, 95, 2);
        c.Add(ElementSodium, 0.0, 0.0, 0.0);
        Atom3d* half = c.Add(ElementChlorine, 0.5, 0.0, 0.0);
        c.Add(ElementCarbon, 0.2, 0.3, 0.4);
        if (bonded)
            c.Add(ElementCarbon, 0.55, 0.1, 0.0);
        ASSERT_TRUE(c.Build(SymBuildNoPacking, bonded));
        EXPECT_EQ(c.OwnAtoms(), bonded ? 4u : 3u);
        EXPECT_EQ(c.SymmetryImages(), bonded ? 2u : 1u); // only the general atoms'
        ReplicateAtom* moved = ReplicateAtom::FindReplicateAtom(half, 0, LatticeOffset(-1, 0, 0));
        if (!bonded) {
            EXPECT_EQ(moved, nullptr);
            continue;
        }
        ASSERT_NE(moved, nullptr);
        EXPECT_TRUE(moved->IsPeriodic());
        EXPECT_TRUE(NearFrac(c.Frac(*moved), -0.5, 0, 0));
        ASSERT_EQ(moved->GetNumBonds(), 1);
        EXPECT_TRUE(static_cast<Atom*>(moved->GetAttached(0))->IsSymmetric());
    }
}

TEST(CrystalBuild, OwnAtomOnAnImageIsDeleted)
{
    TestCrystal c(8, 9, 10, 90, 90, 90, 2);
    c.Add(ElementCarbon, 0.1, 0.2, 0.3);
    Atom3d* repeat = c.Add(ElementCarbon, 0.9, 0.8, 0.7); // the inversion image of the first
    const uint32_t oid = repeat->GetOID();
    ASSERT_TRUE(c.Build(SymBuildNoPacking));
    EXPECT_EQ(Base::GetObject(oid), nullptr);
    EXPECT_EQ(c.OwnAtoms(), 1u);
    EXPECT_EQ(c.SymmetryImages(), 1u);
}

TEST(CrystalBuild, OrbitSizesOnSpecialPositions)
{
    struct Case {
        int group;
        double a, b, c, alpha, beta, gamma;
        std::vector<std::array<double, 3>> sites; // in 48ths where special, as files write them
    };
    const Case cases[] = {
        {14, 7, 8, 9, 90, 105, 90, {{0, 0, 0}, {0.5, 0, 0.5}, {0.1, 0.2, 0.3}}},
        {225, 5.64, 5.64, 5.64, 90, 90, 90, {{0, 0, 0}, {0.5, 0.5, 0.5}, {0.25, 0.25, 0.25}, {0.1, 0.2, 0.3}}},
        {194, 3.2, 3.2, 5.2, 90, 90, 120, {{0.3333, 0.6667, 0.25}, {0, 0, 0}, {0.1667, 0.3333, 0.0625}}},
        {166, 4.5, 4.5, 11.8, 90, 90, 120, {{0, 0, 0}, {0, 0, 0.5}, {0, 0, 0.2083}, {0.5, 0, 0}}},
        {227, 5.43, 5.43, 5.43, 90, 90, 90, {{0.125, 0.125, 0.125}, {0.5, 0.5, 0.5}}},
        {62, 5.4, 7.6, 5.5, 90, 90, 90, {{0.0208, 0.25, 0.9792}, {0, 0, 0}}},
        {229, 4.29, 4.29, 4.29, 90, 90, 90, {{0, 0, 0}, {0.25, 0.25, 0.25}}},
    };
    for (const Case& k : cases) {
        TestCrystal c(k.a, k.b, k.c, k.alpha, k.beta, k.gamma, k.group);
        std::size_t expected = 0;
        for (const auto& s : k.sites) {
            c.Add(ElementCarbon, s[0], s[1], s[2]);
            // The exact site: coordinates given with four decimals stand for 48ths.
            const Point3d exact(std::round(s[0] * 48) / 48, std::round(s[1] * 48) / 48, std::round(s[2] * 48) / 48);
            expected += ExactOrbitSize(*c.cell->GetSymmetry(), exact);
        }
        ASSERT_TRUE(c.Build(SymBuildNoPacking)) << k.group;
        EXPECT_EQ(c.OwnAtoms(), k.sites.size()) << k.group;
        EXPECT_EQ(c.OwnAtoms() + c.SymmetryImages(), expected) << "group " << k.group;
    }
}

TEST(CrystalBuild, RebuildingWithEqualSettingsDoesNothing)
{
    TestCrystal c(8, 9, 10, 90, 90, 90, 2);
    c.Add(ElementCarbon, 0.1, 0.2, 0.3);
    ASSERT_TRUE(c.Build(SymBuildDefault));
    EXPECT_FALSE(c.cell->IsDirty());
    const std::vector<Atom*> images = c.Atoms([](const Atom& a) { return a.IsSymmetric() && !a.IsPeriodic(); });
    ASSERT_EQ(images.size(), 1u);
    const uint32_t oid = images[0]->GetOID();
    EXPECT_FALSE(c.Build(SymBuildDefault));
    // A new tile alone keeps the symmetry images.
    EXPECT_TRUE(c.Build(SymBuildDefault, false, LatticeOffset(2, 1, 1)));
    EXPECT_NE(Base::GetObject(oid), nullptr);
    EXPECT_EQ(c.Shown().size(), 4u);
    // An empty cell builds nothing.
    TestCrystal empty(5, 5, 5, 90, 90, 90);
    EXPECT_FALSE(empty.Build(SymBuildDefault));
}

TEST(CrystalBuild, BondsCopiedAcrossFacesKeepTheirLooks)
{
    // In P-1, A sits on the inversion centre (1/2, 0, 0): its image is A moved by -a, and the
    // bond to B's image is made again from A to that image moved back across the face.
    TestCrystal c(6, 6, 6, 90, 90, 90, 2);
    Atom3d* a = c.Add(ElementCarbon, 0.5, 0.0, 0.0);
    Atom3d* b = c.Add(ElementCarbon, 0.5, 0.15, 0.1);
    Bond* original = a->MakeBond(b, Bond::Double);
    original->SetIsInRing(true);
    ASSERT_TRUE(c.Build(SymBuildNoPacking));

    ReplicateAtom* b2 = ReplicateAtom::FindSymmetryAtom(b, 1);
    ASSERT_NE(b2, nullptr);
    ReplicateAtom* b2Home = ReplicateAtom::FindPeriodicAtom(b2, LatticeOffset(1, 0, 0));
    ASSERT_NE(b2Home, nullptr);
    EXPECT_TRUE(NearFrac(c.Frac(*b2Home), 0.5, -0.15, -0.1));
    std::vector<Bond*> copies;
    copies.push_back(a->FindBond(b2Home));
    ReplicateAtom* aMoved = ReplicateAtom::FindReplicateAtom(a, 0, LatticeOffset(-1, 0, 0));
    ASSERT_NE(aMoved, nullptr);
    copies.push_back(aMoved->FindBond(b2));
    for (const Bond* bond : copies) {
        ASSERT_NE(bond, nullptr);
        EXPECT_EQ(bond->GetType(), Bond::Double);
        EXPECT_DOUBLE_EQ(bond->GetOrder(), 2.0);
        EXPECT_EQ(bond->GetDisplayStyle(), original->GetDisplayStyle());
        EXPECT_TRUE(bond->IsInRing());
    }
}

TEST(CrystalBuild, PackingMethods)
{
    // A C-C molecule whose second atom sticks out across the a face.
    auto make = [](TestCrystal& c) {
        Atom3d* a = c.Add(ElementCarbon, 0.95, 0.5, 0.5);
        Atom3d* b = c.Add(ElementCarbon, 1.05, 0.5, 0.5);
        a->MakeBond(b, Bond::Single);
    };
    {
        TestCrystal c(10, 10, 10, 90, 90, 90);
        make(c);
        ASSERT_TRUE(c.Build(SymBuildUnitCell));
        std::vector<Point3d> shown;
        for (Atom* atom : c.Shown())
            shown.push_back(c.Frac(*atom));
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_TRUE(NearFrac(shown[0], 0.95, 0.5, 0.5));
        EXPECT_TRUE(NearFrac(shown[1], 0.05, 0.5, 0.5)); // folded back in
    }
    {
        // Default packing keeps the molecule whole: its centre (1.0) lies on the face, so it
        // shows on both sides.
        TestCrystal c(10, 10, 10, 90, 90, 90);
        make(c);
        ASSERT_TRUE(c.Build(SymBuildDefault));
        EXPECT_EQ(c.Shown().size(), 4u);
    }
    {
        // A molecule centred outside moves in as a whole.
        TestCrystal c(10, 10, 10, 90, 90, 90);
        Atom3d* a = c.Add(ElementCarbon, 1.02, 0.5, 0.5);
        Atom3d* b = c.Add(ElementCarbon, 1.12, 0.5, 0.5);
        a->MakeBond(b, Bond::Single);
        ASSERT_TRUE(c.Build(SymBuildDefault));
        const std::vector<Atom*> shown = c.Shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_TRUE(NearFrac(c.Frac(*shown[0]), 0.02, 0.5, 0.5));
        EXPECT_TRUE(NearFrac(c.Frac(*shown[1]), 0.12, 0.5, 0.5));
        EXPECT_NE(shown[0]->FindBond(shown[1]), nullptr);
    }
    {
        // Method 0 shows the own atoms only; method 4 the symmetry images as well.
        TestCrystal c(8, 9, 10, 90, 90, 90, 2);
        c.Add(ElementCarbon, 0.1, 0.2, 0.3);
        ASSERT_TRUE(c.Build(SymBuildAsymmetricOnly));
        EXPECT_EQ(c.Shown().size(), 1u);
        ASSERT_TRUE(c.Build(SymBuildNoPacking));
        EXPECT_EQ(c.Shown().size(), 2u);
    }
}

TEST(CrystalBuild, TilingRepeatsBondedAtoms)
{
    TestCrystal c(10, 10, 10, 90, 90, 90);
    Atom3d* a = c.Add(ElementCarbon, 0.4, 0.5, 0.5);
    Atom3d* b = c.Add(ElementOxygen, 0.52, 0.5, 0.5);
    a->MakeBond(b, Bond::Double);
    ASSERT_TRUE(c.Build(SymBuildDefault, false, LatticeOffset(2, 1, 1)));
    ReplicateAtom* a2 = ReplicateAtom::FindReplicateAtom(a, 0, LatticeOffset(1, 0, 0));
    ReplicateAtom* b2 = ReplicateAtom::FindReplicateAtom(b, 0, LatticeOffset(1, 0, 0));
    ASSERT_NE(a2, nullptr);
    ASSERT_NE(b2, nullptr);
    EXPECT_FALSE(a2->IsClipped());
    EXPECT_TRUE(NearFrac(c.Frac(*a2), 1.4, 0.5, 0.5));
    ASSERT_NE(a2->FindBond(b2), nullptr);
    EXPECT_EQ(a2->FindBond(b2)->GetType(), Bond::Double);
    EXPECT_EQ(a2->GetLabel(), a->GetLabel() + "@1,0,0");
    EXPECT_EQ(c.Shown().size(), 4u);
}

TEST(CrystalBuild, ChainPolymerPacksAtomByAtomAlongItsAxis)
{
    // A carbon chain along a (two atoms per 3 A cell, bonded across the a face), lying one
    // cell up along b.
    TestCrystal c(3, 10, 10, 90, 90, 90);
    c.Add(ElementCarbon, 0.9, 1.5, 0.5);
    c.Add(ElementCarbon, 1.4, 1.55, 0.5);
    ASSERT_TRUE(c.Build(SymBuildDefault, true));
    std::vector<Point3d> shown;
    for (Atom* atom : c.Shown())
        shown.push_back(c.Frac(*atom));
    ASSERT_EQ(shown.size(), 2u);
    // Along b the chain moves as a unit; along a each atom is folded into the cell.
    EXPECT_TRUE(NearFrac(shown[0], 0.9, 0.5, 0.5));
    EXPECT_TRUE(NearFrac(shown[1], 0.4, 0.55, 0.5));
}

TEST(CrystalBuild, SodiumMetalBuildsWithoutBonds)
{
    TestCrystal c(4.29, 4.29, 4.29, 90, 90, 90, 229);
    c.Add(ElementSodium, 0.0, 0.0, 0.0);
    ASSERT_TRUE(c.Build(SymBuildDefault, true));
    EXPECT_EQ(c.Bonds(), 0u);
    EXPECT_EQ(c.OwnAtoms() + c.SymmetryImages(), 2u);
    // The corner atom shows at all eight corners, the centre once.
    EXPECT_EQ(c.Shown().size(), 9u);
}

TEST(CrystalBuild, ProximityBondsReachAcrossFaces)
{
    TestCrystal c(10, 10, 10, 90, 90, 90);
    Atom3d* a = c.Add(ElementCarbon, 0.02, 0.5, 0.5);
    Atom3d* b = c.Add(ElementCarbon, 0.88, 0.5, 0.5); // 1.4 A from a across the face
    ASSERT_TRUE(c.Build(SymBuildNoPacking, true));
    ReplicateAtom* bLeft = ReplicateAtom::FindReplicateAtom(b, 0, LatticeOffset(-1, 0, 0));
    ReplicateAtom* aRight = ReplicateAtom::FindReplicateAtom(a, 0, LatticeOffset(1, 0, 0));
    ASSERT_NE(bLeft, nullptr);
    ASSERT_NE(aRight, nullptr);
    EXPECT_NE(a->FindBond(bLeft), nullptr);
    EXPECT_NE(b->FindBond(aRight), nullptr);
    EXPECT_EQ(a->FindBond(b), nullptr);
}

// What a build shows and bonds, as text: each shown atom's label and each bond's two labels.
std::vector<std::string> ShownAndBonded(const TestCrystal& c)
{
    std::vector<std::string> lines;
    for (Atom* atom : c.Atoms([](const Atom&) { return true; })) {
        if (!atom->IsClipped())
            lines.push_back("shown " + atom->GetLabel());
        for (int b = 0; b < atom->GetNumBonds(); ++b) {
            const std::string other = static_cast<Atom*>(atom->GetAttached(b))->GetLabel();
            if (atom->GetLabel() < other)
                lines.push_back("bond " + atom->GetLabel() + " " + other);
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(CrystalBuild, ProximityBondingMakesOnlyTheImagesItBondsTo)
{
    // A crowded P-1 cell: C-O bonded across the a face, N-H inside, and a second H 1.5 A from
    // the N across the b face: within the N's search radius, too far to bond. Such neighbours
    // once became hidden images without a bond (two here, the H's and its inversion image's),
    // atoms of the document that nothing shows but that the charges ran over and the saved
    // file carried. What is shown and bonded stays as it was.
    struct Case {
        int method;
        LatticeOffset tile;
        std::size_t atoms;
        std::vector<std::string> shownAndBonded; // empty: only the counts below are checked
        std::size_t shown, bonds;
    };
    const std::vector<Case> cases = {
        {SymBuildNoPacking, LatticeOffset(1, 1, 1), 14, {
              "bond X0 X1@-1,0,0", "bond X0#1 X1#1@1,0,0", "bond X0#1@-1,0,0 X1#1", "bond X0@1,0,0 X1",
              "bond X2 X3", "bond X2#1 X3#1", "shown X0", "shown X0#1",
              "shown X1", "shown X1#1", "shown X2", "shown X2#1",
              "shown X3", "shown X3#1", "shown X4", "shown X4#1"}, 10, 6},
        {SymBuildDefault, LatticeOffset(1, 1, 1), 19, {
              "bond X0 X1@-1,0,0", "bond X0#1 X1#1@1,0,0", "bond X0#1@-1,0,0 X1#1", "bond X0#1@0,1,1 X1#1@1,1,1",
              "bond X0@1,0,0 X1", "bond X2 X3", "bond X2#1 X3#1", "bond X2#1@1,1,1 X3#1@1,1,1",
              "shown X0#1@0,1,1", "shown X0@1,0,0", "shown X1", "shown X1#1@1,1,1",
              "shown X2", "shown X2#1@1,1,1", "shown X3", "shown X3#1@1,1,1",
              "shown X4", "shown X4#1@1,1,1"}, 10, 8},
        {SymBuildUnitCell, LatticeOffset(1, 1, 1), 21, {
              "bond X0 X1@-1,0,0", "bond X0#1 X1#1@1,0,0", "bond X0#1@-1,0,0 X1#1", "bond X0#1@0,1,1 X1#1@1,1,1",
              "bond X0#1@1,1,1 X1#1@2,1,1", "bond X0@1,0,0 X1", "bond X2 X3", "bond X2#1 X3#1",
              "bond X2#1@1,1,1 X3#1@1,1,1", "shown X0", "shown X0#1@1,1,1", "shown X1",
              "shown X1#1@1,1,1", "shown X2", "shown X2#1@1,1,1", "shown X3",
              "shown X3#1@1,1,1", "shown X4", "shown X4#1@1,1,1"}, 10, 9},
        {SymBuildDefault, LatticeOffset(2, 1, 2), 49, {}, 40, 20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.method);
        TestCrystal c(10, 10, 10, 90, 90, 90, 2);
        const std::vector<std::pair<ElementType, Point3d>> sites = {
            {ElementCarbon, {0.03, 0.40, 0.30}}, {ElementOxygen, {0.90, 0.40, 0.30}},
            {ElementNitrogen, {0.50, 0.12, 0.60}}, {ElementHydrogen, {0.52, 0.21, 0.60}},
            {ElementHydrogen, {0.50, 0.97, 0.60}}};
        for (std::size_t i = 0; i < sites.size(); ++i) {
            const Point3d& f = sites[i].second;
            c.Add(sites[i].first, f.GetX(), f.GetY(), f.GetZ())->SetLabel("X" + std::to_string(i));
        }
        ASSERT_TRUE(c.Build(k.method, true, k.tile));
        EXPECT_EQ(c.Count([](const Atom& a) { return a.IsPeriodic() && a.IsClipped() && a.GetNumBonds() == 0; }), 0u);
        EXPECT_EQ(c.Count([](const Atom&) { return true; }), k.atoms);
        EXPECT_EQ(c.Shown().size(), k.shown);
        EXPECT_EQ(c.Bonds(), k.bonds);
        if (!k.shownAndBonded.empty()) {
            EXPECT_EQ(ShownAndBonded(c), k.shownAndBonded);
        }
    }
}

// Each shown atom's label and position in hexadecimal, sorted.
std::vector<std::string> ShownPositions(const TestCrystal& c)
{
    std::vector<std::string> lines;
    for (const Atom* a : c.Shown()) {
        std::ostringstream line;
        line << std::hexfloat << a->GetLabel() << " " << a->GetXYZ().GetX() << " " << a->GetXYZ().GetY() << " "
             << a->GetXYZ().GetZ();
        lines.push_back(line.str());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool IsUnbondedHiddenImage(const Atom& a)
{
    return a.IsPeriodic() && a.IsClipped() && a.GetNumBonds() == 0;
}

// A CsCl-like cell (P m -3 m): Cs on the corner, Cl in the centre, both on special positions,
// too far apart to bond; and the same cell with a water-like O-H2 group around the Cl site
// (O on the centre, H on the 3-fold axes) that bonds across the faces. Every operator that
// moves the centre onto itself a cell away makes a periodic image of it; with nothing bonded
// to it, none stays hidden. What is shown and bonded is what the build showed and bonded when
// those images stayed.
TEST(CrystalBuild, AtomsOnSpecialPositionsKeepNoUnbondedHiddenImage)
{
    struct Case {
        bool molecule;
        int method;
        LatticeOffset tile;
        std::size_t atoms;
        std::vector<std::string> shownAndBonded; // empty: only the counts below are checked
        std::size_t shown, bonds;
    };
    const std::vector<Case> cases = {
        {false, SymBuildAsymmetricOnly, LatticeOffset(1, 1, 1), 2, {}, 2, 0},
        {false, SymBuildDefault, LatticeOffset(1, 1, 1), 9, {
              "shown Cl", "shown Cs", "shown Cs@0,0,1", "shown Cs@0,1,0",
              "shown Cs@0,1,1", "shown Cs@1,0,0", "shown Cs@1,0,1", "shown Cs@1,1,0",
              "shown Cs@1,1,1"}, 9, 0},
        {false, SymBuildUnitCell, LatticeOffset(1, 1, 1), 2, {}, 2, 0},
        {false, SymBuildNoPacking, LatticeOffset(1, 1, 1), 2, {}, 2, 0},
        {false, SymBuildDefault, LatticeOffset(2, 1, 1), 14, {}, 14, 0},
        {false, SymBuildUnitCell, LatticeOffset(1, 2, 2), 8, {}, 8, 0},
        {true, SymBuildDefault, LatticeOffset(1, 1, 1), 31, {
              "bond H O", "bond H#1 O@-1,-1,0", "bond H#12 O@0,0,-1", "bond H#12@0,0,1 O",
              "bond H#13 O@-1,-1,-1", "bond H#13@1,1,1 O", "bond H#14 O@0,-1,0", "bond H#14@0,1,0 O",
              "bond H#15 O@-1,0,0", "bond H#15@1,0,0 O", "bond H#1@1,1,0 O", "bond H#2 O@-1,0,-1",
              "bond H#2@1,0,1 O", "bond H#3 O@0,-1,-1", "bond H#3@0,1,1 O", "shown Cs",
              "shown Cs@0,0,1", "shown Cs@0,1,0", "shown Cs@0,1,1", "shown Cs@1,0,0",
              "shown Cs@1,0,1", "shown Cs@1,1,0", "shown Cs@1,1,1", "shown H",
              "shown H#12@0,0,1", "shown H#13@1,1,1", "shown H#14@0,1,0", "shown H#15@1,0,0",
              "shown H#1@1,1,0", "shown H#2@1,0,1", "shown H#3@0,1,1", "shown O"}, 17, 15},
        {true, SymBuildNoPacking, LatticeOffset(1, 1, 1), 24, {}, 10, 15},
        {true, SymBuildDefault, LatticeOffset(2, 2, 1), 68, {}, 54, 39},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.molecule << " " << k.method << " " << k.tile.GetAt(0) << k.tile.GetAt(1)
                                        << k.tile.GetAt(2));
        TestCrystal c(4.2, 4.2, 4.2, 90, 90, 90, 221);
        c.Add(ElementCesium, 0, 0, 0)->SetLabel("Cs");
        if (k.molecule) {
            c.Add(ElementOxygen, 0.5, 0.5, 0.5)->SetLabel("O");
            c.Add(ElementHydrogen, 0.64, 0.64, 0.64)->SetLabel("H");
        } else {
            c.Add(ElementChlorine, 0.5, 0.5, 0.5)->SetLabel("Cl");
        }
        ASSERT_TRUE(c.Build(k.method, true, k.tile));
        EXPECT_EQ(c.Count(IsUnbondedHiddenImage), 0u);
        const std::vector<std::string> listing = ShownAndBonded(c);
        EXPECT_EQ(c.Count([](const Atom&) { return true; }), k.atoms);
        EXPECT_EQ(c.Shown().size(), k.shown);
        EXPECT_EQ(c.Bonds(), k.bonds);
        if (!k.shownAndBonded.empty()) {
            EXPECT_EQ(listing, k.shownAndBonded);
        }
    }
}

// Packing and tiling again on the kept images: a smaller tile or another packing method hides
// shown images, and those without a bond go; a later step makes again those it shows, from
// their sources (here where a first build with those settings puts them; an image that an
// operator made may come back apart from its first place by rounding).
TEST(CrystalBuild, PackingAndTilingAgainKeepNoUnbondedHiddenImage)
{
    struct Step {
        int method;
        LatticeOffset tile;
    };
    const std::vector<std::vector<Step>> runs = {
        {{SymBuildDefault, LatticeOffset(2, 2, 2)}, {SymBuildDefault, LatticeOffset(1, 1, 1)}},
        {{SymBuildUnitCell, LatticeOffset(1, 1, 1)}, {SymBuildAsymmetricOnly, LatticeOffset(1, 1, 1)}},
        {{SymBuildDefault, LatticeOffset(1, 1, 1)}, {SymBuildDefault, LatticeOffset(3, 1, 2)},
         {SymBuildUnitCell, LatticeOffset(1, 1, 1)}, {SymBuildDefault, LatticeOffset(2, 1, 1)}},
    };
    for (const auto& run : runs) {
        TestCrystal c(4.2, 4.2, 4.2, 90, 90, 90, 221);
        c.Add(ElementCesium, 0, 0, 0)->SetLabel("Cs");
        c.Add(ElementChlorine, 0.5, 0.5, 0.5)->SetLabel("Cl");
        for (std::size_t n = 0; n < run.size(); ++n) {
            SCOPED_TRACE(n);
            const Step& step = run[n];
            ASSERT_TRUE(c.Build(step.method, true, step.tile));
            EXPECT_EQ(c.Count(IsUnbondedHiddenImage), 0u);
            // The same as a first build with these settings, positions to the last bit.
            TestCrystal fresh(4.2, 4.2, 4.2, 90, 90, 90, 221);
            fresh.Add(ElementCesium, 0, 0, 0)->SetLabel("Cs");
            fresh.Add(ElementChlorine, 0.5, 0.5, 0.5)->SetLabel("Cl");
            ASSERT_TRUE(fresh.Build(step.method, true, step.tile));
            EXPECT_EQ(ShownAndBonded(c), ShownAndBonded(fresh));
            EXPECT_EQ(ShownPositions(c), ShownPositions(fresh));
        }
    }
}

TEST(CrystalBuild, TilingLeavesTheHybridizationEachNewBondPerceives)
{
    // An amide N-C(=O) across the a face, stored hybridizations all wrong before the build:
    // each bond that packing and tiling make perceives its ends' atoms again, the nitrogen
    // last of all after its carbon turned Sp2.
    struct Case {
        int method;
        LatticeOffset tile;
    };
    for (const Case& k : {Case{SymBuildDefault, LatticeOffset(1, 1, 1)}, Case{SymBuildDefault, LatticeOffset(2, 2, 1)},
                          Case{SymBuildUnitCell, LatticeOffset(3, 1, 1)}}) {
        TestCrystal c(10, 10, 10, 90, 90, 90);
        Atom3d* n = c.Add(ElementNitrogen, 0.95, 0.5, 0.5);
        Atom3d* carbon = c.Add(ElementCarbon, 1.08, 0.5, 0.5);
        Atom3d* o = c.Add(ElementOxygen, 1.14, 0.61, 0.5);
        Atom3d* h = c.Add(ElementHydrogen, 0.86, 0.57, 0.5);
        n->MakeBond(carbon, Bond::Single);
        carbon->MakeBond(o, Bond::Double);
        n->MakeBond(h, Bond::Single);
        n->SetHybridization(Atom::Octahedral);
        carbon->SetHybridization(Atom::Sp3);
        o->SetHybridization(Atom::Sp);
        h->SetHybridization(Atom::Sp2);
        ASSERT_TRUE(c.Build(k.method, false, k.tile));
        SCOPED_TRACE(k.tile.GetAt(0));
        EXPECT_EQ(n->GetHybridization(), Atom::Sp2);
        EXPECT_EQ(carbon->GetHybridization(), Atom::Sp2);
        EXPECT_EQ(o->GetHybridization(), Atom::Sp2);
        EXPECT_EQ(h->GetHybridization(), Atom::Sp3);
        EXPECT_GT(c.Count([](const Atom& a) { return a.IsPeriodic() && a.GetNumBonds() > 0; }), 0u);
    }
}

TEST(CrystalBuild, UnbuildRemovesEveryImage)
{
    TestCrystal c(8, 9, 10, 90, 90, 90, 14);
    c.Add(ElementCarbon, 0.1, 0.2, 0.3);
    ASSERT_TRUE(c.Build(SymBuildDefault, true, LatticeOffset(2, 2, 2)));
    EXPECT_GT(c.Count([](const Atom& a) { return a.IsPeriodic(); }), 0u);
    EXPECT_TRUE(c.cell->Unbuild());
    EXPECT_EQ(c.Count([](const Atom& a) { return a.IsA(ReplicateAtom::classType); }), 0u);
    EXPECT_EQ(c.cell->GetReplicateHint(), 0u);
    EXPECT_FALSE(c.cell->Unbuild());
}

TEST(CrystalBuild, AtomsWithoutALatticePlaceAreSkipped)
{
    TestCrystal c(8, 9, 10, 90, 90, 90, 2);
    c.Add(ElementCarbon, 0.1, 0.2, 0.3);
    Atom3d* lost = c.Add(ElementCarbon, 0.0, 0.0, 0.0);
    lost->SetXYZ(Point3d(std::nan(""), 0, 0));
    Atom3d* far = c.Add(ElementCarbon, 0.0, 0.0, 0.0);
    far->SetXYZ(Point3d(3e38, 1e30, 0));
    ASSERT_TRUE(c.Build(SymBuildDefault, true, LatticeOffset(2, 1, 1)));
    EXPECT_EQ(lost->GetNumChildren(), 0);
    EXPECT_EQ(far->GetNumChildren(), 0);
    EXPECT_EQ(c.OwnAtoms(), 3u);
    EXPECT_EQ(c.SymmetryImages(), 1u);
    // A tolerance that is not a number of at least 0 builds nothing.
    EXPECT_FALSE(c.Build(SymBuildDefault, true, LatticeOffset(1, 1, 1), std::nan("")));
    EXPECT_FALSE(c.Build(SymBuildDefault, true, LatticeOffset(1, 1, 1), -0.1));
}

TEST(CrystalBuild, RemovingOneKindClearsItsHintBit)
{
    TestCrystal c(8, 9, 10, 90, 90, 90, 2);
    Atom3d* atom = c.Add(ElementCarbon, 0.1, 0.2, 0.3);
    ASSERT_TRUE(c.Build(SymBuildNoPacking, false, LatticeOffset(2, 1, 1)));
    EXPECT_EQ(c.cell->GetReplicateHint(), Cell::SymmetryImagesMade | Cell::PeriodicImagesMade);
    EXPECT_TRUE(c.cell->ReplicateAtomsExist(4));
    EXPECT_FALSE(c.cell->ReplicateAtomsExist(3));
    EXPECT_TRUE(c.cell->RemoveReplicateAtoms(4));
    EXPECT_FALSE(c.cell->ReplicateAtomsExist(4));
    EXPECT_EQ(c.cell->GetReplicateHint(), Cell::SymmetryImagesMade);
    EXPECT_TRUE(c.cell->RemoveReplicateAtoms(1));
    EXPECT_EQ(c.cell->GetReplicateHint(), 0u);
    EXPECT_EQ(atom->GetNumChildren(), 0);
    // Nothing left to remove: false, and the hint stays as it is.
    c.cell->SetReplicateHint(Cell::PackedPeriodicImagesMade);
    EXPECT_FALSE(c.cell->RemoveReplicateAtoms(0));
    EXPECT_EQ(c.cell->GetReplicateHint(), Cell::PackedPeriodicImagesMade);

    // The list is emptied when not appending, also without atoms of the mode.
    Cell::AtomDataArray list(3);
    c.cell->SetupBuilderAtoms(Cell::SymmetryAtoms, list, false);
    EXPECT_TRUE(list.empty());
    c.cell->SetupBuilderAtoms(Cell::AsymmetricAtoms, list, true);
    c.cell->SetupBuilderAtoms(Cell::AsymmetricAtoms, list, true);
    EXPECT_EQ(list.size(), 2u);
}

TEST(CrystalBuild, NewGeometryMovesTheAsymmetricUnitAndItsImages)
{
    TestCrystal c(8, 9, 10, 90, 90, 90, 2);
    Atom3d* atom = c.Add(ElementCarbon, 0.1, 0.2, 0.3);
    ASSERT_TRUE(c.Build(SymBuildNoPacking));
    const Matrix3x3 before = c.cell->GetCartToFrac();
    ASSERT_TRUE(c.cell->SetA(16));
    c.cell->UpdateASU(before);
    EXPECT_TRUE(NearFrac(c.Frac(*atom), 0.1, 0.2, 0.3));
    ExpectNear(atom->GetXYZ(), 1.6, 1.8, 3.0, 1e-5);
    ReplicateAtom* image = ReplicateAtom::FindSymmetryAtom(atom, 1);
    ASSERT_NE(image, nullptr);
    ExpectNear(image->GetXYZ(), -1.6, -1.8, -3.0, 1e-5);
}

} // namespace
} // namespace Halcyne

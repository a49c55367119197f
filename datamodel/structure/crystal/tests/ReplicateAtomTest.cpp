// ReplicateAtom: images without a chemical parent, labels and kinds, the texts shown to users,
// the searches by position, operator and offset, and the stored tolerance.
#include "datamodel/structure/crystal/ReplicateAtom.h"

#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"

#include "core/tests/CoreTestHelpers.h"
#include "datamodel/structure/tests/StructureStore.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Halcyne {
namespace {

using testing::ExpectNear;

// Builds small trees of atoms and images under a Cell3d and checks what the images report about
// themselves. MakeSymmetric hangs an image with an operator under an atom, and MakePeriodic hangs
// one with a lattice offset under an atom or under such a symmetry image, so an atom, its symmetry
// image and a periodic image can form a chain. Labels, element and position are derived along that
// chain. The same-coordinate tolerance is static and shared by all images, so the test that
// changes it holds a guard whose destructor puts the old value back, even when an ASSERT leaves
// the test early.
struct ToleranceGuard {
    double saved = ReplicateAtom::GetSameCoordTol();
    ~ToleranceGuard() { ReplicateAtom::SetSameCoordTol(saved); }
};

TEST(ReplicateAtom, WithoutChemicalParent)
{
    ReplicateAtom image;
    // An image has no element of its own but reads it through its chemical parent, so without one
    // it must answer with placeholders and zeros.
    EXPECT_EQ(image.GetElementName(), "????");
    EXPECT_EQ(image.GetElementSymbol(), "??");
    EXPECT_EQ(image.GetAtomicNumber(), 0);
    EXPECT_EQ(image.GetBondingRadius(), 0.0f);
    EXPECT_FALSE(image.HasAncestor(Cell::classType));
    EXPECT_FALSE(image.IsPeriodic());
    EXPECT_FALSE(image.IsSymmetric());
    EXPECT_EQ(image.GetCommonName(), "ReplicateAtom");
    // Without a cell (a fresh image has none above it) nothing is made and the image stays
    // unattached.
    Atom3d source(nullptr, ElementCarbon);
    EXPECT_FALSE(image.MakePeriodic(&source, LatticeOffset(1, 0, 0)));
    EXPECT_EQ(image.GetParent(), nullptr);
    EXPECT_FALSE(image.MakeSymmetric(&source, 1));
    EXPECT_EQ(image.GetParent(), nullptr);
    // A refused call must not leave the image half attached: neither side of the link may show it.
    EXPECT_EQ(source.GetNumChildren(), 0);
    // Any parent is allowed for it.
    Atom3d other(nullptr, ElementOxygen);
    auto loose = std::make_unique<ReplicateAtom>();
    EXPECT_TRUE(loose->IsValidParent(&other));
}

// An image's label is the printed form of its chemical parent's label with the operator and
// the offset: the source label as "%s" reads it (to a NUL), formed labels, long labels, and
// offsets of any sign.
TEST(ReplicateAtom, ImageLabelsArePrintedFormsOfTheParentLabel)
{
    Cell3d cell;
    ASSERT_TRUE(cell.GetSymmetry()->LoadSpaceGroup(14, "", 0));
    struct Case {
        std::string label;
        int op;
        LatticeOffset offset;
    };
    // The rows pair each operator index of group 14 (0 to 3, 0 being the identity) with offsets
    // that reach both ends of the 16-bit range, and with a 300-letter label that would show any
    // truncation.
    const std::vector<Case> cases = {
        {"X", 1, LatticeOffset(1, 0, 0)},
        {"", 2, LatticeOffset(-1, 5, 0)},
        {std::string("A\0B", 3), 3, LatticeOffset(0, 0, -7)},
        {std::string(300, 'L'), 1, LatticeOffset(12345, -32768, 32767)},
        {"C 1", 0, LatticeOffset(0, -1, 1)},
    };
    for (const Case& c : cases) {
        auto* x = new Atom3d(&cell, ElementCarbon);
        x->SetLabel(c.label);
        x->SetXYZ(Point3d(1, 2, 3));
        // The label is read back so that the expected texts start from what the atom really holds,
        // whatever SetLabel makes of an empty text or a NUL.
        const std::string label = x->GetLabel();
        const int a = c.offset.GetAt(0), b = c.offset.GetAt(1), d = c.offset.GetAt(2);
        auto* sym = new ReplicateAtom;
        ASSERT_TRUE(sym->MakeSymmetric(x, c.op));
        // A symmetry image names its operator even when it is the identity: "C 1" with operator 0
        // gives "C 1#0".
        EXPECT_EQ(sym->GetLabel(), FormatText("%s#%d", label.c_str(), c.op));
        auto* own = new ReplicateAtom;
        ASSERT_TRUE(own->MakePeriodic(x, c.offset, &cell));
        EXPECT_EQ(own->GetLabel(), FormatText("%s@%d,%d,%d", label.c_str(), a, b, d));
        auto* image = new ReplicateAtom;
        ASSERT_TRUE(image->MakePeriodic(sym, c.offset, &cell));
        // A periodic image leaves operator 0 out, although its symmetry parent shows it: "C 1#0"
        // moved by (0,-1,1) is "C 1@0,-1,1", while "X#1" moved by (1,0,0) is "X#1@1,0,0".
        const std::string expected = c.op == 0 ? FormatText("%s@%d,%d,%d", label.c_str(), a, b, d)
                                               : FormatText("%s#%d@%d,%d,%d", label.c_str(), c.op, a, b, d);
        EXPECT_EQ(image->GetLabel(), expected);
    }
}

TEST(ReplicateAtom, LabelsKindsAndOperatorTexts)
{
    Cell3d cell;
    ASSERT_TRUE(cell.GetSymmetry()->LoadSpaceGroup(14, "", 0));
    auto* x = new Atom3d(&cell, ElementCarbon);
    x->SetLabel("X");
    x->SetXYZ(Point3d(1, 2, 3));
    auto* sym = new ReplicateAtom;
    ASSERT_TRUE(sym->MakeSymmetric(x, 2));
    EXPECT_EQ(sym->GetLabel(), "X#2");
    EXPECT_EQ(sym->GetCommonName(), "SymmetryAtom");
    EXPECT_EQ(sym->GetPropertyAsString("Operator"), "2");
    EXPECT_EQ(sym->GetElementSymbol(), "C");
    EXPECT_EQ(ReplicateAtom::FindSymmetryAtom(x, 2), sym);
    // -x, -y, -z of (0.1, 0.2, 0.3).
    ExpectNear(sym->GetXYZ(), -1, -2, -3, 1e-5);
    EXPECT_NE(cell.GetReplicateHint() & Cell::SymmetryImagesMade, 0u);

    auto* periodic = new ReplicateAtom;
    // The periodic image hangs under the symmetry image, not under the atom. Its periodic parent
    // is therefore sym, while its chemical parent is found further up, at x.
    ASSERT_TRUE(periodic->MakePeriodic(sym, LatticeOffset(1, 0, 0), &cell));
    EXPECT_EQ(periodic->GetLabel(), "X#2@1,0,0");
    EXPECT_EQ(periodic->GetCommonName(), "PeriodicAtom");
    EXPECT_EQ(periodic->GetPropertyAsString("operator"), "2 (1,0,0)");
    EXPECT_EQ(periodic->GetPeriodicParent(), sym);
    EXPECT_EQ(periodic->GetChemicalParent(), x);
    EXPECT_TRUE(periodic->IsPeriodicTiled());
    // The cell edge is 10, so x at (1,2,3) is (0.1,0.2,0.3); operator 2 negates it and the offset
    // adds 1 to the first coordinate: -0.1 + 1 = 0.9. The blank at the end belongs to the text.
    EXPECT_EQ(periodic->GetPropertyAsString("Fractional XYZ"), "0.9000 -0.2000 -0.3000 ");
    EXPECT_FALSE(periodic->SetPropertyFromString("Operator", "3"));
    EXPECT_NE(cell.GetReplicateHint() & Cell::PeriodicImagesMade, 0u);
    EXPECT_EQ(ReplicateAtom::FindPeriodicAtom(sym, LatticeOffset(1, 0, 0)), periodic);
    EXPECT_EQ(ReplicateAtom::FindReplicateAtom(sym, 2, LatticeOffset(1, 0, 0)), periodic);

    // Moving the atom moves its images.
    x->SetXYZ(Point3d(2, 2, 3));
    // The new x coordinate 2 passes down the chain in order: sym gets -2, then periodic gets -2 +
    // 10 = 8.
    ReplicateAtom::UpdateCoords(x, &cell);
    ExpectNear(sym->GetXYZ(), -2, -2, -3, 1e-5);
    ExpectNear(periodic->GetXYZ(), 8, -2, -3, 1e-5);

    // Removing the symmetry images takes their periodic images along.
    const uint32_t oid = periodic->GetOID();
    EXPECT_TRUE(ReplicateAtom::RemoveAllSymmetryChildren(x));
    EXPECT_EQ(Base::GetObject(oid), nullptr);
    EXPECT_EQ(x->GetNumChildren(), 0);
}

TEST(ReplicateAtom, FindByPositionUsesTheSameCoordinateTolerance)
{
    Cell3d cell;
    auto* atom = new Atom3d(&cell, ElementCarbon);
    auto* image = new ReplicateAtom;
    ASSERT_TRUE(image->MakePeriodic(atom, LatticeOffset(1, 0, 0), &cell));
    const Point3d at = image->GetXYZ();
    // The two probes lie about 0.127 and 0.141 from the image, one on each side of the limit. This
    // needs the tolerance at its starting value, so a test that changes it must restore it.
    EXPECT_EQ(ReplicateAtom::FindReplicateAtom(atom, at + Point3d(0.09, 0.09, 0)), image);
    EXPECT_EQ(ReplicateAtom::FindReplicateAtom(atom, at + Point3d(0.1, 0.1, 0)), nullptr);
    // The atom itself is never the answer.
    EXPECT_EQ(ReplicateAtom::FindReplicateAtom(image, at), nullptr);
}

TEST(ReplicateAtom, ConstructSymmetryAtomsUnderP1MakesNone)
{
    Cell3d cell;
    auto* atom = new Atom3d(&cell, ElementCarbon);
    // P1 holds just the identity, whose image would lie on the atom itself, so no child is made.
    ReplicateAtom::ConstructSymmetryAtoms(atom, &cell, cell.GetFracToCart(), cell.GetCartToFrac(),
                                          *cell.GetSymmetry());
    EXPECT_EQ(atom->GetNumChildren(), 0);
}

TEST(ReplicateAtom, BondIdentifiersWrapWithoutOverflow)
{
    Cell3d cell;
    auto* a = new Atom3d(&cell, ElementCarbon);
    auto* b = new Atom3d(&cell, ElementCarbon);
    a->MakeBond(b, Bond::Double);
    auto* ia = new ReplicateAtom;
    auto* ib = new ReplicateAtom;
    // Both ends get the same offset, because the copied bond must join the images that lie in the
    // same cell.
    ASSERT_TRUE(ia->MakePeriodic(a, LatticeOffset(0, 1, 0), &cell));
    ASSERT_TRUE(ib->MakePeriodic(b, LatticeOffset(0, 1, 0), &cell));
    ia->SetID(3000000);
    ia->ConstructBonds(a);
    Bond* copy = ia->FindBond(ib);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), Bond::Double);
    // 3000000 * 1000 is 3000000000, beyond the largest 32-bit int. The unsigned product is well
    // defined, and its conversion gives -1294967296; a signed product would be undefined
    // behaviour.
    EXPECT_EQ(copy->GetID(), static_cast<int>(3000000u * 1000u));
}

TEST(ReplicateAtom, StoredToleranceIsTakenOnlyWithinBounds)
{
    ToleranceGuard guard;
    ReplicateAtom::SetSameCoordTol(0.5);
    ReplicateAtom image;
    const std::vector<uint8_t> bytes = structtest::StoreObject(image, image.GetOID());
    const std::string key = "ReplicateAtom Same CoordTol";
    const auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    ASSERT_NE(at, bytes.end());
    // The stored double starts two bytes after the end of the key text, so this offset depends on
    // the stored layout.
    const std::size_t value = static_cast<std::size_t>(at - bytes.begin()) + key.size() + 2;
    auto load = [&](double stored) {
        // Each load patches its own copy, so one value cannot leak into the next. Loading must
        // succeed even when the tolerance is refused.
        std::vector<uint8_t> copy = bytes;
        std::memcpy(&copy[value], &stored, 8);
        EXPECT_NE(structtest::LoadAs<ReplicateAtom>(copy), nullptr);
    };
    // 0.19 differs from the 0.5 in the stored bytes and from every patched value, so a tolerance
    // taken by mistake shows up.
    ReplicateAtom::SetSameCoordTol(0.19);
    // NaN needs its own case: it compares false with both bounds, so a test for "below or above"
    // would let it through.
    for (double refused : {std::nan(""), -0.1, 10.5, std::numeric_limits<double>::infinity()}) {
        load(refused);
        EXPECT_EQ(ReplicateAtom::GetSameCoordTol(), 0.19) << refused;
    }
    load(0.25);
    EXPECT_EQ(ReplicateAtom::GetSameCoordTol(), 0.25);
}

} // namespace
} // namespace Halcyne

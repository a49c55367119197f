// The pharmacophore features: ranges, acceptor, donor and ring arrows (anchored and free),
// point types and colours, point offsets, the wire spheres, identity through QueryFeature and
// what survives the deletion of watched objects.
#include "datamodel/measure/DirectionalFeatures.h"
#include "datamodel/measure/FittedFeatures.h"
#include "datamodel/measure/LocationFeature.h"
#include "datamodel/measure/PointFeature.h"
#include "datamodel/measure/PointOffsetFeature.h"
#include "datamodel/measure/RangeFeatures.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "core/SolidPrimitives.h"
#include "datamodel/measure/tests/GeometricMonitorTestUtil.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/structure/tests/StructureTestObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Halcyne {
namespace {

using geomtest::ExpectPointNear;
using StructureTest::AddAtom;

// Builds a selection in the order the objects are listed. That order carries meaning below: an
// angle takes its vertex from the second place, and a dihedral runs through its atoms from first
// to last.
OrdCollection FeatureSelection(std::initializer_list<Object*> objects)
{
    OrdCollection c;
    for (Object* o : objects)
        c.Add(o);
    return c;
}

// Measures the angle in degrees between two directions, not two positions, by placing both as
// points around the origin. A caller has to subtract the atom's position first; the ether case can
// skip this because its oxygen sits at the origin.
double FeatureAngleBetween(const Point3d& u, const Point3d& v)
{
    return Angle(u, Point3d::origin, v);
}

// Unit vector with each component about 0.577. It is the fallback direction when the bonds give
// none, so a head at length 2.4 lies about 1.386 from its atom along x, y and z.
const Point3d kFeatureDiagonal = Point3d(1, 1, 1) / std::sqrt(3.0);

// One NaN or infinite coordinate is enough to fail. This catches a direction normalised from a
// zero vector, which would otherwise spread through the later arithmetic.
bool IsFinitePosition(const Point3d& p)
{
    return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

// Range features

TEST(RangeFeatureTest, RangeTextsAndSettings)
{
    // Objects made with new take the holder as their parent, so the test does not delete them
    // itself. The holder has to stay alive for as long as the raw pointers are used.
    auto holder = StructureTest::MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(1.5, 0, 0));
    Atom3d* c = AddAtom(holder.get(), "C", Point3d(1.5, 1.5, 0));
    auto* angle = new AngleFeature(holder.get(), a, b, c, 99.6f, 120.4f);
    // Angle limits are shown as whole degrees, so 99.6 reads 100 and 120.4 reads 120. Distances
    // keep one decimal, so 3.26 reads 3.3. The two spellings, "range" here and "Range" below, show
    // that the property name ignores case.
    EXPECT_EQ(angle->GetPropertyAsString("range"), "100 - 120");
    auto* distance = new DistanceFeature(holder.get(), a, b, 2.5f, 3.26f);
    EXPECT_EQ(distance->GetPropertyAsString("Range"), "2.5 - 3.3");
    EXPECT_EQ(distance->GetAnnotation(), "");

    // For a refused text, lower and upper hold 1 and 2, the values set before the attempt, so
    // these rows also check that nothing was changed.
    struct Case {
        const char* text;
        bool accepted;
        float lower;
        float upper;
    };
    // Reversed limits are put in order, so "5 - 3" gives 3 and 5. A comma or a dash separates the
    // numbers but a space alone does not, and a leading minus is read as a sign. Words in front,
    // non-finite numbers and 2e6, which is too large, are refused.
    const Case cases[] = {
        {"5 - 3", true, 3, 5},     {"3,5", true, 3, 5},         {"-10 - 10", true, -10, 10},
        {"3 5", false, 1, 2},      {"range 3 - 5", false, 1, 2}, {"", false, 1, 2},
        {"nan - 3", false, 1, 2},  {"3 - 2e6", false, 1, 2},    {"inf - 1", false, 1, 2},
    };
    for (const Case& k : cases) {
        // Both limits are reset for each text because a refusal must leave the pair whole. In "3 -
        // 2e6" the first number is fine by itself, yet lower has to stay 1 and not become 3.
        distance->SetLower(1);
        distance->SetUpper(2);
        EXPECT_EQ(distance->SetPropertyFromString("Range", k.text), k.accepted) << k.text;
        EXPECT_EQ(distance->GetLower(), k.lower) << k.text;
        EXPECT_EQ(distance->GetUpper(), k.upper) << k.text;
    }
    // The value is well formed here; the empty property name alone causes the refusal.
    EXPECT_FALSE(distance->SetPropertyFromString("", "1 - 2"));

    ObjectPropertyArray properties;
    const int count = distance->GetProperties(properties);
    // An assertion rather than an expectation, because calling back() on an empty array is
    // undefined. The range is appended last, after whatever other properties the object lists.
    ASSERT_GT(count, 0);
    EXPECT_EQ(properties.back().GetName(), "Range");
    EXPECT_EQ(properties.back().GetAccess(), 3);
}

TEST(RangeFeatureTest, SuggestionsAndRecentring)
{
    auto holder = StructureTest::MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(1.54, 0, 0));
    a->MakeBond(b, Bond::Single);
    std::string text = "kept";
    // A bond stands for its two atoms. The suggestion is the current distance with 0.5 on either
    // side: 1.54 gives 1.04 to 2.04.
    EXPECT_TRUE(DistanceFeature::SuggestedValue(FeatureSelection({a->GetBond(0)}), text));
    EXPECT_EQ(text, "1.04 - 2.04");
    Atom3d* c = AddAtom(holder.get(), "C", Point3d(0, 2, 0));
    // The text is reset to a marker so that a write during the refused call would show. Three
    // atoms define no single distance, and the output string must then stay as it was.
    text = "kept";
    EXPECT_FALSE(DistanceFeature::SuggestedValue(FeatureSelection({a, b, c}), text));
    EXPECT_EQ(text, "kept");

    // A tetrahedral angle and a 60 degree dihedral.
    const double t = 109.47 * M_PI / 180;
    // The vertex v has one arm along +x and the other turned by 109.47 degrees in the xy plane.
    // The angle suggestion spans 10 degrees to either side, hence 99.47 to 119.47.
    Atom3d* v = AddAtom(holder.get(), "C", Point3d(10, 0, 0));
    Atom3d* p = AddAtom(holder.get(), "C", Point3d(11, 0, 0));
    Atom3d* q = AddAtom(holder.get(), "C", Point3d(10 + std::cos(t), std::sin(t), 0));
    EXPECT_TRUE(AngleFeature::SuggestedValue(FeatureSelection({p, v, q}), text));
    EXPECT_EQ(text, "99.47 - 119.47");
    const double r = 60 * M_PI / 180;
    // The middle bond d1-d2 runs along x. Seen along it, d0 points to +y and d3 is turned 60
    // degrees from +y towards +z, so the dihedral is 60 degrees and the suggestion is 50 to 70.
    Atom3d* d0 = AddAtom(holder.get(), "C", Point3d(20, 1, 0));
    Atom3d* d1 = AddAtom(holder.get(), "C", Point3d(20, 0, 0));
    Atom3d* d2 = AddAtom(holder.get(), "C", Point3d(21.5, 0, 0));
    Atom3d* d3 = AddAtom(holder.get(), "C", Point3d(21.5, std::cos(r), std::sin(r)));
    EXPECT_TRUE(DihedralFeature::SuggestedValue(FeatureSelection({d0, d1, d2, d3}), text));
    EXPECT_EQ(text, "50.00 - 70.00");

    auto* distance = new DistanceFeature(holder.get(), a, b, 2.0f, 3.0f);
    // Setting the distance does two things: it moves the atoms from 1.54 to 4.0 apart, and it
    // centres the range on the new value. The range stays as wide as before, so 2.0 to 3.0 becomes
    // 3.5 to 4.5.
    distance->SetDistance(4.0);
    EXPECT_FLOAT_EQ(distance->GetLower(), 3.5f);
    EXPECT_FLOAT_EQ(distance->GetUpper(), 4.5f);
    EXPECT_NEAR(a->GetXYZ().Distance(b->GetXYZ()), 4.0, 1e-5);
}

// Directional features

struct CarbonylFixture {
    // Members are initialised in the order they are declared, so the holder must come before the
    // atoms that are created under it. The bond is made in the constructor body, once both atoms
    // exist. With carbon at -x from the oxygen, the projection points along +x.
    std::unique_ptr<Object> holder = StructureTest::MakeHolder();
    Atom3d* oxygen = AddAtom(holder.get(), "O", Point3d(0, 0, 0));
    Atom3d* carbon = AddAtom(holder.get(), "C", Point3d(-1.2, 0, 0));
    CarbonylFixture() { oxygen->MakeBond(carbon, Bond::Double); }
};

TEST(AcceptorFeatureTest, CarbonylHeads)
{
    struct Case {
        const char* orientation;
        Point3d head;
        const char* shown;
    };
    // The projection lies 2.4 straight away from the carbon. Lone pairs are turned 60 degrees from
    // it in the plane: 2.4 * cos 60 = 1.2 and 2.4 * sin 60 = 2.078. A carbonyl oxygen has two of
    // them, so asking for a third, or for an empty name, gives the projection.
    const Case cases[] = {
        {"Projection", Point3d(2.4, 0, 0), "Projection"},
        {"First Lone Pair", Point3d(1.2, -2.078, 0), "First Lone Pair"},
        {"sEcOnD lone pair", Point3d(1.2, 2.078, 0), "Second Lone Pair"},
        {"Third Lone Pair", Point3d(2.4, 0, 0), "Projection"},
        {"", Point3d(2.4, 0, 0), "Projection"},
    };
    for (const Case& c : cases) {
        // A fresh molecule and feature per row, so that a row falling back to the projection
        // cannot inherit the orientation of the row before it.
        CarbonylFixture m;
        auto* acceptor = new AcceptorFeature(m.holder.get(), m.oxygen);
        // The setter reports success even for the rows that fall back to the projection; the
        // effect shows in the head position and in the text read back.
        EXPECT_TRUE(acceptor->SetPropertyFromString("orientation", c.orientation));
        // The tolerance is wider than elsewhere because the expected 2.078 is itself rounded.
        ExpectPointNear(acceptor->GetHead(), c.head, 2e-3);
        ExpectPointNear(acceptor->GetTail(), Point3d(0, 0, 0));
        // The head can be read from the feature, from its head point and as the feature's own
        // position. The three must agree, and the tail stays on the oxygen.
        ExpectPointNear(acceptor->GetHeadPoint()->GetXYZ(), c.head, 2e-3);
        ExpectPointNear(acceptor->GetXYZ(), acceptor->GetHead());
        EXPECT_EQ(acceptor->GetPropertyAsString("Orientation"), c.shown) << c.orientation;
    }
}

// The lone pairs of an atom bonded in any direction: a mirrored rotation would miss these
// angles.
TEST(AcceptorFeatureTest, LonePairsStandAtTheirAnglesToTheBonds)
{
    auto holder = StructureTest::MakeHolder();
    const Point3d at(1, 2, 3);
    Atom3d* oxygen = AddAtom(holder.get(), "O", at);
    // The bond is deliberately along no axis and the oxygen is off the origin, so a result that is
    // right only in an axis-aligned frame would fail here.
    Atom3d* carbon = AddAtom(holder.get(), "C", at + Point3d(0.3, -0.9, 0.6));
    oxygen->MakeBond(carbon, Bond::Single); // one neighbour, three lone pairs
    auto* acceptor = new AcceptorFeature(holder.get(), oxygen);
    // Points from the oxygen to its neighbour. The projection runs the opposite way, so the angle
    // between them is 180 degrees; the three lone pairs stand at the tetrahedral 109.5 degrees to
    // the bond.
    const Point3d bond = carbon->GetXYZ() - at;
    EXPECT_NEAR(FeatureAngleBetween(acceptor->GetHead() - at, bond), 180, 1e-2);
    for (auto o : {AcceptorFeature::Orientation::FirstLonePair, AcceptorFeature::Orientation::SecondLonePair,
                   AcceptorFeature::Orientation::ThirdLonePair}) {
        acceptor->SetOrientation(o);
        EXPECT_NEAR(FeatureAngleBetween(acceptor->GetHead() - at, bond), 109.5, 0.1);
        // Choosing a lone pair turns the arrow without changing its length of 2.4.
        EXPECT_NEAR(acceptor->GetHead().Distance(at), 2.4, 1e-4);
    }

    // A carbonyl turned away from the axes: lone pairs 120 degrees from the bond.
    Atom3d* o2 = AddAtom(holder.get(), "O", at);
    // This oxygen shares its position with the first one but has its own carbon. The expected
    // angle is measured to that bonded carbon, so the nearby atoms of the first molecule must have
    // no influence.
    Atom3d* c2 = AddAtom(holder.get(), "C", at + Point3d(-0.5, 0.7, 0.9));
    o2->MakeBond(c2, Bond::Double);
    auto* carbonyl = new AcceptorFeature(holder.get(), o2);
    carbonyl->SetOrientation(AcceptorFeature::Orientation::FirstLonePair);
    EXPECT_NEAR(FeatureAngleBetween(carbonyl->GetHead() - at, c2->GetXYZ() - at), 120, 0.1);

    // An ether oxygen with a 104.5 degree bond angle.
    Atom3d* ether = AddAtom(holder.get(), "O", Point3d(0, 0, 0));
    // The two carbons sit 52.25 degrees above and below the -x axis. Their directions add up to a
    // vector along -x, which places the projection head at exactly (2.4, 0, 0).
    const double half = 104.5 / 2 * M_PI / 180;
    Atom3d* n1 = AddAtom(holder.get(), "C", Point3d(-std::cos(half), std::sin(half), 0) * 1.4);
    Atom3d* n2 = AddAtom(holder.get(), "C", Point3d(-std::cos(half), -std::sin(half), 0) * 1.4);
    ether->MakeBond(n1, Bond::Single);
    ether->MakeBond(n2, Bond::Single);
    auto* e = new AcceptorFeature(holder.get(), ether);
    ExpectPointNear(e->GetHead(), Point3d(2.4, 0, 0), 1e-4);
    e->SetOrientation(AcceptorFeature::Orientation::FirstLonePair);
    // The ether's lone pairs lie out of the plane of its bonds, mirrored through it: z changes
    // sign and y does not. With y at 0 and 54.75 degrees on either side of the plane, z is about
    // 1.96 and -1.96.
    const Point3d l1 = e->GetHead();
    e->SetOrientation(AcceptorFeature::Orientation::SecondLonePair);
    const Point3d l2 = e->GetHead();
    EXPECT_NEAR(FeatureAngleBetween(l1, l2), 109.5, 0.1);
    EXPECT_NEAR(l1.GetZ(), -l2.GetZ(), 1e-4);
    EXPECT_NEAR(l1.GetY(), l2.GetY(), 1e-4);
}

TEST(AcceptorFeatureTest, DegenerateAtomsTakeTheDiagonal)
{
    auto holder = StructureTest::MakeHolder();
    // An oxygen between two atoms on a line, a nitrile nitrogen, an atom without neighbours.
    Atom3d* linear = AddAtom(holder.get(), "O", Point3d(0, 0, 0));
    // The two neighbours pull in exactly opposite directions, so the sum of the bond directions is
    // zero and there is nothing to point away from.
    linear->MakeBond(AddAtom(holder.get(), "C", Point3d(-1.4, 0, 0)), Bond::Single);
    linear->MakeBond(AddAtom(holder.get(), "C", Point3d(1.4, 0, 0)), Bond::Single);
    // One neighbour and one lone pair (as a nitrile nitrogen): a carbanion on one bond.
    Atom3d* nitrile = AddAtom(holder.get(), "C", Point3d(5, 0, 0));
    nitrile->SetFormalCharge(-1, 1);
    nitrile->MakeBond(AddAtom(holder.get(), "C", Point3d(3.85, 0, 0)), Bond::Single);
    Atom3d* lone = AddAtom(holder.get(), "O", Point3d(10, 0, 0));
    Atom3d* overlapping = AddAtom(holder.get(), "O", Point3d(20, 0, 0));
    // The bonded carbon has the same coordinates as the oxygen. The bond has zero length, so
    // normalising it would divide by zero.
    overlapping->MakeBond(AddAtom(holder.get(), "C", Point3d(20, 0, 0)), Bond::Double);
    for (Atom3d* atom : {linear, nitrile, lone, overlapping}) {
        // Values 0 to 3 are cast to the orientation type, so the fallback is checked for four
        // orientations on each of the four atoms, and the result must not depend on the choice.
        for (int o = 0; o < 4; ++o) {
            auto* acceptor = new AcceptorFeature(holder.get(), atom);
            acceptor->SetOrientation(static_cast<AcceptorFeature::Orientation>(o));
            const Point3d head = acceptor->GetHead();
            // Stops at the first non-finite head, ahead of the comparisons. The expected place is
            // the atom plus 2.4 along the diagonal; for the atom at (5, 0, 0) that is about
            // (6.386, 1.386, 1.386).
            ASSERT_TRUE(IsFinitePosition(head));
            ExpectPointNear(head, atom->GetXYZ() + kFeatureDiagonal * 2.4, 1e-4);
            ExpectPointNear(acceptor->GetHeadPoint()->GetXYZ(), head, 1e-4);
        }
    }
}

TEST(AcceptorFeatureTest, AmineHeadFollowsItsNeighbours)
{
    auto holder = StructureTest::MakeHolder();
    // The nitrogen stands 0.4 above the plane of three evenly spaced neighbours. Their sideways
    // parts cancel and the sum points down, so the head goes up along z to 0.4 + 2.4 = 2.8.
    Atom3d* n = AddAtom(holder.get(), "N", Point3d(0, 0, 0.4));
    Atom3d* ns[3];
    for (int i = 0; i < 3; ++i) {
        const double a = i * 2 * M_PI / 3;
        ns[i] = AddAtom(holder.get(), "C", Point3d(std::cos(a), std::sin(a), 0));
        n->MakeBond(ns[i], Bond::Single);
    }
    auto* acceptor = new AcceptorFeature(holder.get(), n);
    // An amine nitrogen has one lone pair, so asking for the second still gives the same upward
    // head. The orientation read back is nevertheless the one that was set.
    acceptor->SetOrientation(AcceptorFeature::Orientation::SecondLonePair);
    ExpectPointNear(acceptor->GetHead(), Point3d(0, 0, 2.8), 1e-4);
    EXPECT_EQ(acceptor->GetOrientation(), AcceptorFeature::Orientation::SecondLonePair);
    // Moving a neighbour turns the head at the next read.
    ns[0]->SetXYZ(Point3d(0, 0, -1));
    // No update call is made in between, so the head has to be worked out from the current
    // neighbour positions when read. The limit of 0.1 only asks that it moved, not where it went.
    EXPECT_GT(acceptor->GetHead().Distance(Point3d(0, 0, 2.8)), 0.1);
}

TEST(DonorFeatureTest, HeadsAndSelection)
{
    auto holder = StructureTest::MakeHolder();
    Atom3d* oxygen = AddAtom(holder.get(), "O", Point3d(0, 0, 0));
    Atom3d* hydrogen = AddAtom(holder.get(), "H", Point3d(0.96, 0, 0));
    oxygen->MakeBond(hydrogen, Bond::Single);
    // The donor arrow starts at the hydrogen, not at the oxygen, and points away from the oxygen.
    // The head is therefore at 0.96 + 2.4 = 3.36.
    auto* donor = new DonorFeature(holder.get(), hydrogen);
    ExpectPointNear(donor->GetTail(), Point3d(0.96, 0, 0));
    ExpectPointNear(donor->GetHead(), Point3d(3.36, 0, 0), 1e-5);
    EXPECT_EQ(donor->GetColor(), Color::Magenta());
    EXPECT_EQ(donor->GetLabel(), "Donor");
    EXPECT_EQ(donor->GetHeadPoint()->GetLabel(), "Donor_head");
    EXPECT_EQ(donor->GetTailPoint()->GetType(), "HBDonor_Tail");
    // The selection has to be a single hydrogen. Adding the oxygen it is bonded to already makes
    // it invalid.
    EXPECT_TRUE(DonorFeature::CanCreate(FeatureSelection({hydrogen})));
    EXPECT_FALSE(DonorFeature::CanCreate(FeatureSelection({oxygen})));
    EXPECT_FALSE(DonorFeature::CanCreate(FeatureSelection({hydrogen, oxygen})));

    // A hydrogen without a bond has no direction to point away from, so the donor uses the same
    // diagonal fallback as the acceptor.
    Atom3d* bare = AddAtom(holder.get(), "H", Point3d(5, 0, 0));
    ExpectPointNear((new DonorFeature(holder.get(), bare))->GetHead(), Point3d(5, 0, 0) + kFeatureDiagonal * 2.4, 1e-5);
    // Neighbours on opposite sides cancel.
    Atom3d* bridge = AddAtom(holder.get(), "H", Point3d(10, 0, 0));
    bridge->MakeBond(AddAtom(holder.get(), "O", Point3d(9, 0, 0)), Bond::Single);
    bridge->MakeBond(AddAtom(holder.get(), "O", Point3d(11, 0, 0)), Bond::Single);
    ExpectPointNear((new DonorFeature(holder.get(), bridge))->GetHead(), Point3d(10, 0, 0) + kFeatureDiagonal * 2.4, 1e-5);
}

TEST(DirectionalFeatureTest, LengthPropertyArrowAndAnchor)
{
    CarbonylFixture m;
    auto* acceptor = new AcceptorFeature(m.holder.get(), m.oxygen);
    EXPECT_EQ(acceptor->GetPropertyAsString("length"), "2.400");
    // Parsing takes the leading number and ignores what follows it. This is more lenient than the
    // range property, whose text must match as a whole form.
    EXPECT_TRUE(acceptor->SetPropertyFromString("Length", "2.5 x"));
    EXPECT_DOUBLE_EQ(acceptor->GetLength(), 2.5);
    // No leading number, a non-finite number, a value that is too large and an empty text are
    // refused. The length from the accepted text must survive all five attempts.
    for (const char* bad : {"abc", "nan", "inf", "2e6", ""})
        EXPECT_FALSE(acceptor->SetPropertyFromString("Length", bad)) << bad;
    EXPECT_DOUBLE_EQ(acceptor->GetLength(), 2.5);
    // A negative length is allowed and mirrors the head through the tail: the direction stays +x,
    // so -1 gives (-1, 0, 0). Zero puts the head on the tail.
    acceptor->SetLength(-1);
    ExpectPointNear(acceptor->GetHead(), Point3d(-1, 0, 0));
    acceptor->SetLength(0);
    ExpectPointNear(acceptor->GetHead(), acceptor->GetTail());
    acceptor->SetLength(2.0);
    // While the atom exists it decides the position, so a position set from outside has no effect.
    // The head stays 2.0 along +x and the annotation sits 0.4 above it in z.
    acceptor->SetXYZ(Point3d(9, 9, 9));
    ExpectPointNear(acceptor->GetXYZ(), Point3d(2, 0, 0));
    ExpectPointNear(acceptor->GetAnnotationXYZ(), Point3d(2, 0, 0.4));

    DisplayList3D list;
    acceptor->Display(list);
    ASSERT_EQ(list.GetNumCones(), 1);
    // The arrow tip is a cone over the last 0.6 of the length, here from 1.4 to 2.0, and one
    // cylinder makes up the shaft. The cone carries the id of the feature, not that of its head
    // point.
    ExpectPointNear(list.GetCone(0).GetBase(), Point3d(1.4, 0, 0));
    ExpectPointNear(list.GetCone(0).GetTip(), Point3d(2, 0, 0));
    EXPECT_EQ(list.GetCone(0).GetID(), acceptor->GetOID());
    ASSERT_EQ(list.GetNumOpaqueCylinders(), 1);
    // The head point cannot be moved while the atom anchors the feature; this changes further
    // down, once the atom is deleted.
    EXPECT_FALSE(acceptor->GetHeadPoint()->GetMovable());

    ObjectPropertyArray properties;
    acceptor->GetProperties(properties);
    // Guards the unsigned subtraction below, which would wrap around for fewer than two
    // properties. Length comes before Orientation.
    ASSERT_GE(properties.size(), 2u);
    EXPECT_EQ(properties[properties.size() - 2].GetName(), "Length");
    EXPECT_EQ(properties.back().GetName(), "Orientation");

    // Without its atom the feature follows its points at its length.
    structuretest::DestroyNode(m.oxygen);
    EXPECT_EQ(acceptor->GetAcceptorAtom(), nullptr);
    ExpectPointNear(acceptor->GetHead(), Point3d(2, 0, 0));
    PointFeature* head = acceptor->GetHeadPoint();
    // The feature is free now, so moving the head point sets the direction while the length stays
    // 2.0. From the tail at the origin, (0, 5, 0) is pulled back to (0, 2, 0), for the feature and
    // the point alike.
    head->SetXYZ(Point3d(0, 5, 0));
    EXPECT_TRUE(head->GetMovable());
    ExpectPointNear(acceptor->GetHead(), Point3d(0, 2, 0));
    ExpectPointNear(head->GetXYZ(), Point3d(0, 2, 0));
    EXPECT_TRUE(acceptor->GetTailPoint()->GetMovable());
}

TEST(DirectionalFeatureTest, FeaturesFromTwoPoints)
{
    auto holder = StructureTest::MakeHolder();
    struct Case {
        double apart;
        int kind; // 0 acceptor, 1 donor, 2 ring
        double length;
    };
    // Acceptor and donor take their length from the distance between the points. The ring feature
    // keeps 3.0 whatever the distance, so with points 1.5 apart its head is pushed outwards.
    for (const Case& c : {Case{3.1, 0, 3.1}, Case{2.9, 1, 2.9}, Case{1.5, 2, 3.0}}) {
        auto* tail = new PointFeature(holder.get());
        tail->SetXYZ(Point3d(1, 1, 1));
        auto* head = new PointFeature(holder.get());
        head->SetXYZ(Point3d(1, 1 + c.apart, 1));
        DirectionalFeature* feature = nullptr;
        if (c.kind == 0)
            feature = new AcceptorFeature(holder.get(), tail, head);
        else if (c.kind == 1)
            feature = new DonorFeature(holder.get(), tail, head);
        else
            feature = new RingAromaticFeature(holder.get(), tail, head);
        EXPECT_NEAR(feature->GetLength(), c.length, 1e-5);
        // Both points were created under the holder and are moved under the feature, which makes
        // them its children.
        EXPECT_EQ(tail->GetParent(), feature);
        EXPECT_EQ(head->GetParent(), feature);
        ExpectPointNear(feature->GetXYZ(), Point3d(1, 1 + c.length, 1), 1e-5);
        ExpectPointNear(head->GetXYZ(), Point3d(1, 1 + c.length, 1), 1e-5);
        // A head moved to 5.0 comes back to the length, in the direction of the move.
        head->SetXYZ(Point3d(1, 1, 6));
        ExpectPointNear(feature->GetXYZ(), Point3d(1, 1, 1 + c.length), 1e-5);
        // A point on the tail leaves the head there.
        head->SetXYZ(Point3d(1, 1, 1));
        ExpectPointNear(feature->GetXYZ(), Point3d(1, 1, 1), 1e-5);
    }
    // What matters is that the constructor copes with two null points; the comparison itself holds
    // whenever the constructor returns.
    EXPECT_EQ(new AcceptorFeature(holder.get(), nullptr, nullptr) != nullptr, true);
}

// A benzene ring in the xy plane around (5, 0, 0), sp2 ring atoms.
std::vector<Atom3d*> AddFeatureBenzene(Object* parent)
{
    std::vector<Atom3d*> ring;
    for (int i = 0; i < 6; ++i) {
        // The atoms stand 60 degrees apart on a circle of radius 1.39. In a regular hexagon the
        // side equals the radius, so the bonds are 1.39 long too. The first atom is at (6.39, 0,
        // 0).
        const double a = i * M_PI / 3;
        ring.push_back(AddAtom(parent, "C", Point3d(5 + 1.39 * std::cos(a), 1.39 * std::sin(a), 0)));
    }
    // The remainder closes the ring by joining atom 5 to atom 0. Ring membership and hybridization
    // are set by hand here, and a caller may override the hybridization afterwards.
    for (int i = 0; i < 6; ++i)
        ring[i]->MakeBond(ring[(i + 1) % 6], Bond::Aromatic)->SetIsInRing(true);
    for (Atom3d* a : ring)
        a->SetHybridization(Atom::Sp2);
    return ring;
}

TEST(RingAromaticFeatureTest, HeadAlongTheNormalAndSelection)
{
    auto holder = StructureTest::MakeHolder();
    const std::vector<Atom3d*> ring = AddFeatureBenzene(holder.get());
    OrdCollection atoms;
    for (Atom3d* a : ring)
        atoms.Add(a);
    EXPECT_TRUE(RingAromaticFeature::CanCreate(atoms));
    auto* feature = new RingAromaticFeature(holder.get(), atoms);
    EXPECT_EQ(feature->GetPropertyAsString("Length"), "3.000");
    ExpectPointNear(feature->GetCentroid(), Point3d(5, 0, 0), 1e-4);
    // The value is a position, not a unit vector: the head lies 3.0 from a centroid that has z =
    // 0. The sign is left open because the normal of a plane may point either way.
    EXPECT_NEAR(std::fabs(feature->GetNormal().GetZ()), 3.0, 1e-4);
    // The children are the centroid point, the normal point and the plane. The count falls to two
    // when the plane goes at the end of the test.
    EXPECT_EQ(feature->GetNumChildren(), 3);
    EXPECT_NE(feature->GetRingAromaticPlane(), nullptr);
    EXPECT_EQ(feature->GetCentroidPoint()->GetType(), "Ring_Aromatic_Centroid");
    EXPECT_EQ(feature->GetNormalPoint()->GetColor(), PointFeature::RingAromaticColor);

    Atom3d* sp3 = AddAtom(holder.get(), "C", Point3d(9, 0, 0));
    Atom3d* other = AddAtom(holder.get(), "C", Point3d(9, 1, 0));
    sp3->MakeBond(other, Bond::Single);
    struct Case {
        OrdCollection selection;
        bool ok;
    };
    // Two ring atoms, or a ring atom with a bond, are enough. A single atom is not, nor are two
    // bonds without an atom, even though these bonds touch three ring atoms. One sp3 atom spoils
    // an otherwise valid selection.
    const Case cases[] = {
        {FeatureSelection({ring[0], ring[1]}), true},
        {FeatureSelection({ring[0], ring[0]->GetBond(0)}), true},
        {FeatureSelection({ring[0]}), false},
        {FeatureSelection({ring[0]->GetBond(0), ring[1]->GetBond(1)}), false},
        {FeatureSelection({ring[0], ring[1], sp3}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RingAromaticFeature::CanCreate(c.selection), c.ok);

    // Two ring atoms: the head lies 3.0 from the first towards the second.
    auto* two = new RingAromaticFeature(holder.get(), FeatureSelection({ring[0], ring[1]}));
    // Two atoms define no plane, so the line between them gives the direction. From (6.39, 0, 0)
    // it runs at 120 degrees in the xy plane, which puts the head at about (4.89, 2.60, 0).
    const Point3d towards = Normalize(ring[1]->GetXYZ() - ring[0]->GetXYZ());
    ExpectPointNear(two->GetNormal(), ring[0]->GetXYZ() + towards * 3.0, 1e-4);

    // Deleting a ring atom takes the plane; the feature stays under the free rule.
    structuretest::DestroyNode(ring[2]);
    EXPECT_EQ(feature->GetRingAromaticPlane(), nullptr);
    EXPECT_EQ(feature->GetNumChildren(), 2);
    // The feature has lost the source of its normal but keeps its two points. The head must still
    // be finite, and the normal point can be moved from now on.
    EXPECT_TRUE(IsFinitePosition(feature->GetNormal()));
    EXPECT_TRUE(feature->GetNormalPoint()->GetMovable());
}

// Point features

TEST(PointFeatureTest, BestTypesAndColours)
{
    auto holder = StructureTest::MakeHolder();
    // No position is given because the type is chosen from element, bonds, charge and
    // hybridization. Three single bonds make this nitrogen count as ionizable; the one below with
    // four bonds does not.
    Atom3d* amine = AddAtom(holder.get(), "N");
    for (int i = 0; i < 3; ++i)
        amine->MakeBond(AddAtom(holder.get(), "C", Point3d(i, 1, 0)), Bond::Single);
    Atom3d* ammonium = AddAtom(holder.get(), "N");
    for (int i = 0; i < 4; ++i)
        ammonium->MakeBond(AddAtom(holder.get(), "C", Point3d(i, 2, 0)), Bond::Single);
    // The two oxygens differ in their bonds: one carries a hydrogen and counts as ionizable, while
    // the double-bonded one is typed as a hydrophobe.
    Atom3d* hydroxyl = AddAtom(holder.get(), "O");
    hydroxyl->MakeBond(AddAtom(holder.get(), "H"), Bond::Single);
    hydroxyl->MakeBond(AddAtom(holder.get(), "C"), Bond::Single);
    Atom3d* carbonyl = AddAtom(holder.get(), "O");
    carbonyl->MakeBond(AddAtom(holder.get(), "C"), Bond::Double);
    Atom3d* anion = AddAtom(holder.get(), "C");
    // A formal charge decides the type here whatever the element: a carbon becomes
    // Charged_Negative and an oxygen Charged_Positive.
    anion->SetFormalCharge(-1, 1);
    Atom3d* cation = AddAtom(holder.get(), "O");
    cation->SetFormalCharge(1, 1);
    const std::vector<Atom3d*> benzene = AddFeatureBenzene(holder.get());
    // The same ring as the benzene, aromatic bonds included, with the hybridization changed to
    // sp3. The differing result shows that hybridization makes a ring aromatic for the type
    // choice.
    std::vector<Atom3d*> cyclohexane = AddFeatureBenzene(holder.get());
    for (Atom3d* a : cyclohexane)
        a->SetHybridization(Atom::Sp3);
    auto* point = new PointFeature(holder.get());
    auto* otherPoint = new PointFeature(holder.get());

    struct Case {
        OrdCollection selection;
        const char* type;
        Color color;
    };
    const auto ringOf = [](const std::vector<Atom3d*>& atoms) {
        OrdCollection c;
        for (Atom3d* a : atoms)
            c.Add(a);
        return c;
    };
    // A lone point keeps the type Point, while two points or an empty selection give a plain
    // centroid. As soon as an atom is in the selection it decides, so a point with the amine is
    // typed like the amine alone.
    const Case cases[] = {
        {FeatureSelection({amine}), "Ionizable_Positive", Color::Red()},
        {FeatureSelection({ammonium}), "Centroid", Color::Green()},
        {FeatureSelection({hydroxyl}), "Ionizable_Negative", Color::Blue()},
        {FeatureSelection({carbonyl}), "Hydrophobe", Color::Cyan()},
        {FeatureSelection({anion}), "Charged_Negative", Color::Blue()},
        {FeatureSelection({cation}), "Charged_Positive", Color::Red()},
        {ringOf(benzene), "Hydrophobe_Aromatic", Color(74, 199, 255)},
        {ringOf(cyclohexane), "Hydrophobe", Color::Cyan()},
        {FeatureSelection({point}), "Point", Color::Green()},
        {FeatureSelection({}), "Centroid", Color::Green()},
        {FeatureSelection({point, otherPoint}), "Centroid", Color::Green()},
        {FeatureSelection({point, amine}), "Ionizable_Positive", Color::Red()},
    };
    for (const Case& c : cases) {
        auto* feature = new PointFeature(holder.get(), c.selection);
        EXPECT_EQ(feature->GetType(), c.type);
        EXPECT_EQ(feature->GetColor(), c.color) << c.type;
        EXPECT_EQ(feature->GetAnnotation(), c.type);
    }
    // No row above produces the aliphatic type, so its colour is checked on the constant.
    EXPECT_EQ(PointFeature::HydrophobeAliphaticColor, Color(0, 172, 255));

    // A selection needs an atom to be offered for creation. The constructor is less strict: the
    // table above builds features from a lone point and from nothing.
    EXPECT_FALSE(PointFeature::CanCreate(FeatureSelection({point})));
    EXPECT_TRUE(PointFeature::CanCreate(FeatureSelection({point, amine})));
    EXPECT_TRUE(PointFeature::CanCreate(FeatureSelection({amine})));
    EXPECT_FALSE(PointFeature::CanCreate(FeatureSelection({amine->GetBond(0)})));
    EXPECT_FALSE(PointFeature::CanCreate(FeatureSelection({})));
}

TEST(PointFeatureTest, TypeTextsRadiiAndKeptColours)
{
    auto holder = StructureTest::MakeHolder();
    auto* point = new PointFeature(holder.get());
    EXPECT_EQ(point->GetType(), "Point");
    struct Case {
        const char* text;
        const char* type; // null: refused
    };
    // The text is matched by the words in it, in either case and in varying order, not by the
    // exact type name. "Cation" and "charge" do not contain "positive" and both come out negative.
    // "Point" is a valid type for SetType but is refused as a property text.
    const Case cases[] = {
        {"positive ion", "Ionizable_Positive"},    {"Cation", "Ionizable_Negative"},
        {"Ring_Aromatic_Centroid", "Centroid"},    {"aromatic hydrophobe", "Hydrophobe_Aromatic"},
        {"HYDROPHOBE aliphatic", "Hydrophobe_Aliphatic"}, {"charged positive", "Charged_Positive"},
        {"charge", "Charged_Negative"},            {"Point", nullptr},
        {"Donor", nullptr},                        {"", nullptr},
    };
    for (const Case& c : cases) {
        // The type is put back before each text, so a refused one must still read Point.
        point->SetType("Point");
        EXPECT_EQ(point->SetPropertyFromString("type", c.text), c.type != nullptr) << c.text;
        EXPECT_EQ(point->GetType(), c.type != nullptr ? c.type : "Point") << c.text;
    }
    const ObjectProperty type = point->GetPropertyAsObjectProperty("Type");
    EXPECT_EQ(type.GetPropertyType(), ObjectProperty::Choice);

    point->SetType("HBDonor_Head");
    EXPECT_FLOAT_EQ(point->GetBlobRadius(), 2.2f);
    // Setting the type a point already has must not touch a colour chosen by hand. A real change
    // does reset it: after the loop below the colour is green.
    point->SetColor(Color::Red());
    point->SetType("HBDonor_Head");
    EXPECT_EQ(point->GetColor(), Color::Red());
    // The larger radius of 2.2 belongs to the exact spelling HBDonor_Head. The lower case form
    // gets the ordinary 1.6, so the type is compared with regard to case here, unlike the property
    // texts.
    for (const char* t : {"HBDonor_Tail", "hbdonor_head", ""}) {
        point->SetType(t);
        EXPECT_FLOAT_EQ(point->GetBlobRadius(), 1.6f) << t;
    }
    EXPECT_EQ(point->GetColor(), Color::Green());
}

TEST(PointFeatureTest, PointsAndCentroidsOutliveTheirAtoms)
{
    auto holder = StructureTest::MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(2, 0, 0));
    auto* point = new PointFeature(holder.get(), FeatureSelection({a, b}));
    auto* centroid = new CentroidFeature(holder.get(), FeatureSelection({a, b}));
    auto* monitor = new CentroidMonitor(holder.get(), FeatureSelection({a, b}));
    // The id is kept because the monitor's pointer dangles once the monitor is deleted. Looking
    // the id up afterwards tells whether the object still exists.
    const uint32_t monitorId = monitor->GetOID();
    ExpectPointNear(centroid->GetXYZ(), Point3d(1, 0, 0));
    ExpectPointNear(point->GetXYZ(), Point3d(1, 0, 0));
    EXPECT_EQ(point->GetType(), "Hydrophobe");
    EXPECT_EQ(centroid->GetAnnotation(), "");
    std::string text = "kept";
    // A centroid has no value to suggest, so the call is refused and the marker text stays.
    EXPECT_FALSE(CentroidFeature::SuggestedValue(FeatureSelection({a, b}), text));
    EXPECT_EQ(text, "kept");
    structuretest::DestroyNode(a);
    // The centroid of the remaining atom is that atom's own position, so the point moves from x =
    // 1 to x = 2. The plain monitor on the same atoms does not adapt and is deleted with the first
    // of them.
    ExpectPointNear(centroid->GetXYZ(), Point3d(2, 0, 0));
    ExpectPointNear(point->GetXYZ(), Point3d(2, 0, 0));
    EXPECT_EQ(Base::GetObject(monitorId), nullptr);
    structuretest::DestroyNode(b);
    // With nothing left to watch, both features keep their last position instead of falling back
    // to the origin.
    EXPECT_EQ(point->GetNumItemsMonitoring(), 0);
    ExpectPointNear(point->GetXYZ(), Point3d(2, 0, 0));
    ExpectPointNear(centroid->GetXYZ(), Point3d(2, 0, 0));
}

// Point offsets

TEST(PointOffsetFeatureTest, OffsetPoints)
{
    struct Case {
        float offset;
        bool percent;
        Point3d first;
        Point3d second;
        Point3d expected;
    };
    // With percent set, the offset is a fraction of the distance and not a number out of 100: 0.5
    // of 3 gives 1.5, and 2.0 goes past the second point to 6. A negative offset lies behind the
    // first point. Coincident points give no direction, so the result stays on the first.
    const Case cases[] = {
        {1.0f, false, Point3d(0, 0, 0), Point3d(3, 0, 0), Point3d(1, 0, 0)},
        {0.5f, true, Point3d(0, 0, 0), Point3d(3, 0, 0), Point3d(1.5, 0, 0)},
        {2.0f, true, Point3d(0, 0, 0), Point3d(3, 0, 0), Point3d(6, 0, 0)},
        {-1.0f, false, Point3d(0, 0, 0), Point3d(3, 0, 0), Point3d(-1, 0, 0)},
        {4.0f, false, Point3d(1, 1, 1), Point3d(1, 1, 1), Point3d(1, 1, 1)},
    };
    for (const Case& c : cases) {
        auto holder = StructureTest::MakeHolder();
        Atom3d* a = AddAtom(holder.get(), "C", c.first);
        Atom3d* b = AddAtom(holder.get(), "C", c.second);
        auto* feature = new PointOffsetFeature(holder.get(), a, b, c.offset, c.percent);
        ExpectPointNear(feature->GetPoint(), c.expected);
        // The position follows from the two watched objects and the offset, so setting it directly
        // has no effect.
        feature->SetXYZ(Point3d(9, 9, 9));
        ExpectPointNear(feature->GetXYZ(), c.expected);
    }
}

TEST(PointOffsetFeatureTest, SelectionNormalsPropertiesAndDeletion)
{
    auto holder = StructureTest::MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(2, 0, 0));
    Atom3d* c = AddAtom(holder.get(), "C", Point3d(0, 2, 0));
    a->MakeBond(b, Bond::Single);
    // A bond counts as its two atoms. The selection has to yield exactly two places, so one atom
    // is too few and three are too many.
    EXPECT_TRUE(PointOffsetFeature::CanCreate(FeatureSelection({a->GetBond(0)})));
    EXPECT_TRUE(PointOffsetFeature::CanCreate(FeatureSelection({a, b})));
    EXPECT_FALSE(PointOffsetFeature::CanCreate(FeatureSelection({a})));
    EXPECT_FALSE(PointOffsetFeature::CanCreate(FeatureSelection({a, b, c})));
    auto* onBond = new PointOffsetFeature(holder.get(), FeatureSelection({a->GetBond(0)}), 0.5f, false);
    // The bond is broken up into its atoms, and the offset is measured from the first one.
    EXPECT_EQ(onBond->GetItem(0), a);
    // A selection that CanCreate refuses can still be passed to the constructor. The feature then
    // watches nothing, and its label does not contain the usual name.
    auto* none = new PointOffsetFeature(holder.get(), FeatureSelection({a}), 0.5f, true);
    EXPECT_EQ(none->GetNumItemsMonitoring(), 0);
    EXPECT_EQ(none->GetLabel().find("PointOffset"), std::string::npos);

    // A normal monitor given first goes second.
    auto* plane = new PlaneMonitor(holder.get(), FeatureSelection({a, b, c}));
    Atom3d* d = AddAtom(holder.get(), "C", Point3d(1, 1, 4));
    // The plane is z = 0 and its normal is taken through d at (1, 1, 4). The offset runs from d
    // along that normal, so z becomes 2 or 6, depending on which way the normal points, and x
    // stays 1.
    auto* normal = new NormalMonitor(holder.get(), plane, d);
    auto* along = new PointOffsetFeature(holder.get(), normal, d, 2.0f, false);
    EXPECT_EQ(along->GetItem(0), d);
    EXPECT_TRUE(along->HasNormal());
    EXPECT_NEAR(std::fabs(along->GetXYZ().GetZ() - 4), 2.0, 1e-4);
    EXPECT_NEAR(along->GetXYZ().GetX(), 1, 1e-4);

    // The property text has one decimal while the annotation below has two. Texts without a number
    // and values as large as 1e7 are refused; negative offsets are allowed.
    EXPECT_EQ(onBond->GetPropertyAsString("Offset"), "0.5");
    EXPECT_FALSE(onBond->SetPropertyFromString("Offset", "far"));
    EXPECT_FALSE(onBond->SetPropertyFromString("Offset", "1e7"));
    EXPECT_TRUE(onBond->SetPropertyFromString("offset", "-1.5"));
    EXPECT_FLOAT_EQ(onBond->GetOffset(), -1.5f);
    // Set to true first so that the next step shows a change. The text "yes" is accepted but means
    // false, while "TRUE" in capitals means true.
    onBond->SetIsPercent(true);
    EXPECT_TRUE(onBond->SetPropertyFromString("Is Percent", "yes"));
    EXPECT_FALSE(onBond->GetIsPercent());
    EXPECT_TRUE(onBond->SetPropertyFromString("Is Percent", "TRUE"));
    EXPECT_EQ(onBond->GetPropertyAsString("Is Percent"), "True");
    onBond->SetOffset(2);
    onBond->SetIsPercent(false);
    EXPECT_EQ(onBond->GetPropertyAsString("Offset"), "2.0");
    EXPECT_EQ(onBond->GetAnnotation(), "PointOffset:2.00");
    onBond->SetIsPercent(true);
    onBond->SetOffset(0.5f);
    // The percent sign is added to the stored fraction without multiplying by 100, so half the
    // distance reads 0.50%.
    EXPECT_EQ(onBond->GetAnnotation(), "PointOffset:0.50%");

    // An offset needs both of its ends, so it goes when one of them is deleted, unlike the
    // centroids above. The id is read first because the pointer is invalid after that.
    const uint32_t id = onBond->GetOID();
    structuretest::DestroyNode(b);
    EXPECT_EQ(Base::GetObject(id), nullptr);
}

TEST(PointOffsetFeatureTest, DefaultMadeIsAbsoluteAtZero)
{
    // Reads the class's prototype object, which was made without a selection or an offset, to
    // check the starting values. The cast is unchecked and relies on the prototype being of this
    // very class.
    const auto* prototype = static_cast<const PointOffsetFeature*>(PointOffsetFeature::classInstance);
    EXPECT_FLOAT_EQ(prototype->GetOffset(), 0.0f);
    EXPECT_FALSE(prototype->GetIsPercent());
}

// Location and exclusion features

std::vector<ArcPrimitive> WireArcsOf(Object& o)
{
    // The display list is local, so the arcs are copied out and stay valid after it is gone.
    DisplayList3D list;
    o.Display(list);
    std::vector<ArcPrimitive> arcs;
    for (int i = 0; i < list.GetNumArcs(); ++i)
        arcs.push_back(list.GetArc(i));
    return arcs;
}

TEST(LocationFeatureTest, RadiiLabelsAndWireSphere)
{
    auto holder = StructureTest::MakeHolder();
    Atom3d* n1 = AddAtom(holder.get(), "N", Point3d(0, 0, 0));
    n1->SetLabel("N1");
    n1->SetColor(Color::Blue());
    auto* head = new PointFeature(holder.get());
    head->SetType("HBDonor_Head");
    auto* plain = new PointFeature(holder.get());
    struct Case {
        Geometric* object;
        float expected;
    };
    // A watched point feature brings its own radius, 2.2 for a donor head and 1.6 otherwise, which
    // replaces the 1.5 passed in. An atom leaves the given radius in force.
    for (const Case& c : {Case{head, 2.2f}, Case{plain, 1.6f}, Case{n1, 1.5f}})
        EXPECT_FLOAT_EQ((new LocationFeature(holder.get(), c.object, 1.5f, false))->GetRadius(), c.expected);

    auto* location = new LocationFeature(holder.get(), n1, 1.5f, false);
    // A location that is not excluded takes over label and colour from its object, which is why
    // both were set on the atom beforehand. The annotation stands 0.1 outside the sphere, at 1.5 +
    // 0.1 along x.
    EXPECT_EQ(location->GetLabel(), "N1");
    EXPECT_EQ(location->GetColor(), Color::Blue());
    EXPECT_EQ(location->GetObject(), n1);
    ExpectPointNear(location->GetAnnotationXYZ(), Point3d(1.6, 0, 0));
    const std::vector<ArcPrimitive> arcs = WireArcsOf(*location);
    ASSERT_EQ(arcs.size(), 9u);
    // The wire sphere has three great circles and six smaller ones, cut half a radius from the
    // centre along each axis in both directions. Their radius is sqrt(1.5^2 - 0.75^2), about
    // 1.299, which equals 1.5 * sqrt(3) / 2.
    const double s = 1.5 * std::sqrt(3.0) / 2;
    const Point3d centres[] = {Point3d(0, 0, 0), Point3d(0, 0, 0), Point3d(0, 0, 0),
                               Point3d(0.75, 0, 0), Point3d(-0.75, 0, 0), Point3d(0, 0.75, 0),
                               Point3d(0, -0.75, 0), Point3d(0, 0, 0.75), Point3d(0, 0, -0.75)};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(arcs[i].GetNumSegments(), 24);
        EXPECT_EQ(arcs[i].GetWidth(), 1);
        ExpectPointNear(arcs[i].GetCenter(), centres[i]);
        EXPECT_NEAR(arcs[i].GetStart().Distance(centres[i]), i < 3 ? 1.5 : s, 1e-5);
        // The start of each arc must lie on the sphere. Its length can be compared with the radius
        // directly because the sphere is centred on the origin.
        EXPECT_NEAR(arcs[i].GetStart().Length(), 1.5, 1e-5);
    }

    auto* excluded = new LocationFeature(holder.get(), n1, 1.5f, true);
    EXPECT_EQ(excluded->GetLabel(), "Excluded");
    EXPECT_EQ(excluded->GetColor(), Color::Cyan());
    // Clearing the flag changes the label to Location, not back to the atom's N1, and leaves the
    // cyan colour in place.
    excluded->SetIsExcluded(false);
    EXPECT_EQ(excluded->GetLabel(), "Location");
    EXPECT_EQ(excluded->GetColor(), Color::Cyan());

    // A radius must be above zero, finite and not too large. The offset property, by contrast,
    // accepts negative values.
    for (const char* bad : {"0", "-1", "big", "nan", "2e6"})
        EXPECT_FALSE(location->SetPropertyFromString("Radius", bad)) << bad;
    EXPECT_TRUE(location->SetPropertyFromString("radius", "2"));
    EXPECT_EQ(location->GetPropertyAsString("Radius"), "2.0");

    Atom3d* other = AddAtom(holder.get(), "C", Point3d(1, 0, 0));
    n1->MakeBond(other, Bond::Single);
    OrdCollection mixed = FeatureSelection({n1->GetBond(0), n1, other, new PlaneFeature(holder.get(), FeatureSelection({n1, other}))});
    EXPECT_EQ(LocationFeature::ApplyFilters(mixed), 2);
    EXPECT_FALSE(LocationFeature::CanCreate(FeatureSelection({n1->GetBond(0)})));
    EXPECT_TRUE(LocationFeature::CanCreate(FeatureSelection({n1})));

    // The sphere follows its atom and ignores a position set on itself. It cannot exist without
    // the atom, so deleting the atom removes it.
    n1->SetXYZ(Point3d(0, 3, 0));
    location->SetXYZ(Point3d(7, 7, 7));
    ExpectPointNear(location->GetXYZ(), Point3d(0, 3, 0));
    const uint32_t id = location->GetOID();
    structuretest::DestroyNode(n1);
    EXPECT_EQ(Base::GetObject(id), nullptr);
}

TEST(ExclusionFeatureTest, FreeAndWatchingSpheres)
{
    auto holder = StructureTest::MakeHolder();
    // Made without an object to watch, the sphere can be placed freely, starts with radius 3.0 and
    // shows that radius as its annotation. The annotation stands 0.05 outside the sphere.
    auto* free = new ExclusionFeature(holder.get());
    EXPECT_EQ(free->GetColor(), Color::Grey());
    EXPECT_FLOAT_EQ(free->GetRadius(), 3.0f);
    EXPECT_EQ(free->GetAnnotation(), "3.0");
    ExpectPointNear(free->GetAnnotationXYZ(), Point3d(3.05, 0, 0));
    free->SetXYZ(Point3d(1, 2, 3));
    ExpectPointNear(free->GetXYZ(), Point3d(1, 2, 3));
    const std::vector<ArcPrimitive> arcs = WireArcsOf(*free);
    ASSERT_EQ(arcs.size(), 9u);
    // The same nine circles as a location sphere, drawn with 12 segments instead of 24.
    for (const ArcPrimitive& arc : arcs)
        EXPECT_EQ(arc.GetNumSegments(), 12);

    Atom3d* atom = AddAtom(holder.get(), "C", Point3d(4, 0, 0));
    auto* onAtom = new ExclusionFeature(holder.get(), FeatureSelection({atom}), 2.0f);
    ExpectPointNear(onAtom->GetXYZ(), Point3d(4, 0, 0));
    // While the atom exists it decides the centre, so this call has no effect. After the atom is
    // deleted the sphere stays at its last place, (5, 0, 0), and from then on takes the position
    // it is given.
    onAtom->SetXYZ(Point3d(0, 0, 0));
    ExpectPointNear(onAtom->GetXYZ(), Point3d(4, 0, 0));
    atom->SetXYZ(Point3d(5, 0, 0));
    ExpectPointNear(onAtom->GetXYZ(), Point3d(5, 0, 0));
    structuretest::DestroyNode(atom);
    ExpectPointNear(onAtom->GetXYZ(), Point3d(5, 0, 0));
    onAtom->SetXYZ(Point3d(6, 0, 0));
    ExpectPointNear(onAtom->GetXYZ(), Point3d(6, 0, 0));

    // Only a positioned first object is watched; null objects leave the sphere free.
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(1, 0, 0));
    Atom3d* c = AddAtom(holder.get(), "C", Point3d(2, 0, 0));
    b->MakeBond(c, Bond::Single);
    // The first object has no position. The atom behind it is not tried as a replacement, so
    // nothing is watched.
    EXPECT_EQ((new ExclusionFeature(holder.get(), FeatureSelection({new Object(holder.get()), b}), 1.0f))->GetNumItemsMonitoring(), 0);
    // The cast gives the null pointer a type, which selects the constructor for a single object
    // rather than the one for a selection.
    EXPECT_EQ((new ExclusionFeature(holder.get(), static_cast<Geometric*>(nullptr), 1.0f))->GetNumItemsMonitoring(), 0);
    EXPECT_FALSE(ExclusionFeature::CanCreate(FeatureSelection({new PointFeature(holder.get())})));
    EXPECT_TRUE(ExclusionFeature::CanCreate(FeatureSelection({b})));
    EXPECT_FALSE(free->SetPropertyFromString("Radius", "0"));
    EXPECT_TRUE(free->SetPropertyFromString("Radius", "4.5"));

    // A damaged radius or centre draws nothing.
    free->SetRadius(std::numeric_limits<float>::quiet_NaN());
    // The setter takes the NaN that was just passed in, so drawing has to check the radius itself
    // and add no arcs.
    EXPECT_TRUE(WireArcsOf(*free).empty());
}

// Identity

TEST(FeatureIdentityTest, IsAOrderNamesAndDeletionThroughTheInterface)
{
    auto holder = StructureTest::MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(1.5, 0, 0));
    Atom3d* c = AddAtom(holder.get(), "C", Point3d(1.5, 1.5, 0));
    Atom3d* d = AddAtom(holder.get(), "C", Point3d(3, 1.5, 1));
    a->MakeBond(b, Bond::Double);
    const OrdCollection three = FeatureSelection({a, b, c});
    // Each feature is owned and later deleted through its QueryFeature interface, which needs a
    // virtual destructor there. primary is the monitor class the feature must also report itself
    // to be.
    struct Case {
        std::unique_ptr<QueryFeature> term;
        unsigned type;
        const char* name;
        unsigned primary;
    };
    std::vector<Case> cases;
    // The pointer goes straight into a unique_ptr. The features below are made with a null parent,
    // so no parent owns them and they are not deleted twice.
    const auto add = [&](QueryFeature* term, unsigned type, const char* name, unsigned primary) {
        cases.push_back({std::unique_ptr<QueryFeature>(term), type, name, primary});
    };
    add(new LineFeature(nullptr, three), LineFeature::classType, "XXLineFeature", LineMonitor::classType);
    add(new PlaneFeature(nullptr, three), PlaneFeature::classType, "XXPlaneFeature", PlaneMonitor::classType);
    add(new NormalFeature(nullptr, three), NormalFeature::classType, "XXNormalFeature", NormalMonitor::classType);
    add(new DistanceFeature(nullptr, a, b, 1, 2), DistanceFeature::classType, "XXDistanceFeature",
        DistanceMonitor::classType);
    add(new AngleFeature(nullptr, a, b, c, 1, 2), AngleFeature::classType, "XXAngleFeature", AngleMonitor::classType);
    add(new DihedralFeature(nullptr, FeatureSelection({a, b, c, d}), 1, 2), DihedralFeature::classType, "XXDihedralFeature",
        DihedralMonitor::classType);
    add(new AcceptorFeature(nullptr, a), AcceptorFeature::classType, "XXAcceptorFeature",
        GeometryMonitor::classType);
    add(new DonorFeature(nullptr, a), DonorFeature::classType, "XXDonorFeature", GeometryMonitor::classType);
    add(new RingAromaticFeature(nullptr, three), RingAromaticFeature::classType, "XXRingAromaticFeature",
        GeometryMonitor::classType);
    add(new PointFeature(nullptr, three), PointFeature::classType, "XXPointFeature", CentroidMonitor::classType);
    add(new CentroidFeature(nullptr, three), CentroidFeature::classType, "XXCentroidFeature",
        CentroidMonitor::classType);
    add(new PointOffsetFeature(nullptr, a, b, 1, false), PointOffsetFeature::classType, "XXPointOffsetFeature",
        GeometryMonitor::classType);
    add(new LocationFeature(nullptr, a, 1, false), LocationFeature::classType, "XXLocationFeature",
        GeometryMonitor::classType);
    add(new ExclusionFeature(nullptr, a, 1), ExclusionFeature::classType, "XXExclusionFeature",
        GeometryMonitor::classType);
    for (const Case& k : cases) {
        EXPECT_STREQ(k.term->GetClassName(), k.name);
        EXPECT_EQ(k.term->GetClassType(), k.type);
        // A feature has to answer to its own class, the query interface, its monitor class and the
        // general Monitor. The check against Atom makes sure that IsA does not simply agree to
        // everything.
        EXPECT_TRUE(k.term->IsA(k.type));
        EXPECT_TRUE(k.term->IsA(QueryFeature::classType));
        EXPECT_TRUE(k.term->IsA(k.primary)) << k.name;
        EXPECT_TRUE(k.term->IsA(Monitor::classType)) << k.name;
        EXPECT_FALSE(k.term->IsA(Atom::classType)) << k.name;
        // Casts across from the query interface to the object side of the same feature. It gives
        // null if the feature is no Object, hence the assertion before it is used.
        const auto* object = dynamic_cast<const Object*>(k.term.get());
        ASSERT_NE(object, nullptr);
        // Skips the two letters XX, so "XXLineFeature" is compared as "LineFeature".
        EXPECT_EQ(object->GetClassHierarchyName(), std::string(k.name + 2));
    }
    // Being a query feature is added by the feature classes; the plain monitor underneath does not
    // have it.
    EXPECT_FALSE(DistanceMonitor(nullptr, a, b).IsA(QueryFeature::classType));
    // The terms go through their interface pointers here, children and all (checked by ASan).
    cases.clear();
    auto normal = std::make_unique<NormalFeature>(nullptr, three);
    EXPECT_EQ(normal->GetLabel(), "PointNormal");
    // The dereferenced temporary gives the call a writable string that lives until the end of the
    // statement. The text itself is not examined, only that a suggestion was made.
    EXPECT_TRUE(NormalFeature::SuggestedValue(three, *std::make_unique<std::string>("x")));
}

// Deleting the watched objects in either order.
TEST(DirectionalFeatureTest, DeletionOrdersAreSafe)
{
    for (int order = 0; order < 4; ++order) {
        auto holder = StructureTest::MakeHolder();
        CarbonylFixture m;
        auto* acceptor = new AcceptorFeature(m.holder.get(), m.oxygen);
        // The location watches the head point and not the feature. It therefore also shows whether
        // the head point was deleted along with the feature.
        auto* location = new LocationFeature(m.holder.get(), acceptor->GetHeadPoint(), 1, false);
        const uint32_t locationId = location->GetOID();
        switch (order) {
        case 0:
            // The head point is fetched after the atom is gone, so the feature must still have it
            // at this stage.
            structuretest::DestroyNode(m.oxygen);
            structuretest::DestroyNode(acceptor->GetHeadPoint());
            break;
        case 1:
            // The reverse order: the feature loses its head point first and then both atoms, and
            // has to manage without the point in between.
            structuretest::DestroyNode(acceptor->GetHeadPoint());
            structuretest::DestroyNode(m.carbon);
            structuretest::DestroyNode(m.oxygen);
            break;
        case 2:
            // A child is deleted before its parent, so the feature must have let go of its tail
            // point by the time it is deleted itself.
            structuretest::DestroyNode(acceptor->GetTailPoint());
            structuretest::DestroyNode(acceptor);
            break;
        default:
            // The feature goes before the atom it watches, so deleting the atom afterwards must
            // not reach for the feature.
            structuretest::DestroyNode(acceptor);
            structuretest::DestroyNode(m.oxygen);
            break;
        }
        // The location on the head point goes with it.
        EXPECT_EQ(Base::GetObject(locationId), nullptr) << order;
        // In the last two orders the feature has been deleted and its pointer must not be used. In
        // the first two it has lost its atom and its head point but must still draw and give a
        // finite head.
        if (order < 2) {
            DisplayList3D list;
            acceptor->Display(list);
            EXPECT_TRUE(IsFinitePosition(acceptor->GetHead()));
        }
    }
}

} // namespace
} // namespace Halcyne

// The pharmacophore features in documents: every class written, read and written again byte for
// byte; loaded and checkpointed features watching the loaded or copied objects; damaged links
// and cycles that must load, draw, copy and go without harm. The documents are also the
// property-stream fuzz seeds.
#include "datamodel/measure/DirectionalFeatures.h"
#include "datamodel/measure/FittedFeatures.h"
#include "datamodel/measure/LocationFeature.h"
#include "datamodel/measure/PointFeature.h"
#include "datamodel/measure/PointOffsetFeature.h"
#include "datamodel/measure/RangeFeatures.h"

#include "core/DisplayList3D.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/ObjectStore.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/RealisticDocument.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace Halcyne {
namespace {

using DocBytes = std::vector<uint8_t>;

// Walks the tree depth first with its own stack and returns the matches in tree order, the top
// node included if it matches. Tests rely on that order when they index the result: the first
// acceptor is the one created first. The nodes stay owned by the tree, and the result is a
// separate list, so a caller may destroy nodes while looping over it.
template <class T>
std::vector<T*> FeaturesBelow(const Object* top)
{
    std::vector<T*> found;
    std::vector<const Object*> stack{top};
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        if (o->IsA(T::classType))
            found.push_back(const_cast<T*>(static_cast<const T*>(o)));
        // Children go on the stack last to first, so that the first child is popped first and the
        // tree order is kept.
        for (int i = o->GetNumChildren() - 1; i >= 0; --i)
            stack.push_back(o->GetChild(i));
    }
    return found;
}

// Every acceptor, donor and ring feature below the node.
std::vector<DirectionalFeature*> DirectionalBelow(const Object* top)
{
    // Selects by C++ type instead of by classType, so that one call gathers the features of all
    // the derived classes; otherwise the walk and its order are those of FeaturesBelow.
    std::vector<DirectionalFeature*> found;
    std::vector<const Object*> stack{top};
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        if (auto* f = dynamic_cast<const DirectionalFeature*>(o))
            found.push_back(const_cast<DirectionalFeature*>(f));
        for (int i = o->GetNumChildren() - 1; i >= 0; --i)
            stack.push_back(o->GetChild(i));
    }
    return found;
}

// Keeps the order of the arguments, which matters to features such as the angle and the dihedral,
// whose value depends on which atom comes where.
OrdCollection FeatureItems(std::initializer_list<Object*> objects)
{
    OrdCollection c;
    for (Object* o : objects)
        c.Add(o);
    return c;
}

// Writings that differ only inside identifiers (0xFF and 32 bits once past 254).
void ExpectSameButFeatureIdentifiers(const DocBytes& a, const DocBytes& b)
{
    // Bytes are compared position by position, so a difference in length would make every later
    // comparison meaningless.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        bool inIdentifier = false;
        // A differing byte is excused if one of the four bytes before it is 0xFF in both writings.
        // With 0xFF at position 10, positions 11 to 14 may differ and 15 may not, unless another
        // 0xFF precedes it closely. The test back <= i keeps the index from running below zero at
        // the start.
        for (std::size_t back = 1; back <= 4 && back <= i && !inIdentifier; ++back)
            inIdentifier = a[i - back] == 0xFF && b[i - back] == 0xFF;
        ASSERT_TRUE(inIdentifier) << "at " << i;
    }
}

// Uses up identifiers until new objects get 0x100 or more, and so are written in the long form.
// Call it before building the document: if the first document still had short identifiers and the
// reloaded one long ones, the two writings would differ in size and could not be compared. The
// work is done in the loop condition, where each temporary object takes an identifier.
void FeatureLongIdentifiers()
{
    while (Object(nullptr).GetOID() < 0x100) {
    }
}

// Borrowed pointers to the atoms that the features are later attached to; the struct owns none of
// them.
struct Ligand {
    std::vector<Atom3d*> ring;
    Atom3d* carbonyl = nullptr;
    Atom3d* hydroxyl = nullptr;
    Atom3d* hydrogen = nullptr;
};

// An aromatic ring with a carboxyl group and its hydrogen.
Ligand AddFeatureLigand(Object* parent)
{
    Ligand l;
    auto* molecule = new Molecule(parent);
    molecule->SetLabel("BEZ");
    for (int i = 0; i < 6; ++i) {
        // Steps of 60 degrees around (20, 0, 0) at radius 1.39. In a regular hexagon the side
        // equals the radius, so neighbours are 1.39 apart too. Atom 0 lands at x = 21.39 and atom
        // 3 opposite it at x = 18.61.
        const double angle = i * M_PI / 3.0;
        l.ring.push_back(
            StructureTest::AddAtom(molecule, "C", Point3d(20 + 1.39 * std::cos(angle), 1.39 * std::sin(angle), 0)));
    }
    // The remainder closes the ring: for i = 5 the partner is atom 0.
    for (int i = 0; i < 6; ++i)
        l.ring[i]->MakeBond(l.ring[(i + 1) % 6], Bond::Aromatic)->SetIsInRing(true);
    for (Atom3d* a : l.ring)
        a->SetHybridization(Atom::Sp2);
    // Lies on the axis through ring atom 0, 22.9 - 21.39 = 1.51 away from it.
    Atom3d* carboxyl = StructureTest::AddAtom(molecule, "C", Point3d(22.9, 0, 0));
    l.ring[0]->MakeBond(carboxyl, Bond::Single);
    l.carbonyl = StructureTest::AddAtom(molecule, "O", Point3d(23.5, 1.1, 0));
    carboxyl->MakeBond(l.carbonyl, Bond::Double);
    l.hydroxyl = StructureTest::AddAtom(molecule, "O", Point3d(23.5, -1.1, 0));
    carboxyl->MakeBond(l.hydroxyl, Bond::Single);
    l.hydrogen = StructureTest::AddAtom(molecule, "H", Point3d(24.4, -1.1, 0));
    l.hydroxyl->MakeBond(l.hydrogen, Bond::Single);
    return l;
}

// A protein chain with an exclusion sphere on every atom and a ligand with every other feature,
// anchored and free directional ones included.
void BuildEveryFeature(ChemDoc& doc)
{
    TreeRoot* root = doc.GetTreeRoot();
    // The chain is created before the ligand and the query because the deletion test takes it to
    // be the root's first child.
    AminoAcidChain* chain = realistic::AddProteinChain(root, 4);
    const Ligand l = AddFeatureLigand(root);
    auto* query = new Query(root);
    // The spheres go below the query, not below the chain, so they are linked to the atoms only by
    // watching them. That is what lets the deletion test remove the chain and still count every
    // sphere.
    for (Atom3d* atom : FeaturesBelow<Atom3d>(chain))
        new ExclusionFeature(query, atom, 2.5f);
    (new ExclusionFeature(query))->SetXYZ(Point3d(3, 4, 5));

    OrdCollection ring;
    for (Atom3d* a : l.ring)
        ring.Add(a);
    new LineFeature(query, FeatureItems({l.ring[0], l.ring[1], l.ring[2]}));
    auto* plane = new PlaneFeature(query, ring);
    new PlaneFeature(query, l.ring[0], l.ring[3]);
    auto* centroid = new CentroidFeature(query, ring);
    // The normal is placed below the plane feature that it also watches, so the document holds a
    // feature whose parent is one of its own items.
    auto* normal = new NormalFeature(plane, FeatureItems({plane, centroid}));
    normal->SetNormalLength(2.0f);
    new DistanceFeature(query, l.ring[0], l.carbonyl, 3.5f, 4.5f);
    new AngleFeature(query, FeatureItems({l.ring[0], l.ring[1], l.ring[2]}), 110, 130);
    new DihedralFeature(query, FeatureItems({l.ring[0], l.ring[1], l.ring[2], l.ring[3]}), -10, 10);

    auto* acceptor = new AcceptorFeature(query, l.carbonyl);
    acceptor->SetOrientation(AcceptorFeature::Orientation::FirstLonePair);
    acceptor->GetHead();
    new DonorFeature(query, l.hydrogen);
    (new RingAromaticFeature(query, ring))->SetLength(3.5);
    // Two points 2 apart give the free acceptor the length 2.0 that the load test expects. No atom
    // is involved, so GetAcceptorAtom stays null for it. The points start below the query, but the
    // checkpoint test finds the tail point below the acceptor itself.
    auto* tail = new PointFeature(query);
    tail->SetXYZ(Point3d(30, 0, 0));
    auto* head = new PointFeature(query);
    head->SetXYZ(Point3d(30, 2, 0));
    auto* freeAcceptor = new AcceptorFeature(query, tail, head);
    freeAcceptor->GetHead();
    auto* lipid = new PointFeature(query, FeatureItems({l.hydroxyl}));
    lipid->SetType("HBAcceptor_Lipid");
    lipid->SetColor(Color::Red());
    auto* offset = new PointOffsetFeature(query, l.ring[0], l.ring[3], 0.25f, true);
    new LocationFeature(query, offset, 1.2f, false);
    // Watches a point that belongs to another feature, not an atom. The deletion test destroys
    // this head point directly in its third order.
    new LocationFeature(query, acceptor->GetHeadPoint(), 1.5f, false);
    new LocationFeature(query, l.hydroxyl, 1.0f, true);
}

TEST(FeatureDocumentTest, WrittenReadAndWrittenAgainIsIdentical)
{
    // Has to come before the document is built, or its objects would get short identifiers.
    FeatureLongIdentifiers();
    ChemDoc doc;
    BuildEveryFeature(doc);
    const DocBytes bytes = structuretest::SaveDocument(doc);
    structuretest::WritePropertyStreamSeed("document_features", bytes);
    const std::unique_ptr<ChemDoc> loaded = structuretest::LoadDocument(bytes);
    ASSERT_NE(loaded, nullptr);
    ExpectSameButFeatureIdentifiers(bytes, structuretest::SaveDocument(*loaded));

    const TreeRoot* root = loaded->GetTreeRoot();
    // Equal counts show that no feature was dropped or made twice while loading, for example a
    // point that a directional feature owns.
    EXPECT_EQ(root->GetNumDescendents(QueryFeature::classType),
              doc.GetTreeRoot()->GetNumDescendents(QueryFeature::classType));
    // The loaded features watch the loaded objects.
    const auto acceptors = FeaturesBelow<AcceptorFeature>(root);
    // Tree order puts the anchored acceptor first and the free one second; the checks by index
    // below depend on it.
    ASSERT_EQ(acceptors.size(), 2u);
    ASSERT_NE(acceptors[0]->GetAcceptorAtom(), nullptr);
    // The original document is still alive, so a reference that wrongly led back to it would work
    // unnoticed. Comparing the root tells the two apart.
    EXPECT_EQ(acceptors[0]->GetAcceptorAtom()->GetRoot(), root);
    EXPECT_EQ(acceptors[0]->GetHeadPoint()->GetParent(), acceptors[0]);
    EXPECT_EQ(acceptors[0]->GetOrientation(), AcceptorFeature::Orientation::FirstLonePair);
    EXPECT_EQ(acceptors[1]->GetAcceptorAtom(), nullptr);
    EXPECT_NEAR(acceptors[1]->GetLength(), 2.0, 1e-6);
    const auto original = FeaturesBelow<AcceptorFeature>(doc.GetTreeRoot());
    EXPECT_EQ(acceptors[0]->GetHead(), original[0]->GetHead());
    const auto rings = FeaturesBelow<RingAromaticFeature>(root);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_NE(rings[0]->GetRingAromaticPlane(), nullptr);
    EXPECT_DOUBLE_EQ(rings[0]->GetLength(), 3.5);
    EXPECT_EQ(FeaturesBelow<DonorFeature>(root)[0]->GetDonorAtom()->GetElementType(), ElementHydrogen);
    EXPECT_FLOAT_EQ(FeaturesBelow<NormalFeature>(root)[0]->GetNormalLength(), 2.0f);
    EXPECT_EQ(FeaturesBelow<DihedralFeature>(root)[0]->GetPropertyAsString("Range"), "-10.0 - 10.0");
    for (PointFeature* point : FeaturesBelow<PointFeature>(root)) {
        if (point->GetType() == "HBAcceptor_Lipid") {
            EXPECT_EQ(point->GetColor(), Color::Red());
        }
    }
    const auto offsets = FeaturesBelow<PointOffsetFeature>(root);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_TRUE(offsets[0]->GetIsPercent());
    EXPECT_FLOAT_EQ(offsets[0]->GetOffset(), 0.25f);

    // Moving the loaded atom moves the loaded arrow.
    Atom3d* atom = static_cast<Atom3d*>(acceptors[0]->GetAcceptorAtom());
    // The feature was not told about the move; both its tail and its tail point must follow from
    // watching the atom.
    atom->SetXYZ(atom->GetXYZ() + Point3d(0, 0, 1));
    EXPECT_EQ(acceptors[0]->GetTail(), atom->GetXYZ());
    EXPECT_EQ(acceptors[0]->GetTailPoint()->GetXYZ(), atom->GetXYZ());
}

// The checkpoint is restored into a second document while the first still exists. Each link in the
// copy must lead to a copied object, which the root of the item shows: a link left on the original
// would report the other root.
TEST(FeatureDocumentTest, CheckpointWatchesTheCopies)
{
    FeatureLongIdentifiers();
    ChemDoc doc;
    BuildEveryFeature(doc);
    const std::unique_ptr<ChemDoc> checkpoint = doc.CreateCheckpoint();
    ChemDoc restored;
    ASSERT_TRUE(restored.RestoreCheckpoint(checkpoint.get()));
    const TreeRoot* copy = restored.GetTreeRoot();
    EXPECT_EQ(copy->GetNumDescendents(QueryFeature::classType),
              doc.GetTreeRoot()->GetNumDescendents(QueryFeature::classType));
    for (DirectionalFeature* f : DirectionalBelow(copy)) {
        EXPECT_EQ(f->GetRoot(), copy);
        // Goes through every item and not just the anchor, since a directional feature also
        // watches its points and these must have been copied along with it.
        for (int i = 0; i < f->GetNumItemsMonitoring(); ++i)
            EXPECT_EQ(f->GetItem(i)->GetRoot(), copy);
    }
    const auto acceptors = FeaturesBelow<AcceptorFeature>(copy);
    ASSERT_EQ(acceptors.size(), 2u);
    ASSERT_NE(acceptors[0]->GetAcceptorAtom(), nullptr);
    EXPECT_EQ(acceptors[0]->GetAcceptorAtom()->GetRoot(), copy);
    EXPECT_EQ(acceptors[0]->GetHeadPoint()->GetParent(), acceptors[0]);
    // The free acceptor was given its points from outside, yet in the copy they are its children.
    EXPECT_EQ(acceptors[1]->GetTailPoint()->GetParent(), acceptors[1]);
    const auto rings = FeaturesBelow<RingAromaticFeature>(copy);
    ASSERT_NE(rings[0]->GetRingAromaticPlane(), nullptr);
    EXPECT_EQ(rings[0]->GetRingAromaticPlane()->GetParent(), rings[0]);
    EXPECT_DOUBLE_EQ(rings[0]->GetLength(), 3.5);
    EXPECT_EQ(acceptors[0]->GetHead(), FeaturesBelow<AcceptorFeature>(doc.GetTreeRoot())[0]->GetHead());

    // A second round writes the same.
    const DocBytes before = structuretest::SaveDocument(restored);
    // Takes a checkpoint of the copy, not of the first document, so that anything lost or changed
    // by copying shows up as a difference in the second round.
    const std::unique_ptr<ChemDoc> again = restored.CreateCheckpoint();
    ChemDoc twice;
    ASSERT_TRUE(twice.RestoreCheckpoint(again.get()));
    ExpectSameButFeatureIdentifiers(before, structuretest::SaveDocument(twice));
}

// Runs three orders on a fresh document each time: atoms one by one; then whole molecules followed
// by the chain; then the acceptors' head points before the molecules. The surviving features must
// be the same in each, whichever end of a link goes first.
TEST(FeatureDocumentTest, DeletingInAnyOrderFollowsTheSurvivalRules)
{
    for (int order = 0; order < 3; ++order) {
        ChemDoc doc;
        BuildEveryFeature(doc);
        TreeRoot* root = doc.GetTreeRoot();
        // Counted before anything is deleted, as the number depends on the atoms in the chain.
        const std::size_t exclusions = FeaturesBelow<ExclusionFeature>(root).size();
        const std::vector<Molecule*> molecules = FeaturesBelow<Molecule>(root);
        if (order == 0) {
            for (Atom3d* atom : FeaturesBelow<Atom3d>(root))
                structuretest::DestroyNode(atom);
        } else if (order == 1) {
            for (Molecule* m : molecules)
                structuretest::DestroyNode(m);
            structuretest::DestroyNode(root->GetChild(0));
        } else {
            for (AcceptorFeature* f : FeaturesBelow<AcceptorFeature>(root))
                structuretest::DestroyNode(f->GetHeadPoint());
            for (Molecule* m : molecules)
                structuretest::DestroyNode(m);
        }
        // Exclusions, points, centroids and directional features stay; location and offset
        // features on deleted objects go.
        EXPECT_EQ(FeaturesBelow<ExclusionFeature>(root).size(), exclusions) << order;
        // The four are the two acceptors, the donor and the aromatic ring. They stay even when
        // their atom or head point is gone.
        EXPECT_EQ(DirectionalBelow(root).size(), 4u) << order;
        EXPECT_EQ(FeaturesBelow<CentroidFeature>(root).size(), 1u) << order;
        EXPECT_TRUE(FeaturesBelow<PointOffsetFeature>(root).empty()) << order;
        DisplayList3D list;
        root->DisplayAll(list, false);
        for (DirectionalFeature* f : DirectionalBelow(root)) {
            // A feature that has lost its items must still report a usable position and not one
            // calculated from nothing.
            const Point3d p = f->GetXYZ();
            EXPECT_TRUE(std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ()));
        }
        // The bytes are dropped: the point is that writing gets through with links whose targets
        // have been deleted.
        structuretest::SaveDocument(doc);
    }
}

// Test-only writer of a damaged directional feature: each reference and location as given.
class ForgedAcceptor : public AcceptorFeature {
public:
    // Leaves the base class default constructed and sets the parent afterwards, so that no points
    // or anchor are set up from the arguments. The references are only remembered for writing;
    // they are not owned and have to stay alive until the document has been saved.
    ForgedAcceptor(Object* parent, Base* tail, Base* head, Base* anchor, DocBytes location)
        : m_refs{tail, head, anchor}, m_location(std::move(location))
    {
        SetParent(parent);
    }
    void GetSetObjectProperties(PropertyArchive& archive) override
    {
        // Calls the monitor's part directly and passes over the acceptor's own, which would
        // otherwise write its proper values beside the forged ones.
        GeometryMonitor::GetSetObjectProperties(archive);
        // The forged class gives no name of its own, so its properties are stored under the
        // inherited one and are read back as those of an ordinary acceptor.
        const std::string cls = GetClassHierarchyName();
        if (archive.GetMethodType() == PropertyArchive::CountProperties) {
            // The count must match the seven StoreProperty calls below; change both together.
            for (int i = 0; i < 7; ++i)
                archive.IncrementNumberOfProperties();
        } else if (archive.GetMethodType() == PropertyArchive::StoreProperties) {
            StoreProperty(archive, cls, "AcceptorFeature Orientation", PropertyStorageSimple<int32_t>(9, Storage::IntKind));
            // The bytes go out with whatever length the test gave, which allows a location that is
            // cut short.
            StoreProperty(archive, cls, "AcceptorFeature Tail Point3d", PropertyStorageArchive(m_location));
            StoreProperty(archive, cls, "AcceptorFeature Head Point3d", PropertyStorageArchive(DocBytes()));
            // The three references are held as plain Base pointers, so a slot can name an object
            // of the wrong kind, such as a bond, or none.
            StoreProperty(archive, cls, "AcceptorFeature Tail", PropertyStorageObject(m_refs[0]));
            StoreProperty(archive, cls, "AcceptorFeature Head", PropertyStorageObject(m_refs[1]));
            StoreProperty(archive, cls, "AcceptorFeature Atom", PropertyStorageObject(m_refs[2]));
            // The length is always written as not a number, so every forged acceptor also tests
            // that such a length is not used to place the head.
            StoreProperty(archive, cls, "AcceptorFeature Length",
                          PropertyStorageSimple<double>(std::nan(""), Storage::DoubleKind));
        }
    }

private:
    Base* m_refs[3];
    DocBytes m_location;
};

// Puts a loaded document through drawing, copying, emptying, restoring, saving and deleting. It
// returns false only if loading is refused with an archive exception; an exception of another kind
// passes through and fails the test.
bool FeatureDocumentSurvivesUse(const DocBytes& bytes)
{
    std::unique_ptr<ChemDoc> loaded;
    try {
        loaded = structuretest::LoadDocument(bytes);
    } catch (const CArchiveException&) {
        return false;
    }
    DisplayList3D list;
    loaded->GetTreeRoot()->DisplayAll(list, false);
    const std::unique_ptr<ChemDoc> checkpoint = loaded->CreateCheckpoint();
    // Emptying first makes objects that refer to each other in a cycle go together, and leaves the
    // restored content to come from the checkpoint alone.
    loaded->GetTreeRoot()->Empty();
    loaded->RestoreCheckpoint(checkpoint.get());
    structuretest::SaveDocument(*loaded);
    for (Atom3d* atom : FeaturesBelow<Atom3d>(loaded->GetTreeRoot())) {
        if (Base::GetObject(atom->GetOID()) == atom)
            structuretest::DestroyNode(atom);
    }
    // Draws once more after the atoms have gone, when the remaining features have lost the objects
    // they watched.
    DisplayList3D after;
    loaded->GetTreeRoot()->DisplayAll(after, false);
    return true;
}

// Makes a location of any size from one repeated byte. In these tests blocks of 12 and of 0 bytes
// load, while one of 5 makes the whole document be refused.
DocBytes LocationBlock(std::size_t size)
{
    return DocBytes(size, 0x3F);
}

TEST(FeatureDocumentTest, DamagedLinksAndCyclesLoadAndGoWithoutHarm)
{
    struct Case {
        const char* seed;
        // What FeatureDocumentSurvivesUse must return: wrong links and cycles are tolerated, a
        // location of the wrong size is not.
        bool loads;
        std::function<void(TreeRoot*, const std::vector<Atom3d*>&)> build;
    };
    const Case cases[] = {
        {"document_features_bad_links", true,
         [](TreeRoot* root, const std::vector<Atom3d*>& atoms) {
             // An anchor naming a bond, a head naming the feature itself, empty slots.
             auto* point = new PointFeature(root);
             auto* self = new ForgedAcceptor(root, point, nullptr, atoms[0]->GetBond(0), LocationBlock(12));
             new ForgedAcceptor(root, atoms[1], self, point, LocationBlock(0));
             new ForgedAcceptor(root, nullptr, nullptr, nullptr, DocBytes());
             // A point feature named as the anchor of a ring, the feature itself as its plane.
             auto* ring = new RingAromaticFeature(root, point, new PointFeature(root));
             ring->SetLength(-2);
         }},
        {"document_features_short_location", false,
         [](TreeRoot* root, const std::vector<Atom3d*>& atoms) {
             // The references are harmless here, so the refusal can only come from the five-byte
             // location.
             new ForgedAcceptor(root, nullptr, nullptr, atoms[0], LocationBlock(5));
         }},
        {"document_features_cycles", true,
         [](TreeRoot* root, const std::vector<Atom3d*>& atoms) {
             // A point offset on a normal monitor that stands on it; two points watching each
             // other; a location on the offset.
             auto* offset = new PointOffsetFeature(root, atoms[0], nullptr, 1.5f, false);
             auto* plane = new PlaneFeature(root, FeatureItems({atoms[1], atoms[2], atoms[3]}));
             auto* normal = new NormalMonitor(root, plane, offset);
             // Closes the first cycle: the normal was built on the offset, and now the offset
             // watches the normal. It can only be added afterwards, as each constructor needs
             // objects that already exist.
             offset->AddMonitoredItem(normal);
             new LocationFeature(root, offset, 1.0f, false);
             auto* first = new PointFeature(root, FeatureItems({atoms[0]}));
             auto* second = new PointFeature(root, FeatureItems({first}));
             // Closes the second cycle in the same way, after which each of the two points watches
             // the other. The donor below is then built on both.
             first->AddMonitoredItem(second);
             auto* donor = new DonorFeature(root, first, second);
             new LocationFeature(root, donor->GetHeadPoint(), 1.0f, true);
         }},
    };
    for (const Case& c : cases) {
        ChemDoc doc;
        auto* molecule = new Molecule(doc.GetTreeRoot());
        const std::vector<Atom3d*> atoms = StructureTest::AddChain(molecule, 4);
        c.build(doc.GetTreeRoot(), atoms);
        {
            // Drawing the document as built checks that following a cycle ends in memory too,
            // before saving and loading come into play.
            DisplayList3D list;
            doc.GetTreeRoot()->DisplayAll(list, false);
        }
        const DocBytes bytes = structuretest::SaveDocument(doc);
        structuretest::WritePropertyStreamSeed(c.seed, bytes);
        EXPECT_EQ(FeatureDocumentSurvivesUse(bytes), c.loads) << c.seed;
    }
}

TEST(FeatureDocumentTest, DamagedReferencesCountAsNone)
{
    ChemDoc doc;
    auto* molecule = new Molecule(doc.GetTreeRoot());
    const std::vector<Atom3d*> atoms = StructureTest::AddChain(molecule, 3);
    auto* point = new PointFeature(doc.GetTreeRoot());
    point->SetXYZ(Point3d(1, 2, 3));
    // The point is a valid tail, while the bond in the anchor slot is not an atom. The checks
    // below expect each slot to be judged on its own: the tail is kept and the anchor is dropped.
    auto* self = new ForgedAcceptor(doc.GetTreeRoot(), point, nullptr, atoms[0]->GetBond(0), LocationBlock(0));
    new ForgedAcceptor(doc.GetTreeRoot(), atoms[1], self, point, LocationBlock(0));
    auto* other = new PointFeature(doc.GetTreeRoot());
    other->SetXYZ(Point3d(4, 5, 6));
    // Both points are valid here, so the length that is not a number is left as the thing that
    // could spoil the arrow.
    new ForgedAcceptor(doc.GetTreeRoot(), point, other, nullptr, LocationBlock(12));
    new ForgedAcceptor(doc.GetTreeRoot(), nullptr, nullptr, nullptr, DocBytes(12, 0xFF));
    const std::unique_ptr<ChemDoc> loaded = structuretest::LoadDocument(structuretest::SaveDocument(doc));
    const auto acceptors = FeaturesBelow<AcceptorFeature>(loaded->GetTreeRoot());
    ASSERT_EQ(acceptors.size(), 4u);
    // The bond is no atom; the atom is no point; the feature is no point.
    EXPECT_EQ(acceptors[0]->GetAcceptorAtom(), nullptr);
    // A good reference survives beside a damaged one in the same feature.
    ASSERT_NE(acceptors[0]->GetTailPoint(), nullptr);
    EXPECT_EQ(acceptors[0]->GetHeadPoint(), nullptr);
    EXPECT_EQ(acceptors[1]->GetTailPoint(), nullptr);
    EXPECT_EQ(acceptors[1]->GetHeadPoint(), nullptr);
    EXPECT_EQ(acceptors[1]->GetAcceptorAtom(), nullptr);
    EXPECT_EQ(acceptors[0]->GetPropertyAsString("Orientation"), "");
    // A length that is no number moves nothing: the head point stays, the arrow keeps its head.
    const Point3d head = acceptors[2]->GetHead();
    EXPECT_TRUE(std::isfinite(head.GetX()));
    // The exact position from before saving: had the length been applied, the coordinates would no
    // longer be numbers.
    EXPECT_EQ(acceptors[2]->GetHeadPoint()->GetXYZ(), Point3d(4, 5, 6));
    DisplayList3D list;
    acceptors[2]->Display(list);
    EXPECT_EQ(list.GetNumCones(), 1);
    // Locations that are no numbers draw nothing.
    DisplayList3D none;
    acceptors[3]->Display(none);
    EXPECT_EQ(none.GetNumCones(), 0);
    EXPECT_EQ(none.GetNumOpaqueCylinders(), 0);
}

// The object graph of old documents: every feature's fields after its monitor's part.
DocBytes WriteFeatureGraph(const CObject* top)
{
    CMemFile file;
    {
        // The archive buffers what it writes, so it sits in a scope of its own: its destructor
        // flushes into the file before the bytes are detached.
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(top);
    }
    return file.Detach();
}

std::unique_ptr<TreeRoot> ReadFeatureGraph(const DocBytes& bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    // ReadObject is told to expect a TreeRoot, and ClaimObject hands the object over to the
    // caller. The cast below gives null if something else was read, which the test asserts
    // against.
    std::unique_ptr<CObject> read = ar.ClaimObject(ar.ReadObject(RUNTIME_CLASS(TreeRoot)));
    return std::unique_ptr<TreeRoot>(dynamic_cast<TreeRoot*>(read.release()));
}

TEST(FeatureDocumentTest, ObjectGraphKeepsEveryFeature)
{
    auto root = std::make_unique<TreeRoot>();
    const Ligand l = AddFeatureLigand(root.get());
    auto* holder = new Object(root.get());
    auto* acceptor = new AcceptorFeature(holder, l.carbonyl);
    acceptor->SetOrientation(AcceptorFeature::Orientation::SecondLonePair);
    acceptor->SetLength(2.6);
    new DonorFeature(holder, l.hydrogen);
    new RingAromaticFeature(holder, FeatureItems({l.ring[0], l.ring[1], l.ring[2]}));
    auto* point = new PointFeature(holder);
    point->SetType("HBAcceptor_Lipid");
    point->SetXYZ(Point3d(1, 2, 3));
    new PointOffsetFeature(holder, l.ring[0], l.ring[3], 0.5f, true);
    new LocationFeature(holder, l.hydroxyl, 1.25f, true);
    (new ExclusionFeature(holder))->SetXYZ(Point3d(4, 5, 6));
    new DistanceFeature(holder, l.ring[0], l.ring[3], 2, 3);
    const DocBytes bytes = WriteFeatureGraph(root.get());
    const std::unique_ptr<TreeRoot> read = ReadFeatureGraph(bytes);
    ASSERT_NE(read, nullptr);
    // Plain equality is enough here, without the allowance for identifiers that the property
    // documents need.
    EXPECT_EQ(WriteFeatureGraph(read.get()), bytes);
    const auto acceptors = FeaturesBelow<AcceptorFeature>(read.get());
    ASSERT_EQ(acceptors.size(), 1u);
    ASSERT_NE(acceptors[0]->GetAcceptorAtom(), nullptr);
    EXPECT_EQ(acceptors[0]->GetAcceptorAtom()->GetRoot(), read.get());
    EXPECT_EQ(acceptors[0]->GetOrientation(), AcceptorFeature::Orientation::SecondLonePair);
    EXPECT_DOUBLE_EQ(acceptors[0]->GetLength(), 2.6);
    // The original acceptor is still alive, so the head calculated from the loaded atoms can be
    // compared with its own.
    EXPECT_EQ(acceptors[0]->GetHead(), acceptor->GetHead());
    EXPECT_NE(FeaturesBelow<DonorFeature>(read.get())[0]->GetDonorAtom(), nullptr);
    EXPECT_NE(FeaturesBelow<RingAromaticFeature>(read.get())[0]->GetRingAromaticPlane(), nullptr);
    EXPECT_TRUE(FeaturesBelow<LocationFeature>(read.get())[0]->GetIsExcluded());
    EXPECT_FLOAT_EQ(FeaturesBelow<LocationFeature>(read.get())[0]->GetRadius(), 1.25f);
    EXPECT_EQ(FeaturesBelow<ExclusionFeature>(read.get())[0]->GetXYZ(), Point3d(4, 5, 6));
    EXPECT_FLOAT_EQ(FeaturesBelow<DistanceFeature>(read.get())[0]->GetUpper(), 3.0f);
    EXPECT_TRUE(FeaturesBelow<PointOffsetFeature>(read.get())[0]->GetIsPercent());
    // The directional features have point features of their own for tail and head, so the typed
    // point cannot be taken by index. All points are searched, and type and position must match on
    // the same one.
    bool lipid = false;
    for (PointFeature* p : FeaturesBelow<PointFeature>(read.get()))
        lipid = lipid || (p->GetType() == "HBAcceptor_Lipid" && p->GetXYZ() == Point3d(1, 2, 3));
    EXPECT_TRUE(lipid);
}

} // namespace
} // namespace Halcyne

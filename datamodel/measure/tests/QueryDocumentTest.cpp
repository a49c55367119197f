// Queries, the shape feature and every constraint kind in documents: written, read and written
// again byte for byte; checkpointed and restored with every bond and monitor; and damaged
// documents (forged links, shared monitors, short blocks) that must load, draw, copy and go
// without harm. The documents are also the property-stream fuzz seeds.
#include "datamodel/measure/Constraint.h"
#include "datamodel/measure/DihedralRestraint.h"
#include "datamodel/measure/DistanceRestraint.h"
#include "datamodel/measure/HarmonicAtomRestraint.h"
#include "datamodel/measure/QueryAtom.h"
#include "datamodel/measure/QueryBond.h"
#include "datamodel/measure/QueryFeature.h"
#include "datamodel/measure/QueryOp.h"
#include "datamodel/measure/QueryPoint.h"
#include "datamodel/measure/ShapeFeature.h"
#include "datamodel/measure/VectorMonitor.h"

#include "core/DisplayList3D.h"
#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/DihedralMonitor.h"
#include "datamodel/measure/DistanceMonitor.h"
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
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace Halcyne {
namespace {

using Bytes = std::vector<uint8_t>;

// Walks depth-first with an explicit stack. Children are pushed last to first and so popped first
// to last, which gives parents before children and siblings in child order. Callers index the
// result by that order, so atoms created earlier under one parent come first. The top object
// itself is included when it is an atom. Each pointer stays owned by its tree and goes stale once
// its atom is deleted.
std::vector<Atom3d*> AtomsBelow(const Object* top)
{
    std::vector<Atom3d*> atoms;
    std::vector<const Object*> stack{top};
    std::vector<const Object*> order;
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        if (o->IsA(Atom3d::classType))
            atoms.push_back(const_cast<Atom3d*>(static_cast<const Atom3d*>(o)));
        for (int i = o->GetNumChildren() - 1; i >= 0; --i)
            stack.push_back(o->GetChild(i));
    }
    return atoms;
}

// Same walk as AtomsBelow for any class with a classType. IsA also accepts derived classes: asking
// for QueryOp returns query atoms and query points too, and a forged restraint answers as the
// restraint it derives from. Callers that need the exact class compare GetClassType themselves.
template <class T>
std::vector<T*> Descendants(const Object* top)
{
    std::vector<T*> found;
    std::vector<const Object*> stack{top};
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        if (o->IsA(T::classType))
            found.push_back(const_cast<T*>(static_cast<const T*>(o)));
        for (int i = o->GetNumChildren() - 1; i >= 0; --i)
            stack.push_back(o->GetChild(i));
    }
    return found;
}

// Lets a test write an atom group inline as a constructor argument. The groups below are
// deliberately not all in tree order, so that a reordering shows up.
OrdCollection Gather(std::initializer_list<Object*> objects)
{
    OrdCollection c;
    for (Object* o : objects)
        c.Add(o);
    return c;
}

// An aromatic ring with a carboxyl group.
Molecule* AddBenzoicAcid(Object* parent)
{
    // Atom order is part of this helper's contract: 0 to 5 are the ring, 6 the carboxyl carbon, 7
    // the doubly bonded oxygen and 8 the other oxygen. BuildEveryClass picks atoms by these
    // indices.
    auto* ligand = new Molecule(parent);
    ligand->SetLabel("BEZ");
    Atom3d* ring[6];
    for (int i = 0; i < 6; ++i) {
        // Six corners at 60 degree steps on a circle of radius 1.39 around (20, 0, 0). A regular
        // hexagon's side equals its radius, so neighbours also lie 1.39 apart. Corner 0 is at
        // (21.39, 0, 0) and corner 1 near (20.695, 1.204, 0).
        const double angle = i * M_PI / 3.0;
        ring[i] = StructureTest::AddAtom(ligand, "C", Point3d(20 + 1.39 * std::cos(angle), 1.39 * std::sin(angle), 0));
    }
    // The modulo closes the ring: for i = 5 the partner is (5 + 1) % 6 = 0. A separate loop is
    // needed because a bond can only be made once both of its atoms exist.
    for (int i = 0; i < 6; ++i)
        ring[i]->MakeBond(ring[(i + 1) % 6], Bond::Aromatic);
    // Placed on the x axis 1.51 beyond ring atom 0, which it is bonded to; the two oxygens then
    // sit about 1.25 from it, mirrored in y.
    Atom3d* carboxyl = StructureTest::AddAtom(ligand, "C", Point3d(22.9, 0, 0));
    ring[0]->MakeBond(carboxyl, Bond::Single);
    carboxyl->MakeBond(StructureTest::AddAtom(ligand, "O", Point3d(23.5, 1.1, 0)), Bond::Double);
    carboxyl->MakeBond(StructureTest::AddAtom(ligand, "O", Point3d(23.5, -1.1, 0)), Bond::Single);
    return ligand;
}

// A protein chain and a ligand; a query over the ligand with every term; every constraint kind
// on the protein.
void BuildEveryClass(ChemDoc& doc, bool shapeMoved)
{
    // The chain must be the first child of the root, since the round-trip test finds the protein
    // again with GetChild(0). The constraints below use protein indices up to 21, so the six
    // residues have to supply at least 22 atoms.
    TreeRoot* root = doc.GetTreeRoot();
    AminoAcidChain* chain = realistic::AddProteinChain(root, 6);
    Molecule* ligand = AddBenzoicAcid(root);
    const std::vector<Atom3d*> protein = AtomsBelow(chain);
    const std::vector<Atom3d*> small = AtomsBelow(ligand);

    auto* query = new Query(root);
    // Two plain logic nodes are built, the root And with an Or below it. Walking parents first
    // yields them in that order, which the round-trip test uses to tell them apart.
    auto* top = new QueryOp(query, QueryOp::And);
    top->SetRoot(true);
    auto* alternatives = new QueryOp(top, QueryOp::Or);
    alternatives->SetPropertyFromString("Intercept", "0.25");
    alternatives->SetPropertyFromString("Present", "C1");
    auto* point = new QueryPoint(alternatives, QueryOp::NoOp);
    point->SetXYZ(Point3d(21, 2, 1));
    // Query atoms and query bonds hang under the atom or bond they describe, not under the query
    // root, so these two terms are found below the ligand.
    auto* element = new QueryAtom(small[0], QueryOp::Or);
    element->SetList("C N");
    auto* bondTerm = new QueryBond(small[0]->GetBond(0), small[0]->GetBond(0), "Aromatic ");
    bondTerm->SetColor(Color::Cyan());
    OrdCollection ligandAtoms;
    for (Atom3d* a : small)
        ligandAtoms.Add(a);
    // Runs from the carboxyl carbon to its doubly bonded oxygen, by the atom order that
    // AddBenzoicAcid sets up.
    new VectorMonitor(query, small[6], small[7]);
    auto* shape = new ShapeFeature(query, ligandAtoms);
    shape->SetSimilarityTolerance(0.3);
    // Selects which round trip can be tested. Loading leaves a shape with its matrix pending, so a
    // shape moved beforehand can be compared from the first writing, while an unmoved one changes
    // state on its first load and settles only afterwards.
    if (shapeMoved) {
        shape->Rotate(Point3d(0.3f, 1, 0.2f), Point3d(20, 0, 0), 33);
        shape->Translate(Point3d(0.1f, -0.7f, 2));
    }

    // Atom 0 is left out of this group on purpose: the round-trip test deletes atom 0. The label
    // and the disabled state are both non-default values that a lost property would reveal.
    auto* fixed = new FixedAtomConstraint(chain, Gather({protein[1], protein[7], protein[13]}));
    fixed->SetLabel("hold");
    fixed->Disable();
    // Atoms are given as 2, 0, 9, out of tree order, so that sorting them on the way through a
    // document would change the bytes. The group includes atom 0 but outlives it, unlike the
    // distance and dihedral restraints below.
    auto* harmonic = new HarmonicAtomRestraint(chain, Gather({protein[2], protein[0], protein[9]}));
    harmonic->SetForceConstant(4.5);
    harmonic->SetUseMassWeighting(false);
    // Sits under the root rather than the chain, so its links to atoms lead into another branch of
    // the tree. Group one has three atoms and group two has two, which keeps the groups
    // distinguishable after loading.
    auto* distance =
        new DistanceRestraint(root, Gather({protein[0], protein[1], protein[2]}), Gather({protein[20], protein[21]}));
    distance->SetForceConstants(2, 7);
    distance->SetForceMaximum(9.5);
    new DihedralRestraint(chain, *protein[0], *protein[1], *protein[2], *protein[6]);
}

// Writings that differ only inside identifiers (each written as 0xFF and 32 bits once every
// identifier is past 254).
void ExpectSameButIdentifiers(const Bytes& a, const Bytes& b)
{
    // Equal length is required before comparing bytes, and it holds only if identifiers take the
    // same number of bytes in both writings; call LongIdentifiers before building the document. A
    // fatal assertion here returns from this helper only, and the calling test continues.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        bool inIdentifier = false;
        // A differing byte is accepted if one of the four bytes before it is 0xFF in both
        // writings. With a marker at 10, the identifier fills 11 to 14: a difference at 14 looks
        // back four bytes and finds the marker, while one at 15 needs a marker of its own. The
        // test against i keeps the look-back inside the buffer.
        for (std::size_t back = 1; back <= 4 && back <= i && !inIdentifier; ++back)
            inIdentifier = a[i - back] == 0xFF && b[i - back] == 0xFF;
        ASSERT_TRUE(inIdentifier) << "at " << i;
    }
}

// Uses up identifiers by creating and dropping temporary objects until one reaches 0x100, that is
// 256. Objects made afterwards then get the long written form, so two writings of equal content
// have equal length. Call it before creating the document; the loop has no body because the
// condition does the work.
void LongIdentifiers()
{
    while (Object(nullptr).GetOID() < 0x100) {
    }
}

// Concatenates the raw memory of positions, radii, tolerance and pending matrix, so that equality
// means equal bits. Comparing as numbers would accept 0 against -0 and would reject a NaN against
// itself. The result has no lengths or separators and is meant only for comparing two shapes.
std::vector<uint8_t> FloatBits(const ShapeFeature& shape)
{
    std::vector<uint8_t> bits;
    const auto add = [&bits](const void* p, std::size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bits.insert(bits.end(), b, b + n);
    };
    for (const Point3d& p : shape.GetPositions())
        add(&p, sizeof p);
    add(shape.GetRadii().data(), shape.GetRadii().size() * sizeof(float));
    const double tolerance = shape.GetSimilarityTolerance();
    add(&tolerance, sizeof tolerance);
    add(&shape.GetPendingTransform(), sizeof(Matrix4x4));
    return bits;
}

// Where the items of a monitor lie in their tree.
std::vector<std::string> ItemPaths(const Monitor& monitor)
{
    // Pointers cannot be compared between two documents, but places in the tree can. A null item
    // still adds an entry, "-", so later items keep their index and a lost item cannot pass
    // unnoticed.
    std::vector<std::string> paths;
    for (int i = 0; i < monitor.GetNumItemsMonitoring(); ++i)
        paths.push_back(monitor.GetItem(i) != nullptr ? monitor.GetItem(i)->GetInvariant() : "-");
    return paths;
}

TEST(QueryDocumentTest, WrittenReadAndWrittenAgainIsIdentical)
{
    // Has to come before the document is built, because ExpectSameButIdentifiers recognises only
    // identifiers in the long form.
    LongIdentifiers();
    ChemDoc doc;
    BuildEveryClass(doc, true);
    const Bytes bytes = structuretest::SaveDocument(doc);
    structuretest::WritePropertyStreamSeed("document_queries_restraints", bytes);
    const std::unique_ptr<ChemDoc> loaded = structuretest::LoadDocument(bytes);
    ASSERT_NE(loaded, nullptr);
    ExpectSameButIdentifiers(bytes, structuretest::SaveDocument(*loaded));

    const TreeRoot* root = loaded->GetTreeRoot();
    std::vector<QueryOp*> ops;
    // Descendants also returns the query atom and the query point, which derive from QueryOp.
    // Comparing the exact class leaves the two plain logic nodes, the And root first.
    for (QueryOp* op : Descendants<QueryOp>(root)) {
        if (op->GetClassType() == QueryOp::classType)
            ops.push_back(op);
    }
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_TRUE(ops[0]->GetRoot());
    // Numbers read back right-aligned in eight characters with three decimals: "0.25" went in, and
    // three spaces plus "0.250" come out. The element list likewise comes back with a space after
    // each entry.
    EXPECT_EQ(ops[1]->GetPropertyAsString("Intercept"), "   0.250");
    EXPECT_EQ(Descendants<QueryAtom>(root)[0]->GetList(), "C N ");
    EXPECT_EQ(Descendants<QueryBond>(root)[0]->GetNumItemsMonitoring(), 2);
    ASSERT_EQ(Descendants<VectorMonitor>(root).size(), 1u);
    EXPECT_EQ(Descendants<VectorMonitor>(root)[0]->GetNumItemsMonitoring(), 2);
    const auto shapes = Descendants<ShapeFeature>(root);
    ASSERT_EQ(shapes.size(), 1u);
    // Compared by bits against the original, so any rounding in positions, radii, tolerance or the
    // pending matrix fails.
    EXPECT_EQ(FloatBits(*shapes[0]), FloatBits(*Descendants<ShapeFeature>(doc.GetTreeRoot())[0]));

    const auto distances = Descendants<DistanceRestraint>(root);
    ASSERT_EQ(distances.size(), 1u);
    // Group two was built with two atoms and group one with three, so a size of 2 also shows that
    // the groups were not exchanged.
    OrdCollection groupTwo;
    distances[0]->GetAtomSetTwo(groupTwo);
    EXPECT_EQ(groupTwo.GetSize(), 2);
    // The distance is recomputed from the loaded atoms, hence a tolerance instead of equality.
    EXPECT_NEAR(distances[0]->CalculateDistance(),
                Descendants<DistanceRestraint>(doc.GetTreeRoot())[0]->CalculateDistance(), 1e-5);
    const auto fixed = Descendants<FixedAtomConstraint>(root);
    ASSERT_EQ(fixed.size(), 1u);
    EXPECT_FALSE(fixed[0]->CheckEnabled());
    EXPECT_EQ(fixed[0]->GetLabel(), "Fixed:hold");

    // The loaded restraints again go with their atoms.
    const std::vector<Atom3d*> protein = AtomsBelow(root->GetChild(0));
    // Removing one atom is enough to take the distance restraint with it, although atoms 1 and 2
    // of its first group remain, and the dihedral restraint, which needs all four atoms. The
    // harmonic restraint held the same atom and stays.
    structuretest::DestroyNode(protein[0]);
    EXPECT_TRUE(Descendants<DistanceRestraint>(root).empty());
    EXPECT_TRUE(Descendants<DihedralRestraint>(root).empty());
    EXPECT_EQ(Descendants<HarmonicAtomRestraint>(root).size(), 1u);
}

TEST(QueryDocumentTest, ShapeSavedInPlaceIsStableFromTheSecondWriting)
{
    LongIdentifiers();
    ChemDoc doc;
    BuildEveryClass(doc, false);
    // The first writing is only input here. Its shape has no move pending, while the loaded one
    // does, so first and second may differ; the comparison starts with the second writing against
    // the third.
    const Bytes first = structuretest::SaveDocument(doc);
    const std::unique_ptr<ChemDoc> once = structuretest::LoadDocument(first);
    const Bytes second = structuretest::SaveDocument(*once);
    // Every load leaves the stored matrix to apply.
    EXPECT_TRUE(Descendants<ShapeFeature>(once->GetTreeRoot())[0]->IsTransformPending());
    const std::unique_ptr<ChemDoc> twice = structuretest::LoadDocument(second);
    ExpectSameButIdentifiers(second, structuretest::SaveDocument(*twice));
}

TEST(QueryDocumentTest, CheckpointKeepsEveryBondAndMonitor)
{
    LongIdentifiers();
    ChemDoc doc;
    BuildEveryClass(doc, true);
    // Restored into a separate document, so that source and copy exist side by side and can be
    // compared object by object. The test keeps ownership of the checkpoint and passes only a
    // plain pointer.
    const std::unique_ptr<ChemDoc> checkpoint = doc.CreateCheckpoint();
    ChemDoc restored;
    ASSERT_TRUE(restored.RestoreCheckpoint(checkpoint.get()));
    const TreeRoot* source = doc.GetTreeRoot();
    const TreeRoot* copy = restored.GetTreeRoot();
    EXPECT_EQ(copy->GetNumDescendents(Bond::classType), source->GetNumDescendents(Bond::classType));
    EXPECT_EQ(copy->GetNumDescendents(Monitor::classType), source->GetNumDescendents(Monitor::classType));
    EXPECT_EQ(copy->GetNumDescendents(QueryFeature::classType), source->GetNumDescendents(QueryFeature::classType));

    // The copies' monitors watch the copied atoms, in the same order.
    const auto distance = Descendants<DistanceRestraint>(copy)[0];
    const auto original = Descendants<DistanceRestraint>(source)[0];
    // Both centroid monitors are checked in two ways. Equal paths show the same atoms in the same
    // order, but would also match if the copy still watched the source's atoms; the check on
    // GetRoot rules that out.
    for (const auto& [mine, theirs] :
         {std::pair{distance->GetCentroidMonitorOne(), original->GetCentroidMonitorOne()},
          std::pair{distance->GetCentroidMonitorTwo(), original->GetCentroidMonitorTwo()}}) {
        EXPECT_EQ(ItemPaths(*mine), ItemPaths(*theirs));
        for (int i = 0; i < mine->GetNumItemsMonitoring(); ++i)
            EXPECT_EQ(mine->GetItem(i)->GetRoot(), copy);
    }
    const auto dihedral = Descendants<DihedralRestraint>(copy)[0];
    EXPECT_EQ(ItemPaths(*dihedral->GetMonitor()), ItemPaths(*Descendants<DihedralRestraint>(source)[0]->GetMonitor()));
    // Three atoms went in, and the first must belong to the copied tree rather than to the source.
    OrdCollection harmonicAtoms;
    Descendants<HarmonicAtomRestraint>(copy)[0]->GetAtoms(harmonicAtoms);
    ASSERT_EQ(harmonicAtoms.GetSize(), 3);
    EXPECT_EQ(harmonicAtoms[0]->GetRoot(), copy);

    // A second round writes the same (a copy keeps every order). The first copy is the reference:
    // a copied protein chain hears display-style changes that the built one did not yet.
    const Bytes before = structuretest::SaveDocument(restored);
    // Checkpoints the copy and restores it into a third document, then compares the writings of
    // the second and third.
    const std::unique_ptr<ChemDoc> again = restored.CreateCheckpoint();
    ChemDoc twice;
    ASSERT_TRUE(twice.RestoreCheckpoint(again.get()));
    ExpectSameButIdentifiers(before, structuretest::SaveDocument(twice));
}

void StoreDouble(PropertyArchive& archive, const std::string& cls, const char* name, double value)
{
    StoreProperty(archive, cls, name, PropertyStorageSimple<double>(value, Storage::DoubleKind));
}

// Test-only writers of damaged records: each writes the properties of its class as a damaged
// document would hold them, under the class's own name.
class ForgedDistanceRestraint : public DistanceRestraint {
public:
    // Only the parent goes to the base constructor, so the restraint is given no atoms. The three
    // references are kept as plain pointers: whatever they name must still exist when the document
    // is written, and null is allowed.
    ForgedDistanceRestraint(Object* parent, Base* one, Base* two, Base* distance)
        : DistanceRestraint(parent), m_refs{one, two, distance}
    {
    }
    // Calls the Restraint version directly and skips DistanceRestraint's own, so the common
    // properties are written normally and the specific ones come from here. The class hierarchy
    // name is not overridden, so the record carries the real class name and loading it runs the
    // real DistanceRestraint code. Other archive methods add nothing here.
    void GetSetObjectProperties(PropertyArchive& archive) override
    {
        static const char* const names[] = {"Centroid Monitor One", "Centroid Monitor Two", "Distance Monitor"};
        static const char* const constants[] = {"Force Constant Minimum", "Force Constant Maximum", "Force Maximum",
                                                "Threshold Minimum", "Threshold Maximum"};
        Restraint::GetSetObjectProperties(archive);
        if (archive.GetMethodType() == PropertyArchive::CountProperties) {
            // The announced count must equal what the storing pass writes: three links and five
            // constants make 8. Change both branches together.
            for (int i = 0; i < 8; ++i)
                archive.IncrementNumberOfProperties();
        } else if (archive.GetMethodType() == PropertyArchive::StoreProperties) {
            for (int i = 0; i < 3; ++i)
                StoreProperty(archive, GetClassHierarchyName(), names[i], PropertyStorageObject(m_refs[i]));
            for (const char* name : constants)
                StoreDouble(archive, GetClassHierarchyName(), name, 1.0);
        }
    }

private:
    Base* m_refs[3];
};

class ForgedDihedralRestraint : public DihedralRestraint {
public:
    ForgedDihedralRestraint(Object* parent, Base* monitor) : DihedralRestraint(parent), m_ref(monitor) {}
    void GetSetObjectProperties(PropertyArchive& archive) override
    {
        Restraint::GetSetObjectProperties(archive);
        if (archive.GetMethodType() == PropertyArchive::CountProperties) {
            // One link, two doubles and one integer, stored in the branch below, make 4.
            for (int i = 0; i < 4; ++i)
                archive.IncrementNumberOfProperties();
        } else if (archive.GetMethodType() == PropertyArchive::StoreProperties) {
            const std::string cls = GetClassHierarchyName();
            StoreProperty(archive, cls, "Dihedral Monitor", PropertyStorageObject(m_ref));
            StoreDouble(archive, cls, "Force Constant", 1.0);
            StoreProperty(archive, cls, "Periodicity", PropertyStorageSimple<int32_t>(2, Storage::IntKind));
            StoreDouble(archive, cls, "Reference Angle", 30.0);
        }
    }

private:
    Base* m_ref;
};

class ForgedHarmonicRestraint : public HarmonicAtomRestraint {
public:
    // The elements may be null, repeated or not atoms at all, since they are written as they
    // stand. They are not owned and must outlive the writing.
    ForgedHarmonicRestraint(Object* parent, std::vector<Base*> elements)
        : HarmonicAtomRestraint(parent), m_elements(std::move(elements))
    {
    }
    void GetSetObjectProperties(PropertyArchive& archive) override
    {
        Restraint::GetSetObjectProperties(archive);
        if (archive.GetMethodType() == PropertyArchive::CountProperties) {
            // The whole atom set counts as one property however many elements it has; with the
            // force constant and the mass-weighting flag that makes 3.
            for (int i = 0; i < 3; ++i)
                archive.IncrementNumberOfProperties();
        } else if (archive.GetMethodType() == PropertyArchive::StoreProperties) {
            const std::string cls = GetClassHierarchyName();
            StoreArrayProperty(archive, cls, "Atom Set", m_elements, [](Base* b) { return PropertyStorageObject(b); });
            StoreDouble(archive, cls, "Force Constant", 1.0);
            StoreProperty(archive, cls, "Use Mass Weighting", PropertyStorageSimple<bool>(true, Storage::BoolKind));
        }
    }

private:
    std::vector<Base*> m_elements;
};

class ForgedShape : public ShapeFeature {
public:
    // No atoms are passed to the base class, so the shape is attached to the tree by SetParent;
    // without that it would not be part of the written document.
    ForgedShape(Object* parent, Bytes positions, Bytes radii) : m_positions(std::move(positions)), m_radii(std::move(radii))
    {
        SetParent(parent);
    }
    void GetSetObjectProperties(PropertyArchive& archive) override
    {
        Geometric3d::GetSetObjectProperties(archive);
        if (archive.GetMethodType() == PropertyArchive::CountProperties) {
            // Positions, radii, tolerance, matrix and flag: five properties, matching the five
            // stores below.
            for (int i = 0; i < 5; ++i)
                archive.IncrementNumberOfProperties();
        } else if (archive.GetMethodType() == PropertyArchive::StoreProperties) {
            const std::string cls = GetClassHierarchyName();
            StoreProperty(archive, cls, "ShapeFeature Positions", PropertyStorageArchive(m_positions));
            StoreProperty(archive, cls, "ShapeFeature Radii", PropertyStorageArchive(m_radii));
            StoreDouble(archive, cls, "ShapeFeature Similarity Tolerance", 0.5);
            // A block of 16 * 8 = 128 zero bytes, with the flag after it set to true, so the
            // record claims a pending transform whose matrix is all zeros.
            StoreProperty(archive, cls, "ShapeFeature Transform", PropertyStorageArchive(Bytes(16 * 8, 0)));
            StoreProperty(archive, cls, "ShapeFeature Is Transformed", PropertyStorageSimple<bool>(true, Storage::BoolKind));
        }
    }

private:
    Bytes m_positions;
    Bytes m_radii;
};

// Builds a block whose leading count and real content are chosen independently, which is how the
// damaged shapes get a count that disagrees with their data. The count takes two bytes, low byte
// first. CountedFloats(5, 6) gives 2 + 24 = 26 bytes: 5, 0, then the floats 1.5 to 6.5.
Bytes CountedFloats(uint16_t count, int floats)
{
    Bytes block(2 + 4 * static_cast<std::size_t>(floats));
    block[0] = static_cast<uint8_t>(count & 0xFF);
    block[1] = static_cast<uint8_t>(count >> 8);
    for (int i = 0; i < floats; ++i) {
        const float v = 1.5f + static_cast<float>(i);
        std::memcpy(block.data() + 2 + 4 * i, &v, 4);
    }
    return block;
}

// Loads, draws, checkpoints, restores and deletes a damaged document; true when it loaded.
bool SurvivesUse(const Bytes& bytes)
{
    std::unique_ptr<ChemDoc> loaded;
    // Only an archive exception counts as an orderly refusal. Any other exception leaves this
    // function and fails the test.
    try {
        loaded = structuretest::LoadDocument(bytes);
    } catch (const CArchiveException&) {
        return false;
    }
    DisplayList3D list;
    loaded->GetTreeRoot()->DisplayAll(list, false);
    // Taken before the tree is emptied, then restored into the same document, so the damaged
    // objects go through copying, deletion and copying back before being written again.
    const std::unique_ptr<ChemDoc> checkpoint = loaded->CreateCheckpoint();
    loaded->GetTreeRoot()->Empty();
    loaded->RestoreCheckpoint(checkpoint.get());
    structuretest::SaveDocument(*loaded);
    for (Atom3d* atom : AtomsBelow(loaded->GetTreeRoot())) {
        if (Base::GetObject(atom->GetOID()) == atom)
            structuretest::DestroyNode(atom);
    }
    // Draws once more after the atoms are deleted, when monitors and restraints that survived may
    // have lost what they watched.
    DisplayList3D after;
    loaded->GetTreeRoot()->DisplayAll(after, false);
    return true;
}

TEST(QueryDocumentTest, DamagedLinksLoadAndGoWithoutHarm)
{
    struct Case {
        const char* seed;
        // Answers what the tree does not own.
        std::function<std::unique_ptr<Object>(TreeRoot*, const std::vector<Atom3d*>&)> build;
    };
    const Case cases[] = {
        {"document_restraint_tree_monitor",
         [](TreeRoot* root, const std::vector<Atom3d*>& atoms) -> std::unique_ptr<Object> {
             // Monitors that a tree holds, a bond and one monitor named twice.
             auto* held = new CentroidMonitor(root, Gather({atoms[0], atoms[1]}));
             auto* line = new DistanceMonitor(root, atoms[0], atoms[1]);
             new ForgedDistanceRestraint(root, held, held, line);
             new ForgedDistanceRestraint(root, atoms[0]->GetBond(0), nullptr, nullptr);
             new ForgedDihedralRestraint(root, atoms[0]->GetBond(0));
             return nullptr;
         }},
        {"document_restraint_distance_alone",
         [](TreeRoot* root, const std::vector<Atom3d*>& atoms) -> std::unique_ptr<Object> {
             // A distance monitor without centroid monitors, on atoms of the tree.
             auto loose = std::make_unique<DistanceMonitor>(nullptr, atoms[0], atoms[2]);
             new ForgedDistanceRestraint(root, nullptr, nullptr, loose.get());
             // One usable atom followed by a bond, a null, the same atom again and the tree root,
             // so each kind of bad element appears in a single set.
             new ForgedHarmonicRestraint(root, {atoms[1], atoms[0]->GetBond(0), nullptr, atoms[1], root});
             new QueryBond(atoms[0]->GetBond(0), atoms[0], nullptr, "Single ");
             return loose;
         }},
        {"document_restraint_shared_monitors",
         [](TreeRoot* root, const std::vector<Atom3d*>& atoms) -> std::unique_ptr<Object> {
             // Two restraints naming the same monitors; a centroid monitor watching the
             // distance monitor that watches it.
             auto* first = new DistanceRestraint(root, Gather({atoms[0]}), Gather({atoms[1], atoms[2]}));
             auto* one = const_cast<CentroidMonitor*>(first->GetCentroidMonitorOne());
             auto* line = const_cast<DistanceMonitor*>(first->GetDistanceMonitor());
             // Closes a loop: the distance monitor watches this centroid monitor, which now
             // watches the distance monitor.
             one->AddMonitoredItem(line);
             new ForgedDistanceRestraint(root, one, const_cast<CentroidMonitor*>(first->GetCentroidMonitorTwo()), line);
             auto* dihedral = new DihedralRestraint(root, *atoms[0], *atoms[1], *atoms[2], *atoms[3]);
             new ForgedDihedralRestraint(root, const_cast<DihedralMonitor*>(dihedral->GetMonitor()));
             return nullptr;
         }},
        {"document_shape_bad_blocks",
         [](TreeRoot* root, const std::vector<Atom3d*>&) -> std::unique_ptr<Object> {
             // Five positions need 5 * 3 = 15 floats, or 60 bytes, but the block holds only six
             // floats, 24 bytes. The second shape has two complete positions and one radius; the
             // third announces 65535 radii with no data after the count.
             new ForgedShape(root, CountedFloats(5, 6), CountedFloats(2, 2));      // short positions
             new ForgedShape(root, CountedFloats(2, 6), CountedFloats(1, 1));      // fewer radii
             new ForgedShape(root, CountedFloats(1, 3), CountedFloats(0xFFFF, 0)); // a count past the block
             return nullptr;
         }},
    };
    // Each case gets its own document and a chain of four atoms, so damage cannot carry over from
    // one to the next.
    for (const Case& c : cases) {
        ChemDoc doc;
        auto* molecule = new Molecule(doc.GetTreeRoot());
        const std::vector<Atom3d*> atoms = StructureTest::AddChain(molecule, 4);
        // Must live until SaveDocument has run, because forged records hold plain pointers to it.
        // Being declared after the document, it is also destroyed first, while the atoms it
        // watches still exist.
        const std::unique_ptr<Object> unowned = c.build(doc.GetTreeRoot(), atoms);
        const Bytes bytes = structuretest::SaveDocument(doc);
        structuretest::WritePropertyStreamSeed(c.seed, bytes);
        // Every case but the short shape blocks loads.
        EXPECT_EQ(SurvivesUse(bytes), std::string(c.seed) != "document_shape_bad_blocks") << c.seed;
    }
}

TEST(QueryDocumentTest, SharedMonitorsBelongToOneRestraint)
{
    ChemDoc doc;
    auto* molecule = new Molecule(doc.GetTreeRoot());
    const std::vector<Atom3d*> atoms = StructureTest::AddChain(molecule, 4);
    // Created before the forged restraint under the same parent, so it is the first in the list
    // after loading as well.
    auto* first = new DistanceRestraint(molecule, Gather({atoms[0]}), Gather({atoms[1], atoms[2]}));
    new ForgedDistanceRestraint(molecule, const_cast<CentroidMonitor*>(first->GetCentroidMonitorOne()),
                                const_cast<CentroidMonitor*>(first->GetCentroidMonitorTwo()),
                                const_cast<DistanceMonitor*>(first->GetDistanceMonitor()));
    const std::unique_ptr<ChemDoc> loaded = structuretest::LoadDocument(structuretest::SaveDocument(doc));
    const auto restraints = Descendants<DistanceRestraint>(loaded->GetTreeRoot());
    ASSERT_EQ(restraints.size(), 2u);
    // The restraint that comes first keeps the monitors and the second ends with null ones. Two
    // owners would each delete the same monitors.
    EXPECT_NE(restraints[0]->GetDistanceMonitor(), nullptr);
    EXPECT_EQ(restraints[1]->GetCentroidMonitorOne(), nullptr);
    EXPECT_EQ(restraints[1]->GetDistanceMonitor(), nullptr);
    DisplayList3D list;
    // A restraint left without monitors must still accept a draw call and add nothing to the list.
    restraints[1]->Display(list);
    EXPECT_TRUE(list.IsEmpty());
    // Deletes the owner first and then the one without monitors, so a monitor still shared between
    // them would be deleted twice here.
    structuretest::DestroyNode(restraints[0]);
    structuretest::DestroyNode(restraints[1]);
}

} // namespace
} // namespace Halcyne

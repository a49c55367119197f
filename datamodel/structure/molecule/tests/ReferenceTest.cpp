// Object references, atom sets and logical-identifier sets.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Enumerator.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/LogicalIdentifierSet.h"
#include "datamodel/object/OIV.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/tests/AtomTestTree.h"
#include "datamodel/structure/molecule/AtomSet.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <memory>

namespace Halcyne {
namespace {

using objtest::MakeLink;
using objtest::Placed;
using objtest::TestAtom;

struct Visits : Enumerator {
    std::vector<std::pair<Object*, int>> seen;
    bool answer = true;
    bool initialized = false, finalized = false;
    bool Initialize() override { return initialized = true; }
    bool Enumerate(Object* o, int index) override
    {
        seen.emplace_back(o, index);
        return answer;
    }
    void Finalize() override { finalized = true; }
};

TEST(OIV, EqualityByRecordOrOid)
{
    TreeRoot root;
    Placed* p = new Placed(&root, "P");
    const OIV a(p), b(p);
    EXPECT_EQ(a, b);
    const OIV shared = a;
    EXPECT_EQ(shared.GetReferenceCount(), 2);
    EXPECT_NE(a, OIV());
    EXPECT_EQ(OIV(), OIV());
    EXPECT_EQ(a.GetObject(root), p);
    EXPECT_TRUE(a.IsA(root, Geometric::classType));
    EXPECT_FALSE(a.IsA(root, Atom::classType));
    EXPECT_EQ(OIV(root, p->GetOID()).GetObject(root), p);
    EXPECT_TRUE(OIV(root, root.GetOID()).IsValid(root));

    TreeRoot other;
    Placed* elsewhere = new Placed(&other);
    EXPECT_TRUE(OIV(root, elsewhere->GetOID()).IsNull());
    EXPECT_TRUE(OIV(root, 0).IsNull());
}

// Paths at every depth, past the sixteen levels kept on the stack too, with indices of one to
// four digits: the text from the top down, and the same node found again by it.
TEST(OIV, PathsAtEveryDepthReadBackToTheirNode)
{
    TreeRoot root;
    std::vector<Placed*> levels;
    std::string expected = "/";
    Object* parent = &root;
    const int kSiblings[] = {0, 9, 10, 99, 100, 1000};
    for (int depth = 1; depth <= 20; ++depth) {
        const int index = kSiblings[depth % 6];
        for (int i = 0; i < index; ++i)
            new Placed(parent);
        auto* node = new Placed(parent, "level");
        expected += std::to_string(index) + "/";
        levels.push_back(node);
        parent = node;
        EXPECT_EQ(node->GetInvariant(), expected) << "depth " << depth;
        EXPECT_EQ(root.FindInvariant(expected), node) << "depth " << depth;
        const OIV reference(node);
        EXPECT_EQ(reference.GetInvariant(), expected) << "depth " << depth;
        EXPECT_EQ(reference.GetObject(root), node) << "depth " << depth;
    }
    EXPECT_EQ(root.GetInvariant(), "/");
}

TEST(OIV, DeletedObjectIsFoundNoMore)
{
    TreeRoot root;
    Placed* first = new Placed(&root, "first");
    new Placed(&root, "second");
    const OIV toSecond(root.GetChild(1));
    delete first;
    // The path /1/ now leads nowhere.
    EXPECT_FALSE(toSecond.IsValid(root));
    EXPECT_EQ(toSecond.GetOID(root), 0u);
}

TEST(OIV, ArraysAddAndEnumerate)
{
    TreeRoot root;
    Placed* a = new Placed(&root, "A");
    Placed* b = new Placed(&root, "B");
    OIV::Array refs;
    EXPECT_EQ(refs.AddObjects(root, OIDArray{a->GetOID(), 12345678, b->GetOID()}), 3);
    EXPECT_TRUE(refs[1].IsNull());
    Visits v;
    EXPECT_EQ(refs.Enumerate(root, v), 1);
    ASSERT_EQ(v.seen.size(), 2u);
    EXPECT_EQ(v.seen[1], std::make_pair(static_cast<Object*>(b), 2));
    OrdCollection out;
    EXPECT_EQ(refs.GetObjects(root, FilterLabel("B"), out), 1);
    OIDArray oids;
    EXPECT_EQ(refs.GetObjects(root, oids), 2);

    OIV::Array nothing;
    nothing.AddObjects(root, OIDArray{0, 99999999});
    Visits none;
    EXPECT_EQ(nothing.Enumerate(root, none), 0);
    EXPECT_TRUE(none.initialized && none.finalized);

    OrdCollection withNull;
    withNull.Add(a);
    withNull.Add(nullptr);
    withNull.Add(b);
    OIV::Array stopped(withNull);
    EXPECT_EQ(stopped.size(), 1u);
}

TEST(OIV, ArchiveFormKeepsThePath)
{
    TreeRoot root;
    new Placed(&root);
    Placed* p = new Placed(&root);
    OIV ref(p);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ref.Serialize(ar);
        OIV().Serialize(ar);
        ar.Flush();
    }
    const std::vector<uint8_t> bytes = file.Detach();
    EXPECT_EQ(bytes.size(), 1u + 3u + 4u + 1u + 4u);
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    OIV loaded, empty(p);
    loaded.Serialize(ar);
    empty.Serialize(ar);
    EXPECT_EQ(loaded.GetObject(root), p);
    EXPECT_TRUE(empty.IsNull());
}

TEST(AtomSet, KeepsAtomsAndForgetsDeletedOnes)
{
    TreeRoot root;
    Placed* m = new Placed(&root);
    TestAtom* a = new TestAtom(m, "A");
    TestAtom* b = new TestAtom(m, "B");
    TestAtom* outsider = new TestAtom(m, "O");
    OrdCollection mixed;
    mixed.Add(a);
    mixed.Add(MakeLink(m));
    mixed.Add(b);
    AtomSet set(mixed);
    EXPECT_EQ(set.GetSize(), 2);
    set.Add(a);
    EXPECT_EQ(a->GetNumRegistrations(), 1);
    delete outsider;
    EXPECT_EQ(set.GetSize(), 2);
    delete a;
    EXPECT_EQ(set.GetSize(), 1);
    {
        AtomSet copy(set);
        EXPECT_EQ(b->GetNumRegistrations(), 2);
    }
    EXPECT_EQ(b->GetNumRegistrations(), 1);
    set.RemoveAtom(*b);
    EXPECT_EQ(b->GetNumRegistrations(), 0);
    EXPECT_EQ(set.GetSize(), 0);
}

TEST(AtomSet, DeletedUnseenIsNotTouched)
{
    TreeRoot root;
    TestAtom* a = new TestAtom(&root, "A");
    TestAtom* b = new TestAtom(&root, "B");
    AtomSet set;
    set.Add(a);
    set.Add(b);
    TreeNode::SetEventNotify(false);
    delete a;
    TreeNode::SetEventNotify(true);
    EXPECT_EQ(set.GetSize(), 1);
    set.RemoveAllAtoms();
    EXPECT_EQ(b->GetNumRegistrations(), 0);
}

// An object that keeps atoms in an atom set and copies it with itself.
class Keeper : public Object {
public:
    explicit Keeper(Object* parent) : Object(parent) {}
    std::unique_ptr<Base> ShallowCopy() const override { return std::unique_ptr<Base>(new Keeper(*this)); }
    void DeepenShallowCopy() override
    {
        Object::DeepenShallowCopy();
        atoms.DeepenShallowCopy();
    }
    AtomSet atoms;
};

TEST(AtomSet, CheckpointCopyHoldsAndWatchesTheCopiedAtoms)
{
    ChemDoc doc;
    Placed* m = new Placed(doc.GetTreeRoot(), "M");
    Keeper* keeper = new Keeper(doc.GetTreeRoot());
    keeper->atoms.Add(new TestAtom(m, "A"));
    keeper->atoms.Add(new TestAtom(m, "B"));
    const std::unique_ptr<ChemDoc> checkpoint = doc.CreateCheckpoint();
    auto* copied = dynamic_cast<Keeper*>(checkpoint->GetTreeRoot()->GetChild(1));
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->atoms.GetSize(), 2);
    Object* copiedM = checkpoint->GetTreeRoot()->GetChild(0);
    Position p = copied->atoms.GetStartPosition();
    EXPECT_EQ(copied->atoms.GetNext(p), copiedM->GetChild(0));
    delete copiedM->GetChild(0);
    EXPECT_EQ(copied->atoms.GetSize(), 1);
    EXPECT_EQ(keeper->atoms.GetSize(), 2);
}

TEST(LogicalIdentifierSet, OrderedAndFoundThroughTheRoot)
{
    TreeRoot root;
    std::vector<Placed*> objects;
    for (int i = 0; i < 12; ++i)
        objects.push_back(new Placed(&root));
    OrdCollection chosen;
    for (int lid : {12, 3, 7}) {
        for (Placed* p : objects) {
            if (p->GetLID() == static_cast<LogicalIdentifier>(lid))
                chosen.Add(p);
        }
    }
    Placed loose(nullptr);
    chosen.Add(&loose);
    const LogicalIdentifierSet set(chosen);
    EXPECT_EQ(std::vector<uint32_t>(set.GetLids().begin(), set.GetLids().end()), (std::vector<uint32_t>{3, 7, 12}));
    EXPECT_FALSE(set.CheckMember(0));
    EXPECT_TRUE(set.CheckMember(7));

    delete root.GetLogicalObject(7);
    Visits v;
    v.answer = false;
    set.Enumerate(root, v);
    ASSERT_EQ(v.seen.size(), 2u);
    EXPECT_EQ(v.seen[0].second, 0);
    EXPECT_EQ(v.seen[1].second, 2);
    OrdCollection found;
    set.GetObjects(root, found);
    EXPECT_EQ(found.GetSize(), 2);

    ChildIterator it(&root);
    LogicalIdentifierSet all(static_cast<const Iterator&>(it));
    EXPECT_EQ(all.GetSize(), 11u);
    EXPECT_EQ(it.GetNext(), root.GetChild(0));
}

} // namespace
} // namespace Halcyne

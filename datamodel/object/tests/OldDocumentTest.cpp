// Documents before version 0x40000: the tree as the class library's object graph, built here
// byte by byte.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/tests/ObjectTestTree.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Halcyne {
namespace {

using OldBytes = std::vector<uint8_t>;

// Writes object graphs the way the class library did: class tags, then each object's fields.
class OldGraph {
public:
    OldBytes out;

    // Copies the value's in-memory bytes, so the argument's type alone fixes how many bytes go
    // out; that is why callers cast to an exact width. Multi-byte values keep the host's byte
    // order.
    template <typename T>
    void Put(T v)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), p, p + sizeof v);
    }
    // The length takes a single byte, so the text must be short; a longer one would have its count
    // cut off by the cast.
    void Text(const std::string& s)
    {
        Put(static_cast<uint8_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    // A new class ahead of its first object, a class reference after; answers the object's index.
    int Begin(const std::string& name, uint16_t schema = 10)
    {
        // Classes and objects draw on one counter, so the first object of a class uses up two
        // numbers and a later one just one. In OldMolecule's tree the molecule's array is 7, atom
        // CA is 8 and atom CB is 10.
        const auto known = m_classes.find(name);
        if (known == m_classes.end()) {
            Put(uint16_t(0xFFFF));
            Put(schema);
            Put(static_cast<uint16_t>(name.size()));
            out.insert(out.end(), name.begin(), name.end());
            m_classes[name] = m_next++;
        } else {
            // The high bit tells a class reference from a plain object index: the second CObArray
            // goes out as 0x8003. The schema is not repeated.
            Put(static_cast<uint16_t>(0x8000 | known->second));
        }
        return m_next++;
    }
    void Ref(int index) { Put(static_cast<uint16_t>(index)); }
    void Null() { Put(uint16_t(0)); }

private:
    std::map<std::string, int> m_classes;
    int m_next = 1;
};

struct OldNode {
    std::string cls; // "XXTreeRoot", "XXGeometric3d", "XXObject"
    std::string label;
    float xyz[3] = {0, 0, 0};
    bool selected = false;
    std::vector<OldNode> children;
};

// One node and its subtree: the tree node's parent, children array and flags, the object's
// fields, and the position of a placed object.
void EmitOld(OldGraph& g, const OldNode& n, int parent, const std::vector<int>* repeat = nullptr)
{
    // The index is needed before the children are written, because each child refers back to it as
    // its parent.
    const int me = g.Begin(n.cls);
    // Indices start at 1, which leaves 0 free to mean that there is no parent.
    if (parent != 0)
        g.Ref(parent);
    else
        g.Null();
    // The array's own index is not kept, but the call still uses up a number and so shifts those
    // of the objects after it.
    g.Begin("CObArray", 0);
    // The count must cover the repeated references too, since they follow the real children as
    // further elements of the same array.
    const std::size_t count = n.children.size() + (repeat != nullptr ? repeat->size() : 0);
    g.Put(static_cast<uint16_t>(count));
    for (const OldNode& child : n.children)
        EmitOld(g, child, me);
    // The recursive calls pass no repeat list, so these extra references appear in the outermost
    // node's array alone.
    if (repeat != nullptr) {
        for (int index : *repeat)
            g.Ref(index);
    }
    g.Put(uint8_t(n.selected));
    g.Put(uint8_t(1));
    g.Put(uint8_t(0));
    g.Put(uint32_t(0));         // no user properties
    // On a little-endian host the bytes are 40 80 FF 00, which the load test expects back as
    // Color(0x40, 0x80, 0xFF, 0).
    g.Put(uint32_t(0x00FF8040)); // colour
    g.Text(n.label);
    g.Put(int32_t(7));
    g.Put(uint8_t(0));
    g.Put(uint8_t(1));
    // Other classes end with the shared fields; position bytes after them would be taken for the
    // next item in the stream.
    if (n.cls == "XXGeometric3d") {
        for (float c : n.xyz)
            g.Put(c);
    }
}

OldNode OldMolecule()
{
    OldNode atom1{"XXGeometric3d", "CA", {1, 2, 3}, true, {}};
    OldNode atom2{"XXGeometric3d", "CB", {4, 5, 6}, false, {}};
    OldNode m{"XXGeometric3d", "M", {0, 0, 0}, false, {atom1, atom2}};
    return OldNode{"XXTreeRoot", "", {0, 0, 0}, false, {m}};
}

// Wraps a finished tree in the document's other fields. Below 0x20000 the matrix comes before the
// tree and there is no stereo byte; from 0x20000 on, the stereo byte and then the matrix close the
// content.
OldBytes OldContent(uint32_t version, const OldGraph& tree)
{
    // Used for plain bytes only. The tree was numbered in its own OldGraph, so its indices start
    // at 1 wherever it lands in the content.
    OldGraph g;
    g.Text(ChemDoc::GetHeader());
    g.Put(version);
    const OldBytes identity = [] {
        OldGraph m;
        // The double literals make each element eight bytes, 128 for the whole matrix.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m.Put(r == c ? 1.0 : 0.0);
        return m.out;
    }();
    // In order: the float 20.0 (0x41A00000) for the view size, projection 1, graph quality 2, the
    // background colour 10, 20, 30, 0 and a depth cue byte of 1.
    const OldBytes view = {0, 0, 0xA0, 0x41, 1, 0, 0, 0, 2, 0, 0, 0, 10, 20, 30, 0, 1};
    OldBytes out = g.out;
    if (version < 0x20000) {
        out.insert(out.end(), identity.begin(), identity.end());
        out.insert(out.end(), tree.out.begin(), tree.out.end());
        out.insert(out.end(), view.begin(), view.end());
    } else {
        out.insert(out.end(), tree.out.begin(), tree.out.end());
        out.insert(out.end(), view.begin(), view.end());
        out.push_back(1); // stereo
        out.insert(out.end(), identity.begin(), identity.end());
    }
    return out;
}

// Lets a load exception through to the caller, which the damaged cases depend on.
void LoadOld(ChemDoc& doc, const OldBytes& bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    doc.Serialize(ar);
}

TEST(OldDocuments, ObjectGraphVersionsLoad)
{
    for (uint32_t version : {0x30000u, 0x20000u, 0x10000u}) {
        OldGraph tree;
        EmitOld(tree, OldMolecule(), 0);
        ChemDoc doc;
        // Cleared first so that a true value afterwards must come from the load; version 0x10000
        // has no stereo byte, and there the value has to stay false.
        doc.SetStereo(false);
        LoadOld(doc, OldContent(version, tree));
        TreeRoot* root = doc.GetTreeRoot();
        ASSERT_EQ(root->GetNumChildren(), 1) << version;
        Object* m = root->GetChild(0);
        ASSERT_EQ(m->GetNumChildren(), 2);
        auto* ca = dynamic_cast<Geometric3d*>(m->GetChild(0));
        ASSERT_NE(ca, nullptr);
        EXPECT_EQ(ca->GetLabel(), "CA");
        EXPECT_EQ(ca->GetXYZ().GetY(), 2.0);
        EXPECT_TRUE(ca->IsSelected());
        EXPECT_EQ(ca->GetID(), 7);
        EXPECT_EQ(ca->GetDisplayStyle(), 1);
        EXPECT_EQ(ca->GetColor(), Color(0x40, 0x80, 0xFF, 0));
        EXPECT_EQ(ca->GetHints(), 255);
        EXPECT_EQ(ca->GetDeactivationCount(), 0);
        // Fresh logical identifiers, each found again through the root.
        for (Object* o : {m, m->GetChild(0), m->GetChild(1)}) {
            EXPECT_NE(o->GetLID(), 0u);
            EXPECT_EQ(root->GetLogicalObject(o->GetLID()), o);
        }
        EXPECT_EQ(doc.GetViewSize(), 20.0f);
        EXPECT_EQ(doc.GetProjection(), 1);
        EXPECT_EQ(doc.GetGraphQuality(), 2);
        EXPECT_EQ(doc.GetBkColor(), Color(10, 20, 30, 0));
        EXPECT_TRUE(doc.GetDepthCue());
        EXPECT_EQ(doc.GetStereo(), version >= 0x20000);
    }
}

TEST(OldDocuments, DamagedGraphsLeaveTheDocument)
{
    ChemDoc doc;
    // The single child is what the refusals are measured against. All the cases share this
    // document, so each one also has to leave it fit for the next load.
    new Object(doc.GetTreeRoot());
    const auto expectRefused = [&doc](const OldBytes& bytes, const char* what) {
        EXPECT_THROW(LoadOld(doc, bytes), CArchiveException) << what;
        EXPECT_EQ(doc.GetTreeRoot()->GetNumChildren(), 1) << what;
    };

    // The molecule listed a second time among the root's children (it is object 6: the root
    // is 2, its array 4, the molecule 6).
    OldGraph twice;
    const std::vector<int> again{6};
    EmitOld(twice, OldMolecule(), 0, &again);
    expectRefused(OldContent(0x30000, twice), "listed twice");

    // The root of the graph is a placed object, not a tree root.
    OldGraph wrongRoot;
    OldNode m = OldMolecule().children[0];
    EmitOld(wrongRoot, m, 0);
    expectRefused(OldContent(0x30000, wrongRoot), "not a root");

    OldGraph cut;
    EmitOld(cut, OldMolecule(), 0);
    OldBytes bytes = OldContent(0x30000, cut);
    // Half the content ends inside the tree: with a header of H characters the tree ends at byte H
    // + 193, while the cut falls near (H + 339) / 2.
    bytes.resize(bytes.size() / 2);
    expectRefused(bytes, "cut short");
}

TEST(OldDocuments, TreesWrittenAsObjectGraphsReadBack)
{
    TreeRoot root;
    objtest::Placed* m = new objtest::Placed(&root, "M", Point3d(1, 2, 3));
    objtest::Placed* a = new objtest::Placed(m, "A", Point3d(4, 5, 6));
    new objtest::Placed(m, "B");
    // The argument is not the new selection state: the copy of this object is expected to be
    // selected.
    a->Select(false);
    NamedCollection* group = new NamedCollection(&root, "G");
    // The group refers to an object in another branch, so the reader must resolve the reference to
    // the same copy that the tree holds.
    group->Add(a);
    OldBytes bytes;
    {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar.WriteObject(&root);
            ar.WriteObject(&root); // a second time: only its index
        }
        bytes = file.Detach();
    }
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CObject> read = ar.ClaimObject(ar.ReadObject(RUNTIME_CLASS(TreeRoot)));
    // Reads the second WriteObject, where the stream holds just an index; it must yield the object
    // already read and not another copy.
    EXPECT_EQ(ar.ReadObject(nullptr), read.get());
    auto* copy = dynamic_cast<TreeRoot*>(read.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetNumChildren(), 2);
    Object* cm = copy->GetChild(0);
    ASSERT_EQ(cm->GetNumChildren(), 2);
    EXPECT_EQ(cm->GetChild(0)->GetLabel(), "A");
    EXPECT_TRUE(cm->GetChild(0)->IsSelected());
    EXPECT_EQ(static_cast<Geometric3d*>(cm->GetChild(0))->GetXYZ().GetZ(), 6.0);
    auto* g = dynamic_cast<NamedCollection*>(copy->GetChild(1));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetFirstItem(), cm->GetChild(0));
    // Looking the object up through the copied root shows that identifiers are registered there
    // after an object graph is read.
    EXPECT_EQ(copy->GetLogicalObject(cm->GetChild(1)->GetLID()), cm->GetChild(1));
}

} // namespace
} // namespace Halcyne

// User entries in documents: every value a dictionary holds, object values naming any node of
// the tree or something outside it, saved and loaded back, copied as checkpoints, cut short,
// and the documents older builds wrote with a copy of the tree inside an object value.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Object.h"
#include "datamodel/object/TreeRoot.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace Halcyne {
namespace {

using Bytes = std::vector<uint8_t>;
using Path = std::vector<int>; // child indices from the root

// The inner scope destroys the archive before the file gives up its bytes, and Flush first pushes
// out what the archive still buffers. Detaching any earlier could lose the tail of the document.
Bytes Save(ChemDoc& doc)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Flush();
    }
    return file.Detach();
}

// An exception from Serialize passes straight to the caller, which is how the tests tell a refused
// document from a loaded one.
void Load(ChemDoc& doc, const Bytes& bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    doc.Serialize(ar);
}

// Goes down one level per index, so an empty path gives the root itself. Once a step yields null,
// the remaining steps keep it null instead of dereferencing it.
TreeNode* At(const ChemDoc& doc, const Path& path)
{
    TreeNode* node = doc.GetTreeRoot();
    for (int index : path)
        node = node != nullptr ? node->GetChild(index) : nullptr;
    return node;
}

Object* ObjectAt(const ChemDoc& doc, const Path& path)
{
    TreeNode* node = At(doc, path);
    return node != nullptr ? node->AsObject() : nullptr;
}

// The path of a node of the document's tree; nullopt for anything outside it.
std::optional<Path> PathOf(const ChemDoc& doc, const Base* object)
{
    if (object == nullptr)
        return std::nullopt;
    const TreeNode* node = const_cast<Base*>(object)->AsTreeNode();
    if (node == nullptr)
        return std::nullopt;
    Path path;
    // Climbs from the node to the top of its tree, putting each child index in front of those
    // already found. For B00 the path grows as {0}, {0, 0}, {1, 0, 0}.
    while (node->GetParent() != nullptr) {
        const TreeNode* parent = node->GetParent();
        // Stays -1 if the parent does not list the node among its children. Such a path equals no
        // path the tests expect, so a broken parent link shows up as a failed comparison.
        int index = -1;
        for (int i = 0; i < parent->GetNumChildren(); ++i)
            if (parent->GetChild(i) == node)
                index = i;
        path.insert(path.begin(), index);
        node = parent;
    }
    // The indices alone cannot tell two documents apart: B is {1} in every tree made by Build.
    // Only the top node decides, and an object without a parent is its own top, so it is refused
    // here too.
    if (node != doc.GetTreeRoot())
        return std::nullopt;
    return path;
}

// root: A (A0), B (B0 (B00)), C
void Build(ChemDoc& doc)
{
    // The order of creation fixes the child indices, A as 0, B as 1 and C as 2. The paths written
    // out in the tests depend on it.
    TreeRoot* root = doc.GetTreeRoot();
    auto* a = new Object(root);
    auto* b = new Object(root);
    new Object(root);
    new Object(a);
    // The inner object is B0, a child of B; the outer one is B00, a child of B0.
    new Object(new Object(b));
}

// Must name each node that Build makes. The random test draws its holders and targets from this
// list and observes no other nodes, so one left out would go unchecked.
const Path kNodes[] = {{}, {0}, {1}, {2}, {0, 0}, {1, 0}, {1, 0, 0}};

struct ObjectValueCase {
    const char* what;
    Path holder;
    std::optional<Path> target; // nullopt: outside the document
};

TEST(DocumentUserEntries, ObjectValuesNameTheSameNodesAfterLoading)
{
    const ObjectValueCase cases[] = {
        {"a sibling", {0}, Path{1}},
        {"the root", {0}, Path{}},
        {"itself", {0}, Path{0}},
        {"its child", {0}, Path{0, 0}},
        {"its parent", {1, 0}, Path{1}},
        {"a node elsewhere in the tree", {0, 0}, Path{1, 0, 0}},
        {"a later sibling's grandchild", {0}, Path{1, 0, 0}},
        {"the root naming a leaf", {}, Path{1, 0, 0}},
        {"a node of another document", {0}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChemDoc doc;
        Build(doc);
        ChemDoc other;
        Build(other);
        // The foreign target is B of the other document, whose place in its own tree matches B
        // here. An object value reduced to a bare path would wrongly come back as this document's
        // B.
        const Base* target = c.target ? static_cast<Base*>(At(doc, *c.target)) : At(other, {1});
        ObjectAt(doc, c.holder)->SetProperty("named", target, DataStorage::Readable);
        // A second entry on the same holder, set after the object value. Reading back 7 shows that
        // the object value did not disturb what is stored beside it.
        ObjectAt(doc, c.holder)->SetProperty("count", int32_t{7}, DataStorage::Readable);

        const Bytes bytes = Save(doc);
        ChemDoc back;
        ASSERT_NO_THROW(Load(back, bytes));
        Object* holder = ObjectAt(back, c.holder);
        ASSERT_NE(holder, nullptr);
        // Starts as a non-null marker, so that a null found later must have been written by
        // GetProperty and is not just the initial value.
        Base* named = reinterpret_cast<Base*>(1);
        ASSERT_TRUE(holder->GetProperty("named", named));
        // PathOf gives nullopt both for null and for a node of a foreign tree, so this comparison
        // alone cannot tell them apart. The check for null that follows does.
        EXPECT_EQ(PathOf(back, named), c.target);
        if (!c.target) {
            EXPECT_EQ(named, nullptr); // stored as null: it is no part of the document
        }
        int32_t count = 0;
        EXPECT_TRUE(holder->GetProperty("count", count));
        EXPECT_EQ(count, 7);

        // Saved again from the loaded document, the same names load.
        ChemDoc again;
        ASSERT_NO_THROW(Load(again, Save(back)));
        ASSERT_TRUE(ObjectAt(again, c.holder)->GetProperty("named", named));
        EXPECT_EQ(PathOf(again, named), c.target);
    }
}

TEST(DocumentUserEntries, CyclesOfNamesSaveAndLoad)
{
    ChemDoc doc;
    Build(doc);
    Object* a = ObjectAt(doc, {0});
    Object* b = ObjectAt(doc, {1});
    Object* b0 = ObjectAt(doc, {1, 0});
    // A and B name each other, and B and B0 do the same across a parent link. Saving that followed
    // object values by writing out the object named would go round these loops without end.
    a->SetProperty("other", b, DataStorage::Readable);
    b->SetProperty("other", a, DataStorage::Readable);
    b0->SetProperty("parent", b, DataStorage::Readable);
    b->SetProperty("child", b0, DataStorage::Readable);
    Object loose(nullptr); // no tree at all
    ObjectAt(doc, {2})->SetProperty("loose", &loose, DataStorage::Readable);

    ChemDoc back;
    ASSERT_NO_THROW(Load(back, Save(doc)));
    // Reads from the loaded document and turns the pointer into a path, since the loaded nodes are
    // new objects and cannot be compared with those of the saved document.
    const auto named = [&](const Path& holder, const char* name) {
        Base* value = reinterpret_cast<Base*>(1);
        EXPECT_TRUE(ObjectAt(back, holder)->GetProperty(name, value));
        return PathOf(back, value);
    };
    EXPECT_EQ(named({0}, "other"), (Path{1}));
    EXPECT_EQ(named({1}, "other"), (Path{0}));
    EXPECT_EQ(named({1, 0}, "parent"), (Path{1}));
    EXPECT_EQ(named({1}, "child"), (Path{1, 0}));
    Base* value = reinterpret_cast<Base*>(1);
    EXPECT_TRUE(ObjectAt(back, {2})->GetProperty("loose", value));
    EXPECT_EQ(value, nullptr);
    // Still just A, B and C: loading the names has hung no extra node under the root.
    EXPECT_EQ(back.GetTreeRoot()->GetNumChildren(), 3);
}

TEST(DocumentUserEntries, CheckpointsNameTheirOwnNodes)
{
    ChemDoc doc;
    Build(doc);
    ChemDoc other;
    Build(other);
    ObjectAt(doc, {0})->SetProperty("sibling", ObjectAt(doc, {1}), DataStorage::Readable);
    ObjectAt(doc, {1, 0, 0})->SetProperty("root", doc.GetTreeRoot(), DataStorage::Readable);
    ObjectAt(doc, {2})->SetProperty("foreign", ObjectAt(other, {2}), DataStorage::Readable);

    const std::unique_ptr<ChemDoc> checkpoint(doc.CreateCheckpoint());
    // Restoring the document from its own checkpoint puts both through the copying, and the loop
    // then checks each. The checkpoint is still read afterwards, so restoring must leave it whole.
    doc.RestoreCheckpoint(checkpoint.get());
    for (const ChemDoc* d : {checkpoint.get(), &doc}) {
        Base* value = nullptr;
        ASSERT_TRUE(ObjectAt(*d, {0})->GetProperty("sibling", value));
        // Compares pointers, not paths. A copy that still named B of the tree it was copied from
        // would have the right path but the wrong address.
        EXPECT_EQ(value, At(*d, {1}));
        ASSERT_TRUE(ObjectAt(*d, {1, 0, 0})->GetProperty("root", value));
        EXPECT_EQ(value, d->GetTreeRoot());
        // What lies outside the copied tree is still named as it was.
        ASSERT_TRUE(ObjectAt(*d, {2})->GetProperty("foreign", value));
        EXPECT_EQ(value, At(other, {2}));
    }
}

TEST(DocumentUserEntries, DocumentsCutInsideAnObjectValueAreRefused)
{
    ChemDoc doc;
    Build(doc);
    // One entry names another node and one names its own holder, so the cuts below fall inside
    // both forms.
    ObjectAt(doc, {0})->SetProperty("sibling", ObjectAt(doc, {1}), DataStorage::Readable);
    ObjectAt(doc, {1})->SetProperty("itself", ObjectAt(doc, {1}), DataStorage::Readable);
    const Bytes bytes = Save(doc);
    // Everything before the view block holds the tree and its entries.
    const std::size_t viewBlock = 4 + 4 + 4 + 4 + 1 + 1 + 128;
    // Tries each length from 1 up to the last byte before the view block. With 500 bytes saved,
    // the last cut would keep 353, as 353 + 146 is 499.
    for (std::size_t length = 1; length + viewBlock < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        ChemDoc open;
        // The target of the load already has a tree and an entry, so a load that cleared or half
        // replaced it before throwing would be noticed.
        Build(open);
        ObjectAt(open, {2})->SetProperty("kept", int32_t{5}, DataStorage::Readable);
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(Load(open, cut), CException);
        // The open document is untouched.
        int32_t kept = 0;
        ASSERT_NE(ObjectAt(open, {2}), nullptr);
        EXPECT_TRUE(ObjectAt(open, {2})->GetProperty("kept", kept));
        EXPECT_EQ(open.GetTreeRoot()->GetNumChildren(), 3);
    }
}

// Documents an older build wrote: root: A, B; A's entry "a" holds the object form of B, of the
// root, of A itself, or of an object outside any tree, which drags a copy of the whole tree into
// the entry. They load, and the entry names nothing: the copy is no part of the document.
TEST(DocumentUserEntries, OlderDocumentsWithCopiesInsideAnEntryLoad)
{
    for (const char* name : {"sibling", "root", "itself", "outside"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(HALCYNE_TESTDATA) + "/documents/object_value_" + name + "_older.zlv";
        std::ifstream in(path, std::ios::binary);
        // Stops on a file that cannot be opened, so that a wrong test data path is reported as
        // such and not as a document that fails to load.
        ASSERT_TRUE(in) << path;
        const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ChemDoc doc;
        ASSERT_NO_THROW(Load(doc, bytes));
        // A and B only: the copy of the tree held in the entry must not add its nodes to the
        // document's own.
        ASSERT_EQ(doc.GetTreeRoot()->GetNumChildren(), 2);
        Base* value = reinterpret_cast<Base*>(1);
        EXPECT_TRUE(ObjectAt(doc, {0})->GetProperty("a", value));
        EXPECT_EQ(value, nullptr);
    }
}

// A plain model of the dictionaries: random set, replace, remove, checkpoint, save and reload,
// with values of every type and object values naming every kind of node, compared after each
// step.
struct Outside {
    // With no members, any two values compare equal. The model therefore records only that an
    // entry names something foreign, not which object it is.
    bool operator==(const Outside&) const = default;
};
// An empty path is the root and nullopt is null, so the two stay distinct when compared.
struct Named {
    std::optional<Path> path; // nullopt: null
    bool operator==(const Named&) const = default;
};
using Value = std::variant<std::monostate, int32_t, float, std::string, std::vector<int32_t>, std::vector<float>,
                           std::vector<uint8_t>, Named, Outside>;
// Entries are compared as a list, so their order counts as well as name, value and flags.
struct Entry {
    std::string name;
    Value value;
    unsigned flags;
    bool operator==(const Entry&) const = default;
};
using Model = std::map<Path, std::vector<Entry>>;

// Turns a stored value into one that can be compared across documents: contents are copied out,
// and an object pointer becomes its path in the given document.
Value Observe(const ChemDoc& doc, const DataStorage& v, const Base* outside)
{
    switch (v.GetType()) {
    case DataStorage::Empty: return std::monostate{};
    case DataStorage::Long: {
        int32_t x = 0;
        v.Get(x);
        return x;
    }
    case DataStorage::Float: {
        float x = 0;
        v.Get(x);
        return x;
    }
    case DataStorage::String: {
        const char* text = nullptr;
        v.Get(text);
        return std::string(text);
    }
    case DataStorage::LongArray: {
        int32_t n = 0;
        const int32_t* p = nullptr;
        v.Get(n, p);
        return std::vector<int32_t>(p, p + n);
    }
    case DataStorage::FloatArray: {
        int32_t n = 0;
        const float* p = nullptr;
        v.Get(n, p);
        return std::vector<float>(p, p + n);
    }
    case DataStorage::ByteArray: {
        int32_t n = 0;
        const uint8_t* p = nullptr;
        v.Get(n, p);
        return std::vector<uint8_t>(p, p + n);
    }
    case DataStorage::ObjectValue: {
        Base* object = nullptr;
        v.Get(object);
        // The known foreign object is recognised by address, before any climb through its parents.
        if (object != nullptr && object == outside)
            return Outside{};
        if (object == nullptr)
            return Named{};
        const std::optional<Path> path = PathOf(doc, object);
        return path ? Value(Named{path}) : Value(Outside{}); // a node of the document, or not
    }
    default: return std::monostate{};
    }
}

Model Observe(const ChemDoc& doc, const Base* outside)
{
    Model model;
    for (const Path& path : kNodes) {
        const Property& table = ObjectAt(doc, path)->GetUserPropertyTable();
        // Indexing the map makes a list for each node even when it has no entries. The model
        // begins as such an observation, so both sides hold the same seven keys and the maps can
        // compare equal.
        std::vector<Entry>& entries = model[path];
        for (int i = 0; i < table.GetNumProperties(); ++i) {
            const DataStorage* v = table.GetPropertyValue(i);
            entries.push_back(Entry{table.GetPropertyName(i), Observe(doc, *v, outside), v->GetFlags()});
        }
    }
    return model;
}

// Mirrors how the dictionary is expected to set a value: an existing name keeps its place and a
// new one goes last. Putting "a" into a, b gives a, b again, not b, a. Names match exactly, so
// "Charge" and "charge" are two entries.
void Put(std::vector<Entry>& entries, Entry entry)
{
    for (Entry& e : entries) {
        if (e.name == entry.name) {
            e = std::move(entry);
            return;
        }
    }
    entries.push_back(std::move(entry));
}

TEST(DocumentUserEntries, RandomEditsCheckpointsAndReloadsKeepTheModel)
{
    // The fixed seed makes a failure repeatable, and the sequence and step in the failure message
    // say where to stop.
    std::mt19937 rng(20261227);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const char* const names[] = {"a", "b", "Charge", "charge", "ref", "z"};
    for (int sequence = 0; sequence < 10000; ++sequence) {
        auto doc = std::make_unique<ChemDoc>();
        Build(*doc);
        ChemDoc outsideDoc;
        Build(outsideDoc);
        // Lives in a document of its own that lasts for the whole sequence, so entries naming it
        // stay valid through each step.
        const Base* outside = At(outsideDoc, {0, 0});
        Model model = Observe(*doc, outside);
        const int steps = 1 + pick(12);
        for (int step = 0; step < steps; ++step) {
            const Path holder = kNodes[pick(std::size(kNodes))];
            const std::string name = names[pick(std::size(names))];
            Object* object = ObjectAt(*doc, holder);
            // Out of ten draws, six set a value, one removes, one goes through a checkpoint and
            // two save and reload.
            const int op = pick(10);
            if (op < 6) { // set, or replace when the name exists
                unsigned flags = static_cast<unsigned>(pick(8));
                Value value;
                switch (pick(10)) {
                // This overload takes no flags, so the drawn ones are replaced in the model by
                // Readable, which the entry is expected to get. The value stays monostate, the
                // model's form of an empty entry.
                case 0: object->SetProperty(name); flags = DataStorage::Readable; break;
                case 1: value = int32_t(pick(2001) - 1000); object->SetProperty(name, std::get<int32_t>(value), flags); break;
                case 2: value = float(pick(1000)) / 8.0f - 60.0f; object->SetProperty(name, std::get<float>(value), flags); break;
                // Lengths run from 0 to 3, here and for the arrays below, so empty strings and
                // empty arrays are covered too.
                case 3: value = std::string(static_cast<std::size_t>(pick(4)), 'x'); object->SetProperty(name, std::get<std::string>(value).c_str(), flags); break;
                case 4: {
                    std::vector<int32_t> xs(static_cast<std::size_t>(pick(4)));
                    for (auto& x : xs) x = pick(100);
                    object->SetProperty(name, static_cast<int32_t>(xs.size()), xs.data(), flags);
                    value = xs;
                    break;
                }
                case 5: {
                    std::vector<float> xs(static_cast<std::size_t>(pick(4)));
                    for (auto& x : xs) x = float(pick(100)) * 0.25f;
                    object->SetProperty(name, static_cast<int32_t>(xs.size()), xs.data(), flags);
                    value = xs;
                    break;
                }
                case 6: {
                    std::vector<uint8_t> xs(static_cast<std::size_t>(pick(4)));
                    for (auto& x : xs) x = static_cast<uint8_t>(pick(256));
                    object->SetProperty(name, static_cast<int32_t>(xs.size()), xs.data(), flags);
                    value = xs;
                    break;
                }
                // The cast picks the overload for object values; a bare nullptr would not say
                // which pointer type is meant.
                case 7: object->SetProperty(name, static_cast<const Base*>(nullptr), flags); value = Named{}; break;
                case 8: object->SetProperty(name, outside, flags); value = Outside{}; break;
                default: {
                    // The target may be the root or the holder itself, as both are in the list.
                    const Path target = kNodes[pick(std::size(kNodes))];
                    object->SetProperty(name, At(*doc, target), flags);
                    value = Named{target};
                    break;
                }
                }
                Put(model[holder], Entry{name, value, flags});
            } else if (op < 7) {
                // The name is often absent. Then the model loses nothing, and the dictionary must
                // not change either.
                object->RemoveProperty(name);
                std::erase_if(model[holder], [&](const Entry& e) { return e.name == name; });
            } else if (op < 8) {
                // The model is left as it is: a checkpoint keeps temporary entries, all flags and
                // foreign names. The old document and the checkpoint are both gone before the
                // comparison, so the restored one must not lean on either.
                const std::unique_ptr<ChemDoc> checkpoint(doc->CreateCheckpoint());
                auto restored = std::make_unique<ChemDoc>();
                restored->RestoreCheckpoint(checkpoint.get());
                doc = std::move(restored);
            } else {
                const Bytes bytes = Save(*doc);
                auto loaded = std::make_unique<ChemDoc>();
                ASSERT_NO_THROW(Load(*loaded, bytes)) << "sequence " << sequence;
                doc = std::move(loaded);
                // Unlike a checkpoint, a saved file loses something, and the model has to lose the
                // same: temporary entries go, flags keep their low eight bits, and foreign names
                // turn into null.
                for (auto& [path, entries] : model) {
                    std::erase_if(entries, [](const Entry& e) { return (e.flags & DataStorage::Temporary) != 0; });
                    for (Entry& e : entries) {
                        e.flags &= 0xFF;
                        if (std::holds_alternative<Outside>(e.value))
                            e.value = Named{}; // no part of the document: stored as null
                    }
                }
            }
            // Compared after each step, so a mismatch points at the operation that caused it. The
            // assertion ends the test, since later steps would only carry the difference on.
            const Model seen = Observe(*doc, outside);
            ASSERT_EQ(seen, model) << "sequence " << sequence << ", step " << step;
        }
    }
}

} // namespace
} // namespace Halcyne

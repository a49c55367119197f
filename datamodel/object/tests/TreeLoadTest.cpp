// Parent and child links read from a property stream: damaged links are refused.
#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "datamodel/object/TreeNode.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Halcyne {
namespace {

// Writes itself as a plain tree node whose parent and children are whatever it is told.
class LinkNode : public TreeNode {
public:
    // The stream names the class "TreeNode", so the reader creates ordinary tree nodes and not
    // LinkNodes.
    std::string GetClassHierarchyName() const override { return "TreeNode"; }
    void BuildClassHierarchy(ClassHierarchy& hierarchy) const override { TreeNode::BuildClassHierarchy(hierarchy); }

    // These fields only feed the writer and leave the node's real tree links untouched. That lets
    // a test describe contradictory links between nodes on the stack.
    TreeNode* parent = nullptr;
    std::vector<TreeNode*> children;

    void GetSetObjectProperties(PropertyArchive& archive) override
    {
        const std::string cls = "TreeNode";
        const auto scalar = [&](const char* name, Storage&& payload) {
            archive.WritePropertyName(cls, name, false);
            payload.Serialize(cls, name, archive);
        };
        // Base is never called, so the names written here are the node's complete property set.
        switch (archive.GetMethodType()) {
        case PropertyArchive::StoreProperties:
            scalar("Selected", PropertyStorageSimple<bool>(false));
            scalar("Visible", PropertyStorageSimple<bool>(true));
            scalar("Clip", PropertyStorageSimple<bool>(false));
            scalar("Inactive", PropertyStorageSimple<int32_t>(0));
            scalar("Parent", PropertyStorageObject(parent));
            archive.WritePropertyName(cls, "Children", true);
            CompressionInteger::Write(static_cast<int32_t>(children.size()), archive.GetArchive());
            for (TreeNode* child : children)
                scalar("Children", PropertyStorageObject(child));
            scalar("Hints", PropertyStorageSimple<uint8_t>(255));
            scalar("Logical Id", PropertyStorageSimple<uint32_t>(0, Storage::ULongKind));
            break;
        case PropertyArchive::CountProperties:
            // Eight names are written above, with "Children" counting once whatever its length.
            for (int i = 0; i < 8; ++i)
                archive.IncrementNumberOfProperties();
            break;
        default:
            break;
        }
    }
};

std::unique_ptr<CObject> WriteAndRead(LinkNode& top)
{
    // The inner scope destroys both archives before Detach takes the buffer, so nothing still
    // refers to the file by then.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        SchemaDictionaryArchive archive(ar);
        // Later references to the top are its identifier, as in a document.
        archive.AddOIDMapEntry(top.GetOID(), top.GetOID());
        top.WriteProperties(archive, top.GetOID());
        ar.Flush();
    }
    // Declared ahead of the reading file and archive so that the bytes outlive both.
    const std::vector<uint8_t> bytes = file.Detach();
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    SchemaDictionaryArchive archive(ar);
    // A refused stream leaves by exception; otherwise the caller owns the loaded top.
    return Catalog::ReadProperties(archive);
}

TEST(TreeLoading, ConsistentLinksLoad)
{
    // The tree is top with children a and b, and x under b, so child 1 of the loaded top is b and
    // its child 0 is x.
    LinkNode top, a, b, x;
    top.children = {&a, &b};
    a.parent = &top;
    b.parent = &top;
    b.children = {&x};
    x.parent = &b;
    const std::unique_ptr<CObject> loaded = WriteAndRead(top);
    auto* node = dynamic_cast<TreeNode*>(loaded.get());
    ASSERT_NE(node, nullptr);
    // Must stop the test on failure, because the checks below use child 1 without testing it.
    ASSERT_EQ(node->GetNumChildren(), 2);
    EXPECT_EQ(node->GetChild(1)->GetNumChildren(), 1);
    EXPECT_EQ(node->GetChild(1)->GetChild(0)->GetParent(), node->GetChild(1));
}

TEST(TreeLoading, DamagedLinksAreRefused)
{
    struct Case {
        const char* what;
        void (*build)(LinkNode& top, LinkNode& a, LinkNode& b, LinkNode& x);
    };
    // Each builder breaks one rule and keeps the other links consistent, so a refusal can be
    // traced to that rule.
    const Case cases[] = {
        {"null child slot", [](LinkNode& top, LinkNode&, LinkNode&, LinkNode& x) {
             // The first child is sound, leaving the empty second slot as the only damage.
             top.children = {&x, nullptr};
             x.parent = &top;
         }},
        {"listed twice", [](LinkNode& top, LinkNode&, LinkNode&, LinkNode& x) {
             top.children = {&x, &x};
             x.parent = &top;
         }},
        {"listed by two parents", [](LinkNode& top, LinkNode& a, LinkNode& b, LinkNode& x) {
             // x names a as its parent, so b's claim on it is the contradiction.
             top.children = {&a, &b};
             a.parent = b.parent = &top;
             a.children = {&x};
             b.children = {&x};
             x.parent = &a;
         }},
        {"names another parent", [](LinkNode& top, LinkNode& a, LinkNode&, LinkNode& x) {
             // top lists x, but x names a, which lists no children.
             top.children = {&a, &x};
             a.parent = &top;
             x.parent = &a;
         }},
        {"cycle", [](LinkNode& top, LinkNode& a, LinkNode& b, LinkNode&) {
             // a sits under top and again under its own child b, so following children from a
             // leads back to a.
             top.children = {&a};
             a.parent = &top;
             a.children = {&b};
             b.parent = &a;
             b.children = {&a};
         }},
        {"holds its own top", [](LinkNode& top, LinkNode& a, LinkNode&, LinkNode&) {
             // top has no parent of its own, yet its child a lists it as a child.
             top.children = {&a};
             a.parent = &top;
             a.children = {&top};
         }},
    };
    for (const Case& c : cases) {
        // Fresh nodes for each case keep links from an earlier one out of the next.
        LinkNode top, a, b, x;
        c.build(top, a, b, x);
        EXPECT_THROW(WriteAndRead(top), CArchiveException) << c.what;
    }
}

} // namespace
} // namespace Halcyne

// Tree nodes in the property stream and in the object graph of old documents.
#include "datamodel/object/TreeNode.h"

#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Object.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Halcyne {

const PropertyList<TreeNode> TreeNode::kProperties{NameMatch::Exact, {
    prop::Field<&TreeNode::m_selected>("Selected"),
    prop::Field<&TreeNode::m_visible>("Visible"),
    prop::Field<&TreeNode::m_clipped>("Clip"),
    prop::Field<&TreeNode::m_deactivation>("Inactive"),
    // A reference to anything but a tree node is no parent.
    prop::Reference("Parent", [](const TreeNode& node) { return node.m_parent; },
           [](TreeNode& node, PropertyArchive& archive) {
               Base* parent = archive.GetObjectValue();
               node.LoadParentLink(archive, parent != nullptr ? parent->AsTreeNode() : nullptr);
           }),
    prop::Array("Children", [](const TreeNode& node) -> const auto& { return node.m_children; },
          [](const std::unique_ptr<TreeNode>& child) { return PropertyStorageObject(child.get()); },
          [](TreeNode& node, PropertyArchive& archive) {
              Base* child = archive.GetObjectValue();
              node.LoadChild(archive, archive.GetArrayIndex(), child != nullptr ? child->AsTreeNode() : nullptr);
          },
          [](TreeNode& node, PropertyArchive& archive) { node.LoadChildrenSize(archive, archive.GetArraySize()); }),
    prop::Field<&TreeNode::m_hints>("Hints"),
    prop::Field<&TreeNode::m_lid, uint32_t>("Logical Id", Storage::ULongKind),
}};

namespace {

// Records a loaded node's stored logical identifier with the root it hangs below now. One that
// another node holds is damage: renumbering it would change the document behind the file.
void RecordStoredLid(TreeNode& node, TreeNode& root, PropertyArchive& archive)
{
    const LogicalIdentifier stored = node.GetLID();
    root.NodeInserted(&node, false);
    if (node.GetLID() != stored)
        throw CArchiveException(CArchiveException::generic, archive.GetArchive().m_strFileName);
}

} // namespace

void TreeNode::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Base::GetSetObjectProperties(archive); });
    if (archive.GetMethodType() != PropertyArchive::EndObject)
        return;
    if (!archive.IsLoading()) {
        GetRoot()->NodeInserted(this, false); // finds the identifier recorded already
        return;
    }
    if (AsTreeRoot() == nullptr) {
        // A root whose record is still open records its whole tree when it ends: a node
        // below it waits for that (and is recorded where it hangs by then).
        if (m_lid == 0)
            return;
        TreeNode* root = GetRoot();
        if (root == this || root->AsTreeRoot() == nullptr || !archive.IsRecordOpen(root))
            RecordStoredLid(*this, *root, archive);
        return;
    }
    // Every node the walk below reaches hangs, through the parents that hold it, below this
    // root's own root.
    TreeNode& top = *GetRoot();
    if (TreeRoot* table = top.AsTreeRoot())
        table->ReserveLids(archive.GetLoadedRecordCount()); // grown once, not by doubling
    if (m_lid != 0)
        RecordStoredLid(*this, top, archive);
    // The root ends after its whole tree: only now are all stored identifiers known, including
    // those of nodes whose damaged parent link hung them elsewhere when they ended. A node
    // stored without one is numbered after them, so that its number is none a later node
    // holds (the document would then not read back).
    bool unnumbered = false;
    WalkBelow(*this, [&archive, &unnumbered, &top](TreeNode* node) {
        // A large tree is no longer in the cache when its root ends, and each node is two
        // steps away (the node, then its children's block): the walk asks for a later
        // sibling, then for the block of a nearer one asked for before, then for the children
        // listed in this node's block, asked for two visits ago.
        constexpr std::size_t ahead = 8, nearer = 2;
        if (const TreeNode* parent = node->m_parent; parent != nullptr && node->m_index >= 0) {
            const auto& siblings = parent->m_children;
            const std::size_t at = static_cast<std::size_t>(node->m_index);
            if (at + ahead < siblings.size())
                PrefetchLinks(siblings[at + ahead].get());
            if (at + nearer < siblings.size())
                if (const TreeNode* next = siblings[at + nearer].get(); next != nullptr)
                    __builtin_prefetch(next->m_children.begin());
        }
        const auto& children = node->m_children;
        for (std::size_t i = 0; i < children.size() && i < ahead; ++i)
            PrefetchLinks(children[i].get());
        if (node->m_lid != 0)
            RecordStoredLid(*node, top, archive);
        else
            unnumbered = true;
        return WalkStep::Descend;
    });
    if (unnumbered) {
        WalkBelow(*this, [this](TreeNode* node) {
            if (node->m_lid == 0)
                NodeInserted(node, false);
            return WalkStep::Descend;
        });
    }
    if (m_lid == 0)
        NodeInserted(this, false);
}

namespace {

// The class library's object array, in which old documents hold a node's children.
class ObjectArray : public CObject {
public:
    static const CRuntimeClass classObjectArray;
    const CRuntimeClass* GetRuntimeClass() const override { return &classObjectArray; }
    static CObject* Create() { return new ObjectArray; }

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<uint32_t>(items.size()));
            for (CObject* item : items)
                ar.WriteObject(item);
            return;
        }
        const uint32_t count = ar.ReadCount();
        ar.RequireBytes(uint64_t(count) * 2); // a reference takes two bytes at least
        items.assign(count, nullptr);
        for (CObject*& item : items)
            item = ar.ReadObject(nullptr);
    }

    std::vector<CObject*> items;
};

const CRuntimeClass ObjectArray::classObjectArray = {"CObArray", static_cast<int>(sizeof(ObjectArray)), 0,
                                                     &ObjectArray::Create, RUNTIME_CLASS(CObject)};
const CRuntimeClassRegistration objectArrayRegistration(&ObjectArray::classObjectArray);

// The children arrays written for nodes, one per node for as long as the node lives: an archive
// knows the objects it wrote by address, so an array must not be destroyed and another made at
// its address while the archive writes. Only writing the object graph fills it.
using StoredArrays = std::unordered_map<const TreeNode*, std::unique_ptr<ObjectArray>>;
StoredArrays& StoredChildArrays()
{
    // Never destroyed: nodes built before it (prototypes) are destroyed after static objects.
    static StoredArrays* const arrays = new StoredArrays;
    return *arrays;
}

} // namespace

void TreeNode::ForgetStoredChildren() noexcept
{
    StoredArrays& arrays = StoredChildArrays();
    if (!arrays.empty())
        arrays.erase(this);
}

void TreeNode::Serialize(CArchive& ar)
{
    Base::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_parent);
        std::unique_ptr<ObjectArray>& array = StoredChildArrays()[this];
        if (!array)
            array = std::make_unique<ObjectArray>();
        array->items.clear();
        for (const auto& child : m_children)
            array->items.push_back(child.get());
        ar.WriteObject(array.get());
        ar << static_cast<uint8_t>(m_selected) << static_cast<uint8_t>(m_visible) << static_cast<uint8_t>(m_clipped);
        return;
    }
    const auto damaged = [&ar] { throw CArchiveException(CArchiveException::generic, ar.m_strFileName); };

    if (PropertyArchive::GetBlockStream() != nullptr) {
        // A copy of a node inside a byte block of a document (an object value that older
        // builds wrote in full): read through, and linked to nothing, it goes with the block.
        ar.ReadObject(RUNTIME_CLASS(TreeNode));
        ar.ReadObject(RUNTIME_CLASS(ObjectArray));
        uint8_t flags[3] = {};
        ar.ReadExact(flags, 3);
        return;
    }
    auto* parent = static_cast<TreeNode*>(ar.ReadObject(RUNTIME_CLASS(TreeNode)));
    if (parent != nullptr && parent != m_parent && !IsHeldByParent()) {
        // The parent is read before its children, so a child names it as a node read before.
        // A node read in place that lives in a tree keeps its place.
        if (m_parent != nullptr)
            damaged();
        if (IsBadLoadedLink(parent, this))
            damaged();
        m_parent = parent;
        m_index = -1;
    }
    // The array stays with the archive: later references may name it.
    auto* array = static_cast<ObjectArray*>(ar.ReadObject(RUNTIME_CLASS(ObjectArray)));
    uint8_t flags[3] = {};
    ar.ReadExact(flags, 3);
    m_selected = flags[0] != 0;
    m_visible = flags[1] != 0;
    m_clipped = flags[2] != 0;

    if (array != nullptr) {
        for (CObject* item : array->items) {
            auto* child = dynamic_cast<TreeNode*>(item);
            // A null or foreign child, a node listed twice or naming another parent, a loop.
            if (child == nullptr || child == this || child->IsHeldByParent() || child->m_parent != this)
                damaged();
            if (IsBadLoadedLink(this, child))
                damaged();
            std::unique_ptr<CObject> owned = ar.ClaimObject(child);
            if (!owned)
                damaged();
            owned.release();
            child->m_index = static_cast<int>(m_children.size());
            m_children.emplace_back(child);
        }
    }
    // The older form has no logical identifiers: the root hands out new ones.
    GetRoot()->NodeInserted(this, false);
}

} // namespace Halcyne

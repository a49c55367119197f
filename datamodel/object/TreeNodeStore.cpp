// Tree nodes in the property stream and in the object graph of old documents.
#include "datamodel/object/TreeNode.h"

#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/ObjectStore.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Object.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Halcyne {

namespace {

constexpr std::array<std::string_view, 8> treeNodeKeys = {"Selected", "Visible", "Clip",  "Inactive",
                                                          "Parent",   "Children", "Hints", "Logical Id"};

bool IsTreeNodeKey(const std::string& name)
{
    return std::find(treeNodeKeys.begin(), treeNodeKeys.end(), name) != treeNodeKeys.end();
}

} // namespace

void TreeNode::GetSetObjectProperties(PropertyArchive& archive)
{
    const PropertyArchive::MethodType method = archive.GetMethodType();
    if (method == PropertyArchive::LoadProperty) {
        const std::string& name = archive.GetPropertyName();
        if (!IsTreeNodeKey(name)) {
            Base::GetSetObjectProperties(archive);
            return;
        }
        if (name == "Selected") {
            archive.GetValue(m_selected);
        } else if (name == "Visible") {
            archive.GetValue(m_visible);
        } else if (name == "Clip") {
            archive.GetValue(m_clipped);
        } else if (name == "Inactive") {
            archive.GetValue(m_deactivation);
        } else if (name == "Parent") {
            // A reference to anything but a tree node is no parent.
            LoadParentLink(archive, dynamic_cast<TreeNode*>(archive.GetObjectValue()));
        } else if (name == "Children") {
            LoadChild(archive, archive.GetArrayIndex(), dynamic_cast<TreeNode*>(archive.GetObjectValue()));
        } else if (name == "Hints") {
            archive.GetValue(m_hints);
        } else {
            uint32_t lid = 0;
            if (archive.GetValue(lid))
                m_lid = lid;
        }
        return;
    }
    Base::GetSetObjectProperties(archive);
    const std::string cls = GetClassHierarchyName();
    switch (method) {
    case PropertyArchive::StoreProperties:
        StoreProperty(archive, cls, "Selected", PropertyStorageSimple<bool>(m_selected));
        StoreProperty(archive, cls, "Visible", PropertyStorageSimple<bool>(m_visible));
        StoreProperty(archive, cls, "Clip", PropertyStorageSimple<bool>(m_clipped));
        StoreProperty(archive, cls, "Inactive", PropertyStorageSimple<int32_t>(m_deactivation));
        StoreProperty(archive, cls, "Parent", PropertyStorageObject(m_parent));
        archive.WritePropertyName(cls, "Children", true);
        CompressionInteger::Write(static_cast<int32_t>(m_children.size()), archive.GetArchive());
        for (const auto& child : m_children)
            StoreProperty(archive, cls, "Children", PropertyStorageObject(child.get()));
        StoreProperty(archive, cls, "Hints", PropertyStorageSimple<uint8_t>(m_hints));
        StoreProperty(archive, cls, "Logical Id", PropertyStorageSimple<uint32_t>(m_lid, Storage::ULongKind));
        break;
    case PropertyArchive::CountProperties:
        for (std::size_t i = 0; i < treeNodeKeys.size(); ++i)
            archive.IncrementNumberOfProperties();
        break;
    case PropertyArchive::ResizeArray:
        if (archive.GetPropertyName() == "Children")
            LoadChildrenSize(archive, archive.GetArraySize());
        break;
    case PropertyArchive::EndObject: {
        // Records the node's logical identifier with the root (kept unless another node holds
        // it); after storing it finds it recorded already. A loaded identifier that another
        // node holds is damage: renumbering it would change the document behind the file.
        const LogicalIdentifier stored = m_lid;
        GetRoot()->NodeInserted(this, false);
        if (archive.IsLoading() && stored != 0 && m_lid != stored)
            throw CArchiveException(CArchiveException::generic, archive.GetArchive().m_strFileName);
        break;
    }
    default:
        break;
    }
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

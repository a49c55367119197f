// Tree nodes in the property stream and in the object graph of old documents.
#include "datamodel/object/TreeNode.h"

#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/ObjectStore.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <array>
#include <string_view>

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
    case PropertyArchive::EndObject:
        // Records the node's logical identifier with the root (kept unless another node holds
        // it); after storing it finds it recorded already.
        GetRoot()->NodeInserted(this, false);
        break;
    default:
        break;
    }
}

void TreeNode::Serialize(CArchive& ar)
{
    Base::Serialize(ar);
    AfxThrowNotSupportedException();
}

} // namespace Halcyne

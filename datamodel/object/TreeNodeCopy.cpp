// Copies of tree nodes: the tree node's share of the deep-copy protocol and TreeCopy, which
// copies a subtree as a new tree and tells classes where the copied subtree ends.
#include "datamodel/object/TreeNode.h"

#include "datamodel/object/OidSideTable.h"

#include <vector>

namespace Halcyne {

const TreeNode* TreeNode::m_pCopyRoot = nullptr;

namespace {

// Copies that asked to be finished when the running TreeCopy ends, innermost copy last.
std::vector<TreeNode*>& CopyFinishers()
{
    static std::vector<TreeNode*> nodes;
    return nodes;
}

// The source of each copy not yet deepened, by the copy's identifier. Never destroyed: nodes
// may still be destroyed while the program exits.
OidSideTable<const TreeNode*>& CopySources()
{
    static auto* sources = new OidSideTable<const TreeNode*>;
    return *sources;
}

} // namespace

const TreeNode* TreeNode::GetCopySource() const
{
    return CopySources().Find(GetOID());
}

void TreeNode::SetCopySource(const TreeNode* source)
{
    CopySources().Set(GetOID(), source);
}

void TreeNode::FinishAfterTreeCopy(TreeNode* node)
{
    if (m_pCopyRoot != nullptr && node != nullptr)
        CopyFinishers().push_back(node);
}

std::unique_ptr<Base> TreeNode::ShallowCopy() const
{
    return std::unique_ptr<Base>(new TreeNode(*this));
}

void TreeNode::DeepenShallowCopy()
{
    Base::DeepenShallowCopy();
    const TreeNode* source = GetCopySource();
    SetCopySource(nullptr);
    if (source == nullptr)
        return;
    // The parent's copy, made before its children within one copy. The node a TreeCopy started
    // from is copied as a new tree, and outside a TreeCopy no parent is followed, so that a
    // copy never takes a tree above it along that no one would own.
    if (source->m_parent != nullptr && m_pCopyRoot != nullptr && source != m_pCopyRoot) {
        Base* parent = source->m_parent->Copy();
        if (parent != nullptr && parent->IsA(TreeNode::classType)) {
            m_parent = static_cast<TreeNode*>(parent);
            GetRoot()->NodeInserted(this, false);
        }
    }
    // The children in order; those that refuse to be copied are left out.
    m_children.reserve(source->m_children.size());
    for (const auto& child : source->m_children) {
        if (!child)
            continue;
        Base* copy = child->Copy();
        if (copy == nullptr)
            continue;
        if (!copy->IsA(TreeNode::classType))
            continue;
        auto* node = static_cast<TreeNode*>(copy);
        node->m_parent = this;
        node->m_index = static_cast<int>(m_children.size());
        m_children.emplace_back(node);
    }
}

TreeNode* TreeNode::TreeCopy() const
{
    // A copy started inside another copy restores the outer copy root when it ends.
    struct RestoreCopyRoot {
        const TreeNode* outer;
        std::size_t finishers;
        ~RestoreCopyRoot()
        {
            m_pCopyRoot = outer;
            CopyFinishers().resize(finishers);
        }
    } restore{m_pCopyRoot, CopyFinishers().size()};
    m_pCopyRoot = this;
    Base* copy = Copy();
    std::vector<TreeNode*>& finishers = CopyFinishers();
    for (std::size_t i = restore.finishers; i < finishers.size(); ++i)
        finishers[i]->FinishTreeCopy();
    if (copy == nullptr)
        return nullptr;
    return static_cast<TreeNode*>(copy);
}

} // namespace Halcyne

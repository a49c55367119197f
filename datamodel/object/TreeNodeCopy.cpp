// Copies of tree nodes: the tree node's share of the deep-copy protocol and TreeCopy, which
// copies a subtree as a new tree and tells classes where the copied subtree ends.
#include "datamodel/object/TreeNode.h"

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

} // namespace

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
    const TreeNode* source = m_copySource;
    m_copySource = nullptr;
    if (source == nullptr)
        return;
    // The parent's copy, made before its children within one copy. The node a TreeCopy started
    // from is copied as a new tree, and outside a TreeCopy no parent is followed, so that a
    // copy never takes a tree above it along that no one would own.
    if (source->m_parent != nullptr && m_pCopyRoot != nullptr && source != m_pCopyRoot) {
        Base* parent = source->m_parent->Copy();
        if (TreeNode* node = parent != nullptr ? parent->AsTreeNode() : nullptr) {
            m_parent = node;
            GetRoot()->NodeInserted(this, false);
        }
    }
    // The children in order; those that refuse to be copied are left out.
    m_children.reserve(source->m_children.size());
    for (const auto& child : source->m_children) {
        if (!child)
            continue;
        Base* copy = child->Copy();
        TreeNode* node = copy != nullptr ? copy->AsTreeNode() : nullptr;
        if (node == nullptr)
            continue;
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

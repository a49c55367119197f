// Copies of tree nodes: the tree node's share of the deep-copy protocol and TreeCopy, which
// copies a subtree as a new tree and tells classes where the copied subtree ends.
#include "datamodel/object/TreeNode.h"

#include "core/Prefetch.h"
#include "datamodel/object/OidSideTable.h"

#include <algorithm>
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

// Copies that asked to remap the identifiers they hold when the running TreeCopy ends.
std::vector<TreeNode*>& CopyRemaps()
{
    static std::vector<TreeNode*> nodes;
    return nodes;
}

// Copies that turned out hollow while being deepened (a copy whose counterpart link could not
// be made), removed once the running TreeCopy is done, in the order they were found.
std::vector<TreeNode*>& CopyDrops()
{
    static std::vector<TreeNode*> nodes;
    return nodes;
}

// Asks for the first lines of a node to be copied a few nodes ahead: the copied tree is
// usually cold, and the copy would otherwise wait on memory at every node.
void PrefetchCopySource(const TreeNode* node)
{
    PrefetchLines<4>(node);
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

void TreeNode::RemapAfterTreeCopy(TreeNode* node)
{
    if (m_pCopyRoot != nullptr && node != nullptr)
        CopyRemaps().push_back(node);
}

void TreeNode::DropAfterTreeCopy(TreeNode* node)
{
    if (m_pCopyRoot != nullptr && node != nullptr)
        CopyDrops().push_back(node);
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
        if (TreeNode* node = parent != nullptr ? parent->AsTreeNode() : nullptr) {
            m_parent = node;
            GetRoot()->NodeInserted(this, false);
        }
    }
    // The children in order; those that refuse to be copied are left out.
    const auto& sourceChildren = source->m_children;
    m_children.reserve(sourceChildren.size());
    for (std::size_t i = 0; i < sourceChildren.size(); ++i) {
        const auto& child = sourceChildren[i];
        if (i + 2 < sourceChildren.size() && sourceChildren[i + 2])
            PrefetchCopySource(sourceChildren[i + 2].get());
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
        std::size_t drops;
        std::size_t remaps;
        ~RestoreCopyRoot()
        {
            m_pCopyRoot = outer;
            CopyFinishers().resize(finishers);
            CopyDrops().resize(drops);
            CopyRemaps().resize(remaps);
        }
    } restore{m_pCopyRoot, CopyFinishers().size(), CopyDrops().size(), CopyRemaps().size()};
    const CopySession session; // the copies stay findable for the remaps
    m_pCopyRoot = this;
    Base* copy = Copy();
    std::vector<TreeNode*>& finishers = CopyFinishers();
    for (std::size_t i = restore.finishers; i < finishers.size(); ++i) {
        if (i + 4 < finishers.size())
            PrefetchCopySource(finishers[i + 4]);
        finishers[i]->FinishTreeCopy();
    }
    std::vector<TreeNode*>& remaps = CopyRemaps();
    for (std::size_t i = restore.remaps; i < remaps.size(); ++i)
        remaps[i]->RemapTreeCopyReferences();
    // What a copy would not copy again leaves this one too, so that a copy of the copy is the
    // same tree (an undo restores exactly what its checkpoint holds).
    std::vector<TreeNode*>& drops = CopyDrops();
    if (drops.size() > restore.drops) {
        const std::vector<TreeNode*> dropped(drops.begin() + static_cast<std::ptrdiff_t>(restore.drops), drops.end());
        drops.resize(restore.drops);
        if (copy != nullptr && std::find(dropped.begin(), dropped.end(), copy) != dropped.end()) {
            delete static_cast<TreeNode*>(copy); // the others are below it
            return nullptr;
        }
        RemoveNodes(dropped);
    }
    if (copy == nullptr)
        return nullptr;
    return static_cast<TreeNode*>(copy);
}

} // namespace Halcyne

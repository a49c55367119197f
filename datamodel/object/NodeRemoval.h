// The one way code outside destructors removes an object from a document: the node is unlinked
// from its parent (a bondable's bonds from their other ends) by its own destructor, so removing
// is destroying, with the whole subtree. Kept apart so that removal sites read as removals.
#pragma once

#include "datamodel/object/TreeNode.h"

namespace Halcyne {

// Unlinks the node from its parent and destroys it with its subtree; null does nothing.
inline void RemoveNode(TreeNode* node)
{
    delete node;
}

} // namespace Halcyne

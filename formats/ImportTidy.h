// The tidying that readers share after an import: parts a read left without use go.
#pragma once

namespace Halcyne {

class Object;

// Deletes every empty named collection below parent, and the first protein sequence of every
// molecule below it that has no amino-acid chain child.
void DropEmptyCollectionsAndUnusedSequences(Object& parent);

} // namespace Halcyne

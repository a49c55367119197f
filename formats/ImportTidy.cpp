// DropEmptyCollectionsAndUnusedSequences: one walk finds them, the deletions follow, the
// collections first (one may stand below a sequence).
#include "formats/ImportTidy.h"

#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/ChainSequences.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <vector>

namespace Halcyne {

// One walk gathers pointers to the doomed nodes in two lists, and nothing is removed until it
// ends, so the tree stays unchanged while WalkBelow moves through it.
void DropEmptyCollectionsAndUnusedSequences(Object& parent)
{
    std::vector<Object*> collections;
    std::vector<Object*> sequences;
    WalkBelow(parent, [&](Object* node) {
        if (node->IsA(Molecule::classType)) {
            Object* sequence = nullptr;
            bool protein = false;
            for (int i = 0; i < node->GetNumChildren(); ++i) {
                Object* child = node->GetChild(i);
                protein = protein || child->IsA(AminoAcidChain::classType);
                if (sequence == nullptr && child->IsA(ProteinSequence::classType))
                    sequence = child;
            }
            // One chain child spares the sequence wherever it stands, so the loop above goes
            // through all children before this decision. Without a chain, a molecule with two
            // sequence children loses the first and keeps the second.
            if (!protein && sequence != nullptr)
                sequences.push_back(sequence);
        } else if (node->IsA(NamedCollection::classType) && static_cast<NamedCollection*>(node)->IsEmpty()) {
            collections.push_back(node);
        }
        // Descending from matched nodes too lets a molecule or collection nested below one be
        // found.
        return WalkStep::Descend;
    });
    for (Object* node : collections)
        RemoveNode(node);
    for (Object* node : sequences)
        RemoveNode(node);
}

} // namespace Halcyne

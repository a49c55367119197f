// PDBLabelIndex: one walk of the target in tree order; first entries win.
#include "formats/PDBLabelIndex.h"

#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"

namespace Halcyne {

PDBLabelIndex::PDBLabelIndex(const Object& target)
{
    WalkBelow(target, [&](Object* node) {
        if (node->IsA(Atom::classType) || node->IsA(Bond::classType))
            return WalkStep::Prune;
        if (node->IsA(Chain::classType)) {
            const std::string label = node->GetLabel();
            m_chains.try_emplace(label, static_cast<Chain*>(node));
            if (node->IsA(AminoAcidChain::classType))
                m_aminoAcidChains.try_emplace(label, static_cast<AminoAcidChain*>(node));
        } else if (node->IsA(Residue::classType)) {
            const std::string label = node->GetLabel();
            const bool amino = node->IsA(AminoAcid::classType);
            // Every scope a search could start from: the target and each chain above.
            for (const Object* scope = node->GetParent(); scope != nullptr; scope = scope->GetParent()) {
                const bool top = scope == &target;
                if (top || scope->IsA(Chain::classType)) {
                    Found& found = m_residues[Key{scope, label}];
                    if (found.residue == nullptr)
                        found.residue = static_cast<Residue*>(node);
                    if (amino && found.aminoAcid == nullptr)
                        found.aminoAcid = static_cast<AminoAcid*>(node);
                }
                if (top)
                    break;
            }
            // A residue holds atoms, bonds and conformations: nothing more to index below it.
            return WalkStep::Prune;
        }
        return WalkStep::Descend;
    });
}

Chain* PDBLabelIndex::FindChain(const std::string& label) const
{
    const auto it = m_chains.find(label);
    return it == m_chains.end() ? nullptr : it->second;
}

AminoAcidChain* PDBLabelIndex::FindAminoAcidChain(const std::string& label) const
{
    const auto it = m_aminoAcidChains.find(label);
    return it == m_aminoAcidChains.end() ? nullptr : it->second;
}

Residue* PDBLabelIndex::FindResidue(const Object* scope, const std::string& label) const
{
    const auto it = m_residues.find(Key{scope, label});
    return it == m_residues.end() ? nullptr : it->second.residue;
}

AminoAcid* PDBLabelIndex::FindAminoAcid(const Object* scope, const std::string& label) const
{
    const auto it = m_residues.find(Key{scope, label});
    return it == m_residues.end() ? nullptr : it->second.aminoAcid;
}

} // namespace Halcyne

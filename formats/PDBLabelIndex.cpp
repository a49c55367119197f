// PDBLabelIndex: one walk of the target in tree order; first entries win.
#include "formats/PDBLabelIndex.h"

#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"

namespace Halcyne {

// Answers label look-ups from hash maps instead of repeated tree searches. The constructor files
// the chains and opens an empty slot in m_scopes for each; FindResidue and FindAminoAcid go
// through ResiduesOf, which fills a scope's slot on first use and reuses it afterwards. The maps
// hold plain pointers and are never refreshed, so later changes to the tree or its labels do not
// show.
PDBLabelIndex::PDBLabelIndex(const Object& target) : m_target(&target)
{
    WalkBelow(target, [&](Object* node) {
        if (node->IsA(Atom::classType) || node->IsA(Bond::classType) || node->IsA(Residue::classType))
            return WalkStep::Prune;
        if (node->IsA(Chain::classType)) {
            const std::string label = node->GetLabel();
            // try_emplace leaves an existing entry alone, so of two chains labelled "A" the one
            // visited first stays.
            m_chains.try_emplace(label, static_cast<Chain*>(node));
            if (node->IsA(AminoAcidChain::classType))
                m_aminoAcidChains.try_emplace(label, static_cast<AminoAcidChain*>(node));
            // Keyed by object, not label, so a chain whose label is already taken still works as a
            // scope.
            m_scopes.try_emplace(node);
        }
        return WalkStep::Descend;
    });
}

const PDBLabelIndex::Residues* PDBLabelIndex::ResiduesOf(const Object* scope) const
{
    // The slots are mutable, so this const method writes to them; concurrent calls need outside
    // locking.
    std::unique_ptr<Residues>* slot = &m_targetResidues;
    if (scope != m_target) {
        const auto it = m_scopes.find(scope);
        if (it == m_scopes.end())
            return nullptr;
        slot = &it->second;
    }
    // A scope without residues gets an empty map, not null, so it is not walked again.
    if (*slot == nullptr) {
        auto residues = std::make_unique<Residues>();
        WalkBelow(*scope, [&](Object* node) {
            if (node->IsA(Atom::classType) || node->IsA(Bond::classType))
                return WalkStep::Prune;
            if (node->IsA(Residue::classType)) {
                // The two fields fill independently: if a plain residue "5" precedes an amino acid
                // "5", each is kept in its own field.
                Found& found = (*residues)[node->GetLabel()];
                if (found.residue == nullptr)
                    found.residue = static_cast<Residue*>(node);
                if (found.aminoAcid == nullptr && node->IsA(AminoAcid::classType))
                    found.aminoAcid = static_cast<AminoAcid*>(node);
                // A residue holds atoms, bonds and conformations: nothing more to index below it.
                return WalkStep::Prune;
            }
            return WalkStep::Descend;
        });
        *slot = std::move(residues);
    }
    return slot->get();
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
    const Residues* residues = ResiduesOf(scope);
    if (residues == nullptr)
        return nullptr;
    const auto it = residues->find(label);
    return it == residues->end() ? nullptr : it->second.residue;
}

AminoAcid* PDBLabelIndex::FindAminoAcid(const Object* scope, const std::string& label) const
{
    const Residues* residues = ResiduesOf(scope);
    if (residues == nullptr)
        return nullptr;
    const auto it = residues->find(label);
    // Also null when the label belongs only to residues that are not amino acids.
    return it == residues->end() ? nullptr : it->second.aminoAcid;
}

} // namespace Halcyne

// PDBLabelIndex: the label look-ups of the PDB reader's end-of-input steps. Each answer is the
// one a search of the subtree gives (the first object of the class with that label in tree
// order; residues, atoms and bonds hold no chains or residues and are not entered), so the
// records of a large file resolve in constant time instead of one subtree search each. Chains
// are indexed in one walk of the target; the residues of a scope (the target or a chain below
// it) when the scope is first asked for, so that records naming their chains index only those.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace Halcyne {

class AminoAcid;
class AminoAcidChain;
class Chain;
class Object;
class Residue;

class PDBLabelIndex {
public:
    explicit PDBLabelIndex(const Object& target);

    // The first Chain (AminoAcidChain) below the target with the label; null when none.
    Chain* FindChain(const std::string& label) const;
    AminoAcidChain* FindAminoAcidChain(const std::string& label) const;
    // The first Residue (AminoAcid) with the label below the scope, which is the target or a
    // chain below it; null when none.
    Residue* FindResidue(const Object* scope, const std::string& label) const;
    AminoAcid* FindAminoAcid(const Object* scope, const std::string& label) const;

private:
    // The first Residue and the first AminoAcid of each label, in one entry.
    struct Found {
        Residue* residue = nullptr;
        AminoAcid* aminoAcid = nullptr;
    };
    using Residues = std::unordered_map<std::string, Found>;
    // The residues below the scope by label; null for a scope that is neither the target nor
    // a chain below it.
    const Residues* ResiduesOf(const Object* scope) const;

    const Object* m_target;
    std::unordered_map<std::string, Chain*> m_chains;
    std::unordered_map<std::string, AminoAcidChain*> m_aminoAcidChains;
    // The chains below the target, each with its residues once asked for; the target's below.
    mutable std::unordered_map<const Object*, std::unique_ptr<Residues>> m_scopes;
    mutable std::unique_ptr<Residues> m_targetResidues;
};

} // namespace Halcyne

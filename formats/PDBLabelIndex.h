// PDBLabelIndex: the label look-ups of the PDB reader's end-of-input steps, built in one walk
// of the target. Each answer is the one a search of the subtree gives (the first object of the
// class with that label in tree order; residues, atoms and bonds hold no chains or residues and
// are not entered), so the records of a large file resolve in constant time instead of one
// subtree search each.
#pragma once

#include <cstddef>
#include <functional>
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
    struct Key {
        const Object* scope;
        std::string label;
        bool operator==(const Key& other) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const
        {
            return std::hash<std::string>()(key.label) ^ (std::hash<const void*>()(key.scope) * 31);
        }
    };

    std::unordered_map<std::string, Chain*> m_chains;
    std::unordered_map<std::string, AminoAcidChain*> m_aminoAcidChains;
    // The first Residue and the first AminoAcid of each label and scope, in one entry.
    struct Found {
        Residue* residue = nullptr;
        AminoAcid* aminoAcid = nullptr;
    };
    std::unordered_map<Key, Found, KeyHash> m_residues;
};

} // namespace Halcyne

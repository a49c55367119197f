// ResiduePool: the process-wide keeper of the residue records, the maker of residues and chains
// by residue name, and the bonding of polymers from the residue bond templates.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datamodel/structure/biopolymer/ResidueData.h"
#include "datamodel/structure/molecule/Bond.h"

namespace Halcyne {

class Atom3d;
class Chain;
class NucleicAcid;
class NucleicAcidChain;
class Object;
class Residue;

class ResiduePool {
public:
    // Makers of the amino-acid classes, which live with the proteins; until they are set the
    // pool makes plain residues and chains in their place.
    struct ProteinMakers {
        Residue* (*makeAminoAcid)(Object* parent) = nullptr;
        Chain* (*makeAminoAcidChain)(Object* parent) = nullptr;
    };
    static void SetProteinMakers(const ProteinMakers& makers);

    // The one pool, built on the first call.
    static ResiduePool* GetResiduePool();

    ResiduePool(const ResiduePool&) = delete;
    ResiduePool& operator=(const ResiduePool&) = delete;
    ~ResiduePool();

    int GetCount() const { return m_count; }

    // The record of the PDB name (exact, case-sensitive), "UNK" for any other; never null.
    const ResidueData* GetResidueData(std::string_view pdbName) const;
    // The first record of the type in the pool's order (the table's), or "UNK".
    const ResidueData* GetResidueData(ResidueStuff::ResidueType type) const;
    ResidueStuff::ResidueType GetResidueType(std::string_view pdbName) const;
    ResidueStuff::LSType GetLSType(std::string_view pdbName) const;

    // A residue under the parent, of the class the name (or else the parent chain) implies,
    // typed and coloured by the name.
    Residue* CreateResidue(Object* parent, const std::string& pdbName);
    // A chain for residues of that name: amino-acid, nucleic-acid or plain.
    Chain* CreateChain(Object* parent, const std::string& pdbName);
    // An amino acid (nucleotide) named by a one-letter code, any case, or by its PDB name.
    Residue* CreateAminoAcid(Object* parent, const std::string& name);
    NucleicAcid* CreateNucleicAcid(NucleicAcidChain* parent, const std::string& name);

    // Bonds the residue's direct child atoms with those labels under the residue; false, and
    // nothing bonded, when either is missing.
    bool MakeBond(Residue* residue, const char* first, const char* second, Bond::BondType type);
    // The same for two atoms already found; the bond is the residue's child.
    bool MakeBond(Residue* residue, Atom3d* first, Atom3d* second, Bond::BondType type);
    // Bonds every residue of every chain below the root: templates, links, disulfides.
    bool ConstructResidueBonds(Object* root);
    // The peptide or phosphodiester link from the previous residue to the current one.
    bool BondBetweenResidues(Residue* current, Residue* previous);
    // Bonds each hydrogen of the residue to every heavy atom of it within 1.2 Angstrom.
    bool BondHydrogens(Residue* residue);
    // Bond perception by distance over the object, unless it has exactly one child.
    bool BondByDistance(Object* object);
    // Single bonds between cysteine sulphurs within 3 Angstrom of one another in one molecule.
    bool FindDisulfides(Object* root);

private:
    ResiduePool();

    const ResidueData* ReturnNullResData() const { return m_records.front().get(); }
    bool CheckAtoms(Residue* residue) const;
    Residue* MakeResidueOfClass(Object* parent, ResidueStuff::LSType lsType);

    int m_count = 0;
    // In table order; the index of a record is its table row.
    std::vector<std::unique_ptr<ResidueData>> m_records;
};

}  // namespace Halcyne

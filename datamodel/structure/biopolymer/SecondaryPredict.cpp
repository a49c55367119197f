// SecondaryPredict: the backbone of a chain handed to the hydrogen-bond assignment.
#include "datamodel/structure/biopolymer/SecondaryPredict.h"

#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/BackboneHydrogenBonds.h"
#include "datamodel/structure/molecule/Atom3d.h"

namespace Halcyne {

namespace {

// Compared with AminoAcid::GetType, so it must stay equal to the number that type has there.
constexpr int kProlineType = 15;

// For a missing atom the position is left untouched, so it may be read only when the flag is set.
void ReadAtom(const Atom3d* atom, bool& has, Point3d& position)
{
    has = atom != nullptr;
    if (has)
        position = atom->GetXYZ();
}

} // namespace

// Collects the whole backbone before assigning anything, because hydrogen bonds link residues far
// apart in the chain. Entry i of the backbone, of the result and of the residue list is the same
// residue. A null chain counts as done.
bool SecondaryPredict::Predict(AminoAcidChain* chain)
{
    if (chain == nullptr)
        return true;
    const std::vector<AminoAcid*> residues = chain->GetAminoAcids();

    std::vector<Protein::BackboneResidue> backbone(residues.size());
    for (std::size_t i = 0; i < residues.size(); ++i) {
        const AminoAcid& residue = *residues[i];
        Protein::BackboneResidue& b = backbone[i];
        const AminoAcid::BackboneAtoms atoms = residue.FindBackboneAtoms();
        ReadAtom(atoms.cAlpha, b.hasCAlpha, b.cAlpha);
        ReadAtom(atoms.nitrogen, b.hasNitrogen, b.nitrogen);
        ReadAtom(atoms.carbon, b.hasCarbon, b.carbon);
        ReadAtom(atoms.oxygen, b.hasOxygen, b.oxygen);
        b.hasHydrogen = AminoAcid::AmideHydrogenPosition(atoms.hydrogen, atoms.nitrogen, b.hydrogen);
        // Proline's nitrogen carries no amide hydrogen, so it cannot donate a backbone bond.
        b.isProline = residue.GetType() == kProlineType;
    }
    const std::vector<Protein::SecondaryStructure> environments = Protein::AssignSecondaryStructure(backbone);
    for (std::size_t i = 0; i < residues.size(); ++i)
        residues[i]->SetEnvironment(environments[i]);
    return true;
}

bool SecondaryPredict::AreHBonded(const Atom3d* atom, const Point3d& point) const
{
    // 12.96 is 3.6 squared, which saves the square root; a distance of exactly 3.6 does not count.
    return atom != nullptr && Distance2(atom->GetXYZ(), point) < 12.96;
}

} // namespace Halcyne

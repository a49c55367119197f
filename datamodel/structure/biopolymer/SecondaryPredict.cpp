// SecondaryPredict: the backbone of a chain handed to the hydrogen-bond assignment.
#include "datamodel/structure/biopolymer/SecondaryPredict.h"

#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/BackboneHydrogenBonds.h"
#include "datamodel/structure/molecule/Atom3d.h"

#include <string>

namespace Halcyne {

namespace {

constexpr int kProlineType = 15;

void ReadAtom(const Atom3d* atom, bool& has, Point3d& position)
{
    has = atom != nullptr;
    if (has)
        position = atom->GetXYZ();
}

// For each backbone name the first child atom of that label, as the residue's own FindAtom
// finds it, in one pass over the children instead of one a name: a chain's first drawing
// reads them for every residue.
struct BackboneAtoms {
    const Atom3d* cAlpha = nullptr;
    const Atom3d* nitrogen = nullptr;
    const Atom3d* carbon = nullptr;
    const Atom3d* oxygen = nullptr;
    const Atom3d* hn = nullptr;
    const Atom3d* h = nullptr;
};

BackboneAtoms FindBackboneAtoms(const AminoAcid& residue)
{
    BackboneAtoms atoms;
    for (int i = 0; i < residue.GetNumChildren(); ++i) {
        Object* child = residue.GetChild(i);
        if (child == nullptr || !child->IsA(Atom3d::classType))
            continue;
        const std::string label = child->GetLabel();
        const Atom3d** slot = nullptr;
        if (label == "CA")
            slot = &atoms.cAlpha;
        else if (label == "N")
            slot = &atoms.nitrogen;
        else if (label == "C")
            slot = &atoms.carbon;
        else if (label == "O")
            slot = &atoms.oxygen;
        else if (label == "HN")
            slot = &atoms.hn;
        else if (label == "H")
            slot = &atoms.h;
        if (slot != nullptr && *slot == nullptr)
            *slot = static_cast<const Atom3d*>(child);
    }
    return atoms;
}

// AminoAcid::GetAmideHydrogenPosition from atoms already found.
bool AmideHydrogenPosition(const BackboneAtoms& atoms, Point3d& position)
{
    return AminoAcid::AmideHydrogenPosition(atoms.hn != nullptr ? atoms.hn : atoms.h, atoms.nitrogen, position);
}

} // namespace

bool SecondaryPredict::Predict(AminoAcidChain* chain)
{
    if (chain == nullptr)
        return true;
    const std::vector<AminoAcid*> residues = chain->GetAminoAcids();

    std::vector<Protein::BackboneResidue> backbone(residues.size());
    for (std::size_t i = 0; i < residues.size(); ++i) {
        const AminoAcid& residue = *residues[i];
        Protein::BackboneResidue& b = backbone[i];
        const BackboneAtoms atoms = FindBackboneAtoms(residue);
        ReadAtom(atoms.cAlpha, b.hasCAlpha, b.cAlpha);
        ReadAtom(atoms.nitrogen, b.hasNitrogen, b.nitrogen);
        ReadAtom(atoms.carbon, b.hasCarbon, b.carbon);
        ReadAtom(atoms.oxygen, b.hasOxygen, b.oxygen);
        b.hasHydrogen = AmideHydrogenPosition(atoms, b.hydrogen);
        b.isProline = residue.GetType() == kProlineType;
    }
    const std::vector<Protein::SecondaryStructure> environments = Protein::AssignSecondaryStructure(backbone);
    for (std::size_t i = 0; i < residues.size(); ++i)
        residues[i]->SetEnvironment(environments[i]);
    return true;
}

bool SecondaryPredict::AreHBonded(const Atom3d* atom, const Point3d& point) const
{
    return atom != nullptr && Distance2(atom->GetXYZ(), point) < 12.96;
}

} // namespace Halcyne

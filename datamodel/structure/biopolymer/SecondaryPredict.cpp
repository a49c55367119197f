// SecondaryPredict: the backbone of a chain handed to the hydrogen-bond assignment.
#include "datamodel/structure/biopolymer/SecondaryPredict.h"

#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/BackboneHydrogenBonds.h"
#include "datamodel/structure/molecule/Atom3d.h"

namespace Halcyne {

namespace {

constexpr int kProlineType = 15;

void ReadAtom(const Atom3d* atom, bool& has, Point3d& position)
{
    has = atom != nullptr;
    if (has)
        position = atom->GetXYZ();
}

} // namespace

bool SecondaryPredict::Predict(AminoAcidChain* chain)
{
    if (chain == nullptr)
        return true;
    std::vector<AminoAcid*> residues;
    DescendentIterator it(chain, AminoAcid::classType);
    while (Object* o = it.GetNext())
        residues.push_back(static_cast<AminoAcid*>(o));

    std::vector<Protein::BackboneResidue> backbone(residues.size());
    for (std::size_t i = 0; i < residues.size(); ++i) {
        const AminoAcid& residue = *residues[i];
        Protein::BackboneResidue& b = backbone[i];
        ReadAtom(residue.GetCAlpha(), b.hasCAlpha, b.cAlpha);
        ReadAtom(residue.GetAmideNitrogen(), b.hasNitrogen, b.nitrogen);
        ReadAtom(residue.GetAmideCarbon(), b.hasCarbon, b.carbon);
        ReadAtom(residue.GetAmideOxygen(), b.hasOxygen, b.oxygen);
        b.hasHydrogen = residue.GetAmideHydrogenPosition(b.hydrogen);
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

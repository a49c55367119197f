// The residue bond templates: each bonds the atoms of one kind of residue by their PDB names
// with the right bond types, bonds its hydrogens and, for some residues, sets formal charges or
// moves double bonds by the hydrogens found. Each returns 1 when every required bond was made.
#pragma once

#include "datamodel/structure/biopolymer/ResidueData.h"

namespace Halcyne {

int BondNull(Residue* residue);
int BondAla(Residue* residue);
int BondArg(Residue* residue);
int BondAsn(Residue* residue);
int BondAsp(Residue* residue);
int BondCys(Residue* residue);
int BondGln(Residue* residue);
int BondGlu(Residue* residue);
int BondGly(Residue* residue);
int BondHis(Residue* residue);
int BondIle(Residue* residue);
int BondLeu(Residue* residue);
int BondLys(Residue* residue);
int BondMet(Residue* residue);
int BondPhe(Residue* residue);
int BondPro(Residue* residue);
int BondSer(Residue* residue);
int BondThr(Residue* residue);
int BondTrp(Residue* residue);
int BondTyr(Residue* residue);
int BondVal(Residue* residue);
int BondPca(Residue* residue);
int BondAib(Residue* residue);
int BondAce(Residue* residue);
int BondAde(Residue* residue);
int BondGua(Residue* residue);
int BondThy(Residue* residue);
int BondCyt(Residue* residue);
int BondUrd(Residue* residue);
int BondPSU(Residue* residue);
int BondH2U(Residue* residue);

// The function a residue-table row names.
ResidueBondMethod BondMethodOf(ResidueBondTemplate id);
// The atoms and bonds that the required bonds of the method's template make, as the children
// a complete residue of that kind ends with (no hydrogens); 0 for a method without a template.
int TemplateChildrenOf(ResidueBondMethod method);

}  // namespace Halcyne

// The bonds of each residue bond template, by PDB atom name, in the order they are made.
#pragma once

#include <cstdint>
#include <span>

#include "datamodel/structure/biopolymer/ResidueStuff.h"

namespace Halcyne {

struct TemplateBond {
    const char* first;
    const char* second;
    int32_t type;   // a Bond::BondType value: 1 single, 2 partial double, 3 aromatic, 4 double
    bool required;  // a missing atom of a required bond makes the template report failure
};

// The bonds of a template. Nucleoside templates name their sugar atoms either with "'" or,
// for files that use the older naming, with "*"; amino-acid templates ignore starNames.
// BondNull has no bonds.
std::span<const TemplateBond> TemplateBondsOf(ResidueBondTemplate id, bool starNames = false);

bool IsNucleosideTemplate(ResidueBondTemplate id);

}  // namespace Halcyne

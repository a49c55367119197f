// The built-in residue table: one row per PDB residue name the library recognises, with the
// record "UNK" in row 0 for every other name. The residue pool makes its records from it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "datamodel/structure/biopolymer/ResidueStuff.h"

namespace Halcyne {

struct ResidueTableEntry {
    int32_t type;
    int32_t lsType;
    const char* pdbName;
    const char* symbol;        // one-letter code
    const char* abbreviation;  // three-letter code
    const char* name;          // long name
    float hydrophobicity;
    float pKa;
    ResidueBondTemplate bondTemplate;
    uint8_t red, green, blue, transparency;
};

inline constexpr int kResidueTableRows = 56;

// The 56 rows in table order (which is also the pool's order).
std::span<const ResidueTableEntry> BuiltInResidueTable();

// Row of the PDB name, exact and case-sensitive; 0 ("UNK") for any other name.
int ResidueTableRowByName(std::string_view pdbName);
// First row of the type in table order; 0 ("UNK") when no row has it.
int ResidueTableRowByType(int32_t type);
// First row of the class whose one-letter code equals the letter regardless of ASCII case;
// 0 ("UNK") when none does.
int ResidueTableRowBySymbol(std::string_view symbol, ResidueStuff::LSType lsType);

}  // namespace Halcyne

// Residue type numbers, residue classes and the names of the bond templates of the built-in
// residue table.
#pragma once

#include <cstdint>

namespace Halcyne {

namespace ResidueStuff {

// The type column of the residue table; several PDB names may share one type.
enum ResidueType : int32_t {
    Unknown = 0,
    Ala = 1, Arg, Asn, Asp, Cys, Gln, Glu, Gly, His, Ile, Leu, Lys, Met, Phe, Pro, Ser, Thr, Trp,
    Tyr, Val = 20,
    Ade = 21, Gua, Thy, Cyt, Urd = 25,
    Pca = 26, Ace = 27, Aib = 28,
    MethylCyt5 = 29, MethylGua2 = 30, H2U = 31, M2G = 32, MethylUrd5 = 33, MethylAde1 = 34,
    OMC = 35, OMG = 36, PSU = 37, MethylGua1 = 38, MethylGua7 = 39, OMU = 40,
};

// The class of a record: which kind of residue and chain objects the pool makes for it.
enum LSType : int32_t {
    NoClass = 0,
    AminoAcidClass = 1,
    NucleicAcidClass = 2,
};

}  // namespace ResidueStuff

// The bond template a record names; bound to its function by the residue pool.
enum class ResidueBondTemplate : uint8_t {
    Null,
    Ala, Arg, Asn, Asp, Cys, Gln, Glu, Gly, His, Ile, Leu, Lys, Met, Phe, Pro, Ser, Thr, Trp, Tyr, Val,
    Pca, Aib, Ace,
    Ade, Gua, Thy, Cyt, Urd, PSU, H2U,
};

}  // namespace Halcyne

// The secondary structure of an amino acid as it is stored (AminoAcid::SecondaryStructure),
// shared by the geometry of the protein drawings and the assignment from hydrogen bonds.
#pragma once

#include <cstdint>

namespace Halcyne::Protein {

enum SecondaryStructure : int32_t { Coil = 0, Helix = 1, Sheet = 2, Turn = 3 };

} // namespace Halcyne::Protein

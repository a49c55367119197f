// Turning one stereo centre over in 3-D, as the invert command and the SMILES reader both do:
// substituents swapped about an axis through the centre, or, at a centre with three ring bonds,
// the centre pushed through the plane of its ring neighbours and its neighbourhood relaxed.
#pragma once

namespace Halcyne {

class Atom3d;

// Leaves atoms with fewer than three neighbours, and ring atoms with more than two ring
// neighbours in one ring system, as they are.
void InvertStereoCentre(Atom3d* atom);

// Relaxes the atoms within eight bonds of the atom, holding the atom and everything further.
void CleanAroundCentre(Atom3d* atom);

} // namespace Halcyne

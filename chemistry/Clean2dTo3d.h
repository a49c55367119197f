// Clean2dTo3d: turns a flat drawing (all atoms at z = 0, stereo shown by wedges) into a
// three-dimensional structure: rescale to a standard bond length, lift atoms by the wedges
// (with a temporary hydrogen on wedged centres that lack one), then three clean-up runs with
// a growing set of energy terms. The temporary hydrogens are gone again after Clean, or at
// destruction when Clean never ran.
#pragma once

#include "chemistry/Clean3d.h"

#include <cstdint>
#include <vector>

namespace Halcyne {

class Atom3d;
class Bond;

class Clean2dTo3d : public CleanAtoms {
public:
    Clean2dTo3d() = default;
    ~Clean2dTo3d() override;

    // Three runs of 200 cycles: bonds and angles, then torsions too, then non-bonded terms
    // too; then the temporary hydrogens are deleted and the working set emptied (it held them).
    // Always true.
    bool Clean() override;
    // Every atom below the object (not the object itself), nothing fixed.
    void SetApplyTo(Object* object) override;
    // Rescales and lifts the atoms of apply before the clean-up reads their positions.
    void SetApplyTo(const OrdCollection* apply, const OrdCollection* fixed) override;

    int GetNumTemporaryHydrogens() const { return static_cast<int>(m_temporaryHydrogens.size()); }

protected:
    // Scales the drawing so that its first bonds average 1.6; spreads atoms lying on top of
    // each other over a square at random.
    void CorrectScaling(const OrdCollection& atoms);
    // Lifts atoms out of the plane by the wedges and puts the flat four-bonded atoms' neighbours
    // above and below it.
    void SproutHydrogensOnChiralAtoms(const OrdCollection& atoms);

private:
    // The wedged bond starts at the centre.
    void LiftByWedge(Atom3d& centre, const Bond& bond);
    void DeleteTemporaryHydrogens();

    // By OID: a hydrogen that someone else deleted meanwhile is skipped.
    std::vector<uint32_t> m_temporaryHydrogens;
};

} // namespace Halcyne

// SecondaryPredict: assigns every amino acid of a chain its secondary structure from the
// hydrogen bonds of the backbone (Kabsch and Sander), reading the backbone atoms by name and
// finding bond partners through a neighbour grid.
#pragma once

#include "core/Point3d.h"

namespace Halcyne {

class AminoAcidChain;
class Atom3d;

class SecondaryPredict {
public:
    SecondaryPredict() = default;
    virtual ~SecondaryPredict() = default;

    // Sets the environment of every amino acid below the chain, in chain order; always true
    // (missing atoms only leave residues out of bonds).
    virtual bool Predict(AminoAcidChain* chain);
    // Stored only: turns are always assigned.
    virtual bool GetPredictTurns() const { return m_predictTurns; }
    virtual void SetPredictTurns(bool predict) { m_predictTurns = predict; }

protected:
    // Closer than 3.6.
    virtual bool AreHBonded(const Atom3d* atom, const Point3d& point) const;

private:
    bool m_predictTurns = false;
};

} // namespace Halcyne

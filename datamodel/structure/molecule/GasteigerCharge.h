// GasteigerCharge: partial atomic charges by partial equalisation of orbital electronegativity
// (Gasteiger-Marsili) over the atoms of a subtree or a collection, with implicit hydrogens
// where valence asks for them and fixed charges for charged groups.
#pragma once

#include "datamodel/structure/molecule/GasteigerTable.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Halcyne {

class Atom;
class Object;
class OrdCollection;

class GasteigerCharge {
public:
    // Over every atom below root, in pre-order; with set, each atom receives its charge.
    GasteigerCharge(Object* root, bool set);
    // Over the atoms of the collection, in its order.
    GasteigerCharge(const OrdCollection* atoms, bool set);
    virtual ~GasteigerCharge();

    // The charge of an atom of the calculated set, its implicit hydrogens folded in; 0 for any
    // other atom.
    double GetCharge(const Atom* atom) const;
    // The extremes over every entry, implicit hydrogens included (lowest at most 0, highest
    // at least 0), and their sum.
    void GetMinMaxCharge(float& lowest, float& highest) const;
    void GetTotalCharge(float& total) const;

protected:
    void Calculate(std::vector<Atom*> atoms, bool set);

private:
    int m_numAtoms = 0;
    double m_lowest = 0;
    double m_highest = 0;
    double m_total = 0;
    std::vector<double> m_charges; // the set's atoms, then the implicit hydrogens
    std::vector<Atom*> m_atoms; // the set, in working order
    // Atom to index, made on the first GetCharge: an import asks for none.
    mutable std::unordered_map<const Atom*, int> m_index;
    mutable bool m_indexed = false;
};

} // namespace Halcyne

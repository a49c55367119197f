// Small structures built in code for the residue, chain and pool tests.
#pragma once

#include <string>

#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"

namespace Halcyne::structtest {

// An atom of the element under the parent, labelled with its PDB name.
inline Atom3d* AddAtom(Object* parent, const char* label, const char* symbol, const Point3d& at)
{
    auto* atom = new Atom3d(parent, symbol);
    atom->SetLabel(label);
    atom->SetXYZ(at);
    return atom;
}

// The first direct child atom with the label.
inline Atom3d* AtomOf(const Object* parent, const char* label)
{
    return static_cast<Atom3d*>(parent->FindChild(std::string(label), Atom3d::classType));
}

// The bond between two labelled atoms of one residue, or null.
inline Bond* BondOf(const Object* parent, const char* a, const char* b)
{
    Atom3d* first = AtomOf(parent, a);
    Atom3d* second = AtomOf(parent, b);
    return first != nullptr && second != nullptr ? first->FindBond(second) : nullptr;
}

}  // namespace Halcyne::structtest

// Atom: registration of the abstract atom class.
#include "datamodel/structure/Atom.h"

namespace Halcyne {

HALCYNE_IMPLEMENT_ABSTRACT_CLASS(Atom, Geometric3d)

Atom::Atom() = default;

Atom::Atom(Object* parent) : Geometric3d(parent) {}

Atom::Atom(const Atom& other) = default;

} // namespace Halcyne

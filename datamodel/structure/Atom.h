// Atom: the abstract atom. Only what the object model's filters and enumerators ask of an atom
// is declared here: its class type, its element record and its element type.
#pragma once

#include "datamodel/object/Geometric.h"
#include "datamodel/structure/ElementType.h"

namespace Halcyne {

class Atom : public Geometric3d {
    HALCYNE_DECLARE_CLASS(Atom)

public:
    virtual const Element* GetElement() const = 0;
    virtual ElementType GetElementType() const = 0;

protected:
    Atom();
    explicit Atom(Object* parent);
    Atom(const Atom& other);
};

} // namespace Halcyne

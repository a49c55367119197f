// The object-model test trees with atoms: atoms with an element type (Atom3d stand-ins) and the
// small molecule tree M of residues R1 (atoms A, B) and R2 (atom C), for the object-model tests
// whose trees need real atom classes (class names, element filters and enumerators, atom sets).
#pragma once

#include "datamodel/object/tests/ObjectTestTree.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/molecule/Atom3d.h"

#include <string>

namespace Halcyne::objtest {

// The element record of an atomic number; records are compared by identity.
inline const Element* FakeElement(int i)
{
    return ElementFactory::GetElementFactory()->FindElementByAtomicNumber(i);
}

class TestAtom : public Atom3d {
public:
    TestAtom(Object* parent, const std::string& label, ElementType type = ElementCarbon, Point3d at = {})
        : Atom3d(parent), m_type(type)
    {
        SetLabel(label);
        SetXYZ(at);
    }
    std::unique_ptr<Base> ShallowCopy() const override { return std::unique_ptr<Base>(new TestAtom(*this)); }
    const Element* GetElement() const override { return FakeElement(m_type % 8); }
    ElementType GetElementType() const override { return m_type; }

private:
    ElementType m_type;
};

// M with residues R1 (atoms A, B) and R2 (atom C), under a top object.
struct MoleculeTree {
    Object top{nullptr};
    Placed* m = new Placed(&top, "M");
    Placed* r1 = new Placed(m, "R1");
    TestAtom* a = new TestAtom(r1, "A");
    TestAtom* b = new TestAtom(r1, "B");
    Placed* r2 = new Placed(m, "R2");
    TestAtom* c = new TestAtom(r2, "C");
};

} // namespace Halcyne::objtest

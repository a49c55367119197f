// Small trees of test-only classes for the object-model tests: placed objects that stand in for
// molecules and residues, atoms with an element type, and plain objects that stand in for bonds.
#pragma once

#include "datamodel/object/Geometric.h"
#include "datamodel/structure/Atom3d.h"

#include <string>

namespace Halcyne::objtest {

// A placed object with a public constructor.
class Placed : public Geometric3d {
public:
    explicit Placed(Object* parent, const std::string& label = {}, Point3d at = {}) : Geometric3d(parent)
    {
        if (!label.empty())
            SetLabel(label);
        SetXYZ(at);
    }
};

// Element records are compared by identity only; these stand-ins are never read.
inline const Element* FakeElement(int i)
{
    static const char records[8] = {};
    return reinterpret_cast<const Element*>(&records[i]);
}

class TestAtom : public Atom3d {
public:
    TestAtom(Object* parent, const std::string& label, ElementType type = ElementType(6), Point3d at = {})
        : Atom3d(parent), m_type(type)
    {
        SetLabel(label);
        SetXYZ(at);
    }
    const Element* GetElement() const override { return FakeElement(m_type % 8); }
    ElementType GetElementType() const override { return m_type; }

private:
    ElementType m_type;
};

// Stands in for a bond: an object that is not geometric.
inline Object* MakeLink(Object* parent, const std::string& label = "bond")
{
    auto* link = new Object(parent);
    link->SetLabel(label);
    return link;
}

// M with residues R1 (atoms A, B) and R2 (atom C), under a top object.
struct Molecule {
    Object top{nullptr};
    Placed* m = new Placed(&top, "M");
    Placed* r1 = new Placed(m, "R1");
    TestAtom* a = new TestAtom(r1, "A");
    TestAtom* b = new TestAtom(r1, "B");
    Placed* r2 = new Placed(m, "R2");
    TestAtom* c = new TestAtom(r2, "C");
};

} // namespace Halcyne::objtest

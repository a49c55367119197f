// Small trees of test-only classes for the object-model tests: placed objects that stand in for
// molecules and residues, atoms with an element type, and plain objects that stand in for bonds.
#pragma once

#include "datamodel/object/Geometric.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/molecule/Atom3d.h"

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
    std::unique_ptr<Base> ShallowCopy() const override { return std::unique_ptr<Base>(new Placed(*this)); }
};

// The element record of an atomic number; records are compared by identity.
inline const Element* FakeElement(int i)
{
    return ElementFactory::GetElementFactory()->FindElementByAtomicNumber(i);
}

class TestAtom : public Atom3d {
public:
    TestAtom(Object* parent, const std::string& label, ElementType type = ElementType(6), Point3d at = {})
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

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"

namespace Halcyne::objtest {

// A placed object that draws a pickable dot at its position.
class Dotted : public Placed {
public:
    explicit Dotted(Object* parent, Point3d at = {}) : Placed(parent, {}, at) { SetDisplayStyle(1); }
    std::unique_ptr<Base> ShallowCopy() const override { return std::unique_ptr<Base>(new Dotted(*this)); }

protected:
    void NormalDisplay(DisplayList3D& list) override { list.Add(DotPrimitive(GetXYZ(), GetColor(), 1, GetOID())); }
};

// Stands in for a bond between two objects: copied only inside a TreeCopy that holds both ends.
class Tie : public Object {
public:
    Tie(Object* parent, Object* end1, Object* end2) : Object(parent), first(end1), second(end2) {}

    std::unique_ptr<Base> ShallowCopy() const override
    {
        const TreeNode* root = GetCopyRoot();
        if (root == nullptr || !HasAncestor(root) || !first->HasAncestor(root) || !second->HasAncestor(root))
            return nullptr;
        return std::unique_ptr<Base>(new Tie(*this));
    }
    void DeepenShallowCopy() override
    {
        Object::DeepenShallowCopy();
        first = static_cast<Object*>(first->Copy());
        second = static_cast<Object*>(second->Copy());
    }

    Object* first;
    Object* second;
};

} // namespace Halcyne::objtest

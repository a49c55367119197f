// Small trees of test-only classes for the object-model tests: placed objects that stand in for
// molecules and residues, and plain objects that stand in for bonds. Atoms with an element type
// are the molecule wing's (datamodel/structure/molecule/tests/AtomTestTree.h).
#pragma once

#include "datamodel/object/Geometric.h"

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

// Stands in for a bond: an object that is not geometric.
inline Object* MakeLink(Object* parent, const std::string& label = "bond")
{
    auto* link = new Object(parent);
    link->SetLabel(label);
    return link;
}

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

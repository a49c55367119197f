// Small structures built in code for the structure tests.
#pragma once

#include "core/Point3d.h"
#include "datamodel/object/Object.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"

#include <memory>
#include <vector>

namespace Halcyne::StructureTest {

// A parentless object that owns what is built below it.
inline std::unique_ptr<Object> MakeHolder(const char* label = "M")
{
    auto holder = std::make_unique<Object>(nullptr);
    holder->SetLabel(label);
    return holder;
}

inline Atom3d* AddAtom(Object* parent, const char* symbol, const Point3d& at = Point3d())
{
    auto* atom = new Atom3d(parent, symbol);
    atom->SetXYZ(at);
    return atom;
}

// A chain of n atoms of the element, 1.5 apart along x, bonded in order with single bonds.
inline std::vector<Atom3d*> AddChain(Object* parent, int n, const char* symbol = "C")
{
    std::vector<Atom3d*> atoms;
    for (int i = 0; i < n; ++i) {
        atoms.push_back(AddAtom(parent, symbol, Point3d(1.5 * i, 0.0, 0.0)));
        if (i > 0)
            atoms[i - 1]->MakeBond(atoms[i], Bond::Single);
    }
    return atoms;
}

} // namespace Halcyne::StructureTest

// Helpers of the structure-reader tests: the objects of a class below a node, the atoms a file
// gave (not their crystal images), and a document with what its import answered.
#pragma once

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Atom3d.h"

#include <string>
#include <vector>

namespace formats_test {

template <class T>
std::vector<T*> Below(const Halcyne::Object& o)
{
    std::vector<T*> found;
    Halcyne::ForEachBelowOfClass<T>(o, [&](T* x) { found.push_back(x); });
    return found;
}

// Own atoms only: crystal images are ReplicateAtoms.
inline std::vector<Halcyne::Atom3d*> OwnAtoms(const Halcyne::Object& o)
{
    std::vector<Halcyne::Atom3d*> atoms;
    Halcyne::ForEachBelowOfClass<Halcyne::Atom3d>(o, [&](Halcyne::Atom3d* a) {
        if (a->GetClassType() == Halcyne::Atom3d::classType)
            atoms.push_back(a);
    });
    return atoms;
}

// A document an import read into, with the import's answer and message.
struct ReadResult {
    Halcyne::ChemDoc doc;
    bool ok = false;
    std::string message;
    Halcyne::Object& root() { return *doc.GetTreeRoot(); }
};

} // namespace formats_test

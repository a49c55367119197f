// What the MOL reader keeps of the record it is reading: the record's own tables, by which
// atoms and features are found (never by searching the tree).
#pragma once

#include "formats/ImportMOL.h"

#include <vector>

namespace Halcyne {

class Atom3d;
class Bond;
class Molecule;
class Object;

struct ImportMOL::RecordState {
    Molecule* molecule = nullptr;
    // Entry i - 1 is the object of atom line i.
    std::vector<Atom3d*> atoms;
    std::vector<int> mapping;
    // Atoms that already took an atom list.
    std::vector<bool> listed;
    std::vector<Bond*> aromaticBonds;
    // Entry i - 1 is the record's feature i, numbered after the atoms.
    std::vector<Object*> features;
    int atomCount = 0;
    int bondCount = 0;
    int listCount = 0;
    bool is2D = false;
    bool mapped = false;

    // The atom of a record number; null when it names none.
    Atom3d* Find(int number) const
    {
        return number >= 1 && number <= static_cast<int>(atoms.size()) ? atoms[static_cast<std::size_t>(number - 1)]
                                                                       : nullptr;
    }
    // An atom, or a feature read before, by its number in the record.
    Object* FindMember(int number) const;
};

} // namespace Halcyne

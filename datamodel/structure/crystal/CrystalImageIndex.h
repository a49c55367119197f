// CrystalImageIndex: the image atoms below a cell, found by parent, operator and lattice offset
// in constant time while a crystal build runs. It answers as ReplicateAtom's tree searches
// (FindReplicateAtom by operator and offset, FindPeriodicAtom, FindSymmetryAtom) answer for
// the images the build makes, without walking an atom's images for every look-up.
#pragma once

#include "datamodel/structure/molecule/LatticeOffset.h"

#include <cstdint>
#include <cstddef>
#include <vector>

namespace Halcyne {

class Atom;
class Object;
class ReplicateAtom;

class CrystalImageIndex {
public:
    // Indexes every image below the root, in tree order (the first match wins, as in a walk).
    explicit CrystalImageIndex(const Object& root);

    // A new image, after it got its parent, operator and offset.
    void Add(ReplicateAtom* image);

    // The child of the atom with that operator and offset.
    ReplicateAtom* FindReplicateAtom(const Atom* atom, int16_t op, const LatticeOffset& offset) const;
    // A periodic image below the atom with the atom's operator and that offset.
    ReplicateAtom* FindPeriodicAtom(const Atom* atom, const LatticeOffset& offset) const;
    // The child of the atom that is a symmetry image for the operator.
    ReplicateAtom* FindSymmetryAtom(const Atom* atom, int16_t op) const;

    // Start loading what a later FindReplicateAtom or FindPeriodicAtom of the same key reads:
    // a build asks for many images at once, and each look-up is otherwise a wait on memory.
    void PrefetchReplicateAtom(const Atom* atom, int16_t op, const LatticeOffset& offset) const;
    void PrefetchPeriodicAtom(const Atom* atom, const LatticeOffset& offset) const;

private:
    struct Key {
        uint32_t node;
        int16_t op;
        int16_t a, b, c;
        bool operator==(const Key&) const = default;
    };
    // Key to image identifier in one open-addressing table (a build of a million atoms asks
    // it several times for each image it makes); a key's node is never 0, which marks a free
    // slot.
    class Map {
    public:
        // The identifier kept for the key; 0 for none.
        uint32_t Find(const Key& key) const;
        // The key's identifier, to be set; a new key's is 0.
        uint32_t& Slot(const Key& key);
        void Prefetch(const Key& key) const;

    private:
        struct Entry {
            Key key;
            uint32_t oid;
        };
        std::size_t Home(const Key& key) const;
        void Grow();

        std::vector<Entry> m_entries; // a power of two of them, or none
        std::size_t m_count = 0;
    };

    static Key MakeKey(const Object* node, int16_t op, const LatticeOffset& offset);
    static ReplicateAtom* Resolve(uint32_t oid);
    static void Put(Map& map, const Key& key, uint32_t oid);

    Map m_children;  // (parent, operator, offset) of every image
    Map m_periodic;  // (each ancestor with the same operator, operator, offset) of periodic images
    Map m_symmetry;  // (parent, operator) of symmetry images
};

} // namespace Halcyne

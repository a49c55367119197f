// ImageHybridizationMemo: while a crystal cell is bonded by distance, packed and tiled, every
// bond made between two images has both ends perceive and store again the hybridization of the
// atoms the images copy: a few atoms, hundreds of thousands of times. An atom's perception reads only its own bonds
// and, for nitrogen, its neighbours' stored hybridization, and a bond between two images
// changes neither; so while nothing changed since an atom's perceived value was stored, that
// value is the answer, and storing it again changes nothing. Images ask the memo that is open
// on their thread; the build forgets everything around any bond with an end that is no image.
#pragma once

#include "datamodel/object/OidSlots.h"
#include "datamodel/structure/molecule/Atom.h"

#include <cstdint>

namespace Halcyne {

class Atom3d;

class ImageHybridizationMemo {
public:
    // Open on this thread until destroyed.
    ImageHybridizationMemo();
    ~ImageHybridizationMemo();
    ImageHybridizationMemo(const ImageHybridizationMemo&) = delete;
    ImageHybridizationMemo& operator=(const ImageHybridizationMemo&) = delete;

    // The memo open on this thread, or none.
    static ImageHybridizationMemo* Open();

    // Every atom's bonds or stored value may have changed.
    void Forget();

    // The atom's PerceiveHybridization.
    Atom::HybridizationType Perceive(const Atom3d& atom);
    // The atom's SetHybridization.
    void Store(Atom3d& atom, Atom::HybridizationType type);

private:
    OidSlots<uint32_t> m_known; // the generation in which the atom's stored value was perceived
    uint32_t m_generation = 1;
    uint32_t m_lastOid = 0; // the atom perceived last, what it gave and when
    Atom::HybridizationType m_lastType = Atom::NoHybridization;
    uint32_t m_lastGeneration = 0;
    ImageHybridizationMemo* m_previous = nullptr;
};

} // namespace Halcyne

// Helpers shared by the clean-up sources: the element numbers their rules test, the atom
// behind a bond end, and uniform numbers from the process-wide rand() sequence.
#pragma once

#include "datamodel/structure/molecule/Atom3d.h"
#include "platform/RuntimeRandom.h"

namespace Halcyne::CleanSupport {

inline constexpr int kHydrogen = 1;
inline constexpr int kCarbon = 6;
inline constexpr int kNitrogen = 7;
inline constexpr int kOxygen = 8;
inline constexpr int kSilicon = 14;
inline constexpr int kSulphur = 16;

// The Atom3d at a bond end, or null for another kind of bondable.
inline const Atom3d* AtomAt(const Bondable* b)
{
    return b != nullptr && b->IsA(Atom3d::classType) ? static_cast<const Atom3d*>(b) : nullptr;
}

inline bool IsElement(const Bondable* b, int atomicNumber)
{
    const Atom3d* atom = AtomAt(b);
    return atom != nullptr && atom->GetAtomicNumber() == atomicNumber;
}

// rand() times the single-precision value of 1/32767, as the drawing and jitter rules take it.
inline double Uniform()
{
    return RuntimeRand() * static_cast<double>(1.0f / 32767.0f);
}

} // namespace Halcyne::CleanSupport

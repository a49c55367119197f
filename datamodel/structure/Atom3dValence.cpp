// Valence, hydrogens, hybridization perception and chirality of the concrete atom. The
// hydrogen counts are complete; the valence rules, hydrogen placement and stereo perception
// are provisional forms that keep the stored values until the full rules take their place.
#include "datamodel/structure/Atom3d.h"

#include "core/Rational.h"
#include "datamodel/object/BaseCollection.h"
#include "datamodel/structure/Element.h"

#include <algorithm>
#include <cmath>

namespace Halcyne {

namespace {

bool IsHydrogenAtom(const Bondable* b)
{
    return b != nullptr && b->IsA(Atom::classType) && static_cast<const Atom*>(b)->GetElementType() == ElementHydrogen;
}

} // namespace

int Atom3d::GetNumHydrogens() const
{
    int count = 0;
    for (int i = 0; i < GetNumBonds(); ++i)
        count += IsHydrogenAtom(GetAttached(i));
    return count;
}

int Atom3d::GetHydrogens(BaseCollection& hydrogens) const
{
    int count = 0;
    for (int i = 0; i < GetNumBonds(); ++i) {
        Bondable* other = GetAttached(i);
        if (IsHydrogenAtom(other)) {
            hydrogens.Add(other);
            ++count;
        }
    }
    return count;
}

Atom::HybridizationType Atom3d::PerceiveHybridization() const
{
    return GetHybridization();
}

int Atom3d::GetValence() const
{
    return m_element != nullptr ? m_element->GetCommonOxidationState() : 0;
}

int Atom3d::GetValenceUsed() const
{
    double used = 0.0;
    for (int i = 0; i < GetNumBonds(); ++i)
        used += GetBond(i)->GetValenceContribution(this);
    return static_cast<int>(std::lround(used));
}

int Atom3d::GetNumHydrogensToAdd() const
{
    const int charge = std::clamp(GetFormalCharge().GetNumerator(), -2, 2);
    return std::max(0, GetValence() + charge - GetValenceUsed());
}

int Atom3d::GetNumHydrogensToDelete() const
{
    return 0;
}

bool Atom3d::IsValenceSatisfied() const
{
    return GetNumHydrogensToAdd() == 0 && GetNumHydrogensToDelete() == 0;
}

int Atom3d::GetNumLonePairs() const
{
    return 0;
}

int Atom3d::GetValenceSproutVectors(Point3d::Array& vectors) const
{
    vectors.clear();
    return 0;
}

int Atom3d::UpdateHydrogens(HydrogenSet, bool)
{
    return 0;
}

void Atom3d::RemoveHydrogens(HydrogenSet)
{
}

Atom::Chirality Atom3d::CalculateChirality()
{
    return ChiralityUndetermined;
}

} // namespace Halcyne

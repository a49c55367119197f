// R/S perception of the concrete atom through the priority ranking over its bonded graph.
#include "datamodel/structure/molecule/Atom3d.h"

#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/ChiralityRanking.h"

namespace Halcyne {

namespace {

// The ranking's view of the bonded graph.
struct AtomRankingGraph {
    using Node = const Bondable*;

    int GetAttached(Node n, Node out[8]) const
    {
        const int count = std::min(n->GetNumAttached(), 8);
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<const Bondable*>(n->GetAttached(i));
        return count;
    }
    int GetAtomicNumber(Node n) const
    {
        return n->IsA(Atom::classType) ? static_cast<const Atom*>(n)->GetAtomicNumber() : 0;
    }
    int GetBondType(Node a, Node b) const
    {
        const Bond* bond = a->FindBond(b);
        return bond != nullptr ? static_cast<int>(const_cast<Bond*>(bond)->GetType()) : -1;
    }
    Point3d GetPosition(Node n) const { return n->GetXYZ(); }
};

} // namespace

Atom::Chirality Atom3d::CalculateChirality()
{
    return Chirality(RankChirality(AtomRankingGraph(), this));
}

} // namespace Halcyne

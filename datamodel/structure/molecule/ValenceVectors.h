// The directions of an atom's valence positions: ideal linear, trigonal and tetrahedral
// templates, oriented against the bonds that an atom already has. Atom3d's valence vectors
// and hydrogen placement are built on these.
#pragma once

#include "core/Point3d.h"

namespace Halcyne {

class ValenceVectors {
public:
    // The templates in the local frame, the first direction along +x.
    static const Point3d* Linear();      // 2 directions
    static const Point3d* Trigonal();    // 3 directions
    static const Point3d* Tetrahedral(); // 4 directions

    // The number of valence directions of a hybridization: Sp 2, Sp2 3, Sp3 4, otherwise 0.
    static int GetCount(int hybridization);

    // Completes an array whose first k entries hold the atom's bond vectors (neighbour minus
    // atom, unnormalised) with the free unit directions of the hybridization, up to its count,
    // which it returns (0, writing nothing, for a hybridization other than 1 to 3). With one
    // bond, `otherFromNeighbor` is O - N for the first other neighbour O of that bond's
    // neighbour N (null when N has no other bond), and fixes the torsion of the free
    // directions: the second anti to O. Nothing is written when k reaches the count.
    static int Complete(int hybridization, Point3d* vectors, int k, const Point3d* otherFromNeighbor);

private:
    // The template turned so that its first direction runs along `bond`; entries 1 to n - 1
    // are written to out.
    static void OrientTemplate(const Point3d* directions, int n, const Point3d& bond, const Point3d* otherFromNeighbor,
                               Point3d* out);
    static void CompleteTetrahedralPair(Point3d* vectors);
};

} // namespace Halcyne

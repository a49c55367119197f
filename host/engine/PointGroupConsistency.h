// Making the named point group and the recorded elements agree.
//
// The searches test each element on its own, within the tolerance; near the edge of the
// tolerance they can keep an element that no group with the others holds (an inversion centre
// beside a D6d name, a five-fold axis along a six-fold one). After the decision tree has named
// a group, the recorded elements are checked against that group as it sits on the found axes:
// when they are exactly its elements (of the kinds the run searched), nothing changes. Otherwise
// the largest group about the named principal axis whose elements were all found is named, and
// the records keep just its elements, so that the elements list always shows the named group.
#pragma once

#include "host/engine/SymmetryElementStore.h"

#include <string>
#include <vector>

namespace PointGroup {

// What one run looked for: the proper orders searched and the Schoenflies orders of the
// improper searches.
struct SearchedElements {
    std::vector<bool> proper = std::vector<bool>(128, false);
    std::vector<bool> improper = std::vector<bool>(256, false);
    void Proper(int order)
    {
        if (order >= 0 && order < static_cast<int>(proper.size()))
            proper[order] = true;
    }
    void Improper(int schoenflies)
    {
        if (schoenflies >= 0 && schoenflies < static_cast<int>(improper.size()))
            improper[schoenflies] = true;
    }
};

// The Schoenflies order of a rotoinversion of order k (3 gives 6, 4 gives 4, 6 gives 3).
int SchoenfliesOrder(int rotoinversionOrder);

// Returns the name to show and prunes the store to that group's elements. tol compares
// directions (the sine or cosine of an angle) as the relation tests do; maxOrder bounds the
// principal order of a replacement. Names without a finite list (Kh, D*h, C*v) pass unchanged.
std::string FitGroupToElements(SymmetryElementStore& store, const std::string& name, const SearchedElements& searched,
                               int maxOrder, double tol);

}  // namespace PointGroup

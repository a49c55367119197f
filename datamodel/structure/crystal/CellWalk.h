// ForEachBelowOfType: the walk of a DescendentIterator of one class type without its virtual
// steps, for the walks of a crystal build that visit every node of a cell.
#pragma once

#include "datamodel/object/Object.h"

#include <utility>
#include <vector>

namespace Halcyne {

// Calls visit on every object below root that is of the type, as DescendentIterator(&root,
// type) yields them: parents before children, children counted again at every step, and the
// walk over at the first child that is no Object. A visit must not change the tree.
template <typename Visit>
void ForEachBelowOfType(const Object& root, unsigned type, Visit&& visit)
{
    std::vector<std::pair<const Object*, int>> places{{&root, 0}};
    while (!places.empty()) {
        const Object* node = places.back().first;
        const int next = places.back().second++;
        if (next >= node->GetNumChildren()) {
            places.pop_back();
            continue;
        }
        Object* o = node->GetChild(next);
        if (o == nullptr)
            return;
        if (o->GetNumChildren() > 0)
            places.emplace_back(o, 0);
        if (o->IsA(type))
            visit(o);
    }
}

} // namespace Halcyne

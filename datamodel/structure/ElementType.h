// ElementType: the element identifier shared by atoms, filters, importers and commands. Its
// value is the atomic number, 1 ("H") to 103 ("Lr"); 0 is the unknown element.
#pragma once

#include <cstdint>
#include <vector>

namespace Halcyne {

enum ElementType : int32_t {
    UnknownElement = 0,
};

class Element;
// Element records; one shared record per element, so pointers compare by identity.
using ElementArray = std::vector<const Element*>;

} // namespace Halcyne

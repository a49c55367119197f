// The built-in rows of the element table: one per element 1 to 103 and row 0 for the unknown
// element, in atomic-number order.
#pragma once

#include "core/Color.h"
#include "datamodel/structure/elements/ElementType.h"

#include <cstdint>

namespace Halcyne {

struct ElementTableEntry {
    ElementType type;
    const char* symbol;
    const char* name;
    int32_t atomicNumber;
    float vdwRadius;
    float covalentRadius;
    int32_t commonOxidationState;
    int32_t numOxidationStates;
    int32_t oxidationStates[5];
    float atomicWeight;
    double exactMass;
    Color color;
};

inline constexpr int kElementTableRows = 104;

// The rows, built at first use.
const ElementTableEntry* GetElementTable();

} // namespace Halcyne

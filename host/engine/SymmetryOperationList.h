// Symmetry operations as the coordinate engine takes them: the operations grammar of the
// operations text (a marker "%" or "#" and twelve numbers, three rows of rotation and
// translation; the list ends at any other token, "END" by custom, or at the end).
#pragma once

#include "host/engine/HostText.h"
#include "host/engine/Vec3.h"

#include <optional>
#include <string_view>
#include <vector>

namespace Lodrix {

// The frame of an operation, stored as its marker character.
enum class OperationFrame : char {
    Fractional = '%',  // rotation on cell fractions, translation in cell fractions
    Cartesian = '#',   // rotation on Cartesian coordinates, translation in Angstrom
};

struct SymmetryOperation {
    OperationFrame frame = OperationFrame::Fractional;
    Mat3 rotation = Mat3::Identity();
    Vec3 translation;
};

// Every operation in text order. An operation that does not hold twelve finite numbers is refused
// with a message (reading on would silently drop it and every later one).
std::optional<std::vector<SymmetryOperation>> ParseOperations(std::string_view text, HostMessage* error);

HostMessage IncompleteOperationsMessage();

}  // namespace Lodrix

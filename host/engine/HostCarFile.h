// The host's own ".car" files: '#' (Cartesian) or '%' (fractional) first, then the six cell
// values (a, b, c, alpha, beta, gamma), then the structure as Gaussian input text.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Lodrix {

struct HostCarCell {
    bool cartesian = true;
    std::array<double, 6> values{};
};

// The kind and the cell of a ".car" text; none when it does not begin so, or a value is missing
// or not finite.
std::optional<HostCarCell> ReadHostCarCell(std::string_view text);

}  // namespace Lodrix

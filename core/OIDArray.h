// OIDArray: a growable array of unsigned 32-bit object identifiers.
#pragma once

#include <cstdint>
#include <vector>

namespace Halcyne {

using OIDArray = std::vector<uint32_t>;

} // namespace Halcyne

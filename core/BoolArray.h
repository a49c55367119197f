// BoolArray: a growable array of flags (new entries false).
#pragma once

#include <vector>

namespace Halcyne {

using BoolArray = std::vector<bool>;

} // namespace Halcyne

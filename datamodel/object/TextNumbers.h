// Reading numbers from property texts the way stream extraction does: leading blanks skipped,
// numbers separated by white space, anything after the last one ignored. Values that are not
// finite or do not fit count as not read.
#pragma once

#include "platform/NumberText.h"

#include <climits>
#include <cmath>
#include <string_view>

namespace Halcyne {

// Reads count doubles from the front of the text; true only when all were read.
inline bool ReadLeadingDoubles(std::string_view text, double* values, int count)
{
    std::size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        double v = 0;
        const std::size_t used = ParseDouble(text.substr(pos), v);
        if (used == 0 || !std::isfinite(v))
            return false;
        values[i] = v;
        pos += used;
    }
    return true;
}

inline bool ReadLeadingInt(std::string_view text, int& value)
{
    long v = 0;
    bool overflow = false;
    if (ParseLong(text, v, 10, &overflow) == 0 || overflow || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace Halcyne

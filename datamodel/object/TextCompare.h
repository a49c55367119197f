// Case-insensitive text comparison for names and value words: ASCII letters fold, other bytes
// compare exactly.
#pragma once

#include "core/StringUtils.h"

#include <cstddef>
#include <string_view>

namespace Halcyne {

inline char FoldAscii(char c)
{
    return StringUtils::FoldAscii(c);
}

inline bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return StringUtils::EqualsIgnoringCase(a, b);
}

inline bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The position of name in a table of names, compared as above; -1 when it is none of them.
template <std::size_t N>
int IndexNoCase(std::string_view name, const char* const (&names)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (EqualsNoCase(name, names[i]))
            return static_cast<int>(i);
    return -1;
}

// A property name as the property protocol compares it: an empty name matches nothing.
inline bool PropertyNameIs(std::string_view name, std::string_view known)
{
    return !name.empty() && EqualsNoCase(name, known);
}

} // namespace Halcyne

// PrefetchLines: asks the processor for the first cache lines of an object that a walk through
// cold memory reaches soon. Only a hint: nothing is read, and any address (null, freed, past an
// end) is safe to ask for.
#pragma once

namespace Halcyne {

enum class PrefetchFor { Read, Write };

template <int Lines, PrefetchFor For = PrefetchFor::Read>
inline void PrefetchLines(const void* object)
{
    const char* bytes = static_cast<const char*>(object);
    for (int line = 0; line < Lines; ++line)
        __builtin_prefetch(bytes + 64 * line, For == PrefetchFor::Write ? 1 : 0);
}

} // namespace Halcyne

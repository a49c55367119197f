// The pattern interface of selection texts: a property's text is compared with a pattern
// instead of a plain value.
#pragma once

#include <memory>

namespace Halcyne {

template <class T>
class Pattern {
public:
    virtual ~Pattern() = default;
    // A copy owned by the caller.
    virtual std::unique_ptr<Pattern<T>> Copy() const = 0;
    virtual bool Match(const T& text, bool whole) = 0;

    // Match the whole text (or, for a number range, the single value); the holder of a
    // pattern passes it back to Match.
    bool whole = false;

protected:
    Pattern() = default;
    Pattern(const Pattern&) = default;
    Pattern& operator=(const Pattern&) = default;
};

} // namespace Halcyne

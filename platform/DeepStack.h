// Nesting that follows the data (the object graph of an old document, a deep copy along a chain
// of bonded atoms) can go deeper than a thread's stack holds. RunNested runs one level of such
// work in place and, once the nesting is deep, every so many levels on a new thread with a
// large stack of its own (the calling thread waits, so the work stays single-threaded).
#pragma once

#include <cstddef>
#include <functional>

// Runs the work on a new thread whose stack holds stackBytes, waits for it and rethrows
// whatever it threw.
void RunOnLargeStack(const std::function<void()>& work, std::size_t stackBytes);

// Levels that RunNested runs on the caller's own stack: a hot caller runs shallower work itself
// instead of wrapping it in a std::function.
inline constexpr unsigned kNestedLevelsOnCallerStack = 256;

// Runs one level of nested work; depth is the number of levels already open around it.
void RunNested(unsigned depth, const std::function<void()>& work);

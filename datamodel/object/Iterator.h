// Iterator: hands out objects one at a time (null at the end). The concrete kinds walk
// collections, lists and trees.
#pragma once

#include <memory>

namespace Halcyne {

class Enumerator;
class Object;

class Iterator {
public:
    virtual ~Iterator() = default;
    // The next object, or null at the end.
    virtual Object* GetNext() = 0;
    virtual void Reset() = 0;
    // A new iterator of the same kind, positioned where this one is, owned by the caller.
    virtual std::unique_ptr<Iterator> Copy() const = 0;

    // Initialize, then a visit per object from the current position (index 0, 1, ...) until
    // one answers false, then Finalize. Answers the last visit's result, false when nothing
    // was visited (or Initialize refused). The iterator is left consumed.
    bool Enumerate(Enumerator& enumerator);

protected:
    Iterator() = default;
    Iterator(const Iterator&) = default;
    Iterator& operator=(const Iterator&) = default;
};

} // namespace Halcyne

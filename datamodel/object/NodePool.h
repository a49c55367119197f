// NodePool: the memory of tree nodes. A document holds a million atoms and bonds, each a heap
// object made one at a time while a file is read or a model copied; taken from slabs of its
// size, a node costs a few instructions instead of a general allocation, and nothing per
// object beyond its own bytes. Slabs come from the heap sixteen at a time, and go back once
// none of the sixteen holds a node (one such region is kept), so closing a document gives its
// memory back as before.
//
// Under AddressSanitizer nodes come from the general heap, where the sanitizer watches each
// one for use after release and for leaks; the pool itself stays testable through Slabs.
#pragma once

#include <cstddef>

namespace Halcyne {

class NodePool {
public:
    // Sizes up to this come from slabs; larger ones from the general heap.
    static constexpr std::size_t kLargestPooled = 1024;

    // Memory for a node of size bytes, aligned as any object of that size may need: to 16
    // bytes when the size is a multiple of 16, else to 8; throws std::bad_alloc.
    static void* Allocate(std::size_t size);
    // Gives back what Allocate(size) returned.
    static void Release(void* memory, std::size_t size) noexcept;

    // The pool as such, whichever heap nodes use: for tests.
    class Slabs;
    static Slabs& Pool();
};

class NodePool::Slabs {
public:
    void* Allocate(std::size_t size);
    void Release(void* memory, std::size_t size) noexcept;
    // Bytes taken from the heap for slabs, in use or kept empty.
    std::size_t BytesHeld() const;
};

} // namespace Halcyne

// Slabs of one block size each, aligned to their own size, so that a block finds its slab by
// its address alone.
#include "datamodel/object/NodePool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <mutex>
#include <thread>

namespace Halcyne {

namespace {

constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kHeaderBytes = 64;
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = NodePool::kLargestPooled / kGrain + 1;

struct FreeBlock {
    FreeBlock* next;
};

struct Slab {
    Slab* prev = nullptr; // among its size's slabs with room
    Slab* next = nullptr;
    FreeBlock* free = nullptr; // blocks given back, handed out again first
    uint32_t used = 0;         // blocks handed out and not given back
    uint32_t bumped = 0;       // blocks handed out from the untouched end so far
    uint32_t capacity = 0;
    uint32_t blockBytes = 0;
    uint32_t sizeClass = 0;
};
static_assert(sizeof(Slab) <= kHeaderBytes);

struct SizeClass {
    Slab* withRoom = nullptr; // the slab to hand out from first, then the others with room
    Slab* keptEmpty = nullptr; // so that a node made and gone again does not cost a slab each time
};

Slab* SlabOf(void* block)
{
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t{kSlabBytes - 1});
}

bool UsesSanitizedHeap()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// Nodes are made and destroyed by one thread at a time in practice; the lock only keeps a
// rare second thread safe, at the cost of an exchange instead of a mutex's calls.
class SpinLock {
public:
    void lock() noexcept
    {
        while (m_held.exchange(true, std::memory_order_acquire))
            while (m_held.load(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    void unlock() noexcept { m_held.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_held{false};
};

struct SlabsState {
    SpinLock lock;
    SizeClass classes[kClasses];
    std::size_t slabCount = 0;

    static void Unlink(SizeClass& c, Slab* s)
    {
        (s->prev != nullptr ? s->prev->next : c.withRoom) = s->next;
        if (s->next != nullptr)
            s->next->prev = s->prev;
        s->prev = s->next = nullptr;
    }
    static void LinkFirst(SizeClass& c, Slab* s)
    {
        s->prev = nullptr;
        s->next = c.withRoom;
        if (c.withRoom != nullptr)
            c.withRoom->prev = s;
        c.withRoom = s;
    }
};

SlabsState& State()
{
    // Never destroyed: nodes of static objects go after it.
    static SlabsState* const state = new SlabsState;
    return *state;
}

} // namespace

void* NodePool::Slabs::Allocate(std::size_t size)
{
    if (size == 0 || size > kLargestPooled)
        return ::operator new(size);
    const std::size_t sizeClass = (size + kGrain - 1) / kGrain;
    SlabsState& state = State();
    std::lock_guard<SpinLock> lock(state.lock);
    SizeClass& c = state.classes[sizeClass];
    Slab* s = c.withRoom;
    if (s == nullptr) {
        void* memory = std::aligned_alloc(kSlabBytes, kSlabBytes);
        if (memory == nullptr)
            throw std::bad_alloc();
        s = new (memory) Slab;
        s->blockBytes = static_cast<uint32_t>(sizeClass * kGrain);
        s->capacity = static_cast<uint32_t>((kSlabBytes - kHeaderBytes) / s->blockBytes);
        s->sizeClass = static_cast<uint32_t>(sizeClass);
        SlabsState::LinkFirst(c, s);
        ++state.slabCount;
    }
    void* block;
    if (s->free != nullptr) {
        block = s->free;
        s->free = s->free->next;
    } else {
        block = reinterpret_cast<char*>(s) + kHeaderBytes + std::size_t{s->bumped++} * s->blockBytes;
    }
    if (s->used++ == 0 && c.keptEmpty == s)
        c.keptEmpty = nullptr;
    if (s->used == s->capacity)
        SlabsState::Unlink(c, s);
    return block;
}

void NodePool::Slabs::Release(void* memory, std::size_t size) noexcept
{
    if (memory == nullptr)
        return;
    if (size == 0 || size > kLargestPooled) {
        ::operator delete(memory);
        return;
    }
    SlabsState& state = State();
    Slab* s = SlabOf(memory);
    std::lock_guard<SpinLock> lock(state.lock);
    SizeClass& c = state.classes[s->sizeClass];
    if (s->used == s->capacity)
        SlabsState::LinkFirst(c, s);
    auto* block = static_cast<FreeBlock*>(memory);
    block->next = s->free;
    s->free = block;
    if (--s->used != 0)
        return;
    if (c.keptEmpty == nullptr) {
        c.keptEmpty = s;
        return;
    }
    SlabsState::Unlink(c, s);
    s->~Slab();
    std::free(s);
    --state.slabCount;
}

std::size_t NodePool::Slabs::SlabCount() const
{
    SlabsState& state = State();
    std::lock_guard<SpinLock> lock(state.lock);
    return state.slabCount;
}

NodePool::Slabs& NodePool::Pool()
{
    static Slabs slabs;
    return slabs;
}

void* NodePool::Allocate(std::size_t size)
{
    if (UsesSanitizedHeap())
        return ::operator new(size);
    return Pool().Allocate(size);
}

void NodePool::Release(void* memory, std::size_t size) noexcept
{
    if (UsesSanitizedHeap()) {
        ::operator delete(memory);
        return;
    }
    Pool().Release(memory, size);
}

} // namespace Halcyne

// Slabs of one block size each, aligned to their own size, so that a block finds its slab by
// its address alone.
#include "datamodel/object/NodePool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include <sys/mman.h>

namespace Halcyne {

namespace {

// Slabs come in regions of sixteen: one aligned allocation in sixteen slabs, so that the
// heap's padding for the alignment is a sixteenth at most instead of as much again.
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kSlabsPerRegion = 16;
constexpr std::size_t kRegionBytes = kSlabBytes * kSlabsPerRegion;
constexpr std::size_t kHeaderBytes = 64;
// Block sizes go by 8 bytes: an atom of 152 bytes or a bond of 120 takes no 8 bytes more. A
// block whose size is a multiple of 16 stays 16-byte aligned (the header keeps that
// alignment), and only such a size can hold an object that needs it.
constexpr std::size_t kGrain = 8;
constexpr std::size_t kClasses = NodePool::kLargestPooled / kGrain + 1;

struct FreeBlock {
    FreeBlock* next;
};

struct Region;

struct Slab {
    Slab* prev = nullptr; // among its size's slabs with room, or its region's free slabs
    Slab* next = nullptr;
    FreeBlock* free = nullptr; // blocks given back, handed out again first
    Region* region = nullptr;
    uint32_t used = 0;   // blocks handed out and not given back
    uint32_t bumped = 0; // blocks handed out from the untouched end so far
    uint32_t capacity = 0;
    uint32_t blockBytes = 0;
    uint32_t sizeClass = 0;
};
static_assert(sizeof(Slab) <= kHeaderBytes);

struct Region {
    char* base = nullptr;
    Region* prev = nullptr; // among the regions with a slab to give
    Region* next = nullptr;
    Slab* freeSlabs = nullptr; // given back by their sizes
    uint32_t slabsInUse = 0;
    uint32_t slabsTouched = 0; // slabs handed out from the start so far
    bool HasSlabToGive() const { return freeSlabs != nullptr || slabsTouched < kSlabsPerRegion; }
};

struct SizeClass {
    Slab* withRoom = nullptr; // the slab to hand out from first, then the others with room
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

template <typename T, typename Head>
void LinkFirst(Head& head, T* item)
{
    item->prev = nullptr;
    item->next = head;
    if (head != nullptr)
        head->prev = item;
    head = item;
}

template <typename T, typename Head>
void Unlink(Head& head, T* item)
{
    (item->prev != nullptr ? item->prev->next : head) = item->next;
    if (item->next != nullptr)
        item->next->prev = item->prev;
    item->prev = item->next = nullptr;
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
    Region* withSlabs = nullptr;  // regions with a slab to give
    Region* keptEmpty = nullptr;  // one region without slabs in use, so that a node made and
                                  // gone again does not cost a region each time
    std::size_t regionCount = 0;

    Slab* TakeSlab(std::size_t sizeClass)
    {
        Region* r = withSlabs;
        if (r == nullptr) {
            auto made = std::make_unique<Region>();
            made->base = static_cast<char*>(std::aligned_alloc(kSlabBytes, kRegionBytes));
            if (made->base == nullptr)
                throw std::bad_alloc();
            // Its slabs are written from the start as nodes are made: the kernel maps all its
            // pages in one call instead of taking a fault at every fourth kilobyte. A hint only.
            madvise(made->base, kRegionBytes, MADV_POPULATE_WRITE);
            r = made.release();
            LinkFirst(withSlabs, r);
            ++regionCount;
        }
        Slab* s;
        if (r->freeSlabs != nullptr) {
            s = r->freeSlabs;
            Unlink(r->freeSlabs, s);
        } else {
            s = reinterpret_cast<Slab*>(r->base + kSlabBytes * r->slabsTouched++);
        }
        if (r->slabsInUse++ == 0 && keptEmpty == r)
            keptEmpty = nullptr;
        if (!r->HasSlabToGive())
            Unlink(withSlabs, r);
        s = new (s) Slab;
        s->region = r;
        s->blockBytes = static_cast<uint32_t>(sizeClass * kGrain);
        s->capacity = static_cast<uint32_t>((kSlabBytes - kHeaderBytes) / s->blockBytes);
        s->sizeClass = static_cast<uint32_t>(sizeClass);
        return s;
    }

    void GiveSlab(Slab* s)
    {
        Region* r = s->region;
        if (!r->HasSlabToGive())
            LinkFirst(withSlabs, r);
        LinkFirst(r->freeSlabs, s);
        if (--r->slabsInUse != 0)
            return;
        if (keptEmpty == nullptr) {
            keptEmpty = r;
            return;
        }
        Unlink(withSlabs, r);
        std::free(r->base);
        delete r;
        --regionCount;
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
        s = state.TakeSlab(sizeClass);
        LinkFirst(c.withRoom, s);
    }
    void* block;
    if (s->free != nullptr) {
        block = s->free;
        s->free = s->free->next;
    } else {
        block = reinterpret_cast<char*>(s) + kHeaderBytes + std::size_t{s->bumped++} * s->blockBytes;
    }
    if (++s->used == s->capacity)
        Unlink(c.withRoom, s);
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
        LinkFirst(c.withRoom, s);
    auto* block = static_cast<FreeBlock*>(memory);
    block->next = s->free;
    s->free = block;
    if (--s->used != 0)
        return;
    Unlink(c.withRoom, s);
    state.GiveSlab(s);
}

std::size_t NodePool::Slabs::BytesHeld() const
{
    SlabsState& state = State();
    std::lock_guard<SpinLock> lock(state.lock);
    return state.regionCount * kRegionBytes;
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

// Insertion-ordered pointer table with a linear-probing index.
#include "datamodel/object/MemberTable.h"

#include <algorithm>

namespace Halcyne {

namespace {

// Keeps members in two parallel arrays in insertion order, with a separate array of slots that
// maps a hashed address to an entry index plus 1. Erase leaves a null key and a removed slot, so
// other entries keep their indices; Insert compacts or rebuilds when holes or used slots pile up.
// Keys added by AppendUnindexed are reached by walks at once, but by look-ups only after a
// rebuild.
std::size_t HashPointer(const void* key)
{
    // Fibonacci hashing of the address; the low bits of heap addresses carry no information.
    auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) >> 4;
    v *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(v ^ (v >> 29));
}

// An index of n entries filled to three quarters at most.
std::size_t SlotsFor(std::size_t entries)
{
    // Integer division rounds down, so the extra 1 keeps the load below three quarters: 12 entries
    // get 12 + 4 + 1 = 17 slots.
    return std::max<std::size_t>(16, entries + entries / 3 + 1);
}

} // namespace

// The shifted product is below the slot count: with 16 slots, a hash of 2^63 gives slot 8.
std::size_t MemberTable::HomeSlot(const void* key) const
{
    // The high bits of the hash, scaled to the index's size, which need not be a power of two.
    return static_cast<std::size_t>((static_cast<unsigned __int128>(HashPointer(key)) * m_data->slots.size()) >> 64);
}

std::size_t MemberTable::FindEntry(const void* address) const
{
    if (address == nullptr || m_data == nullptr || m_data->slots.empty())
        return kNpos;
    // Only an empty slot ends a failed search; stopping at a removed one would hide keys placed
    // beyond it. Insert keeps a quarter of the slots empty, so the probe ends.
    for (std::size_t i = HomeSlot(address);; i = NextSlot(i)) {
        const uint32_t slot = m_data->slots[i];
        if (slot == kEmptySlot)
            return kNpos;
        if (slot != kRemovedSlot && static_cast<const void*>(m_data->keys[slot - 1]) == address)
            return slot - 1;
    }
}

const Object* MemberTable::FindAddress(const void* address) const
{
    const std::size_t e = FindEntry(address);
    return e == kNpos ? nullptr : m_data->keys[e];
}

std::size_t MemberTable::SlotOf(const Object* key) const
{
    // The key must be in the index, since this loop has no exit for a missing one; Erase checks
    // with FindEntry first.
    for (std::size_t i = HomeSlot(key);; i = NextSlot(i)) {
        const uint32_t slot = m_data->slots[i];
        if (slot != kEmptySlot && slot != kRemovedSlot && m_data->keys[slot - 1] == key)
            return i;
    }
}

uint32_t* MemberTable::Find(const Object* key)
{
    const std::size_t e = FindEntry(key);
    return e == kNpos ? nullptr : &m_data->values[e];
}

bool MemberTable::Insert(const Object* key, uint32_t value)
{
    if (key == nullptr || FindEntry(key) != kNpos)
        return false;
    if (m_data == nullptr)
        m_data = std::make_unique<Data>();
    Data& d = *m_data;
    // Compacting comes before the capacity test, so that holes are reclaimed instead of growing
    // the arrays: 40 entries with 19 live ones qualify, with 20 they do not.
    if (d.keys.size() > 32 && d.keys.size() > 2 * d.count)
        Compact();
    if (d.keys.size() == d.keys.capacity())
        Grow(std::max<std::size_t>(8, d.keys.size() + d.keys.size() / 2));
    // Removed slots count here as well, because they lengthen probes like live ones. With 16 slots
    // the twelfth used slot still fits, and a thirteenth forces a rebuild.
    if ((d.usedSlots + 1) * 4 > d.slots.size() * 3)
        Rebuild(SlotsFor(std::max(d.keys.capacity(), d.count + 1)));
    d.keys.push_back(key);
    d.values.push_back(value);
    std::size_t i = HomeSlot(key);
    while (d.slots[i] != kEmptySlot && d.slots[i] != kRemovedSlot)
        i = NextSlot(i);
    // A reused removed slot is already part of usedSlots.
    if (d.slots[i] == kEmptySlot)
        ++d.usedSlots;
    d.slots[i] = static_cast<uint32_t>(d.keys.size());
    ++d.count;
    return true;
}

bool MemberTable::Erase(const Object* key)
{
    const std::size_t e = FindEntry(key);
    if (e == kNpos)
        return false;
    Data& d = *m_data;
    // SlotOf compares keys, so it must run before the entry's key is set to null.
    d.slots[SlotOf(key)] = kRemovedSlot;
    d.keys[e] = nullptr;
    --d.count;
    while (!d.keys.empty() && d.keys.back() == nullptr) {
        d.keys.pop_back();
        d.values.pop_back();
    }
    if (d.count == 0)
        Clear();
    return true;
}

void MemberTable::Clear()
{
    m_data.reset();
}

void MemberTable::Grow(std::size_t entries)
{
    if (m_data == nullptr)
        m_data = std::make_unique<Data>();
    m_data->keys.reserve(entries);
    m_data->values.reserve(entries);
    if (SlotsFor(entries) > m_data->slots.size())
        Rebuild(SlotsFor(entries));
}

void MemberTable::Reserve(std::size_t n)
{
    if (n > 0 && (m_data == nullptr || n > m_data->keys.capacity()))
        Grow(n);
}

std::size_t MemberTable::NextFrom(std::size_t entryIndex) const
{
    if (m_data == nullptr)
        return 0;
    for (std::size_t i = entryIndex; i < m_data->keys.size(); ++i) {
        if (m_data->keys[i] != nullptr)
            return i + 1;
    }
    return 0;
}

bool MemberTable::Next(std::size_t& position, Entry& entry) const
{
    if (position == 0)
        return false;
    const std::size_t live = NextFrom(position - 1);
    if (live == 0) {
        position = 0;
        return false;
    }
    // The position already points at the following live entry, so the caller may erase the one
    // just returned. If the following one is erased too, the next call searches on from its hole.
    position = NextFrom(live);
    entry = {m_data->keys[live - 1], m_data->values[live - 1]};
    return true;
}

void MemberTable::Compact()
{
    Data& d = *m_data;
    std::size_t out = 0;
    for (std::size_t i = 0; i < d.keys.size(); ++i) {
        if (d.keys[i] != nullptr) {
            d.keys[out] = d.keys[i];
            d.values[out] = d.values[i];
            ++out;
        }
    }
    d.keys.resize(out);
    d.values.resize(out);
    // Entries have moved, so each index held in a slot is stale until this rebuild, and so is a
    // walk position.
    Rebuild(d.slots.size());
}

void MemberTable::Reindex()
{
    if (m_data != nullptr)
        Rebuild(std::max(m_data->slots.size(), SlotsFor(m_data->keys.size())));
}

void MemberTable::Rebuild(std::size_t slots)
{
    Data& d = *m_data;
    d.slots.assign(slots, kEmptySlot);
    d.usedSlots = 0;
    for (std::size_t e = 0; e < d.keys.size(); ++e) {
        if (d.keys[e] == nullptr)
            continue;
        std::size_t i = HomeSlot(d.keys[e]);
        while (d.slots[i] != kEmptySlot)
            i = NextSlot(i);
        d.slots[i] = static_cast<uint32_t>(e + 1);
        ++d.usedSlots;
    }
}

} // namespace Halcyne

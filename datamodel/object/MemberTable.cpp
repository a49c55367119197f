// Insertion-ordered pointer table with a linear-probing index.
#include "datamodel/object/MemberTable.h"

#include <algorithm>

namespace Halcyne {

namespace {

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
    return std::max<std::size_t>(16, entries + entries / 3 + 1);
}

} // namespace

std::size_t MemberTable::HomeSlot(const void* key) const
{
    // The high bits of the hash, scaled to the index's size, which need not be a power of two.
    return static_cast<std::size_t>((static_cast<unsigned __int128>(HashPointer(key)) * m_slots.size()) >> 64);
}

std::size_t MemberTable::FindEntry(const void* address) const
{
    if (address == nullptr || m_slots.empty())
        return kNpos;
    for (std::size_t i = HomeSlot(address);; i = NextSlot(i)) {
        const uint32_t slot = m_slots[i];
        if (slot == kEmptySlot)
            return kNpos;
        if (slot != kRemovedSlot && static_cast<const void*>(m_keys[slot - 1]) == address)
            return slot - 1;
    }
}

const Object* MemberTable::FindAddress(const void* address) const
{
    const std::size_t e = FindEntry(address);
    return e == kNpos ? nullptr : m_keys[e];
}

std::size_t MemberTable::SlotOf(const Object* key) const
{
    for (std::size_t i = HomeSlot(key);; i = NextSlot(i)) {
        const uint32_t slot = m_slots[i];
        if (slot != kEmptySlot && slot != kRemovedSlot && m_keys[slot - 1] == key)
            return i;
    }
}

uint32_t* MemberTable::Find(const Object* key)
{
    const std::size_t e = FindEntry(key);
    return e == kNpos ? nullptr : &m_values[e];
}

bool MemberTable::Insert(const Object* key, uint32_t value)
{
    if (key == nullptr || FindEntry(key) != kNpos)
        return false;
    if (m_keys.size() > 32 && m_keys.size() > 2 * m_count)
        Compact();
    if (m_keys.size() == m_keys.capacity())
        Grow(std::max<std::size_t>(8, m_keys.size() + m_keys.size() / 2));
    if ((m_usedSlots + 1) * 4 > m_slots.size() * 3)
        Rebuild(SlotsFor(std::max(m_keys.capacity(), m_count + 1)));
    m_keys.push_back(key);
    m_values.push_back(value);
    std::size_t i = HomeSlot(key);
    while (m_slots[i] != kEmptySlot && m_slots[i] != kRemovedSlot)
        i = NextSlot(i);
    if (m_slots[i] == kEmptySlot)
        ++m_usedSlots;
    m_slots[i] = static_cast<uint32_t>(m_keys.size());
    ++m_count;
    return true;
}

bool MemberTable::Erase(const Object* key)
{
    const std::size_t e = FindEntry(key);
    if (e == kNpos)
        return false;
    m_slots[SlotOf(key)] = kRemovedSlot;
    m_keys[e] = nullptr;
    --m_count;
    while (!m_keys.empty() && m_keys.back() == nullptr) {
        m_keys.pop_back();
        m_values.pop_back();
    }
    if (m_count == 0)
        Clear();
    return true;
}

void MemberTable::Clear()
{
    std::vector<const Object*>().swap(m_keys);
    std::vector<uint32_t>().swap(m_values);
    std::vector<uint32_t>().swap(m_slots);
    m_count = 0;
    m_usedSlots = 0;
}

void MemberTable::Grow(std::size_t entries)
{
    m_keys.reserve(entries);
    m_values.reserve(entries);
    if (SlotsFor(entries) > m_slots.size())
        Rebuild(SlotsFor(entries));
}

void MemberTable::Reserve(std::size_t n)
{
    if (n > m_keys.capacity())
        Grow(n);
}

std::size_t MemberTable::NextFrom(std::size_t entryIndex) const
{
    for (std::size_t i = entryIndex; i < m_keys.size(); ++i) {
        if (m_keys[i] != nullptr)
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
    position = NextFrom(live);
    entry = {m_keys[live - 1], m_values[live - 1]};
    return true;
}

void MemberTable::Compact()
{
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] != nullptr) {
            m_keys[out] = m_keys[i];
            m_values[out] = m_values[i];
            ++out;
        }
    }
    m_keys.resize(out);
    m_values.resize(out);
    Rebuild(m_slots.size());
}

void MemberTable::Reindex()
{
    Rebuild(std::max(m_slots.size(), SlotsFor(m_keys.size())));
}

void MemberTable::Rebuild(std::size_t slots)
{
    m_slots.assign(slots, kEmptySlot);
    m_usedSlots = 0;
    for (std::size_t e = 0; e < m_keys.size(); ++e) {
        if (m_keys[e] == nullptr)
            continue;
        std::size_t i = HomeSlot(m_keys[e]);
        while (m_slots[i] != kEmptySlot)
            i = NextSlot(i);
        m_slots[i] = static_cast<uint32_t>(e + 1);
        ++m_usedSlots;
    }
}

} // namespace Halcyne

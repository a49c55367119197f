// Insertion-ordered pointer table with a linear-probing index.
#include "datamodel/object/MemberTable.h"

#include <algorithm>
#include <bit>

namespace Halcyne {

namespace {

std::size_t HashPointer(const void* key)
{
    // Fibonacci hashing of the address; the low bits of heap addresses carry no information.
    auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) >> 4;
    v *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(v ^ (v >> 29));
}

} // namespace

std::size_t MemberTable::FindEntry(const void* address) const
{
    if (address == nullptr || m_slots.empty())
        return kNpos;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = HashPointer(address) & mask;; i = (i + 1) & mask) {
        const uint32_t slot = m_slots[i];
        if (slot == kEmptySlot)
            return kNpos;
        if (slot != kRemovedSlot && static_cast<const void*>(m_entries[slot - 1].key) == address)
            return slot - 1;
    }
}

const Object* MemberTable::FindAddress(const void* address) const
{
    const std::size_t e = FindEntry(address);
    return e == kNpos ? nullptr : m_entries[e].key;
}

std::size_t MemberTable::SlotOf(const Object* key) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = HashPointer(key) & mask;; i = (i + 1) & mask) {
        const uint32_t slot = m_slots[i];
        if (slot != kEmptySlot && slot != kRemovedSlot && m_entries[slot - 1].key == key)
            return i;
    }
}

uint32_t* MemberTable::Find(const Object* key)
{
    const std::size_t e = FindEntry(key);
    return e == kNpos ? nullptr : &m_entries[e].value;
}

bool MemberTable::Insert(const Object* key, uint32_t value)
{
    if (key == nullptr || FindEntry(key) != kNpos)
        return false;
    if (m_entries.size() > 32 && m_entries.size() > 2 * m_count)
        Compact();
    if ((m_usedSlots + 1) * 2 > m_slots.size())
        Rebuild(std::max<std::size_t>(16, std::bit_ceil((m_count + 1) * 4)));
    m_entries.push_back({key, value});
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = HashPointer(key) & mask;
    while (m_slots[i] != kEmptySlot && m_slots[i] != kRemovedSlot)
        i = (i + 1) & mask;
    if (m_slots[i] == kEmptySlot)
        ++m_usedSlots;
    m_slots[i] = static_cast<uint32_t>(m_entries.size());
    ++m_count;
    return true;
}

bool MemberTable::Erase(const Object* key)
{
    const std::size_t e = FindEntry(key);
    if (e == kNpos)
        return false;
    m_slots[SlotOf(key)] = kRemovedSlot;
    m_entries[e].key = nullptr;
    --m_count;
    while (!m_entries.empty() && m_entries.back().key == nullptr)
        m_entries.pop_back();
    if (m_count == 0)
        Clear();
    return true;
}

void MemberTable::Clear()
{
    m_entries.clear();
    m_slots.clear();
    m_count = 0;
    m_usedSlots = 0;
}

void MemberTable::Reserve(std::size_t n)
{
    m_entries.reserve(n);
    if (n * 2 > m_slots.size())
        Rebuild(std::bit_ceil(std::max<std::size_t>(16, n * 2)));
}

std::size_t MemberTable::NextFrom(std::size_t entryIndex) const
{
    for (std::size_t i = entryIndex; i < m_entries.size(); ++i) {
        if (m_entries[i].key != nullptr)
            return i + 1;
    }
    return 0;
}

const MemberTable::Entry* MemberTable::Next(std::size_t& position) const
{
    if (position == 0)
        return nullptr;
    const std::size_t live = NextFrom(position - 1);
    if (live == 0) {
        position = 0;
        return nullptr;
    }
    position = NextFrom(live);
    return &m_entries[live - 1];
}

MemberTable::Entry* MemberTable::Next(std::size_t& position)
{
    return const_cast<Entry*>(static_cast<const MemberTable&>(*this).Next(position));
}

void MemberTable::Compact()
{
    std::size_t out = 0;
    for (const Entry& entry : m_entries) {
        if (entry.key != nullptr)
            m_entries[out++] = entry;
    }
    m_entries.resize(out);
    Rebuild(m_slots.size());
}

void MemberTable::Rebuild(std::size_t capacity)
{
    m_slots.assign(capacity, kEmptySlot);
    m_usedSlots = 0;
    const std::size_t mask = capacity - 1;
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        if (m_entries[e].key == nullptr)
            continue;
        std::size_t i = HashPointer(m_entries[e].key) & mask;
        while (m_slots[i] != kEmptySlot)
            i = (i + 1) & mask;
        m_slots[i] = static_cast<uint32_t>(e + 1);
        ++m_usedSlots;
    }
}

} // namespace Halcyne

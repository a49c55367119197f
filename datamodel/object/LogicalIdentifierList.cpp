// LogicalIdentifierList: LID to object identifier, in an array indexed by LID for the LIDs
// handed out in sequence and an open-addressing table for scattered ones.
#include "datamodel/object/LogicalIdentifierList.h"

#include <algorithm>

namespace Halcyne {

namespace {

constexpr std::size_t kMinCapacity = 16;
// LIDs below twice the entries plus this many go to the dense part.
constexpr std::size_t kDenseMargin = 4096;

} // namespace

uint32_t LogicalIdentifierList::TakeLid()
{
    const uint32_t lid = m_next;
    m_next = m_next == 0xFFFFFFFFu ? 1 : m_next + 1;
    return lid;
}

std::size_t LogicalIdentifierList::Home(uint32_t lid) const
{
    return static_cast<std::size_t>((lid * 0x9E3779B1u) >> m_shift);
}

std::size_t LogicalIdentifierList::Probe(uint32_t lid) const
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = Home(lid);
    while (m_slots[i].lid != 0 && m_slots[i].lid != lid)
        i = (i + 1) & mask;
    return i;
}

void LogicalIdentifierList::Rehash(std::size_t capacity)
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(capacity, Slot{});
    m_shift = 32;
    for (std::size_t c = capacity; c > 1; c >>= 1)
        --m_shift;
    for (const Slot& slot : old) {
        if (slot.lid != 0)
            m_slots[Probe(slot.lid)] = slot;
    }
}

void LogicalIdentifierList::HashReserve(std::size_t entries)
{
    std::size_t capacity = m_slots.empty() ? kMinCapacity : m_slots.size();
    while (capacity / 4 * 3 < entries)
        capacity *= 2;
    if (capacity != m_slots.size())
        Rehash(capacity);
}

void LogicalIdentifierList::Reserve(std::size_t entries)
{
    // Room in the dense part only: the hash table is for the rare scattered LIDs.
    m_dense.reserve(std::min<std::size_t>(entries + 1, std::size_t{2} * entries + kDenseMargin));
}

bool LogicalIdentifierList::WouldScatter() const
{
    // The first LID past the dense part comes after as many entries as are left in it; by then
    // GrowDense's limit has moved on by two for each of them.
    const std::size_t left = InDense(m_next) ? m_dense.size() - m_next : 0;
    return std::size_t{m_next} + left >= std::size_t{2} * (m_size + left + 1) + kDenseMargin;
}

bool LogicalIdentifierList::GrowDense(uint32_t lid)
{
    const std::size_t limit = std::size_t{2} * (std::max(m_size, m_expected) + 1) + kDenseMargin;
    if (lid >= limit)
        return false;
    const std::size_t size = std::min(std::max<std::size_t>({std::size_t{lid} + 1, m_dense.size() * 2, kMinCapacity}), limit);
    m_dense.resize(size, 0);
    if (m_hashSize == 0)
        return true;
    // Entries of the hash table that the dense part covers now move into it.
    std::vector<Slot> kept;
    for (const Slot& slot : m_slots) {
        if (slot.lid == 0)
            continue;
        if (slot.lid < size)
            m_dense[slot.lid] = slot.oid;
        else
            kept.push_back(slot);
    }
    if (kept.size() != m_hashSize) {
        m_slots.assign(m_slots.size(), Slot{});
        for (const Slot& slot : kept)
            m_slots[Probe(slot.lid)] = slot;
        m_hashSize = kept.size();
    }
    return true;
}

void LogicalIdentifierList::HashInsert(uint32_t lid, uint32_t oid)
{
    HashReserve(m_hashSize + 1);
    Slot& slot = m_slots[Probe(lid)];
    if (slot.lid == 0) {
        ++m_hashSize;
        ++m_size;
    }
    slot = Slot{lid, oid};
}

void LogicalIdentifierList::Insert(uint32_t lid, uint32_t oid)
{
    if (InDense(lid) || GrowDense(lid)) {
        uint32_t& slot = m_dense[lid];
        if (slot == 0)
            ++m_size;
        slot = oid;
        return;
    }
    HashInsert(lid, oid);
}

void LogicalIdentifierList::Clear()
{
    std::fill(m_dense.begin(), m_dense.end(), 0u);
    m_slots.assign(m_slots.size(), Slot{});
    m_hashSize = 0;
    m_size = 0;
}

uint32_t LogicalIdentifierList::AddObjectLid(uint32_t oid)
{
    if (oid == 0)
        return 0;
    // Once the counter has wrapped, skip LIDs that are still held.
    uint32_t lid = TakeLid();
    while (GetLogicalObject(lid) != 0)
        lid = TakeLid();
    Insert(lid, oid);
    return lid;
}

uint32_t LogicalIdentifierList::AddObjectLidCopy(uint32_t lid, uint32_t oid)
{
    if (lid == 0 || oid == 0)
        return lid;
    const uint32_t holder = GetLogicalObject(lid);
    if (holder == 0) {
        Insert(lid, oid);
        if (lid >= m_next)
            m_next = lid == 0xFFFFFFFFu ? 1 : lid + 1;
        return lid;
    }
    if (holder == oid)
        return lid;
    return AddObjectLid(oid);
}

uint32_t LogicalIdentifierList::HashFind(uint32_t lid) const
{
    if (m_hashSize == 0)
        return 0;
    const Slot& slot = m_slots[Probe(lid)];
    return slot.lid == lid ? slot.oid : 0;
}

uint32_t LogicalIdentifierList::GetLogicalObject(uint32_t lid) const
{
    if (lid == 0)
        return 0;
    return InDense(lid) ? m_dense[lid] : HashFind(lid);
}

void LogicalIdentifierList::RemoveObjectLid(uint32_t lid, uint32_t oid)
{
    if (lid == 0 || m_size == 0)
        return;
    if (InDense(lid)) {
        if (m_dense[lid] != 0 && m_dense[lid] == oid) {
            m_dense[lid] = 0;
            --m_size;
        }
        return;
    }
    HashRemove(lid, oid);
}

bool LogicalIdentifierList::HashRemove(uint32_t lid, uint32_t oid)
{
    if (m_hashSize == 0)
        return false;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = Probe(lid);
    if (m_slots[hole].lid != lid || m_slots[hole].oid != oid)
        return false;
    m_slots[hole] = Slot{};
    --m_hashSize;
    --m_size;
    // Shift back the entries of the run after the hole whose home lies at or before it.
    for (std::size_t i = (hole + 1) & mask; m_slots[i].lid != 0; i = (i + 1) & mask) {
        const std::size_t home = Home(m_slots[i].lid);
        const bool movable = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
        if (movable) {
            m_slots[hole] = m_slots[i];
            m_slots[i] = Slot{};
            hole = i;
        }
    }
    return true;
}

} // namespace Halcyne

// LogicalIdentifierList: a flat open-addressing table from LID to object identifier.
#include "datamodel/object/LogicalIdentifierList.h"

namespace Halcyne {

namespace {

constexpr std::size_t kMinCapacity = 16;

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

void LogicalIdentifierList::Reserve(std::size_t entries)
{
    std::size_t capacity = m_slots.empty() ? kMinCapacity : m_slots.size();
    while (capacity / 4 * 3 < entries)
        capacity *= 2;
    if (capacity != m_slots.size())
        Rehash(capacity);
}

void LogicalIdentifierList::Insert(uint32_t lid, uint32_t oid)
{
    Reserve(m_size + 1);
    Slot& slot = m_slots[Probe(lid)];
    if (slot.lid == 0)
        ++m_size;
    slot = Slot{lid, oid};
}

void LogicalIdentifierList::Clear()
{
    m_slots.assign(m_slots.size(), Slot{});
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

uint32_t LogicalIdentifierList::GetLogicalObject(uint32_t lid) const
{
    if (lid == 0 || m_size == 0)
        return 0;
    const Slot& slot = m_slots[Probe(lid)];
    return slot.lid == lid ? slot.oid : 0;
}

void LogicalIdentifierList::RemoveObjectLid(uint32_t lid, uint32_t oid)
{
    if (lid == 0 || m_size == 0)
        return;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = Probe(lid);
    if (m_slots[hole].lid != lid || m_slots[hole].oid != oid)
        return;
    m_slots[hole] = Slot{};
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
}

} // namespace Halcyne

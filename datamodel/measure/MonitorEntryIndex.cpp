// MonitorEntryIndex: linear probing with backward-shift deletion, so that removals leave no
// markers behind and look-ups stay one short run of slots.
#include "datamodel/measure/MonitorEntryIndex.h"

namespace Halcyne {

namespace {

// Maps a node to its positions through a power-of-two slot array probed from a hashed home. The
// slot count is 1 << (64 - m_shift), so lowering the shift by one doubles the table and the hash
// bits left by the shift are exactly a slot number.
constexpr int kFirstShift = 61; // eight slots
constexpr uint64_t kFibonacci = 0x9E3779B97F4A7C15ull;

} // namespace

void MonitorEntryIndex::Clear()
{
    m_slots.clear();
    m_count = 0;
    // A shift of 64 goes with an empty table only. Home would then shift by the full width, which
    // is undefined, so Find tests for emptiness first and Add grows before hashing.
    m_shift = 64;
    m_more.clear();
}

std::size_t MonitorEntryIndex::Home(const TreeNode* node) const
{
    const auto key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node));
    return static_cast<std::size_t>(((key >> 4) * kFibonacci) >> m_shift);
}

std::size_t MonitorEntryIndex::Find(const TreeNode* node) const
{
    if (m_slots.empty() || node == nullptr)
        return m_slots.size();
    const std::size_t mask = m_slots.size() - 1;
    // The loop ends because Add keeps at least half of the slots empty. An empty slot proves
    // absence, since Erase closes the gaps in a run.
    for (std::size_t at = Home(node);; at = (at + 1) & mask) {
        if (m_slots[at].node == node)
            return at;
        if (m_slots[at].node == nullptr)
            return m_slots.size();
    }
}

uint32_t MonitorEntryIndex::First(const TreeNode* node) const
{
    const std::size_t at = Find(node);
    return at < m_slots.size() ? m_slots[at].first : kNone;
}

void MonitorEntryIndex::Grow()
{
    std::vector<Slot> old = std::move(m_slots);
    // The shift must change before the entries move, as Home depends on it. The first growth gives
    // 8 slots, the next 16.
    m_shift = old.empty() ? kFirstShift : m_shift - 1;
    m_slots.assign(std::size_t{1} << (64 - m_shift), Slot{});
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.node == nullptr)
            continue;
        std::size_t at = Home(slot.node);
        while (m_slots[at].node != nullptr)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

void MonitorEntryIndex::Add(const TreeNode* node, uint32_t position)
{
    if (node == nullptr)
        return;
    if (Find(node) < m_slots.size()) {
        // Positions arrive in ascending order, so the slot already holds the smallest. m_count
        // counts distinct nodes and stays as it is.
        m_more[node].push_back(position);
        return;
    }
    // With 8 slots the fourth node still fits (8 > 8 fails), while the fifth doubles the table (10
    // > 8).
    if (2 * (m_count + 1) > m_slots.size())
        Grow();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = Home(node);
    while (m_slots[at].node != nullptr)
        at = (at + 1) & mask;
    m_slots[at] = {node, position};
    ++m_count;
}

void MonitorEntryIndex::Erase(std::size_t slot)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = slot;
    for (std::size_t at = (hole + 1) & mask; m_slots[at].node != nullptr; at = (at + 1) & mask) {
        // An entry whose home lies cyclically after the hole, up to its own slot, stays.
        const std::size_t home = Home(m_slots[at].node);
        // With 8 slots, a hole at 6 and an entry at 1, homes 7, 0 and 1 stay. An entry with home 6
        // moves into the hole, or its probe would stop there.
        const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
        if (stays)
            continue;
        m_slots[hole] = m_slots[at];
        hole = at;
    }
    m_slots[hole] = Slot{};
    --m_count;
}

std::vector<uint32_t> MonitorEntryIndex::TakeAll(const TreeNode* node)
{
    std::vector<uint32_t> positions;
    const std::size_t at = Find(node);
    if (at == m_slots.size())
        return positions;
    positions.push_back(m_slots[at].first);
    Erase(at);
    if (const auto more = m_more.find(node); more != m_more.end()) {
        positions.insert(positions.end(), more->second.begin(), more->second.end());
        m_more.erase(more);
    }
    return positions;
}

uint32_t MonitorEntryIndex::TakeFirst(const TreeNode* node)
{
    const std::size_t at = Find(node);
    if (at == m_slots.size())
        return kNone;
    const uint32_t first = m_slots[at].first;
    const auto more = m_more.find(node);
    if (more == m_more.end()) {
        Erase(at);
        return first;
    }
    // The slot stays and takes the next position: from 2, 5, 9 the call returns 2 and leaves 5 in
    // the slot and 9 in the side map.
    m_slots[at].first = more->second.front();
    more->second.erase(more->second.begin());
    // Side lists are dropped once empty, so front() above has an element to read.
    if (more->second.empty())
        m_more.erase(more);
    return first;
}

} // namespace Halcyne

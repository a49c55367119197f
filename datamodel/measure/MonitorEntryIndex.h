// MonitorEntryIndex: where a monitor's items sit in its list, by object. Most objects are
// watched once, so the first position of each sits in an open-addressing table keyed by the
// node's address (one probe, no allocation per item: a tree monitor may watch a million atoms
// and asks about each of them at every recalculation); the later positions of an object watched
// more than once wait in a side map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Halcyne {

class TreeNode;

class MonitorEntryIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    void Clear();
    // Positions are added in ascending order.
    void Add(const TreeNode* node, uint32_t position);
    bool Contains(const TreeNode* node) const { return First(node) != kNone; }
    uint32_t First(const TreeNode* node) const;
    // Every position of the node, ascending; the node is no longer indexed.
    std::vector<uint32_t> TakeAll(const TreeNode* node);
    // The node's first position, no longer indexed; kNone when it has none.
    uint32_t TakeFirst(const TreeNode* node);

private:
    struct Slot {
        const TreeNode* node = nullptr;
        uint32_t first = 0;
    };

    std::size_t Home(const TreeNode* node) const;
    std::size_t Find(const TreeNode* node) const; // the slot, or the table's size
    void Erase(std::size_t slot);
    void Grow();

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
    int m_shift = 64;
    std::unordered_map<const TreeNode*, std::vector<uint32_t>> m_more; // ascending
};

} // namespace Halcyne

// OidMap: identifier to identifier for one property stream (the identifiers written while
// storing, file identifier to the new object's identifier while loading). The identifiers of a
// stream mostly run in sequence from somewhere: those within reach of the first one live in an
// array indexed from it, the rest (scattered, or far from the others) in a hash map, so that a
// look-up is one array access and memory stays bounded by the entries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Halcyne {

class OidMap {
public:
    void Set(uint32_t key, uint32_t value)
    {
        if (!m_started) {
            m_started = true;
            m_base = key & ~(kPage - 1);
        }
        if (InArray(key) || Grow(key)) {
            uint64_t& slot = m_array[key - m_base];
            if (slot == 0)
                ++m_count;
            slot = uint64_t{value} + 1;
            return;
        }
        if (m_far.insert_or_assign(key, value).second)
            ++m_count;
    }
    bool Contains(uint32_t key) const
    {
        if (InArray(key))
            return m_array[key - m_base] != 0;
        return !m_far.empty() && m_far.count(key) != 0;
    }
    // The value, or 0 when the key has none.
    uint32_t Find(uint32_t key) const
    {
        if (InArray(key)) {
            const uint64_t slot = m_array[key - m_base];
            return slot != 0 ? static_cast<uint32_t>(slot - 1) : 0;
        }
        if (m_far.empty())
            return 0;
        const auto it = m_far.find(key);
        return it != m_far.end() ? it->second : 0;
    }

private:
    static constexpr uint32_t kPage = 1024;
    // Keys up to twice the entries (plus this many) past the start go to the array.
    static constexpr std::size_t kMargin = 4096;

    bool InArray(uint32_t key) const { return key >= m_base && key - m_base < m_array.size(); }
    bool Grow(uint32_t key)
    {
        if (key < m_base)
            return false;
        const std::size_t offset = key - m_base;
        const std::size_t limit = 2 * (m_count + 1) + kMargin;
        if (offset >= limit)
            return false;
        const std::size_t size = std::min(std::max({offset + 1, m_array.size() * 2, std::size_t{kPage}}), limit);
        m_array.resize(size, 0);
        // Keys of the map that the array covers now move into it.
        for (auto it = m_far.begin(); it != m_far.end();) {
            if (InArray(it->first)) {
                m_array[it->first - m_base] = uint64_t{it->second} + 1;
                it = m_far.erase(it);
            } else {
                ++it;
            }
        }
        return true;
    }

    bool m_started = false;
    uint32_t m_base = 0;
    std::vector<uint64_t> m_array; // value + 1; 0 for none
    std::unordered_map<uint32_t, uint32_t> m_far;
    std::size_t m_count = 0;
};

} // namespace Halcyne

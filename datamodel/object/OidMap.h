// OidMap: identifier to identifier for one property stream (the identifiers written while
// storing, file identifier to the new object's identifier while loading). The identifiers of a
// stream mostly run in sequence, in one or a few runs far apart (a document's root is made long
// before the atoms of its latest load): they live in pages of consecutive keys found through a
// directory, so that a look-up is two array accesses wherever the runs lie; keys too scattered
// to fill pages go to a hash map, so that memory stays bounded by the entries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Halcyne {

class OidMap {
public:
    void Set(uint32_t key, uint32_t value)
    {
        uint32_t* slot = Slot(key);
        if (slot == nullptr)
            slot = MakeSlot(key);
        if (slot != nullptr && value != kNoSlotValue) {
            if (*slot == 0) {
                // A key the map sent away before its page existed moves into the page.
                if (m_far.empty() || m_far.erase(key) == 0)
                    ++m_count;
            }
            *slot = value + 1;
            return;
        }
        if (slot != nullptr && *slot != 0) {
            *slot = 0;
            --m_count;
        }
        if (m_far.insert_or_assign(key, value).second)
            ++m_count;
    }
    bool Contains(uint32_t key) const
    {
        if (const uint32_t* slot = Slot(key); slot != nullptr && *slot != 0)
            return true;
        return !m_far.empty() && m_far.count(key) != 0;
    }
    // The value, or 0 when the key has none.
    uint32_t Find(uint32_t key) const
    {
        if (const uint32_t* slot = Slot(key); slot != nullptr && *slot != 0)
            return *slot - 1;
        if (m_far.empty())
            return 0;
        const auto it = m_far.find(key);
        return it != m_far.end() ? it->second : 0;
    }

private:
    static constexpr unsigned kPageBits = 10;
    static constexpr uint32_t kPageKeys = uint32_t{1} << kPageBits;
    // A value whose slot form (value + 1) would read as empty.
    static constexpr uint32_t kNoSlotValue = UINT32_MAX;
    // Pages beyond these many need 64 entries each on average.
    static constexpr std::size_t kFreePages = 8;
    // The pages a directory may have to span reach at most this many more than 1024 for each page
    // it holds (512 kB of directory: runs up to 64 million identifiers apart); it is made up to
    // twice that.
    static constexpr std::size_t kDirectorySlack = std::size_t{1} << 16;
    static constexpr std::size_t kDirectoryPages = std::size_t{1} << (32 - kPageBits);

    uint32_t* Slot(uint32_t key) const
    {
        const std::size_t page = (key >> kPageBits) - std::size_t{m_firstPage};
        if ((key >> kPageBits) < m_firstPage || page >= m_directory.size())
            return nullptr;
        uint32_t* bytes = m_directory[page];
        return bytes != nullptr ? bytes + (key & (kPageKeys - 1)) : nullptr;
    }
    uint32_t* MakeSlot(uint32_t key)
    {
        if (m_pages.size() >= kFreePages + m_count / 64)
            return nullptr;
        const uint32_t page = key >> kPageBits;
        if (m_directory.empty()) {
            m_firstPage = page;
            m_directory.assign(1, nullptr);
        } else if (page < m_firstPage || page - m_firstPage >= m_directory.size()) {
            const std::size_t oldEnd = m_firstPage + m_directory.size();
            std::size_t first = std::min<std::size_t>(page, m_firstPage);
            std::size_t end = std::max<std::size_t>(std::size_t{page} + 1, oldEnd);
            if (end - first > kDirectorySlack + kPageKeys * (m_pages.size() + 1))
                return nullptr;
            // At least doubled, so that keys reaching out page by page copy it only a few times.
            const std::size_t span = std::max(end - first, 2 * m_directory.size());
            if (page >= oldEnd)
                end = std::min(kDirectoryPages, first + span);
            else
                first = end - std::min(end, span);
            std::vector<uint32_t*> directory(end - first, nullptr);
            std::copy(m_directory.begin(), m_directory.end(), directory.begin() + (m_firstPage - first));
            m_directory = std::move(directory);
            m_firstPage = static_cast<uint32_t>(first);
        }
        m_pages.push_back(std::make_unique<uint32_t[]>(kPageKeys));
        m_directory[page - m_firstPage] = m_pages.back().get();
        return m_pages.back().get() + (key & (kPageKeys - 1));
    }

    uint32_t m_firstPage = 0;
    std::vector<uint32_t*> m_directory;            // by page from m_firstPage; null for none
    std::vector<std::unique_ptr<uint32_t[]>> m_pages; // value + 1 by key; 0 for none
    std::unordered_map<uint32_t, uint32_t> m_far;
    std::size_t m_count = 0;
};

} // namespace Halcyne

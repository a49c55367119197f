// OidSideTable: a value that few objects carry at a time (a copy's source while it is being
// deepened, a caller's scratch word), kept beside the objects by identifier instead of in every
// object. Identifiers come in sequence, so a look-up is two array accesses; a page goes when its
// last value is set back to T(), except that one emptied page is kept for the next page needed
// (a copy sets and clears one value at a time, page after page).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Halcyne {

template <typename T>
class OidSideTable {
public:
    // The value of the identifier; T() when none is set.
    T Find(uint32_t oid) const
    {
        const std::size_t p = oid >> kPageBits;
        if (p >= m_pages.size() || !m_pages[p])
            return T();
        return m_pages[p]->slots[oid & kPageMask];
    }

    // Sets the identifier's value; T() removes it.
    void Set(uint32_t oid, T value)
    {
        const std::size_t p = oid >> kPageBits;
        if (value == T()) {
            if (p >= m_pages.size() || !m_pages[p])
                return;
            Page& page = *m_pages[p];
            T& slot = page.slots[oid & kPageMask];
            if (slot == T())
                return;
            slot = T();
            if (--page.live == 0)
                m_spare = std::move(m_pages[p]);
            return;
        }
        if (p >= m_pages.size())
            m_pages.resize(p + 1);
        if (!m_pages[p])
            m_pages[p] = m_spare ? std::move(m_spare) : std::make_unique<Page>();
        Page& page = *m_pages[p];
        T& slot = page.slots[oid & kPageMask];
        if (slot == T())
            ++page.live;
        slot = value;
    }

private:
    static constexpr unsigned kPageBits = 10;
    static constexpr uint32_t kPageMask = (1u << kPageBits) - 1;
    struct Page {
        std::array<T, std::size_t{1} << kPageBits> slots{};
        uint32_t live = 0;
    };
    std::vector<std::unique_ptr<Page>> m_pages;
    std::unique_ptr<Page> m_spare; // emptied: every slot T()
};

} // namespace Halcyne

// OidSlots: a value per object identifier in pages of slots, for the bookkeeping of one copy or
// one load. Identifiers are handed out in sequence, so the objects of a tree fill few pages: a
// look-up is one array access and nothing is allocated per object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Halcyne {

template <typename T>
class OidSlots {
public:
    // The value for the identifier; T() when none was set.
    T Find(uint32_t oid) const
    {
        const std::size_t p = oid >> kPageBits;
        if (p >= m_pages.size() || !m_pages[p])
            return T();
        return (*m_pages[p])[oid & kPageMask];
    }
    // The slot of the identifier, made on first use with T().
    T& Slot(uint32_t oid)
    {
        const std::size_t p = oid >> kPageBits;
        if (p >= m_pages.size())
            m_pages.resize(p + 1);
        if (!m_pages[p])
            m_pages[p] = std::make_unique<Page>();
        return (*m_pages[p])[oid & kPageMask];
    }
    // Sets the identifier's value back to T() where a slot exists.
    void Reset(uint32_t oid)
    {
        const std::size_t p = oid >> kPageBits;
        if (p < m_pages.size() && m_pages[p])
            (*m_pages[p])[oid & kPageMask] = T();
    }
    void Clear() { m_pages.clear(); }

private:
    static constexpr unsigned kPageBits = 10;
    static constexpr uint32_t kPageMask = (1u << kPageBits) - 1;
    using Page = std::array<T, std::size_t{1} << kPageBits>;
    std::vector<std::unique_ptr<Page>> m_pages;
};

} // namespace Halcyne

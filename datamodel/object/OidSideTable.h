// OidSideTable: a value that few objects carry at a time (a copy's source while it is being
// deepened, a caller's scratch word), kept beside the objects by identifier instead of in every
// object. Identifiers come in sequence, so a look-up is two array accesses; a page goes when its
// last value is set back to T(), except that one emptied page is kept for the next page needed
// (a copy sets and clears one value at a time, page after page).
//
// A page holds its values as a sorted list while they are few (a protein's charged atoms, one
// in ten, each with its own properties) and as a full array once a quarter of its identifiers
// have one: a thin spread costs its values, not a page of empty slots.
#pragma once

#include <algorithm>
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
        const Page& page = *m_pages[p];
        const auto offset = static_cast<uint16_t>(oid & kPageMask);
        if (page.full)
            return (*page.full)[offset];
        const std::size_t i = page.Position(offset);
        return i < page.offsets.size() && page.offsets[i] == offset ? page.values[i] : T();
    }

    // Sets the identifier's value; T() removes it.
    void Set(uint32_t oid, T value)
    {
        const std::size_t p = oid >> kPageBits;
        const auto offset = static_cast<uint16_t>(oid & kPageMask);
        if (value == T()) {
            if (p >= m_pages.size() || !m_pages[p])
                return;
            Page& page = *m_pages[p];
            if (!page.Clear(offset))
                return;
            if (--page.live == 0)
                m_spare = std::move(m_pages[p]);
            return;
        }
        if (p >= m_pages.size())
            m_pages.resize(p + 1);
        if (!m_pages[p])
            m_pages[p] = m_spare ? std::move(m_spare) : std::make_unique<Page>();
        Page& page = *m_pages[p];
        if (page.Put(offset, value))
            ++page.live;
    }

private:
    static constexpr unsigned kPageBits = 10;
    static constexpr uint32_t kPageMask = (1u << kPageBits) - 1;
    static constexpr std::size_t kPageSlots = std::size_t{1} << kPageBits;
    // Values a page lists before it takes the full array.
    static constexpr std::size_t kListedAtMost = kPageSlots / 4;

    struct Page {
        // Listed: offsets in increasing order, each value beside its offset.
        std::vector<uint16_t> offsets;
        std::vector<T> values;
        std::unique_ptr<std::array<T, kPageSlots>> full; // every slot, once many are set
        uint32_t live = 0;

        std::size_t Position(uint16_t offset) const
        {
            // Values mostly come in identifier order: the end first.
            if (offsets.empty() || offsets.back() < offset)
                return offsets.size();
            return static_cast<std::size_t>(std::lower_bound(offsets.begin(), offsets.end(), offset) -
                                            offsets.begin());
        }
        // True when the slot was empty.
        bool Put(uint16_t offset, T value)
        {
            if (full) {
                T& slot = (*full)[offset];
                const bool added = slot == T();
                slot = value;
                return added;
            }
            const std::size_t i = Position(offset);
            if (i < offsets.size() && offsets[i] == offset) {
                values[i] = value;
                return false;
            }
            if (offsets.size() >= kListedAtMost) {
                full = std::make_unique<std::array<T, kPageSlots>>();
                for (std::size_t k = 0; k < offsets.size(); ++k)
                    (*full)[offsets[k]] = values[k];
                (*full)[offset] = value;
                std::vector<uint16_t>().swap(offsets);
                std::vector<T>().swap(values);
                return true;
            }
            offsets.insert(offsets.begin() + static_cast<std::ptrdiff_t>(i), offset);
            values.insert(values.begin() + static_cast<std::ptrdiff_t>(i), value);
            return true;
        }
        // True when the slot held a value.
        bool Clear(uint16_t offset)
        {
            if (full) {
                T& slot = (*full)[offset];
                if (slot == T())
                    return false;
                slot = T();
                return true;
            }
            const std::size_t i = Position(offset);
            if (i >= offsets.size() || offsets[i] != offset)
                return false;
            offsets.erase(offsets.begin() + static_cast<std::ptrdiff_t>(i));
            values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    };
    std::vector<std::unique_ptr<Page>> m_pages;
    std::unique_ptr<Page> m_spare; // emptied: no value set
};

} // namespace Halcyne

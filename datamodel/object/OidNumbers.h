// OidNumbers: a number for each of many objects, found by the object's identifier. The objects
// of one structure are made together, so their identifiers lie close: one array over their
// range holds the numbers (four bytes an identifier, half what the objects' scratch words take
// once they are set on a million atoms), and identifiers outside it go to a map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Halcyne {

class OidNumbers {
public:
    static constexpr int kNone = -1;

    OidNumbers() = default;
    // An array over low to high when that range is at most about four identifiers for each of
    // the count objects expected; otherwise every number goes to the map.
    OidNumbers(uint32_t low, uint32_t high, std::size_t count)
    {
        if (low <= high && std::size_t{high} - low < 4 * count + 4096) {
            m_low = low;
            m_dense.assign(std::size_t{high} - low + 1, kNone);
        }
    }

    void Set(uint32_t oid, int number)
    {
        if (const std::size_t at = Offset(oid); at < m_dense.size())
            m_dense[at] = number;
        else
            m_other[oid] = number;
    }

    // The number last set for the identifier, or kNone.
    int Find(uint32_t oid) const
    {
        if (const std::size_t at = Offset(oid); at < m_dense.size())
            return m_dense[at];
        if (m_other.empty())
            return kNone;
        const auto found = m_other.find(oid);
        return found != m_other.end() ? found->second : kNone;
    }

private:
    // Past the array for identifiers below low as well.
    std::size_t Offset(uint32_t oid) const { return oid >= m_low ? std::size_t{oid} - m_low : m_dense.size(); }

    uint32_t m_low = 0;
    std::vector<int> m_dense;
    std::unordered_map<uint32_t, int> m_other;
};

} // namespace Halcyne

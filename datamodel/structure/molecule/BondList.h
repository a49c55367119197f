// BondList: the bonds of a bondable object in the order they were added. The first four live in
// the object itself (most atoms have four bonds or fewer), more move to one heap block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Halcyne {

class Bond;

class BondList {
public:
    BondList() = default;
    // A copied object starts without bonds: lists are copied only on purpose (Assign).
    BondList(const BondList&) = delete;
    BondList& operator=(const BondList&) = delete;
    ~BondList()
    {
        if (OnHeap())
            delete[] m_heap;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Bond** data() { return OnHeap() ? m_heap : m_inline; }
    Bond* const* data() const { return OnHeap() ? m_heap : m_inline; }
    Bond** begin() { return data(); }
    Bond** end() { return data() + m_size; }
    Bond* const* begin() const { return data(); }
    Bond* const* end() const { return data() + m_size; }
    Bond* operator[](std::size_t i) const { return data()[i]; }
    Bond* back() const { return data()[m_size - 1]; }

    void push_back(Bond* bond)
    {
        if (m_size == (uint32_t{1} << m_capacityShift))
            Grow();
        data()[m_size++] = bond;
    }
    void pop_back() { --m_size; }
    // The other list's bonds, in its order.
    void Assign(const BondList& other)
    {
        clear();
        for (Bond* bond : other)
            push_back(bond);
    }
    template <class Predicate>
    void EraseIf(Predicate drop)
    {
        erase(std::remove_if(begin(), end(), drop), end());
    }
    void clear() { m_size = 0; }
    Bond** erase(Bond** at) { return erase(at, at + 1); }
    Bond** erase(Bond** first, Bond** last)
    {
        Bond** kept = std::move(last, end(), first);
        m_size = static_cast<uint32_t>(kept - data());
        return first;
    }

private:
    static constexpr uint32_t kInlineCount = 4;
    static constexpr uint8_t kInlineShift = 2;
    bool OnHeap() const { return m_capacityShift > kInlineShift; }
    void Grow()
    {
        const std::size_t capacity = std::size_t{2} << m_capacityShift;
        Bond** heap = new Bond*[capacity];
        std::copy(begin(), end(), heap);
        if (OnHeap())
            delete[] m_heap;
        m_heap = heap;
        ++m_capacityShift;
    }

    union {
        Bond* m_inline[kInlineCount] = {};
        Bond** m_heap;
    };
    uint32_t m_size = 0;
    // The room is 1 << m_capacityShift bonds: one byte, so that the owner's next fields fill
    // the rest of the word.
    uint8_t m_capacityShift = kInlineShift;
};

} // namespace Halcyne

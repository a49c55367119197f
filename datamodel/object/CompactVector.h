// CompactVector: a vector held by one pointer. Its count and room sit in front of the elements
// in the same block, so that an object whose list is usually empty (a leaf's children, the
// registrations of most nodes) pays one word for it. Only what the tree nodes' lists use, with
// std::vector's meaning; clear also gives the block back.
#pragma once

#include "datamodel/object/NodePool.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace Halcyne {

template <class T>
class CompactVector {
public:
    CompactVector() = default;
    CompactVector(const CompactVector&) = delete;
    CompactVector& operator=(const CompactVector&) = delete;
    ~CompactVector() { clear(); }

    std::size_t size() const { return m_head != nullptr ? m_head->size : 0; }
    std::size_t capacity() const { return m_head != nullptr ? m_head->capacity : 0; }
    bool empty() const { return size() == 0; }

    T* begin() { return Elements(); }
    T* end() { return Elements() + size(); }
    const T* begin() const { return Elements(); }
    const T* end() const { return Elements() + size(); }
    T& operator[](std::size_t i) { return Elements()[i]; }
    const T& operator[](std::size_t i) const { return Elements()[i]; }

    void reserve(std::size_t room)
    {
        if (room <= capacity())
            return;
        Header* head = static_cast<Header*>(NodePool::Allocate(BlockBytes(room)));
        head->size = static_cast<uint32_t>(size());
        head->capacity = static_cast<uint32_t>(room);
        T* to = reinterpret_cast<T*>(head + 1);
        for (std::size_t i = 0; i < size(); ++i) {
            ::new (static_cast<void*>(to + i)) T(std::move(Elements()[i]));
            Elements()[i].~T();
        }
        Release();
        m_head = head;
    }

    T& back() { return end()[-1]; }
    const T& back() const { return end()[-1]; }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (size() == capacity())
            Grow(size() + 1);
        T* added = ::new (static_cast<void*>(Elements() + m_head->size)) T(std::forward<Args>(args)...);
        ++m_head->size;
        return *added;
    }

    void pop_back()
    {
        end()[-1].~T();
        --m_head->size;
    }

    // Inserts before the position, keeping the order of the others; answers the new element.
    T* insert(T* at, T&& value)
    {
        const std::size_t index = static_cast<std::size_t>(at - begin());
        emplace_back(std::move(value));
        T* first = begin();
        for (std::size_t i = size() - 1; i > index; --i)
            std::swap(first[i], first[i - 1]);
        return first + index;
    }

    // Removes the elements, keeping the order of the others; answers the element after them.
    T* erase(T* first, T* last)
    {
        if (first == last)
            return first;
        T* to = first;
        for (T* from = last; from != end(); ++from, ++to)
            *to = std::move(*from);
        const std::size_t kept = static_cast<std::size_t>(to - begin());
        while (size() > kept)
            pop_back();
        return first;
    }
    T* erase(T* at) { return erase(at, at + 1); }

    // Value-initialised elements added, or the last ones removed.
    void resize(std::size_t count)
    {
        while (size() > count)
            pop_back();
        if (count > capacity())
            reserve(count);
        while (size() < count)
            emplace_back();
    }

    void clear()
    {
        if (m_head == nullptr)
            return;
        for (T& element : *this)
            element.~T();
        Release();
        m_head = nullptr;
    }

private:
    struct Header {
        uint32_t size;
        uint32_t capacity;
    };
    static_assert(sizeof(Header) % alignof(T) == 0, "the elements follow the header unpadded");

    // By half: a residue's nine atoms take room for twelve, an atom's third registration room
    // for three, not four.
    void Grow(std::size_t needed)
    {
        const std::size_t room = capacity() + (capacity() + 1) / 2;
        reserve(room < needed ? needed : room);
    }

    T* Elements() const { return m_head != nullptr ? reinterpret_cast<T*>(m_head + 1) : nullptr; }

    // Blocks come from the node pool, as the nodes that hold them do.
    static std::size_t BlockBytes(std::size_t room) { return sizeof(Header) + room * sizeof(T); }
    void Release()
    {
        if (m_head != nullptr)
            NodePool::Release(m_head, BlockBytes(m_head->capacity));
    }

    Header* m_head = nullptr;
};

} // namespace Halcyne

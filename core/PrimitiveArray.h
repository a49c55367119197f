// PrimitiveArray: a growable array of a trivially copyable primitive that grows with realloc.
// A large block is its own mapping, which realloc moves by remapping its pages: the array never
// holds the old and the new block at once, as a vector does while it copies (at a million atoms
// the lines alone are a hundred megabytes).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace Halcyne {

template <typename T>
class PrimitiveArray {
    static_assert(std::is_trivially_copyable_v<T>, "the array moves its elements as bytes");

public:
    PrimitiveArray() = default;
    PrimitiveArray(const PrimitiveArray&) = delete;
    PrimitiveArray& operator=(const PrimitiveArray&) = delete;
    ~PrimitiveArray() { std::free(m_data); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_capacity; }

    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

    void push_back(const T& p)
    {
        if (m_size == m_capacity) {
            // p may be an element of this array: keep a copy across the move.
            const T copy = p;
            Grow(m_size + 1);
            m_data[m_size++] = copy;
            return;
        }
        m_data[m_size++] = p;
    }

    // Appends n elements; first may point into this array.
    void append(const T* first, std::size_t n)
    {
        if (n == 0)
            return;
        if (m_size + n > m_capacity) {
            const bool inside = first >= m_data && first < m_data + m_size;
            const std::size_t offset = inside ? static_cast<std::size_t>(first - m_data) : 0;
            Grow(m_size + n);
            if (inside)
                first = m_data + offset;
        }
        std::memmove(static_cast<void*>(m_data + m_size), first, n * sizeof(T));
        m_size += n;
    }

    void reserve(std::size_t n)
    {
        if (n > m_capacity)
            Reallocate(n);
    }

    // Keeps the block, as a vector keeps its capacity.
    void clear() { m_size = 0; }

    void shrink_to_fit()
    {
        if (m_size == m_capacity)
            return;
        if (m_size == 0) {
            std::free(m_data);
            m_data = nullptr;
            m_capacity = 0;
            return;
        }
        Reallocate(m_size);
    }

private:
    void Grow(std::size_t needed)
    {
        std::size_t capacity = m_capacity < 16 ? 16 : 2 * m_capacity;
        if (capacity < needed)
            capacity = needed;
        Reallocate(capacity);
    }

    void Reallocate(std::size_t capacity)
    {
        void* data = std::realloc(static_cast<void*>(m_data), capacity * sizeof(T));
        if (data == nullptr)
            throw std::bad_alloc();
        m_data = static_cast<T*>(data);
        m_capacity = capacity;
    }

    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace Halcyne

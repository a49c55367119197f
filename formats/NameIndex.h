// NameIndex: names to values for a reader's per-record tables (atom names of one fragment).
// Open addressing over one text arena, so that filling and clearing it allocates nothing once it
// has grown; Clear is constant time (a generation stamp), so many small records after a large
// one cost no more than their own names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Halcyne {

template <class T>
class NameIndex {
public:
    void Clear()
    {
        m_names.clear();
        m_count = 0;
        if (++m_generation == 0) {
            // After a wrap no stale stamp may read as current.
            for (Slot& slot : m_slots)
                slot.generation = 0;
            m_generation = 1;
        }
    }

    // The value of the name, null when it has none.
    T* Find(std::string_view name)
    {
        if (m_slots.empty())
            return nullptr;
        const uint64_t hash = Hash(name);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.generation != m_generation)
                return nullptr;
            if (slot.hash == hash && NameOf(slot) == name)
                return &slot.value;
        }
    }

    // Gives the name the value, replacing the value it had.
    void Set(std::string_view name, const T& value)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            Grow();
        const uint64_t hash = Hash(name);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.generation != m_generation) {
                slot.generation = m_generation;
                slot.hash = hash;
                slot.offset = m_names.size();
                slot.length = name.size();
                slot.value = value;
                m_names.append(name);
                ++m_count;
                return;
            }
            if (slot.hash == hash && NameOf(slot) == name) {
                slot.value = value;
                return;
            }
        }
    }

private:
    struct Slot {
        uint64_t hash = 0;
        std::size_t offset = 0;
        std::size_t length = 0;
        uint32_t generation = 0;
        T value{};
    };

    static uint64_t Hash(std::string_view name)
    {
        uint64_t h = 14695981039346656037ull;
        for (const char c : name)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h ^ (h >> 29);
    }

    std::string_view NameOf(const Slot& slot) const
    {
        return std::string_view(m_names).substr(slot.offset, slot.length);
    }

    void Grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.generation != m_generation)
                continue;
            std::size_t i = static_cast<std::size_t>(slot.hash) & mask;
            while (m_slots[i].generation == m_generation)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::string m_names;
    std::size_t m_count = 0;
    uint32_t m_generation = 1;
};

} // namespace Halcyne

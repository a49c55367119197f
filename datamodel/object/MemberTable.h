// The storage of a SetCollection: members with a 32-bit value each (the member's OID), kept in
// insertion order and found through an open-addressing index that grows with the table.
// Removed members leave a hole until the next insertion compacts the order, so that positions
// handed out by a walk stay valid while members are removed.
//
// A named group of a protein holds most of its atoms: members and values sit in two arrays
// (12 bytes a member, not 16 with the padding of a pair), grown by half, and the index is
// filled up to three quarters at any size instead of a power of two kept below half. An empty
// table is one null word: most named groups of a file of many small models stay empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Halcyne {

class Object;

class MemberTable {
public:
    struct Entry {
        const Object* key;
        uint32_t value;
    };

    MemberTable() = default;
    MemberTable(MemberTable&&) noexcept = default;
    MemberTable& operator=(MemberTable&&) noexcept = default;

    std::size_t Size() const { return m_data != nullptr ? m_data->count : 0; }
    bool Empty() const { return Size() == 0; }

    // False when the key is already present (its value is left alone).
    bool Insert(const Object* key, uint32_t value);
    bool Erase(const Object* key);
    bool Contains(const Object* key) const { return FindEntry(key) != kNpos; }
    // The stored value, or null when absent.
    uint32_t* Find(const Object* key);
    // The member stored at that address, or null; for an object whose most derived part is
    // already gone (its address is that of its tree-node part).
    const Object* FindAddress(const void* address) const;
    void Clear();
    // Makes room for n members without growing again.
    void Reserve(std::size_t n);
    // Appends a key that is neither present nor appended before, with its value; the table
    // finds it only once Reindex has run, which indexes all such keys in one pass instead of a
    // look-up each.
    void AppendUnindexed(const Object* key, uint32_t value)
    {
        if (m_data == nullptr)
            m_data = std::make_unique<Data>();
        m_data->keys.push_back(key);
        m_data->values.push_back(value);
        ++m_data->count;
    }
    void Reindex();

    // Walk in insertion order. A position is the index of an entry plus 1; 0 ends the walk.
    std::size_t First() const { return NextFrom(0); }
    // The live member at or after the position, which then moves past it; false (and position
    // 0) at the end.
    bool Next(std::size_t& position, Entry& entry) const;

    // Calls f on every member's entry in insertion order; f may remove members, not add them.
    template <typename F>
    void ForEach(F&& f) const
    {
        Entry entry{};
        for (std::size_t p = First(); p != 0;) {
            if (Next(p, entry))
                f(entry);
        }
    }
    // As ForEach, calling ahead(key) first on the member that many entries further on, so
    // that a walk through members' own memory can ask for it before it is reached.
    template <std::size_t Distance, typename A, typename F>
    void ForEachAhead(A&& ahead, F&& f) const
    {
        if (m_data == nullptr)
            return;
        const std::vector<const Object*>& keys = m_data->keys;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i + Distance < keys.size() && keys[i + Distance] != nullptr)
                ahead(keys[i + Distance]);
            if (keys[i] != nullptr)
                f(Entry{keys[i], m_data->values[i]});
        }
    }
    // Calls f(key, value) with the stored value to change, in insertion order; f adds and
    // removes nothing.
    template <typename F>
    void ForEachValue(F&& f)
    {
        if (m_data == nullptr)
            return;
        for (std::size_t i = 0; i < m_data->keys.size(); ++i) {
            if (m_data->keys[i] != nullptr)
                f(m_data->keys[i], m_data->values[i]);
        }
    }

private:
    static constexpr std::size_t kNpos = static_cast<std::size_t>(-1);
    static constexpr uint32_t kEmptySlot = 0;
    static constexpr uint32_t kRemovedSlot = 0xFFFFFFFFu;

    std::size_t NextFrom(std::size_t entryIndex) const;
    std::size_t FindEntry(const void* address) const;
    std::size_t SlotOf(const Object* key) const;
    std::size_t HomeSlot(const void* key) const;
    std::size_t NextSlot(std::size_t i) const { return i + 1 == m_data->slots.size() ? 0 : i + 1; }
    // Room for that many entries, with an index that holds them at three quarters at most.
    void Grow(std::size_t entries);
    void Rebuild(std::size_t slots);
    void Compact();

    struct Data {
        std::vector<const Object*> keys; // null marks a removed member
        std::vector<uint32_t> values;
        std::vector<uint32_t> slots; // entry index + 1, or kEmptySlot / kRemovedSlot
        std::size_t count = 0;
        std::size_t usedSlots = 0; // live and removed slots together
    };
    // Null while the table is empty.
    std::unique_ptr<Data> m_data;
};

} // namespace Halcyne

// LogicalIdentifierList: a tree root's table of logical identifiers (LIDs), which name objects
// persistently across saving, loading, checkpoints and undo, where object identifiers change.
#pragma once

#include <cstdint>
#include <vector>

namespace Halcyne {

class LogicalIdentifierList {
public:
    LogicalIdentifierList() = default;
    // An empty table whose counter goes on from nextLid, with room for that many entries.
    LogicalIdentifierList(uint32_t nextLid, std::size_t entries) : m_next(nextLid) { Reserve(entries); }

    // Takes a new LID for the object; 0 for object identifier 0.
    uint32_t AddObjectLid(uint32_t oid);
    // Records the LID for the object when it is free (the counter then moves past it), keeps it
    // when the object holds it already, and answers a new LID when another object holds it.
    uint32_t AddObjectLidCopy(uint32_t lid, uint32_t oid);
    // The object identifier recorded for the LID, or 0.
    uint32_t GetLogicalObject(uint32_t lid) const;
    // Forgets the LID only when it is recorded for that object.
    void RemoveObjectLid(uint32_t lid, uint32_t oid);
    // Forgets every entry; the counter and the room stay.
    void Clear();
    // Room for that many entries without growing.
    void Reserve(std::size_t entries);
    // Whether LIDs handed out in sequence from now on would go to the hash table before the
    // entries catch up with the counter (everything held before was removed).
    bool WouldScatter() const;
    // That many entries are about to be added (0 when they are in): the LIDs they take count as
    // sequential from the first, so the dense part grows to them at once instead of the hash
    // table taking the first ones until the entries catch up with the counter.
    void ExpectEntries(std::size_t entries) { m_expected = entries == 0 ? 0 : m_size + entries; }

    uint32_t GetNextLid() const { return m_next; }
    std::size_t GetSize() const { return m_size; }

private:
    // LIDs are handed out in sequence, so most of them index a plain array (the dense part,
    // object identifier by LID, 0 for none) that is walked in order when a tree is copied. LIDs
    // far past the count of entries (read from a file, or after the counter wrapped) go to the
    // hash table instead, so that scattered LIDs cannot make the array large.
    bool InDense(uint32_t lid) const { return lid < m_dense.size(); }
    // Widens the dense part to cover the LID when that keeps it at most twice the entries
    // (plus a start margin); entries of the hash table it then covers move into it.
    bool GrowDense(uint32_t lid);
    void HashInsert(uint32_t lid, uint32_t oid);
    uint32_t HashFind(uint32_t lid) const;
    bool HashRemove(uint32_t lid, uint32_t oid);

    // One slot of the open-addressing table; LID 0 marks an empty slot (0 is never recorded).
    struct Slot {
        uint32_t lid = 0;
        uint32_t oid = 0;
    };

    // The next LID; after 4294967295 the counter goes on at 1, so 0 is never handed out.
    uint32_t TakeLid();
    std::size_t Home(uint32_t lid) const;
    // The slot holding the LID, or the empty slot where it would go.
    std::size_t Probe(uint32_t lid) const;
    void Insert(uint32_t lid, uint32_t oid);
    void HashReserve(std::size_t entries);
    void Rehash(std::size_t capacity);

    // The hash table: linear probing, capacity a power of two, at most three quarters full; removal shifts the
    // following entries back, so there are no tombstones. Sequential LIDs spread by a
    // multiplicative hash.
    std::vector<uint32_t> m_dense;
    std::vector<Slot> m_slots;
    std::size_t m_hashSize = 0;
    std::size_t m_size = 0; // both parts
    std::size_t m_expected = 0; // entries expected once a coming subtree is in, else 0
    unsigned m_shift = 32;
    uint32_t m_next = 1;
};

} // namespace Halcyne

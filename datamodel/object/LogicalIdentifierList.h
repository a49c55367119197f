// LogicalIdentifierList: a tree root's table of logical identifiers (LIDs), which name objects
// persistently across saving, loading, checkpoints and undo, where object identifiers change.
#pragma once

#include <cstdint>
#include <map>

namespace Halcyne {

class LogicalIdentifierList {
public:
    LogicalIdentifierList() = default;

    // Takes a new LID for the object; 0 for object identifier 0.
    uint32_t AddObjectLid(uint32_t oid);
    // Records the LID for the object when it is free (the counter then moves past it), keeps it
    // when the object holds it already, and answers a new LID when another object holds it.
    uint32_t AddObjectLidCopy(uint32_t lid, uint32_t oid);
    // The object identifier recorded for the LID, or 0.
    uint32_t GetLogicalObject(uint32_t lid) const;
    // Forgets the LID only when it is recorded for that object.
    void RemoveObjectLid(uint32_t lid, uint32_t oid);
    void Clear() { m_entries.clear(); }

    uint32_t GetNextLid() const { return m_next; }
    std::size_t GetSize() const { return m_entries.size(); }

private:
    // The next LID; after 4294967295 the counter goes on at 1, so 0 is never handed out.
    uint32_t TakeLid();

    std::map<uint32_t, uint32_t> m_entries;
    uint32_t m_next = 1;
};

} // namespace Halcyne

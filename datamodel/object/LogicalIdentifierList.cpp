// LogicalIdentifierList.
#include "datamodel/object/LogicalIdentifierList.h"

namespace Halcyne {

uint32_t LogicalIdentifierList::TakeLid()
{
    const uint32_t lid = m_next;
    m_next = m_next == 0xFFFFFFFFu ? 1 : m_next + 1;
    return lid;
}

uint32_t LogicalIdentifierList::AddObjectLid(uint32_t oid)
{
    if (oid == 0)
        return 0;
    // Once the counter has wrapped, skip LIDs that are still held.
    uint32_t lid = TakeLid();
    while (m_entries.count(lid) != 0)
        lid = TakeLid();
    m_entries[lid] = oid;
    return lid;
}

uint32_t LogicalIdentifierList::AddObjectLidCopy(uint32_t lid, uint32_t oid)
{
    if (lid == 0 || oid == 0)
        return lid;
    const auto found = m_entries.find(lid);
    if (found == m_entries.end()) {
        m_entries[lid] = oid;
        if (lid >= m_next)
            m_next = lid == 0xFFFFFFFFu ? 1 : lid + 1;
        return lid;
    }
    if (found->second == oid)
        return lid;
    return AddObjectLid(oid);
}

uint32_t LogicalIdentifierList::GetLogicalObject(uint32_t lid) const
{
    const auto found = m_entries.find(lid);
    return found != m_entries.end() ? found->second : 0;
}

void LogicalIdentifierList::RemoveObjectLid(uint32_t lid, uint32_t oid)
{
    const auto found = m_entries.find(lid);
    if (found != m_entries.end() && found->second == oid)
        m_entries.erase(found);
}

} // namespace Halcyne

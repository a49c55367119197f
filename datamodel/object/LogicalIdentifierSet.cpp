// LogicalIdentifierSet: collecting logical identifiers from collections and iterators, and
// finding their objects again under a tree root.
#include "datamodel/object/LogicalIdentifierSet.h"

#include "datamodel/object/BaseCollection.h"
#include "datamodel/object/CollectionIterator.h"
#include "datamodel/object/Enumerator.h"
#include "datamodel/object/Filter.h"
#include "datamodel/object/TreeRoot.h"

#include <memory>

namespace Halcyne {

// Gathers the nonzero logical identifiers of objects into one ordered set and resolves them
// against a tree root later. The constructors and the AddObjects overloads all end in AddObject,
// the one place that inserts. GetObjects and Enumerate ask the given root again for each LID and
// skip one it does not find.
LogicalIdentifierSet::LogicalIdentifierSet(const BaseCollection& objects)
{
    AddObjects(objects);
}

LogicalIdentifierSet::LogicalIdentifierSet(const Iterator& it)
{
    AddObjects(it);
}

LogicalIdentifierSet::LogicalIdentifierSet(Iterator& it)
{
    AddObjects(it);
}

void LogicalIdentifierSet::AddObject(const Object* o)
{
    if (o != nullptr && o->GetLID() != 0)
        m_lids.insert(o->GetLID());
}

void LogicalIdentifierSet::AddObjects(const BaseCollection& objects)
{
    CollectionIterator it(&objects);
    AddObjects(static_cast<Iterator&>(it));
}

void LogicalIdentifierSet::AddObjects(const Iterator& it)
{
    const std::unique_ptr<Iterator> copy = it.Copy();
    AddObjects(*copy);
}

void LogicalIdentifierSet::AddObjects(Iterator& it)
{
    while (Object* o = it.GetNext())
        AddObject(o);
}

bool LogicalIdentifierSet::CheckMember(unsigned long lid) const
{
    // The range is tested before the cast: with a 64-bit unsigned long, 0x100000001 would be cut
    // to 1 and could match the wrong LID.
    return lid != 0 && lid <= 0xFFFFFFFFul && m_lids.count(static_cast<uint32_t>(lid)) != 0;
}

void LogicalIdentifierSet::GetObjects(const TreeRoot& root, BaseCollection& out) const
{
    for (uint32_t lid : m_lids) {
        if (Object* o = root.GetLogicalObject(lid))
            out.Add(o);
    }
}

void LogicalIdentifierSet::GetObjects(const TreeRoot& root, const Filter& filter, BaseCollection& out) const
{
    for (uint32_t lid : m_lids) {
        Object* o = root.GetLogicalObject(lid);
        if (o != nullptr && filter(o))
            out.Add(o);
    }
}

void LogicalIdentifierSet::Enumerate(const TreeRoot& root, Enumerator& e) const
{
    if (!e.Initialize())
        return;
    int index = 0;
    for (uint32_t lid : m_lids) {
        if (Object* o = root.GetLogicalObject(lid))
            e.Enumerate(o, index);
        // LIDs without an object are counted too: with LIDs 3, 5 and 9 and nothing found for 5,
        // the visits get indices 0 and 2.
        ++index;
    }
    e.Finalize();
}

} // namespace Halcyne

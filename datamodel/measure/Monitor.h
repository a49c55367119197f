// Monitor: the root of every object that watches other objects of its tree (its items). It
// hangs a deletion callback on each item, deletes itself when an item goes (unless a kind says
// otherwise), stores its items as "Monitor Array" and follows tree copies onto the copies.
//
// Items are indexed by object: adding, finding and removing one is constant time and the order
// is kept (monitors and surfaces may watch every atom of a large model). Removed entries leave
// holes that are closed up before the next access by position.
#pragma once

#include "datamodel/measure/MonitorEntryIndex.h"
#include "datamodel/object/EventMaskLevel.h"
#include "datamodel/object/Geometric.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Halcyne {

class OrdCollection;
template <class C>
class PropertyList;

class Monitor : public EventMaskLevel<Monitor, Geometric3d> {
    HALCYNE_DECLARE_CLASS(Monitor)

public:
    // Under the parent (none for null), display style 1, no items.
    explicit Monitor(Object* parent);
    // As above, then every non-null object of the collection, in order, becomes an item.
    Monitor(Object* parent, const OrdCollection& items);
    ~Monitor() override;
    Monitor& operator=(const Monitor&) = delete;

    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void FinishLoading(unsigned schema) override;
    // The object graph of old documents: the object's form (no position), then the items as
    // the class library's object array. Loaded items are watched at once; a reference to
    // anything but an object, or to the monitor itself, is an empty slot.
    void Serialize(CArchive& ar) override;
    // "Objects": the invariant path of every non-null item, each followed by one blank.
    std::string GetPropertyAsString(const std::string& name) const override;

    // Null is ignored; an object already watched is appended again.
    virtual void AddMonitoredItem(Object* object);
    // The first entry equal to the object goes, with its deletion callback.
    virtual void RemoveMonitoredItem(Object* object);
    virtual int GetNumItemsMonitoring() const;
    // Null outside the list and for an empty slot.
    virtual Object* GetItem(int index) const;
    // Whether the object is an item (constant time).
    bool IsMonitoring(const TreeNode* node) const;

    bool CheckAnyObject(bool (*test)(const Object*)) const;
    bool CheckAllObjects(bool (*test)(const Object*)) const;

protected:
    Monitor();
    Monitor(const Monitor& other);

    // Appends the object when it is not an item yet (with the deletion callback), then hangs
    // the asked callback on it.
    virtual void RegisterTreeEvent(Object* object, unsigned classType, unsigned short mask, bool treeEvent,
                                   const char* attribute);
    virtual void UnregisterTreeEvent(Object* object, unsigned classType, unsigned short mask, bool treeEvent,
                                     const char* attribute);
    // Every event that reaches the monitor and does not delete it; nothing here.
    virtual void Update(Event& event);
    // Only inside a tree copy whose root lies above the monitor and every item.
    virtual bool ShallowCopyOK() const;
    virtual bool ShouldDeleteMonitor() const { return true; }
    // Hangs the callbacks a kind needs on one loaded or copied item (deletion only here).
    virtual void WatchItem(Object* item);

    static void EventUpdate(Event& event);

private:
    static const PropertyList<Monitor> kProperties;

    struct Entry {
        Object* object = nullptr;  // null: an empty slot
        uint32_t oid = 0;          // checked before use: an item may go while notification is off
        bool removed = false;      // a hole left by a removal, closed up by Compact
    };

    // The entry's object while it still exists and the entry is not a hole.
    static Object* LiveObject(const Entry& entry);
    // The entry's node while it exists, also while it is being destroyed.
    static TreeNode* ExistingNode(const Entry& entry);
    void AppendEntry(Object* object);
    // Removes the entry at the position (a hole until Compact).
    void RemoveEntryAt(uint32_t position);
    void RemoveAllEntriesOf(const TreeNode* node);
    void Compact() const;
    void ResizeLoaded(int count);
    void TakeLoaded(int index, Base* reference);
    void ResolveLoaded();
    // Deletes this monitor when its parent holds it; any other belongs to whoever made it.
    void DeleteSelf();

    mutable std::vector<Entry> m_entries;
    // Positions of the live entries of each object, ascending.
    mutable MonitorEntryIndex m_index;
    mutable uint32_t m_holes = 0;
    // Loaded references by identifier, resolved once the document is in place.
    std::vector<uint32_t> m_loadedIds;
    bool m_loadPending = false;
};

} // namespace Halcyne

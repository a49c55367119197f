// Monitor: item bookkeeping, deletion callbacks, copies and the "Monitor Array" property.
#include "datamodel/measure/Monitor.h"

#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/Event.h"
#include "datamodel/object/ObjectStore.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "platform/Archive.h"

#include <algorithm>

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(Monitor, Geometric3d)

const PropertyList<Monitor> Monitor::kProperties{NameMatch::IgnoreCase, {
    prop::Array(
        "Monitor Array",
        [](Monitor& m) {
            m.Compact();
            std::vector<Object*> objects;
            objects.reserve(m.m_entries.size());
            for (const Entry& entry : m.m_entries)
                objects.push_back(entry.object);
            return objects;
        },
        [](Object* object) { return PropertyStorageObject(object); },
        [](Monitor& m, PropertyArchive& archive) { m.TakeLoaded(archive.GetArrayIndex(), archive.GetObjectValue()); },
        [](Monitor& m, PropertyArchive& archive) { m.ResizeLoaded(archive.GetArraySize()); }),
}};

Monitor::Monitor()
{
    SetDisplayStyle(1);
}

Monitor::Monitor(Object* parent) : EventMaskLevel(parent)
{
    SetDisplayStyle(1);
}

Monitor::Monitor(Object* parent, const OrdCollection& items) : Monitor(parent)
{
    for (int i = 0; i < items.GetSize(); ++i)
        AddMonitoredItem(items.GetAt(i));
}

// The items stay with the source; DeepenShallowCopy re-points them at their copies.
Monitor::Monitor(const Monitor& other) : EventMaskLevel(other)
{
    other.Compact();
    m_entries = other.m_entries;
}

Monitor::~Monitor()
{
    for (const Entry& entry : m_entries) {
        if (TreeNode* node = ExistingNode(entry))
            node->UnregisterAllEvents(this);
    }
}

// Items

Object* Monitor::LiveObject(const Entry& entry)
{
    if (entry.object == nullptr || entry.removed || Object::GetObject(entry.oid) != entry.object)
        return nullptr;
    return entry.object;
}

TreeNode* Monitor::ExistingNode(const Entry& entry)
{
    // An item being destroyed (this monitor's parent, deleting its children) is no Object any
    // more but still holds this monitor's callbacks.
    if (entry.object == nullptr || entry.removed)
        return nullptr;
    Base* found = Base::GetObject(entry.oid);
    return found == static_cast<Base*>(static_cast<TreeNode*>(entry.object)) ? static_cast<TreeNode*>(entry.object)
                                                                             : nullptr;
}

void Monitor::AppendEntry(Object* object)
{
    const auto position = static_cast<uint32_t>(m_entries.size());
    m_entries.push_back({object, object != nullptr ? object->GetOID() : 0u, false});
    m_index.Add(object, position);
}

void Monitor::RemoveEntryAt(uint32_t position)
{
    m_entries[position].removed = true;
    ++m_holes;
}

void Monitor::RemoveAllEntriesOf(const TreeNode* node)
{
    for (const uint32_t position : m_index.TakeAll(node))
        RemoveEntryAt(position);
}

void Monitor::Compact() const
{
    if (m_holes == 0)
        return;
    std::erase_if(m_entries, [](const Entry& entry) { return entry.removed; });
    m_holes = 0;
    m_index.Clear();
    for (uint32_t i = 0; i < m_entries.size(); ++i)
        m_index.Add(m_entries[i].object, i);
}

void Monitor::AddMonitoredItem(Object* object)
{
    if (object == nullptr)
        return;
    AppendEntry(object);
    object->RegisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &Monitor::EventUpdate, false, this, nullptr);
}

void Monitor::RemoveMonitoredItem(Object* object)
{
    const uint32_t first = object != nullptr ? m_index.TakeFirst(object) : MonitorEntryIndex::kNone;
    if (first == MonitorEntryIndex::kNone)
        return;
    RemoveEntryAt(first);
    UnregisterTreeEvent(object, TreeNode::classType, TreeNode::NodeDeleted, false, nullptr);
}

int Monitor::GetNumItemsMonitoring() const
{
    return static_cast<int>(m_entries.size() - m_holes);
}

Object* Monitor::GetItem(int index) const
{
    Compact();
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return nullptr;
    return LiveObject(m_entries[static_cast<std::size_t>(index)]);
}

bool Monitor::IsMonitoring(const TreeNode* node) const
{
    return node != nullptr && m_index.Contains(node);
}

bool Monitor::CheckAnyObject(bool (*test)(const Object*)) const
{
    if (test == nullptr)
        return false;
    for (int i = 0; i < GetNumItemsMonitoring(); ++i) {
        if (test(GetItem(i)))
            return true;
    }
    return false;
}

bool Monitor::CheckAllObjects(bool (*test)(const Object*)) const
{
    if (test == nullptr)
        return true;
    for (int i = 0; i < GetNumItemsMonitoring(); ++i) {
        if (!test(GetItem(i)))
            return false;
    }
    return true;
}

void Monitor::RegisterTreeEvent(Object* object, unsigned type, unsigned short mask, bool treeEvent,
                                const char* attribute)
{
    if (object == nullptr)
        return;
    if (!IsMonitoring(object)) {
        AppendEntry(object);
        object->RegisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &Monitor::EventUpdate, false, this,
                              attribute);
    }
    object->RegisterEvent(type, mask, &Monitor::EventUpdate, treeEvent, this, attribute);
}

void Monitor::UnregisterTreeEvent(Object* object, unsigned type, unsigned short mask, bool treeEvent,
                                  const char* attribute)
{
    if (object != nullptr)
        object->UnregisterEvent(type, mask, &Monitor::EventUpdate, treeEvent, this, attribute);
}

void Monitor::WatchItem(Object* item)
{
    item->RegisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &Monitor::EventUpdate, false, this, nullptr);
}

void Monitor::Update(Event&) {}

void Monitor::DeleteSelf()
{
    // A damaged document can name a parent that does not hold the monitor (the reader then
    // owns it): only a monitor its parent holds is deleted here.
    if (GetParent() == nullptr)
        return;
    SetParent(nullptr);
    if (GetParent() != nullptr) // the parent did not hold it
        return;
    std::unique_ptr<Monitor> owned(this);
}

void Monitor::EventUpdate(Event& event)
{
    auto* monitor = static_cast<Monitor*>(event.GetData());
    if (event.CheckType(TreeNode::classType, TreeNode::NodeDeleted)) {
        // The node is being destroyed: only its TreeNode part is left to talk to.
        TreeNode* gone = event.GetTreeNode(true);
        // Every entry of the object goes: one added twice must not keep a dangling entry.
        if (gone != nullptr && monitor->IsMonitoring(gone)) {
            monitor->RemoveAllEntriesOf(gone);
            gone->UnregisterAllEvents(monitor);
        }
        // Asked after the removal: some kinds go only when too few items remain. An item below
        // the monitor is in the middle of its destruction, under the monitor: the monitor goes
        // with its own parent instead.
        if (monitor->ShouldDeleteMonitor()) {
            if (gone == nullptr || !gone->HasAncestor(monitor))
                monitor->DeleteSelf();
            return;
        }
    }
    monitor->Update(event);
}

// Copies

bool Monitor::ShallowCopyOK() const
{
    const TreeNode* root = GetCopyRoot();
    if (root == nullptr || !HasAncestor(root))
        return false;
    Compact();
    return std::all_of(m_entries.begin(), m_entries.end(),
                       [root](const Entry& entry) {
                           const Object* live = LiveObject(entry);
                           return live != nullptr && live->HasAncestor(root);
                       });
}

std::unique_ptr<Base> Monitor::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new Monitor(*this));
}

// Only items below the copy root are copied: an item outside it would drag its own tree into
// the copy (copying a monitor or a surface without its atoms).
void Monitor::DeepenShallowCopy()
{
    Geometric3d::DeepenShallowCopy();
    const std::vector<Entry> sources = std::move(m_entries);
    m_entries.clear();
    m_index.Clear();
    m_holes = 0;
    const TreeNode* root = GetCopyRoot();
    for (const Entry& source : sources) {
        const Object* live = LiveObject(source);
        // The copy root itself is in the copy too (the parent of a tree monitor is an item).
        if (live == nullptr || root == nullptr ||
            (static_cast<const TreeNode*>(live) != root && !live->HasAncestor(root)))
            continue;
        auto* copy = dynamic_cast<Object*>(live->Copy());
        if (copy == nullptr)
            continue;
        AppendEntry(copy);
        WatchItem(copy);
    }
}

// Persistence

void Monitor::ResizeLoaded(int count)
{
    m_loadedIds.assign(static_cast<std::size_t>(std::max(count, 0)), 0u);
    m_loadPending = true;
}

void Monitor::TakeLoaded(int index, Base* reference)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_loadedIds.size())
        return;
    // Only objects count; anything else (or this monitor itself) stays an empty slot.
    auto* object = dynamic_cast<Object*>(reference);
    if (object != nullptr && object != this)
        m_loadedIds[static_cast<std::size_t>(index)] = object->GetOID();
}

void Monitor::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Geometric3d::GetSetObjectProperties(archive); });
    if (archive.GetMethodType() == PropertyArchive::EndObject && archive.IsLoading() && m_loadPending)
        archive.FinishObject(this);
}

// Items are resolved once the whole document is in place: a reference that named nothing, or
// an object the load did not keep, is an empty slot.
void Monitor::ResolveLoaded()
{
    for (const Entry& entry : m_entries) {
        if (Object* live = LiveObject(entry))
            live->UnregisterAllEvents(this);
    }
    m_entries.clear();
    m_index.Clear();
    m_holes = 0;
    for (const uint32_t id : m_loadedIds) {
        Object* object = id != 0 ? Object::GetObject(id) : nullptr;
        if (object == this)
            object = nullptr;
        AppendEntry(object);
    }
    m_loadedIds.clear();
    m_loadPending = false;
    for (const Entry& entry : m_entries) {
        if (entry.object != nullptr && m_index.First(entry.object) == static_cast<uint32_t>(&entry - m_entries.data()))
            WatchItem(entry.object);
    }
}

void Monitor::Serialize(CArchive& ar)
{
    // Object's form, not Geometric3d's: the position is recalculated, never stored here.
    Object::Serialize(ar);
    if (ar.IsStoring()) {
        Compact();
        ar.WriteCount(static_cast<uint32_t>(m_entries.size()));
        for (const Entry& entry : m_entries)
            ar.WriteObject(LiveObject(entry));
        return;
    }
    const uint32_t count = ar.ReadCount();
    ar.RequireBytes(uint64_t(count) * 2); // a reference takes two bytes at least
    std::vector<uint32_t> ids(count, 0u);
    for (uint32_t& id : ids) {
        auto* object = dynamic_cast<Object*>(ar.ReadObject(nullptr));
        if (object != nullptr && object != this)
            id = object->GetOID();
    }
    // An item the graph makes outside the tree goes with the archive; its deletion reaches
    // this monitor like any other.
    m_loadedIds = std::move(ids);
    ResolveLoaded();
}

void Monitor::FinishLoading(unsigned schema)
{
    Geometric3d::FinishLoading(schema);
    if (m_loadPending)
        ResolveLoaded();
}

// Properties

namespace {

// "Objects" is read only as text; setting it makes a user property of that name.
const ShownPropertyList<Monitor> kMonitorShown{
    {.name = "Objects",
     .text =
         [](const Monitor& m) {
             std::string text;
             for (int i = 0; i < m.GetNumItemsMonitoring(); ++i) {
                 if (const Object* item = m.GetItem(i))
                     text += item->GetInvariant() + " ";
             }
             return text;
         },
     .setInBase = true,
     .describedInBase = true},
};

} // namespace

std::string Monitor::GetPropertyAsString(const std::string& name) const
{
    return kMonitorShown.Text(*this, name, [&] { return Geometric3d::GetPropertyAsString(name); });
}

} // namespace Halcyne

// TreeNode: a node of a document's object tree. A node owns its children, carries the flags the
// viewer shows and edits (selected, visible, clipped), a deactivation count, hint bits, a
// modified mark and a logical identifier, and raises change events that reach the callbacks
// registered on it and on its ancestors.
//
// Events: every class level with event codes of its own keeps an 8-bit mask of the codes that
// callbacks within reach want to hear, overrides SetEventMask, UnsetEventMask and ClearEventMask
// for its class type (passing other types to its base), hides IsEventMaskSet with a test of its
// own mask (and its bases' masks for their types) and raises its events with its own DoNotify,
// which calls DoNotifyFor with that test; EventMaskLevel supplies all of these. Bit 1 of the
// tree-node mask (the "any" registration) lets every event through.
#pragma once

#include "datamodel/object/Base.h"
#include "datamodel/object/CompactVector.h"
#include "datamodel/object/Event.h"
#include "datamodel/object/NodePool.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace Halcyne {

class Object;
class PropertyArchive;
class TreeRoot;

using LogicalIdentifier = uint32_t;

class TreeNode : public Base {
    HALCYNE_DECLARE_CLASS(TreeNode)

public:
    // Event codes of the tree-node class level.
    enum EventCode : unsigned short {
        AnyEvent = 1,          // never raised: registering for it hears every event within reach
        NodeCreated = 2,       // constructed with a parent
        NodeDeleted = 4,
        ParentChanged = 8,
        ChildrenChanged = 16,  // insertion or removal
        SelectionChanged = 32,
        VisibilityChanged = 64, // visibility changed, or the clipped flag was set
        ActivityChanged = 128,
    };

    // Deletes the subtree, last child first, then raises NodeDeleted and leaves the parent.
    ~TreeNode() override;

    // Nodes of every class live in the node pool.
    static void* operator new(std::size_t size) { return NodePool::Allocate(size); }
    static void operator delete(void* memory, std::size_t size) noexcept { NodePool::Release(memory, size); }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* memory, std::size_t, std::align_val_t align) noexcept
    {
        ::operator delete(memory, align);
    }
    TreeNode& operator=(const TreeNode&) = delete;

    // Structure. SetParent hands the node to the new parent, which owns it from then on;
    // SetParent(nullptr) hands it back to the caller. A parent that is the node itself or lies
    // below it is refused.
    void SetParent(TreeNode* node);
    void SetParentAt(TreeNode* node, int index);
    // Hands every child to node's end in their order, as SetParent on each in turn would (the
    // same events, and moved after each), in time linear in their number. A child that node
    // refuses ends the move; it and those after it stay here in their order.
    void MoveChildrenTo(TreeNode* node, const std::function<void(TreeNode*)>& moved = {});
    TreeNode* GetParent() const { return m_parent; }
    TreeNode* GetRoot() const;
    TreeNode* GetChild(int index) const;
    int GetNumChildren() const { return static_cast<int>(m_children.size()); }
    // Room for that many children in all, for a maker that knows how many it adds.
    void ReserveChildren(int count)
    {
        if (count > 0)
            m_children.reserve(static_cast<std::size_t>(count));
    }
    int GetNumChildren(unsigned type) const;
    int GetNumChildren(const unsigned* types, int count) const;
    int GetNumDescendents() const;
    int GetNumDescendents(unsigned type) const;
    int GetNumDescendents(const unsigned* types, int count) const;
    int GetNumAncestors() const;
    int GetNumAncestors(unsigned type) const;
    int GetNumAncestors(const unsigned* types, int count) const;
    // The node's position among this node's children, or -1.
    int FindChildIndex(const TreeNode* node) const;
    // This node's position among its parent's children, or -1 without a parent.
    int GetIndex() const;
    TreeNode* FindCommonAncestor(const TreeNode* node) const;
    // Deletes the nodes with their subtrees, as deleting each in turn would, in time linear in
    // their number: every node leaves its parent first, each parent's children closing up once,
    // then the nodes are destroyed, last first. A node that an earlier destruction took along
    // (an atom's bond, a monitor of a deleted atom) is not destroyed again. Nulls and repeats
    // are passed over.
    static void RemoveNodes(const std::vector<TreeNode*>& nodes);
    // A mark for code that gathers nodes before handing them to RemoveNodes (one gathering at a
    // time): a bit on the node instead of a set of the nodes taken. Whatever the gathering marks
    // and does not remove, it unmarks.
    void SetGathered(bool gathered)
    {
        m_removal = static_cast<uint8_t>(gathered ? m_removal | kRemovalGathered : m_removal & ~kRemovalGathered);
    }
    bool IsGathered() const { return (m_removal & kRemovalGathered) != 0; }

    virtual bool IsValidParent(TreeNode* node) const;
    virtual bool HasChild(unsigned type) const;
    virtual bool HasChild(const TreeNode* node) const;
    virtual bool HasDescendent(unsigned type) const;
    virtual bool HasDescendent(const TreeNode* node) const;
    virtual bool HasAncestor(unsigned type) const;
    virtual bool HasAncestor(const TreeNode* node) const;

    // Registrations. A node registration hears events raised by this node; a tree registration
    // also those raised below it. An equal registration is kept once.
    virtual void RegisterEvent(unsigned classType, unsigned short eventType, EventCallback callback, bool treeEvent,
                               void* data, const char* attribute);
    virtual void UnregisterEvent(unsigned classType, unsigned short eventType, EventCallback callback,
                                 bool treeEvent, void* data, const char* attribute);
    // Removes the registrations carrying that data (all of them, here and below, for null).
    virtual void UnregisterAllEvents(const void* data);
    virtual void UnregisterAllEvents();
    int GetNumRegistrations() const { return static_cast<int>(m_events.size()); }
    // Asks for the node's registrations, whose block lies apart from the node. Reads the node,
    // so a walk asks for the node's own lines a few steps earlier.
    void PrefetchRegistrations() const { __builtin_prefetch(m_events.begin()); }

    // Flags and their changes.
    virtual void SetModified();
    virtual void ClearModified();
    virtual void Activate();
    virtual void Deactivate();
    virtual void Select(bool recursive);
    virtual void UnSelect(bool recursive);
    virtual void SelectIfChildrenSelected();
    virtual void SetVisible(bool recursive);
    virtual void SetInvisible(bool recursive);
    virtual void SetClipped(bool clipped);
    // Hooks run for the objects on an archive's finish list, with the archive's object schema.
    virtual void FinishLoading(unsigned schema);
    virtual void FinishStoring(unsigned schema);
    virtual bool IsVisible() const;
    virtual void SetVisibility(bool visible);
    virtual void SetSelect(bool recursive);
    // Logical-identifier bookkeeping of a tree root; nothing here.
    virtual void NodeInserted(TreeNode* node, bool recursive);
    virtual void NodeRemoved(TreeNode* node, bool recursive);

    // The flag, and only while the node is active.
    bool IsSelected() const;
    bool IsModified() const { return m_modified; }
    bool IsClipped() const { return m_clipped; }
    // The node's count and every ancestor's is 0 or less.
    bool IsActive() const;
    bool IsObjectActive() const { return m_deactivation <= 0; }
    int GetDeactivationCount() const { return m_deactivation; }

    void SetHint(uint8_t bits) { m_hints = static_cast<uint8_t>(m_hints | bits); }
    void ClearHint(uint8_t bits) { m_hints = static_cast<uint8_t>(m_hints & ~bits); }
    // The node and every ancestor each have one of the bits set.
    bool CheckHint(uint8_t bits) const;
    uint8_t GetHints() const { return m_hints; }

    LogicalIdentifier GetLID() const { return m_lid; }
    void SetLID(LogicalIdentifier lid) { m_lid = lid; }

    // Raises an event of the tree-node class level on this node.
    void DoNotify(unsigned classType, unsigned short eventType, const char* attribute, void* data);

    // The event mask of the tree-node class level.
    void SetEventMask(unsigned type, unsigned short bits) override;
    void UnsetEventMask(unsigned type, unsigned short bits) override;
    void ClearEventMask() override;
    uint8_t GetEventMask() const { return m_eventMask; }

    // Process-wide: with notification off no callback is reached; modified marks still are.
    static void SetEventNotify(bool notify);
    static bool GetEventNotify();

    // Lets go of the children array that writing the object graph made for this node.
    void ForgetStoredChildren() noexcept;

    // Paths. The positions among siblings from this node up (the top's child last; reversed:
    // top first), and the invariant "/i/j/k/" from the top down, found again by FindInvariant
    // in a tree of the same shape ("/" is the node itself; null where the path leads nowhere).
    int GetTreePosition(std::vector<int>& positions, bool reverse) const;
    std::string GetInvariant() const;
    TreeNode* FindInvariant(const std::string& path) const;
    // Asks for what FindInvariant(path) and a first look at the node found will read, one
    // stage at a time for a path whose turn comes later: stage 2 asks for the parent, stage 1
    // (once the parent is in) for the parent's slot of the node, stage 0 (once that is in) for
    // the node. Reads only what earlier stages asked for, holds nothing between calls.
    void PrefetchInvariant(const std::string& path, int stage) const;

    // Copies. TreeCopy answers a deep copy of this node and its subtree as a new tree, owned by
    // the caller; classes whose references would leave the subtree refuse to be copied.
    TreeNode* TreeCopy() const;
    // The node from which the running TreeCopy started; null outside one. Classes whose
    // references may leave the copied subtree ask it.
    static const TreeNode* GetCopyRoot() { return m_pCopyRoot; }
    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    // Asks for FinishTreeCopy on the node once the running TreeCopy has copied everything.
    static void FinishAfterTreeCopy(TreeNode* node);
    // Asks for the node, a copy made by the running TreeCopy that a further copy would leave
    // out, to be removed with its subtree once that TreeCopy has finished every copy.
    static void DropAfterTreeCopy(TreeNode* node);
    // Runs when the TreeCopy that made this node ends, with every copy of it in place.
    virtual void FinishTreeCopy() {}
    // Asks for RemapTreeCopyReferences on the node once the running TreeCopy has finished.
    static void RemapAfterTreeCopy(TreeNode* node);
    // Runs after every FinishTreeCopy of the TreeCopy that made this node, while the copies
    // of the copied objects can be found (Base::FindCopy): names of copied objects held as
    // identifiers become their copies'.
    virtual void RemapTreeCopyReferences() {}

    TreeNode* AsTreeNode() override { return this; }
    // A parent link that the parent's children do not back is dropped.
    void ForgetUnbackedLinks() override;
    // The node as a document root, or null (dynamic_cast<TreeRoot*> without its walk).
    virtual TreeRoot* AsTreeRoot() { return nullptr; }
    // The node as an Object, or null: what IsA(Object::classType) answers, in one call
    // instead of one per class level.
    virtual Object* AsObject() { return nullptr; }

    // Persistence: "Selected", "Visible", "Clip", "Inactive", "Parent", "Children", "Hints" and
    // "Logical Id" through the property archive; parent, children and three flags in the class
    // library's object graph of old documents.
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void Serialize(CArchive& ar) override;

    // Deepest tree a property stream may build; a deeper one is refused as damaged.
    static constexpr int kMaxLoadedTreeDepth = 1000;

protected:
    TreeNode();
    // A node under the parent, taking the parent's selected flag; raises NodeCreated.
    explicit TreeNode(TreeNode* parent);
    // The node this one was copy-constructed from, until the copy is deepened.
    const TreeNode* GetCopySource() const;
    // Copies the flags, count, hints and logical identifier; the copy starts outside any tree,
    // without children or registrations.
    TreeNode(const TreeNode& other);
    // Room for that many registrations in all, for a node that knows how many it will have
    // (a loaded atom, one for each bond it lists), so that they are not moved one by one.
    void ReserveRegistrations(std::size_t count);

    // Inserts the child at the index (clamped to the children) and takes ownership of it.
    void AddChild(std::unique_ptr<TreeNode> child, int index);
    // Takes the child out and hands it back; null when it is not a child of this node.
    std::unique_ptr<TreeNode> RemoveChild(TreeNode* child);

    // The tree-node level of the event rule: marks modified, then delivers when notification is
    // on and either the any bit is set or levelMaskSet (the raising level's mask test) holds.
    void DoNotifyFor(bool levelMaskSet, unsigned classType, unsigned short eventType, const char* attribute,
                     void* data);
    bool IsEventMaskSet(unsigned type, unsigned short bits) const;
    // Delivers the event to the matching registrations of this node, then of each ancestor.
    void ProcessEvent(TreeNode* raiser, unsigned classType, unsigned short eventType, const char* attribute,
                      bool any, void* data);
    void PropagateSetEventMask(unsigned classType, unsigned short eventType, bool treeEvent);
    void PropagateUnsetEventMask(unsigned classType, unsigned short eventType, bool treeEvent);
    void PropagateClearEventMask();
    // Gives this node and its subtree the mask bits of the tree registrations above it.
    void SetMaskFromParents();
    // The bits that the tree registrations above the node hold for a class level. A node made
    // under its parent is inserted while only its bases are made, so a level of its own class
    // asks for them as it is made (EventMaskLevel).
    unsigned short AncestorTreeBits(unsigned type) const
    {
        // The usual case: a new leaf met no such registration.
        return m_levelBitsAbove ? CollectAncestorTreeBits(type) : 0;
    }

    // Loading from a property stream (no events, no insertion bookkeeping). The parent link is
    // kept only for a node no parent holds yet and only when it closes no loop; a child is
    // taken only when the archive made it and no one holds it yet, and only into an empty slot
    // below the size that LoadChildrenSize set. The archive removes empty slots and clears
    // links that no parent backs when the outermost read ends.
    void LoadParentLink(PropertyArchive& archive, TreeNode* parent);
    void LoadChildrenSize(PropertyArchive& archive, int count);
    void LoadChild(PropertyArchive& archive, int index, TreeNode* child);

private:
    friend class PropertyArchive;
    static const PropertyList<TreeNode> kProperties;

    bool IsHeldByParent() const;
    // Records the node this copy was made from (null: none), beside the node: only copies
    // still to be deepened have one.
    void SetCopySource(const TreeNode* source);
    // The node as an owner, taken out of its parent (or from the caller without one); null when
    // the parent does not hold it.
    std::unique_ptr<TreeNode> TakeOwnership();
    // Making child a child of parent would close a loop, or hang it below a chain deeper than
    // any loaded tree may be.
    static bool IsBadLoadedLink(const TreeNode* parent, const TreeNode* child);
    void RenumberChildren(std::size_t from);
    void AnnounceActivity();
    void DeliverHere(TreeNode* raiser, unsigned classType, unsigned short eventType, const char* attribute,
                     bool any, void* data);
    bool HasRegistration(unsigned classType, unsigned short eventType, bool treeEvent) const;
    unsigned short CollectAncestorTreeBits(unsigned type) const;
    // After a load: drops empty slots and renumbers.
    void CompactLoadedChildren();

    // A registration as the node keeps it: what an Event record of it holds, less what follows
    // from the node (a node registration names this node; a tree registration none) and less
    // what a registration never carries (class instance, extra data). 16 bytes, so that an
    // atom's registrations for its bonds and its groups take one small block: the class type,
    // event type, callback and rare attribute text (few distinct ones) are held together by
    // their number in a process-wide table.
    struct Registration {
        Registration() = default;
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        ~Registration();
        unsigned ClassType() const;
        unsigned short EventType() const;
        EventCallback Callback() const;
        // The attribute text, or null.
        const std::string* Attribute() const;

        void* Data() const
        {
            void* d = nullptr;
            std::memcpy(&d, data, sizeof d);
            return d;
        }
        void SetData(void* d) { std::memcpy(data, &d, sizeof d); }

        // The word in bytes and the marks in the kind's spare bits: twelve bytes a registration,
        // not sixteen (an atom holds one for each of its bonds and for each group it is in).
        unsigned char data[sizeof(void*)] = {};
        uint32_t kind : 29 = 0; // number of the class type, event type, callback and attribute
        uint32_t treeEvent : 1 = 0;
        uint32_t processed : 1 = 0; // moves keep the mark
        uint32_t counted : 1 = 0;   // holds a kind with an attribute, given back with it
    };
    bool Matches(const Registration& r, unsigned classType, unsigned short eventType, EventCallback callback,
                 bool treeEvent, void* data, const char* attribute) const;

    // Asks for the node's class and links (parent, children, place), which most nodes'
    // alignment puts across two cache lines.
    static void PrefetchLinks(const TreeNode* node)
    {
        __builtin_prefetch(node);
        __builtin_prefetch(&node->m_index);
    }

    // Small fields first and last, so that none leaves a hole: the identifier fills the tail of
    // Base, the flags leave the tail for the next class level's fields.
    LogicalIdentifier m_lid = 0;
    TreeNode* m_parent = nullptr;
    CompactVector<std::unique_ptr<TreeNode>> m_children;
    CompactVector<Registration> m_events; // one word: most nodes have none
    int32_t m_deactivation = 0;
    int m_index = -1; // position in the parent's children, kept current by every change
    uint8_t m_eventMask = 0;
    bool m_selected = false;
    // One byte for these: a byte more here would move the fields that derived classes keep in
    // this class's tail.
    bool m_modified : 1 = false;
    uint8_t m_removal : 3 = 0; // RemovalBits
    // A new leaf met a tree registration above it for a class level other than this one's
    // (AncestorTreeBits).
    bool m_levelBitsAbove : 1 = false;
    bool m_visible = true;
    bool m_clipped = false;
    uint8_t m_hints = 0xFF;

    static bool m_notify;
    static const TreeNode* m_pCopyRoot;
    // The nodes a running RemoveNodes still has to destroy (innermost run first). A node waiting
    // in one has kRemovalPending set and, being out of any parent, its place in the batch in
    // m_index.
    struct RemovalBatch;
    static RemovalBatch* m_removalBatch;
    enum RemovalBits : uint8_t {
        kRemovalPending = 1,
        kRemovalParentSeen = 2, // a parent RemoveNodes has to close up
        kRemovalGathered = 4,
    };
    // Clears the node's place in the batch that waits to destroy it.
    void LeaveRemovalBatch() noexcept;
};

} // namespace Halcyne

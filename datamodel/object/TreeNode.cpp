// Tree nodes: structure, flags, change events and the loading primitives.
#include "datamodel/object/TreeNode.h"

#include "core/Prefetch.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/TreeWalk.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(TreeNode, Base)

bool TreeNode::m_notify = true;

namespace {

// True when node is candidate or lies below it.
bool IsAtOrBelow(const TreeNode* node, const TreeNode* candidate)
{
    for (const TreeNode* n = node; n != nullptr; n = n->GetParent()) {
        if (n == candidate)
            return true;
    }
    return false;
}

bool IsAnyOf(const TreeNode* node, const unsigned* types, int count)
{
    for (int i = 0; i < count; ++i) {
        if (node->IsA(types[i]))
            return true;
    }
    return false;
}

// Asks for the first lines of a node about to be destroyed, a few nodes ahead: tearing down a
// large tree otherwise waits on memory at every node.
void PrefetchDoomedNode(const TreeNode* node)
{
    PrefetchLines<4, PrefetchFor::Write>(node);
}

// Calls act on each child of the node. The count is read again after every call, as an act may
// change the children.
template <typename Act>
void ForEachChild(const TreeNode& node, Act&& act)
{
    for (int i = 0; i < node.GetNumChildren(); ++i) {
        if (TreeNode* child = node.GetChild(i))
            act(child);
    }
}

// The kinds of registration by number: class type, event type, callback and attribute text
// together. Kinds without an attribute are the program's own (a few dozen); they stay. A kind
// with an attribute goes with the last registration that holds it, so that texts do not
// pile up. Number 0 is the kind of an empty registration.
class RegistrationKinds {
public:
    struct Kind {
        EventCallback callback = nullptr;
        std::unique_ptr<std::string> attribute; // null: none
        unsigned classType = 0;
        uint32_t holders = 0; // registrations holding a kind with an attribute
        unsigned short eventType = 0;
    };

    // The kind's number; one more holder for a kind with an attribute.
    uint32_t Hold(unsigned classType, unsigned short eventType, EventCallback callback, const char* attribute)
    {
        if (attribute == nullptr && callback == m_last.callback && classType == m_last.classType &&
            eventType == m_last.eventType && m_lastNumber != 0)
            return m_lastNumber;
        const Key key{classType, eventType, attribute != nullptr, callback,
                      attribute != nullptr ? std::string_view(attribute) : std::string_view()};
        if (const auto found = m_numbers.find(key); found != m_numbers.end()) {
            if (attribute != nullptr)
                ++m_kinds[found->second].holders;
            else
                Remember(key, found->second);
            return found->second;
        }
        uint32_t number = 0;
        if (!m_free.empty()) {
            number = m_free.back();
            m_free.pop_back();
        } else {
            if (m_kinds.size() > 0xFFFFFFFEu)
                throw std::length_error("too many distinct event registrations");
            number = static_cast<uint32_t>(m_kinds.size());
            m_kinds.emplace_back();
        }
        Kind& kind = m_kinds[number];
        kind.callback = callback;
        kind.classType = classType;
        kind.eventType = eventType;
        Key stored = key;
        if (attribute != nullptr) {
            kind.attribute = std::make_unique<std::string>(attribute);
            kind.holders = 1;
            stored.attribute = *kind.attribute;
        }
        m_numbers.emplace(stored, number);
        if (attribute == nullptr)
            Remember(key, number);
        return number;
    }
    // One holder less of a kind with an attribute.
    void Release(uint32_t number)
    {
        Kind& kind = m_kinds[number];
        if (kind.attribute == nullptr || --kind.holders != 0)
            return;
        m_numbers.erase(Key{kind.classType, kind.eventType, true, kind.callback, *kind.attribute});
        kind = Kind();
        m_free.push_back(number);
    }
    const Kind& At(uint32_t number) const { return m_kinds[number]; }

private:
    struct Key {
        unsigned classType;
        unsigned short eventType;
        bool hasAttribute;
        EventCallback callback;
        std::string_view attribute;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            std::size_t h = std::hash<std::string_view>()(k.attribute);
            h = h * 31 + reinterpret_cast<std::size_t>(k.callback);
            h = h * 31 + k.classType;
            return h * 31 + k.eventType + (k.hasAttribute ? 7 : 0);
        }
    };
    void Remember(const Key& key, uint32_t number)
    {
        m_last = key;
        m_lastNumber = number;
    }

    std::vector<Kind> m_kinds = std::vector<Kind>(1);
    std::vector<uint32_t> m_free;
    std::unordered_map<Key, uint32_t, KeyHash> m_numbers;
    Key m_last{};
    uint32_t m_lastNumber = 0;
};

// Never destroyed: nodes may still be destroyed while the program exits.
RegistrationKinds& SharedKinds()
{
    static auto* kinds = new RegistrationKinds;
    return *kinds;
}

} // namespace

TreeNode::Registration::Registration(Registration&& other) noexcept
    : kind(other.kind), treeEvent(other.treeEvent), processed(other.processed), counted(other.counted)
{
    std::memcpy(data, other.data, sizeof data);
    other.counted = false;
}

TreeNode::Registration& TreeNode::Registration::operator=(Registration&& other) noexcept
{
    if (this != &other) {
        if (counted)
            SharedKinds().Release(kind);
        std::memcpy(data, other.data, sizeof data);
        kind = other.kind;
        treeEvent = other.treeEvent;
        processed = other.processed;
        counted = other.counted;
        other.counted = false;
    }
    return *this;
}

TreeNode::Registration::~Registration()
{
    if (counted) // most have no attribute: no trip to the shared table
        SharedKinds().Release(kind);
}

unsigned TreeNode::Registration::ClassType() const
{
    return SharedKinds().At(kind).classType;
}

unsigned short TreeNode::Registration::EventType() const
{
    return SharedKinds().At(kind).eventType;
}

EventCallback TreeNode::Registration::Callback() const
{
    return SharedKinds().At(kind).callback;
}

const std::string* TreeNode::Registration::Attribute() const
{
    return SharedKinds().At(kind).attribute.get();
}

TreeNode::TreeNode() = default;

TreeNode::TreeNode(TreeNode* parent)
{
    if (parent != nullptr) {
        m_selected = parent->m_selected;
        // SetParent's checks cannot fail for a node without children whose own class is not
        // made yet (the base class takes any parent): it goes straight to the parent's end.
        parent->AddChild(std::unique_ptr<TreeNode>(this), parent->GetNumChildren());
        DoNotify(classType, ParentChanged, nullptr, nullptr);
    }
    DoNotify(classType, NodeCreated, nullptr, nullptr);
}

TreeNode::TreeNode(const TreeNode& other)
    : Base(other), m_lid(other.m_lid), m_deactivation(other.m_deactivation), m_selected(other.m_selected),
      m_modified(other.m_modified), m_visible(other.m_visible), m_clipped(other.m_clipped), m_hints(other.m_hints)
{
    SetCopySource(&other);
}

struct TreeNode::RemovalBatch {
    std::vector<TreeNode*> order; // null where a node is gone already
    std::vector<TreeNode*> parents; // to close up, marked kRemovalParentSeen until then
    RemovalBatch* outer = nullptr;
};

TreeNode::RemovalBatch* TreeNode::m_removalBatch = nullptr;

void TreeNode::LeaveRemovalBatch() noexcept
{
    m_removal = static_cast<uint8_t>(m_removal & ~kRemovalPending);
    const auto at = static_cast<std::size_t>(m_index);
    for (RemovalBatch* batch = m_removalBatch; batch != nullptr; batch = batch->outer) {
        if (m_index >= 0 && at < batch->order.size() && batch->order[at] == this) {
            batch->order[at] = nullptr;
            return;
        }
    }
    // Still in a parent (the batch had not taken it out yet, or a callback put it back).
    for (RemovalBatch* batch = m_removalBatch; batch != nullptr; batch = batch->outer)
        std::replace(batch->order.begin(), batch->order.end(), this, static_cast<TreeNode*>(nullptr));
}

TreeNode::~TreeNode()
{
    if ((m_removal & kRemovalPending) != 0)
        LeaveRemovalBatch();
    // Delete the subtree last child first, as nested deletion would, but without recursion:
    // the node deleted is always a leaf, and its destructor takes it out of its parent.
    // Children are looked at again after every deletion (a deletion may take siblings along).
    for (;;) {
        TreeNode* node = this;
        for (;;) {
            auto& children = node->m_children;
            while (!children.empty() && !children.back())
                children.pop_back(); // slots of an unfinished load
            if (children.empty())
                break;
            if (children.size() > 2 && children[children.size() - 3])
                PrefetchDoomedNode(children[children.size() - 3].get());
            node = children.back().get();
        }
        if (node == this)
            break;
        delete node;
    }
    DoNotify(classType, NodeDeleted, nullptr, nullptr);
    if (m_parent != nullptr) {
        // The parent's slot owned this node, whose destruction is already under way.
        std::unique_ptr<TreeNode> self = m_parent->RemoveChild(this);
        (void)self.release();
    }
    m_events.clear();
    ForgetStoredChildren();
    SetCopySource(nullptr); // a copy given up before it was deepened
}

// ---- Structure

void TreeNode::SetParent(TreeNode* node)
{
    if (node == m_parent || !IsValidParent(node))
        return;
    if (node != nullptr && IsAtOrBelow(node, this))
        return; // would make the node its own ancestor
    std::unique_ptr<TreeNode> self = TakeOwnership();
    if (!self)
        return;
    if (node != nullptr)
        node->AddChild(std::move(self), node->GetNumChildren());
    else
        (void)self.release(); // back to the caller
    DoNotify(classType, ParentChanged, nullptr, nullptr);
}

void TreeNode::SetParentAt(TreeNode* node, int index)
{
    if (node == nullptr || !IsValidParent(node) || IsAtOrBelow(node, this))
        return;
    std::unique_ptr<TreeNode> self = TakeOwnership();
    if (!self)
        return;
    node->AddChild(std::move(self), index);
    DoNotify(classType, ParentChanged, nullptr, nullptr);
}

void TreeNode::MoveChildrenTo(TreeNode* node, const std::function<void(TreeNode*)>& moved)
{
    if (node == nullptr || node == this || m_children.empty() || IsAtOrBelow(node, this))
        return;
    // Taken from the back, so that no removal moves the children behind it; reversed first, so
    // that they still leave front first. A callback may take other children along.
    std::reverse(m_children.begin(), m_children.end());
    RenumberChildren(0);
    while (!m_children.empty()) {
        TreeNode* child = m_children.back().get();
        child->SetParent(node);
        if (child->m_parent != node)
            break;
        if (moved)
            moved(child);
    }
    std::reverse(m_children.begin(), m_children.end());
    RenumberChildren(0);
}

std::unique_ptr<TreeNode> TreeNode::TakeOwnership()
{
    if (m_parent == nullptr)
        return std::unique_ptr<TreeNode>(this); // the caller hands the node over
    return m_parent->RemoveChild(this);
}

void TreeNode::AddChild(std::unique_ptr<TreeNode> child, int index)
{
    TreeNode* raw = child.get();
    if (raw == nullptr)
        return;
    const int size = GetNumChildren();
    index = std::clamp(index, 0, size);
    m_children.insert(m_children.begin() + index, std::move(child));
    raw->m_parent = this;
    RenumberChildren(static_cast<std::size_t>(index));
    GetRoot()->NodeInserted(raw, true);
    raw->SetMaskFromParents();
    DoNotify(classType, ChildrenChanged, nullptr, nullptr);
}

std::unique_ptr<TreeNode> TreeNode::RemoveChild(TreeNode* child)
{
    if (child == nullptr)
        return nullptr;
    int at = -1;
    const int size = GetNumChildren();
    if (child->m_parent == this && child->m_index >= 0 && child->m_index < size &&
        m_children[static_cast<std::size_t>(child->m_index)].get() == child) {
        at = child->m_index;
    } else {
        for (int i = size - 1; i >= 0; --i) {
            if (m_children[static_cast<std::size_t>(i)].get() == child) {
                at = i;
                break;
            }
        }
    }
    if (at < 0)
        return nullptr;
    std::unique_ptr<TreeNode> removed(m_children[static_cast<std::size_t>(at)].release());
    m_children.erase(m_children.begin() + at);
    RenumberChildren(static_cast<std::size_t>(at));
    removed->m_parent = nullptr;
    removed->m_index = -1;
    GetRoot()->NodeRemoved(removed.get(), true);
    DoNotify(classType, ChildrenChanged, nullptr, nullptr);
    return removed;
}

void TreeNode::RemoveNodes(const std::vector<TreeNode*>& nodes)
{
    RemovalBatch batch;
    batch.order.reserve(nodes.size());
    batch.outer = m_removalBatch;
    m_removalBatch = &batch;
    struct Close {
        RemovalBatch& batch;
        ~Close()
        {
            // Marks left only when something threw: what is left stays alive and unmarked.
            for (TreeNode* node : batch.order) {
                if (node != nullptr)
                    node->m_removal = static_cast<uint8_t>(node->m_removal & ~kRemovalPending);
            }
            for (TreeNode* parent : batch.parents)
                parent->m_removal = static_cast<uint8_t>(parent->m_removal & ~kRemovalParentSeen);
            m_removalBatch = batch.outer;
        }
    } close{batch};
    for (TreeNode* node : nodes) {
        if (node == nullptr)
            continue;
        if ((node->m_removal & kRemovalPending) != 0) {
            if (batch.outer == nullptr)
                continue; // a repeat
            // Waiting in an outer batch (taken out of its parent, its place there in m_index):
            // this one destroys it now. Otherwise a repeat.
            const auto at = static_cast<std::size_t>(node->m_index);
            bool taken = false;
            for (RemovalBatch* outer = batch.outer; outer != nullptr && !taken; outer = outer->outer) {
                if (node->m_parent == nullptr && node->m_index >= 0 && at < outer->order.size() &&
                    outer->order[at] == node) {
                    outer->order[at] = nullptr;
                    taken = true;
                }
            }
            if (!taken)
                continue;
        }
        node->m_removal = static_cast<uint8_t>(node->m_removal | kRemovalPending);
        batch.order.push_back(node);
    }
    // Out of the parents: the slots empty now, the children close up once per parent below.
    // From here each node's m_index is its place in the batch.
    std::vector<TreeNode*>& parents = batch.parents;
    for (std::size_t i = 0; i < batch.order.size(); ++i) {
        TreeNode* node = batch.order[i];
        if (node == nullptr)
            continue; // taken along by a callback
        if (TreeNode* parent = node->m_parent) {
            auto& children = parent->m_children;
            const auto at = static_cast<std::size_t>(node->m_index);
            if (node->m_index < 0 || at >= children.size() || children[at].get() != node) {
                std::unique_ptr<TreeNode> owned = parent->RemoveChild(node);
                (void)owned.release(); // the batch owns the node from here
                if (batch.order[i] != node)
                    continue;
            } else {
                (void)children[at].release();
                node->m_parent = nullptr;
                parent->GetRoot()->NodeRemoved(node, true);
                if ((parent->m_removal & kRemovalParentSeen) == 0) {
                    parent->m_removal = static_cast<uint8_t>(parent->m_removal | kRemovalParentSeen);
                    parents.push_back(parent);
                }
            }
        }
        node->m_index = static_cast<int>(i);
    }
    for (TreeNode* parent : parents)
        parent->m_removal = static_cast<uint8_t>(parent->m_removal & ~kRemovalParentSeen);
    const std::vector<TreeNode*> closing = std::move(parents);
    parents.clear(); // a parent may go in this batch, after which none of it may be touched
    for (TreeNode* parent : closing) {
        auto& children = parent->m_children;
        children.erase(std::remove(children.begin(), children.end(), nullptr), children.end());
        parent->RenumberChildren(0);
        parent->DoNotify(classType, ChildrenChanged, nullptr, nullptr);
    }
    for (std::size_t i = batch.order.size(); i-- > 0;) {
        TreeNode* node = batch.order[i];
        if (node == nullptr)
            continue; // an earlier destruction took it along
        batch.order[i] = nullptr;
        node->m_removal = static_cast<uint8_t>(node->m_removal & ~kRemovalPending);
        delete node;
    }
}

void TreeNode::RenumberChildren(std::size_t from)
{
    for (std::size_t i = from; i < m_children.size(); ++i) {
        if (m_children[i])
            m_children[i]->m_index = static_cast<int>(i);
    }
}

TreeNode* TreeNode::GetRoot() const
{
    const TreeNode* node = this;
    while (node->m_parent != nullptr)
        node = node->m_parent;
    return const_cast<TreeNode*>(node);
}

TreeNode* TreeNode::GetChild(int index) const
{
    if (index < 0 || index >= GetNumChildren())
        return nullptr;
    return m_children[static_cast<std::size_t>(index)].get();
}

int TreeNode::GetNumChildren(unsigned type) const
{
    return static_cast<int>(std::count_if(m_children.begin(), m_children.end(),
                                          [type](const auto& child) { return child && child->IsA(type); }));
}

int TreeNode::GetNumChildren(const unsigned* types, int count) const
{
    return static_cast<int>(std::count_if(m_children.begin(), m_children.end(), [types, count](const auto& child) {
        return child && IsAnyOf(child.get(), types, count);
    }));
}

int TreeNode::GetNumDescendents() const
{
    int n = 0;
    WalkBelow(*this, [&n](TreeNode*) {
        ++n;
        return WalkStep::Descend;
    });
    return n;
}

int TreeNode::GetNumDescendents(unsigned type) const
{
    int n = 0;
    WalkBelow(*this, [&n, type](TreeNode* node) {
        n += node->IsA(type) ? 1 : 0;
        return WalkStep::Descend;
    });
    return n;
}

int TreeNode::GetNumDescendents(const unsigned* types, int count) const
{
    int n = 0;
    WalkBelow(*this, [&](TreeNode* node) {
        n += IsAnyOf(node, types, count) ? 1 : 0;
        return WalkStep::Descend;
    });
    return n;
}

int TreeNode::GetNumAncestors() const
{
    int n = 0;
    for (const TreeNode* p = m_parent; p != nullptr; p = p->m_parent)
        ++n;
    return n;
}

int TreeNode::GetNumAncestors(unsigned type) const
{
    int n = 0;
    for (const TreeNode* p = m_parent; p != nullptr; p = p->m_parent)
        n += p->IsA(type) ? 1 : 0;
    return n;
}

int TreeNode::GetNumAncestors(const unsigned* types, int count) const
{
    int n = 0;
    for (const TreeNode* p = m_parent; p != nullptr; p = p->m_parent)
        n += IsAnyOf(p, types, count) ? 1 : 0;
    return n;
}

int TreeNode::FindChildIndex(const TreeNode* node) const
{
    if (node == nullptr)
        return -1;
    const int size = GetNumChildren();
    if (node->m_parent == this && node->m_index >= 0 && node->m_index < size &&
        m_children[static_cast<std::size_t>(node->m_index)].get() == node)
        return node->m_index;
    for (int i = 0; i < size; ++i) {
        if (m_children[static_cast<std::size_t>(i)].get() == node)
            return i;
    }
    return -1;
}

int TreeNode::GetIndex() const
{
    return m_parent != nullptr ? m_parent->FindChildIndex(this) : -1;
}

TreeNode* TreeNode::FindCommonAncestor(const TreeNode* node) const
{
    if (node == this)
        return const_cast<TreeNode*>(this);
    if (node == nullptr)
        return nullptr;
    const TreeNode* a = this;
    const TreeNode* b = node;
    int da = a->GetNumAncestors();
    int db = b->GetNumAncestors();
    for (; da > db; --da)
        a = a->m_parent;
    for (; db > da; --db)
        b = b->m_parent;
    while (a != nullptr && a != b) {
        a = a->m_parent;
        b = b->m_parent;
    }
    return const_cast<TreeNode*>(a);
}

bool TreeNode::IsValidParent(TreeNode*) const
{
    return true;
}

bool TreeNode::HasChild(unsigned type) const
{
    return std::any_of(m_children.begin(), m_children.end(), [type](const auto& c) { return c && c->IsA(type); });
}

bool TreeNode::HasChild(const TreeNode* node) const
{
    return node != nullptr && node->m_parent == this;
}

bool TreeNode::HasDescendent(unsigned type) const
{
    if (HasChild(type))
        return true;
    for (int i = 0; i < GetNumChildren(); ++i) {
        if (const TreeNode* child = GetChild(i); child != nullptr && child->HasDescendent(type))
            return true;
    }
    return false;
}

bool TreeNode::HasDescendent(const TreeNode* node) const
{
    return node != nullptr && node->HasAncestor(this);
}

bool TreeNode::HasAncestor(unsigned type) const
{
    for (const TreeNode* p = m_parent; p != nullptr; p = p->m_parent) {
        if (p->IsA(type))
            return true;
    }
    return false;
}

bool TreeNode::HasAncestor(const TreeNode* node) const
{
    if (node == nullptr)
        return false;
    for (const TreeNode* p = m_parent; p != nullptr; p = p->m_parent) {
        if (p == node)
            return true;
    }
    return false;
}

// ---- Flags

void TreeNode::SetModified()
{
    m_modified = true;
    for (TreeNode* p = m_parent; p != nullptr && !p->m_modified; p = p->m_parent)
        p->m_modified = true;
}

void TreeNode::ClearModified()
{
    if (!m_modified)
        return;
    m_modified = false;
    ForEachChild(*this, [](TreeNode* child) { child->ClearModified(); });
}

bool TreeNode::IsActive() const
{
    for (const TreeNode* n = this; n != nullptr; n = n->m_parent) {
        if (n->m_deactivation > 0)
            return false;
    }
    return true;
}

void TreeNode::Deactivate()
{
    const bool wasActive = IsActive();
    ++m_deactivation;
    if (wasActive)
        AnnounceActivity();
}

void TreeNode::Activate()
{
    if (m_deactivation <= 0)
        return;
    --m_deactivation;
    if (IsActive())
        AnnounceActivity();
}

void TreeNode::AnnounceActivity()
{
    // The node, then every node below whose own count is 0 or less (a deactivated child keeps
    // its subtree quiet).
    DoNotify(classType, ActivityChanged, nullptr, nullptr);
    WalkBelow(*this, [](TreeNode* node) {
        if (node->m_deactivation > 0)
            return WalkStep::Prune;
        node->DoNotify(classType, ActivityChanged, nullptr, nullptr);
        return WalkStep::Descend;
    });
}

bool TreeNode::IsSelected() const
{
    return m_selected && IsActive();
}

void TreeNode::Select(bool recursive)
{
    if (m_selected)
        return;
    m_selected = true;
    if (recursive)
        ForEachChild(*this, [recursive](TreeNode* child) { child->Select(recursive); });
    DoNotify(classType, SelectionChanged, nullptr, nullptr);
}

void TreeNode::UnSelect(bool recursive)
{
    if (m_selected) {
        m_selected = false;
        if (m_parent != nullptr)
            m_parent->UnSelect(false); // no ancestor stays selected over an unselected node
        DoNotify(classType, SelectionChanged, nullptr, nullptr);
    }
    if (recursive)
        ForEachChild(*this, [recursive](TreeNode* child) { child->UnSelect(recursive); });
}

void TreeNode::SetSelect(bool recursive)
{
    if (!m_selected) {
        Select(recursive);
        return;
    }
    if (recursive)
        ForEachChild(*this, [recursive](TreeNode* child) { child->SetSelect(recursive); });
}

void TreeNode::SelectIfChildrenSelected()
{
    if (m_selected || m_children.empty())
        return;
    int selected = 0;
    ForEachChild(*this, [](TreeNode* child) { child->SelectIfChildrenSelected(); });
    for (int i = 0; i < GetNumChildren(); ++i) {
        if (const TreeNode* child = GetChild(i); child != nullptr && child->IsSelected())
            ++selected;
    }
    if (selected == GetNumChildren())
        Select(true);
}

bool TreeNode::IsVisible() const
{
    return m_visible;
}

void TreeNode::SetVisibility(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    DoNotify(classType, VisibilityChanged, nullptr, nullptr);
}

void TreeNode::SetVisible(bool recursive)
{
    if (!IsVisible())
        SetVisibility(true);
    if (recursive)
        ForEachChild(*this, [](TreeNode* child) { child->SetVisible(true); });
}

void TreeNode::SetInvisible(bool recursive)
{
    if (IsVisible())
        SetVisibility(false);
    if (recursive)
        ForEachChild(*this, [](TreeNode* child) { child->SetInvisible(true); });
}

void TreeNode::SetClipped(bool clipped)
{
    m_clipped = clipped;
    DoNotify(classType, VisibilityChanged, nullptr, nullptr);
}

void TreeNode::FinishLoading(unsigned) {}
void TreeNode::FinishStoring(unsigned) {}
void TreeNode::NodeInserted(TreeNode*, bool) {}
void TreeNode::NodeRemoved(TreeNode*, bool) {}

bool TreeNode::CheckHint(uint8_t bits) const
{
    for (const TreeNode* n = this; n != nullptr; n = n->m_parent) {
        if ((n->m_hints & bits) == 0)
            return false;
    }
    return true;
}

// ---- Events

void TreeNode::SetEventNotify(bool notify)
{
    m_notify = notify;
}

bool TreeNode::GetEventNotify()
{
    return m_notify;
}

void TreeNode::SetEventMask(unsigned type, unsigned short bits)
{
    if (type == classType)
        m_eventMask = static_cast<uint8_t>(m_eventMask | bits);
    else
        Base::SetEventMask(type, bits);
}

void TreeNode::UnsetEventMask(unsigned type, unsigned short bits)
{
    if (type == classType) {
        if ((m_eventMask & bits) != 0)
            m_eventMask = static_cast<uint8_t>(m_eventMask & ~bits);
    } else {
        Base::UnsetEventMask(type, bits);
    }
}

void TreeNode::ClearEventMask()
{
    m_eventMask = 0;
    Base::ClearEventMask();
}

bool TreeNode::IsEventMaskSet(unsigned type, unsigned short bits) const
{
    if (type == classType)
        return (m_eventMask & bits) != 0;
    return Base::IsEventMaskSet(type, bits);
}

void TreeNode::DoNotify(unsigned classType_, unsigned short eventType, const char* attribute, void* data)
{
    DoNotifyFor(IsEventMaskSet(classType_, eventType), classType_, eventType, attribute, data);
}

void TreeNode::DoNotifyFor(bool levelMaskSet, unsigned classType_, unsigned short eventType, const char* attribute,
                           void* data)
{
    SetModified();
    // One test for the common case of no one to hear (each node destroyed raises two events),
    // small enough for DoNotify to take in.
    if (m_notify && ((m_eventMask & AnyEvent) != 0 || levelMaskSet))
        ProcessEvent(this, classType_, eventType, attribute, (m_eventMask & AnyEvent) != 0, data);
}

// Out of line, so that the raisers' common case (no one to hear) keeps a small frame.
[[gnu::noinline]]
void TreeNode::ProcessEvent(TreeNode* raiser, unsigned classType_, unsigned short eventType, const char* attribute,
                            bool any, void* data)
{
    for (TreeNode* node = this; node != nullptr; data = nullptr) {
        const uint32_t oid = node->GetOID();
        node->DeliverHere(raiser, classType_, eventType, attribute, any, data);
        // A callback must not destroy the nodes being scanned; if one did, stop here.
        if (Base::GetObject(oid) != node)
            return;
        node = node->m_parent;
    }
}

void TreeNode::DeliverHere(TreeNode* raiser, unsigned classType_, unsigned short eventType, const char* attribute,
                           bool any, void* data)
{
    if (m_events.empty())
        return;
    const uint32_t selfOid = GetOID();
    const uint32_t raiserOid = raiser != nullptr ? raiser->GetOID() : 0;
    for (Registration& e : m_events)
        e.processed = false;
    std::size_t i = 0;
    while (i < m_events.size()) {
        Registration& reg = m_events[i]; // not used once the callback may have changed the list
        if (reg.processed) {
            ++i;
            continue;
        }
        const RegistrationKinds::Kind& kind = SharedKinds().At(reg.kind);
        const bool anyRegistration = kind.classType == classType && kind.eventType == AnyEvent;
        if (!(any && anyRegistration)) {
            const std::string* ownText = kind.attribute.get();
            const char* own = ownText != nullptr ? ownText->c_str() : nullptr;
            const bool matches = kind.classType == classType_ && kind.eventType == eventType &&
                                 (own == nullptr || attribute == nullptr || std::string_view(own) == attribute);
            if (!matches) {
                reg.processed = true;
                ++i;
                continue;
            }
        }
        // A node registration names this node: it hears only what this node raises.
        if (!reg.treeEvent && (raiserOid == 0 || selfOid != raiserOid)) {
            reg.processed = true;
            ++i;
            continue;
        }
        // A record per delivery: a callback that raises an event itself leaves this one intact.
        const std::string* regText = kind.attribute.get();
        Event delivery(classType_, eventType, kind.callback, reg.treeEvent != 0, reg.Data(),
                       regText != nullptr ? regText->c_str() : nullptr, data);
        delivery.SetTreeNode(raiser);
        delivery.SetClassInstance(raiser != nullptr ? raiser->GetClassInstance() : nullptr);
        reg.processed = true;
        if (EventCallback callback = delivery.GetCallback())
            callback(delivery);
        if (Base::GetObject(selfOid) != this)
            return;
        // Registrations may have come or gone: scan again; the marks hold each to one delivery.
        i = 0;
    }
}

bool TreeNode::HasRegistration(unsigned classType_, unsigned short eventType, bool treeEvent) const
{
    return std::any_of(m_events.begin(), m_events.end(), [&](const Registration& e) {
        if ((e.treeEvent != 0) != treeEvent)
            return false;
        const RegistrationKinds::Kind& kind = SharedKinds().At(e.kind);
        return kind.classType == classType_ && kind.eventType == eventType;
    });
}

// The equality of Event records: a node registration and a node record both name this node,
// tree ones none; attributes match when either has none.
bool TreeNode::Matches(const Registration& r, unsigned classType_, unsigned short eventType, EventCallback callback,
                       bool treeEvent, void* data, const char* attribute) const
{
    // The data first: an atom's registrations differ only in the bond they carry.
    if (r.Data() != data || (r.treeEvent != 0) != treeEvent)
        return false;
    const RegistrationKinds::Kind& kind = SharedKinds().At(r.kind);
    return kind.callback == callback && kind.classType == classType_ && kind.eventType == eventType &&
           (kind.attribute == nullptr || attribute == nullptr || *kind.attribute == attribute);
}

void TreeNode::RegisterEvent(unsigned classType_, unsigned short eventType, EventCallback callback, bool treeEvent,
                             void* data, const char* attribute)
{
    if (std::any_of(m_events.begin(), m_events.end(), [&](const Registration& e) {
            return Matches(e, classType_, eventType, callback, treeEvent, data, attribute);
        }))
        return;
    static_assert(sizeof(Registration) == 12, "an atom's three registrations to a 44-byte block");
    const uint32_t kindNumber = SharedKinds().Hold(classType_, eventType, callback, attribute);
    try {
        if (m_events.capacity() == 0)
            m_events.reserve(2); // most nodes with registrations are atoms with one or two bonds
        m_events.emplace_back();
    } catch (...) {
        if (attribute != nullptr)
            SharedKinds().Release(kindNumber);
        throw;
    }
    Registration& added = m_events.back();
    added.SetData(data);
    added.kind = kindNumber;
    added.counted = attribute != nullptr;
    added.treeEvent = treeEvent;
    PropagateSetEventMask(classType_, eventType, treeEvent);
}

void TreeNode::ReserveRegistrations(std::size_t count)
{
    m_events.reserve(count);
}

void TreeNode::UnregisterEvent(unsigned classType_, unsigned short eventType, EventCallback callback,
                               bool treeEvent, void* data, const char* attribute)
{
    const auto it = std::find_if(m_events.begin(), m_events.end(), [&](const Registration& e) {
        return Matches(e, classType_, eventType, callback, treeEvent, data, attribute);
    });
    if (it == m_events.end())
        return;
    m_events.erase(it);
    PropagateUnsetEventMask(classType_, eventType, treeEvent);
}

void TreeNode::UnregisterAllEvents()
{
    m_events.clear();
    ClearEventMask();
    ForEachChild(*this, [](TreeNode* child) { child->UnregisterAllEvents(); });
}

void TreeNode::UnregisterAllEvents(const void* data)
{
    if (data == nullptr) {
        UnregisterAllEvents();
        return;
    }
    for (std::size_t i = m_events.size(); i-- > 0;) {
        if (i >= m_events.size() || m_events[i].Data() != data)
            continue;
        const unsigned type = m_events[i].ClassType();
        const unsigned short code = m_events[i].EventType();
        const bool tree = m_events[i].treeEvent != 0;
        m_events.erase(m_events.begin() + static_cast<long>(i));
        PropagateUnsetEventMask(type, code, tree);
    }
}

void TreeNode::PropagateSetEventMask(unsigned classType_, unsigned short eventType, bool treeEvent)
{
    SetEventMask(classType_, eventType);
    if (!treeEvent)
        return;
    WalkBelow(*this, [&](TreeNode* node) {
        node->SetEventMask(classType_, eventType);
        return WalkStep::Descend;
    });
}

void TreeNode::PropagateUnsetEventMask(unsigned classType_, unsigned short eventType, bool treeEvent)
{
    // A node that still holds such a registration keeps its bits, and so does its subtree.
    if (HasRegistration(classType_, eventType, treeEvent))
        return;
    UnsetEventMask(classType_, eventType);
    if (!treeEvent)
        return;
    WalkBelow(*this, [&](TreeNode* node) {
        if (node->HasRegistration(classType_, eventType, treeEvent))
            return WalkStep::Prune;
        node->UnsetEventMask(classType_, eventType);
        return WalkStep::Descend;
    });
}

void TreeNode::PropagateClearEventMask()
{
    ClearEventMask();
    WalkBelow(*this, [](TreeNode* node) {
        node->ClearEventMask();
        return WalkStep::Descend;
    });
}

unsigned short TreeNode::CollectAncestorTreeBits(unsigned type) const
{
    unsigned bits = 0;
    for (const TreeNode* a = m_parent; a != nullptr; a = a->m_parent) {
        for (const Registration& e : a->m_events) {
            if (e.treeEvent && e.ClassType() == type)
                bits |= e.EventType();
        }
    }
    return static_cast<unsigned short>(bits);
}

void TreeNode::SetMaskFromParents()
{
    // Every node of the subtree takes the bits of the tree registrations of all its ancestors:
    // the same bits as visiting the subtree once per registering ancestor, in one pass that
    // carries the registrations met on the way down.
    if (m_children.empty()) {
        // A new leaf (every atom and bond as it is made): no subtree to walk.
        for (const TreeNode* a = m_parent; a != nullptr; a = a->m_parent) {
            for (const Registration& e : a->m_events) {
                if (!e.treeEvent)
                    continue;
                const unsigned type = e.ClassType();
                SetEventMask(type, e.EventType());
                m_levelBitsAbove = m_levelBitsAbove || type != classType;
            }
        }
        return;
    }
    // The walk's arrays stay on the frame for a small subtree: every residue and molecule an
    // importer makes comes here with its children.
    std::array<std::byte, 1024> near;
    std::pmr::monotonic_buffer_resource arena(near.data(), near.size());
    using Bits = std::pair<unsigned, unsigned short>;
    std::pmr::vector<Bits> active(&arena);
    for (const TreeNode* a = m_parent; a != nullptr; a = a->m_parent) {
        for (const Registration& e : a->m_events) {
            if (e.treeEvent)
                active.emplace_back(e.ClassType(), e.EventType());
        }
    }
    struct Frame {
        TreeNode* node;
        int next;
        std::size_t mark;
    };
    auto enter = [&active](TreeNode* node) {
        for (const Bits& bits : active)
            node->SetEventMask(bits.first, bits.second);
        const std::size_t mark = active.size();
        for (const Registration& e : node->m_events) {
            if (e.treeEvent)
                active.emplace_back(e.ClassType(), e.EventType());
        }
        return Frame{node, 0, mark};
    };
    std::pmr::vector<Frame> stack(&arena);
    stack.reserve(16);
    stack.push_back(enter(this));
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.node->GetNumChildren()) {
            active.resize(top.mark);
            stack.pop_back();
            continue;
        }
        TreeNode* child = top.node->GetChild(top.next++);
        if (child != nullptr)
            stack.push_back(enter(child));
    }
}

// ---- Loading

bool TreeNode::IsHeldByParent() const
{
    return m_parent != nullptr && m_index >= 0 && m_index < m_parent->GetNumChildren() &&
           m_parent->m_children[static_cast<std::size_t>(m_index)].get() == this;
}

void TreeNode::ForgetUnbackedLinks()
{
    if (!IsHeldByParent()) {
        m_parent = nullptr;
        m_index = -1;
    }
}

bool TreeNode::IsBadLoadedLink(const TreeNode* parent, const TreeNode* child)
{
    int steps = 0;
    for (const TreeNode* n = parent; n != nullptr; n = n->m_parent) {
        if (n == child || ++steps > kMaxLoadedTreeDepth)
            return true;
    }
    return false;
}

void TreeNode::LoadParentLink(PropertyArchive& archive, TreeNode* parent)
{
    if (parent == nullptr)
        return;
    const auto damaged = [&archive] {
        throw CArchiveException(CArchiveException::generic, archive.GetArchive().m_strFileName);
    };
    if (IsHeldByParent()) {
        // Listed among another node's children than the one it names.
        if (m_parent != parent)
            damaged();
        return;
    }
    if (IsBadLoadedLink(parent, this))
        damaged();
    m_parent = parent;
    m_index = -1;
}

void TreeNode::LoadChildrenSize(PropertyArchive& archive, int count)
{
    // A node made by a factory normally has no children yet. Any it has are replaced, but not
    // destroyed while the load may still refer to them: they go to the archive like other
    // objects no one holds.
    while (!m_children.empty()) {
        std::unique_ptr<TreeNode> child = std::move(m_children.back());
        m_children.pop_back();
        if (child) {
            child->m_parent = nullptr;
            child->m_index = -1;
            archive.KeepUnclaimed(std::move(child));
        }
    }
    if (count > 0)
        m_children.resize(static_cast<std::size_t>(count));
}

void TreeNode::LoadChild(PropertyArchive& archive, int index, TreeNode* child)
{
    const auto damaged = [&archive] {
        throw CArchiveException(CArchiveException::generic, archive.GetArchive().m_strFileName);
    };
    // A null or foreign child, a slot given twice, a node listed twice, a child that names
    // another parent and a loop all make the stream damaged.
    if (child == nullptr || child == this || index < 0 || index >= GetNumChildren() ||
        m_children[static_cast<std::size_t>(index)] || child->IsHeldByParent() ||
        (child->m_parent != nullptr && child->m_parent != this))
        damaged();
    if (IsBadLoadedLink(this, child))
        damaged();
    std::unique_ptr<TreeNode> owned = archive.ClaimLoaded(child);
    if (!owned)
        damaged();
    child->m_parent = this;
    child->m_index = index;
    m_children[static_cast<std::size_t>(index)] = std::move(owned);
    archive.NoteLoadedChild(this, child);
}

void TreeNode::CompactLoadedChildren()
{
    // Every slot the stream announced must have been given a child.
    if (std::any_of(m_children.begin(), m_children.end(), [](const auto& child) { return !child; }))
        throw CArchiveException(CArchiveException::generic);
    RenumberChildren(0);
}

} // namespace Halcyne

// Tree iterators.
#include "datamodel/object/TreeIterators.h"

#include "datamodel/object/Filters.h"
#include "datamodel/object/Object.h"

namespace Halcyne {

namespace {

// Walks the children, ancestors or descendants of a start object, optionally offering that object
// first. TreeIterator::GetNext drives the walk: it asks the derived class's GotoNext for one
// candidate after another and hands out the first that passes the filter, until null ends it. The
// walk position lives in the derived classes and Reset rewinds it, while the root and the filter
// stay. ParentIterator puts a second filter on top of the descendant walk. Filters are copied, so
// each iterator owns its own, whereas tree objects are merely pointed to.
std::unique_ptr<Filter> CopyIteratorFilter(const Filter* f)
{
    return f != nullptr ? f->Copy() : nullptr;
}

} // namespace

// TreeIterator

TreeIterator::TreeIterator(const Object* start, bool includeRoot)
    : m_includeRoot(includeRoot), m_root(const_cast<Object*>(start))
{
}

// The const_cast is needed because GetNext hands out non-const objects, the root among them.
TreeIterator::TreeIterator(const Object* start, unsigned type, bool includeRoot)
    : m_filter(std::make_unique<FilterType>(type, Filter::Include)), m_includeRoot(includeRoot),
      m_root(const_cast<Object*>(start))
{
}

TreeIterator::TreeIterator(const Object* start, const Filter& f, bool includeRoot)
    : m_filter(f.Copy()), m_includeRoot(includeRoot), m_root(const_cast<Object*>(start))
{
}

TreeIterator::TreeIterator(const TreeIterator& other)
    : Iterator(other), m_filter(CopyIteratorFilter(other.m_filter.get())), m_includeRoot(other.m_includeRoot),
      m_root(other.m_root)
{
}

// Replaces filter, root option and root only; the walk position kept by a derived class is not
// touched here.
TreeIterator& TreeIterator::operator=(const TreeIterator& other)
{
    if (this != &other) {
        m_filter = CopyIteratorFilter(other.m_filter.get());
        m_includeRoot = other.m_includeRoot;
        m_root = other.m_root;
    }
    return *this;
}

TreeIterator::~TreeIterator() = default;

Object* TreeIterator::GetNext()
{
    for (;;) {
        Object* candidate = GotoNext(m_includeRoot != 0);
        if (candidate == nullptr)
            return nullptr;
        // The filter decides what is returned, not where the walk goes: GotoNext has already moved
        // on, so the descendants of a rejected object are still visited. The root is filtered like
        // any other candidate.
        if (!m_filter || (*m_filter)(candidate))
            return candidate;
    }
}

// ChildIterator

ChildIterator::ChildIterator(const Object* start, bool includeRoot) : TreeIterator(start, includeRoot) {}

ChildIterator::ChildIterator(const Object* start, unsigned type, bool includeRoot)
    : TreeIterator(start, type, includeRoot)
{
}

ChildIterator::ChildIterator(const Object* start, const Filter& f, bool includeRoot) : TreeIterator(start, f, includeRoot)
{
}

void ChildIterator::Reset()
{
    m_done = 0;
    // One before the first child, as GotoNext advances the index before using it.
    m_index = -1;
    m_first = 1;
}

std::unique_ptr<Iterator> ChildIterator::Copy() const
{
    return std::make_unique<ChildIterator>(*this);
}

Object* ChildIterator::GotoNext(bool includeRoot)
{
    Object* start = GetRoot();
    if (m_done || start == nullptr)
        return nullptr;
    // Clearing m_first makes the root come up once. The index stays at -1, so the following call
    // starts with child 0.
    if (m_first && includeRoot) {
        m_first = 0;
        return start;
    }
    // With two children the index goes -1, 0, 1, and then 2 < 2 fails and the walk is done. The
    // count is read anew at each step, so a child appended before the end is still reached.
    if (m_index + 1 < start->GetNumChildren()) {
        ++m_index;
        m_first = 0;
        return start->GetChild(m_index);
    }
    m_done = 1;
    return nullptr;
}

// AncestorIterator

AncestorIterator::AncestorIterator(const Object* start, bool includeRoot) : TreeIterator(start, includeRoot) {}

AncestorIterator::AncestorIterator(const Object* start, unsigned type, bool includeRoot)
    : TreeIterator(start, type, includeRoot)
{
}

AncestorIterator::AncestorIterator(const Object* start, const Filter& f, bool includeRoot)
    : TreeIterator(start, f, includeRoot)
{
}

void AncestorIterator::Reset()
{
    // A null m_current means that the walk has not started; GotoNext then begins at the root.
    m_current = nullptr;
    m_done = 0;
}

std::unique_ptr<Iterator> AncestorIterator::Copy() const
{
    return std::make_unique<AncestorIterator>(*this);
}

Object* AncestorIterator::GotoNext(bool includeRoot)
{
    if (m_done || GetRoot() == nullptr)
        return nullptr;
    if (m_current == nullptr && includeRoot) {
        m_current = GetRoot();
        return m_current;
    }
    // Without the root option the first step starts here from the root, so the first candidate is
    // its parent.
    Object* from = m_current != nullptr ? m_current : GetRoot();
    m_current = from->GetParent();
    // At the top m_current is null again, which looks like a fresh start. Without m_done the next
    // call would begin the walk anew from the root.
    if (m_current == nullptr)
        m_done = 1;
    return m_current;
}

// DescendentIterator

DescendentIterator::DescendentIterator(const Object* start, bool includeRoot) : TreeIterator(start, includeRoot)
{
    // This walk cannot start from default members alone: Reset has to place the root in m_places,
    // or there would be no children to visit.
    DescendentIterator::Reset();
}

DescendentIterator::DescendentIterator(const Object* start, unsigned type, bool includeRoot)
    : TreeIterator(start, type, includeRoot)
{
    DescendentIterator::Reset();
}

DescendentIterator::DescendentIterator(const Object* start, const Filter& f, bool includeRoot)
    : TreeIterator(start, f, includeRoot)
{
    DescendentIterator::Reset();
}

// Each entry of m_places pairs a node with the index of its next child to visit, and the last
// entry is the deepest level. The root is entered whether or not it is to be offered itself.
void DescendentIterator::Reset()
{
    m_done = 0;
    m_first = 1;
    m_places.clear();
    if (GetRoot() != nullptr) {
        // A molecule's walk goes four or five levels down: one block instead of one a level.
        m_places.reserve(8);
        m_places.emplace_back(GetRoot(), 0);
    }
}

std::unique_ptr<Iterator> DescendentIterator::Copy() const
{
    return std::make_unique<DescendentIterator>(*this);
}

// Decides whether the walk goes below an object. Childless objects get no entry in m_places, which
// saves pushing and popping one for each leaf.
bool DescendentIterator::Continue(const Object* o) const
{
    return o != nullptr && o->GetNumChildren() > 0;
}

// Takes the next child of the deepest open node and drops nodes that are used up. For a root with
// children A and B, where A has a child C, the calls made through GotoNext give A, C, B.
Object* DescendentIterator::NextChild()
{
    while (!m_places.empty()) {
        auto& [node, next] = m_places.back();
        if (next >= node->GetNumChildren()) {
            // The references node and next die with the popped entry, so the loop goes round to
            // bind them to the new last one.
            m_places.pop_back();
            continue;
        }
        // The index moves on before the child is returned, so that the walk resumes with the next
        // sibling after finishing the child's subtree.
        return node->GetChild(next++);
    }
    return nullptr;
}

Object* DescendentIterator::GotoNext(bool includeRoot)
{
    if (m_done)
        return nullptr;
    Object* candidate = nullptr;
    if (m_first && includeRoot) {
        // The root is not pushed here because Reset has already done so; a second entry would
        // visit its children twice.
        candidate = GetRoot();
    } else {
        candidate = NextChild();
        if (candidate == nullptr) {
            m_done = 1;
            m_first = 0;
            return nullptr;
        }
        // Pushed before the candidate is returned, so the next call goes to its children first.
        // That gives pre-order, parents before their descendants.
        if (Continue(candidate))
            m_places.emplace_back(candidate, 0);
    }
    m_first = 0;
    // Reached with the root option and a null root, which ends the walk at once.
    if (candidate == nullptr)
        m_done = 1;
    return candidate;
}

// ParentIterator

ParentIterator::ParentIterator(const Object* start, bool includeRoot)
    : DescendentIterator(start, includeRoot), m_parentFilter(std::make_unique<FilterChildren>(Filter::Include))
{
}

ParentIterator::ParentIterator(const Object* start, const Filter& childFilter, bool includeRoot)
    : DescendentIterator(start, includeRoot),
      m_parentFilter(std::make_unique<FilterChildren>(childFilter, Filter::Include))
{
}

ParentIterator::ParentIterator(const Object* start, unsigned type, const Filter& childFilter, bool includeRoot)
    : DescendentIterator(start, type, includeRoot),
      m_parentFilter(std::make_unique<FilterChildren>(childFilter, Filter::Include))
{
}

// walkFilter goes to the base class and tests the object itself, while childFilter is wrapped in a
// FilterChildren and kept apart as m_parentFilter.
ParentIterator::ParentIterator(const Object* start, const Filter& walkFilter, const Filter& childFilter,
                               bool includeRoot)
    : DescendentIterator(start, walkFilter, includeRoot),
      m_parentFilter(std::make_unique<FilterChildren>(childFilter, Filter::Include))
{
}

ParentIterator::ParentIterator(const ParentIterator& other)
    : DescendentIterator(other), m_parentFilter(CopyIteratorFilter(other.m_parentFilter.get()))
{
}

ParentIterator& ParentIterator::operator=(const ParentIterator& other)
{
    if (this != &other) {
        DescendentIterator::operator=(other);
        m_parentFilter = CopyIteratorFilter(other.m_parentFilter.get());
    }
    return *this;
}

ParentIterator::~ParentIterator() = default;

// An object must pass both filters: the base GetNext applies the walk filter, then m_parentFilter
// is asked. The qualified call matters, since a plain GetNext would call this method again.
Object* ParentIterator::GetNext()
{
    for (;;) {
        Object* o = TreeIterator::GetNext();
        if (o == nullptr || (*m_parentFilter)(o))
            return o;
    }
}

std::unique_ptr<Iterator> ParentIterator::Copy() const
{
    return std::make_unique<ParentIterator>(*this);
}

// Goes below an object only if at least one of its children has children. When they are all
// leaves, no parent can be found further down, so the leaves are not even offered. The root is the
// exception, as Reset enters it without asking.
bool ParentIterator::Continue(const Object* o) const
{
    if (o == nullptr)
        return false;
    const int n = o->GetNumChildren();
    for (int i = 0; i < n; ++i) {
        // The TreeNode view of the child is enough, since only its child count is needed.
        const TreeNode* child = o->TreeNode::GetChild(i);
        if (child != nullptr && child->GetNumChildren() > 0)
            return true;
    }
    return false;
}

} // namespace Halcyne

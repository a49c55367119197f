// Bookkeeping for walks over bonded graphs: the order in which reached objects are handed out
// (depth first, breadth first, breadth first to a depth limit) and which were handed out already.
#pragma once

#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Halcyne {

class Object;

class GraphTraversal {
public:
    virtual ~GraphTraversal() = default;
    // Queues the pairs (from, t) for every t of targets, so that the first target is taken first
    // among them.
    virtual void InsertIteratorTarget(Object* from, std::vector<Object*>& targets) = 0;
    virtual void InsertIteratorTarget(Object* from, Object* to) = 0;
    // Takes the next pair whose target was not handed out yet. With nothing pending both
    // arguments stay as they were; when every pending pair was stale, to becomes null.
    virtual void GetIteratorTarget(Object*& from, Object*& to) = 0;
    virtual void Reset() = 0;
};

// Shared state of the three kinds: the pending pairs and the objects handed out.
class PendingTargets : public GraphTraversal {
public:
    void GetIteratorTarget(Object*& from, Object*& to) override;
    void Reset() override;

protected:
    using Target = std::pair<Object*, Object*>;
    std::deque<Target> m_pending;
    std::unordered_set<const Object*> m_handedOut;
};

class DepthFirst : public PendingTargets {
public:
    void InsertIteratorTarget(Object* from, std::vector<Object*>& targets) override;
    void InsertIteratorTarget(Object* from, Object* to) override;
};

class BreadthFirst : public PendingTargets {
public:
    void InsertIteratorTarget(Object* from, std::vector<Object*>& targets) override;
    void InsertIteratorTarget(Object* from, Object* to) override;
};

class DepthLimitedBreadthFirst : public BreadthFirst {
public:
    explicit DepthLimitedBreadthFirst(int maxDepth) : m_maxDepth(maxDepth) {}

    using BreadthFirst::InsertIteratorTarget;
    // Queues the pair only when to lies within the depth limit of the start.
    void InsertIteratorTarget(Object* from, Object* to) override;
    void Reset() override;

private:
    int m_maxDepth;
    std::unordered_map<const Object*, int> m_depth;
};

} // namespace Halcyne

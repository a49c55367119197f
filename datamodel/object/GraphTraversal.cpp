// Depth-first, breadth-first and depth-limited orders over bonded graphs.
#include "datamodel/object/GraphTraversal.h"

namespace Halcyne {

// Decides the order in which a graph walk reaches objects and hands each one out at most once
// between resets. Pairs of source and target are queued at the front for depth first and at the
// back for breadth first. An object may be queued several times, since the handed-out set is
// checked only when a pair is taken.
void PendingTargets::GetIteratorTarget(Object*& from, Object*& to)
{
    if (m_pending.empty())
        return;
    while (!m_pending.empty() && m_handedOut.count(m_pending.front().second) != 0) {
        from = m_pending.front().first;
        m_pending.pop_front();
    }
    if (m_pending.empty()) {
        to = nullptr;
        return;
    }
    from = m_pending.front().first;
    to = m_pending.front().second;
    m_pending.pop_front();
    m_handedOut.insert(to);
}

void PendingTargets::Reset()
{
    m_pending.clear();
    m_handedOut.clear();
}

void DepthFirst::InsertIteratorTarget(Object* from, std::vector<Object*>& targets)
{
    // Pushing at the front reverses the order, so {A, B} goes in as B, A and A comes out first.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        InsertIteratorTarget(from, *it);
}

void DepthFirst::InsertIteratorTarget(Object* from, Object* to)
{
    if (to != nullptr)
        m_pending.emplace_front(from, to);
}

void BreadthFirst::InsertIteratorTarget(Object* from, std::vector<Object*>& targets)
{
    // The virtual call lets the depth-limited kind filter each target.
    for (Object* to : targets)
        InsertIteratorTarget(from, to);
}

void BreadthFirst::InsertIteratorTarget(Object* from, Object* to)
{
    if (to != nullptr)
        m_pending.emplace_back(from, to);
}

void DepthLimitedBreadthFirst::InsertIteratorTarget(Object* from, Object* to)
{
    // A null source marks the start, which gets depth 0; with a limit of 1, targets queued from it
    // pass and new ones beyond those are dropped.
    if (from == nullptr)
        m_depth[nullptr] = -1;
    const auto found = m_depth.find(from);
    if (found == m_depth.end() || to == nullptr)
        return;
    const int depth = found->second + 1;
    if (depth > m_maxDepth)
        return;
    m_depth[to] = depth;
    m_pending.emplace_back(from, to);
}

void DepthLimitedBreadthFirst::Reset()
{
    BreadthFirst::Reset();
    m_depth.clear();
}

} // namespace Halcyne

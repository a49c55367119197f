// WalkBelow: the walk of the nodes below a tree node, parents before children, on an explicit
// stack (trees can be deeper than the call stack allows).
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace Halcyne {

// What a walk does after a visit.
enum class WalkStep { Descend, Prune, Stop };

// Visits every node below top, top excluded, as the node type's GetChild gives them (null
// children are passed over; for Object that includes children that are not Objects, with
// everything below them). Children are counted again at every step, so a visit may change the
// tree below the node it is given. Answers the node at which a visit stopped, else null.
template <class Node, typename Visit>
auto WalkBelow(const Node& top, Visit&& visit) -> decltype(top.GetChild(0))
{
    using Child = std::remove_pointer_t<decltype(top.GetChild(0))>;
    // Most walks start at a leaf (every node made is inserted with what is below it).
    if (top.GetNumChildren() == 0)
        return nullptr;
    // The first levels on the frame, deeper ones on the heap: a walk below a small molecule
    // (a file of many one-atom models makes a million of them) allocates nothing.
    using Frame = std::pair<const Child*, int>;
    constexpr std::size_t kNear = 16;
    Frame near[kNear];
    std::vector<Frame> far;
    std::size_t depth = 1;
    near[0] = {&top, 0};
    const auto at = [&](std::size_t level) -> Frame& { return level < kNear ? near[level] : far[level - kNear]; };
    while (depth > 0) {
        Frame& frame = at(depth - 1);
        const Child* node = frame.first;
        const int next = frame.second++;
        if (next >= node->GetNumChildren()) {
            --depth;
            if (depth >= kNear)
                far.pop_back();
            continue;
        }
        Child* child = node->GetChild(next);
        if (child == nullptr)
            continue;
        const WalkStep step = visit(child);
        if (step == WalkStep::Stop)
            return child;
        // A leaf would be popped at once: the next turn would find it without children.
        if (step == WalkStep::Descend && child->GetNumChildren() > 0) {
            if (depth < kNear)
                near[depth] = {child, 0};
            else
                far.emplace_back(child, 0);
            ++depth;
        }
    }
    return nullptr;
}

// Calls visit on every node below top that is a T, parents before children.
template <class T, class Node, typename Visit>
void ForEachBelowOfClass(const Node& top, Visit&& visit)
{
    WalkBelow(top, [&visit](auto* node) {
        if (node->IsA(T::classType))
            visit(static_cast<T*>(node));
        return WalkStep::Descend;
    });
}

} // namespace Halcyne

// Simplified Cahn-Ingold-Prelog ranking of the four neighbours of a stereocentre and the R/S
// decision from coordinates. Each neighbour grows a branch of nodes, explored sphere by sphere
// with duplicated atoms for multiple bonds and ring closures. Written over a graph accessor so
// that it serves any atom representation:
//   typename Graph::Node                               a copyable atom handle
//   int Graph::GetAttached(Node, Node out[8]) const    attached atoms, at most 8, in bond order
//   int Graph::GetAtomicNumber(Node) const
//   int Graph::GetBondType(Node, Node) const           the bond type joining them, -1 for none
//   Point3d Graph::GetPosition(Node) const
#pragma once

#include "core/Point3d.h"

#include <utility>
#include <vector>

namespace Halcyne {

template <class AtomHandle>
struct PriorityNode {
    AtomHandle atom{};
    int parent = 0;       // index of the node this one was reached from
    int atomicNumber = 0;
    int depth = 0;        // bonds from the stereocentre
    int sum = 0;          // own atomic number plus those of its direct children
    bool terminal = false; // a hydrogen or a ring closure: not expanded
};

template <class AtomHandle>
class PriorityBranch {
public:
    using Node = PriorityNode<AtomHandle>;

    PriorityBranch() { m_nodes.reserve(128); }

    int GetSize() const { return static_cast<int>(m_nodes.size()); }
    const Node& operator[](int i) const { return m_nodes[static_cast<std::size_t>(i)]; }

    // Adds the atom reached from node `parent`; false when it goes back the way it came, or
    // meets an atom already twice on its path. An atom met once on its path closes a ring and
    // is added as a terminal node.
    bool Add(AtomHandle atom, int parent, int atomicNumber)
    {
        if (m_nodes.empty() || parent < 0 || parent >= GetSize())
            parent = 0; // the first node is its own parent
        bool terminal = atomicNumber == 1;
        if (!m_nodes.empty() && parent != 0) {
            const Node& from = (*this)[parent];
            if (from.terminal || atom == (*this)[from.parent].atom)
                return false;
            int seen = 0;
            for (int i = from.parent;;) {
                i = (*this)[i].parent;
                if ((*this)[i].atom == atom)
                    ++seen;
                if (i == 0)
                    break;
            }
            if (seen > 1)
                return false;
            if (seen == 1)
                terminal = true;
        }
        Node node;
        node.atom = atom;
        node.parent = parent;
        node.atomicNumber = atomicNumber;
        node.depth = m_nodes.empty() ? 0 : (*this)[parent].depth + 1;
        node.sum = atomicNumber;
        node.terminal = terminal;
        m_nodes.push_back(node);
        m_nodes[static_cast<std::size_t>(parent)].sum += atomicNumber;
        return true;
    }

    // Bubble sort of nodes 1 onward by parent index, then by falling sum; children follow the
    // moves of their parents.
    void Sort()
    {
        const int n = GetSize();
        if (n < 3)
            return;
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (int i = 1; i + 1 < n; ++i) {
                const Node& a = (*this)[i];
                const Node& b = (*this)[i + 1];
                if (a.parent < b.parent || (a.parent == b.parent && a.sum >= b.sum))
                    continue;
                std::swap(m_nodes[static_cast<std::size_t>(i)], m_nodes[static_cast<std::size_t>(i + 1)]);
                for (int j = i; j < n; ++j) {
                    int& p = m_nodes[static_cast<std::size_t>(j)].parent;
                    if (p == i)
                        p = i + 1;
                    else if (p == i + 1)
                        p = i;
                }
                swapped = true;
            }
        }
    }

    bool operator==(const PriorityBranch& other) const
    {
        if (GetSize() != other.GetSize())
            return false;
        for (int i = 0; i < GetSize(); ++i) {
            if ((*this)[i].atomicNumber != other[i].atomicNumber || (*this)[i].parent != other[i].parent)
                return false;
        }
        return true;
    }

    // Lower priority: the smaller atomic number at the first difference, else fewer nodes.
    bool IsLess(const PriorityBranch& other) const
    {
        const int n = GetSize() < other.GetSize() ? GetSize() : other.GetSize();
        for (int i = 0; i < n; ++i) {
            if ((*this)[i].atomicNumber != other[i].atomicNumber)
                return (*this)[i].atomicNumber < other[i].atomicNumber;
        }
        return GetSize() < other.GetSize();
    }

private:
    std::vector<Node> m_nodes;
};

// Chirality values of the ranking: 0 not determined, 1 not a stereocentre, 2 R, 3 S.
template <class Graph>
int RankChirality(const Graph& graph, typename Graph::Node centre)
{
    using Handle = typename Graph::Node;
    constexpr int kMaxLevel = 40;
    constexpr int kMaxNodes = 255;

    Handle attached[8]{};
    if (graph.GetAttached(centre, attached) < 4)
        return 1;

    const int centreNumber = graph.GetAtomicNumber(centre);
    PriorityBranch<Handle> branches[4];
    bool exhausted[4] = {false, false, false, false};
    for (int k = 0; k < 4; ++k) {
        branches[k].Add(centre, 0, centreNumber);
        branches[k].Add(attached[k], 0, graph.GetAtomicNumber(attached[k]));
    }

    static constexpr int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    int level = 1;
    for (; level < kMaxLevel; ++level) {
        for (int k = 0; k < 4; ++k) {
            if (exhausted[k])
                continue;
            PriorityBranch<Handle>& branch = branches[k];
            if (branch.GetSize() > kMaxNodes)
                return 0;
            bool added = false;
            const int size = branch.GetSize();
            for (int i = 0; i < size; ++i) {
                if (branch[i].terminal || branch[i].depth != level)
                    continue;
                const Handle atom = branch[i].atom;
                Handle next[8]{};
                const int count = graph.GetAttached(atom, next);
                for (int j = 0; j < count; ++j) {
                    const int number = graph.GetAtomicNumber(next[j]);
                    added = branch.Add(next[j], i, number) || added;
                    const int type = graph.GetBondType(atom, next[j]);
                    const int duplicates = (type == 2 || type == 3 || type == 4) ? 1 : type == 6 ? 2 : 0;
                    for (int d = 0; d < duplicates; ++d)
                        added = branch.Add(next[j], i, number) || added;
                }
            }
            if (added)
                branch.Sort();
            else
                exhausted[k] = true;
        }
        bool tie = false;
        for (const auto& pair : kPairs) {
            if (branches[pair[0]] == branches[pair[1]]) {
                if (exhausted[pair[0]] && exhausted[pair[1]])
                    return 1;
                tie = true;
                break;
            }
        }
        if (!tie)
            break;
    }
    if (level >= kMaxLevel)
        return 0;

    // Highest priority first.
    int order[4] = {0, 1, 2, 3};
    for (int i = 1; i < 4; ++i) {
        for (int j = i; j > 0 && branches[order[j - 1]].IsLess(branches[order[j]]); --j)
            std::swap(order[j - 1], order[j]);
    }

    const Point3d origin = graph.GetPosition(centre);
    const Point3d a = graph.GetPosition(branches[order[0]][1].atom) - origin;
    const Point3d b = graph.GetPosition(branches[order[1]][1].atom) - origin;
    const Point3d c = graph.GetPosition(branches[order[2]][1].atom) - origin;
    return a.Cross(b).Dot(c) < 0 ? 2 : 3;
}

} // namespace Halcyne

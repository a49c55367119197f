// FrameList: the ordered frames of an animation or a trajectory with their current position.
// Frames are other objects of the tree, not owned. Each is kept with its node and object
// identifier, so that a frame destroyed while event notification was off (and so never
// reported) is found out through the identifier table and dropped without being touched:
// identifiers are never reused, so a frame whose identifier no longer resolves is gone.
#pragma once

#include "datamodel/object/Base.h"
#include "datamodel/object/TreeNode.h"

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

namespace Halcyne {

template <typename T>
class FrameList {
public:
    struct Entry {
        T* frame;
        TreeNode* node; // the same object, kept so that a dying one is reached only as a node
        uint32_t oid;

        operator T*() const { return frame; }
        bool IsLive() const { return Base::GetObject(oid) != nullptr; }
    };
    using List = std::list<Entry>;
    using Position = typename List::iterator;

    FrameList() : m_current(m_list.end()) {}
    FrameList(const FrameList&) = delete;
    FrameList& operator=(const FrameList&) = delete;

    const List& Frames() const { return m_list; }
    Position Begin() { return m_list.begin(); }
    Position End() { return m_list.end(); }
    bool Empty() const { return m_list.empty(); }
    int CountLive() const
    {
        int count = 0;
        for (const Entry& entry : m_list)
            count += entry.IsLive() ? 1 : 0;
        return count;
    }
    // The live frames in order, as a snapshot for walks that change the list.
    std::vector<T*> LiveFrames() const
    {
        std::vector<T*> frames;
        for (const Entry& entry : m_list)
            if (entry.IsLive())
                frames.push_back(entry.frame);
        return frames;
    }

    // The position of a live frame, or the end. A slot left by a destroyed frame that had the
    // same address is dropped on the way.
    Position Find(const T* frame)
    {
        if (frame == nullptr)
            return m_list.end();
        return FindNode(frame);
    }
    // The same for a node that may be in destruction (only its TreeNode part is used).
    Position FindNode(const TreeNode* node)
    {
        const auto slot = m_slots.find(node);
        if (slot == m_slots.end())
            return m_list.end();
        if (slot->second->oid != node->GetOID()) {
            Erase(slot->second);
            return m_list.end();
        }
        return slot->second;
    }

    void Append(T* frame)
    {
        TreeNode* node = frame;
        m_list.push_back(Entry{frame, node, frame->GetOID()});
        m_slots[node] = std::prev(m_list.end());
    }
    // Takes the entry out (the current position becomes none when it was there); answers the
    // next position.
    Position Erase(Position position)
    {
        if (position == m_current)
            m_current = m_list.end();
        m_slots.erase(position->node);
        return m_list.erase(position);
    }
    void Clear()
    {
        m_list.clear();
        m_slots.clear();
        m_current = m_list.end();
    }
    // Drops every destroyed frame; answers whether there was one.
    bool Prune()
    {
        bool dropped = false;
        for (Position it = m_list.begin(); it != m_list.end();) {
            if (it->IsLive()) {
                ++it;
            } else {
                it = Erase(it);
                dropped = true;
            }
        }
        return dropped;
    }

    // The current position (the end for none) and its frame (null for none or a destroyed one).
    Position GetCurrent() const { return m_current; }
    void SetCurrent(Position position) { m_current = position; }
    T* GetCurrentFrame() const
    {
        return m_current != m_list.end() && m_current->IsLive() ? m_current->frame : nullptr;
    }

    // Moving the current position over live frames; each answers whether there is a current
    // frame afterwards. Next and previous step past the ends to none, and from none they start
    // at the first or the last frame.
    bool IndexFirst()
    {
        m_current = LiveForward(m_list.begin());
        return m_current != m_list.end();
    }
    bool IndexLast()
    {
        m_current = m_list.empty() ? m_list.end() : LiveBackward(std::prev(m_list.end()));
        return m_current != m_list.end();
    }
    bool IndexNext()
    {
        if (m_current == m_list.end())
            return IndexFirst();
        const Position next = std::next(m_current);
        if (!m_current->IsLive())
            Erase(m_current);
        m_current = LiveForward(next);
        return m_current != m_list.end();
    }
    bool IndexPrevious()
    {
        if (m_current == m_list.end())
            return IndexLast();
        const Position before = m_current == m_list.begin() ? m_list.end() : std::prev(m_current);
        if (!m_current->IsLive())
            Erase(m_current);
        m_current = LiveBackward(before);
        return m_current != m_list.end();
    }

private:
    Position LiveForward(Position position)
    {
        while (position != m_list.end() && !position->IsLive())
            position = Erase(position);
        return position;
    }
    Position LiveBackward(Position position)
    {
        while (position != m_list.end()) {
            if (position->IsLive())
                return position;
            const Position before = position == m_list.begin() ? m_list.end() : std::prev(position);
            Erase(position);
            position = before;
        }
        return position;
    }

    List m_list;
    Position m_current;
    std::unordered_map<const TreeNode*, Position> m_slots;
};

} // namespace Halcyne

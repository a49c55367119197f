// EventMaskLevel: the event-mask overrides of one class level with event codes of its own, as an
// intermediate base (class Geometric : public EventMaskLevel<Geometric, Object>). The level keeps
// an 8-bit mask for its class type and hands every other type to Parent; see TreeNode.h.
#pragma once

#include <cstdint>

namespace Halcyne {

template <class Level, class Parent>
class EventMaskLevel : public Parent {
public:
    using Parent::Parent;

    void SetEventMask(unsigned type, unsigned short bits) override
    {
        if (type == Level::classType)
            m_levelMask = static_cast<uint8_t>(m_levelMask | bits);
        else
            Parent::SetEventMask(type, bits);
    }

    void UnsetEventMask(unsigned type, unsigned short bits) override
    {
        if (type == Level::classType)
            m_levelMask = static_cast<uint8_t>(m_levelMask & ~bits);
        else
            Parent::UnsetEventMask(type, bits);
    }

    void ClearEventMask() override
    {
        m_levelMask = 0;
        Parent::ClearEventMask();
    }

protected:
    EventMaskLevel() = default;
    // A copy starts outside any tree, without registrations: its level mask is empty.
    EventMaskLevel(const EventMaskLevel& other) : Parent(other) {}

    // Hides the bases' test: this level's mask for its type, the bases' for theirs.
    bool IsEventMaskSet(unsigned type, unsigned short bits) const
    {
        if (type == Level::classType)
            return (m_levelMask & bits) != 0;
        return Parent::IsEventMaskSet(type, bits);
    }

    void DoNotify(unsigned type, unsigned short eventType, const char* attribute = nullptr, void* data = nullptr)
    {
        this->DoNotifyFor(IsEventMaskSet(type, eventType), type, eventType, attribute, data);
    }

    // The mask itself, for a level that stores it or whose copies keep it.
    uint8_t& LevelMask() { return m_levelMask; }
    uint8_t LevelMask() const { return m_levelMask; }

private:
    // A node made under its parent was inserted before this level existed: the tree
    // registrations above it could set only its bases' bits then.
    uint8_t m_levelMask = static_cast<uint8_t>(this->AncestorTreeBits(Level::classType));
};

} // namespace Halcyne

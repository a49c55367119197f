// EventNotifyPause: turns the process-wide change notices off for its lifetime and gives back
// the switch as it found it, however the scope ends. For building or refreshing objects that
// nobody needs to hear of one by one.
#pragma once

#include "datamodel/object/TreeNode.h"

namespace Halcyne {

class EventNotifyPause {
public:
    EventNotifyPause() : m_was(TreeNode::GetEventNotify()) { TreeNode::SetEventNotify(false); }
    ~EventNotifyPause() { TreeNode::SetEventNotify(m_was); }
    EventNotifyPause(const EventNotifyPause&) = delete;
    EventNotifyPause& operator=(const EventNotifyPause&) = delete;

private:
    bool m_was;
};

} // namespace Halcyne

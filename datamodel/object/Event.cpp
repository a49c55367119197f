// Event records.
#include "datamodel/object/Event.h"

#include "datamodel/object/TreeNode.h"

namespace Halcyne {

// Keeps one callback record with its class and event type, node, data pointers and optional
// attribute text. Copies duplicate the attribute string, so each record owns its own. The node is
// held both as a pointer and as an identifier set together by SetTreeNode, which lets GetTreeNode
// look the node up again instead of using the stored pointer.
Event::Event(unsigned classType, unsigned short eventType, EventCallback callback, bool treeEvent, void* data,
             const char* attribute, void* extraData)
    : m_classType(classType), m_eventType(eventType), m_treeEvent(treeEvent), m_callback(callback), m_data(data),
      m_extraData(extraData)
{
    SetAttribute(attribute);
}

Event::Event(const Event& other)
    : m_classType(other.m_classType), m_eventType(other.m_eventType), m_treeEvent(other.m_treeEvent),
      m_processed(false), m_callback(other.m_callback), m_classInstance(other.m_classInstance), m_data(other.m_data),
      m_extraData(other.m_extraData),
      m_attribute(other.m_attribute ? std::make_unique<std::string>(*other.m_attribute) : nullptr),
      m_treeNode(other.m_treeNode), m_treeNodeOID(other.m_treeNodeOID)
{
}

// Leaves the target's class instance and processed mark as they were, whereas the copy constructor
// takes over the instance and clears the mark.
Event& Event::operator=(const Event& other)
{
    if (this != &other) {
        m_classType = other.m_classType;
        m_eventType = other.m_eventType;
        m_callback = other.m_callback;
        m_data = other.m_data;
        m_extraData = other.m_extraData;
        m_attribute = other.m_attribute ? std::make_unique<std::string>(*other.m_attribute) : nullptr;
        m_treeNode = other.m_treeNode;
        m_treeNodeOID = other.m_treeNodeOID;
        m_treeEvent = other.m_treeEvent;
    }
    return *this;
}

void Event::SetAttribute(const char* attribute)
{
    if (attribute != nullptr)
        m_attribute = std::make_unique<std::string>(attribute);
    else
        m_attribute.reset();
}

void Event::SetTreeNode(TreeNode* node)
{
    m_treeNode = node;
    // Reads the identifier from the node itself, so a non-null node must still be alive at this
    // call.
    m_treeNodeOID = node != nullptr ? node->GetOID() : 0;
}

TreeNode* Event::GetTreeNode(bool resolve) const
{
    if (!resolve)
        return m_treeNode;
    return dynamic_cast<TreeNode*>(Base::GetObject(m_treeNodeOID));
}

bool Event::operator==(const Event& other) const
{
    // A missing attribute acts as a wildcard: none equals "A" and none equals "B", yet "A" differs
    // from "B". Equality is therefore not transitive.
    const bool attributesMatch = !m_attribute || !other.m_attribute || *m_attribute == *other.m_attribute;
    return m_classType == other.m_classType && m_eventType == other.m_eventType && m_callback == other.m_callback &&
           m_data == other.m_data && m_extraData == other.m_extraData && m_treeNode == other.m_treeNode &&
           m_treeNodeOID == other.m_treeNodeOID && m_treeEvent == other.m_treeEvent && attributesMatch;
}

} // namespace Halcyne

// Event: a registration of a callback on a tree node, and the record handed to the callback when
// a matching change is raised (see TreeNode for the delivery rules).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Halcyne {

class Base;
class Event;
class TreeNode;

using EventCallback = void (*)(Event& event);

class Event {
public:
    Event() = default;
    // A registration (or a record to compare with one): class instance, node and identifier 0.
    Event(unsigned classType, unsigned short eventType, EventCallback callback, bool treeEvent, void* data,
          const char* attribute, void* extraData = nullptr);
    // Everything but the processed mark, which starts false.
    Event(const Event& other);
    // The fields that equality compares, attribute included.
    Event& operator=(const Event& other);
    // Registrations are held by value: moving one (a list growing or closing up during a
    // delivery) keeps everything, the processed mark included.
    Event(Event&& other) noexcept = default;
    Event& operator=(Event&& other) noexcept = default;
    ~Event() = default;

    unsigned GetClassType() const { return m_classType; }
    void SetClassType(unsigned type) { m_classType = type; }
    unsigned short GetEventType() const { return m_eventType; }
    void SetEventType(unsigned short type) { m_eventType = type; }
    EventCallback GetCallback() const { return m_callback; }
    void SetCallback(EventCallback callback) { m_callback = callback; }
    const Base* GetClassInstance() const { return m_classInstance; }
    void SetClassInstance(const Base* instance) { m_classInstance = instance; }
    void* GetData() const { return m_data; }
    void SetData(void* data) { m_data = data; }
    void* GetExtraData() const { return m_extraData; }
    void SetExtraData(void* data) { m_extraData = data; }
    // The attribute, or null when there is none.
    const char* GetAttribute() const { return m_attribute ? m_attribute->c_str() : nullptr; }
    // Replaces the attribute with a copy of the text; null removes it.
    void SetAttribute(const char* attribute);
    bool GetTreeEvent() const { return m_treeEvent; }
    void SetTreeEvent(bool treeEvent) { m_treeEvent = treeEvent; }
    bool GetProcessed() const { return m_processed; }
    void SetProcessed(bool processed) { m_processed = processed; }

    uint32_t GetTreeNodeOID() const { return m_treeNodeOID; }
    // Stores the node and its identifier.
    void SetTreeNode(TreeNode* node);
    // With resolve, the node found again through the stored identifier (null once it is
    // destroyed); without, the stored pointer.
    TreeNode* GetTreeNode(bool resolve) const;

    bool CheckType(unsigned classType, unsigned short eventType) const
    {
        return m_classType == classType && m_eventType == eventType;
    }

    // Class type, event type, callback, data, extra data, node, node identifier and tree flag;
    // attributes match when either event has none or both texts are equal.
    bool operator==(const Event& other) const;

private:
    // Every bond registers on both its atoms, so records are packed (64 bytes); attributes are
    // rare and live apart.
    unsigned m_classType = 0;
    unsigned short m_eventType = 0;
    bool m_treeEvent = false;
    bool m_processed = false;
    EventCallback m_callback = nullptr;
    const Base* m_classInstance = nullptr;
    void* m_data = nullptr;
    void* m_extraData = nullptr;
    std::unique_ptr<std::string> m_attribute;
    TreeNode* m_treeNode = nullptr;
    uint32_t m_treeNodeOID = 0;
};

} // namespace Halcyne

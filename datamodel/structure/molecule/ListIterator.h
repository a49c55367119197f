// ListIterator: an Iterator over a list of object pointers (or of entries that convert to
// them), handing them out in list order. Animations and trajectories give their frames out
// through it.
#pragma once

#include "datamodel/object/Iterator.h"

#include <list>
#include <memory>

namespace Halcyne {

template <typename T, typename List = std::list<T*>>
class ListIterator : public Iterator {
public:

    // Over no list: GetNext answers null at once.
    ListIterator() = default;
    explicit ListIterator(const List* list) : m_list(list)
    {
        if (m_list != nullptr)
            m_position = m_list->begin();
    }

    // The element at the position, then the position moves on; null at the end.
    Object* GetNext() override
    {
        if (m_list == nullptr || m_position == m_list->end())
            return nullptr;
        T* element = *m_position;
        ++m_position;
        return element;
    }
    // The element at the position without moving; null at the end.
    Object* PeekNext() const
    {
        if (m_list == nullptr || m_position == m_list->end())
            return nullptr;
        return *m_position;
    }
    void Reset() override
    {
        if (m_list != nullptr)
            m_position = m_list->begin();
    }
    std::unique_ptr<Iterator> Copy() const override { return std::make_unique<ListIterator>(*this); }

private:
    const List* m_list = nullptr;
    typename List::const_iterator m_position{};
};

} // namespace Halcyne

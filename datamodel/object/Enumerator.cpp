// Enumerators and their filters.
#include "datamodel/object/Enumerator.h"

namespace Halcyne {

// Gives each enumerator its own copy of the filter, on construction, copying and assignment alike,
// so changing or destroying one leaves the others intact; without a filter, any non-null object is
// valid.
Enumerator::Enumerator(const Filter* filter) : m_filter(filter != nullptr ? filter->Copy() : nullptr) {}

Enumerator::Enumerator(const Enumerator& other) : m_filter(other.m_filter ? other.m_filter->Copy() : nullptr) {}

Enumerator& Enumerator::operator=(const Enumerator& other)
{
    if (this != &other)
        m_filter = other.m_filter ? other.m_filter->Copy() : nullptr;
    return *this;
}

bool Enumerator::IsValidObject(Object* object) const
{
    return object != nullptr && (!m_filter || (*m_filter)(object));
}

} // namespace Halcyne

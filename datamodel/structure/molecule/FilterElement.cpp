// FilterElement: the element test of atoms.
#include "datamodel/structure/molecule/FilterElement.h"

#include "datamodel/structure/molecule/Atom.h"

#include <algorithm>

namespace Halcyne {

FilterElement::FilterElement(FilterMode mode) : Filter(mode) {}

FilterElement::FilterElement(ElementType type, FilterMode mode) : Filter(mode), m_types{type} {}

FilterElement::FilterElement(const ElementType* types, int count, FilterMode mode) : Filter(mode)
{
    // A null array or a count of zero or less leaves the list empty, and an empty list makes
    // DoTest accept any atom.
    if (types != nullptr && count > 0)
        m_types.assign(types, types + count);
}

std::unique_ptr<Filter> FilterElement::Copy() const
{
    return std::make_unique<FilterElement>(*this);
}

bool FilterElement::IsValidObject(const Object* o) const
{
    return o != nullptr && o->IsA(Atom::classType);
}

bool FilterElement::DoTest(const Object* o) const
{
    // This comes before the empty-list answer, so null and non-atoms are rejected even when any
    // element is accepted, and the cast below is reached only by objects that are atoms.
    if (!IsValidObject(o))
        return false;
    if (m_types.empty())
        return true;
    const ElementType type = static_cast<const Atom*>(o)->GetElementType();
    return std::find(m_types.begin(), m_types.end(), type) != m_types.end();
}

} // namespace Halcyne

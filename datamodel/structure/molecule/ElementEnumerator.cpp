// ElementEnumerator: the distinct elements of atoms.
#include "datamodel/structure/molecule/ElementEnumerator.h"

#include "datamodel/structure/molecule/Atom.h"

namespace Halcyne {

// Enumerate passes each accepted atom's element to the overridable AddElement, which lists it
// unless it is null.
ElementEnumerator::ElementEnumerator(ElementArray* out, const Filter* f) : DistinctValueEnumerator(out, f) {}

bool ElementEnumerator::IsValidObject(Object* o) const
{
    // The static_cast in Enumerate relies on this type test.
    return o != nullptr && o->IsA(Atom::classType) && Enumerator::IsValidObject(o);
}

bool ElementEnumerator::Enumerate(Object* o, int)
{
    if (IsValidObject(o))
        AddElement(static_cast<Atom*>(o)->GetElement(), o);
    // True for rejected objects too, so the result does not tell whether anything was listed.
    return true;
}

void ElementEnumerator::AddElement(const Element* element, Object*)
{
    if (element != nullptr)
        List(element);
}

} // namespace Halcyne

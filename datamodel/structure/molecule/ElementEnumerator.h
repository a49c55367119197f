// ElementEnumerator: lists the distinct elements of the atoms visited, in the order first met.
// It lives with the atoms because it reads them; the enumerator protocol is the object model's.
#pragma once

#include "datamodel/object/Enumerators.h"
#include "datamodel/structure/elements/ElementType.h"

namespace Halcyne {

class ElementEnumerator : public DistinctValueEnumerator<const Element*> {
public:
    ElementEnumerator(ElementArray* out, const Filter* f);
    bool Enumerate(Object* o, int index) override;
    bool IsValidObject(Object* o) const override;
    virtual void AddElement(const Element* element, Object* o);
};

} // namespace Halcyne

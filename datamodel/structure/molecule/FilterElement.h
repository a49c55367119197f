// FilterElement: accepts the atoms whose element is one of a list (any atom when the list is
// empty). It lives with the atoms because it reads them; the filter protocol is the object
// model's.
#pragma once

#include "datamodel/object/Filter.h"
#include "datamodel/structure/elements/ElementType.h"

#include <memory>
#include <vector>

namespace Halcyne {

class FilterElement : public Filter {
public:
    explicit FilterElement(FilterMode mode = Include);
    FilterElement(ElementType type, FilterMode mode = Include);
    FilterElement(const ElementType* types, int count, FilterMode mode = Include);
    std::unique_ptr<Filter> Copy() const override;

protected:
    bool DoTest(const Object* o) const override;
    virtual bool IsValidObject(const Object* o) const;

private:
    std::vector<ElementType> m_types;
};

} // namespace Halcyne

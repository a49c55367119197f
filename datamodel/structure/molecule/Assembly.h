// Assembly: a plain grouping node that keeps objects of one kind together under a label. It has
// no data or drawing of its own (display style 0); its children are drawn as usual.
#pragma once

#include "datamodel/object/Object.h"

namespace Halcyne {

class Assembly : public Object {
    HALCYNE_DECLARE_CLASS(Assembly)

public:
    explicit Assembly(Object* parent);
    ~Assembly() override;
    Assembly& operator=(const Assembly&) = delete;

    std::unique_ptr<Base> ShallowCopy() const override;

protected:
    Assembly();
    Assembly(const Assembly& other);
};

} // namespace Halcyne

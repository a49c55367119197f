// Assembly: registration and copying; everything else is Object's.
#include "datamodel/structure/molecule/Assembly.h"

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(Assembly, Object)

Assembly::Assembly() = default;

Assembly::Assembly(Object* parent) : Object(parent) {}

Assembly::Assembly(const Assembly& other) = default;

Assembly::~Assembly() = default;

std::unique_ptr<Base> Assembly::ShallowCopy() const
{
    return std::unique_ptr<Base>(new Assembly(*this));
}

} // namespace Halcyne

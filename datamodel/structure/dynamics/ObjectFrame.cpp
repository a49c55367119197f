// ObjectFrame: registration; the base frame holds no state.
#include "datamodel/structure/dynamics/ObjectFrame.h"

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(ObjectFrame, Object)

ObjectFrame::ObjectFrame() = default;

ObjectFrame::ObjectFrame(const ObjectFrame& other) = default;

ObjectFrame::~ObjectFrame() = default;

std::unique_ptr<Base> ObjectFrame::ShallowCopy() const
{
    return std::unique_ptr<Base>(new ObjectFrame(*this));
}

void ObjectFrame::Apply(Object* /*target*/) {}

} // namespace Halcyne

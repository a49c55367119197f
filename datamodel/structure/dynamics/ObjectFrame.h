// ObjectFrame: the stored state of one object at one step of a trajectory. The base stores
// nothing and applies nothing; each derived kind knows one kind of object (an atom's position,
// a cell's shape) and writes its state into such an object.
#pragma once

#include "datamodel/object/Object.h"

namespace Halcyne {

class ObjectFrame : public Object {
    HALCYNE_DECLARE_CLASS(ObjectFrame)

public:
    ObjectFrame();
    ObjectFrame(const ObjectFrame& other);
    ~ObjectFrame() override;
    ObjectFrame& operator=(const ObjectFrame&) = delete;

    // A frame copies as a frame (checkpoints keep trajectories as they were).
    std::unique_ptr<Base> ShallowCopy() const override;
    // Writes the stored state into the target when it is of the kind the frame serves.
    virtual void Apply(Object* target);
};

} // namespace Halcyne

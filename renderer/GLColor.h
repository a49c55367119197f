// The current GL colour from a colour of ours, opaque: shared by the drawing of 3-D kinds and
// of annotations.
#pragma once

#include "core/Color.h"

#include <GL/gl.h>

namespace Halcyne {

inline void PlainColor(const Color& c)
{
    glColor3ub(c.GetR(), c.GetG(), c.GetB());
}

} // namespace Halcyne

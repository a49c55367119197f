// Trackball: the rotation of one mouse step, as a virtual trackball (points on a sphere around
// the window centre) or as screen-axis rotation (Shift: about the viewing axis).
#pragma once

#include "platform/WinGeometry.h"

class Trackball {
public:
    // Key-state bit of the Shift key in the flags of a mouse step.
    static constexpr unsigned kShift = 4;

    // Angles in degrees about the x, y and z axes for the step from → to. A radius or window
    // centre that leaves no divisor (radius 0, min(centre) 0) gives no turn, never NaN.
    static void GetRotationAngles(bool trackball, CPoint centre, int radius, CPoint from, CPoint to, unsigned flags,
                                  float& rx, float& ry, float& rz);
};

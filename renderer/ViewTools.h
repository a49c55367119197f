// ViewTools: one mouse step of the view tools (rotation, translation, zoom, light rotation)
// applied to a renderer. Each step writes the renderer and returns what changed, for the
// owner's callbacks; a step that a too small window leaves without divisor changes nothing and
// returns false, so no NaN or infinity ever reaches the renderer or a callback.
#pragma once

#include "core/Matrix4x4.h"
#include "core/Point3d.h"
#include "platform/WinGeometry.h"

class CRender3D;

namespace ViewTools {

// p is the new mouse point, q the previous one (window pixels).
struct Step {
    CPoint p;
    CPoint q;
    unsigned flags = 0;
};

// Rotation tool: trackball about the window centre with radius 0.8 × min(W, H)/2, or
// screen-axis rotation; the model matrix becomes M × Rx × Ry × Rz.
bool Rotate(CRender3D& renderer, bool trackball, const Step& step, Halcyne::Matrix4x4& model);
// Translation tool over a client area: moves the model matrix's x and y translation.
bool Translate(CRender3D& renderer, const CSize& client, const Step& step, Halcyne::Matrix4x4& model);
// Zoom tool over a client area: scales the view size (projections 0 and 1, sizeChanged true)
// or the view scale (2 and 3) by exp(1.5 × dy / m); value is the new one.
bool Zoom(CRender3D& renderer, const CSize& client, const Step& step, double& value, bool& sizeChanged);
// Light tool: turns light i's direction by the screen-axis rotation of the step.
bool RotateLight(CRender3D& renderer, int light, const Step& step, Halcyne::Point3d& position);

} // namespace ViewTools

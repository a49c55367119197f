// The view tools' steps. Screen pixels have y down, the model's view y up, hence the sign
// changes of the vertical moves.
#include "renderer/ViewTools.h"

#include "core/GraphicsAttributes.h"
#include "core/Matrix3x3.h"
#include "renderer/Render.h"
#include "renderer/Trackball.h"

#include <algorithm>
#include <cmath>

using Halcyne::Matrix3x3;
using Halcyne::Matrix4x4;
using Halcyne::Point3d;

namespace ViewTools {
namespace {
// Centre and trackball radius of the renderer's window: integer halves, 0.8 of the smaller.
void CentreAndRadius(const CRender3D& renderer, CPoint& centre, int& radius)
{
    // A window of 801 × 600 gives centre (400, 300) and radius 240.
    const CSize& size = renderer.GetWindowSize();
    centre = CPoint(size.cx / 2, size.cy / 2);
    radius = static_cast<int>((std::min(size.cx, size.cy) / 2) * 0.8);
}

bool Finite(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }
} // namespace

bool Rotate(CRender3D& renderer, bool trackball, const Step& step, Matrix4x4& model)
{
    CPoint centre;
    int radius = 0;
    CentreAndRadius(renderer, centre, radius);
    float rx = 0, ry = 0, rz = 0;
    // The new point goes in as the start and the previous one as the end, which sets the sign of
    // the angles. In an 800 × 600 window without trackball or Shift, moving 30 pixels down gives
    // rx = 30 × 200 / 600 = 10°.
    Trackball::GetRotationAngles(trackball, centre, radius, step.p, step.q, step.flags, rx, ry, rz);
    if (!Finite(rx, ry, rz))
        return false;
    renderer.GetModelMatrix(&model);
    // Points multiply from the left, so the new rotations act after the existing model matrix,
    // about the view's axes rather than the model's own.
    model = model * Matrix4x4(Halcyne::XAxis, rx) * Matrix4x4(Halcyne::YAxis, ry) * Matrix4x4(Halcyne::ZAxis, rz);
    renderer.SetModelMatrix(&model);
    return true;
}

bool Translate(CRender3D& renderer, const CSize& client, const Step& step, Matrix4x4& model)
{
    const double m = std::min(client.cx, client.cy);
    const double dx = step.p.x - step.q.x, dy = step.q.y - step.p.y;
    double tx = 0, ty = 0;
    const CRender3D::Projection projection = renderer.GetProjection();
    if (projection == CRender3D::Orthographic || projection == CRender3D::Perspective) {
        if (m <= 0)
            return false;
        // The smaller client side spans the view size: at view size 10 and a side of 600, a drag
        // of 60 pixels moves the model by 1.
        tx = renderer.GetViewSize() * dx / m;
        ty = renderer.GetViewSize() * dy / m;
    } else {
        const double scale = renderer.GetViewScale();
        // Written as a negation so that NaN is refused along with zero and negative scales.
        if (!(scale > 0))
            return false;
        tx = dx / scale;
        ty = dy / scale;
    }
    if (!std::isfinite(tx) || !std::isfinite(ty))
        return false;
    renderer.GetModelMatrix(&model);
    // Row 3 holds the translation, so adding to it shifts the model along the view's axes whatever
    // its rotation.
    model(3, 0) += tx;
    model(3, 1) += ty;
    renderer.SetModelMatrix(&model);
    return true;
}

bool Zoom(CRender3D& renderer, const CSize& client, const Step& step, double& value, bool& sizeChanged)
{
    const double m = std::min(client.cx, client.cy);
    if (m <= 0)
        return false;
    // The exponential keeps the factor positive and makes a drag back undo the drag out. With m =
    // 600, 200 pixels down give exp(0.5), about 1.65, so a view size of 10 becomes about 16.5.
    const double f = std::exp(1.5 * (step.p.y - step.q.y) / m);
    const CRender3D::Projection projection = renderer.GetProjection();
    sizeChanged = projection == CRender3D::Orthographic || projection == CRender3D::Perspective;
    // A larger view size and a smaller view scale both shrink the picture, hence the division.
    // Both outputs are written before the check below, so they count only when the result is true.
    value = sizeChanged ? renderer.GetViewSize() * f : renderer.GetViewScale() / f;
    if (!std::isfinite(value) || !(value > 0))
        return false;
    if (sizeChanged)
        renderer.SetViewSize(static_cast<float>(value));
    else
        renderer.SetViewScale(static_cast<float>(value));
    return true;
}

bool RotateLight(CRender3D& renderer, int light, const Step& step, Point3d& position)
{
    CPoint centre;
    int radius = 0;
    CentreAndRadius(renderer, centre, radius);
    float rx = 0, ry = 0, rz = 0;
    // Screen-axis rotation does not use the radius; it is passed only to fill the parameter.
    Trackball::GetRotationAngles(false, centre, radius, step.p, step.q, step.flags, rx, ry, rz);
    if (!Finite(rx, ry, rz))
        return false;
    Halcyne::LightSource source = renderer.GetLight(light);
    position = source.GetPosition();
    // The same x, y, z order as in Rotate; a rotation keeps the vector's length.
    position = position * Matrix3x3(Halcyne::XAxis, rx);
    position = position * Matrix3x3(Halcyne::YAxis, ry);
    position = position * Matrix3x3(Halcyne::ZAxis, rz);
    source.SetPosition(position);
    // The rotated position is in a local copy, so it takes effect only once it is handed back.
    renderer.SetLight(light, source);
    return true;
}

} // namespace ViewTools

// RenderHelper: binding, settings, the mouse protocol of the tools, picking and the selection
// feedback, and rendering into a new picture.
#include "renderer/RenderHelper.h"

#include "core/Color.h"
#include "core/DisplayList3D.h"
#include "core/GraphicsAttributes.h"
#include "core/Matrix4x4.h"
#include "renderer/OffscreenPicture.h"
#include "renderer/RenderAttributes.h"
#include "renderer/ViewTools.h"

#include <utility>

using Halcyne::Color;
using Halcyne::DisplayList3D;
using Halcyne::LightSource;
using Halcyne::Matrix4x4;
using Halcyne::Point2d;
using Halcyne::Point3d;

RenderHelper::~RenderHelper()
{
    Destroy();
}

bool RenderHelper::Create(RenderWindow* window, bool accelerate, bool hardwareStereo)
{
    // A helper is bound to one window for its life: a second call, or a null window, changes
    // nothing and returns false.
    if (m_window != nullptr || window == nullptr)
        return false;
    m_window = window;
    return UseDC(window->GetPicture(), accelerate, hardwareStereo);
}

bool RenderHelper::UseDC(OffscreenPicture* picture, bool accelerate, bool hardwareStereo)
{
    if (picture == nullptr)
        return false;
    // The pointer is kept, not the picture, so the picture must outlive its use by this helper.
    m_picture = picture;
    // Both switches are static, shared by all renderers. They are saved, set for this one Create
    // and put back whether or not it succeeds, so other renderers keep their settings.
    const int disable = CRenderWGL::GetDisableAcceleration();
    const int stereo = CRenderWGL::GetEnableHardwareStereo();
    CRenderWGL::SetDisableAcceleration(accelerate ? 0 : 1);
    CRenderWGL::SetEnableHardwareStereo(hardwareStereo ? 1 : 0);
    const bool ok = m_renderer.Create(picture, 1);
    CRenderWGL::SetDisableAcceleration(disable);
    CRenderWGL::SetEnableHardwareStereo(stereo);
    if (ok) {
        m_created = true;
        // Between frames the thread's context belongs to the window system (a window's own
        // context cannot be made current over it); the renderer takes it back to draw.
        m_renderer.MakeCurrent(false);
    }
    return ok;
}

void RenderHelper::Destroy()
{
    // The window keeps its picture; nothing is drawn into it any more.
    if (m_window != nullptr)
        m_picture = nullptr;
}

void RenderHelper::Draw(const DisplayList3D* list)
{
    // Both conditions are needed: m_created records that the renderer was set up, and m_picture
    // goes back to null in Destroy.
    if (m_created && m_picture != nullptr)
        m_renderer.Render(list);
}

void RenderHelper::Draw(const std::vector<const DisplayList3D*>& lists)
{
    if (m_created && m_picture != nullptr)
        m_renderer.Render(lists);
}

// Counterpart of GetRenderAttributes: a new setting belongs in both, or a round trip loses it.
// Several values are narrowed to float here, so 0.1 does not read back as exactly the same double.
void RenderHelper::SetRenderAttributes(const RenderAttributes& a)
{
    CRenderWGL& r = m_renderer;
    r.SetWindowSize(a.GetWindowSize());
    r.SetViewSize(static_cast<float>(a.GetViewSize()));
    r.SetViewScale(static_cast<float>(a.GetViewScale()));
    r.SetQuality(a.GetQuality());
    r.SetProjection(a.GetProjection());
    r.SetPerspectiveAngle(static_cast<float>(a.GetPerspectiveAngle()));
    r.SetFog(a.GetDepthCue());
    r.SetAntialiasing(a.GetAntialiasing());
    r.SetStereo(a.GetSplitScreenStereo());
    r.SetStereoAngle(static_cast<float>(a.GetSplitScreenStereoAngle()));
    r.SetBkColor(a.GetBackgroundColor());
    r.SetModelMatrix(&a.GetMatrix());
    r.SetStereoSeparationAdjFactor(static_cast<float>(a.GetStereoSeparationAdjFactor()));
    r.SetStereoSkewAdjFactor(static_cast<float>(a.GetStereoSkewAdjFactor()));
    // Runs over the renderer's lights, so the attributes are asked for each index the renderer
    // has.
    for (int i = 0; i < r.GetMaxLights(); ++i)
        r.SetLight(i, LightSource(a.GetLightPosition(i), a.GetLightColor(i), a.GetLightEnabled(i)));
    r.SetAmbientLight(a.GetAmbientLight());
    r.SetLineWidth(static_cast<float>(a.GetLineWidth()));
    r.SetFontScale(static_cast<float>(a.GetFontScale()));
    r.SetZNearAdj(static_cast<float>(a.GetZNearAdj()));
    r.SetZFarAdj(static_cast<float>(a.GetZFarAdj()));
    for (int i = 0; i < r.GetMaxClipPlanes(); ++i) {
        r.SetClipPlane(i, a.GetClipPlane(i));
        r.SetClipPlaneEnabled(i, a.GetClipPlaneEnabled(i));
        r.SetClipPlaneType(i, a.GetClipPlaneType(i));
    }
}

RenderAttributes RenderHelper::GetRenderAttributes() const
{
    const CRenderWGL& r = m_renderer;
    RenderAttributes a;
    a.SetWindowSize(r.GetWindowSize());
    a.SetViewSize(r.GetViewSize());
    a.SetViewScale(r.GetViewScale());
    a.SetQuality(r.GetQuality());
    a.SetProjection(r.GetProjection());
    a.SetPerspectiveAngle(r.GetPerspectiveAngle());
    a.SetDepthCue(r.GetFog());
    a.SetAntialiasing(r.GetAntialiasing());
    a.SetSplitScreenStereo(r.GetStereo());
    a.SetSplitScreenStereoAngle(r.GetStereoAngle());
    a.SetBackgroundColor(r.GetBkColor());
    // Starts as the identity and is then filled by the renderer through the pointer.
    Matrix4x4 m(Matrix4x4::IdentityMatrix);
    r.GetModelMatrix(&m);
    a.SetMatrix(m);
    a.SetStereoSeparationAdjFactor(r.GetStereoSeparationAdjFactor());
    a.SetStereoSkewAdjFactor(r.GetStereoSkewAdjFactor());
    // Stops at the smaller of the two counts, so neither side is asked for a light it does not
    // have. The clip planes below do the same.
    for (int i = 0; i < r.GetMaxLights() && i < a.GetMaxLights(); ++i) {
        const LightSource light = r.GetLight(i);
        a.SetLightPosition(i, light.GetPosition());
        a.SetLightColor(i, light.GetColor());
        a.SetLightEnabled(i, light.GetEnabled());
    }
    a.SetAmbientLight(r.GetAmbientLight());
    a.SetLineWidth(r.GetLineWidth());
    a.SetFontScale(r.GetFontScale());
    a.SetZNearAdj(r.GetZNearAdj());
    a.SetZFarAdj(r.GetZFarAdj());
    for (int i = 0; i < r.GetMaxClipPlanes() && i < a.GetMaxClipPlanes(); ++i) {
        a.SetClipPlane(i, r.GetClipPlane(i));
        a.SetClipPlaneEnabled(i, r.GetClipPlaneEnabled(i));
        a.SetClipPlaneType(i, r.GetClipPlaneType(i));
    }
    return a;
}

// Callbacks: nothing here.

void RenderHelper::OnSelection(unsigned, SelectionEventType, const Halcyne::OIDArray&) {}
// While moving, the button is -1 when none is held.
void RenderHelper::OnRawEvent(unsigned, int, CPoint, RawEventType) {}
void RenderHelper::OnKey(unsigned char, unsigned, unsigned, KeyEvent) {}
void RenderHelper::OnMatrixChanged(const Matrix4x4&) {}
// A zoom step that takes effect calls either this or OnViewScaleChanged, not both.
void RenderHelper::OnViewSizeChanged(double) {}
void RenderHelper::OnViewScaleChanged(double) {}
void RenderHelper::OnLightPositionChanged(int, const Point3d&) {}

// Mouse

void RenderHelper::ButtonDown(const DisplayList3D& list, int button, unsigned flags, const CPoint& point)
{
    if (m_window == nullptr)
        return;
    // The button serves as an index; MouseMove looks at 0 to 2.
    m_buttonDown[button] = true;
    // Equal start and current points mean "not moved yet", which ButtonUp uses to tell a click
    // from a drag.
    m_start = m_current = point;
    m_rubberBand = CRect(0, 0, 0, 0);
    m_lasso.assign(1, point);
    m_lassoShown = false;
    // Capture keeps moves and the release coming when the pointer leaves the window. ButtonUp
    // gives it back.
    m_window->SetCapture(true);
    // The selection tool picks on the press itself, with any button. The view tools wait for the
    // release, because the press may begin a drag.
    if (m_tool == RawTool)
        OnRawEvent(flags, button, point, RawButtonDown);
    else if (m_tool == SelectionTool)
        SelectObjectsAtPoint(list, m_start, flags, Click);
}

void RenderHelper::MouseMove(unsigned flags, CPoint point)
{
    if (m_tool == RawTool) {
        // Reports the lowest button held: with 1 and 2 down it is 1.
        int button = -1;
        for (int b = 0; b < 3 && button < 0; ++b) {
            if (m_buttonDown[b])
                button = b;
        }
        m_current = point;
        OnRawEvent(flags, button, point, RawMove);
        return;
    }
    // Drags belong to button 0. Moves with another button leave m_current at the press point, so
    // its release still counts as a click.
    if (!m_buttonDown[0])
        return;
    if (m_tool == SelectionTool) {
        if (m_selectionTool == RectangleSelection) {
            DrawSelectionRectangle(point);
        } else {
            m_lasso.push_back(point);
            DrawSelectionLasso(1);
        }
    } else {
        ViewStep(flags, point);
    }
    // Updated last, because ViewStep needs the previous point to work out the step.
    m_current = point;
}

void RenderHelper::ViewStep(unsigned flags, const CPoint& p)
{
    const ViewTools::Step step{p, m_current, flags};
    // Without a window the renderer's own size stands in for the client size.
    const CSize client = m_window != nullptr ? m_window->GetClientSize() : m_renderer.GetWindowSize();
    switch (m_tool) {
    case RotationTool: {
        Matrix4x4 model(Matrix4x4::IdentityMatrix);
        // The tool changes m_renderer itself and hands back the new matrix; the callback runs only
        // when it reports a change. Nothing is redrawn here, and the other tools follow the same
        // pattern.
        if (ViewTools::Rotate(m_renderer, m_rotationTool == TrackballRotation, step, model))
            OnMatrixChanged(model);
        break;
    }
    case TranslationTool: {
        Matrix4x4 model(Matrix4x4::IdentityMatrix);
        if (ViewTools::Translate(m_renderer, client, step, model))
            OnMatrixChanged(model);
        break;
    }
    case ZoomTool: {
        // One value serves both cases: sizeChanged tells whether it is the new view size or the
        // new view scale.
        double value = 0;
        bool sizeChanged = false;
        if (ViewTools::Zoom(m_renderer, client, step, value, sizeChanged)) {
            if (sizeChanged)
                OnViewSizeChanged(value);
            else
                OnViewScaleChanged(value);
        }
        break;
    }
    case LightRotationTool: {
        Point3d position;
        if (ViewTools::RotateLight(m_renderer, m_rotatingLight, step, position))
            OnLightPositionChanged(m_rotatingLight, position);
        break;
    }
    default:
        break;
    }
}

void RenderHelper::ButtonUp(const DisplayList3D& list, int button, unsigned flags, const CPoint& point)
{
    // Without a window no press was taken either.
    if (m_window == nullptr)
        return;
    // Compares the press with the last recorded move, not with the release point. A drag that
    // comes back to its first pixel counts as a click.
    const bool moved = !(m_start == m_current);
    if (button == 0 && m_tool == SelectionTool) {
        if (!moved) {
            SelectObjectsAtPoint(list, m_start, flags, Click);
        } else if (m_selectionTool == RectangleSelection) {
            // The band is taken away before the pick, so OnSelection runs with it already gone.
            EraseSelectionRectangle();
            SelectObjectsInRectangle(list, m_current, m_start, flags);
        } else {
            // Closes the outline by repeating the first point. A press at A with moves to B and C
            // gives A, B, C, C, A; the doubled C adds an edge of no length.
            m_lasso.push_back(m_current);
            m_lasso.push_back(m_lasso.front());
            DrawSelectionLasso(2);
            DrawSelectionLasso(0);
            SelectObjectsInLasso(list, m_lasso, flags);
        }
    } else if (m_tool != RawTool && !moved) {
        // Reached by view tools on a click and by the selection tool's other buttons, so objects
        // can be picked without changing tools.
        SelectObjectsAtPoint(list, m_start, flags, Click);
    }
    m_buttonDown[button] = false;
    m_window->SetCapture(false);
    if (m_tool == RawTool)
        OnRawEvent(flags, button, point, RawButtonUp);
}

void RenderHelper::ButtonDblClk(const DisplayList3D& list, int button, unsigned flags, const CPoint& point)
{
    // No button is marked as down and no capture is taken, so a double click alone starts no drag.
    // View tools ignore it.
    if (m_tool == RawTool)
        OnRawEvent(flags, button, point, RawDoubleClick);
    else if (m_tool == SelectionTool)
        SelectObjectsAtPoint(list, point, flags, DoubleClick);
}

// Picking

void RenderHelper::SelectObjectsAtPoint(const DisplayList3D& list, const CPoint& point, unsigned flags,
                                        SelectionEventType type)
{
    // The tolerance reaches out on each side: 3 at (100, 50) gives the square from (97, 47) to
    // (103, 53).
    const int t = m_pickTolerance;
    m_selection.clear();
    if (m_created && m_picture != nullptr)
        m_renderer.Pick(list, CRect(point.x - t, point.y - t, point.x + t, point.y + t), m_selection);
    // Reported even when nothing was hit, so a click on empty space arrives as an empty selection.
    OnSelection(flags, type, m_selection);
}

void RenderHelper::SelectObjectsInRectangle(const DisplayList3D& list, const CPoint& p1, const CPoint& p2,
                                            unsigned flags)
{
    CRect r(p1.x, p1.y, p2.x, p2.y);
    r.NormalizeRect();
    // A straight horizontal or vertical drag encloses no area, so it is widened on all sides. With
    // tolerance 3, (10, 20) to (50, 20) becomes (7, 17) to (53, 23).
    if (r.IsRectEmpty()) {
        r.left -= m_pickTolerance;
        r.top -= m_pickTolerance;
        r.right += m_pickTolerance;
        r.bottom += m_pickTolerance;
    }
    // The rectangle becomes a closed lasso of five points, so both region tools share one pick
    // path and one event type.
    const std::vector<CPoint> corners{{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                                      {r.left, r.top}};
    SelectObjectsInLasso(list, corners, flags);
}

void RenderHelper::SelectObjectsInLasso(const DisplayList3D& list, const std::vector<CPoint>& lasso, unsigned flags)
{
    if (m_window == nullptr)
        return;
    m_selection.clear();
    const CSize client = m_window->GetClientSize();
    // The pick covers the whole client area, and the lasso narrows it down.
    if (m_created && m_picture != nullptr)
        m_renderer.Pick(list, CRect(0, 0, client.cx, client.cy), lasso, m_selection);
    OnSelection(flags, Region, m_selection);
}

// Feedback

Color RenderHelper::GetBandColor() const
{
    const Color bk = m_renderer.GetBkColor();
    // Red and green are inverted and blue is kept: a black background gives (255, 255, 0), and
    // (100, 220, 50) gives (155, 35, 50).
    if (bk.GetR() <= 200 || bk.GetG() <= 200)
        return Color(255 - bk.GetR(), 255 - bk.GetG(), bk.GetB());
    return Color(bk.GetR(), bk.GetG(), bk.GetB());
}

void RenderHelper::DrawSelectionRectangle(const CPoint& point)
{
    // The old band goes first, so shrinking to an empty rectangle leaves none showing.
    EraseSelectionRectangle();
    CRect r(m_start.x, m_start.y, point.x, point.y);
    r.NormalizeRect();
    if (m_window == nullptr || r.IsRectEmpty())
        return;
    m_rubberBand = r;
    m_window->FeedbackChanged();
}

void RenderHelper::EraseSelectionRectangle()
{
    // An empty rectangle stands for "no band", so the window is not notified when there is nothing
    // to remove.
    if (m_window == nullptr || m_rubberBand.IsRectEmpty())
        return;
    m_rubberBand = CRect(0, 0, 0, 0);
    m_window->FeedbackChanged();
}

void RenderHelper::DrawSelectionLasso(int n)
{
    // Any positive n shows the lasso and 0 hides it; 1 and 2 have the same effect.
    m_lassoShown = n > 0;
    if (m_window != nullptr)
        m_window->FeedbackChanged();
}

// Coordinates

Point2d RenderHelper::ModelToScreen(const Point3d& p)
{
    // The renderer converts in place, so it works on a copy. The depth it yields is dropped;
    // ModelToScreen3d keeps it.
    Point3d q = p;
    m_renderer.ModelToScreen(q);
    return Point2d(q.GetX(), q.GetY());
}

Point3d RenderHelper::ScreenToModel(const Point2d& p)
{
    // A screen point has no depth of its own, so it is taken at depth 0; use ScreenToModel3d to
    // give one.
    Point3d q(p.GetX(), p.GetY(), 0);
    m_renderer.ScreenToModel(q);
    return q;
}

Point3d RenderHelper::ModelToScreen3d(const Point3d& p)
{
    Point3d q = p;
    m_renderer.ModelToScreen(q);
    return q;
}

Point3d RenderHelper::ScreenToModel3d(const Point3d& p)
{
    Point3d q = p;
    m_renderer.ScreenToModel(q);
    return q;
}

Point2d RenderHelper::ModelToScreen2d(const Point2d& p)
{
    Point3d q(p.GetX(), p.GetY(), 0);
    m_renderer.ModelToScreen2d(q);
    return Point2d(q.GetX(), q.GetY());
}

Point2d RenderHelper::ScreenToModel2d(const Point2d& p)
{
    Point3d q(p.GetX(), p.GetY(), 0);
    m_renderer.ScreenToModel2d(q);
    return Point2d(q.GetX(), q.GetY());
}

// Pictures

bool RenderHelper::RenderToDib(const DisplayList3D* list, const RenderAttributes& attributes,
                               OffscreenPicture& picture, int bitsPerPixel)
{
    const CSize size = attributes.GetWindowSize();
    // Drawing goes into a new picture, so the caller's stays as it was if any step fails.
    OffscreenPicture fresh(size.cx, size.cy, bitsPerPixel);
    if (fresh.IsEmpty())
        return false;
    {
        // The inner block ends the helper, whose renderer is bound to fresh, before fresh is moved
        // from.
        RenderHelper helper;
        if (!helper.UseDC(&fresh, false, false))
            return false;
        helper.SetRenderAttributes(attributes);
        helper.Draw(list);
    }
    picture = std::move(fresh);
    return true;
}

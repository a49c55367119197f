// The light-direction control: its scene, its frame and its mouse protocol.
#include "control/options/LightDirectionCtrl.h"

#include "core/SolidPrimitives.h"
#include "core/TextPrimitives.h"
#include "renderer/RenderWidget.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSurfaceFormat>

#include <cmath>
#include <string>

using Halcyne::Color;
using Halcyne::Point3d;

namespace {

// Shows a sphere with one arrow for each enabled light and lets the user turn a light by dragging
// its arrow. m_attributes holds the lights; RenderFrame builds the scene from it and draws into
// m_picture, which paintGL copies to the widget. Press picks against m_pickList, and a hit on a
// light switches the helper to its rotation tool. Move then feeds the helper, whose position
// changes come back through OnLightMoved, and Release returns to the selection tool. Picking needs
// a frame rendered first, since that creates the helper and fills the pick list.
constexpr double kSphereRadius = 1.0;
constexpr double kConeRadius = 0.15;
constexpr double kShaftRadius = 0.09;
// Distances from the centre along the light's direction. The cone's tip (1.125) is nearer than its
// base (1.5), so the arrow points inward and stops 0.125 short of the sphere; the shaft runs
// outward to 1.95, with the number beyond it.
constexpr double kConeBase = 1.5;
constexpr double kConeTip = 1.125;
constexpr double kShaftEnd = 1.95;
constexpr double kNumberAt = 2.1;
constexpr uint8_t kSphereTransparency = 191;
// Where a press finds a number: a disc over the digit's box (the text's lower left is at its
// position; the default font's digits are about 0.3 by 0.4 units at this view size).
const Point3d kNumberPickOffset(0.12, 0.18, 0.0);
constexpr double kNumberPickRadius = 0.22;

CPoint EventPixel(const QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    return CPoint(p.x(), p.y());
}

} // namespace

// The owner holds this helper as a member and is still under construction here, so the reference
// is only stored.
CLightDirectionHelper::CLightDirectionHelper(CLightDirectionCtrl& owner) : m_owner(owner)
{
    SetTool(SelectionTool);
}

void CLightDirectionHelper::OnSelection(unsigned flags, SelectionEventType type, const Halcyne::OIDArray& selection)
{
    m_owner.OnLightsPicked(flags, type, selection);
}

void CLightDirectionHelper::OnLightPositionChanged(int light, const Point3d& position)
{
    m_owner.OnLightMoved(light, position);
}

// The 1 by 1 picture is a placeholder until RenderFrame sizes it to the widget.
CLightDirectionCtrl::CLightDirectionCtrl(QWidget* parent) : QOpenGLWidget(parent), m_helper(*this), m_picture(1, 1)
{
    m_attributes.SetQuality(3);
    m_attributes.SetViewSize(5.0);
    m_attributes.SetMatrix(Halcyne::Matrix4x4(Halcyne::Matrix4x4::IdentityMatrix));
    const Point3d positions[] = {{0, 0, 1}, {-1, 1, 1}, {1, 1, 1}, {0, -1, 1}};
    // The second bound keeps i inside the four positions should the renderer allow more lights;
    // only light 0 starts enabled.
    for (int i = 0; i < GetMaxLights() && i < 4; ++i) {
        m_attributes.SetLightEnabled(i, i == 0);
        m_attributes.SetLightColor(i, Color::White());
        m_attributes.SetLightPosition(i, positions[i]);
    }
    m_attributes.SetAmbientLight(Color(204, 204, 204, 0));
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    // QOpenGLWidget needs its format before its context is made, hence in the constructor.
    setFormat(format);
}

CLightDirectionCtrl::~CLightDirectionCtrl() = default;

// Like the other setters, ignores an index out of range; the getters answer such an index with
// black, the origin or false.
void CLightDirectionCtrl::SetLightColor(int light, const Color& color)
{
    if (!InRange(light))
        return;
    m_attributes.SetLightColor(light, color);
    Redraw();
}

Color CLightDirectionCtrl::GetLightColor(int light) const
{
    return InRange(light) ? m_attributes.GetLightColor(light) : Color::Black();
}

void CLightDirectionCtrl::SetLightPosition(int light, const Point3d& position)
{
    if (!InRange(light))
        return;
    m_attributes.SetLightPosition(light, position);
    Redraw();
}

Point3d CLightDirectionCtrl::GetLightPosition(int light) const
{
    return InRange(light) ? m_attributes.GetLightPosition(light) : Point3d(0, 0, 0);
}

void CLightDirectionCtrl::SetLightEnabled(int light, bool on)
{
    if (!InRange(light))
        return;
    m_attributes.SetLightEnabled(light, on);
    Redraw();
}

bool CLightDirectionCtrl::GetLightEnabled(int light) const
{
    return InRange(light) && m_attributes.GetLightEnabled(light);
}

// A zero, infinite or NaN position cannot be normalized to a direction, so BuildScene draws no
// arrow for it. The index is not checked here: the caller must pass a valid one.
bool CLightDirectionCtrl::HasDirection(int light) const
{
    const Point3d p = m_attributes.GetLightPosition(light);
    const double length = std::sqrt(p.GetX() * p.GetX() + p.GetY() * p.GetY() + p.GetZ() * p.GetZ());
    return std::isfinite(length) && length > 0;
}

// update() only schedules a paint, so frameChanged goes out before the new frame is rendered.
void CLightDirectionCtrl::Redraw()
{
    m_helper.SetRenderAttributes(m_attributes);
    update();
    emit frameChanged();
}

// Fills two lists in step: one to draw and one to pick from. They differ only at the numbers,
// where the pick list has a sphere in place of the text.
void CLightDirectionCtrl::BuildScene()
{
    m_list.Clear();
    m_pickList.Clear();
    Color sphere(0.3f, 0.3f, 0.7f);
    sphere.SetRGB(sphere.GetR(), sphere.GetG(), sphere.GetB(), kSphereTransparency);
    m_list.Add(Halcyne::SpherePrimitive(Point3d(0, 0, 0), kSphereRadius, sphere, kSphereId));
    m_pickList.Add(Halcyne::SpherePrimitive(Point3d(0, 0, 0), kSphereRadius, sphere, kSphereId));
    for (int i = 0; i < GetMaxLights() && i < 4; ++i) {
        if (!m_attributes.GetLightEnabled(i) || !HasDirection(i))
            continue;
        Point3d d = m_attributes.GetLightPosition(i);
        d.Normalize();
        const Color c = m_attributes.GetLightColor(i);
        // Cone, shaft and number share one id, so a hit on any of them names the light;
        // OnLightsPicked subtracts the base again.
        const unsigned id = kLightIdBase + static_cast<unsigned>(i);
        const Halcyne::ConePrimitive cone(d * kConeBase, d * kConeTip, c, kConeRadius, id);
        const Halcyne::CylinderPrimitive shaft(d * kConeBase, c, d * kShaftEnd, c, kShaftRadius, id);
        m_list.Add(cone);
        m_list.Add(shaft);
        m_pickList.Add(cone);
        m_pickList.Add(shaft);
        if (m_showNumbers) {
            const std::string number = std::to_string(i + 1);
            m_list.Add(Halcyne::Text3DPrimitive(number.c_str(), d * kNumberAt, Color(0, 255, 0), id));
            // For light 0 at (0, 0, 1) the number 1 stands at (0, 0, 2.1) and its pick sphere is
            // centred on (0.12, 0.18, 2.1).
            m_pickList.Add(Halcyne::SpherePrimitive(d * kNumberAt + kNumberPickOffset, kNumberPickRadius, c, id));
        }
    }
}

void CLightDirectionCtrl::ReleaseRenderer()
{
    if (m_helper.IsCreated())
        m_helper.GetRenderer().MakeCurrent(false);
}

bool CLightDirectionCtrl::RenderFrame()
{
    // A widget without width or height still gets a picture of at least one pixel.
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    if (m_picture.GetWidth() != w || m_picture.GetHeight() != h) {
        // The picture keeps its address: the renderer binds to it again at the new size.
        m_picture = OffscreenPicture(w, h);
        if (m_helper.IsCreated())
            m_helper.GetRenderer().Create(&m_picture, 1);
    }
    // The helper is created on the first frame; if that fails, paintGL fills the widget with
    // black, and the next call tries again.
    if (!m_helper.IsCreated() && !m_helper.Create(this, true, false))
        return false;
    m_attributes.SetWindowSize(CSize(w, h));
    m_attributes.SetProjection(CRender3D::Orthographic);
    m_helper.SetRenderAttributes(m_attributes);
    BuildScene();
    m_helper.Draw(&m_list);
    ReleaseRenderer();
    return true;
}

void CLightDirectionCtrl::paintGL()
{
    const bool drawn = RenderFrame();
    // Rendering uses the helper's own renderer and then releases it, so the widget's context must
    // be made current again before QPainter starts.
    makeCurrent();
    QPainter painter(this);
    if (!drawn || m_picture.IsEmpty()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // This QImage wraps m_picture's memory without copying, so the picture must not be replaced
    // while it is in use.
    const QImage rows(m_picture.GetBits(), m_picture.GetWidth(), m_picture.GetHeight(), m_picture.GetStride(),
                      QImage::Format_BGR888);
    painter.drawImage(0, 0, rows.mirrored(false, true)); // picture rows run bottom-up
}

void CLightDirectionCtrl::OnLightsPicked(unsigned, RenderHelper::SelectionEventType, const Halcyne::OIDArray& selection)
{
    // The first light id in the selection wins and other ids are passed over. Without one the tool
    // stays as it was, and Move does nothing.
    for (const unsigned id : selection) {
        if (id >= kLightIdBase && id < kLightIdBase + static_cast<unsigned>(GetMaxLights())) {
            m_helper.SetRotatingLight(static_cast<int>(id - kLightIdBase));
            m_helper.SetTool(RenderHelper::LightRotationTool);
            return;
        }
    }
}

void CLightDirectionCtrl::OnLightMoved(int light, const Point3d& position)
{
    SetLightPosition(light, position);
}

void CLightDirectionCtrl::Press(unsigned flags, const CPoint& point)
{
    // A press may come before the first paint; rendering here creates the helper and fills the
    // pick list.
    if (!m_helper.IsCreated() && !RenderFrame())
        return;
    m_helper.LButtonDown(m_pickList, flags, point);
    ReleaseRenderer();
}

void CLightDirectionCtrl::Move(unsigned flags, const CPoint& point)
{
    if (m_helper.GetTool() != RenderHelper::LightRotationTool)
        return;
    m_helper.MouseMove(flags, point);
    // Rendered at once, not left to the paint, so m_picture is up to date when frameChanged is
    // emitted.
    RenderFrame();
    update();
    emit frameChanged();
}

void CLightDirectionCtrl::Release(unsigned flags, const CPoint& point)
{
    // Read before the tool is reset below, or the end of a drag could not be told from a plain
    // click.
    const bool turning = m_helper.GetTool() == RenderHelper::LightRotationTool;
    m_helper.LButtonUp(m_pickList, flags, point);
    ReleaseRenderer();
    // Reset after each release, so later moves are ignored until another light is picked.
    m_helper.SetTool(RenderHelper::SelectionTool);
    if (turning) {
        emit lightMoved(m_helper.GetRotatingLight());
        update();
    }
}

void CLightDirectionCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Press(RenderWidget::KeyState(event->buttons(), event->modifiers()), EventPixel(event));
}

void CLightDirectionCtrl::mouseMoveEvent(QMouseEvent* event)
{
    // No button test is needed, since Move acts only while a light is being turned.
    Move(RenderWidget::KeyState(event->buttons(), event->modifiers()), EventPixel(event));
}

void CLightDirectionCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // On a release Qt's buttons() no longer includes the released button, so the flags show the
    // left button as up.
    if (event->button() == Qt::LeftButton)
        Release(RenderWidget::KeyState(event->buttons(), event->modifiers()), EventPixel(event));
}

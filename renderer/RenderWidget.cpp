// RenderWidget: the frame, the selection feedback and the event translation.
#include "renderer/RenderWidget.h"

#include "core/Color.h"
#include "core/DisplayList3D.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QSurfaceFormat>

namespace {

// The depth bits that the renderer asks of a window: 16, or 24 for a stereo format.
constexpr int kDepthBits = 16;
constexpr int kStereoDepthBits = 24;

// The helper's button number, or -1 for a button it does not know.
int ButtonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 0;
    case Qt::MiddleButton:
        return 1;
    case Qt::RightButton:
        return 2;
    // Side buttons end up here; the mouse handlers then pass no button event to the helper.
    default:
        return -1;
    }
}

CPoint Pixel(const QMouseEvent* event)
{
    // Qt gives fractional positions, and toPoint rounds to the nearest pixel: 10.6 becomes 11.
    const QPoint p = event->position().toPoint();
    return CPoint(p.x(), p.y());
}

} // namespace

// The helper cannot be copied, so it is held by reference and must outlive the events this widget
// handles.
RenderWidget::RenderWidget(RenderHelper& helper, int width, int height, bool hardwareStereo, QWidget* parent)
    : QOpenGLWidget(parent), m_helper(helper), m_picture(width, height)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(hardwareStereo ? kStereoDepthBits : kDepthBits);
    format.setStereo(hardwareStereo);
    // The format has to be set before the widget is first shown, since its context is created from
    // it then.
    setFormat(format);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is held; the helper is to get the
    // others too.
    setMouseTracking(true);
    resize(width, height);
}

RenderWidget::~RenderWidget() = default;

// Only the pointer is kept: the list must live until another one, or null, is set. Null shows an
// empty scene.
void RenderWidget::SetDisplayList(const Halcyne::DisplayList3D* list)
{
    m_list = list;
    update();
}

CSize RenderWidget::GetClientSize() const
{
    return CSize(width(), height());
}

// The helper's mouse calls take a reference, so a missing list is replaced by one shared empty
// list.
const Halcyne::DisplayList3D& RenderWidget::List() const
{
    static const Halcyne::DisplayList3D kEmpty;
    return m_list != nullptr ? *m_list : kEmpty;
}

// Called at the end of handlers that may have left the renderer's EGL context current, which would
// keep Qt from using its own. The IsCreated test matters because MakeCurrent records an error when
// there is no context, even when asked to let go.
void RenderWidget::ReleaseRenderer()
{
    if (m_helper.IsCreated())
        m_helper.GetRenderer().MakeCurrent(false);
}

// Qt's button set describes the state after the event: pressing left with Control held gives 1 + 8
// = 9, while releasing left with Shift held gives only 4.
unsigned RenderWidget::KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= RenderHelper::kLeftButton;
    if (buttons & Qt::RightButton)
        flags |= RenderHelper::kRightButton;
    if (buttons & Qt::MiddleButton)
        flags |= RenderHelper::kMiddleButton;
    if (modifiers & Qt::ShiftModifier)
        flags |= RenderHelper::kShift;
    if (modifiers & Qt::ControlModifier)
        flags |= RenderHelper::kControl;
    return flags;
}

void RenderWidget::resizeGL(int width, int height)
{
    // An unchanged size returns early, because binding again would throw away the context and its
    // font lists.
    if (width == m_picture.GetWidth() && height == m_picture.GetHeight())
        return;
    // The picture keeps its address: the renderer binds to it again at the new size.
    m_picture = OffscreenPicture(width, height);
    // Create can fail, for example for an empty picture, and the renderer is then without a
    // context until a later resize succeeds.
    if (m_helper.IsCreated() && m_helper.GetRenderer().Create(&m_picture, 1))
        m_helper.GetRenderer().SetWindowSize(width, height);
    ReleaseRenderer();
}

void RenderWidget::paintGL()
{
    // The frame is drawn in the renderer's own context; the widget's comes back to show it.
    if (m_helper.IsCreated())
        m_helper.Draw(&List());
    // The order matters: the EGL context is let go, makeCurrent brings back the widget's context
    // and framebuffer, and only then may QPainter start on it.
    ReleaseRenderer();
    makeCurrent();
    QPainter painter(this);
    if (!m_picture.IsEmpty()) {
        // The image wraps the picture's memory without copying it, so the stride must be passed
        // along. BGR888 is the byte order ReadFrame writes for a 24-bit picture; mirrored then
        // makes the copy that is drawn.
        const QImage rows(m_picture.GetBits(), m_picture.GetWidth(), m_picture.GetHeight(), m_picture.GetStride(),
                          QImage::Format_BGR888);
        // Picture rows run bottom-up.
        painter.drawImage(0, 0, rows.mirrored(false, true));
    }
    const Halcyne::Color band = m_helper.GetBandColor();
    painter.setPen(QPen(QColor(band.GetR(), band.GetG(), band.GetB()), 1));
    const CRect& r = m_helper.GetRubberBand();
    // A band without width or height is skipped, which covers the resting 0, 0, 0, 0. With a pen
    // one pixel wide, left 10 and right 30 colour columns 10 to 30.
    if (!r.IsRectEmpty())
        painter.drawRect(r.left, r.top, r.Width(), r.Height());
    const std::vector<CPoint>& lasso = m_helper.GetShownLasso();
    // A single point makes no line, and the test also keeps first and last from being taken of an
    // empty path.
    if (lasso.size() > 1) {
        QPolygon path;
        for (const CPoint& p : lasso)
            path << QPoint(p.x, p.y);
        painter.drawPolyline(path);
        // The closing line, dashed, back to the first point.
        painter.setPen(QPen(QColor(band.GetR(), band.GetG(), band.GetB()), 1, Qt::DashLine));
        painter.drawLine(path.last(), path.first());
    }
}

void RenderWidget::mousePressEvent(QMouseEvent* event)
{
    const unsigned flags = KeyState(event->buttons(), event->modifiers());
    switch (ButtonNumber(event->button())) {
    case 0:
        m_helper.LButtonDown(List(), flags, Pixel(event));
        break;
    case 1:
        m_helper.MButtonDown(List(), flags, Pixel(event));
        break;
    case 2:
        m_helper.RButtonDown(List(), flags, Pixel(event));
        break;
    default:
        break;
    }
    ReleaseRenderer();
}

void RenderWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const unsigned flags = KeyState(event->buttons(), event->modifiers());
    switch (ButtonNumber(event->button())) {
    case 0:
        m_helper.LButtonUp(List(), flags, Pixel(event));
        break;
    case 1:
        m_helper.MButtonUp(List(), flags, Pixel(event));
        break;
    case 2:
        m_helper.RButtonUp(List(), flags, Pixel(event));
        break;
    default:
        break;
    }
    ReleaseRenderer();
    // A release may have ended a drag or changed the selection. update only schedules paintGL, so
    // it can follow the release of the context.
    update();
}

// Qt sends this in place of the second press, so the helper sees down, up, double-click, up.
void RenderWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    const unsigned flags = KeyState(event->buttons(), event->modifiers());
    switch (ButtonNumber(event->button())) {
    case 0:
        m_helper.LButtonDblClk(List(), flags, Pixel(event));
        break;
    case 1:
        m_helper.MButtonDblClk(List(), flags, Pixel(event));
        break;
    case 2:
        m_helper.RButtonDblClk(List(), flags, Pixel(event));
        break;
    default:
        break;
    }
    ReleaseRenderer();
}

void RenderWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_helper.MouseMove(KeyState(event->buttons(), event->modifiers()), Pixel(event));
    ReleaseRenderer();
    // Only a drag asks for a new frame; with tracking on, repainting for idle moves would draw the
    // whole list each time.
    if (event->buttons() != Qt::NoButton)
        update();
}

void RenderWidget::keyPressEvent(QKeyEvent* event)
{
    // Qt events carry no count like the one in Windows key messages, so 2 stands for an
    // auto-repeat and 1 for a first press.
    const unsigned repeat = event->isAutoRepeat() ? 2u : 1u;
    const unsigned flags = KeyState(Qt::NoButton, event->modifiers());
    const QString text = event->text();
    // Keys without text are cut to the low seven bits of Qt's code: the left arrow, 0x01000012,
    // becomes 0x12. Keys with text pass their first character, so Shift turns a into A; one
    // outside Latin-1 becomes 0.
    const char key = text.isEmpty() ? static_cast<char>(event->key() & 0x7F) : text.at(0).toLatin1();
    m_helper.KeyDown(key, repeat, flags);
    // The character follows the key-down, as in Windows messages, and is left out for keys without
    // text.
    if (!text.isEmpty())
        m_helper.KeyChar(text.at(0).toLatin1(), repeat, flags);
}

// The key is derived as in keyPressEvent. The repeat count is 1 even for releases that auto-repeat
// produces.
void RenderWidget::keyReleaseEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const char key = text.isEmpty() ? static_cast<char>(event->key() & 0x7F) : text.at(0).toLatin1();
    m_helper.KeyUp(key, 1, KeyState(Qt::NoButton, event->modifiers()));
}

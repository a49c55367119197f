// The control's view: the frame drawn by the renderer, shown through Qt's painter.
#include "control/core/ControlView.h"

#include "control/core/VeskControl.h"
#include "control/tools/ControlTools.h"
#include "control/transfer/DropTarget.h"
#include "renderer/RenderWGL.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSurfaceFormat>
#include <QUrl>
#include <QWheelEvent>

namespace {

// The depth bits the control asks of its window.
constexpr int kViewDepthBits = 16;

} // namespace

ControlView::ControlView(CqvxVeskCtrl& control)
    : QOpenGLWidget(&control), m_control(control), m_picture(std::max(1, control.width()), std::max(1, control.height()))
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(kViewDepthBits);
    setFormat(format);
    setFocusPolicy(Qt::StrongFocus);
    // The menu opens at the right-button release, through the current tool.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAcceptDrops(true);
    setGeometry(control.rect());
}

ControlView::~ControlView() = default;

bool ControlView::BindRenderer()
{
    CRenderWGL* renderer = m_control.GetRenderer();
    if (renderer == nullptr || !renderer->Create(&m_picture, 1))
        return false;
    renderer->SetWindowSize(m_picture.GetWidth(), m_picture.GetHeight());
    renderer->MakeCurrent(false);
    return true;
}

void ControlView::resizeGL(int width, int height)
{
    if (width <= 0 || height <= 0 || (width == m_picture.GetWidth() && height == m_picture.GetHeight()))
        return;
    m_picture = OffscreenPicture(width, height);
    if (m_control.GetRenderer() != nullptr) {
        BindRenderer();
        m_control.UpdateView(CqvxVeskCtrl::kHintAll);
    }
}

void ControlView::paintGL()
{
    // The frame is drawn in the renderer's own context; the widget's comes back to show it.
    m_control.OnDraw(nullptr, CqvxVeskCtrl::DrawTarget::Window, rect());
    if (CRenderWGL* renderer = m_control.GetRenderer())
        renderer->MakeCurrent(false);
    makeCurrent();
    QPainter painter(this);
    if (!m_picture.IsEmpty()) {
        const QImage rows(m_picture.GetBits(), m_picture.GetWidth(), m_picture.GetHeight(), m_picture.GetStride(),
                          QImage::Format_BGR888);
        // Picture rows run bottom-up.
        painter.drawImage(0, 0, rows.mirrored(false, true));
    }
    m_control.GetTools().PaintFeedback(painter);
}

void ControlView::mousePressEvent(QMouseEvent* event)
{
    // A press takes the focus (a left press also stops spinning) before the tool sees it.
    m_control.GetTools().MousePress(*this, *event);
}

void ControlView::mouseReleaseEvent(QMouseEvent* event)
{
    m_control.GetTools().MouseRelease(*event);
}

void ControlView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press, as double-click messages do.
    m_control.GetTools().MouseDoubleClick(*event);
}

void ControlView::mouseMoveEvent(QMouseEvent* event)
{
    m_control.GetTools().MouseMove(*event);
}

void ControlView::wheelEvent(QWheelEvent* event)
{
    m_control.GetTools().Wheel(*event);
}

void ControlView::keyPressEvent(QKeyEvent* event)
{
    // The shortcuts the context menu shows beside Undo and Redo, under the menu's own rule.
    if (event->modifiers() == Qt::ControlModifier && (event->key() == Qt::Key_Z || event->key() == Qt::Key_Y)) {
        if (event->key() == Qt::Key_Z && m_control.GetUndoMenuState().enabled)
            m_control.Undo();
        else if (event->key() == Qt::Key_Y && m_control.GetRedoMenuState().enabled)
            m_control.Redo();
        event->accept();
        return;
    }
    m_control.GetTools().KeyPress(*event);
}

void ControlView::keyReleaseEvent(QKeyEvent* event)
{
    m_control.GetTools().KeyRelease(*event);
}

void ControlView::focusOutEvent(QFocusEvent* event)
{
    m_control.GetTools().FocusOut();
    QOpenGLWidget::focusOutEvent(event);
}

void ControlView::dragEnterEvent(QDragEnterEvent* event)
{
    // The control's drop target decides for its whole window.
    m_control.GetDropTarget().eventFilter(this, event);
}

void ControlView::dragMoveEvent(QDragMoveEvent* event)
{
    m_control.GetDropTarget().eventFilter(this, event);
}

void ControlView::dropEvent(QDropEvent* event)
{
    m_control.GetDropTarget().eventFilter(this, event);
}

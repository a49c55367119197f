// ControlView: the control's window in run mode, a Qt OpenGL widget (compatibility profile)
// filling the control. The control's renderer draws each frame into the view's picture in its
// own EGL context; the view shows the picture with the current tool's band over it and hands
// mouse and key events to the control's tools.
#pragma once

#include "renderer/OffscreenPicture.h"

#include <QOpenGLWidget>

class CqvxVeskCtrl;

class ControlView : public QOpenGLWidget {
public:
    explicit ControlView(CqvxVeskCtrl& control);
    ~ControlView() override;

    // The picture the renderer draws into; it keeps its address across resizes.
    OffscreenPicture* GetPicture() { return &m_picture; }
    // Binds the control's renderer to the picture at the widget's size; false when it cannot.
    bool BindRenderer();

protected:
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CqvxVeskCtrl& m_control;
    OffscreenPicture m_picture;
};

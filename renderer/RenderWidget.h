// RenderWidget: a Qt OpenGL widget as the window of a RenderHelper. The helper's renderer
// draws the frame into the widget's picture; the widget shows it, paints the rubber band or
// lasso over it in the band colour, and hands its mouse and key events to the helper with
// Qt's buttons and modifiers as the Windows key-state bits. The owner keeps the helper and
// the display list alive while the widget shows them.
#pragma once

#include "renderer/OffscreenPicture.h"
#include "renderer/RenderHelper.h"

#include <QOpenGLWidget>

namespace Halcyne {
class DisplayList3D;
}

class RenderWidget : public QOpenGLWidget, public RenderWindow {
public:
    // A widget of the size; hardware stereo asks the surface for stereo buffers.
    RenderWidget(RenderHelper& helper, int width, int height, bool hardwareStereo = false, QWidget* parent = nullptr);
    ~RenderWidget() override;

    // The list drawn and picked from; null shows the background only.
    void SetDisplayList(const Halcyne::DisplayList3D* list);

    CSize GetClientSize() const override;
    OffscreenPicture* GetPicture() override { return &m_picture; }
    // Qt holds the mouse for the widget while a button is down already.
    void SetCapture(bool on) override { m_captured = on; }
    void FeedbackChanged() override { update(); }
    bool HasCapture() const { return m_captured; }

    // The key-state bits of Qt's buttons and modifiers.
    static unsigned KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

protected:
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    const Halcyne::DisplayList3D& List() const;
    // Gives the thread's context back after the renderer drew or picked, for Qt's own.
    void ReleaseRenderer();

    RenderHelper& m_helper;
    OffscreenPicture m_picture;
    const Halcyne::DisplayList3D* m_list = nullptr;
    bool m_captured = false;
};

// ControlTools: the control's five mouse tools and the current one, the tools' way into the
// control (its document, processor, renderer and view), and the translation of the view's Qt
// events into the tools' messages: modifiers as MK_SHIFT and MK_CONTROL, keys as virtual-key
// codes, wheel deltas in 120ths of a notch, the mouse grab as the capture.
#pragma once

#include "control/tools/MouseTool.h"

#include <map>
#include <memory>

class CqvxVeskCtrl;
class QCursor;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;
class QWidget;

class ControlTools : public MouseToolSite {
public:
    explicit ControlTools(CqvxVeskCtrl& control);
    ~ControlTools() override;
    ControlTools(const ControlTools&) = delete;
    ControlTools& operator=(const ControlTools&) = delete;

    // The current tool's Deactivate, then the tool of that id (none for an unknown id) becomes
    // current and its Activate runs.
    void SelectTool(int commandId);
    // Ends the current tool's gesture, leaving no tool current.
    void DeactivateCurrent();
    MouseTool* GetCurrentTool() const { return m_current; }
    MouseTool* GetTool(int commandId) const;

    // ---- events of the control's window
    void MousePress(QWidget& window, QMouseEvent& event);
    void MouseRelease(QMouseEvent& event);
    void MouseDoubleClick(QMouseEvent& event);
    void MouseMove(QMouseEvent& event);
    void Wheel(QWheelEvent& event);
    void KeyPress(QKeyEvent& event);
    void KeyRelease(QKeyEvent& event);
    void FocusOut();
    // Paints the current tool's band over the frame in the band colour.
    void PaintFeedback(QPainter& painter) const;
    // The cursor the window shows now.
    QCursor CurrentCursor() const;

    // Qt key to the virtual-key code the tools read; 0 for keys they do not know.
    static int VirtualKeyOf(int qtKey);
    static unsigned FlagsOf(int qtModifiers);
    // The project's cursor of that resource number (0: the system arrow).
    static QCursor CursorOf(int cursorId);

    // ---- MouseToolSite
    Halcyne::ChemDoc* GetChemDoc() override;
    int Execute(Halcyne::Command& command, int merge, int redraw) override;
    void RequestUpdate(unsigned hint) override;
    void SetDragging(bool dragging) override;
    void SetCapture(bool on) override;
    bool HasCapture() const override { return m_captured; }
    CRect GetClientRect() const override;
    bool RenderPick(const CRect& rect, Halcyne::OIDArray& hits) override;
    bool RenderPickLasso(const CRect& client, const std::vector<CPoint>& points, Halcyne::OIDArray& hits) override;
    bool ModelToScreen(Halcyne::Point3d& p) override;
    bool ScreenToModel(Halcyne::Point3d& p) override;
    bool ModelToScreen2d(Halcyne::Point3d& p) override;
    bool ScreenToModel2d(Halcyne::Point3d& p) override;
    float GetFontScale() override;
    void SetTrackBallRadius(int radius) override;
    void FeedbackChanged() override;
    void ShowCursor(int cursorId) override;
    void ShowContextMenu(const CPoint& point) override;

private:
    QWidget* Window() const;

    CqvxVeskCtrl& m_control;
    std::map<int, std::unique_ptr<MouseTool>> m_tools;
    MouseTool* m_current = nullptr;
    bool m_captured = false;
    int m_cursorOverride = -1;
};

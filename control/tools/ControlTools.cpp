// The tool set of a control, its site into the control, Qt event translation and the cursors.
#include "control/tools/ControlTools.h"

#include "control/core/ControlView.h"
#include "control/core/VeskControl.h"
#include "control/tools/DragTools.h"
#include "control/tools/SelectionTool.h"
#include "control/tools/TorsionTool.h"
#include "core/Color.h"
#include "datamodel/object/ChemDoc.h"
#include "renderer/RenderWGL.h"

#include <QBitmap>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QWheelEvent>

using Halcyne::OIDArray;
using Halcyne::Point3d;

namespace {

// Sits between a control's window and its mouse tools, passing work both ways. Qt events come in
// through the handlers, become a flag word, an integer point and a key code, and go to m_current,
// the tool that SelectTool made current; with none current they reach no tool. The tools call back
// through the MouseToolSite methods, which forward to the control or its renderer and give a
// failure result or a fallback where there is no renderer. Band and cursor are pulled rather than
// pushed: a tool announces a change, and PaintFeedback or CurrentCursor then reads its state.
// m_captured and m_cursorOverride are the only gesture state kept here.
constexpr int kCursorSize = 32;

// The casts truncate towards zero, so 10.9 becomes 10 and -0.5 becomes 0.
CPoint PointOf(const QPointF& p)
{
    return CPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

// The arrow every tool cursor starts from, tip at the origin.
void DrawArrow(QPainter& painter)
{
    // The arrow ends at x 11 and the signs start at x 14, so the two stay apart even with the wide
    // mask pen.
    const QPolygon arrow({QPoint(0, 0), QPoint(0, 16), QPoint(4, 12), QPoint(7, 19), QPoint(9, 18), QPoint(6, 11),
                          QPoint(11, 11)});
    painter.drawPolygon(arrow);
}

// The sign of each tool, drawn in the lower right quarter.
void DrawSign(QPainter& painter, int cursorId)
{
    switch (cursorId) {
    case RotateTool::kCommandId: // a circular arrow
        // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock. This one
        // runs from 30 to 330 degrees and leaves a gap of 60 at the right; the two lines below put
        // the arrowhead at its 30 degree end, near (28, 18).
        painter.drawArc(QRect(15, 15, 14, 14), 30 * 16, 300 * 16);
        painter.drawLine(28, 18, 29, 13);
        painter.drawLine(28, 18, 24, 16);
        break;
    case TranslateTool::kCommandId: // a four-way cross
        painter.drawLine(22, 14, 22, 30);
        painter.drawLine(14, 22, 30, 22);
        painter.drawLine(22, 14, 20, 17);
        painter.drawLine(22, 14, 24, 17);
        painter.drawLine(22, 30, 20, 27);
        painter.drawLine(22, 30, 24, 27);
        break;
    case ZoomTool::kCommandId: // up and down arrowheads
        painter.drawLine(22, 14, 22, 30);
        painter.drawLine(22, 14, 18, 18);
        painter.drawLine(22, 14, 26, 18);
        painter.drawLine(22, 30, 18, 26);
        painter.drawLine(22, 30, 26, 26);
        break;
    case TorsionTool::kCommandId: { // a bond with a twist round it
        painter.drawLine(16, 22, 30, 22);
        painter.drawEllipse(QRect(19, 16, 8, 12));
        break;
    }
    // An id without a sign leaves the plain arrow.
    default: break;
    }
}

} // namespace

// Each tool is filed under its own command id and gets this object as its site. No tool is current
// until SelectTool runs. The control is held by reference and must outlive this object.
ControlTools::ControlTools(CqvxVeskCtrl& control) : m_control(control)
{
    m_tools[SelectionTool::kCommandId] = std::make_unique<SelectionTool>(this);
    m_tools[RotateTool::kCommandId] = std::make_unique<RotateTool>(this);
    m_tools[TranslateTool::kCommandId] = std::make_unique<TranslateTool>(this);
    m_tools[ZoomTool::kCommandId] = std::make_unique<ZoomTool>(this);
    m_tools[TorsionTool::kCommandId] = std::make_unique<TorsionTool>(this);
}

ControlTools::~ControlTools() = default;

// The map keeps ownership of the returned tool. find is used because operator[] would insert an
// empty entry for an unknown id.
MouseTool* ControlTools::GetTool(int commandId) const
{
    const auto it = m_tools.find(commandId);
    return it == m_tools.end() ? nullptr : it->second.get();
}

// Selecting the tool that is already current still runs its Deactivate and then its Activate,
// which ends a gesture in progress.
void ControlTools::SelectTool(int commandId)
{
    if (m_current != nullptr)
        m_current->Deactivate();
    m_current = GetTool(commandId);
    if (m_current != nullptr)
        m_current->Activate();
    // Dropped after Activate, so neither the old tool's override nor one set during Activate
    // survives; the window then shows the new tool's own cursor, or the system arrow if the id was
    // unknown.
    m_cursorOverride = -1;
    if (QWidget* window = Window())
        window->setCursor(CurrentCursor());
}

void ControlTools::DeactivateCurrent()
{
    if (m_current != nullptr)
        m_current->Deactivate();
    // Cleared only after Deactivate returns, so site calls the tool makes meanwhile still find it
    // current.
    m_current = nullptr;
}

// The view receives the cursor, the grab and the repaints; the control's own widget stands in
// while there is no view.
QWidget* ControlTools::Window() const
{
    if (m_control.GetView() != nullptr)
        return m_control.GetView();
    return &m_control;
}

// ---- events

int ControlTools::VirtualKeyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace: return VirtualKey::kBack;
    case Qt::Key_Shift: return VirtualKey::kShift;
    case Qt::Key_Control: return VirtualKey::kControl;
    case Qt::Key_Escape: return VirtualKey::kEscape;
    case Qt::Key_PageUp: return VirtualKey::kPageUp;
    case Qt::Key_PageDown: return VirtualKey::kPageDown;
    case Qt::Key_Left: return VirtualKey::kLeft;
    case Qt::Key_Up: return VirtualKey::kUp;
    case Qt::Key_Right: return VirtualKey::kRight;
    case Qt::Key_Down: return VirtualKey::kDown;
    case Qt::Key_Delete: return VirtualKey::kDelete;
    // 0 marks a key without a code. KeyPress then skips OnKeyDown but still sends the key's text
    // to OnChar.
    default: return 0;
    }
}

// Modifiers other than Shift and Control are dropped. Both bits can be set together, and the drag
// tools rely on that for Ctrl+Shift.
unsigned ControlTools::FlagsOf(int qtModifiers)
{
    unsigned flags = 0;
    if ((qtModifiers & Qt::ShiftModifier) != 0)
        flags |= kMkShift;
    if ((qtModifiers & Qt::ControlModifier) != 0)
        flags |= kMkControl;
    return flags;
}

// The three handled buttons take the keyboard focus even with no tool current, so that later key
// presses arrive here. Only the left button stops a spin, and does so before the tool sees the
// press, so a drag does not compete with the spinning view.
void ControlTools::MousePress(QWidget& window, QMouseEvent& event)
{
    const unsigned flags = FlagsOf(event.modifiers());
    const CPoint point = PointOf(event.position());
    switch (event.button()) {
    case Qt::LeftButton:
        window.setFocus(Qt::MouseFocusReason);
        if (m_control.GetSpin())
            m_control.SetSpin(false);
        if (m_current != nullptr)
            m_current->OnLButtonDown(flags, point);
        break;
    case Qt::RightButton:
        window.setFocus(Qt::MouseFocusReason);
        if (m_current != nullptr)
            m_current->OnRButtonDown(flags, point);
        break;
    case Qt::MiddleButton:
        window.setFocus(Qt::MouseFocusReason);
        if (m_current != nullptr)
            m_current->OnMButtonDown(flags, point);
        break;
    default: break;
    }
}

// button() is the button that changed, not the set still held, so each release reaches the handler
// of its own button.
void ControlTools::MouseRelease(QMouseEvent& event)
{
    if (m_current == nullptr)
        return;
    const unsigned flags = FlagsOf(event.modifiers());
    const CPoint point = PointOf(event.position());
    switch (event.button()) {
    case Qt::LeftButton: m_current->OnLButtonUp(flags, point); break;
    // The menu opens at the right-button release.
    case Qt::RightButton: m_current->OnRButtonUp(flags, point); break;
    case Qt::MiddleButton: m_current->OnMButtonUp(flags, point); break;
    default: break;
    }
}

// Qt reports the second press of a double click as this event, between two releases. The tool
// therefore gets a release after the double click as well and must cope with it.
void ControlTools::MouseDoubleClick(QMouseEvent& event)
{
    if (m_current == nullptr)
        return;
    const unsigned flags = FlagsOf(event.modifiers());
    const CPoint point = PointOf(event.position());
    switch (event.button()) {
    case Qt::LeftButton: m_current->OnLButtonDblClk(flags, point); break;
    case Qt::RightButton: m_current->OnRButtonDblClk(flags, point); break;
    case Qt::MiddleButton: m_current->OnMButtonDblClk(flags, point); break;
    default: break;
    }
}

// Held buttons are not passed on. A tool has to know by itself whether a drag is running, as the
// drag tools do with m_eventCount.
void ControlTools::MouseMove(QMouseEvent& event)
{
    if (m_current != nullptr)
        m_current->OnMouseMove(FlagsOf(event.modifiers()), PointOf(event.position()));
}

void ControlTools::Wheel(QWheelEvent& event)
{
    const bool handled = m_current != nullptr &&
                         m_current->OnMouseWheel(FlagsOf(event.modifiers()), event.angleDelta().y(),
                                                 PointOf(event.position()));
    // An ignored wheel event travels on to the parent widget, so a surrounding scroll area can
    // still use it when the tool declines or none is current.
    event.setAccepted(handled);
}

void ControlTools::KeyPress(QKeyEvent& event)
{
    // Any key press stops a spin, even one that no tool handles.
    if (m_control.GetSpin())
        m_control.SetSpin(false);
    if (m_current == nullptr)
        return;
    const unsigned flags = FlagsOf(event.modifiers());
    const int key = VirtualKeyOf(event.key());
    // One press can produce two messages, OnKeyDown for a listed key and OnChar for its text. A
    // plain letter has no code here and gives only OnChar.
    if (key != 0)
        m_current->OnKeyDown(key, 1, flags);
    // Escape is sent as a character explicitly, so it arrives whether or not the event carries
    // text, and only once. Other keys send just the first UTF-16 unit of their text.
    if (key == VirtualKey::kEscape)
        m_current->OnChar(VirtualKey::kEscape, 1, flags);
    else if (!event.text().isEmpty())
        m_current->OnChar(event.text().at(0).unicode(), 1, flags);
}

void ControlTools::KeyRelease(QKeyEvent& event)
{
    // X11 repeats a held key as release and press pairs: only the real release counts.
    if (event.isAutoRepeat())
        return;
    const int key = VirtualKeyOf(event.key());
    if (key == VirtualKey::kBack || key == VirtualKey::kDelete) {
        // The deletion ran at the key-down; the release only lets the mouse go.
        if (m_captured)
            SetCapture(false);
        return;
    }
    if (m_current != nullptr && key != 0)
        m_current->OnKeyUp(key, 1, FlagsOf(event.modifiers()));
}

void ControlTools::FocusOut()
{
    // The tool is told whether the mouse is captured at this moment, so Cancel knows if there is a
    // capture to let go.
    if (m_current != nullptr)
        m_current->Cancel(m_captured);
}

void ControlTools::PaintFeedback(QPainter& painter) const
{
    if (m_current == nullptr)
        return;
    const BandFeedback band = m_current->GetBandFeedback();
    if (band.box.IsRectEmpty() && !band.lassoShown)
        return;
    const Halcyne::Color colour = m_current->GetBandColor();
    const QColor pen(colour.GetR(), colour.GetG(), colour.GetB());
    painter.save();
    // Without antialiasing the one-pixel lines land on whole pixels instead of being smeared over
    // two.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    if (!band.box.IsRectEmpty()) {
        // A box from left 10 to right 30 has Width 20 and is drawn 19 wide, which outlines pixels
        // 10 to 29.
        painter.setPen(QPen(pen, 1, Qt::SolidLine));
        // The outline covers left..right-1 and top..bottom-1, as the rectangle's pixels go.
        painter.drawRect(band.box.left, band.box.top, band.box.Width() - 1, band.box.Height() - 1);
    }
    // The emptiness test also protects last() and first() below, which need at least one point.
    if (band.lassoShown && !band.lasso.empty()) {
        QPolygon polygon;
        for (const CPoint& p : band.lasso)
            polygon << QPoint(p.x, p.y);
        painter.setPen(QPen(pen, 1, Qt::SolidLine));
        painter.drawPolyline(polygon);
        // drawPolyline does not join the ends, so an open lasso gets a dashed line where its
        // closing edge would run.
        if (!band.lassoClosed) {
            painter.setPen(QPen(pen, 1, Qt::DashLine));
            painter.drawLine(polygon.last(), polygon.first());
        }
    }
    painter.restore();
}

// Image and mask are drawn with the same strokes but different pens. Where both bits are set the
// cursor is black, where only the mask is set it is white, and elsewhere it is transparent.
QCursor ControlTools::CursorOf(int cursorId)
{
    if (cursorId == 0)
        return QCursor(Qt::ArrowCursor);
    QBitmap image(kCursorSize, kCursorSize);
    QBitmap mask(kCursorSize, kCursorSize);
    image.fill(Qt::color0);
    mask.fill(Qt::color0);
    {
        QPainter shape(&image);
        QPainter outline(&mask);
        shape.setPen(QPen(Qt::color1, 1));
        // The mask pen is three pixels wide against one in the image, which leaves a white rim
        // around each black line and keeps the cursor visible on dark backgrounds. The mask's
        // brush also fills the arrow's inside, so that shows white.
        outline.setPen(QPen(Qt::color1, 3));
        outline.setBrush(Qt::color1);
        if (cursorId == SelectionTool::kMoveCursor) {
            // Four arrows pointing outward from the middle.
            for (QPainter* p : {&outline, &shape}) {
                p->drawLine(4, 16, 28, 16);
                p->drawLine(16, 4, 16, 28);
                p->drawLine(4, 16, 8, 12);
                p->drawLine(4, 16, 8, 20);
                p->drawLine(28, 16, 24, 12);
                p->drawLine(28, 16, 24, 20);
                p->drawLine(16, 4, 12, 8);
                p->drawLine(16, 4, 20, 8);
                p->drawLine(16, 28, 12, 24);
                p->drawLine(16, 28, 20, 24);
            }
            // The hot spot (16, 16) is the point where the two long lines cross.
            return QCursor(image, mask, kCursorSize / 2, kCursorSize / 2);
        }
        DrawArrow(outline);
        DrawSign(outline, cursorId);
        shape.setBrush(Qt::NoBrush);
        DrawArrow(shape);
        DrawSign(shape, cursorId);
    }
    // The hot spot is the arrow's tip, the first point of its polygon.
    return QCursor(image, mask, 0, 0);
}

// An override set by ShowCursor wins over the tool's own cursor; -1 means there is none.
QCursor ControlTools::CurrentCursor() const
{
    if (m_cursorOverride >= 0)
        return CursorOf(m_cursorOverride);
    return CursorOf(m_current == nullptr ? 0 : m_current->GetCursor());
}

// ---- MouseToolSite

Halcyne::ChemDoc* ControlTools::GetChemDoc()
{
    return &m_control.GetDoc();
}

int ControlTools::Execute(Halcyne::Command& command, int merge, int redraw)
{
    return m_control.Execute(command, merge, redraw);
}

void ControlTools::RequestUpdate(unsigned hint)
{
    m_control.RequestUpdate(hint);
}

void ControlTools::SetDragging(bool dragging)
{
    m_control.SetDragging(dragging);
}

void ControlTools::SetCapture(bool on)
{
    // Recorded before the visibility test, so HasCapture reports what the tool asked for even when
    // no grab is made. Qt lets only a visible widget grab the mouse.
    m_captured = on;
    QWidget* window = Window();
    if (window == nullptr || !window->isVisible())
        return;
    if (on)
        window->grabMouse();
    else
        window->releaseMouse();
}

CRect ControlTools::GetClientRect() const
{
    int32_t width = 0;
    int32_t height = 0;
    m_control.GetClientSize(width, height);
    return CRect(0, 0, width, height);
}

// False means there was no renderer, and hits is then left as it was. True says only that the pick
// ran, not that it hit something.
bool ControlTools::RenderPick(const CRect& rect, OIDArray& hits)
{
    CRenderWGL* renderer = m_control.GetRenderer();
    if (renderer == nullptr)
        return false;
    renderer->Pick(m_control.GetListInUse(), rect, hits);
    // The pick ran in the renderer's own context; the window's must be free to come back at
    // its next paint.
    renderer->MakeCurrent(false);
    return true;
}

bool ControlTools::RenderPickLasso(const CRect& client, const std::vector<CPoint>& points, OIDArray& hits)
{
    // Emptied before the renderer is checked, so a failed call leaves no old hits behind.
    hits.clear();
    CRenderWGL* renderer = m_control.GetRenderer();
    if (renderer == nullptr)
        return false;
    renderer->Pick(m_control.GetListInUse(), client, points, hits);
    return true;
}

// The four conversions overwrite p in place. Without a renderer they return false and leave p
// alone, so callers must test the result before using the point.
bool ControlTools::ModelToScreen(Point3d& p)
{
    CRenderWGL* renderer = m_control.GetRenderer();
    return renderer != nullptr && renderer->ModelToScreen(p);
}

bool ControlTools::ScreenToModel(Point3d& p)
{
    CRenderWGL* renderer = m_control.GetRenderer();
    return renderer != nullptr && renderer->ScreenToModel(p);
}

bool ControlTools::ModelToScreen2d(Point3d& p)
{
    CRenderWGL* renderer = m_control.GetRenderer();
    return renderer != nullptr && renderer->ModelToScreen2d(p);
}

bool ControlTools::ScreenToModel2d(Point3d& p)
{
    CRenderWGL* renderer = m_control.GetRenderer();
    return renderer != nullptr && renderer->ScreenToModel2d(p);
}

// Without a renderer the document's own scale is the fallback, so a caller always gets a value.
float ControlTools::GetFontScale()
{
    CRenderWGL* renderer = m_control.GetRenderer();
    return renderer != nullptr ? renderer->GetFontScale() : m_control.GetDoc().GetFontScale();
}

// RotateTool sends its radius at the press and 0 when the gesture ends. The update is requested
// even if there is no renderer.
void ControlTools::SetTrackBallRadius(int radius)
{
    if (CRenderWGL* renderer = m_control.GetRenderer())
        renderer->SetTrackBallRadius(radius);
    m_control.RequestUpdate(CqvxVeskCtrl::kHintNone);
}

void ControlTools::FeedbackChanged()
{
    // update() only queues a repaint, and Qt merges several into one, so calling this on every
    // mouse move is cheap.
    if (QWidget* window = Window())
        window->update();
}

void ControlTools::ShowCursor(int cursorId)
{
    // 0 removes the override and brings back the current tool's cursor; it does not force the
    // system arrow.
    m_cursorOverride = cursorId == 0 ? -1 : cursorId;
    if (QWidget* window = Window())
        window->setCursor(CurrentCursor());
}

void ControlTools::ShowContextMenu(const CPoint& point)
{
    m_control.ShowContextMenu(point.x, point.y);
}

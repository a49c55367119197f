// MouseTool: the base of the viewer control's mouse tools, and MouseToolSite, what a tool uses of
// its control (document, command processor, capture, client size, picking and projection, band
// feedback). Every mouse and key message reaches exactly one current tool, which turns it into
// commands; a whole drag becomes one history entry by merging its later commands.
#pragma once

#include "core/OIDArray.h"
#include "core/Point3d.h"
#include "datamodel/object/OrdCollection.h"
#include "platform/WinGeometry.h"

#include <cstdint>
#include <vector>

namespace Halcyne {
class ChemDoc;
class Color;
class Command;
} // namespace Halcyne

// Key-state bits of mouse messages.
inline constexpr unsigned kMkShift = 4;
inline constexpr unsigned kMkControl = 8;

// The virtual-key codes the tools read.
namespace VirtualKey {
inline constexpr int kBack = 8;
inline constexpr int kShift = 16;
inline constexpr int kControl = 17;
inline constexpr int kEscape = 27;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kDelete = 46;
} // namespace VirtualKey

class MouseToolSite {
public:
    virtual ~MouseToolSite() = default;

    // Null when the control has no document.
    virtual Halcyne::ChemDoc* GetChemDoc() = 0;
    // The command processor: 1 when the command ran.
    virtual int Execute(Halcyne::Command& command, int merge, int redraw) = 0;
    virtual void RequestUpdate(unsigned hint) = 0;
    virtual void SetDragging(bool dragging) = 0;
    virtual void SetCapture(bool on) = 0;
    virtual bool HasCapture() const = 0;
    virtual CRect GetClientRect() const = 0;

    // The renderer's picking and projection; false without a renderer.
    virtual bool RenderPick(const CRect& rect, Halcyne::OIDArray& hits) = 0;
    virtual bool RenderPickLasso(const CRect& client, const std::vector<CPoint>& points, Halcyne::OIDArray& hits) = 0;
    virtual bool ModelToScreen(Halcyne::Point3d& p) = 0;
    virtual bool ScreenToModel(Halcyne::Point3d& p) = 0;
    virtual bool ModelToScreen2d(Halcyne::Point3d& p) = 0;
    virtual bool ScreenToModel2d(Halcyne::Point3d& p) = 0;
    virtual float GetFontScale() = 0;
    virtual void SetTrackBallRadius(int radius) = 0;

    // The band or lasso of the current tool changed; the window repaints it over the frame.
    virtual void FeedbackChanged() {}
    // Shows a cursor by resource number until the next cursor request (0: the tool's own).
    virtual void ShowCursor(int cursorId) { (void)cursorId; }
    // The context menu at a client point.
    virtual void ShowContextMenu(const CPoint& point) { (void)point; }

    // ---- the control's pick operations, in client pixels

    // The primitives drawn within tolerance of the point.
    void PickInSquare(int x, int y, int tolerance, Halcyne::OIDArray& hits);
    // The first hit, or among several the frontmost atom (else the frontmost Geometric object).
    void ChooseFrontmost(const Halcyne::OIDArray& hits, int x, int y, int tolerance, uint32_t& chosen);
    void PickNearest(int x, int y, int tolerance, uint32_t& chosen);
    void PickInLasso(const std::vector<CPoint>& points, Halcyne::OIDArray& hits);
    void PickInBox(int left, int top, int right, int bottom, Halcyne::OIDArray& hits);
};

// What a select tool shows over the frame: a box, or a lasso polygon.
struct BandFeedback {
    CRect box{0, 0, 0, 0};
    std::vector<CPoint> lasso;
    bool lassoShown = false;
    bool lassoClosed = false;
};

class MouseTool {
public:
    explicit MouseTool(MouseToolSite* site);
    virtual ~MouseTool() = default;
    MouseTool(const MouseTool&) = delete;
    MouseTool& operator=(const MouseTool&) = delete;

    virtual int GetCommandId() const = 0;
    // The cursor resource the tool shows; 0 for the system arrow.
    virtual int GetCursor();
    virtual void Cancel(bool releaseCapture);
    virtual void Deactivate();
    virtual void Activate() {}
    virtual void OnCaptureLost();
    virtual void OnMouseMove(unsigned flags, const CPoint& point);
    virtual bool OnMouseWheel(unsigned flags, int delta, const CPoint& point);
    virtual void OnLButtonDown(unsigned flags, const CPoint& point);
    virtual void OnLButtonUp(unsigned flags, const CPoint& point);
    virtual void OnLButtonDblClk(unsigned flags, const CPoint& point);
    virtual void OnRButtonDown(unsigned flags, const CPoint& point);
    virtual void OnRButtonUp(unsigned flags, const CPoint& point);
    virtual void OnRButtonDblClk(unsigned, const CPoint&) {}
    virtual void OnMButtonDown(unsigned flags, const CPoint& point);
    virtual void OnMButtonUp(unsigned, const CPoint&) {}
    virtual void OnMButtonDblClk(unsigned, const CPoint&) {}
    virtual void OnKeyDown(int key, int repeat, unsigned flags);
    virtual void OnKeyUp(int key, int repeat, unsigned flags);
    virtual void OnChar(int, int, unsigned) {}
    // True when the document's tree has at least one child.
    virtual bool CanRun(const Halcyne::ChemDoc* doc) const;
    // The pen colour of bands: the background with red and green inverted, or the background
    // itself when its red and green both exceed 200.
    virtual Halcyne::Color GetBandColor() const;
    // The band the tool shows now (nothing for tools without one).
    virtual BandFeedback GetBandFeedback() const { return {}; }

    bool IsGestureActive() const { return m_eventCount > 0; }
    int GetEventCount() const { return m_eventCount; }
    uint32_t GetPickedOid() const { return m_pickedOid; }

    // Runs a command through the control: false without a document or when the command failed;
    // true without running anything when the document is empty.
    bool RunCommand(Halcyne::Command& command, int merge, int redraw);

    // The band colour rule for a background of those bytes.
    static Halcyne::Color BandColorFor(const Halcyne::Color& background);

protected:
    // Within the picking tolerance of the press in x and in y, and fewer than four events.
    bool IsClick() const;
    void ClickSelect(unsigned flags, const CPoint& point);
    void SelectPicked(uint32_t oid, unsigned shift);
    void ClimbSelection(unsigned flags);
    void ReleaseCapture();
    Halcyne::ChemDoc* Doc() const;
    // The client size as the drag tools read it; false when either is not positive.
    bool ClientExtent(int& width, int& height) const;

    MouseToolSite* m_pControl;
    Halcyne::OrdCollection m_previousSelection;
    uint32_t m_pickedOid = 0;
    int m_eventCount = 0;
    int m_moving = 0;
    CPoint m_last;
    CPoint m_down;
    int m_keyRepeat = 0;
    int m_shiftDown = 0;
    int m_ctrlDown = 0;
};

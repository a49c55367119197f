// RenderHelper: ties a CRenderWGL to a window and turns the window's mouse and key messages
// into picks and view changes, reported through virtual callbacks that an owner overrides.
// The window is reached through RenderWindow: its client size, the mouse capture, the picture
// the renderer draws into (which the window shows) and a repaint of the selection feedback.
// Rubber band and lasso are not drawn by exclusive-or: the helper keeps them, and the window
// paints them over the frame in GetBandColor (what exclusive-or would show); erasing is a
// repaint without them.
#pragma once

#include "core/OIDArray.h"
#include "core/Point2d.h"
#include "core/Point3d.h"
#include "platform/WinGeometry.h"
#include "renderer/RenderWGL.h"

#include <vector>

class OffscreenPicture;
class RenderAttributes;

namespace Halcyne {
class Color;
class DisplayList3D;
class Matrix4x4;
} // namespace Halcyne

class RenderWindow {
public:
    virtual ~RenderWindow() = default;
    virtual CSize GetClientSize() const = 0;
    // The picture the frame goes to; null when the window cannot give one.
    virtual OffscreenPicture* GetPicture() = 0;
    virtual void SetCapture(bool on) = 0;
    // The rubber band or the lasso changed: repaint the frame and the feedback.
    virtual void FeedbackChanged() = 0;
};

class RenderHelper {
public:
    enum ToolType : int32_t { SelectionTool = 0, RotationTool = 1, TranslationTool = 2, ZoomTool = 3, RawTool = 4,
                              LightRotationTool = 5 };
    enum SelectionToolType : int32_t { LassoSelection = 0, RectangleSelection = 1 };
    // 0 virtual trackball; any other value turns about the screen axes.
    enum RotationToolType : int32_t { TrackballRotation = 0, ScreenAxisRotation = 1 };
    enum SelectionEventType : int32_t { Click = 0, DoubleClick = 1, Region = 2 };
    enum RawEventType : int32_t { RawButtonDown = 0, RawButtonUp = 1, RawMove = 2, RawDoubleClick = 3 };
    enum KeyEvent : int32_t { KeyDownEvent = 0, KeyUpEvent = 1, KeyCharEvent = 2 };

    // Key-state bits of mouse messages.
    static constexpr unsigned kLeftButton = 1, kRightButton = 2, kShift = 4, kControl = 8, kMiddleButton = 16;

    RenderHelper() = default;
    RenderHelper(const RenderHelper&) = delete;
    RenderHelper& operator=(const RenderHelper&) = delete;
    virtual ~RenderHelper();

    // Fails when a window is already set (also after Destroy) or the renderer cannot bind to
    // the window's picture.
    bool Create(RenderWindow* window, bool accelerate, bool hardwareStereo);
    // Binds the renderer to the picture (double-buffered asked), with the class-wide switches
    // of CRenderWGL set for the call only. Fails for null.
    bool UseDC(OffscreenPicture* picture, bool accelerate, bool hardwareStereo);
    bool IsCreated() const { return m_created; }
    // Lets the picture go; the window stays set and IsCreated stays true.
    void Destroy();

    void Draw(const Halcyne::DisplayList3D* list);
    void Draw(const std::vector<const Halcyne::DisplayList3D*>& lists);

    void SetRenderAttributes(const RenderAttributes& attributes);
    RenderAttributes GetRenderAttributes() const;

    ToolType GetTool() const { return m_tool; }
    void SetTool(ToolType tool) { m_tool = tool; }
    SelectionToolType GetSelectionTool() const { return m_selectionTool; }
    void SetSelectionTool(SelectionToolType tool) { m_selectionTool = tool; }
    int GetPickTolerance() const { return m_pickTolerance; }
    void SetPickTolerance(int pixels) { m_pickTolerance = pixels; }
    RotationToolType GetRotationTool() const { return m_rotationTool; }
    void SetRotationTool(RotationToolType tool) { m_rotationTool = tool; }
    int GetRotatingLight() const { return m_rotatingLight; }
    void SetRotatingLight(int light) { m_rotatingLight = light; }

    void LButtonDown(const Halcyne::DisplayList3D& list, unsigned flags, const CPoint& point) { ButtonDown(list, 0, flags, point); }
    void MButtonDown(const Halcyne::DisplayList3D& list, unsigned flags, const CPoint& point) { ButtonDown(list, 1, flags, point); }
    void RButtonDown(const Halcyne::DisplayList3D& list, unsigned flags, const CPoint& point) { ButtonDown(list, 2, flags, point); }
    void LButtonUp(const Halcyne::DisplayList3D& list, unsigned flags, const CPoint& point) { ButtonUp(list, 0, flags, point); }
    void MButtonUp(const Halcyne::DisplayList3D& list, unsigned flags, const CPoint& point) { ButtonUp(list, 1, flags, point); }
    void RButtonUp(const Halcyne::DisplayList3D& list, unsigned flags, const CPoint& point) { ButtonUp(list, 2, flags, point); }
    void LButtonDblClk(const Halcyne::DisplayList3D& list, unsigned flags, const CPoint& point) { ButtonDblClk(list, 0, flags, point); }
    void MButtonDblClk(const Halcyne::DisplayList3D& list, unsigned flags, const CPoint& point) { ButtonDblClk(list, 1, flags, point); }
    void RButtonDblClk(const Halcyne::DisplayList3D& list, unsigned flags, const CPoint& point) { ButtonDblClk(list, 2, flags, point); }
    void MouseMove(unsigned flags, CPoint point);
    void KeyDown(char key, unsigned repeat, unsigned flags) { OnKey(static_cast<unsigned char>(key), repeat, flags, KeyDownEvent); }
    void KeyUp(char key, unsigned repeat, unsigned flags) { OnKey(static_cast<unsigned char>(key), repeat, flags, KeyUpEvent); }
    void KeyChar(char key, unsigned repeat, unsigned flags) { OnKey(static_cast<unsigned char>(key), repeat, flags, KeyCharEvent); }

    Halcyne::Point2d ModelToScreen(const Halcyne::Point3d& p);
    Halcyne::Point3d ScreenToModel(const Halcyne::Point2d& p);
    Halcyne::Point3d ModelToScreen3d(const Halcyne::Point3d& p);
    Halcyne::Point3d ScreenToModel3d(const Halcyne::Point3d& p);
    Halcyne::Point2d ModelToScreen2d(const Halcyne::Point2d& p);
    Halcyne::Point2d ScreenToModel2d(const Halcyne::Point2d& p);

    void SelectObjectsAtPoint(const Halcyne::DisplayList3D& list, const CPoint& point, unsigned flags)
    {
        SelectObjectsAtPoint(list, point, flags, Click);
    }

    // The selection feedback for the window to paint: the rubber band (empty when none) and
    // the lasso's points while one is shown.
    const CRect& GetRubberBand() const { return m_rubberBand; }
    const std::vector<CPoint>& GetShownLasso() const { return m_lassoShown ? m_lasso : m_noLasso; }
    // The background with red and green inverted unless both exceed 200: on an exclusive-or
    // screen yellow, or black on a light yellow-to-white background.
    Halcyne::Color GetBandColor() const;

    // Renders the list into a new picture of the attributes' window size and the depth (8, 24
    // or 32 bits; 8 carries the 3-3-2 palette). False, and the picture unchanged, when the
    // size or depth cannot be drawn.
    static bool RenderToDib(const Halcyne::DisplayList3D* list, const RenderAttributes& attributes,
                            OffscreenPicture& picture, int bitsPerPixel);

    CRenderWGL& GetRenderer() { return m_renderer; }
    const Halcyne::OIDArray& GetSelection() const { return m_selection; }

protected:
    virtual void OnSelection(unsigned flags, SelectionEventType type, const Halcyne::OIDArray& selection);
    virtual void OnRawEvent(unsigned flags, int button, CPoint point, RawEventType type);
    virtual void OnKey(unsigned char key, unsigned repeat, unsigned flags, KeyEvent type);
    virtual void OnMatrixChanged(const Halcyne::Matrix4x4& matrix);
    virtual void OnViewSizeChanged(double size);
    virtual void OnViewScaleChanged(double scale);
    virtual void OnLightPositionChanged(int light, const Halcyne::Point3d& position);

    void ButtonDown(const Halcyne::DisplayList3D& list, int button, unsigned flags, const CPoint& point);
    void ButtonUp(const Halcyne::DisplayList3D& list, int button, unsigned flags, const CPoint& point);
    void ButtonDblClk(const Halcyne::DisplayList3D& list, int button, unsigned flags, const CPoint& point);
    void SelectObjectsAtPoint(const Halcyne::DisplayList3D& list, const CPoint& point, unsigned flags,
                              SelectionEventType type);
    void SelectObjectsInRectangle(const Halcyne::DisplayList3D& list, const CPoint& p1, const CPoint& p2,
                                  unsigned flags);
    void SelectObjectsInLasso(const Halcyne::DisplayList3D& list, const std::vector<CPoint>& lasso, unsigned flags);

    void DrawSelectionRectangle(const CPoint& point);
    void EraseSelectionRectangle();
    // n > 0 extends the shown lasso by its newest points; 0 takes it off the screen.
    void DrawSelectionLasso(int n);

private:
    // The view tools' step from the current point to p.
    void ViewStep(unsigned flags, const CPoint& p);

    CRenderWGL m_renderer;
    bool m_created = false;
    RenderWindow* m_window = nullptr;
    OffscreenPicture* m_picture = nullptr;
    ToolType m_tool = SelectionTool;
    SelectionToolType m_selectionTool = LassoSelection;
    int m_pickTolerance = 2;
    int m_rotatingLight = 0;
    RotationToolType m_rotationTool = TrackballRotation;
    Halcyne::OIDArray m_selection;
    bool m_buttonDown[3] = {false, false, false};
    CPoint m_start;
    CPoint m_current;
    CRect m_rubberBand{0, 0, 0, 0};
    std::vector<CPoint> m_lasso;
    bool m_lassoShown = false;
    const std::vector<CPoint> m_noLasso{};
};

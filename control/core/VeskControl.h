// CqvxVeskCtrl: the viewer control, as far as its command processor, view update, painting,
// off-screen pictures and spin go. Every change to its document runs through Execute; the
// view update only clears display lists, pushes settings into the renderer and invalidates;
// the paint rebuilds the list it is about to draw.
#pragma once

#include "control/core/TimerEvent.h"
#include "control/core/ViewerDocument.h"
#include "core/DisplayList3D.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class CRender3D;
class CRenderWGL;
class OffscreenPicture;
class QPainter;

namespace Halcyne {
class ChemDoc;
class Command;
} // namespace Halcyne

// The header of a device-independent bitmap as RenderToBitmap describes its pictures.
struct BitmapInfoHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0; // positive: rows bottom-up
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 1000;
    int32_t yPelsPerMeter = 1000;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
};
BitmapInfoHeader DescribeBitmap(int width, int height, int bitsPerPixel);

// A menu entry's state and text.
struct MenuState {
    bool enabled = false;
    std::string text;
};

class CqvxVeskCtrl : public QWidget {
public:
    // Hint bits of Command::GetUpdateHint.
    static constexpr unsigned kHintModel = 1;
    static constexpr unsigned kHintView = 2;
    static constexpr unsigned kHintWindow = 4;
    static constexpr unsigned kHintAll = 0xFF;
    static constexpr unsigned kHintNone = 16;
    // Menu commands.
    static constexpr int kUndoCommandId = 57643;
    static constexpr int kRedoCommandId = 57644;
    // The spin step: degrees about y per tick.
    static constexpr double kSpinStepDegrees = -5.0;

    // Where a paint goes.
    enum class DrawTarget { Window, Printer, Metafile };

    explicit CqvxVeskCtrl(QWidget* parent = nullptr);
    ~CqvxVeskCtrl() override;

    CViewerDocument& GetViewerDocument() { return m_viewerDoc; }
    Halcyne::ChemDoc& GetDoc() { return m_viewerDoc.GetDoc(); }

    // 1 when the command ran, 0 when it failed (its message stays in the command). Merge folds
    // it into the newest history entry when that entry takes it; redraw asks for the view
    // update that the command's hint names.
    int Execute(Halcyne::Command& command, int merge, int redraw);
    void UpdateView(unsigned hint);
    void RequestUpdate(unsigned hint) { UpdateView(hint); }
    // Paints the control: on the window through the renderer, elsewhere (and without a
    // renderer) through an off-screen picture of the bounds' size drawn with the painter.
    void OnDraw(QPainter* painter, DrawTarget target, const QRect& bounds);

    // Undo and redo as the container and the menu reach them; SCODE 0 whatever happened.
    int32_t Undo();
    int32_t Redo();
    MenuState GetUndoMenuState() const;
    MenuState GetRedoMenuState() const;

    // Set by the mouse tools during a drag; its end takes the drag's pending checkpoint.
    void SetDragging(bool dragging);
    bool IsDragging() const { return m_dragging; }

    // The renderer of the window (null until one exists).
    void AttachRenderer(std::unique_ptr<CRenderWGL> renderer);
    CRenderWGL* GetRenderer() const { return m_renderer.get(); }
    // Copies the document's view and drawing settings into a renderer.
    void ApplyViewSettings(CRender3D& renderer) const;
    // Draws the document into a new picture of width × height at 8 or 24 bits and hands it to
    // the holder; on failure the holder keeps what it held.
    bool RenderToBitmap(const Halcyne::ChemDoc& doc, std::unique_ptr<OffscreenPicture>& bitmap, int width, int height,
                        int bitsPerPixel) const;

    const Halcyne::DisplayList3D& GetNormalList() const { return m_normalList; }
    const Halcyne::DisplayList3D& GetFastList() const { return m_fastList; }
    // The document painted off screen; null means the control's own.
    void SetPrintDocument(Halcyne::ChemDoc* doc) { m_printDocument = doc; }

    // The container's ambient user mode: on in run mode, off in design mode.
    void SetAmbientUserMode(bool on) { m_userMode = on; }
    bool GetAmbientUserMode() const { return m_userMode; }

    // Spin: turns the model about the vertical axis every 55 ms while on.
    void ToggleSpin();
    bool GetSpin() const { return m_spin; }
    void SetSpin(bool on);
    const CTimerEvent& GetSpinTimer() const { return m_spinTimer; }
    bool IsModified() const { return m_modified; }

protected:
    // Marks the whole control for repainting.
    virtual void InvalidateControl();
    // Whether a window holds the mouse capture.
    virtual bool IsMouseCaptured() const;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnSpinTick(uint32_t timeMs);

    CViewerDocument m_viewerDoc;
    std::unique_ptr<CRenderWGL> m_renderer;
    Halcyne::DisplayList3D m_normalList;
    Halcyne::DisplayList3D m_fastList;
    bool m_dragging = false;
    Halcyne::ChemDoc* m_printDocument = nullptr;
    bool m_userMode = true;
    bool m_spin = false;
    bool m_modified = false;
    CTimerEventHandler<CqvxVeskCtrl> m_spinTimer;
};

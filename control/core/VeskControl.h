// CqvxVeskCtrl: the viewer control, as far as its command processor, view update, painting,
// off-screen pictures and spin go. Every change to its document runs through Execute; the
// view update only clears display lists, pushes settings into the renderer and invalidates;
// the paint rebuilds the list it is about to draw.
#pragma once

#include "control/core/ControlSite.h"
#include "control/core/TimerEvent.h"
#include "control/core/ViewerDocument.h"
#include "core/DisplayList3D.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFile;
class CRender3D;
class CRenderWGL;
class ControlTools;
class ControlView;
class OffscreenPicture;
class PropertyBag;
class QPainter;
class ViewerDropTarget;
enum class ClipboardFormat;

namespace Halcyne {
class ChemDoc;
class Command;
class Object;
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
    bool checked = false;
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
    // The stock ready state.
    enum ReadyState : int32_t { kReadyUninitialized = 0, kReadyLoading = 1, kReadyLoaded = 2, kReadyComplete = 4 };
    // The command ids of the mouse tools.
    static constexpr int kSelectToolId = 11000;
    static constexpr int kRotateToolId = 11001;
    static constexpr int kTranslateToolId = 11002;
    static constexpr int kZoomToolId = 11003;
    static constexpr int kTorsionToolId = 11006;
    // The default-style value that means no default style.
    static constexpr int32_t kNoDefaultStyle = 71;
    // The import options behind the six import properties.
    enum class ImportFlag { Convert2Dto3D, AutoAddHydrogens, DisplayUnitCell, UseAtomChargesFromFile,
                            UsePDBSecondaryStruct, PerceiveAromaticity };
    // Import types handed to the import command.
    static constexpr int kImportLoad = 0;
    static constexpr int kImportAppend = 1;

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
    void SetModifiedFlag(bool modified) { m_modified = modified; }
    // The stock Refresh: repaints the control.
    void Refresh() { InvalidateControl(); }

    // ---- lifecycle and the container

    // The container's site; null goes back to the plain container's answers. The site must
    // outlive the control or be replaced first. Takes the site's user mode.
    void SetSite(ControlSite* site);
    ControlSite& GetSite() const;
    // Window creation: in run mode a view whose renderer draws the document, the history reset
    // behind a loaded Source; then the ready state 4. 0, or -1 when the view cannot be made.
    int OnCreate();
    // Deletes the view and its renderer.
    void OnDestroy();
    ControlView* GetView() const { return m_view.get(); }

    int32_t GetReadyState() const { return m_readyState; }
    // Changes the ready state and fires ReadyStateChange when it differs.
    void SetReadyState(int32_t state);

    // The identity of this control's viewer document among the live ones of the process (never
    // 0), and the look-up by it (null for an identity no live control has).
    int32_t GetDocumentId() const { return m_documentId; }
    static CqvxVeskCtrl* FindLiveControl(int32_t documentId);
    // Off-screen painting draws the viewer document of that identity while it lives; 0 (or a
    // dead identity) the control's own.
    void SetPrintDocumentId(int32_t documentId);
    int32_t GetPrintDocumentId() const { return m_printDocumentId; }
    // The document off-screen painting draws now.
    const Halcyne::ChemDoc& GetPrintDocument() const;

    // Persisted properties: loading applies what the bag holds, saving fills it.
    void DoPropExchange(PropertyBag& bag, bool loading);
    // A load that offers no stored values.
    void OnResetState();

    // ---- loading files

    // The import core: false for a blank path (no message); any other failure is reported
    // with the read-error message, unless a caller that tries several paths reports itself.
    bool ImportFile(const std::string& path, int importType);
    void ReportReadError(const std::string& path);
    // Why the last import failed, in the words the read-error message uses.
    std::string LastReadErrorReason() const;
    int32_t ImportFromFile(const std::string& path);
    // Empties the document, then imports; the properties stay as they were before the load.
    int32_t LoadNewFile(const std::string& path);
    const std::string& GetLastImportedFile() const { return m_lastImportedFile; }
    // Files dropped on the control: each imported in the drop's order, appending after the
    // first; the ones that cannot be read are skipped, and one message afterwards names them
    // with their reasons. True when any was read.
    bool OnDropFiles(const std::vector<std::string>& paths);
    // Selects everything; deletes the selection (everything when nothing is selected).
    int32_t SelectAll();
    int32_t Delete();

    // Shows a message through the site; answers the button pressed.
    int32_t ShowMessage(const std::string& text, uint32_t flags = MessageBoxFlags::kOk);
    // The control's client size, as the site tells it or as the widget is.
    void GetClientSize(int32_t& width, int32_t& height) const;

    // ---- properties

    const std::string& GetSource() const { return m_strSource; }
    void SetSource(const std::string& source);
    int32_t GetMouse() const;
    void SetMouse(int32_t mouse);
    // Chooses the mouse tool by command id; the process remembers it for new controls.
    void SelectTool(int commandId);
    int GetCurrentToolId() const { return m_currentToolId; }
    static int GetLastChosenToolId();
    // The control's mouse tools and the current one.
    ControlTools& GetTools() { return *m_tools; }
    // The display list the window shows now (the fast one while dragging with fast render on),
    // built when it is empty; the tools pick in it.
    const Halcyne::DisplayList3D& GetListInUse();
    // The context menu at a client point, when context menus are enabled.
    void ShowContextMenu(int x, int y);
    uint32_t GetBackColor() const;
    void SetBackColor(uint32_t color);
    uint32_t GetLightColor() const;
    void SetLightColor(uint32_t color);
    bool GetDepthCue() const;
    void SetDepthCue(bool on);
    bool GetFastRender() const;
    void SetFastRender(bool on);
    int32_t GetProjection() const;
    void SetProjection(int32_t projection);
    int32_t GetGraphicsQuality() const;
    void SetGraphicsQuality(int32_t quality);
    int32_t GetSplitStereo() const;
    void SetSplitStereo(int32_t mode);
    double GetStereoAngle() const;
    void SetStereoAngle(double angle);
    // The process-wide context-menu switch.
    static bool GetEnableContextMenu();
    static void SetEnableContextMenu(bool on);
    int32_t GetSelection() const;
    void SetSelection(int32_t mode);
    double GetLineWidth() const;
    // 1.0 to 99.0; anything else is refused with a message.
    void SetLineWidth(double width);
    bool GetImportFlag(ImportFlag flag) const;
    void SetImportFlag(ImportFlag flag, bool on);
    bool GetAnimate() const { return m_animationRunning; }
    void SetAnimate(bool on);
    int32_t GetAnimationPeriod() const { return m_animationPeriod; }
    void SetAnimationPeriod(int32_t period);
    bool GetHideModel() const { return m_hideModel; }
    void SetHideModel(bool hide);
    int32_t GetAtomDefaultStyle() const { return m_atomDefaultStyle; }
    void SetAtomDefaultStyle(int32_t style) { m_atomDefaultStyle = style; }
    int32_t GetProteinDefaultStyle() const { return m_proteinDefaultStyle; }
    void SetProteinDefaultStyle(int32_t style) { m_proteinDefaultStyle = style; }
    int32_t GetDNADefaultStyle() const { return m_dnaDefaultStyle; }
    void SetDNADefaultStyle(int32_t style) { m_dnaDefaultStyle = style; }
    bool GetLockInput() const { return m_lockInput; }
    void SetLockInput(bool on) { m_lockInput = on; }
    bool GetFitToViewAfterPaste() const { return m_fitToViewAfterPaste; }
    void SetFitToViewAfterPaste(bool on) { m_fitToViewAfterPaste = on; }
    bool GetHardwareAccelerate() const;
    void SetHardwareAccelerate(bool on);

    // ---- pasting and dropping

    // Reads the block of that format from the file into the document through one command;
    // true when the command succeeded. A damaged block changes nothing.
    virtual bool PasteData(CFile& file, ClipboardFormat format);
    // The drop target on the control's window.
    ViewerDropTarget& GetDropTarget() { return *m_dropTarget; }

    // ---- animation playback: every Animation of the document steps together on one timer.
    // Each member answers 0 when it acted, 1 when it did not apply.

    bool HasAnimations() const;
    int32_t AnimationStart();
    int32_t AnimationStop();
    int32_t AnimationPause();
    int32_t AnimationRewind();
    int32_t AnimationFastForward();
    int32_t AnimationStepBack();
    int32_t AnimationStepForward();
    int32_t AnimationSpeedUp();
    int32_t AnimationSlowDown();
    bool IsAnimationPaused() const { return m_animationPaused; }
    const CTimerEvent& GetAnimationTimer() const { return m_animationTimer; }

protected:
    // Marks the whole control for repainting.
    virtual void InvalidateControl();
    // Whether a window holds the mouse capture.
    virtual bool IsMouseCaptured() const;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Design mode: the off-screen picture of the control's own document, with Source loaded for
    // the paint when the model is not hidden.
    void DrawDesignPicture(QPainter* painter, const QRect& bounds);
    void OnSpinTick(uint32_t timeMs);
    void OnAnimationTick(uint32_t timeMs);
    // Starts the animation timer with the period and reads back the period it took.
    void StartAnimationTimer();
    // Moves every animation of the document by the step.
    void StepAnimations(bool (*step)(Halcyne::Object&));
    // Chains and surfaces draw at the quality of the document that undo or redo restored.
    void FollowRestoredQuality();
    // Runs the options command with the document's options changed by the edit.
    template <typename Edit>
    void ChangeOptions(Edit edit);
    // The default styles after a Source load.
    void ApplyDefaultStyles();
    // The process-wide table of live controls, by document identity.
    void RegisterLiveControl();
    void UnregisterLiveControl();
    void UpdateViewWidget();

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

    ControlSite* m_site = nullptr;
    std::unique_ptr<ControlView> m_view; // a child widget; goes before Qt's parent would take it
    std::unique_ptr<ControlTools> m_tools;
    int32_t m_readyState = kReadyUninitialized;
    int32_t m_documentId = 0;
    int32_t m_printDocumentId = 0;
    std::string m_strSource;
    std::string m_lastImportedFile;
    std::string m_lastReadError; // the reason the last import gave
    bool m_deferReadErrors = false; // LoadNewFile reports its failure itself
    bool m_inDesignPaint = false;   // a design-mode paint loads Source: no message boxes
    int m_currentToolId = 0;
    bool m_animationRunning = false;
    bool m_animationPaused = false;
    int32_t m_animationPeriod = 60;
    CTimerEventHandler<CqvxVeskCtrl> m_animationTimer;
    std::unique_ptr<ViewerDropTarget> m_dropTarget;
    bool m_hideModel = true;
    int32_t m_atomDefaultStyle = kNoDefaultStyle;
    int32_t m_proteinDefaultStyle = kNoDefaultStyle;
    int32_t m_dnaDefaultStyle = kNoDefaultStyle;
    bool m_lockInput = false;
    bool m_fitToViewAfterPaste = false;
};

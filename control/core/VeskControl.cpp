// The command processor, view update, painting, off-screen pictures, undo and redo, and spin.
#include "control/core/VeskControl.h"

#include "control/core/CommandSeams.h"
#include "control/core/ControlView.h"
#include "control/commands/CmdOptions.h"
#include "control/tools/ControlTools.h"
#include "control/transfer/DropTarget.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/surface/Surface.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/Command.h"
#include "datamodel/object/DataModelOptions.h"
#include "renderer/OffscreenPicture.h"
#include "renderer/RenderWGL.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::DataModelOptions;
using Halcyne::DisplayList3D;

namespace {

// The "&" marks the menu's access key and the tab sets off the shortcut. FillMenuFormat turns a
// name "Rotate" into "&Undo Rotate\tCtrl+Z".
constexpr const char* kUndoMenuFormat = "&Undo %s\tCtrl+Z";
constexpr const char* kRedoMenuFormat = "&Redo %s\tCtrl+Y";

// The menu format with the name in place of "%s" (the name is never read as a format).
std::string FillMenuFormat(const std::string& format, const std::string& name)
{
    std::string text = format;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

// Shows the wait cursor while it lives.
class WaitCursor {
public:
    // Override cursors form a stack in Qt. m_shown records whether one was pushed, so that the
    // destructor pops exactly that one, and none when there is no GUI application.
    explicit WaitCursor(bool show) : m_shown(show && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time and take away someone else's.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

// The picture as an image, top row first.
QImage PictureImage(const OffscreenPicture& picture)
{
    QImage image(picture.GetWidth(), picture.GetHeight(), QImage::Format_RGB32);
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const Halcyne::Color c = picture.GetPixel(x, y);
            image.setPixel(x, y, qRgb(c.GetR(), c.GetG(), c.GetB()));
        }
    return image;
}

} // namespace

BitmapInfoHeader DescribeBitmap(int width, int height, int bitsPerPixel)
{
    constexpr uint32_t kPaletteEntries = 256;
    BitmapInfoHeader header;
    header.width = width;
    header.height = height;
    header.bitCount = static_cast<uint16_t>(bitsPerPixel);
    // Only 8 bits per pixel use a colour table, of 256 entries; other depths state 0.
    header.clrUsed = bitsPerPixel == 8 ? kPaletteEntries : 0;
    return header;
}

CqvxVeskCtrl::CqvxVeskCtrl(QWidget* parent)
    : QWidget(parent), m_spinTimer(*this, &CqvxVeskCtrl::OnSpinTick), m_tools(std::make_unique<ControlTools>(*this)),
      m_animationTimer(*this, &CqvxVeskCtrl::OnAnimationTick), m_dropTarget(std::make_unique<ViewerDropTarget>(*this))
{
    // Two lists are cached, one for each render mode. UpdateView empties both on a model change,
    // and painting refills the one it needs.
    m_normalList.SetRenderMode(DisplayList3D::Normal);
    m_fastList.SetRenderMode(DisplayList3D::Fast);
    setAcceptDrops(true);
    installEventFilter(m_dropTarget.get());
    RegisterLiveControl();
}

CqvxVeskCtrl::~CqvxVeskCtrl()
{
    // The timers stop first, so that no tick can call into a control that is being taken down.
    m_spinTimer.Stop();
    m_animationTimer.Stop();
    removeEventFilter(m_dropTarget.get());
    OnDestroy();
    UnregisterLiveControl();
}

// Answers 0, with no redraw, when the document does not carry out the command, else 1. The wait
// cursor is decided beforehand and lasts through the view update.
int CqvxVeskCtrl::Execute(Command& command, int merge, int redraw)
{
    const WaitCursor wait(command.DisplayWaitCursor(&GetDoc()));
    if (!m_viewerDoc.Execute(command, merge != 0))
        return 0;
    if (redraw != 0) {
        const unsigned hint = static_cast<unsigned>(command.GetUpdateHint());
        // UpdateView reads 0 as a request for everything, so a command that wants no update must
        // be held back here.
        if (hint != kHintNone)
            UpdateView(hint);
    }
    return 1;
}

void CqvxVeskCtrl::UpdateView(unsigned hint)
{
    if (hint == 0)
        hint = kHintAll;
    if ((hint & kHintModel) != 0) {
        // Clearing only marks the lists for rebuilding at the next paint, so several changes
        // before it cost one rebuild. A hint without the model bit keeps the lists, and a mere
        // change of view replays the same geometry.
        m_normalList.Clear();
        m_fastList.Clear();
    }
    if ((hint & kHintView) != 0 && m_renderer != nullptr) {
        m_renderer->SetViewSize(GetDoc().GetViewSize());
        m_renderer->SetModelMatrix(&GetDoc().GetMatrix());
    }
    if ((hint & kHintWindow) != 0 && m_renderer != nullptr) {
        m_renderer->SetWindowSize(width(), height());
        ApplyViewSettings(*m_renderer);
    }
    // The renderer's context must not stay current outside a paint: the window's own could
    // not be made current then, and the screen would keep what covered the view.
    if (m_renderer != nullptr)
        m_renderer->MakeCurrent(false);
    // Design mode asks for no repaint: DrawDesignPicture calls this within a paint, and each paint
    // would then request the next.
    if (m_userMode)
        InvalidateControl();
}

void CqvxVeskCtrl::OnDraw(QPainter* painter, DrawTarget target, const QRect& bounds)
{
    // On this path the renderer draws to the window itself and the painter is left unused. The
    // other two paths render into a picture and copy it through the painter.
    if (m_userMode && m_renderer != nullptr && target == DrawTarget::Window) {
        // The fast list serves only while a drag is under way and the document allows it; the
        // first paint after the drag returns to the normal list.
        const bool fast = GetDoc().GetFastRender() && m_dragging;
        DisplayList3D& list = fast ? m_fastList : m_normalList;
        if (list.IsEmpty())
            GetDoc().Display(list, false);
        m_renderer->Render(&list);
        return;
    }
    if (!m_userMode) {
        DrawDesignPicture(painter, bounds);
        return;
    }
    // Off screen: the print document in run mode.
    std::unique_ptr<OffscreenPicture> bitmap;
    if (!RenderToBitmap(GetPrintDocument(), bitmap, bounds.width(), bounds.height(), 24) || painter == nullptr)
        return;
    painter->drawImage(bounds, PictureImage(*bitmap), QRect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()));
}

void CqvxVeskCtrl::DrawDesignPicture(QPainter* painter, const QRect& bounds)
{
    // The model of Source is shown while the container is designed, and the document is empty
    // again after each paint.
    const bool loadSource = !m_hideModel && !m_strSource.empty() && !m_inDesignPaint;
    if (loadSource) {
        // A paint never opens a message box: its modal loop would paint again, without end.
        m_inDesignPaint = true;
        LoadNewFile(m_strSource);
    }
    std::unique_ptr<OffscreenPicture> bitmap;
    // This runs without a loaded Source too, and then draws the document as it stands under the
    // current view settings.
    if (RenderToBitmap(GetDoc(), bitmap, bounds.width(), bounds.height(), 24) && painter != nullptr)
        painter->drawImage(bounds, PictureImage(*bitmap), QRect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()));
    if (loadSource) {
        GetDoc().GetTreeRoot()->Empty();
        // The load's steps would otherwise pile up in the history with every paint.
        m_viewerDoc.ResetHistory();
        // The cached lists may still hold geometry of the model just removed. The flag falls only
        // after this, so that nothing set off by the cleanup can begin another load.
        UpdateView(kHintModel);
        m_inDesignPaint = false;
    }
}

// Makes the same choice as OnDraw and fills the list if needed, so the caller sees the geometry
// used on screen. The reference is to a member list that the next model update empties.
const DisplayList3D& CqvxVeskCtrl::GetListInUse()
{
    const bool fast = GetDoc().GetFastRender() && m_dragging;
    DisplayList3D& list = fast ? m_fastList : m_normalList;
    if (list.IsEmpty())
        GetDoc().Display(list, false);
    return list;
}

void CqvxVeskCtrl::paintEvent(QPaintEvent*)
{
    // With a view the view shows the frame.
    if (m_view != nullptr)
        return;
    QPainter painter(this);
    OnDraw(&painter, DrawTarget::Window, rect());
}

int32_t CqvxVeskCtrl::Undo()
{
    m_viewerDoc.Undo();
    // The quality is read from the document, so this must follow the undo. It also comes before
    // the update, so that the lists are rebuilt at the restored quality.
    FollowRestoredQuality();
    UpdateView(kHintAll);
    return 0;
}

int32_t CqvxVeskCtrl::Redo()
{
    m_viewerDoc.Redo();
    FollowRestoredQuality();
    UpdateView(kHintAll);
    return 0;
}

void CqvxVeskCtrl::FollowRestoredQuality()
{
    // The drawing quality of chains and surfaces is process-wide: a restored document must take
    // it back, or an undone quality change would stay on screen.
    const int quality = GetDoc().GetGraphQuality();
    // Either class being out of step is enough to apply the quality to both; when they agree, the
    // work is skipped.
    if (Halcyne::Chain::GetDisplayQuality() != quality || Halcyne::Surface::GetDisplayQuality() != quality)
        CmdOptions::ApplyDisplayQuality(GetDoc(), quality);
}

MenuState CqvxVeskCtrl::GetUndoMenuState() const
{
    MenuState state;
    state.enabled = m_viewerDoc.CanUndo();
    // The name is asked for only when there is a step to undo. Otherwise the blank stays in the
    // text: "&Undo \tCtrl+Z".
    state.text = FillMenuFormat(kUndoMenuFormat, state.enabled ? m_viewerDoc.GetUndoName() : std::string());
    return state;
}

MenuState CqvxVeskCtrl::GetRedoMenuState() const
{
    MenuState state;
    state.enabled = m_viewerDoc.CanRedo();
    state.text = FillMenuFormat(kRedoMenuFormat, state.enabled ? m_viewerDoc.GetRedoName() : std::string());
    return state;
}

void CqvxVeskCtrl::SetDragging(bool dragging)
{
    // Only the change from dragging to not dragging ends the gesture, so repeated calls with false
    // end nothing more.
    if (m_dragging && !dragging)
        m_viewerDoc.EndGesture();
    m_dragging = dragging;
}

void CqvxVeskCtrl::AttachRenderer(std::unique_ptr<CRenderWGL> renderer)
{
    // The control takes ownership and the previous renderer is destroyed. No settings are passed
    // on here: an UpdateView with kHintWindow supplies window size and view settings.
    m_renderer = std::move(renderer);
}

void CqvxVeskCtrl::ApplyViewSettings(CRender3D& renderer) const
{
    const ChemDoc& doc = m_viewerDoc.GetDoc();
    renderer.SetViewSize(doc.GetViewSize());
    renderer.SetQuality(doc.GetGraphQuality());
    // Any stored value other than Perspective is drawn as orthographic.
    renderer.SetProjection(doc.GetProjection() == CRender3D::Perspective ? CRender3D::Perspective
                                                                         : CRender3D::Orthographic);
    renderer.SetFog(doc.GetDepthCue());
    renderer.SetStereo(doc.GetStereo());
    renderer.SetBkColor(doc.GetBkColor());
    renderer.SetModelMatrix(&doc.GetMatrix());
    renderer.SetStereoAngle(doc.GetStereoAngle());
    renderer.SetStereoSeparationAdjFactor(doc.GetStereoSeparationFactor());
    renderer.SetStereoSkewAdjFactor(doc.GetStereoSkewFactor());
    renderer.SetPerspectiveAngle(doc.GetPerspectiveAngle());
    for (int i = 0; i < DataModelOptions::GetMaximumNumberOfLights(); ++i)
        renderer.SetLight(i, doc.GetLightSource(i));
    renderer.SetLineWidth(doc.GetLineWidth());
    renderer.SetFontScale(doc.GetFontScale());
    renderer.SetZFarAdj(doc.GetZFarAdj());
    renderer.SetZNearAdj(doc.GetZNearAdj());
}

bool CqvxVeskCtrl::RenderToBitmap(const ChemDoc& doc, std::unique_ptr<OffscreenPicture>& bitmap, int width,
                                  int height, int bitsPerPixel) const
{
    if (bitsPerPixel != 8 && bitsPerPixel != 24)
        return false;
    const BitmapInfoHeader header = DescribeBitmap(width, height, bitsPerPixel);
    auto picture = std::make_unique<OffscreenPicture>(header.width, header.height, header.bitCount);
    // Checked before a renderer is created, as there would be no picture for it to draw into.
    if (picture->IsEmpty())
        return false;
    {
        // The inner block ends the renderer's life before the picture it draws into is handed to
        // the caller.
        CRenderWGL renderer;
        if (!renderer.Create(picture.get(), 0))
            return false;
        renderer.SetWindowSize(width, height);
        // The settings come from the control's own document even when doc is another one, such as
        // the print document; doc supplies only the geometry.
        ApplyViewSettings(renderer);
        // A list of its own is used, because the cached ones belong to the control's document and
        // may be in fast mode.
        DisplayList3D list;
        list.SetRenderMode(DisplayList3D::Normal);
        doc.Display(list, false);
        renderer.Render(&list);
    }
    // The caller's pointer is replaced only now, so a failure above leaves it as it was.
    bitmap = std::move(picture);
    return true;
}

void CqvxVeskCtrl::ToggleSpin()
{
    if (!m_spin) {
        // The timer raises 0 to its 55 ms floor, which gives about 18 steps a second.
        m_spinTimer.Start(0);
        m_spin = true;
    } else {
        m_spinTimer.Stop();
        m_spin = false;
    }
}

void CqvxVeskCtrl::SetSpin(bool on)
{
    // The flag is set to the opposite so that the toggle lands on the wanted state. Repeating a
    // state does no harm: Start ignores an active timer and Stop an inactive one. The control
    // counts as modified either way.
    m_spin = !on;
    ToggleSpin();
    m_modified = true;
}

void CqvxVeskCtrl::InvalidateControl()
{
    // The control's own widget, its view widget and the container's site are each told, since any
    // of them may be what shows the picture.
    update();
    UpdateViewWidget();
    GetSite().Invalidate();
}

bool CqvxVeskCtrl::IsMouseCaptured() const
{
    // Qt reports a grab by any widget of the application, so another widget's grab also holds back
    // spin and animation.
    return QWidget::mouseGrabber() != nullptr;
}

void CqvxVeskCtrl::OnSpinTick(uint32_t)
{
    if (!m_userMode || IsMouseCaptured() || !m_spin)
        return;
    std::unique_ptr<Command> step = MakeRotateCommand(0, kSpinStepDegrees, 0, false);
    // Each step is executed with merging and redrawing on. As in playback, a tick counts as one
    // step whatever time has passed.
    if (step != nullptr)
        Execute(*step, 1, 1);
}

// The control's lifecycle: its container site, the ready state, window creation and
// destruction, the process-wide table of live viewer documents behind "PrintDocument".
#include "control/core/VeskControl.h"

#include "control/core/ControlView.h"
#include "control/tools/ControlTools.h"
#include "renderer/RenderWGL.h"

#include <QResizeEvent>

#include <map>

namespace {

struct LiveControls {
    std::map<int32_t, CqvxVeskCtrl*> byId;
    int32_t nextId = 1;
};

LiveControls& Live()
{
    // Built on the first call, so a control constructed during another file's static
    // initialisation still finds a usable table.
    static LiveControls live;
    return live;
}

// One default site shared by each control without a container, which lets GetSite return a
// reference and spares its callers a null check.
ControlSite& PlainSite()
{
    static ControlSite site;
    return site;
}

} // namespace

void CqvxVeskCtrl::RegisterLiveControl()
{
    LiveControls& live = Live();
    m_documentId = live.nextId++;
    if (live.nextId <= 0) // identities are never 0 or reused within a run
        live.nextId = 1;
    live.byId[m_documentId] = this;
}

void CqvxVeskCtrl::UnregisterLiveControl()
{
    Live().byId.erase(m_documentId);
}

CqvxVeskCtrl* CqvxVeskCtrl::FindLiveControl(int32_t documentId)
{
    const auto it = Live().byId.find(documentId);
    return it != Live().byId.end() ? it->second : nullptr;
}

void CqvxVeskCtrl::SetPrintDocumentId(int32_t documentId)
{
    // An identity with no live control is stored as 0, so one that starts to live later is not
    // picked up by accident.
    m_printDocumentId = FindLiveControl(documentId) != nullptr ? documentId : 0;
    // Drops a document set through SetPrintDocument; otherwise passing 0 would fall back to that
    // pointer instead of the control's own model.
    m_printDocument = nullptr;
}

const Halcyne::ChemDoc& CqvxVeskCtrl::GetPrintDocument() const
{
    // Resolved at each use: a control that has gone leaves this one printing its own model.
    if (m_printDocumentId != 0) {
        if (const CqvxVeskCtrl* other = FindLiveControl(m_printDocumentId))
            return other->m_viewerDoc.GetDoc();
    }
    if (m_printDocument != nullptr)
        return *m_printDocument;
    return m_viewerDoc.GetDoc();
}

void CqvxVeskCtrl::SetSite(ControlSite* site)
{
    m_site = site;
    // Read through GetSite, so a null site takes the plain site's mode.
    m_userMode = GetSite().UserMode();
}

ControlSite& CqvxVeskCtrl::GetSite() const
{
    return m_site != nullptr ? *m_site : PlainSite();
}

int32_t CqvxVeskCtrl::ShowMessage(const std::string& text, uint32_t flags)
{
    return GetSite().MessageBox(text, kMessageCaption, flags);
}

void CqvxVeskCtrl::GetClientSize(int32_t& width, int32_t& height) const
{
    if (!GetSite().ClientSize(width, height)) {
        width = this->width();
        height = this->height();
    }
}

void CqvxVeskCtrl::SetReadyState(int32_t state)
{
    if (state == m_readyState)
        return;
    // Stored before the event fires, so a handler that asks for the ready state gets the new
    // value.
    m_readyState = state;
    GetSite().FireEvent(kDispidReadyStateChange);
}

int CqvxVeskCtrl::OnCreate()
{
    if (m_userMode) {
        // Clears what an earlier call left, so creating twice does not mix an old view with a new
        // renderer.
        OnDestroy();
        m_renderer = std::make_unique<CRenderWGL>();
        m_view = std::make_unique<ControlView>(*this);
        if (!m_view->BindRenderer()) {
            OnDestroy();
            // The ready state stays as it was and no event fires.
            return -1;
        }
        UpdateView(0);
        // 0 means that no tool has been chosen in this process yet; rotate is then the starting
        // tool.
        if (GetLastChosenToolId() == 0)
            SelectTool(kRotateToolId);
        else
            SelectTool(GetLastChosenToolId());
        // SetSource takes a reference, so it gets a copy rather than the member it sets.
        if (!m_strSource.empty())
            SetSource(std::string(m_strSource));
        // Must follow the Source load, or the user could undo it.
        m_viewerDoc.ResetHistory();
        m_view->show();
    }
    SetReadyState(kReadyComplete);
    return 0;
}

void CqvxVeskCtrl::OnDestroy()
{
    // Comes first, while the view and renderer still exist for the tool being put away.
    if (m_tools != nullptr)
        m_tools->DeactivateCurrent();
    m_currentToolId = 0;
    // The renderer draws into the view's picture: it goes first.
    m_renderer.reset();
    m_view.reset();
}

void CqvxVeskCtrl::UpdateViewWidget()
{
    if (m_view != nullptr)
        m_view->update();
}

void CqvxVeskCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizes can arrive before OnCreate or in design mode, when neither view nor renderer exists.
    if (m_view != nullptr)
        m_view->setGeometry(rect());
    if (m_renderer != nullptr)
        m_renderer->SetWindowSize(width(), height());
}

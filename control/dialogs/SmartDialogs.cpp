// The bases of the control's sheets, pages and dialogs, with the process-wide tables of window
// places and last pages.
#include "control/dialogs/SmartDialogs.h"

#include "control/core/VeskControl.h"
#include "datamodel/object/ChemDoc.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include <map>

namespace {

// Process-wide, never stored: gone with the process.
std::map<std::string, CRect>& WindowPositions()
{
    static std::map<std::string, CRect> positions;
    return positions;
}

std::map<std::string, int>& LastPages()
{
    static std::map<std::string, int> pages;
    return pages;
}

// Guarded pointers: they read as null once their object is destroyed.
QPointer<CqvxVeskCtrl>& CurrentControl()
{
    static QPointer<CqvxVeskCtrl> control;
    return control;
}

QPointer<CSmartPropPage>& LastActivePage()
{
    static QPointer<CSmartPropPage> page;
    return page;
}

// try_emplace keeps a rectangle already stored, so constructing the same sheet or dialog again
// does not erase its remembered place.
void EnterWindowKey(const std::string& key) { WindowPositions().try_emplace(key, CRect()); }

// A key holding any non-zero coordinate moves the window there, keeping its size.
void RestoreWindowPosition(QWidget& window, const std::string& key)
{
    const CRect* rect = FindWindowPosition(key);
    if (!rect || (rect->left == 0 && rect->top == 0 && rect->right == 0 && rect->bottom == 0))
        return;
    window.move(rect->left, rect->top);
}

void StoreWindowPosition(const QWidget& window, const std::string& key)
{
    // frameGeometry includes the title bar and borders, matching move(), which places the frame's
    // corner. A frame at (100, 50) of 300 by 200 is stored as 100, 50, 400, 250, the right and
    // bottom being one past the last pixel.
    const QRect frame = window.frameGeometry();
    WindowPositions()[key] = CRect(frame.x(), frame.y(), frame.x() + frame.width(), frame.y() + frame.height());
}

QMainWindow* FindMainWindow()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // While a dialog is the active window this cast fails, and the search goes on through the
    // top-level widgets.
    if (auto* active = qobject_cast<QMainWindow*>(QApplication::activeWindow()))
        return active;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(widget))
            return main;
    return nullptr;
}

} // namespace

std::string MakeWindowKey(const ResourceText& resource)
{
    // Without a blank the identifier stays in the key: "Options" with 7 gives "Options7". With
    // one, only the first word counts, so resources sharing that word share a remembered place.
    const std::string key = resource.text + std::to_string(resource.id);
    return key.substr(0, key.find(' '));
}

const CRect* FindWindowPosition(const std::string& key)
{
    // The pointer leads into the map itself, whose entries do not move when others are added;
    // storing a new place under the same key changes what it points to.
    const auto found = WindowPositions().find(key);
    return found == WindowPositions().end() ? nullptr : &found->second;
}

QEvent::Type StatusPromptEvent::EventType()
{
    // Registered once, so the sender and a receiver comparing types see the same number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void ShowStatusPromptOnMainWindow(unsigned promptId)
{
    QMainWindow* main = FindMainWindow();
    // Looked up as a child because QMainWindow::statusBar() would create a status bar where there
    // is none.
    QStatusBar* statusBar = main ? main->findChild<QStatusBar*>() : nullptr;
    if (!statusBar)
        return;
    StatusPromptEvent event(promptId == 0 ? kIdlePrompt : promptId);
    // sendEvent returns only after the event is handled, so the event can live on the stack and
    // the repaint comes after the main window's response.
    QCoreApplication::sendEvent(main, &event);
    statusBar->repaint();
}

CSmartPropPage::CSmartPropPage(unsigned templateId) : CPropertyPage(templateId) {}

void CSmartPropPage::SetChanged(int changed)
{
    m_changed = changed;
    SetModified(changed != 0);
}

bool CSmartPropPage::OnSetActive()
{
    LastActivePage() = this;
    return CPropertyPage::OnSetActive();
}

CqvxVeskCtrl* CSmartPropPage::GetCurrentControl() { return CurrentControl().data(); }

void CSmartPropPage::SetCurrentControl(CqvxVeskCtrl* control) { CurrentControl() = control; }

CSmartPropPage* CSmartPropPage::GetLastActivePage() { return LastActivePage().data(); }

Halcyne::ChemDoc* CSmartPropPage::GetControlDoc()
{
    CqvxVeskCtrl* control = GetCurrentControl();
    return control ? &control->GetDoc() : nullptr;
}

Halcyne::TreeRoot* CSmartPropPage::GetControlTreeRoot()
{
    Halcyne::ChemDoc* doc = GetControlDoc();
    return doc ? doc->GetTreeRoot() : nullptr;
}

CSmartPropSheet::CSmartPropSheet(const ResourceText& caption, QWidget* parent, int selectPage, CqvxVeskCtrl* control)
    : CPropertySheet(QString::fromStdString(caption.text), parent, selectPage),
      m_windowKey(MakeWindowKey(caption)),
      m_control(control)
{
    EnterWindowKey(m_windowKey);
    CSmartPropPage::SetCurrentControl(control);
}

CSmartPropSheet::~CSmartPropSheet() = default;

void CSmartPropSheet::AddPage(CSmartPropPage* page)
{
    // The page judges the sheet's own control, never one another sheet left current.
    CSmartPropPage::SetCurrentControl(m_control.data());
    // A page that does not apply still uses up an order. Offer A, B and C where B does not apply:
    // A has order 0 and index 0, C has order 2 and index 1, so remembered orders keep their
    // meaning when the set of applicable pages changes.
    if (!page->IsApplicable()) {
        ++m_offeredPages;
        return;
    }
    page->Initialize();
    CPropertySheet::AddPage(page);
    ++m_addedPages;
    m_pageTable.push_back({m_offeredPages, page});
    ++m_offeredPages;
}

void CSmartPropSheet::RemoveAllPages()
{
    // Pages destroyed in the meantime read as null and are skipped.
    for (auto entry = m_pageTable.rbegin(); entry != m_pageTable.rend(); ++entry)
        if (entry->page)
            RemovePage(entry->page.data());
    m_addedPages = 0;
    m_pageTable.clear();
}

int CSmartPropSheet::GetPageIndex(int order) const
{
    // An order whose page was not added this time falls back to the first page.
    int index = 0;
    for (std::size_t i = 0; i < m_pageTable.size(); ++i)
        if (m_pageTable[i].order == order)
            index = static_cast<int>(i);
    return index;
}

int CSmartPropSheet::GetPageOrder(const CSmartPropPage* page) const
{
    int order = 0;
    for (const PageEntry& entry : m_pageTable)
        if (page && entry.page == page)
            order = entry.order;
    return order;
}

bool CSmartPropSheet::OnInitDialog()
{
    // The base class activates the start page first; the remembered page then replaces it. A key
    // with no record asks for order 0. The answer is false when the sheet has no pages.
    CPropertySheet::OnInitDialog();
    RestoreWindowPosition(*this, m_windowKey);
    const auto last = LastPages().find(m_windowKey);
    return SetActivePage(GetPageIndex(last == LastPages().end() ? 0 : last->second));
}

bool CSmartPropSheet::DestroyWindow()
{
    // Stored before the base class hides the window and marks it gone; a second call finds no
    // window and leaves the stored place alone.
    if (HasWindow())
        StoreWindowPosition(*this, m_windowKey);
    return CPropertySheet::DestroyWindow();
}

int CSmartPropSheet::DoModal()
{
    const int result = CPropertySheet::DoModal();
    // The sheet has already dropped its active page by now, so the process-wide record is used. A
    // page destroyed since, or one not in this sheet's table, gives order 0.
    LastPages()[m_windowKey] = GetPageOrder(CSmartPropPage::GetLastActivePage());
    return result;
}

// Dialogs built without a template share this one key and therefore one remembered place.
CSmartDialog::CSmartDialog(QWidget* parent) : CDialog(parent), m_windowKey("0") { EnterWindowKey(m_windowKey); }

CSmartDialog::CSmartDialog(const ResourceText& dialogTemplate, QWidget* parent)
    : CDialog(parent), m_windowKey(MakeWindowKey(dialogTemplate))
{
    EnterWindowKey(m_windowKey);
}

bool CSmartDialog::OnInitDialog()
{
    const bool result = CDialog::OnInitDialog();
    RestoreWindowPosition(*this, m_windowKey);
    return result;
}

bool CSmartDialog::DestroyWindow()
{
    if (HasWindow())
        StoreWindowPosition(*this, m_windowKey);
    return CDialog::DestroyWindow();
}

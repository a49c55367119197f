// The class library's dialog, property sheet and page over Qt widgets.
#include "control/dialogs/WindowBases.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// Runs modal dialogs and tabbed property sheets over Qt, with a window lifetime separate from the
// Qt object's: DoModal marks the window as existing, calls OnInitDialog, runs the event loop and
// ends with DestroyWindow. A sheet gives a page its window flag on first activation, and only
// flagged pages get OnApply, OnCancel and OnDestroy. Pages belong to their owner, so page and
// sheet unlink in their destructors whichever goes first. The sheet changes tabs with signals
// blocked, leaving OnCurrentChanged to react to the user's tab changes.
CDialog::CDialog(QWidget* parent) : QDialog(parent) {}

void RepaintViewsAfterModal()
{
    // The zero timer fires on a later pass of the event loop, and the widget list is taken only
    // then, so views destroyed in between are not touched.
    QTimer::singleShot(0, qApp, [] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* view = qobject_cast<QOpenGLWidget*>(widget))
                view->update();
    });
}

int CDialog::DoModal()
{
    // Set before OnInitDialog because SetActivePage, when called from there, would otherwise only
    // note a start page instead of activating it.
    m_hasWindow = true;
    OnInitDialog();
    const int result = exec();
    DestroyWindow();
    RepaintViewsAfterModal();
    return result == QDialog::Accepted ? kIdOk : kIdCancel;
}

bool CDialog::DestroyWindow()
{
    // Makes OnDestroy run once for each window, however often this is called.
    if (!m_hasWindow)
        return false;
    OnDestroy();
    m_hasWindow = false;
    hide();
    return true;
}

CPropertyPage::CPropertyPage(unsigned templateId) : m_templateId(templateId) {}

CPropertyPage::~CPropertyPage()
{
    if (m_sheet)
        m_sheet->ForgetPage(this);
}

void CPropertyPage::SetModified(bool changed)
{
    m_modified = changed;
    if (m_sheet)
        m_sheet->UpdateApplyButton();
}

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent, int selectPage)
    : CDialog(parent), m_startPage(selectPage)
{
    setWindowTitle(caption);
    m_tabs = new QTabWidget(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    m_buttons = buttons;
    m_applyButton = buttons->button(QDialogButtonBox::Apply);
    m_applyButton->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    QObject::connect(m_applyButton, &QPushButton::clicked, this, [this] { ApplyNow(); });
    QObject::connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { OnCurrentChanged(index); });
}

CPropertySheet::~CPropertySheet()
{
    // The pages are their owner's: take them out before the widget tree is deleted.
    QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0) {
        auto* page = static_cast<CPropertyPage*>(m_tabs->widget(0));
        m_tabs->removeTab(0);
        page->m_sheet = nullptr;
        // removeTab leaves the page a child of the tab widget's inner stack, which would delete
        // it.
        page->setParent(nullptr);
    }
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page || page->m_sheet)
        return;
    page->m_sheet = this;
    const QSignalBlocker block(m_tabs);
    m_tabs->addTab(page, page->windowTitle());
    // With signals blocked, Qt's own choice of a first tab goes unnoticed, so an open sheet
    // without an active page activates the new one here. Before the window exists, that is left to
    // OnInitDialog.
    if (HasWindow() && !m_active)
        Activate(m_tabs->count() - 1);
    UpdateApplyButton();
}

void CPropertySheet::RemovePage(CPropertyPage* page)
{
    const int index = page && page->m_sheet == this ? m_tabs->indexOf(page) : -1;
    if (index < 0)
        return;
    {
        const QSignalBlocker block(m_tabs);
        m_tabs->removeTab(index);
    }
    if (page->m_hasWindow) {
        page->OnDestroy();
        page->m_hasWindow = false;
    }
    page->m_sheet = nullptr;
    page->setParent(nullptr);
    // Qt has already moved to another tab, but silently; that page is activated here so that
    // m_active and the visible tab agree. The removed page is not asked through OnKillActive.
    if (m_active == page) {
        m_active = nullptr;
        if (HasWindow() && m_tabs->count() > 0)
            Activate(m_tabs->currentIndex());
    }
    UpdateApplyButton();
}

int CPropertySheet::GetPageCount() const { return m_tabs->count(); }

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    // The cast relies on the tabs holding nothing but pages put in by AddPage.
    return index >= 0 && index < m_tabs->count() ? static_cast<CPropertyPage*>(m_tabs->widget(index)) : nullptr;
}

int CPropertySheet::GetActiveIndex() const
{
    return m_active ? m_tabs->indexOf(m_active) : (HasWindow() ? -1 : m_startPage);
}

bool CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= m_tabs->count())
        return false;
    if (!HasWindow()) {
        m_startPage = index;
        return true;
    }
    // The outgoing page may refuse the change. Choosing the page that is already active skips that
    // question but still runs its OnSetActive again.
    if (m_active && m_active != GetPage(index) && !m_active->OnKillActive())
        return false;
    return Activate(index);
}

bool CPropertySheet::Activate(int index)
{
    CPropertyPage* page = GetPage(index);
    {
        // Unblocked, the change would reach OnCurrentChanged while m_active still names the old
        // page, which would then be asked to leave and the new page activated twice.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
    m_active = page;
    page->m_hasWindow = true;
    return page->OnSetActive();
}

void CPropertySheet::OnCurrentChanged(int index)
{
    if (!HasWindow() || index < 0 || GetPage(index) == m_active)
        return;
    // The tab has already switched when the signal arrives, so a refusal has to switch it back,
    // silently, or that would count as another change.
    if (m_active && !m_active->OnKillActive()) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentWidget(m_active);
        return;
    }
    Activate(index);
}

bool CPropertySheet::OnInitDialog()
{
    // A start page out of range falls back to the first: 5 with three pages gives 0.
    if (m_tabs->count() > 0)
        Activate(m_startPage >= 0 && m_startPage < m_tabs->count() ? m_startPage : 0);
    return true;
}

bool CPropertySheet::DestroyWindow()
{
    if (!HasWindow())
        return false;
    // The sheet's own OnDestroy runs first, so HasWindow() is already false when the pages get
    // theirs.
    CDialog::DestroyWindow();
    for (int i = 0; i < m_tabs->count(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (page->m_hasWindow) {
            page->OnDestroy();
            page->m_hasWindow = false;
        }
    }
    m_active = nullptr;
    return true;
}

void CPropertySheet::accept()
{
    // The active page is checked before anything is applied; a refusal here or in ApplyNow keeps
    // the sheet open.
    if (m_active && !m_active->OnKillActive())
        return;
    if (ApplyNow())
        QDialog::accept();
}

void CPropertySheet::reject()
{
    for (int i = 0; i < m_tabs->count(); ++i)
        if (GetPage(i)->m_hasWindow)
            GetPage(i)->OnCancel();
    QDialog::reject();
}

bool CPropertySheet::ApplyNow()
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (!page->m_hasWindow)
            continue;
        // Pages are applied in tab order up to the first refusal: if the second of three refuses,
        // the first stays applied and the third is not asked.
        if (!page->OnApply())
            return false;
        page->m_modified = false;
    }
    UpdateApplyButton();
    return true;
}

QPushButton* CPropertySheet::GetOkButton() const
{
    return m_buttons->button(QDialogButtonBox::Ok);
}

QPushButton* CPropertySheet::GetCancelButton() const
{
    return m_buttons->button(QDialogButtonBox::Cancel);
}

void CPropertySheet::ForgetPage(CPropertyPage* page)
{
    {
        // Reached from the page's destructor, when its derived part is gone, so unlike RemovePage
        // this calls none of the page's hooks and activates no neighbour.
        const QSignalBlocker block(m_tabs);
        const int index = m_tabs->indexOf(page);
        if (index >= 0)
            m_tabs->removeTab(index);
    }
    if (m_active == page)
        m_active = nullptr;
    UpdateApplyButton();
}

void CPropertySheet::UpdateApplyButton()
{
    bool changed = false;
    for (int i = 0; i < m_tabs->count(); ++i)
        changed = changed || GetPage(i)->m_modified;
    m_applyButton->setEnabled(changed);
}

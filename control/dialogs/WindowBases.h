// CDialog, CPropertySheet and CPropertyPage: the class library's dialog, property sheet and
// page over Qt widgets, as far as the control's dialogs use them. A sheet is a dialog with one
// tab per page and OK, Cancel and Apply buttons. A page's window exists from its first
// activation until the sheet's window goes or the page is removed; OnDestroy marks its end.
// Pages belong to their owner, never to the sheet: the sheet hands them back when it goes.
#pragma once

#include <QDialog>

class CPropertySheet;
class QDialogButtonBox;
class QPushButton;
class QTabWidget;

// After a modal window or menu closed: every view repaints at the next turn of the event loop.
// Without a window manager nothing else redraws what the closed window covered.
void RepaintViewsAfterModal();

// Modal results.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

class CDialog : public QDialog {
public:
    explicit CDialog(QWidget* parent = nullptr);

    // OnInitDialog, the modal loop, then DestroyWindow: kIdOk when accepted, else kIdCancel.
    virtual int DoModal();
    // Runs once the window exists, before it shows.
    virtual bool OnInitDialog() { return true; }
    // Runs OnDestroy and hides the window; false when there is no window.
    virtual bool DestroyWindow();
    bool HasWindow() const { return m_hasWindow; }

protected:
    // The window is going.
    virtual void OnDestroy() {}

private:
    bool m_hasWindow = false;
};

class CPropertyPage : public QWidget {
public:
    // The page's caption is its window title.
    explicit CPropertyPage(unsigned templateId);
    ~CPropertyPage() override;
    CPropertyPage(const CPropertyPage&) = delete;
    CPropertyPage& operator=(const CPropertyPage&) = delete;

    unsigned GetTemplateId() const { return m_templateId; }
    CPropertySheet* GetSheet() const { return m_sheet; }
    bool HasWindow() const { return m_hasWindow; }

    // The page becomes the active one; false keeps it from showing.
    virtual bool OnSetActive() { return true; }
    // The page stops being the active one (another page, OK or Apply); false keeps it.
    virtual bool OnKillActive() { return true; }
    // OK or Apply: the page's changes take effect.
    virtual bool OnApply() { return true; }
    virtual void OnCancel() {}
    // Marks the page changed or unchanged; the sheet's Apply button is enabled while any page
    // is changed.
    void SetModified(bool changed);
    bool IsModified() const { return m_modified; }

protected:
    // The page's window is going.
    virtual void OnDestroy() {}

private:
    friend class CPropertySheet;
    const unsigned m_templateId;
    CPropertySheet* m_sheet = nullptr;
    bool m_hasWindow = false;
    bool m_modified = false;
};

class CPropertySheet : public CDialog {
public:
    CPropertySheet(const QString& caption, QWidget* parent, int selectPage);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    // The page leaves the sheet (its window goes); it stays its owner's.
    void RemovePage(CPropertyPage* page);
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const { return m_active; }
    int GetActiveIndex() const;
    // Before the window exists it names the page shown first; afterwards the active page
    // changes when the current one lets go. What the new page's OnSetActive answers.
    bool SetActivePage(int index);
    QPushButton* GetApplyButton() const { return m_applyButton; }
    QPushButton* GetOkButton() const;
    QPushButton* GetCancelButton() const;
    // The row of OK, Cancel and Apply; a sheet may add buttons of its own.
    QDialogButtonBox* GetButtonBox() const { return m_buttons; }

    // Activates the page chosen first.
    bool OnInitDialog() override;
    bool DestroyWindow() override;
    // OK: the active page lets go, then every page with a window applies; a page that refuses
    // keeps the sheet open.
    void accept() override;
    void reject() override;

private:
    friend class CPropertyPage;
    bool Activate(int index);
    void OnCurrentChanged(int index);
    // False when a page refused (the pages after it did not apply).
    bool ApplyNow();
    void ForgetPage(CPropertyPage* page);
    void UpdateApplyButton();

    QTabWidget* m_tabs = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QPushButton* m_applyButton = nullptr;
    CPropertyPage* m_active = nullptr;
    int m_startPage = 0;
};

// CSmartPropSheet, CSmartPropPage and CSmartDialog: the bases of the control's sheets, pages
// and modal dialogs. A sheet or dialog reopens where the user last left it during the process;
// a sheet reopens on the page that was active when it last closed, adds only the pages that
// apply, and maps between the order pages were offered in and their index in the sheet. Pages
// and dialogs act on the process-wide current control, which is guarded: it reads as null once
// that control is destroyed, and a sheet makes its own control current before it asks a page
// whether it applies.
#pragma once

#include "control/dialogs/WindowBases.h"
#include "platform/WinGeometry.h"

#include <QEvent>
#include <QPointer>

#include <string>
#include <vector>

class CqvxVeskCtrl;

namespace Halcyne {
class ChemDoc;
class TreeRoot;
} // namespace Halcyne

// A string resource: its identifier and its text.
struct ResourceText {
    unsigned id = 0;
    std::string text;
};

// The key under which a sheet or dialog is remembered: the text followed by the identifier in
// decimal, cut before the first blank ("Display Style" 140 gives "Display").
std::string MakeWindowKey(const ResourceText& resource);
// The screen rectangle remembered under a key; null when the key was never entered.
const CRect* FindWindowPosition(const std::string& key);

// The prompt shown on the status bar when nothing else is (0 stands for it).
inline constexpr unsigned kIdlePrompt = 57345;

// Sent to the container's main window to show a prompt on its status bar, as the class
// library's message-string message did; the main window looks the text up.
class StatusPromptEvent : public QEvent {
public:
    explicit StatusPromptEvent(unsigned promptId) : QEvent(EventType()), m_promptId(promptId) {}
    static QEvent::Type EventType();
    unsigned GetPromptId() const { return m_promptId; }

private:
    unsigned m_promptId;
};

// Sends the prompt (0: the idle prompt) to the first main window of the application and
// repaints its status bar; nothing without a main window or without a status bar.
void ShowStatusPromptOnMainWindow(unsigned promptId);

class CSmartPropPage : public CPropertyPage {
public:
    static constexpr const char* className = "CSmartPropPage";

    explicit CSmartPropPage(unsigned templateId);

    int IsChanged() const { return m_changed; }
    // Whether the page belongs in a sheet opened now; asked with the sheet's control current.
    virtual bool IsApplicable() { return true; }
    // Runs just before the page is added to a sheet.
    virtual void Initialize() {}
    virtual void ShowStatusPrompt(unsigned promptId) { ShowStatusPromptOnMainWindow(promptId); }
    // Stores the flag and enables or disables the sheet's Apply button by it.
    void SetChanged(int changed);

    bool OnSetActive() override;
    bool OnKillActive() override { return CPropertyPage::OnKillActive(); }

    // The control that the open sheets and dialogs act on: null when none was given or once it
    // has been destroyed.
    static CqvxVeskCtrl* GetCurrentControl();
    static void SetCurrentControl(CqvxVeskCtrl* control);
    // The page that became active last, in any sheet; null once it is destroyed.
    static CSmartPropPage* GetLastActivePage();
    // The current control's document and its tree root; null without a current control.
    static Halcyne::ChemDoc* GetControlDoc();
    static Halcyne::TreeRoot* GetControlTreeRoot();

protected:
    void OnDestroy() override { ShowStatusPrompt(0); }

private:
    int m_changed = 0;
};

class CSmartPropSheet : public CPropertySheet {
public:
    static constexpr const char* className = "CSmartPropSheet";

    // The control (null allowed) becomes current.
    CSmartPropSheet(const ResourceText& caption, QWidget* parent, int selectPage, CqvxVeskCtrl* control);
    ~CSmartPropSheet() override;

    // Adds the page when it applies; either way the page takes the next offering order.
    void AddPage(CSmartPropPage* page);
    // Takes every added page out, last first. Owners call it before their pages go.
    void RemoveAllPages();
    // The sheet index of the page offered at that order (the last match), else 0.
    int GetPageIndex(int order) const;
    // The offering order of the page (the last match), else 0.
    int GetPageOrder(const CSmartPropPage* page) const;

    // Puts the window where it was left and selects the page that was active when the sheet
    // last closed; what selecting answers.
    bool OnInitDialog() override;
    // Remembers the window's place under the key.
    bool DestroyWindow() override;
    // Afterwards remembers the last active page's offering order under the key.
    int DoModal() override;

    const std::string& GetWindowKey() const { return m_windowKey; }
    int GetOfferedPageCount() const { return m_offeredPages; }
    int GetAddedPageCount() const { return m_addedPages; }

private:
    struct PageEntry {
        int order = 0;
        QPointer<CSmartPropPage> page;
    };

    int m_offeredPages = 0;
    std::string m_windowKey;
    std::vector<PageEntry> m_pageTable;
    int m_addedPages = 0;
    QPointer<CqvxVeskCtrl> m_control;
};

class CSmartDialog : public CDialog {
public:
    static constexpr const char* className = "CSmartDialog";

    // A dialog without a template: key "0".
    explicit CSmartDialog(QWidget* parent = nullptr);
    // Keyed by the template's string resource.
    explicit CSmartDialog(const ResourceText& dialogTemplate, QWidget* parent = nullptr);

    virtual void ShowStatusPrompt(unsigned promptId) { ShowStatusPromptOnMainWindow(promptId); }
    // Puts the window where it was left.
    bool OnInitDialog() override;
    // Remembers the window's place under the key.
    bool DestroyWindow() override;

    const std::string& GetWindowKey() const { return m_windowKey; }

protected:
    void OnDestroy() override { ShowStatusPrompt(0); }

private:
    std::string m_windowKey;
};

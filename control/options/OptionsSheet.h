// The options sheet's windows: COptionsSheet with its Restore-defaults button and the six
// COptionsPage views over the page models of OptionsModel.h. A page shows its model when it
// first becomes active (opening marks nothing changed); an edit goes to the model; leaving a
// page checks its ranges, and OK and Apply check every opened page before any applies.
// OpenOptionsSheet is what the control's Options command calls.
#pragma once

#include "control/dialogs/SmartDialogs.h"
#include "control/options/OptionsModel.h"

#include <functional>
#include <memory>
#include <vector>

class CColorButton;
class CLightDirectionCtrl;
class COptionsSheet;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class COptionsPage : public CSmartPropPage {
public:
    // The control becomes the current control.
    COptionsPage(OptionsContext& context, OptionsPageModel& model, const char* titleKey);

    OptionsPageModel& GetModel() { return m_model; }
    // The model's values into the controls, without counting as edits.
    virtual void ShowModel() = 0;
    // The control with that identifier on this page; null when there is none.
    virtual QWidget* FindControl(unsigned id) const;

    // The first activation opens the model; every one shows it.
    bool OnSetActive() override;
    // The page's range checks: a refusal is shown and the page keeps the focus.
    bool OnKillActive() override;
    // Every opened page's checks first; then the model's apply.
    bool OnApply() override;

protected:
    // A user's edit: the model's step, then the page's changed state and the sheet's
    // Restore-defaults button.
    template <typename Step>
    void Edit(Step step)
    {
        step();
        AfterEdit();
    }
    void AfterEdit();
    // Gives the widget the control identifier (its object name) that tests and focus use.
    template <typename Widget>
    Widget* Named(Widget* widget, unsigned id);

    OptionsContext& m_context;

private:
    friend class COptionsSheet;
    void FocusControl(unsigned id);

    OptionsPageModel& m_model;
    COptionsSheet* m_optionsSheet = nullptr;
};

class COptionsSheet : public CSmartPropSheet {
public:
    static constexpr unsigned kRestoreDefaultsId = 220;

    COptionsSheet(OptionsContext& context, CqvxVeskCtrl* control);

    void AddOptionsPage(COptionsPage& page);
    // The base's initialisation, then the Restore-defaults button beside the tabs.
    bool OnInitDialog() override;
    // Restore defaults: the record's defaults, every opened page shows them again, the active
    // page is marked changed, and the button is disabled until the next edit.
    void OnRestoreDefaults();
    // A page's edit enables the button.
    void OnOptionChanged();
    // Shows the refused page with its control focused.
    void ShowRefusal();
    // After an apply: Cancel reads "Close".
    void UpdateCancelText();

    QPushButton* GetRestoreButton() const { return m_restore; }
    OptionsContext& GetContext() { return m_context; }

private:
    OptionsContext& m_context;
    std::vector<COptionsPage*> m_pages;
    QPushButton* m_restore = nullptr;
};

// The sheet, its record, context and six pages, as the Options command builds them.
class OptionsSheetWindow {
public:
    // The record is captured from the control's document (without a control: the defaults).
    // The profile is written at every apply (null: none).
    OptionsSheetWindow(CqvxVeskCtrl* control, CProfileStore* profile);
    ~OptionsSheetWindow();
    OptionsSheetWindow(const OptionsSheetWindow&) = delete;
    OptionsSheetWindow& operator=(const OptionsSheetWindow&) = delete;

    COptionsSheet& Sheet() { return *m_sheet; }
    OptionsContext& Context() { return *m_context; }
    ViewerSettings& Record() { return m_record; }
    COptionsPage& Page(int order) { return *m_pages[static_cast<size_t>(order)]; }
    // Runs the sheet modally; OK makes the record the process-wide setting once more.
    int Run();

private:
    ViewerSettings m_record;
    std::unique_ptr<OptionsContext> m_context;
    std::unique_ptr<COptionsSheet> m_sheet;
    std::vector<std::unique_ptr<COptionsPage>> m_pages;
};

// The Options command: runs the sheet on the control; the modal result.
int OpenOptionsSheet(CqvxVeskCtrl* control);

// The display-style sheet and its six pages as Qt widgets over the page models: each page lays
// out its controls from a table, mirrors its model after every user action, checks its numbers
// when it loses the focus (the message goes through the control's site and the field keeps the
// focus), and the sheet joins the changed pages' commands into one run of the control's
// command processor on Apply and OK.
#pragma once

#include "control/dialogs/SmartDialogs.h"
#include "control/styles/StylePageModels.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CColorButton;
class CqvxVeskCtrl;
class QWidget;

// How the colour buttons ask for a colour: the common colour dialog unless a test sets another
// chooser (an empty function goes back to the dialog). Nothing for Cancel.
using StyleColorChooser = std::function<std::optional<Halcyne::Color>(const Halcyne::Color&, QWidget*)>;
void SetStyleColorChooser(StyleColorChooser chooser);
std::optional<Halcyne::Color> ChooseStyleColor(const Halcyne::Color& initial, QWidget* parent);

// A control of a page's layout.
enum class StyleWidget { Radio, Check, Number, List, EditableList, ColorButton, Label, Group };
struct StyleControlSpec {
    int id;
    StyleWidget kind;
    const char* textKey; // English text; empty for none
    int row;
    int column;
    int columnSpan = 1;
};

class CStylePage : public CSmartPropPage {
public:
    static constexpr const char* className = "CStylePage";

    CStylePage(std::unique_ptr<StylePageModel> model, const char* captionKey, std::vector<StyleControlSpec> layout);

    // The model's applicability for the current control's document.
    bool IsApplicable() override;
    // The read step on the current control's tree root.
    void Initialize() override;
    // A survey of that document for the two steps above (null: they ask the tree themselves).
    void SetSurvey(const DisplayStyleSurvey* survey) { m_survey = survey; }
    // The first activation lays out the controls and opens the model.
    bool OnSetActive() override;
    // Checks the numbers; a failure is shown and keeps the page.
    bool OnKillActive() override;
    // A new command of the page's kind when changed and the apply step succeeds; else null.
    virtual std::unique_ptr<CmdDisplayStyle> BuildCommand();

    StylePageModel& GetModel() { return *m_model; }
    QWidget* GetControl(int id) const;

    // The user's actions as the widgets deliver them.
    void ClickControl(int id);
    void TypeInto(int id, const std::string& text);
    void SelectIn(int id, int index);
    void ClickColorButton();

private:
    void Build();
    // Writes the model's state into the widgets; texts of edits only when all is true.
    void Show(bool all);

    std::unique_ptr<StylePageModel> m_model;
    std::vector<StyleControlSpec> m_layout;
    std::map<int, QWidget*> m_controls;
    CColorButton* m_colorButton = nullptr;
    const DisplayStyleSurvey* m_survey = nullptr;
    bool m_built = false;
    bool m_showing = false;
};

class CAtomStylePage : public CStylePage {
public:
    CAtomStylePage();
};
class CLabelStylePage : public CStylePage {
public:
    CLabelStylePage();
    void Initialize() override;
};
class CProteinStylePage : public CStylePage {
public:
    CProteinStylePage();
};
class CNucleicAcidStylePage : public CStylePage {
public:
    CNucleicAcidStylePage();
};
class CCellStylePage : public CStylePage {
public:
    CCellStylePage();
};
class CSurfaceStylePage : public CStylePage {
public:
    CSurfaceStylePage();
};

class CDisplayStyleSheet : public CSmartPropSheet {
public:
    static constexpr unsigned kCaptionId = 259;
    static constexpr int kApplyCommand = 12321;

    // Builds the six pages and offers them in order; only the applicable ones are added.
    explicit CDisplayStyleSheet(CqvxVeskCtrl* control);
    ~CDisplayStyleSheet() override;

    // Nothing is shown when no page applies (kIdCancel); otherwise the modal run.
    int Run();
    // Apply: the active page lets go, then the changed pages' commands run as one.
    bool ApplyChanges();
    void accept() override;

    // The added pages in page order.
    std::vector<CStylePage*> GetAddedPages() const;

private:
    CqvxVeskCtrl* m_ctrl;
    std::vector<std::unique_ptr<CStylePage>> m_pages;
};

// The control's command 222: the display-style sheet on the control.
void OpenDisplayStyleSheet(CqvxVeskCtrl& control);
// Command 222's state: whether any of the six pages applies to the document (pages built once
// per process for this question).
bool AnyStylePageApplies(const Halcyne::ChemDoc* doc);

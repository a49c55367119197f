// CUltraWarningDlg: asks before existing surfaces are drawn at ultra quality, with a box to stop
// asking. Yes (OK) reads the box back into m_dontShowAgain; No (Cancel) leaves it at 0.
#pragma once

#include "control/dialogs/WindowBases.h"
#include "control/options/OptionsModel.h"

#include <string>

class QCheckBox;
class QLabel;

class CUltraWarningDlg : public CDialog {
public:
    static constexpr unsigned kTemplateId = 288;
    static constexpr unsigned kMessageId = 1283;
    static constexpr unsigned kDontShowId = 1284;

    explicit CUltraWarningDlg(QWidget* parent = nullptr);

    // The members into the controls; an empty message keeps the template's text.
    bool OnInitDialog() override;
    // OK: the box into m_dontShowAgain, then close.
    void accept() override;

    QCheckBox* GetCheckBox() const { return m_box; }
    QLabel* GetMessageLabel() const { return m_label; }

    int m_dontShowAgain = 0;
    std::string m_message;

private:
    QCheckBox* m_box = nullptr;
    QLabel* m_label = nullptr;
};

// Runs the dialog with the message; the button and the do-not-show value as it left them.
UltraWarningAnswer AskUltraWarning(const std::string& message, QWidget* parent = nullptr);

// The ultra-quality warning dialog.
#include "control/options/UltraWarningDlg.h"

#include "control/options/UiText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a warning with a message, a check box and Yes and No buttons, and runs it for a caller.
// The constructor sets the default texts, OnInitDialog overlays the members on them, and accept
// copies the box back before closing.
CUltraWarningDlg::CUltraWarningDlg(QWidget* parent) : CDialog(parent)
{
    setWindowTitle(UiText(("ultra.caption")));
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(UiText(("ultra.template")), this);
    // Object names are "c" and the control's id, which is how controls are looked up.
    m_label->setObjectName("c1283");
    m_label->setWordWrap(true);
    m_label->setMinimumWidth(300);
    m_box = new QCheckBox(UiText(("ultra.dontShow")), this);
    m_box->setObjectName("c1284");
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* yes = buttons->addButton(UiText(("ultra.yes")), QDialogButtonBox::AcceptRole);
    yes->setObjectName("c1");
    yes->setDefault(true);
    QPushButton* no = buttons->addButton(UiText(("ultra.no")), QDialogButtonBox::RejectRole);
    no->setObjectName("c2");
    // The lambda calls the virtual accept, so the override below reads the box first.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(m_label);
    layout->addWidget(m_box);
    layout->addWidget(buttons);
}

bool CUltraWarningDlg::OnInitDialog()
{
    if (!m_message.empty())
        m_label->setText(QString::fromStdString(m_message));
    m_box->setChecked(m_dontShowAgain != 0);
    return true;
}

void CUltraWarningDlg::accept()
{
    m_dontShowAgain = m_box->isChecked() ? 1 : 0;
    CDialog::accept();
}

UltraWarningAnswer AskUltraWarning(const std::string& message, QWidget* parent)
{
    CUltraWarningDlg dialog(parent);
    dialog.m_message = message;
    const int result = dialog.DoModal();
    // Read after DoModal returns, while the dialog still exists.
    return UltraWarningAnswer{result, dialog.m_dontShowAgain != 0};
}

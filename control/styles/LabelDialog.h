// CLabelDialog: the dialog that puts 3-D labels on one class of objects, a widget view of
// LabelDialogModel; and LabelsAdd, how the control opens it.
#pragma once

#include "control/dialogs/SmartDialogs.h"
#include "control/styles/LabelDialogModel.h"

class CColorButton;
class CqvxVeskCtrl;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class CLabelDialog : public CSmartDialog {
public:
    static constexpr unsigned kTemplateId = 311;

    explicit CLabelDialog(CqvxVeskCtrl& control, QWidget* parent = nullptr);

    // Fills the lists from the control's document and the remembered choices.
    bool OnInitDialog() override;
    // Apply, then close.
    void accept() override;
    void reject() override;
    // Runs the label command; true when it ran.
    bool Apply();

    LabelDialogModel& GetModel() { return m_model; }
    QComboBox* GetClassList() const { return m_classList; }
    QComboBox* GetAttributeList() const { return m_attributeList; }
    QLineEdit* GetCustomText() const { return m_customText; }
    QComboBox* GetFaceList() const { return m_faceList; }
    QComboBox* GetSizeList() const { return m_sizeList; }
    CColorButton* GetColorButton() const { return m_colorButton; }
    QPushButton* GetApplyButton() const { return m_applyButton; }

private:
    void Show();

    CqvxVeskCtrl& m_control;
    LabelDialogModel m_model;
    QComboBox* m_classList = nullptr;
    QComboBox* m_attributeList = nullptr;
    QGroupBox* m_customFrame = nullptr;
    QLineEdit* m_customText = nullptr;
    QComboBox* m_faceList = nullptr;
    QComboBox* m_sizeList = nullptr;
    CColorButton* m_colorButton = nullptr;
    QPushButton* m_applyButton = nullptr;
    bool m_showing = false;
};

// The control's LabelsAdd: 1 (not applicable) and nothing shown when the document's tree root
// has no children; otherwise the dialog's modal run and 0.
int LabelsAdd(CqvxVeskCtrl& control);

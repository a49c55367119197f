// The symmetry-operation matrices dialog: collects a list of operations (typed into the nine
// rotation and three translation boxes, built by the wizard, or taken from a space group) as
// the operations text that the coordinate engine applies, with Undo, Redo and Clear.
#pragma once

#include "host/dialogs/SymmetryWizardDialog.h"
#include "host/engine/CoordinateEngine.h"
#include "host/engine/HostText.h"
#include "host/engine/SymmetryOperationText.h"
#include "host/engine/Vec3.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Lodrix {

// What the main dialog keeps between two runs of the command.
struct SymmetryMatricesInput {
    std::string operationsText;  // the kept text, "" at first
    Vec3 translation;            // the translation last shown, zeros at first
    CoordinateKind kind = CoordinateKind::Fractional;  // of the current structure
};

class SymmetryMatricesDialog : public QDialog {
    Q_OBJECT
public:
    SymmetryMatricesDialog(QWidget* parent, Language language, const SymmetryMatricesInput& input);

    // After OK: the list, the three translation values and whether images are folded into one
    // cell (never for a Cartesian structure). After Cancel: the input as given.
    const std::string& OperationsText() const { return m_result; }
    const Vec3& Translation() const { return m_translation; }
    bool KeepInCell() const { return m_keepInCell; }
    bool Cancelled() const { return m_cancelled; }

    QLineEdit* RotationBox(int index) const { return m_rotation[index]; }  // row by row
    QLineEdit* TranslationBox(int axis) const { return m_translationBoxes[axis]; }
    QComboBox* UnitList() const { return m_unit; }
    QCheckBox* KeepInCellBox() const { return m_keep; }
    QPlainTextEdit* OperationsBox() const { return m_text; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* ClearButton() const { return m_clear; }
    QPushButton* UndoButton() const { return m_undo; }
    QPushButton* RedoButton() const { return m_redo; }
    QPushButton* WizardButton() const { return m_wizardButton; }
    QPushButton* SpaceGroupButton() const { return m_spaceGroupButton; }

    // The button actions, also for the tests.
    void OnAdd();
    void OnClear();
    void OnUndo();
    void OnRedo();
    void OnWizard();
    void OnAddBySpaceGroup();

    void accept() override;
    void reject() override;

private:
    void ShowHistory();

    Language m_language;
    OperationsHistory m_history;
    std::string m_result;
    Vec3 m_translation;
    bool m_keepInCell = false;
    bool m_cancelled = true;
    WizardState m_wizard;

    QPlainTextEdit* m_text = nullptr;
    QLineEdit* m_rotation[9] = {};
    QLineEdit* m_translationBoxes[3] = {};
    QComboBox* m_unit = nullptr;
    QCheckBox* m_keep = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_redo = nullptr;
    QPushButton* m_wizardButton = nullptr;
    QPushButton* m_spaceGroupButton = nullptr;
};

}  // namespace Lodrix

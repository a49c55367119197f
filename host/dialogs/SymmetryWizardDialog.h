// The symmetry-operation wizard: picks a common operation (identity, inversion, rotation about a
// coordinate axis or any axis, reflection through a coordinate plane or any plane through the
// origin) and gives its 3x3 matrix to the matrices dialog's rotation boxes.
#pragma once

#include "host/engine/HostText.h"
#include "host/engine/Vec3.h"

#include <QDialog>

#include <array>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace Lodrix {

// What the wizard remembers between openings while the matrices dialog is open.
struct WizardState {
    int typicalIndex = 0;
    int customIndex = 0;
    int choice = 0;  // 0 typical, 1 custom
    std::string angle = "0";
    std::string x = "0", y = "0", z = "0";
};

class SymmetryWizardDialog : public QDialog {
    Q_OBJECT
public:
    SymmetryWizardDialog(QWidget* parent, Language language, const WizardState& state);

    // After OK: the state as closed and the matrix built from it. After Cancel: the state as given.
    const WizardState& State() const { return m_state; }
    const Mat3& Matrix() const { return m_matrix; }
    // The nine values as the rotation boxes show them, each "%.16f".
    std::array<std::string, 9> BoxTexts() const;
    bool Cancelled() const { return m_cancelled; }

    QComboBox* TypicalList() const { return m_typicalList; }
    QComboBox* CustomList() const { return m_customList; }
    QRadioButton* TypicalChoice() const { return m_typicalRadio; }
    QRadioButton* CustomChoice() const { return m_customRadio; }
    QLineEdit* AngleBox() const { return m_angle; }
    QLineEdit* VectorBox(int axis) const { return m_vector[axis]; }  // 0 x, 1 y, 2 z

    void accept() override;
    void reject() override;

private:
    void ChooseTypical();
    void ChooseCustom();
    void ApplyTypicalSelection();
    void ApplyCustomSelection();
    void EnableAngleItems(bool on);
    void EnableOrientationItems(bool on);

    Language m_language;
    WizardState m_state;
    Mat3 m_matrix = Mat3::Identity();
    bool m_cancelled = true;

    QRadioButton* m_typicalRadio = nullptr;
    QRadioButton* m_customRadio = nullptr;
    QComboBox* m_typicalList = nullptr;
    QComboBox* m_customList = nullptr;
    QLabel* m_axisLabel = nullptr;
    QLabel* m_angleLabel = nullptr;
    QLabel* m_orientationLabel = nullptr;
    QLabel* m_vectorLabels[3] = {};
    QLineEdit* m_angle = nullptr;
    QLineEdit* m_vector[3] = {};
};

}  // namespace Lodrix

// The symmetry-operation wizard (see SymmetryWizardDialog.h). The matrices themselves are the
// engine's; the window checks that the angle and vector boxes hold numbers and that a custom
// reflection or rotation has a direction.
#include "host/dialogs/SymmetryWizardDialog.h"

#include "host/dialogs/DialogSupport.h"
#include "host/engine/SymmetryWizard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace Lodrix {

namespace {

// The lists' items in order; an index out of range takes the first.
constexpr TypicalOperation kTypicalOperations[] = {
    TypicalOperation::Identity,     TypicalOperation::Inversion,    TypicalOperation::RotationX,
    TypicalOperation::RotationY,    TypicalOperation::RotationZ,    TypicalOperation::ReflectionXY,
    TypicalOperation::ReflectionYZ, TypicalOperation::ReflectionXZ};
// The position in this table is the index of the custom list, so it must follow the order of the
// names put into that list: item 2 has to read as the reflection and item 3 as the rotation. The
// remembered customIndex relies on the same order.
constexpr CustomOperation kCustomOperations[] = {CustomOperation::Identity, CustomOperation::Inversion,
                                                 CustomOperation::Reflection, CustomOperation::Rotation};

// N is deduced from the table, so the bounds follow when an entry is added. A combo box without a
// selection reports -1, which takes the first entry, the identity in both tables.
template <typename Operation, std::size_t N>
Operation At(const Operation (&table)[N], int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : table[0];
}

void FillList(QComboBox& list, const std::vector<std::string>& items)
{
    for (const std::string& item : items)
        list.addItem(ToQt(item));
}

}  // namespace

// The order matters: the lists are filled first, then the indices are restored, then the choice,
// which greys the boxes according to those indices. The signals are connected last, so restoring
// triggers no handler. m_state keeps the given state until OK replaces it.
SymmetryWizardDialog::SymmetryWizardDialog(QWidget* parent, Language language, const WizardState& state)
    : QDialog(parent), m_language(language), m_state(state)
{
    // The Chinese texts of the window are its own; the English ones come with the engine's lists.
    WizardTexts texts{"对称操作矩阵向导", "典型对称操作：", "自定义对称操作：", "旋转轴：", "角度（顺时针）：",
                      "镜面或旋转轴的方向：", "确定", "取消"};
    if (language == Language::English)
        texts = EnglishWizardTexts();
    setWindowTitle(ToQt(texts.title));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_typicalRadio = new QRadioButton(ToQt(texts.typical), this);
    m_customRadio = new QRadioButton(ToQt(texts.custom), this);
    m_typicalList = new QComboBox(this);
    m_customList = new QComboBox(this);
    FillList(*m_typicalList, TypicalOperationNames(language));
    FillList(*m_customList, CustomOperationNames(language));
    grid->addWidget(m_typicalRadio, 0, 0);
    grid->addWidget(m_typicalList, 0, 1, 1, 6);
    grid->addWidget(m_customRadio, 1, 0);
    grid->addWidget(m_customList, 1, 1, 1, 6);

    m_axisLabel = new QLabel(ToQt(texts.rotationAxis), this);
    m_angleLabel = new QLabel(ToQt(texts.angle), this);
    m_angle = new QLineEdit(this);
    grid->addWidget(m_axisLabel, 2, 0);
    grid->addWidget(m_angleLabel, 3, 0);
    grid->addWidget(m_angle, 3, 1, 1, 6);

    m_orientationLabel = new QLabel(ToQt(texts.orientation), this);
    grid->addWidget(m_orientationLabel, 4, 0, 1, 7);
    const char* names[3] = {"x = ", "y = ", "z = "};
    for (int axis = 0; axis < 3; ++axis) {
        m_vectorLabels[axis] = new QLabel(names[axis], this);
        m_vector[axis] = new QLineEdit(this);
        // Column 0 belongs to the row captions, and the three label and box pairs share the other
        // six: x takes columns 1 and 2, y 3 and 4, z 5 and 6. The lists and the angle box span the
        // same six.
        grid->addWidget(m_vectorLabels[axis], 5, 2 * axis + 1);
        grid->addWidget(m_vector[axis], 5, 2 * axis + 2);
    }
    layout->addLayout(grid);

    AddOkCancel(*this, *layout, ToQt(texts.ok), ToQt(texts.cancel));

    // Restore the last state, then follow the user's choices.
    m_typicalList->setCurrentIndex(std::clamp(state.typicalIndex, 0, m_typicalList->count() - 1));
    // The upper bound is count - 1, so the list must already hold at least one item. With four
    // items a remembered index of 9 becomes 3, and -1 becomes 0.
    m_customList->setCurrentIndex(std::clamp(state.customIndex, 0, m_customList->count() - 1));
    // Called directly because nothing is connected yet. A choice other than 1 counts as typical.
    if (state.choice == 1)
        ChooseCustom();
    else
        ChooseTypical();
    m_angle->setText(ToQt(state.angle));
    m_vector[0]->setText(ToQt(state.x));
    m_vector[1]->setText(ToQt(state.y));
    m_vector[2]->setText(ToQt(state.z));

    // A radio button emits clicked for a click but not for setChecked, so the setChecked calls
    // inside the two handlers cannot call them again.
    connect(m_typicalRadio, &QRadioButton::clicked, this, &SymmetryWizardDialog::ChooseTypical);
    connect(m_customRadio, &QRadioButton::clicked, this, &SymmetryWizardDialog::ChooseCustom);
    // Unlike clicked, currentIndexChanged also fires when code changes the index, so the enabled
    // boxes follow such a change too.
    connect(m_typicalList, &QComboBox::currentIndexChanged, this, &SymmetryWizardDialog::ApplyTypicalSelection);
    connect(m_customList, &QComboBox::currentIndexChanged, this, &SymmetryWizardDialog::ApplyCustomSelection);
}

// Greying a box leaves its text in place, and accept() still reads it.
void SymmetryWizardDialog::EnableAngleItems(bool on)
{
    m_axisLabel->setEnabled(on);
    m_angleLabel->setEnabled(on);
    m_angle->setEnabled(on);
}

void SymmetryWizardDialog::EnableOrientationItems(bool on)
{
    m_orientationLabel->setEnabled(on);
    for (int axis = 0; axis < 3; ++axis) {
        m_vectorLabels[axis]->setEnabled(on);
        m_vector[axis]->setEnabled(on);
    }
}

// The two radio buttons share a parent, so Qt keeps them exclusive. The last step depends on the
// list's current item and sets the angle and vector boxes again after each switch.
void SymmetryWizardDialog::ChooseTypical()
{
    m_typicalRadio->setChecked(true);
    m_customRadio->setChecked(false);
    m_typicalList->setEnabled(true);
    m_customList->setEnabled(false);
    ApplyTypicalSelection();
}

void SymmetryWizardDialog::ChooseCustom()
{
    m_typicalRadio->setChecked(false);
    m_customRadio->setChecked(true);
    m_typicalList->setEnabled(false);
    m_customList->setEnabled(true);
    ApplyCustomSelection();
}

void SymmetryWizardDialog::ApplyTypicalSelection()
{
    const auto operation = At(kTypicalOperations, m_typicalList->currentIndex());
    EnableAngleItems(operation == TypicalOperation::RotationX || operation == TypicalOperation::RotationY ||
                     operation == TypicalOperation::RotationZ);
    // The vector boxes take no part in a typical operation.
    EnableOrientationItems(false);
}

// Reflection needs only the normal of its plane, and rotation needs both the axis and the angle.
// Identity and inversion need neither.
void SymmetryWizardDialog::ApplyCustomSelection()
{
    const auto operation = At(kCustomOperations, m_customList->currentIndex());
    EnableAngleItems(operation == CustomOperation::Rotation);
    EnableOrientationItems(operation == CustomOperation::Rotation || operation == CustomOperation::Reflection);
}

// Until an OK succeeds m_matrix is the identity, so these are the identity's nine values.
std::array<std::string, 9> SymmetryWizardDialog::BoxTexts() const { return WizardBoxTexts(m_matrix); }

// A refused input returns before QDialog::accept(), so the window stays open and m_state and
// m_matrix keep their former values.
void SymmetryWizardDialog::accept()
{
    // Every box must hold a number, as the class library's exchange of the four boxes required.
    if (!ReadNumberBox(*m_angle, m_language))
        return;
    // The greyed boxes are checked as well, so text that is no number stops OK even when the
    // chosen operation does not use that box.
    for (QLineEdit* box : m_vector)
        if (!ReadNumberBox(*box, m_language))
            return;

    // Collected in a local copy, since the matrix may still be refused below.
    WizardState state = m_state;
    state.typicalIndex = m_typicalList->currentIndex();
    state.customIndex = m_customList->currentIndex();
    state.choice = m_customRadio->isChecked() ? 1 : 0;
    state.angle = m_angle->text().toStdString();
    state.x = m_vector[0]->text().toStdString();
    state.y = m_vector[1]->text().toStdString();
    state.z = m_vector[2]->text().toStdString();

    // The angle and the vector go to the engine as typed text. Typical index 4 with "90" gives the
    // rows 0 -1 0, 1 0 0 and 0 0 1.
    const std::optional<Mat3> matrix =
        state.choice == 0
            ? TypicalOperationMatrix(At(kTypicalOperations, state.typicalIndex), state.angle)
            : CustomOperationMatrix(At(kCustomOperations, state.customIndex), state.angle, state.x, state.y,
                                    state.z);
    if (!matrix) {
        ShowMessage(this, ZeroVectorMessage(), m_language);
        return;
    }
    // State and matrix are stored together, only once the matrix exists, so after OK the one
    // belongs to the other.
    m_state = state;
    m_matrix = *matrix;
    m_cancelled = false;
    QDialog::accept();
}

// Qt also comes here for Escape and for closing the window. m_state needs no restoring, because
// accept() alone changes it.
void SymmetryWizardDialog::reject()
{
    m_cancelled = true;
    QDialog::reject();
}

}  // namespace Lodrix

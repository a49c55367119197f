// The symmetry-operation matrices dialog (see SymmetryMatricesDialog.h). Add refuses a box that
// holds no number (the engine would misread the whole list), OK refuses a translation box that
// holds none. Enter presses OK, as the class library's dialogs did, and so goes through the same
// check.
#include "host/dialogs/SymmetryMatricesDialog.h"

#include "host/dialogs/DialogSupport.h"
#include "host/dialogs/SpaceGroupInfoDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Lodrix {

namespace {

// QLineEdit applies this limit to text set by the program as well as to typing, so a longer number
// from OnWizard would keep its first 19 characters.
constexpr int kBoxLength = 19;  // characters a box takes

// Auto-default is switched off so that a focused button does not take Enter, which is meant to
// reach OK.
QPushButton* MakeButton(QWidget* parent, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The result and the translation start as copies of the input, and accept alone replaces them, so
// after Cancel they still hold what the caller gave. The history also starts from the input's
// text, so new operations are added to the existing ones.
SymmetryMatricesDialog::SymmetryMatricesDialog(QWidget* parent, Language language, const SymmetryMatricesInput& input)
    : QDialog(parent), m_language(language), m_history(input.operationsText), m_result(input.operationsText), m_translation(input.translation)
{
    const Language l = language;
    setWindowTitle(Pick(l, "Please input the symmetry operation matrices", "请输入对称操作矩阵"));
    auto* layout = new QVBoxLayout(this);

    auto* listGroup = new QGroupBox(Pick(l, "Symmetry Operation Matrices", "对称操作矩阵"), this);
    auto* listLayout = new QHBoxLayout(listGroup);
    m_text = new QPlainTextEdit(listGroup);
    m_text->setReadOnly(true);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setMinimumSize(360, 160);
    listLayout->addWidget(m_text);
    auto* listButtons = new QVBoxLayout;
    m_add = MakeButton(listGroup, Pick(l, "Add", "添加"));
    m_undo = MakeButton(listGroup, Pick(l, "Undo", "撤消"));
    m_redo = MakeButton(listGroup, Pick(l, "Redo", "恢复"));
    m_clear = MakeButton(listGroup, Pick(l, "Clear", "清除"));
    m_spaceGroupButton = MakeButton(listGroup, Pick(l, "Add by Space group...", "按空间群添加..."));
    for (QPushButton* button : {m_add, m_undo, m_redo, m_clear, m_spaceGroupButton})
        listButtons->addWidget(button);
    listButtons->addStretch();
    listLayout->addLayout(listButtons);
    layout->addWidget(listGroup);

    auto* operationRow = new QHBoxLayout;
    auto* matrixGroup = new QGroupBox(Pick(l, "Symmetry Operation Matrix", "点对称操作矩阵"), this);
    auto* matrixGrid = new QGridLayout(matrixGroup);
    for (int i = 0; i < 9; ++i) {
        // The nine boxes run row by row: i / 3 is the row and i % 3 the column. Box 4 is row 1,
        // column 1, so it starts as 1, while box 5 is row 1, column 2 and starts as 0. The
        // starting matrix is therefore the identity.
        m_rotation[i] = new QLineEdit(i / 3 == i % 3 ? "1" : "0", matrixGroup);
        m_rotation[i]->setMaxLength(kBoxLength);
        matrixGrid->addWidget(m_rotation[i], i / 3, i % 3);
    }
    m_wizardButton = MakeButton(matrixGroup, Pick(l, "Wizard", "向导"));
    matrixGrid->addWidget(m_wizardButton, 3, 2);
    operationRow->addWidget(matrixGroup, 3);

    auto* translationGroup = new QGroupBox(Pick(l, "Translation", "平移量"), this);
    auto* translationGrid = new QGridLayout(translationGroup);
    const char* english[3] = {"a", "b", "c"};
    const char* chinese[3] = {"a方向", "b方向", "c方向"};
    const double given[3] = {input.translation.x, input.translation.y, input.translation.z};
    for (int axis = 0; axis < 3; ++axis) {
        m_translationBoxes[axis] = new QLineEdit(NumberBoxText(given[axis]), translationGroup);
        m_translationBoxes[axis]->setMaxLength(kBoxLength);
        translationGrid->addWidget(new QLabel(Pick(l, english[axis], chinese[axis]), translationGroup), axis, 0);
        translationGrid->addWidget(m_translationBoxes[axis], axis, 1);
    }
    m_unit = new QComboBox(translationGroup);
    // OnAdd tells the units apart by index, with 1 meaning angstrom, so these two items must keep
    // their order.
    m_unit->addItem(Pick(l, "unit cell", "晶胞"));
    m_unit->addItem(Pick(l, "angstrom", "埃"));
    m_unit->setCurrentIndex(0);
    translationGrid->addWidget(new QLabel(Pick(l, "Unit", "单位"), translationGroup), 3, 0);
    translationGrid->addWidget(m_unit, 3, 1);
    operationRow->addWidget(translationGroup, 2);
    layout->addLayout(operationRow);

    m_keep = new QCheckBox(Pick(l, "Keep atoms in one cell(Recommended)", "保持原子在一个晶胞内（推荐）"), this);
    const bool fractional = input.kind == CoordinateKind::Fractional;
    // Keeping atoms in one cell is offered for fractional coordinates alone, where it starts
    // checked. For other kinds the box is both disabled and unchecked.
    m_keep->setEnabled(fractional);
    m_keep->setChecked(fractional);
    layout->addWidget(m_keep);

    AddOkCancel(*this, *layout, Pick(l, "OK", "确定"), Pick(l, "Cancel", "取消"));

    connect(m_add, &QPushButton::clicked, this, &SymmetryMatricesDialog::OnAdd);
    connect(m_clear, &QPushButton::clicked, this, &SymmetryMatricesDialog::OnClear);
    connect(m_undo, &QPushButton::clicked, this, &SymmetryMatricesDialog::OnUndo);
    connect(m_redo, &QPushButton::clicked, this, &SymmetryMatricesDialog::OnRedo);
    connect(m_wizardButton, &QPushButton::clicked, this, &SymmetryMatricesDialog::OnWizard);
    connect(m_spaceGroupButton, &QPushButton::clicked, this, &SymmetryMatricesDialog::OnAddBySpaceGroup);
    // Shows the operations that came with the input and sets the first state of the Undo, Redo and
    // Clear buttons.
    ShowHistory();
}

// Must follow each change to m_history. The text box is read-only and holds just a copy, so
// without this call the text and the enabled state of the three buttons would lag behind the
// history.
void SymmetryMatricesDialog::ShowHistory()
{
    m_text->setPlainText(ToQt(m_history.Text()));
    m_undo->setEnabled(m_history.CanUndo());
    m_redo->setEnabled(m_history.CanRedo());
    m_clear->setEnabled(m_history.CanClear());
}

// Collects the boxes as raw text and leaves checking and formatting to MakeOperationBlock. When
// that gives no block, the message is shown and the history and the boxes stay as they were, so
// the user can correct the entry.
void SymmetryMatricesDialog::OnAdd()
{
    OperationBoxes boxes;
    for (int i = 0; i < 9; ++i)
        boxes.rotation[static_cast<std::size_t>(i)] = m_rotation[i]->text().toStdString();
    for (int axis = 0; axis < 3; ++axis)
        boxes.translation[static_cast<std::size_t>(axis)] = m_translationBoxes[axis]->text().toStdString();
    // Index 1 gives the Cartesian frame; any other index counts as fractional.
    const OperationFrame frame = m_unit->currentIndex() == 1 ? OperationFrame::Cartesian : OperationFrame::Fractional;
    HostMessage error;
    const std::optional<std::string> block = MakeOperationBlock(frame, boxes, &error);
    if (!block) {
        ShowMessage(this, error, m_language);
        return;
    }
    m_history.Add(*block);
    ShowHistory();
}

void SymmetryMatricesDialog::OnClear()
{
    m_history.Clear();
    ShowHistory();
}

void SymmetryMatricesDialog::OnUndo()
{
    m_history.Undo();
    ShowHistory();
}

void SymmetryMatricesDialog::OnRedo()
{
    m_history.Redo();
    ShowHistory();
}

// Fills the nine matrix boxes from the wizard but adds no operation; the user still has to press
// Add. A cancelled wizard leaves the boxes and the remembered state alone.
void SymmetryMatricesDialog::OnWizard()
{
    SymmetryWizardDialog wizard(this, m_language, m_wizard);
    if (wizard.exec() != QDialog::Accepted)
        return;
    // The state of the last accepted run is kept and handed to the next wizard, which can then
    // open where the user left off.
    m_wizard = wizard.State();
    const std::array<std::string, 9> texts = wizard.BoxTexts();
    // Each box shows its number from the start, so that the sign and leading digit are seen.
    for (int i = 0; i < 9; ++i) {
        m_rotation[i]->setText(ToQt(texts[static_cast<std::size_t>(i)]));
        m_rotation[i]->setCursorPosition(0);
    }
}

// The chooser's text goes into the history with one Add call, however many operations it holds. A
// cancelled chooser or an empty text changes nothing, so no empty step is added.
void SymmetryMatricesDialog::OnAddBySpaceGroup()
{
    SpaceGroupInfoDialog chooser(this, m_language, SpaceGroupDialogMode::Chooser);
    if (chooser.exec() != QDialog::Accepted || chooser.OperationsText().empty())
        return;
    m_history.Add(chooser.OperationsText());
    ShowHistory();
}

// Takes the operations from the history alone. A matrix that stands in the boxes but was never
// added is not part of the result.
void SymmetryMatricesDialog::accept()
{
    double values[3] = {};
    // All three boxes are read into a local array before any member is set. With "0.5", "x" and
    // "0", the second box stops the call: the window stays open, and m_translation and m_result
    // keep their earlier values.
    for (int axis = 0; axis < 3; ++axis) {
        const std::optional<double> value = ReadNumberBox(*m_translationBoxes[axis], m_language);
        if (!value)
            return;
        values[axis] = *value;
    }
    m_translation = {values[0], values[1], values[2]};
    m_result = m_history.Text();
    // The box counts only when it is enabled as well as checked, so the option cannot be on for
    // coordinates that are not fractional.
    m_keepInCell = m_keep->isEnabled() && m_keep->isChecked();
    m_cancelled = false;
    QDialog::accept();
}

// Sets the flag alone. The operations and the translation are left untouched, so changes made to
// the history in this window do not reach m_result.
void SymmetryMatricesDialog::reject()
{
    m_cancelled = true;
    QDialog::reject();
}

}  // namespace Lodrix

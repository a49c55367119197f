// The point-group window (see PointGroupDialog.h). The analysis, the element list and the
// turning are the engine's; the window reads and checks the boxes, keeps the last analysis and
// writes the adjusted file. The tolerance and order boxes take a listed item or a number: other
// text is refused rather than read as the selected item.
#include "host/dialogs/PointGroupDialog.h"

#include "host/dialogs/DialogSupport.h"
#include "host/dialogs/SymmetryElementsDialog.h"
#include "host/engine/CentreToOrigin.h"
#include "host/engine/NumberText.h"
#include "host/engine/PointGroupDialogTexts.h"
#include "host/engine/SymmetryElementList.h"
#include "host/engine/TextFile.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace Lodrix {

using PointGroup::PointGroupDialogString;
using PointGroup::PointGroupDialogText;

namespace {

// Used when the caller gives no chooser of its own, and it keeps the same contract: a cancelled
// dialog gives an empty string, which OnAdjust takes as the sign to stop. The empty caption leaves
// the window title to Qt.
std::string StandardSavePath(QWidget* parent, const std::string& proposed, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, QString(), ToQt(proposed), filter).toStdString();
}

// The index of the item whose text the box shows, -1 when it shows typed text.
int ListedItem(const QComboBox& box, const QString& text)
{
    // The comparison is exact, including case, and the first match wins. The caller trims the text
    // beforehand, so blanks around a listed item do not turn it into typed text.
    for (int i = 0; i < box.count(); ++i)
        if (box.itemText(i) == text)
            return i;
    return -1;
}

}  // namespace

// Both languages travel together in the message, and ShowMessage is given the window's language
// when the message is shown.
HostMessage ToleranceBoxMessage()
{
    return {"Error: The tolerance must be a number not below 0 or one of the listed items.",
            "错误：容差值必须是不小于0的数值或列表中的一项！"};
}

// The limit of 100 is written out in both texts, while ReadMaxOrder tests against
// kMaxRotationOrder. A change to that constant needs a change here as well.
HostMessage MaxOrderBoxMessage()
{
    return {"Error: The maximum rotation order must be a whole number from 0 to 100 or one of the listed items.",
            "错误：最高旋转对称轴次必须是0到100之间的整数或列表中的一项！"};
}

// Builds the window from top to bottom: the two setting boxes beside the result, the button row,
// then the group for turning the molecule. The handlers are connected last, and the call that ends
// the constructor brings the radio buttons and the axis rows into a matching state. Widgets are
// owned by their Qt parents, so the member pointers are never deleted here.
PointGroupDialog::PointGroupDialog(QWidget* parent, Language language, PointGroupDialogInput input)
    : QDialog(parent), m_language(language), m_input(std::move(input))
{
    const bool chinese = language == Language::Chinese;
    auto text = [chinese](PointGroupDialogText which) { return ToQt(PointGroupDialogString(which, chinese)); };
    setWindowTitle(text(PointGroupDialogText::Caption));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* boxes = new QGridLayout;
    m_tolerance = new QComboBox(this);
    m_tolerance->setEditable(true);
    // Items are added in the order of the preset table, so an item's index in the box is its index
    // in the table. ReadTolerance hands that index to the engine, and sorting or filtering the box
    // would select the wrong value.
    for (const PointGroup::TolerancePreset& preset : PointGroup::kTolerancePresets)
        m_tolerance->addItem(Pick(language, preset.english, preset.chinese));
    m_tolerance->setCurrentIndex(PointGroup::kDefaultToleranceItem);
    m_maxOrder = new QComboBox(this);
    m_maxOrder->setEditable(true);
    // The same rule holds here: ReadMaxOrder passes the item index on, so the box must keep the
    // order of kOrderPresets.
    for (const PointGroup::OrderPreset& preset : PointGroup::kOrderPresets)
        m_maxOrder->addItem(preset.text);
    m_maxOrder->setCurrentIndex(PointGroup::kDefaultOrderItem);
    boxes->addWidget(new QLabel(text(PointGroupDialogText::ToleranceLabel), this), 0, 0);
    boxes->addWidget(m_tolerance, 0, 1);
    boxes->addWidget(new QLabel(text(PointGroupDialogText::MaxOrderLabel), this), 1, 0);
    boxes->addWidget(m_maxOrder, 1, 1);
    top->addLayout(boxes);
    m_result = new QLabel(this);
    m_result->setMinimumSize(260, 64);
    m_result->setWordWrap(true);
    m_result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_result->setFrameShape(QFrame::StyledPanel);
    top->addWidget(m_result, 1);
    layout->addLayout(top);

    auto* buttonRow = new QHBoxLayout;
    auto* analyse = new QPushButton(text(PointGroupDialogText::AnalyseButton), this);
    auto* lists = new QPushButton(text(PointGroupDialogText::ListsButton), this);
    auto* adjust = new QPushButton(text(PointGroupDialogText::AdjustButton), this);
    auto* close = new QPushButton(text(PointGroupDialogText::ReturnButton), this);
    // A push button in a dialog is auto-default unless told otherwise and would take Enter once it
    // has the focus. Switching this off for the three action buttons leaves Enter to the close
    // button, which is the default.
    for (QPushButton* button : {analyse, lists, adjust})
        button->setAutoDefault(false);
    close->setDefault(true);
    for (QPushButton* button : {analyse, lists, close, adjust})
        buttonRow->addWidget(button);
    layout->addLayout(buttonRow);

    auto* group = new QGroupBox(text(PointGroupDialogText::AdjustGroup), this);
    auto* groupLayout = new QVBoxLayout(group);
    auto* principalRow = new QHBoxLayout;
    m_principalRadio = new QRadioButton(text(PointGroupDialogText::PrincipalAxisMode), group);
    m_axisList = new QComboBox(group);
    // OnAdjust passes the index of the chosen item to PrincipalAxisTarget, so the items must stay
    // in the order of kAxisItems.
    for (const PointGroup::AxisItem& item : PointGroup::kAxisItems)
        m_axisList->addItem(Pick(language, item.english, item.chinese));
    m_axisList->setCurrentIndex(0);
    principalRow->addWidget(m_principalRadio);
    principalRow->addWidget(m_axisList);
    principalRow->addStretch();
    groupLayout->addLayout(principalRow);
    m_customRadio = new QRadioButton(text(PointGroupDialogText::CustomMode), group);
    groupLayout->addWidget(m_customRadio);
    const PointGroupDialogText axisLabels[2] = {PointGroupDialogText::Axis1Label, PointGroupDialogText::Axis2Label};
    const PointGroupDialogText componentLabels[3] = {PointGroupDialogText::XLabel, PointGroupDialogText::YLabel,
                                                     PointGroupDialogText::ZLabel};
    for (int axis = 0; axis < 2; ++axis) {
        // Each axis has a row widget that is parent to its labels and boxes. Enabling or disabling
        // the row therefore switches all its children at once, which is how the two mode handlers
        // work.
        m_customItems[axis] = new QWidget(group);
        auto* row = new QHBoxLayout(m_customItems[axis]);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(text(axisLabels[axis]), m_customItems[axis]));
        for (int c = 0; c < 3; ++c) {
            // The boxes start with a number rather than empty because accept reads all six, even
            // in principal-axis mode where they are disabled. An untouched window can thus be
            // closed.
            m_axisBoxes[axis][c] = new QLineEdit("0", m_customItems[axis]);
            m_axisBoxes[axis][c]->setMaximumWidth(80);
            row->addWidget(new QLabel(text(componentLabels[c]), m_customItems[axis]));
            row->addWidget(m_axisBoxes[axis][c]);
        }
        groupLayout->addWidget(m_customItems[axis]);
    }
    layout->addWidget(group);

    connect(analyse, &QPushButton::clicked, this, &PointGroupDialog::OnAnalyse);
    connect(lists, &QPushButton::clicked, this, &PointGroupDialog::OnLists);
    connect(adjust, &QPushButton::clicked, this, &PointGroupDialog::OnAdjust);
    // QDialog::accept is virtual, so this connection runs the override at the end of this class,
    // with its check of the axis boxes.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The signal is clicked, not toggled: setChecked does not emit clicked, so the handlers can
    // set both radio buttons without calling each other.
    connect(m_principalRadio, &QRadioButton::clicked, this, &PointGroupDialog::OnPrincipalAxisMode);
    connect(m_customRadio, &QRadioButton::clicked, this, &PointGroupDialog::OnCustomMode);
    OnPrincipalAxisMode();
}

// Serves both as the click handler and as the constructor's way to set the starting mode, so it
// sets the radio buttons itself instead of relying on a click having done so.
void PointGroupDialog::OnPrincipalAxisMode()
{
    m_principalRadio->setChecked(true);
    m_customRadio->setChecked(false);
    m_axisList->setEnabled(true);
    for (QWidget* items : m_customItems)
        items->setEnabled(false);
}

// The mirror of OnPrincipalAxisMode. The two radio buttons share a parent and are exclusive, so
// checking the custom one also clears the other. OnAdjust decides the mode from the principal
// radio button alone.
void PointGroupDialog::OnCustomMode()
{
    m_principalRadio->setChecked(false);
    m_customRadio->setChecked(true);
    m_axisList->setEnabled(false);
    for (QWidget* items : m_customItems)
        items->setEnabled(true);
}

bool PointGroupDialog::ReadWorkingStructure(PointGroup::PointGroupMolecule& molecule)
{
    // Cleared before anything can fail, so after a false return the caller holds an empty molecule
    // and not the atoms of an earlier reading.
    molecule = {};
    std::string text;
    if (!ReadTextFile(m_input.workFilePath, text)) {
        ShowMessage(this, OpenFailedMessage(m_input.workFilePath), m_language);
        return false;
    }
    std::vector<JobAtom> atoms;
    HostMessage error;
    if (!ReadAtomRows(text, atoms, &error)) {
        ShowMessage(this, error, m_language);
        return false;
    }
    // Labels and positions are parallel lists: index i in both is the same atom, so they must grow
    // together. The names can be moved out because the atom rows are discarded afterwards.
    for (JobAtom& atom : atoms) {
        molecule.labels.push_back(std::move(atom.name));
        molecule.positions.push_back(atom.position);
    }
    return true;
}

// Sorts the box's content into three cases: a listed item, an empty box, or typed text. A typed
// 0.05 goes to the engine as text, while -0.05 parses as a number but is refused for being below
// 0. A refusal shows the message, puts the focus back on the box and gives nullopt.
std::optional<double> PointGroupDialog::ReadTolerance()
{
    const QString text = m_tolerance->currentText().trimmed();
    const int listed = ListedItem(*m_tolerance, text);
    double typed = 0.0;
    // A listed text is passed as an empty string plus its item index, so the engine works from the
    // index and does not try to read the item's words as a number. The index comes from the text
    // match because typing an item's text need not make it the current one. An empty box falls
    // back on the current item.
    if (listed >= 0 || text.isEmpty())
        return PointGroup::ToleranceFromBox("", listed >= 0 ? listed : m_tolerance->currentIndex());
    if (ParseFiniteNumber(text.toStdString(), typed) && typed >= 0.0)
        return PointGroup::ToleranceFromBox(text.toStdString(), m_tolerance->currentIndex());
    ShowMessage(this, ToleranceBoxMessage(), m_language);
    m_tolerance->setFocus();
    return std::nullopt;
}

// Follows the same three cases as ReadTolerance, with whole numbers in place of real ones.
std::optional<int> PointGroupDialog::ReadMaxOrder()
{
    const QString text = m_maxOrder->currentText().trimmed();
    const int listed = ListedItem(*m_maxOrder, text);
    if (listed >= 0 || text.isEmpty())
        return PointGroup::MaxOrderFromBox("", listed >= 0 ? listed : m_maxOrder->currentIndex());
    bool whole = false;
    // toInt accepts nothing but a complete whole number, so "6" passes while "6.0" and "6x" leave
    // whole false and are refused. "-1" does convert, and is then stopped by the range test.
    const int typed = text.toInt(&whole);
    if (whole && typed >= 0 && typed <= PointGroup::kMaxRotationOrder)
        return PointGroup::MaxOrderFromBox(text.toStdString(), m_maxOrder->currentIndex());
    ShowMessage(this, MaxOrderBoxMessage(), m_language);
    m_maxOrder->setFocus();
    return std::nullopt;
}

// Runs one analysis from the working file and keeps its results for OnLists and OnAdjust, which
// call this themselves when they need results that are not there. Both boxes are read before any
// state changes, so a refused box leaves the previous analysis in place.
void PointGroupDialog::OnAnalyse()
{
    const bool chinese = m_language == Language::Chinese;
    const std::optional<double> tolerance = ReadTolerance();
    if (!tolerance)
        return;
    const std::optional<int> maxOrder = ReadMaxOrder();
    if (!maxOrder)
        return;

    // From here on the old results no longer count. Clearing the flag and the name first means
    // that each early return below leaves the window without an analysis, and not with a stale
    // one.
    m_analysed = false;
    m_name.clear();
    m_result->setText(ToQt(PointGroupDialogString(PointGroupDialogText::Analysing, chinese)));
    // The analysis runs in this same call and holds up the event loop, so a normal update would
    // not be drawn until it was over. repaint draws the notice at once.
    m_result->repaint();
    if (!ReadWorkingStructure(m_molecule)) {
        m_result->clear();
        return;
    }
    // Recorded once the structure has been read, before the analysis starts, so these values are
    // also those of a run that then ends with an error status.
    m_lastTolerance = *tolerance;
    m_lastMaxOrder = *maxOrder;
    const PointGroup::PointGroupOutcome outcome =
        PointGroup::RunPointGroupAnalysis(m_molecule, *tolerance, *maxOrder, m_store);
    if (outcome.status != PointGroup::PointGroupStatus::Ok) {
        m_result->clear();
        const std::string message = PointGroup::PointGroupStatusMessage(outcome.status, chinese);
        // A status can come without a text, in which case the run ends with no message box.
        if (!message.empty())
            ShowMessage(this, message);
        return;
    }
    m_shape = outcome.shape;
    m_name = outcome.name;
    m_analysed = true;
    m_result->setText(ToQt(PointGroup::AnalysisResultText(m_shape, m_name, chinese)));
}

void PointGroupDialog::OnLists()
{
    // The test is on the name, which is empty before an analysis and after a failed one. The
    // second test then ends the call without a further message, since OnAnalyse has already dealt
    // with the failure.
    if (m_name.empty())
        OnAnalyse();
    if (m_name.empty())
        return;
    const PointGroup::SymmetryElementList list = PointGroup::BuildElementList(m_store, m_name);
    if (list.status != PointGroup::PointGroupStatus::Ok) {
        ShowMessage(this, PointGroup::PointGroupStatusMessage(list.status, m_language == Language::Chinese));
        return;
    }
    SymmetryElementsDialog elements(this, m_language, m_name, list.entries);
    elements.exec();
}

// Reads x, y and z in that order and stops at the first box that gives no number, so a caller gets
// three numbers or nothing. Axis 0 is the first row, axis 1 the second.
std::optional<Vec3> PointGroupDialog::ReadAxis(int axis)
{
    Vec3 v;
    for (int c = 0; c < 3; ++c) {
        const std::optional<double> value = ReadNumberBox(*m_axisBoxes[axis][c], m_language);
        if (!value)
            return std::nullopt;
        v[c] = *value;
    }
    return v;
}

// Works in three stages: turn a copy of the atoms, ask for the target path, then write the file.
// Nothing is written before the path is known, so cancelling the save dialog has no effect on
// disk.
void PointGroupDialog::OnAdjust()
{
    const bool chinese = m_language == Language::Chinese;
    PointGroup::PointGroupMolecule turned;
    if (m_principalRadio->isChecked()) {
        // An existing analysis is used as it stands, even if the tolerance or order box has been
        // changed since. The second test catches an analysis that was refused or failed.
        if (!m_analysed)
            OnAnalyse();
        if (!m_analysed)
            return;
        // The turning is done on a copy, so m_molecule stays as the analysis left it, in step with
        // m_store. A second adjustment starts from the same positions and does not add to the
        // first.
        turned = m_molecule;
        const Vec3 target = PointGroup::PrincipalAxisTarget(m_axisList->currentIndex());
        if (!PointGroup::AlignPrincipalAxis(m_store, target, turned.positions)) {
            ShowMessage(this, PointGroupDialogString(PointGroupDialogText::NoRotationAxis, chinese));
            return;
        }
    } else {
        const std::optional<Vec3> from = ReadAxis(0);
        if (!from)
            return;
        const std::optional<Vec3> to = ReadAxis(1);
        if (!to)
            return;
        // Before an analysis the atoms turn about the origin of the input coordinates.
        if (m_analysed)
            turned = m_molecule;
        else if (!ReadWorkingStructure(turned))
            return;
        PointGroup::RotateAxisOnto(*from, *to, turned.positions);
    }
    // Stops before the save dialog, so the user is not asked for a file name when there is nothing
    // to write.
    if (turned.positions.empty()) {
        ShowMessage(this, NoAtomsMessage(), m_language);
        return;
    }

    const std::string proposed = PointGroup::AdjustedFileName(m_input.inputPath);
    const std::string path = m_input.chooseSavePath ? m_input.chooseSavePath(this, proposed, m_input.exportFilter)
                                                    : StandardSavePath(this, proposed, m_input.exportFilter);
    if (path.empty())
        return;
    const PointGroup::AdjustedStructure adjusted{std::string(kProgramTitle), m_input.cell, turned.labels,
                                                 turned.positions};
    const std::string text = PointGroup::FormatAdjustedStructure(adjusted);
    // suffix gives the part after the last dot, so "ring.adjusted.gjf" counts as "gjf" and is
    // written directly. Without a converter the same Gaussian input text is written whatever the
    // extension.
    const std::string extension = QFileInfo(ToQt(path)).suffix().toStdString();
    if (extension == "gjf" || !m_input.convert) {
        if (!PointGroup::WriteTextFileReplacing(path, text))
            ShowMessage(this, PointGroup::WriteFailedMessage(path, chinese));
        return;
    }
    // Another format: the Gaussian input goes to a private folder and the viewer control writes
    // the target, so a failed conversion leaves the target as it was.
    const QTemporaryDir folder;
    const std::string source = (folder.path() + "/adjusted.gjf").toStdString();
    if (!folder.isValid() || !PointGroup::WriteTextFileReplacing(source, text)) {
        // The message names the path the user chose, not the temporary file, whose name would mean
        // nothing to them.
        ShowMessage(this, PointGroup::WriteFailedMessage(path, chinese));
        return;
    }
    // The converter must be done with the source file when it returns, because the folder is
    // removed when this function ends.
    if (const std::optional<HostMessage> error = m_input.convert(source, path, extension))
        ShowMessage(this, *error, m_language);
}

// Runs for the close button and for Enter. Escape goes through reject, which is not overridden
// here, so that way out closes the window without reading the boxes.
void PointGroupDialog::accept()
{
    // Closing takes the six axis boxes as numbers, as the class library's exchange did.
    for (int axis = 0; axis < 2; ++axis)
        if (!ReadAxis(axis))
            return;
    QDialog::accept();
}

}  // namespace Lodrix

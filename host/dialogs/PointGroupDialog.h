// The point-group window: reads the current structure from the working file, runs the
// point-group analysis with the tolerance and maximum rotation order the user picks, shows the
// shape and the group, lists the symmetry elements, and turns the molecule so that its principal
// axis (or an axis the user gives) lies along a chosen direction, writing the result as a new
// structure file.
#pragma once

#include "host/engine/HostText.h"
#include "host/engine/OrientationAdjustment.h"
#include "host/engine/PointGroupAnalysis.h"
#include "host/engine/SymmetryElementStore.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace Lodrix {

// Converts the Gaussian input at source into target in the format that the type word names,
// through the viewer control; nullopt on success. The source lies in a private temporary folder
// that is removed after the call.
using ViewerConversion =
    std::function<std::optional<HostMessage>(const std::string& source, const std::string& target, const std::string& type)>;

// Asks where to save, offering the proposed name; empty when the user cancels.
using SavePathChooser = std::function<std::string(QWidget* parent, const std::string& proposed, const QString& filter)>;

struct PointGroupDialogInput {
    std::string inputPath;     // the structure's file: the adjusted file's name is made from it
    std::string workFilePath;  // the working file (Gaussian input) the structure is read from
    PointGroup::CellParameters cell;  // the main dialog's six cell values, written into the adjusted file
    QString exportFilter;      // the save dialog's filters, as the main dialog's export offers them
    ViewerConversion convert;  // for a chosen extension other than "gjf"; empty: Gaussian input is written
    SavePathChooser chooseSavePath;  // empty: the standard save-file dialog
};

class PointGroupDialog : public QDialog {
    Q_OBJECT
public:
    PointGroupDialog(QWidget* parent, Language language, PointGroupDialogInput input);

    // The last analysis: the group name ("" before one, or when it found no atoms).
    const std::string& GroupName() const { return m_name; }
    bool Analysed() const { return m_analysed; }
    // What the analysis was last run with.
    double LastTolerance() const { return m_lastTolerance; }
    int LastMaxOrder() const { return m_lastMaxOrder; }
    // The atoms as the last analysis left them (moved to their centre).
    const PointGroup::PointGroupMolecule& Molecule() const { return m_molecule; }
    const PointGroup::SymmetryElementStore& Elements() const { return m_store; }

    QComboBox* ToleranceBox() const { return m_tolerance; }
    QComboBox* MaxOrderBox() const { return m_maxOrder; }
    QComboBox* AxisList() const { return m_axisList; }
    QLabel* ResultText() const { return m_result; }
    QRadioButton* PrincipalAxisChoice() const { return m_principalRadio; }
    QRadioButton* CustomChoice() const { return m_customRadio; }
    QLineEdit* AxisBox(int axis, int component) const { return m_axisBoxes[axis][component]; }  // axis 0 or 1

    // The buttons.
    void OnAnalyse();
    void OnLists();
    void OnAdjust();
    void OnPrincipalAxisMode();
    void OnCustomMode();

    void accept() override;

private:
    // The structure of the working file, as given; false (with a message) when it cannot be read.
    bool ReadWorkingStructure(PointGroup::PointGroupMolecule& molecule);
    std::optional<double> ReadTolerance();
    std::optional<int> ReadMaxOrder();
    std::optional<Vec3> ReadAxis(int axis);

    Language m_language;
    PointGroupDialogInput m_input;
    PointGroup::PointGroupMolecule m_molecule;
    PointGroup::SymmetryElementStore m_store;
    PointGroup::MoleculeShape m_shape = PointGroup::MoleculeShape::SingleAtom;
    std::string m_name;
    bool m_analysed = false;
    double m_lastTolerance = 0.0;
    int m_lastMaxOrder = 0;

    QComboBox* m_tolerance = nullptr;
    QComboBox* m_maxOrder = nullptr;
    QLabel* m_result = nullptr;
    QRadioButton* m_principalRadio = nullptr;
    QRadioButton* m_customRadio = nullptr;
    QComboBox* m_axisList = nullptr;
    QWidget* m_customItems[2] = {};  // the axis 1 and axis 2 rows
    QLineEdit* m_axisBoxes[2][3] = {};
};

// "Error: The tolerance must be ..." and "Error: The maximum rotation order must be ...": the
// refusals of the two boxes.
HostMessage ToleranceBoxMessage();
HostMessage MaxOrderBoxMessage();

}  // namespace Lodrix

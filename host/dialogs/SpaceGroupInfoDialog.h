// The space-group information dialog: browse the 230 groups of the host's table by their
// Hermann-Mauguin symbols, with the Schoenflies symbol, crystal system, Wyckoff positions and
// general positions of the chosen setting. As a chooser (opened from the matrices dialog) its OK
// gives the chosen group's operations as an operations text.
#pragma once

#include "host/engine/HostText.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Lodrix {

enum class SpaceGroupDialogMode {
    Information,  // from the main menu: Cancel is disabled, OK only closes
    Chooser,      // from the matrices dialog: OK hands over the operations
};

class SpaceGroupInfoDialog : public QDialog {
    Q_OBJECT
public:
    SpaceGroupInfoDialog(QWidget* parent, Language language, SpaceGroupDialogMode mode);

    int SelectedGroup() const;    // 1 to 230
    int SelectedSetting() const;  // 1, or 2 for the second item of a group with two settings
    // After OK in chooser mode: every operation of the selected group and setting, marked "%"
    // (cell coordinates), ready to append to the matrices dialog's text. Empty otherwise.
    const std::string& OperationsText() const { return m_operations; }
    bool Cancelled() const { return m_cancelled; }

    QComboBox* GroupList() const { return m_groups; }
    QComboBox* SettingList() const { return m_settings; }
    QLabel* SchoenfliesLabel() const { return m_schoenflies; }
    QLabel* CrystalSystemLabel() const { return m_crystalSystem; }
    QPlainTextEdit* WyckoffBox() const { return m_wyckoff; }
    QPlainTextEdit* GeneralPositionsBox() const { return m_general; }
    QPushButton* CancelButton() const { return m_cancel; }

    void accept() override;
    void reject() override;

private:
    void OnGroupChanged();
    void Refresh();

    Language m_language;
    SpaceGroupDialogMode m_mode;
    std::vector<std::string> m_settingItems;
    std::string m_operations;
    bool m_cancelled = true;

    QComboBox* m_groups = nullptr;
    QComboBox* m_settings = nullptr;
    QLabel* m_schoenflies = nullptr;
    QLabel* m_crystalSystem = nullptr;
    QPlainTextEdit* m_wyckoff = nullptr;
    QPlainTextEdit* m_general = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace Lodrix

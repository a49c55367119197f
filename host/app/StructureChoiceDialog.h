// The dialog that asks which structure of a file to take: a question, a drop-down list with one
// item per structure (the first selected) and an OK button. Closing it without OK gives no choice.
#pragma once

#include "host/engine/HostText.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace Lodrix {

class StructureChoiceDialog : public QDialog {
public:
    // `names`, when given, name the items beside their numbers (a CIF's blocks).
    StructureChoiceDialog(int count, Language language, QWidget* parent = nullptr,
                          const std::vector<std::string>& names = {});

    // The list's selection, from 0.
    int ChosenIndex() const;

    QLabel* Question() const { return m_question; }
    QComboBox* Structures() const { return m_structures; }
    QPushButton* OkButton() const { return m_ok; }

private:
    QLabel* m_question;
    QComboBox* m_structures;
    QPushButton* m_ok;
};

}  // namespace Lodrix

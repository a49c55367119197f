// The structure-choice dialog (see StructureChoiceDialog.h); its texts come from the engine.
#include "host/app/StructureChoiceDialog.h"

#include "host/engine/StructureChoice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Lodrix {

// Asks the user to pick one of several structures from a list. The constructor fills every text
// from MakeStructureChoiceTexts, and ChosenIndex reads the list afterwards. The index is
// meaningful as an answer only if exec returned Accepted.
StructureChoiceDialog::StructureChoiceDialog(int count, Language language, QWidget* parent,
                                             const std::vector<std::string>& names)
    : QDialog(parent),
      m_question(new QLabel(this)),
      m_structures(new QComboBox(this)),
      m_ok(new QPushButton(this))
{
    const StructureChoiceTexts texts = MakeStructureChoiceTexts(count, language, names);
    setWindowTitle(QString::fromStdString(texts.title));
    m_question->setText(QString::fromStdString(texts.prompt));
    m_ok->setText(QString::fromStdString(texts.okButton));
    m_ok->setDefault(true);
    for (const std::string& item : texts.items)
        m_structures->addItem(QString::fromStdString(item));
    // With no items there is no index 0 to select, and ChosenIndex then gives -1.
    m_structures->setCurrentIndex(0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_question);
    layout->addWidget(m_structures);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    // OK is the only control wired to accept; Escape or closing the window ends in QDialog's
    // reject.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

int StructureChoiceDialog::ChosenIndex() const
{
    return m_structures->currentIndex();
}

}  // namespace Lodrix

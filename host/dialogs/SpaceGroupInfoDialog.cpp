// The space-group information dialog (see SpaceGroupInfoDialog.h). Every text it shows is the
// engine's; the window only follows the two lists.
#include "host/dialogs/SpaceGroupInfoDialog.h"

#include "host/dialogs/DialogSupport.h"
#include "host/engine/SpaceGroupInfoText.h"
#include "host/engine/SpaceGroupRecord.h"
#include "host/engine/SymmetryOperationText.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Lodrix {

// Fills the group list once and builds the empty views, then lets OnGroupChanged load the first
// group. The mode affects just the Cancel button here and the handing over of operations in
// accept.
SpaceGroupInfoDialog::SpaceGroupInfoDialog(QWidget* parent, Language language, SpaceGroupDialogMode mode)
    : QDialog(parent), m_language(language), m_mode(mode)
{
    const SpaceGroupInfoTexts texts = MakeSpaceGroupInfoTexts(language);
    setWindowTitle(ToQt(texts.title));
    // The texts are laid out in columns of blanks.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ToQt(texts.groupLabel), this));
    auto* lists = new QHBoxLayout;
    m_groups = new QComboBox(this);
    m_groups->setFont(fixed);
    // The position in this list is the group number less one, which SelectedGroup relies on. The
    // items must therefore stay in the table's order.
    for (const std::string& item : SpaceGroupListItems())
        m_groups->addItem(ToQt(item));
    m_settings = new QComboBox(this);
    // Reserves a width of 18 characters, so the box keeps a usable size when a group has no
    // settings to list.
    m_settings->setMinimumContentsLength(18);
    lists->addWidget(m_groups);
    lists->addWidget(m_settings);
    layout->addLayout(lists);

    m_schoenflies = new QLabel(this);
    m_crystalSystem = new QLabel(this);
    auto* labels = new QHBoxLayout;
    labels->addWidget(m_schoenflies);
    labels->addWidget(m_crystalSystem);
    layout->addLayout(labels);

    auto* boxes = new QHBoxLayout;
    auto* wyckoffColumn = new QVBoxLayout;
    auto* generalColumn = new QVBoxLayout;
    m_wyckoff = new QPlainTextEdit(this);
    m_general = new QPlainTextEdit(this);
    for (QPlainTextEdit* box : {m_wyckoff, m_general}) {
        box->setReadOnly(true);
        box->setFont(fixed);
        // A wrapped line would break the alignment of the columns, so long lines scroll sideways
        // instead.
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    m_wyckoff->setMinimumSize(420, 260);
    m_general->setMinimumSize(260, 260);
    wyckoffColumn->addWidget(new QLabel(ToQt(texts.wyckoffLabel), this));
    wyckoffColumn->addWidget(m_wyckoff);
    generalColumn->addWidget(new QLabel(ToQt(texts.generalLabel), this));
    generalColumn->addWidget(m_general);
    boxes->addLayout(wyckoffColumn, 3);
    boxes->addLayout(generalColumn, 2);
    layout->addLayout(boxes);

    m_cancel = AddOkCancel(*this, *layout, ToQt(texts.ok), ToQt(texts.cancel)).cancel;
    m_cancel->setEnabled(mode == SpaceGroupDialogMode::Chooser);

    // The first group is loaded by a direct call before the signals are connected. Selecting index
    // 0 would not be enough, as the list is already at its first item once filled and the signal
    // reports changes only.
    m_groups->setCurrentIndex(0);
    OnGroupChanged();
    connect(m_groups, &QComboBox::currentIndexChanged, this, &SpaceGroupInfoDialog::OnGroupChanged);
    connect(m_settings, &QComboBox::currentIndexChanged, this, &SpaceGroupInfoDialog::Refresh);
}

// Index 0 is group 1 and index 229 is group 230.
int SpaceGroupInfoDialog::SelectedGroup() const { return m_groups->currentIndex() + 1; }

// The qualified name is needed because this member hides the free function of the same name. The
// items passed must be those the box shows, which holds because OnGroupChanged replaces both
// together.
int SpaceGroupInfoDialog::SelectedSetting() const
{
    return Lodrix::SelectedSetting(m_settingItems, m_settings->currentIndex());
}

void SpaceGroupInfoDialog::OnGroupChanged()
{
    const SpaceGroupRecord group(SelectedGroup());
    m_settingItems = SettingListItems(group);
    // Clearing and refilling the box changes its current index, and each change would run Refresh
    // on a half-filled list. The blocker holds the signals back until this function returns, and
    // the direct Refresh call at the end updates the views once.
    const QSignalBlocker quiet(m_settings);
    m_settings->clear();
    for (const std::string& item : m_settingItems)
        m_settings->addItem(ToQt(item));
    m_settings->setEnabled(!m_settingItems.empty());
    // A group without settings gets index -1 and a disabled box.
    m_settings->setCurrentIndex(m_settingItems.empty() ? -1 : 0);
    Refresh();
}

// Rebuilds every text from the two current selections and keeps nothing between calls. The label
// functions are qualified because the class has getters with the same names.
void SpaceGroupInfoDialog::Refresh()
{
    const SpaceGroupRecord group(SelectedGroup());
    const int setting = SelectedSetting();
    m_schoenflies->setText(ToQt(Lodrix::SchoenfliesLabel(group, m_language)));
    m_crystalSystem->setText(ToQt(Lodrix::CrystalSystemLabel(group, m_language)));
    m_wyckoff->setPlainText(ToQt(WyckoffText(group, setting)));
    m_general->setPlainText(ToQt(GeneralPositionsText(group, setting)));
}

// The operations are made when OK is pressed, from the selection at that moment. In information
// mode the text stays empty.
void SpaceGroupInfoDialog::accept()
{
    if (m_mode == SpaceGroupDialogMode::Chooser)
        m_operations = SpaceGroupOperationsText(SpaceGroupRecord(SelectedGroup()), SelectedSetting());
    m_cancelled = false;
    QDialog::accept();
}

void SpaceGroupInfoDialog::reject()
{
    // In information mode Cancel is disabled, but Escape and the close box still close the window.
    m_cancelled = true;
    QDialog::reject();
}

}  // namespace Lodrix

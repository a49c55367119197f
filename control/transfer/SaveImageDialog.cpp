// The save-image dialog over its size arithmetic.
#include "control/transfer/SaveImageDialog.h"

#include "control/dialogs/NumericEdit.h"
#include "platform/NumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The combo box lists the units in the order of their values.
constexpr const char* kUnitNames[] = {"Centimetres", "Inches", "Percent", "Pixels"};
// Must stay in step with kUnitNames: the combo box index picks from both, so index 2 shows
// "Percent" and means ImageUnits::Percent.
constexpr ImageUnits kUnitsByIndex[] = {ImageUnits::Centimetres, ImageUnits::Inches, ImageUnits::Percent,
                                        ImageUnits::Pixels};

// The inverse of kUnitsByIndex; a unit not listed there falls back to index 0, centimetres.
int UnitsIndex(ImageUnits units)
{
    for (int i = 0; i < static_cast<int>(std::size(kUnitsByIndex)); ++i)
        if (kUnitsByIndex[i] == units)
            return i;
    return 0;
}

} // namespace

SaveImageDialog::SaveImageDialog(int32_t widthPixels, int32_t heightPixels, QWidget* parent)
    : CSmartDialog(ResourceText{kTemplateId, kCaption}, parent),
      m_sizes(widthPixels, heightPixels, logicalDpiX(), logicalDpiY())
{
    setWindowTitle(QString::fromLatin1(kCaption));
    m_widthEdit = new CNumericEdit(0.0, 0, false, this);
    m_heightEdit = new CNumericEdit(0.0, 0, false, this);
    m_unitsBox = new QComboBox(this);
    for (const char* name : kUnitNames)
        m_unitsBox->addItem(QString::fromLatin1(name));
    m_keepAspectBox = new QCheckBox(QStringLiteral("Keep aspect ratio"), this);
    // Set before the signals are connected, so it does not reach OnKeepAspectToggled.
    m_keepAspectBox->setChecked(m_sizes.GetKeepAspect());

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Width:"), this), 0, 0);
    grid->addWidget(m_widthEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height:"), this), 1, 0);
    grid->addWidget(m_heightEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Units:"), this), 2, 0);
    grid->addWidget(m_unitsBox, 2, 1);
    grid->addWidget(m_keepAspectBox, 3, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // Zero interval: runs once the events queued so far have been handled.
    m_idleTimer = new QTimer(this);
    // Starting a single-shot timer that is already running restarts it, so several changes before
    // it fires lead to one OnIdle.
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(0);

    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    QObject::connect(m_idleTimer, &QTimer::timeout, this, [this] { OnIdle(); });
    QObject::connect(m_widthEdit, &QLineEdit::textChanged, this, [this] { OnEditChanged(false); });
    QObject::connect(m_heightEdit, &QLineEdit::textChanged, this, [this] { OnEditChanged(true); });
    QObject::connect(m_unitsBox, &QComboBox::currentIndexChanged, this, [this](int index) { OnUnitsSelected(index); });
    QObject::connect(m_keepAspectBox, &QCheckBox::toggled, this, [this](bool on) { OnKeepAspectToggled(on); });

    // The sizes opened in the units chosen last.
    m_writing = true;
    // The first addItem already selected index 0, so any other index emits currentIndexChanged
    // here; m_writing makes OnUnitsSelected ignore it.
    m_unitsBox->setCurrentIndex(UnitsIndex(m_sizes.GetUnits()));
    m_writing = false;
    ShowValues();
}

void SaveImageDialog::ShowValues()
{
    // SetValue can emit textChanged, which arrives before the call returns; the flag must
    // therefore cover the whole block, or the dialog's own output would be marked as edits.
    m_writing = true;
    for (CNumericEdit* edit : {m_widthEdit, m_heightEdit})
        edit->SetDecimals(m_sizes.GetDecimals());
    m_widthEdit->SetValue(m_sizes.GetWidth());
    m_heightEdit->SetValue(m_sizes.GetHeight());
    m_writing = false;
}

void SaveImageDialog::OnEditChanged(bool height)
{
    if (m_writing)
        return;
    (height ? m_heightChanged : m_widthChanged) = true;
    // The value is not read here but in OnIdle, so the other side is not rewritten from within the
    // edit's own change signal.
    m_idleTimer->start();
}

void SaveImageDialog::OnIdle()
{
    // Only the side that follows is written: the other edit may hold a change still pending.
    m_writing = true;
    // One call takes up one side. With both flags set, the height goes first and m_widthChanged
    // stays set for the next round.
    if (m_heightChanged) {
        m_heightChanged = false;
        m_sizes.EditHeight(m_heightEdit->GetValue());
        if (m_sizes.GetKeepAspect())
            m_widthEdit->SetValue(m_sizes.GetWidth());
    } else if (m_widthChanged) {
        m_widthChanged = false;
        m_sizes.EditWidth(m_widthEdit->GetValue());
        if (m_sizes.GetKeepAspect())
            m_heightEdit->SetValue(m_sizes.GetHeight());
    }
    m_writing = false;
    // Still set only when the height was handled above while a width change was waiting.
    if (m_widthChanged)
        m_idleTimer->start();
}

void SaveImageDialog::ApplyPendingEdits()
{
    // Ends after at most two rounds: each OnIdle clears one flag, and what it writes itself sets
    // none.
    while (m_heightChanged || m_widthChanged)
        OnIdle();
    // The timer may still be running from OnEditChanged or from OnIdle's restart, with nothing
    // left to do.
    m_idleTimer->stop();
}

void SaveImageDialog::OnUnitsSelected(int index)
{
    // Qt reports index -1 when the combo box has no current item, hence the lower bound.
    if (m_writing || index < 0 || index >= static_cast<int>(std::size(kUnitsByIndex)))
        return;
    const ImageUnits units = kUnitsByIndex[index];
    if (units == m_sizes.GetUnits())
        return;
    // Must come before SetUnits: the pending text was typed in the old units, and a 10 meant as
    // centimetres would otherwise be taken as 10 inches.
    ApplyPendingEdits();
    m_sizes.SetUnits(units);
    ShowValues();
}

void SaveImageDialog::OnKeepAspectToggled(bool on)
{
    if (m_writing)
        return;
    // Pending edits are taken up under the old setting, before the new one applies to the sizes
    // they produce.
    ApplyPendingEdits();
    m_sizes.SetKeepAspect(on);
    ShowValues();
}

std::string SaveImageDialog::RangeMessage() const
{
    // %.15g drops trailing zeros and hides binary rounding, so limits of 0.01 and 1000 appear just
    // like that.
    return FormatText("Enter a number between %.15g and %.15g.", m_sizes.GetMinimum(), m_sizes.GetMaximum());
}

void SaveImageDialog::accept()
{
    // OK may be pressed before the idle timer fires; without this the check below would see the
    // sizes from before the last typing.
    ApplyPendingEdits();
    for (CNumericEdit* edit : {m_widthEdit, m_heightEdit}) {
        // The sizes held in m_sizes are checked, not the text of the edits. Width comes first, so
        // when both are out of range only the width is reported.
        if (m_sizes.IsInRange(edit == m_widthEdit ? m_sizes.GetWidth() : m_sizes.GetHeight()))
            continue;
        const std::string text = RangeMessage();
        if (m_messageSink)
            m_messageSink(text);
        else
            QMessageBox::warning(this, windowTitle(), QString::fromStdString(text));
        // The offending value is selected so that typing replaces it; returning without the base
        // class's accept keeps the dialog open.
        edit->setFocus();
        edit->selectAll();
        return;
    }
    CSmartDialog::accept();
}

// The label dialog's widgets.
#include "control/styles/LabelDialog.h"

#include "control/core/EnglishTexts.h"
#include "control/core/VeskControl.h"
#include "control/dialogs/ColorButton.h"
#include "control/dialogs/FontNames.h"
#include "control/styles/StylePages.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Builds the label dialog's widgets, passes the user's choices to the LabelDialogModel member and
// draws the widgets again from its state. OnInitDialog must open the model on the document's tree
// before Show can fill the lists. Choosing a class or attribute goes to the model and comes back
// through Show, because it changes other fields too, while text, face, size and colour edits only
// update the model. OK applies and closes, Apply leaves the dialog open, and LabelsAdd runs the
// whole thing modally.
QString LabelText(const char* key)
{
    const std::string_view text = EnglishText(key);
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

void FillCombo(QComboBox* box, const std::vector<std::string>& entries, int selection)
{
    // Refilling emits nothing while the blocker lives, so handlers see neither the cleared box nor
    // the new index.
    const QSignalBlocker block(box);
    box->clear();
    for (const std::string& entry : entries)
        box->addItem(QString::fromStdString(entry));
    // Qt makes the first item added to an empty box current, so the index is set last; -1 leaves
    // nothing selected.
    box->setCurrentIndex(selection);
}

} // namespace

CLabelDialog::CLabelDialog(CqvxVeskCtrl& control, QWidget* parent)
    : CSmartDialog(ResourceText{kTemplateId, std::string(EnglishText("label.caption"))}, parent), m_control(control)
{
    setWindowTitle(LabelText("label.caption"));
    auto* form = new QFormLayout;
    m_classList = new QComboBox(this);
    m_attributeList = new QComboBox(this);
    m_attributeList->setMinimumContentsLength(16);
    m_faceList = new QComboBox(this);
    m_faceList->setMinimumContentsLength(16);
    m_sizeList = new QComboBox(this);
    m_sizeList->setEditable(true);
    m_colorButton = new CColorButton(this);
    m_colorButton->setText(LabelText("label.color"));
    form->addRow(LabelText("label.class"), m_classList);
    form->addRow(LabelText("label.attribute"), m_attributeList);

    m_customFrame = new QGroupBox(LabelText("label.customText"), this);
    m_customText = new QLineEdit(m_customFrame);
    m_customText->setMaxLength(static_cast<int>(LabelDialogModel::kCustomTextLimit));
    auto* frameLayout = new QVBoxLayout(m_customFrame);
    frameLayout->addWidget(m_customText);

    auto* fontForm = new QFormLayout;
    fontForm->addRow(LabelText("label.face"), m_faceList);
    fontForm->addRow(LabelText("label.size"), m_sizeList);
    fontForm->addRow(QString(), m_colorButton);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(LabelText("label.ok"), QDialogButtonBox::AcceptRole);
    // The button box emits accepted and rejected for the other two roles but not for ApplyRole, so
    // this button is kept and connected by itself.
    m_applyButton = buttons->addButton(LabelText("label.apply"), QDialogButtonBox::ApplyRole);
    buttons->addButton(LabelText("label.cancel"), QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_customFrame);
    layout->addLayout(fontForm);
    layout->addWidget(buttons);

    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    QObject::connect(m_applyButton, &QPushButton::clicked, this, [this] { Apply(); });
    // activated fires for the user's choice and not for setCurrentIndex, so Show can refill this
    // list without calling back in here.
    QObject::connect(m_classList, &QComboBox::activated, this, [this](int index) {
        m_model.SelectClass(index);
        Show();
    });
    QObject::connect(m_attributeList, &QComboBox::activated, this, [this](int index) {
        m_model.SelectAttribute(index);
        Show();
    });
    // textEdited is silent for setText, so the text Show writes does not return to the model as
    // typing.
    QObject::connect(m_customText, &QLineEdit::textEdited, this,
                     [this](const QString& text) { m_model.TypeCustomText(text.toStdString()); });
    QObject::connect(m_faceList, &QComboBox::activated, this, [this](int index) { m_model.SelectFace(index); });
    QObject::connect(m_sizeList, &QComboBox::activated, this, [this](int index) { m_model.SelectSize(index); });
    // Unlike the signals above, editTextChanged also fires for setEditText; m_showing keeps Show's
    // own write out of the model.
    QObject::connect(m_sizeList, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_model.TypeSize(text.toStdString());
    });
    QObject::connect(m_colorButton, &QPushButton::clicked, this, [this] {
        // An empty answer from the colour dialog leaves both the model and the button as they
        // were.
        if (const auto chosen = ChooseStyleColor(m_model.GetColor(), this)) {
            m_model.SetColor(*chosen);
            m_colorButton->SetColor(*chosen);
        }
    });
}

bool CLabelDialog::OnInitDialog()
{
    CSmartDialog::OnInitDialog();
    m_model.Open(m_control.GetDoc().GetTreeRoot(), GetFontNames());
    Show();
    return true;
}

void CLabelDialog::Show()
{
    m_showing = true;
    FillCombo(m_classList, m_model.GetClassEntries(), m_model.GetClassSelection());
    FillCombo(m_attributeList, m_model.GetAttributes(), m_model.GetAttributeSelection());
    FillCombo(m_faceList, m_model.GetFaces(), m_model.GetFaceSelection());
    FillCombo(m_sizeList, LabelDialogModel::SizeEntries(), m_model.GetSizeSelection());
    // Must follow FillCombo, whose index change overwrites the edit text: a typed 13 would
    // otherwise turn back into the selected list entry whenever a class is chosen.
    m_sizeList->setEditText(QString::fromStdString(m_model.GetSizeText()));
    m_customText->setText(QString::fromStdString(m_model.GetCustomText()));
    m_customText->setEnabled(m_model.IsCustomTextEnabled());
    m_customFrame->setEnabled(m_model.IsCustomTextEnabled());
    m_colorButton->SetColor(m_model.GetColor());
    m_showing = false;
}

bool CLabelDialog::Apply()
{
    return m_model.Apply(m_control);
}

void CLabelDialog::accept()
{
    // The result is not consulted, so OK closes the dialog even when the command did not run.
    Apply();
    QDialog::accept();
}

void CLabelDialog::reject()
{
    // Only the model's working lists and text are dropped; labels already made with Apply stay.
    m_model.Cancel();
    QDialog::reject();
}

int LabelsAdd(CqvxVeskCtrl& control)
{
    if (control.GetDoc().GetTreeRoot()->GetNumChildren() == 0)
        return 1;
    CLabelDialog dialog(control);
    // DoModal's result is dropped, so the caller gets 0 after Cancel as well.
    dialog.DoModal();
    return 0;
}

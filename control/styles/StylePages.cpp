// The style pages' widgets, their layouts, and the display-style sheet.
#include "control/styles/StylePages.h"

#include "control/core/EnglishTexts.h"
#include "control/core/VeskControl.h"
#include "control/dialogs/ColorButton.h"
#include "control/dialogs/FontNames.h"
#include "datamodel/object/ChemDoc.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

// The static is created on the first call and lives as long as the process. Returning a reference
// lets SetStyleColorChooser replace it in place.
StyleColorChooser& StyleColorChooserSlot()
{
    static StyleColorChooser chooser;
    return chooser;
}

// A null or empty key gives an empty string without a lookup. The text is decoded as UTF-8 by its
// length, so it needs no terminating null.
QString StyleText(const char* key)
{
    return key != nullptr && *key != '\0' ? QString::fromUtf8(EnglishText(key).data(), int(EnglishText(key).size()))
                                          : QString();
}


// The colour rows every page but the cell page shares, from the row given.
void AddColorRows(std::vector<StyleControlSpec>& layout, int row)
{
    // Fills three rows: with row 7 the heading goes on row 7, the scheme radio and its list on row
    // 8, and the custom radio and colour button on row 9. The numbers after the text key are row,
    // column and column span.
    layout.push_back({0, StyleWidget::Group, "style.group.color", row, 0, 3});
    layout.push_back({StyleControl::kSchemeRadio, StyleWidget::Radio, "style.color.scheme", row + 1, 0});
    layout.push_back({StyleControl::kSchemeList, StyleWidget::List, "", row + 1, 1, 2});
    layout.push_back({StyleControl::kCustomRadio, StyleWidget::Radio, "style.color.custom", row + 2, 0});
    layout.push_back({StyleControl::kColorButton, StyleWidget::ColorButton, "style.color.button", row + 2, 1, 2});
}

// The radio identifiers must stay equal to AtomStyleModel::kStyleIds, because Build stores widgets
// by identifier and Show asks the model with the same number.
std::vector<StyleControlSpec> AtomLayout()
{
    std::vector<StyleControlSpec> layout = {
        {0, StyleWidget::Group, "style.group.atomStyle", 0, 0, 3},
        {1000, StyleWidget::Radio, "style.atom.off", 1, 0},
        {1006, StyleWidget::Radio, "style.atom.line", 1, 1},
        {1007, StyleWidget::Radio, "style.atom.stick", 1, 2},
        {1008, StyleWidget::Radio, "style.atom.ballStick", 2, 0},
        {1009, StyleWidget::Radio, "style.atom.scaledBallStick", 2, 1},
        {1010, StyleWidget::Radio, "style.atom.spaceFilling", 2, 2},
        {1011, StyleWidget::Radio, "style.atom.polyhedron", 3, 0},
        {AtomStyleModel::kBondOrders, StyleWidget::Check, "style.atom.bondOrders", 3, 1, 2},
        {AtomStyleModel::kStickLabel, StyleWidget::Label, "style.atom.stickSize", 4, 0},
        {AtomStyleModel::kStickSize, StyleWidget::Number, "", 4, 1},
        {AtomStyleModel::kBallLabel, StyleWidget::Label, "style.atom.ballSize", 5, 0},
        {AtomStyleModel::kBallSize, StyleWidget::Number, "", 5, 1},
        {AtomStyleModel::kCpkLabel, StyleWidget::Label, "style.atom.cpkScale", 6, 0},
        {AtomStyleModel::kCpkScale, StyleWidget::Number, "", 6, 1},
    };
    // Row 6 is the last one used above; a control added below it must move this number too, or the
    // two would share a grid cell.
    AddColorRows(layout, 7);
    return layout;
}

// This page has a colour button but no scheme or custom radio, so it does not use AddColorRows.
// Identifiers need to be unique only within a page: kRadius here and the atom page's kStickSize
// are both 1016.
std::vector<StyleControlSpec> CellLayout()
{
    return {
        {0, StyleWidget::Group, "style.group.lattice", 0, 0, 3},
        {1000, StyleWidget::Radio, "style.cell.off", 1, 0},
        {1006, StyleWidget::Radio, "style.cell.line", 1, 1},
        {1007, StyleWidget::Radio, "style.cell.stick", 1, 2},
        {CellStyleModel::kRadiusLabel, StyleWidget::Label, "style.cell.radius", 2, 0},
        {CellStyleModel::kRadius, StyleWidget::Number, "", 2, 1},
        {CellStyleModel::kColorLabel, StyleWidget::Label, "style.cell.color", 3, 0},
        {StyleControl::kColorButton, StyleWidget::ColorButton, "style.color.button", 3, 1},
        {CellStyleModel::kLabelAxes, StyleWidget::Check, "style.cell.labelAxes", 4, 0, 3},
    };
}

std::vector<StyleControlSpec> ProteinLayout()
{
    std::vector<StyleControlSpec> layout = {
        {0, StyleWidget::Group, "style.group.proteinStyle", 0, 0, 3},
        {1000, StyleWidget::Radio, "style.protein.off", 1, 0},
        {1026, StyleWidget::Radio, "style.protein.caWire", 1, 1},
        {1027, StyleWidget::Radio, "style.protein.caStick", 1, 2},
        {1028, StyleWidget::Radio, "style.protein.lineRibbon", 2, 0},
        {1029, StyleWidget::Radio, "style.protein.flatRibbon", 2, 1},
        {1030, StyleWidget::Radio, "style.protein.solidRibbon", 2, 2},
        {1031, StyleWidget::Radio, "style.protein.tube", 3, 0},
        {1032, StyleWidget::Radio, "style.protein.schematic", 3, 1},
        {ProteinStyleModel::kSizeLabel, StyleWidget::Label, "style.protein.size", 4, 0},
        {ProteinStyleModel::kSize, StyleWidget::Number, "", 4, 1},
    };
    AddColorRows(layout, 5);
    return layout;
}

// Two independent radio groups share this page. Both "off" radios use the same text key but have
// their own identifiers, 1269 and 1266, which is how the model tells them apart.
std::vector<StyleControlSpec> NucleicAcidLayout()
{
    std::vector<StyleControlSpec> layout = {
        {0, StyleWidget::Group, "style.group.backbone", 0, 0, 3},
        {1269, StyleWidget::Radio, "style.nucleic.off", 1, 0},
        {1058, StyleWidget::Radio, "style.nucleic.arrows", 1, 1},
        {1113, StyleWidget::Radio, "style.nucleic.tube", 1, 2},
        {0, StyleWidget::Group, "style.group.basePairs", 2, 0, 3},
        {1266, StyleWidget::Radio, "style.nucleic.off", 3, 0},
        {1267, StyleWidget::Radio, "style.nucleic.ladder", 3, 1},
        {1268, StyleWidget::Radio, "style.nucleic.rings", 3, 2},
    };
    AddColorRows(layout, 4);
    return layout;
}

// The colour rows are written out because the radios here are kDefaultColor and kCustomColor and
// there is no scheme list. The face and size captions have identifier 0, so Show never enables or
// disables them.
std::vector<StyleControlSpec> LabelLayout()
{
    return {
        {0, StyleWidget::Group, "style.group.labels", 0, 0, 3},
        {LabelStyleModel::kOff, StyleWidget::Radio, "style.label.off", 1, 0},
        {LabelStyleModel::kOn, StyleWidget::Radio, "style.label.on", 1, 1},
        {0, StyleWidget::Group, "style.group.font", 2, 0, 3},
        {0, StyleWidget::Label, "style.label.face", 3, 0},
        {LabelStyleModel::kFaceList, StyleWidget::List, "", 3, 1, 2},
        {0, StyleWidget::Label, "style.label.size", 4, 0},
        {LabelStyleModel::kSizeList, StyleWidget::EditableList, "", 4, 1},
        {0, StyleWidget::Group, "style.group.color", 5, 0, 3},
        {LabelStyleModel::kDefaultColor, StyleWidget::Radio, "style.label.defaultColor", 6, 0},
        {LabelStyleModel::kCustomColor, StyleWidget::Radio, "style.color.custom", 7, 0},
        {StyleControl::kColorButton, StyleWidget::ColorButton, "style.color.button", 7, 1, 2},
    };
}

std::vector<StyleControlSpec> SurfaceLayout()
{
    std::vector<StyleControlSpec> layout = {
        {0, StyleWidget::Group, "style.group.surface", 0, 0, 3},
        {1000, StyleWidget::Radio, "style.surface.off", 1, 0},
        {1038, StyleWidget::Radio, "style.surface.solvent", 1, 1},
        {1039, StyleWidget::Radio, "style.surface.soft", 1, 2},
        {1040, StyleWidget::Radio, "style.surface.vdw", 2, 0},
        {SurfaceStyleModel::kProbeLabel, StyleWidget::Label, "style.surface.probe", 3, 0},
        {SurfaceStyleModel::kProbeRadius, StyleWidget::Number, "", 3, 1},
        {SurfaceStyleModel::kTransparent, StyleWidget::Check, "style.surface.transparent", 4, 0},
        {SurfaceStyleModel::kWireMesh, StyleWidget::Check, "style.surface.wireMesh", 4, 1},
    };
    AddColorRows(layout, 5);
    return layout;
}

// Compares the whole list first, because Show runs after each user action and the entries seldom
// need refilling; clearing the box would also drop its current index.
void SetComboEntries(QComboBox* box, const std::vector<std::string>& entries)
{
    QStringList items;
    for (const std::string& entry : entries)
        items << QString::fromStdString(entry);
    QStringList current;
    for (int i = 0; i < box->count(); ++i)
        current << box->itemText(i);
    if (current != items) {
        box->clear();
        box->addItems(items);
    }
}

} // namespace

// Setting an empty chooser brings back the Qt colour dialog, since ChooseStyleColor tests the slot
// before calling it.
void SetStyleColorChooser(StyleColorChooser chooser)
{
    StyleColorChooserSlot() = std::move(chooser);
}

std::optional<Halcyne::Color> ChooseStyleColor(const Halcyne::Color& initial, QWidget* parent)
{
    if (StyleColorChooserSlot())
        return StyleColorChooserSlot()(initial, parent);
    const QColor chosen = QColorDialog::getColor(QColor(initial.GetR(), initial.GetG(), initial.GetB()), parent);
    // QColorDialog answers an invalid colour on Cancel; it becomes an empty optional, so it cannot
    // be mistaken for a chosen black.
    if (!chosen.isValid())
        return std::nullopt;
    return Halcyne::Color(chosen.red(), chosen.green(), chosen.blue());
}

// ---- the page

CStylePage::CStylePage(std::unique_ptr<StylePageModel> model, const char* captionKey,
                       std::vector<StyleControlSpec> layout)
    : CSmartPropPage(model->GetTemplateId()), m_model(std::move(model)), m_layout(std::move(layout))
{
    // By now the base class has read the template identifier and the model has moved into m_model.
    // Base classes are initialised before members, so the pointer was still filled when it was
    // read.
    setWindowTitle(StyleText(captionKey));
}

// The sheet lends a survey while it adds the page; at other times m_survey is null and the model
// examines the control's document itself.
bool CStylePage::IsApplicable()
{
    return m_survey != nullptr ? m_model->IsApplicable(*m_survey) : m_model->IsApplicable(GetControlDoc());
}

// Makes the same choice as IsApplicable, so while a survey is lent both answers come from one walk
// of the document.
void CStylePage::Initialize()
{
    if (m_survey != nullptr)
        m_model->Read(*m_survey);
    else
        m_model->Read(GetControlTreeRoot());
}

// Widgets are built and the model opened on the first activation only. Later activations skip
// this, so what the user has set survives switching pages.
bool CStylePage::OnSetActive()
{
    if (!m_built) {
        Build();
        m_model->Open(GetControlDoc());
        // Must be set before Show, which returns at once while the page is not built and would
        // leave the new widgets blank.
        m_built = true;
        Show(true);
    }
    return CSmartPropPage::OnSetActive();
}

// Answering false refuses to leave the page. The sheet's ApplyChanges calls this as well, so a
// number out of range also stops Apply and OK.
bool CStylePage::OnKillActive()
{
    const std::optional<RangeFailure> failure = m_model->Transfer();
    if (failure) {
        if (CqvxVeskCtrl* control = GetCurrentControl())
            control->ShowMessage(failure->message);
        if (QWidget* field = GetControl(failure->controlId))
            field->setFocus();
        return false;
    }
    return CSmartPropPage::OnKillActive();
}

// Clears the page's own mark only when a command was built; a null answer leaves the mark alone.
// The sheet does not come through here: it hands the models to ApplyStylePages and refreshes the
// marks itself.
std::unique_ptr<CmdDisplayStyle> CStylePage::BuildCommand()
{
    std::unique_ptr<CmdDisplayStyle> command = m_model->BuildCommand();
    if (command)
        SetChanged(0);
    return command;
}

// Null for an unknown identifier, for headings and captions with identifier 0, and for every
// identifier before Build has run.
QWidget* CStylePage::GetControl(int id) const
{
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CStylePage::Build()
{
    auto* grid = new QGridLayout(this);
    int groupRow = 0;
    for (const StyleControlSpec& spec : m_layout) {
        QWidget* widget = nullptr;
        const int id = spec.id;
        switch (spec.kind) {
        case StyleWidget::Group: {
            auto* heading = new QLabel(StyleText(spec.textKey), this);
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            grid->addWidget(heading, spec.row, spec.column, 1, spec.columnSpan);
            ++groupRow;
            // The heading is already in the grid, so this skips the shared placement and
            // registration after the switch.
            continue;
        }
        case StyleWidget::Radio: {
            auto* radio = new QRadioButton(StyleText(spec.textKey), this);
            // All radios are children of the page, so Qt would treat them as one exclusive group:
            // choosing a base-pair style would clear the backbone choice. Qt also refuses to
            // uncheck the checked button of such a group, which Show must be able to do.
            radio->setAutoExclusive(false);
            // Without exclusivity, clicking a checked radio unchecks the widget; the Show call in
            // ClickControl then puts back what the model says.
            QObject::connect(radio, &QRadioButton::clicked, this, [this, id] { ClickControl(id); });
            widget = radio;
            break;
        }
        case StyleWidget::Check: {
            auto* check = new QCheckBox(StyleText(spec.textKey), this);
            QObject::connect(check, &QCheckBox::clicked, this, [this, id] { ClickControl(id); });
            widget = check;
            break;
        }
        case StyleWidget::Number: {
            auto* edit = new QLineEdit(this);
            // textEdited is emitted for the user's edits but not for setText, so text written by
            // Show does not come back as typing.
            QObject::connect(edit, &QLineEdit::textEdited, this,
                             [this, id](const QString& text) { TypeInto(id, text.toStdString()); });
            widget = edit;
            break;
        }
        case StyleWidget::List:
        case StyleWidget::EditableList: {
            auto* box = new QComboBox(this);
            box->setEditable(spec.kind == StyleWidget::EditableList);
            box->setMinimumContentsLength(12);
            // activated is emitted when the user picks an entry, even the current one, and not
            // when Show calls setCurrentIndex.
            QObject::connect(box, &QComboBox::activated, this, [this, id](int index) { SelectIn(id, index); });
            // The line edit exists only once the box is editable, so this has to follow
            // setEditable.
            if (box->isEditable())
                QObject::connect(box->lineEdit(), &QLineEdit::textEdited, this,
                                 [this, id](const QString& text) { TypeInto(id, text.toStdString()); });
            widget = box;
            break;
        }
        case StyleWidget::ColorButton: {
            // Kept in its own member as well as in m_controls, because Show sets its colour
            // separately. There is one such pointer, so a layout can hold one colour button.
            m_colorButton = new CColorButton(this);
            m_colorButton->setText(StyleText(spec.textKey));
            QObject::connect(m_colorButton, &QPushButton::clicked, this, [this] { ClickColorButton(); });
            widget = m_colorButton;
            break;
        }
        case StyleWidget::Label:
            widget = new QLabel(StyleText(spec.textKey), this);
            break;
        }
        grid->addWidget(widget, spec.row, spec.column, 1, spec.columnSpan);
        // Identifier 0 marks static text; storing it would make several captions overwrite each
        // other under one key.
        if (id != 0)
            m_controls[id] = widget;
    }
    // rowCount is one past the last row, so an empty row takes the spare height and the controls
    // stay at the top. The cell page uses rows 0 to 4, so row 5 stretches.
    grid->setRowStretch(grid->rowCount(), 1);
}

// Copies the model's state to the widgets. With all false the number fields keep their text and
// cursor, so a keystroke does not rewrite the field being typed in; opening the page and picking
// from a list pass true.
void CStylePage::Show(bool all)
{
    if (!m_built)
        return;
    m_showing = true;
    for (const auto& [id, widget] : m_controls) {
        widget->setEnabled(m_model->IsEnabled(id));
        // Blocks this one widget's signals until the end of the loop pass, so setting its state
        // does not act like a user's action.
        const QSignalBlocker block(widget);
        if (auto* button = dynamic_cast<QRadioButton*>(widget)) {
            button->setChecked(m_model->IsChecked(id));
        } else if (auto* check = dynamic_cast<QCheckBox*>(widget)) {
            check->setChecked(m_model->IsChecked(id));
        } else if (auto* box = dynamic_cast<QComboBox*>(widget)) {
            SetComboEntries(box, m_model->GetEntries(id));
            box->setCurrentIndex(m_model->GetSelection(id));
            // Comes after setCurrentIndex, which replaces the edit text with the selected entry;
            // text that matches no entry (selection -1) would otherwise be lost.
            if (box->isEditable() && all)
                box->setEditText(QString::fromStdString(m_model->GetText(id)));
        } else if (auto* edit = dynamic_cast<QLineEdit*>(widget)) {
            if (all)
                edit->setText(QString::fromStdString(m_model->GetText(id)));
        }
    }
    if (m_colorButton != nullptr)
        m_colorButton->SetColor(m_model->GetButtonColor());
    m_showing = false;
    // The page's mark follows the model, so refreshing the widgets cannot by itself mark the page
    // changed.
    SetChanged(m_model->IsChanged() ? 1 : 0);
}

// The model handles the click first and Show then overwrites the widget's own toggle, so checks
// and enabling always come from the model.
void CStylePage::ClickControl(int id)
{
    m_model->Click(id);
    Show(false);
}

void CStylePage::TypeInto(int id, const std::string& text)
{
    // Ignores text events raised while Show is writing to the widgets; they are not the user's
    // typing.
    if (m_showing)
        return;
    m_model->Type(id, text);
    Show(false);
}

void CStylePage::SelectIn(int id, int index)
{
    m_model->Select(id, index);
    // Passes true so that an editable list shows the text the model now holds for the picked
    // entry.
    Show(true);
}

void CStylePage::ClickColorButton()
{
    const std::optional<Halcyne::Color> chosen = ChooseStyleColor(m_model->GetButtonColor(), this);
    // Cancel is handed on as an empty optional rather than dropped, because the model also reacts
    // to the press itself.
    m_model->ClickColorButton(chosen);
    Show(false);
}

CAtomStylePage::CAtomStylePage() : CStylePage(std::make_unique<AtomStyleModel>(), "style.page.atom", AtomLayout()) {}
CLabelStylePage::CLabelStylePage()
    : CStylePage(std::make_unique<LabelStyleModel>(), "style.page.label", LabelLayout())
{
}
void CLabelStylePage::Initialize()
{
    // The faces must be in place before the model's Open fills the face list. The cast holds
    // because the constructor always creates a LabelStyleModel.
    static_cast<LabelStyleModel&>(GetModel()).SetFaceNames(GetFontNames());
    CStylePage::Initialize();
}
CProteinStylePage::CProteinStylePage()
    : CStylePage(std::make_unique<ProteinStyleModel>(), "style.page.protein", ProteinLayout())
{
}
CNucleicAcidStylePage::CNucleicAcidStylePage()
    : CStylePage(std::make_unique<NucleicAcidStyleModel>(), "style.page.nucleic", NucleicAcidLayout())
{
}
CCellStylePage::CCellStylePage() : CStylePage(std::make_unique<CellStyleModel>(), "style.page.cell", CellLayout()) {}
CSurfaceStylePage::CSurfaceStylePage()
    : CStylePage(std::make_unique<SurfaceStyleModel>(), "style.page.surface", SurfaceLayout())
{
}

// ---- the sheet

CDisplayStyleSheet::CDisplayStyleSheet(CqvxVeskCtrl* control)
    : CSmartPropSheet(ResourceText{kCaptionId, std::string(EnglishText("style.sheet.caption"))}, nullptr, 0, control),
      m_ctrl(control)
{
    // The order matches MakeStylePageModels, and the pages' commands are joined in page order, so
    // moving a page also moves its command.
    m_pages.push_back(std::make_unique<CAtomStylePage>());
    m_pages.push_back(std::make_unique<CLabelStylePage>());
    m_pages.push_back(std::make_unique<CProteinStylePage>());
    m_pages.push_back(std::make_unique<CNucleicAcidStylePage>());
    m_pages.push_back(std::make_unique<CCellStylePage>());
    m_pages.push_back(std::make_unique<CSurfaceStylePage>());
    // One walk of the document answers every page's applicability and read step; nothing runs
    // between them, and the survey is gone before the sheet can change the document.
    std::vector<DisplayStyleSurvey::Kind> kinds;
    for (const auto& page : m_pages) {
        const std::vector<DisplayStyleSurvey::Kind> own = page->GetModel().GetSurveyKinds();
        kinds.insert(kinds.end(), own.begin(), own.end());
    }
    // Without a control the survey gets a null root. The kinds gathered from all six pages are
    // moved in, so the vector must not be used afterwards.
    const DisplayStyleSurvey survey(control != nullptr ? control->GetDoc().GetTreeRoot() : nullptr, std::move(kinds));
    for (const auto& page : m_pages) {
        // The survey is a local variable and the page merely borrows it during AddPage. A pointer
        // left set would dangle after the constructor, and IsApplicable and Initialize would
        // follow it.
        page->SetSurvey(&survey);
        AddPage(page.get());
        page->SetSurvey(nullptr);
    }
    // Apply joins the pages' commands itself instead of asking each page to apply.
    QObject::disconnect(GetApplyButton(), &QPushButton::clicked, nullptr, nullptr);
    // Has to come after the disconnect, which removes every connection of the clicked signal and
    // would take this one too.
    QObject::connect(GetApplyButton(), &QPushButton::clicked, this, [this] { ApplyChanges(); });
}

CDisplayStyleSheet::~CDisplayStyleSheet()
{
    // m_pages is destroyed before the base class, so the pages are taken out first and the base is
    // not left holding pointers to deleted ones.
    RemoveAllPages();
}

// With no page added there is nothing to show, so the answer is the same as for a cancelled
// dialog.
int CDisplayStyleSheet::Run()
{
    if (GetAddedPageCount() == 0)
        return kIdCancel;
    return DoModal();
}

std::vector<CStylePage*> CDisplayStyleSheet::GetAddedPages() const
{
    std::vector<CStylePage*> pages;
    // The cast is valid because the constructor adds nothing but CStylePage objects. The pointers
    // are borrowed from m_pages.
    for (int i = 0; i < GetPageCount(); ++i)
        pages.push_back(static_cast<CStylePage*>(GetPage(i)));
    return pages;
}

// Checks the active page's numbers first, so a failure returns before any command is built and the
// document stays as it was.
bool CDisplayStyleSheet::ApplyChanges()
{
    if (CPropertyPage* active = GetActivePage(); active != nullptr && !active->OnKillActive())
        return false;
    const std::vector<CStylePage*> pages = GetAddedPages();
    std::vector<StylePageModel*> models;
    for (CStylePage* page : pages)
        models.push_back(&page->GetModel());
    if (m_ctrl != nullptr)
        ApplyStylePages(*m_ctrl, models);
    // Building a command clears its model's changed state, so the marks are read back from the
    // models; a page whose apply step failed stays marked.
    for (CStylePage* page : pages)
        page->SetChanged(page->GetModel().IsChanged() ? 1 : 0);
    // True means the check passed, even if no page had anything to apply, so OK still closes an
    // unchanged sheet.
    return true;
}

// Stays open when the active page refuses its values, leaving the user at the field to correct.
void CDisplayStyleSheet::accept()
{
    if (!ApplyChanges())
        return;
    QDialog::accept();
}

void OpenDisplayStyleSheet(CqvxVeskCtrl& control)
{
    // The sheet owns its pages and their models and lives on the stack, so they last exactly as
    // long as the modal run.
    CDisplayStyleSheet sheet(&control);
    sheet.Run();
}

bool AnyStylePageApplies(const Halcyne::ChemDoc* doc)
{
    // The models are made once and reused by later calls; IsApplicable is const and they are never
    // read or opened here, so nothing carries over between documents.
    static const std::vector<std::unique_ptr<StylePageModel>> models = MakeStylePageModels();
    for (const auto& model : models)
        if (model->IsApplicable(doc))
            return true;
    return false;
}

// The property grid, its cell controls, the 3-D point dialog and the properties dialog.
#include "control/options/PropertiesDialog.h"

#include "control/options/UiText.h"

#include "control/core/VeskControl.h"
#include "control/dialogs/NumericEdit.h"
#include "control/styles/PeriodicTable.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Object.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using Halcyne::Color;

namespace {

// Offset 3 follows kReadOnly (+1) and kModified (+2). All these values are stored on the same
// item, so a new role needs an offset that also stays clear of kColor's.
constexpr int kChoicesRole = Qt::UserRole + 3;
// Pixels taken from the right of an element or point cell: the text rectangle shrinks by this much
// and HotSpot places the button inside the strip.
constexpr int kHotSpotWidth = 18;

QColor ToQColor(const Color& c)
{
    return QColor(c.GetR(), c.GetG(), c.GetB());
}

// CRect's right and bottom are exclusive, while QRect::right() is left + width - 1. A QRect at x
// 10 with width 100 has right() 109 but must become a CRect with right 110, so the edges are
// computed from the width and height.
CRect ToCRect(const QRect& r)
{
    return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

// The inverse of ToCRect: the width is right - left, so 10 and 110 give back 100 without losing a
// pixel.
QRect ToQRect(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The system colour dialog without an owner: the colour on OK only.
std::optional<Color> SystemColorDialog(const Color& initial)
{
    const QColor chosen = QColorDialog::getColor(ToQColor(initial), nullptr);
    // getColor returns an invalid colour when the dialog is cancelled, which is how a cancel is
    // told from choosing black.
    if (!chosen.isValid())
        return std::nullopt;
    return Color(chosen.red(), chosen.green(), chosen.blue());
}

// The drop-down lists of choice, Boolean, font-name and font-size cells.
class ChoiceListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The combo box is not editable, so the user can only pick one of the texts that SetValueCell
    // stored under kChoicesRole.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* box = new QComboBox(parent);
        box->addItems(index.data(kChoicesRole).toStringList());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // Selects the entry whose text equals the cell's. With no match the call changes nothing
        // and the first choice stays shown, so the cell's text should be one of its choices.
        box->setCurrentText(index.data(Qt::DisplayRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // A table item keeps one text for display and editing, so writing the display role is what
        // GetCell later reads through text().
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::DisplayRole);
    }
};

} // namespace

// ---- grid

CPropertyGrid::CPropertyGrid(QWidget* parent) : QTableWidget(parent)
{
    setObjectName("c1222");
    setColumnCount(2);
    verticalHeader()->hide(); // the row-header column has width 0
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
}

void CPropertyGrid::CopySelection()
{
    // Cells are joined by tabs and each row ends with a newline, so two rows of two cells give
    // "A\tB\nC\tD\n". A missing item adds an empty text, which keeps the columns aligned.
    QString text;
    for (const QTableWidgetSelectionRange& range : selectedRanges()) {
        for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
            QStringList cells;
            for (int c = range.leftColumn(); c <= range.rightColumn(); ++c)
                cells << (item(r, c) ? item(r, c)->text() : QString());
            text += cells.join('\t') + '\n';
        }
    }
    QApplication::clipboard()->setText(text);
}

void CPropertyGrid::CutSelection()
{
    CopySelection();
    // The copy above takes the whole selection, but clearing is limited to writable value cells:
    // property names and read-only values stay in place.
    for (QTableWidgetItem* cell : selectedItems())
        if (cell->column() == 1 && !cell->data(GridRoles::kReadOnly).toBool())
            cell->setText(QString());
}

void CPropertyGrid::PasteIntoCurrent()
{
    // The target is the current cell, not the selection, and the whole clipboard text goes into
    // that one cell. Names and read-only values are left alone.
    QTableWidgetItem* cell = currentItem();
    if (!cell || cell->column() != 1 || cell->data(GridRoles::kReadOnly).toBool())
        return;
    QString text = QApplication::clipboard()->text();
    // CopySelection ends even a single cell with a newline. Dropping one here lets "1.5\n" come
    // back as "1.5"; inner tabs and newlines are kept.
    if (text.endsWith('\n'))
        text.chop(1);
    cell->setText(text);
    // setText changes only the text, so the modified mark has to be set separately.
    cell->setData(GridRoles::kModified, true);
}

GridCell CPropertyGrid::GetCell(int row) const
{
    GridCell cell;
    // A row without a value item yields a default GridCell instead of failing.
    if (const QTableWidgetItem* value = item(row, 1)) {
        cell.text = value->text().toStdString();
        cell.readOnly = value->data(GridRoles::kReadOnly).toBool();
        // Unpacks 0xRRGGBB, the layout SetCell writes: 0x102030 gives red 16, green 32 and blue
        // 48.
        const unsigned rgb = value->data(GridRoles::kColor).toUInt();
        cell.color = Color(static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                           static_cast<int>(rgb & 0xFF));
        cell.modified = value->data(GridRoles::kModified).toBool();
    }
    return cell;
}

void CPropertyGrid::SetCell(int row, const GridCell& cell)
{
    // An existing item is reused, so data that GridCell does not carry, such as the choice list,
    // survives the update. A new item passes to the table's ownership through setItem.
    QTableWidgetItem* value = item(row, 1);
    if (!value) {
        value = new QTableWidgetItem;
        setItem(row, 1, value);
    }
    value->setText(QString::fromStdString(cell.text));
    value->setData(GridRoles::kReadOnly, cell.readOnly);
    value->setData(GridRoles::kColor, (unsigned(cell.color.GetR()) << 16) | (unsigned(cell.color.GetG()) << 8) |
                                          unsigned(cell.color.GetB()));
    value->setData(GridRoles::kModified, cell.modified);
    // A read-only cell stays enabled and selectable, so it can still be copied; without the
    // editable flag the view opens no editor on it.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!cell.readOnly)
        flags |= Qt::ItemIsEditable;
    value->setFlags(flags);
    // The empty brush matters when a cell stops being read-only: it removes the grey left from
    // before.
    value->setBackground(cell.readOnly ? QBrush(ToQColor(Color::ReadOnly())) : QBrush());
}

// ---- cell controls

CGXGridEditControl::CGXGridEditControl(CPropertyGrid* grid, unsigned id) : QStyledItemDelegate(grid), m_grid(grid), m_id(id)
{
}

QWidget* CGXGridEditControl::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The delegate watches its own editor so that eventFilter sees the clipboard keys before the
    // line edit acts on them. The cast is needed because createEditor is const while a filter must
    // be a non-const object.
    editor->installEventFilter(const_cast<CGXGridEditControl*>(this));
    return editor;
}

// Translates a key press into an EditKey and lets EditCellKey choose the action. Returning true
// swallows the key, so the line edit does not run its own copy, cut or paste as well.
bool CGXGridEditControl::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        EditKey typed;
        typed.control = key->modifiers().testFlag(Qt::ControlModifier);
        // With Ctrl held the letter is derived from the key code: Key_V lies 21 after Key_A, which
        // gives 'v'. Both Enter keys become '\r'; other keys leave the default character.
        if (typed.control && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
            typed.key = static_cast<char>('a' + (key->key() - Qt::Key_A));
        else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            typed.key = '\r';
        switch (EditCellKey(typed)) {
        // Copy and cut read the stored cell texts, so typing that has not been committed from the
        // open editor is not part of what reaches the clipboard.
        case EditKeyAction::GridCopy: m_grid->CopySelection(); return true;
        case EditKeyAction::GridCut: m_grid->CutSelection(); return true;
        case EditKeyAction::GridPaste:
            // The editor is committed and closed before the paste. If it stayed open, its later
            // commit would overwrite the pasted text with the old one.
            commitData(static_cast<QWidget*>(object));
            closeEditor(static_cast<QWidget*>(object));
            m_grid->PasteIntoCurrent();
            return true;
        case EditKeyAction::InsertLineBreak:
        case EditKeyAction::Default: break; // the single-line edit ends editing on Enter
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

CGXGridColorBox::CGXGridColorBox(CPropertyGrid* grid, unsigned id) : CGXGridEditControl(grid, id)
{
    // The default chooser is the system dialog; SetChooser can replace it, for example to run
    // without a window.
    m_choose = SystemColorDialog;
}

void CGXGridColorBox::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Delegates are set for whole rows, so this one is also asked to draw the name column, which
    // gets the standard drawing.
    if (index.column() != 1) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem shifted = option;
    initStyleOption(&shifted, index);
    const QRect textRect = ToQRect(ColorTextRect(ToCRect(option.rect), false));
    // The background is filled across the full cell first, because the text is then drawn only in
    // its narrower rectangle and would leave the swatch area unfilled.
    if (const QVariant background = index.data(Qt::BackgroundRole); background.canConvert<QBrush>())
        painter->fillRect(option.rect, background.value<QBrush>());
    shifted.rect = textRect;
    shifted.backgroundBrush = QBrush();
    QStyledItemDelegate::paint(painter, shifted, index);
    const unsigned rgb = index.data(GridRoles::kColor).toUInt();
    painter->save();
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    // A one-pixel outline drawn by drawRect extends one pixel beyond the given width and height,
    // so the rectangle is shrunk to keep the border inside the swatch.
    painter->drawRect(ToQRect(ColorSwatchRect(ToCRect(option.rect))).adjusted(0, 0, -1, -1));
    painter->restore();
}

void CGXGridColorBox::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    if (index.column() != 1) {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    // Uses the same helper as paint, but passes true for the editing state, so the editor takes
    // the text area and not the whole cell.
    editor->setGeometry(ToQRect(ColorTextRect(ToCRect(option.rect), true)));
}

void CGXGridColorBox::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The base must write the editor's text first, because GetCell then reads it back for
    // StoreColorCellText. SetCell finally stores the text, colour and flags together.
    QStyledItemDelegate::setModelData(editor, model, index);
    GridCell cell = m_grid->GetCell(index.row());
    StoreColorCellText(cell, cell.text);
    m_grid->SetCell(index.row(), cell);
}

bool CGXGridColorBox::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (index.column() == 1 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The hit test uses the same swatch rectangle as paint, so the two must change together.
        // The release is consumed even when the chooser changes nothing; clicks elsewhere go on to
        // the normal handling.
        if (ToQRect(ColorSwatchRect(ToCRect(option.rect))).contains(mouse->position().toPoint())) {
            GridCell cell = m_grid->GetCell(index.row());
            if (ClickColorSwatch(cell, m_choose))
                m_grid->SetCell(index.row(), cell);
            m_grid->viewport()->update();
            return true;
        }
    }
    return CGXGridEditControl::editorEvent(event, model, option, index);
}

CGXHotSpotEdit::CGXHotSpotEdit(CPropertyGrid* grid, unsigned id) : QStyledItemDelegate(grid), m_grid(grid), m_id(id) {}

QRect CGXHotSpotEdit::HotSpot(const QRect& cell)
{
    // For a cell at x 100, width 100 and height 20, right() is 199, so the button covers x 182 to
    // 198 and y 1 to 18. One pixel stays free at the right, top and bottom.
    return QRect(cell.right() - kHotSpotWidth + 1, cell.top() + 1, kHotSpotWidth - 1, cell.height() - 2);
}

void CGXHotSpotEdit::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() != 1) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem text = option;
    // In the same example the text now ends at x 181, directly before the button at 182, so long
    // texts do not run under it.
    text.rect.setRight(option.rect.right() - kHotSpotWidth);
    if (const QVariant background = index.data(Qt::BackgroundRole); background.canConvert<QBrush>())
        painter->fillRect(option.rect, background.value<QBrush>());
    QStyledItemDelegate::paint(painter, text, index);
    const QRect button = HotSpot(option.rect);
    painter->save();
    painter->setPen(QPen(QColor(120, 120, 120), 1));
    painter->setBrush(QColor(240, 240, 240));
    painter->drawRect(button.adjusted(0, 0, -1, -1));
    painter->setPen(Qt::black);
    painter->drawText(button, Qt::AlignCenter, QStringLiteral("..."));
    painter->restore();
}

bool CGXHotSpotEdit::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    // Reacts to the release, not the press, and only inside the drawn button. The derived class's
    // Click edits a copy of the cell, which is written back only when it returns true.
    if (index.column() == 1 && event->type() == QEvent::MouseButtonRelease &&
        HotSpot(option.rect).contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        GridCell cell = m_grid->GetCell(index.row());
        if (Click(cell))
            m_grid->SetCell(index.row(), cell);
        m_grid->viewport()->update();
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

CGXGridElementBox::CGXGridElementBox(CPropertyGrid* grid, unsigned id) : CGXHotSpotEdit(grid, id), m_choose(PickElement)
{
}

const Halcyne::Element* PickElement()
{
    // Only OK hands the choice over: Escape closes the picker with an element still chosen.
    CChangeElementDlg picker;
    return picker.DoModal() == kIdOk ? picker.GetChosenElement() : nullptr;
}

CGXGridPoint3DBox::CGXGridPoint3DBox(CPropertyGrid* grid, unsigned id) : CGXHotSpotEdit(grid, id)
{
    // A cancelled dialog yields no value, as opposed to an empty text. The result is returned as a
    // string of its own, so it outlives the local dialog.
    m_choose = [](const Halcyne::Point3d& point) -> std::optional<std::string> {
        CPoint3dDialog dialog(point);
        if (dialog.DoModal() != kIdOk)
            return std::nullopt;
        return dialog.GetResultText();
    };
}

// ---- 3-D point dialog

CPoint3dDialog::CPoint3dDialog(const Halcyne::Point3d& point, QWidget* parent) : CDialog(parent)
{
    setWindowTitle(UiText(("properties.point.caption")));
    auto* layout = new QGridLayout(this);
    const char* axes[] = {"X:", "Y:", "Z:"};
    const double values[] = {point.GetX(), point.GetY(), point.GetZ()};
    for (int i = 0; i < 3; ++i) {
        m_edits[i] = new CNumericEdit(0.0, 4, true, this);
        // The object names run from c1223 for x to c1225 for z.
        m_edits[i]->setObjectName(QStringLiteral("c%1").arg(1223 + i));
        m_edits[i]->SetValue(values[i]);
        layout->addWidget(new QLabel(QString::fromLatin1(axes[i]), this), i, 0);
        layout->addWidget(m_edits[i], i, 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    // Row 3 lies below the three axis rows, and the buttons span both the label and the edit
    // column.
    layout->addWidget(buttons, 3, 0, 1, 2);
}

std::string CPoint3dDialog::GetResultText() const
{
    // The texts are taken as they stand in the edits, without conversion to numbers: 1, -2.5 and 0
    // give "1 -2.5 0".
    return m_edits[0]->text().toStdString() + " " + m_edits[1]->text().toStdString() + " " +
           m_edits[2]->text().toStdString();
}

// ---- properties dialog

CPropertiesDialog::CPropertiesDialog(Halcyne::Object& object, CqvxVeskCtrl& control, QWidget* parent)
    : CSmartDialog(ResourceText{PropertiesModel::kTemplateId, "Properties"}, parent), m_model(object, control)
{
    auto* layout = new QVBoxLayout(this);
    m_grid = new CPropertyGrid(this);
    layout->addWidget(m_grid);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName("c1");
    QPushButton* close = buttons->addButton(UiText(("properties.close")), QDialogButtonBox::RejectRole);
    close->setObjectName("c2");
    QPushButton* apply = buttons->addButton(UiText(("properties.apply")), QDialogButtonBox::ApplyRole);
    apply->setObjectName("c1029");
    // OK goes through the overridden accept, which applies before closing, while Apply runs the
    // same step and leaves the dialog open whatever the result.
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    connect(apply, &QPushButton::clicked, this, [this] { ApplyChanges(); });
    layout->addWidget(buttons);
    resize(420, 380);

    m_edit = std::make_unique<CGXGridEditControl>(m_grid, GridCellIds::kEdit);
    m_colorBox = std::make_unique<CGXGridColorBox>(m_grid, GridCellIds::kColor);
    m_elementBox = std::make_unique<CGXGridElementBox>(m_grid, GridCellIds::kElement);
    m_pointBox = std::make_unique<CGXGridPoint3DBox>(m_grid, GridCellIds::kPoint3d);
    // The constructors made the grid the delegates' Qt parent. Clearing it leaves the unique_ptr
    // members as the sole owners; the delegates still reach the grid through their own m_grid
    // pointer.
    m_edit->setParent(nullptr);
    m_colorBox->setParent(nullptr);
    m_elementBox->setParent(nullptr);
    m_pointBox->setParent(nullptr);
}

CPropertiesDialog::~CPropertiesDialog()
{
    // The grid goes with the widget tree; it must not keep the delegates that go first.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        m_grid->setItemDelegateForRow(r, nullptr);
}

bool CPropertiesDialog::OnInitDialog()
{
    CSmartDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(m_model.GetCaption()));
    // The labels need the two columns to exist already, which the grid's constructor has seen to.
    m_grid->setHorizontalHeaderLabels({UiText(("properties.property")), UiText(("properties.value"))});
    FillGrid();
    return true;
}

void CPropertiesDialog::FillGrid()
{
    m_model.FillGrid();
    const auto& rows = m_model.GetRows();
    // Row delegates are kept by row number and survive a change of the row count. Clearing them
    // first prevents a shorter list from leaving old ones behind; SetValueCell then sets one for
    // each new row.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        m_grid->setItemDelegateForRow(r, nullptr);
    m_grid->setRowCount(static_cast<int>(rows.size()));
    int longest = 0;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto* name = new QTableWidgetItem(QString::fromStdString(rows[size_t(r)].name));
        name->setFlags(Qt::ItemIsEnabled); // read-only static text
        m_grid->setItem(r, 0, name);
        SetValueCell(rows[size_t(r)], r);
        longest = std::max(longest, static_cast<int>(rows[size_t(r)].name.size()));
    }
    // Sizes the name column from the longest name plus one character and 8 pixels: 12 characters
    // at an average of 7 pixels give 13 * 7 + 8 = 99. The length counts UTF-8 bytes, so accented
    // names get a little extra room.
    m_grid->setColumnWidth(0, (longest + 1) * m_grid->fontMetrics().averageCharWidth() + 8);
}

void CPropertiesDialog::SetValueCell(const PropertyRow& row, int gridRow)
{
    // Must come first, since it creates the value item that the next line fetches and the choices
    // are stored on.
    m_grid->SetCell(gridRow, row.value);
    QTableWidgetItem* value = m_grid->item(gridRow, 1);
    QStringList choices;
    for (const std::string& choice : row.choices)
        choices << QString::fromStdString(choice);
    value->setData(kChoicesRole, choices);
    QAbstractItemDelegate* delegate = nullptr;
    switch (row.kind) {
    case PropertyCellKind::Edit: delegate = m_edit.get(); break;
    case PropertyCellKind::Color: delegate = m_colorBox.get(); break;
    case PropertyCellKind::Element: delegate = m_elementBox.get(); break;
    case PropertyCellKind::Point3d: delegate = m_pointBox.get(); break;
    default: {
        // One stateless delegate serves the list cells of all dialogs. It can be shared because
        // everything it needs is in the index, and the view does not take ownership of delegates.
        static ChoiceListDelegate lists;
        delegate = &lists;
        break;
    }
    }
    m_grid->setItemDelegateForRow(gridRow, delegate);
}

bool CPropertiesDialog::ApplyChanges()
{
    auto& rows = m_model.GetRows();
    // Every row is copied back with its modified flag, not just the edited ones. The second bound
    // keeps the loop within the grid if the two row counts differ.
    for (int r = 0; r < static_cast<int>(rows.size()) && r < m_grid->rowCount(); ++r)
        rows[size_t(r)].value = m_grid->GetCell(r);
    const bool applied = m_model.ApplyChanges();
    // Refills after success and refusal alike, so the grid shows the model's present rows. The
    // result was saved beforehand, and the current cell is set afterwards because the refill
    // rebuilds the rows.
    FillGrid();
    if (!applied && m_model.GetCurrentRow() >= 0)
        m_grid->setCurrentCell(m_model.GetCurrentRow(), 1);
    return applied;
}

void CPropertiesDialog::accept()
{
    // A refused value keeps the dialog open, with the row that ApplyChanges made current.
    if (ApplyChanges())
        CSmartDialog::accept();
}

Halcyne::Object* FindPropertiesObject(const Halcyne::TreeRoot& root)
{
    Halcyne::OrdCollection selected;
    root.GetSelectionSet(selected, 1);
    return selected.GetSize() == 1 ? selected.GetAt(0) : nullptr;
}

int OpenPropertiesDialog(CqvxVeskCtrl& control)
{
    Halcyne::Object* object = FindPropertiesObject(*control.GetDoc().GetTreeRoot());
    // With no object, or with several selected, the command ends like a cancel and no dialog is
    // built.
    if (!object)
        return kIdCancel;
    CPropertiesDialog dialog(*object, control);
    return dialog.DoModal();
}

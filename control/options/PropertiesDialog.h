// The properties dialog's windows: the grid of one selected object's properties (a
// QTableWidget whose value cells use the four cell controls as item delegates), the dialog
// with OK, Close and Apply, and the 3-D point dialog that the point cell opens. The rows and
// the apply step are PropertiesModel's.
#pragma once

#include "control/dialogs/SmartDialogs.h"
#include "control/options/PropertiesModel.h"

#include <QStyledItemDelegate>
#include <QTableWidget>

#include <memory>
#include <string>

class CNumericEdit;

namespace Halcyne {
class Object;
class TreeRoot;
} // namespace Halcyne

// Item data roles of a value cell.
namespace GridRoles {
inline constexpr int kReadOnly = Qt::UserRole + 1;
// User attribute 233: the colour of a colour cell, as 0xRRGGBB.
inline constexpr int kColor = Qt::UserRole + GridCellIds::kColorAttribute;
inline constexpr int kModified = Qt::UserRole + 2;
} // namespace GridRoles

// The property grid: two columns, the last stretched to the client width; copy, cut and paste
// of the selected cells through the clipboard as tab-separated text.
class CPropertyGrid : public QTableWidget {
public:
    explicit CPropertyGrid(QWidget* parent = nullptr);
    void CopySelection();
    void CutSelection();
    void PasteIntoCurrent();
    // The value cell's state as the cell controls see it, and back.
    GridCell GetCell(int row) const;
    void SetCell(int row, const GridCell& cell);
};

// Edit cell (232): Ctrl+C, Ctrl+X and Ctrl+V act on the grid; Enter breaks the line when the
// edit takes it.
class CGXGridEditControl : public QStyledItemDelegate {
public:
    CGXGridEditControl(CPropertyGrid* grid, unsigned id);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;
    unsigned GetId() const { return m_id; }

protected:
    CPropertyGrid* m_grid;
    unsigned m_id;
};

// Colour cell (228): a 14-pixel swatch of attribute 233 left of the text; the swatch opens the
// colour dialog.
class CGXGridColorBox : public CGXGridEditControl {
public:
    CGXGridColorBox(CPropertyGrid* grid, unsigned id);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    void SetChooser(ColorChooser chooser) { m_choose = std::move(chooser); }

private:
    ColorChooser m_choose;
};

// Element (229) and 3-D point (230) cells: a button at the cell's right opens a dialog.
class CGXHotSpotEdit : public QStyledItemDelegate {
public:
    CGXHotSpotEdit(CPropertyGrid* grid, unsigned id);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // The button's square at the cell's right.
    static QRect HotSpot(const QRect& cell);

protected:
    // The button's action on the cell; false when nothing opened.
    virtual bool Click(GridCell& cell) = 0;
    CPropertyGrid* m_grid;
    unsigned m_id;
};

// The element picker run modally: its chosen element when it closes with OK, else null.
const Halcyne::Element* PickElement();

class CGXGridElementBox : public CGXHotSpotEdit {
public:
    // Opens the element picker unless told otherwise.
    CGXGridElementBox(CPropertyGrid* grid, unsigned id);
    void SetChooser(ElementChooser chooser) { m_choose = std::move(chooser); }

protected:
    bool Click(GridCell& cell) override { return ClickElementButton(cell, m_choose); }

private:
    ElementChooser m_choose;
};

class CGXGridPoint3DBox : public CGXHotSpotEdit {
public:
    // Opens the 3-D point dialog unless told otherwise.
    CGXGridPoint3DBox(CPropertyGrid* grid, unsigned id);
    void SetChooser(PointChooser chooser) { m_choose = std::move(chooser); }

protected:
    bool Click(GridCell& cell) override { return ClickPointButton(cell, m_choose); }

private:
    PointChooser m_choose;
};

// Template 250: x, y and z in three numeric edits (4 decimals, negatives allowed).
class CPoint3dDialog : public CDialog {
public:
    static constexpr unsigned kTemplateId = 250;
    explicit CPoint3dDialog(const Halcyne::Point3d& point, QWidget* parent = nullptr);
    // The three edit texts joined by single blanks.
    std::string GetResultText() const;
    CNumericEdit* GetEdit(int axis) const { return m_edits[axis]; }

private:
    CNumericEdit* m_edits[3];
};

// Template 320: the grid (1222), OK, Close and Apply (1029).
class CPropertiesDialog : public CSmartDialog {
public:
    CPropertiesDialog(Halcyne::Object& object, CqvxVeskCtrl& control, QWidget* parent = nullptr);
    ~CPropertiesDialog() override;

    // Caption, grid columns and headers, then FillGrid.
    bool OnInitDialog() override;
    // Rebuilds the grid from the object.
    void FillGrid();
    // The value cell of the row: its text and control, then read-only and grey.
    void SetValueCell(const PropertyRow& row, int gridRow);
    // The grid's cells into the model, then the model's apply; the refused row becomes current.
    bool ApplyChanges();
    // OK applies and closes when that worked.
    void accept() override;

    PropertiesModel& GetModel() { return m_model; }
    CPropertyGrid* GetGrid() const { return m_grid; }
    CGXGridColorBox& GetColorBox() { return *m_colorBox; }
    CGXGridPoint3DBox& GetPointBox() { return *m_pointBox; }

private:
    PropertiesModel m_model;
    CPropertyGrid* m_grid = nullptr;
    std::unique_ptr<CGXGridEditControl> m_edit;
    std::unique_ptr<CGXGridColorBox> m_colorBox;
    std::unique_ptr<CGXGridElementBox> m_elementBox;
    std::unique_ptr<CGXGridPoint3DBox> m_pointBox;
};

// The one selected object (selection kind 1 holds exactly one item); null otherwise, and the
// Properties command is disabled.
Halcyne::Object* FindPropertiesObject(const Halcyne::TreeRoot& root);
// The Properties command: the dialog on the one selected object, run modally; kIdCancel
// without one.
int OpenPropertiesDialog(CqvxVeskCtrl& control);

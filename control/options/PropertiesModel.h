// The properties dialog without its widgets: one row per property of the selected object (its
// own, then its user properties), the cell kind each value gets, and the apply step that runs
// the changed rows as one property command. Every value cell is filled read-only, so OK and
// Apply run nothing; the apply step still serves cells that a caller makes editable.
#pragma once

#include "control/options/GridCells.h"

#include <string>
#include <vector>

class CqvxVeskCtrl;

namespace Halcyne {
class Object;
}

// The value cell a property type gets.
enum class PropertyCellKind { Edit, List, BooleanList, Color, Element, Point3d, FontName, FontSize };

struct PropertyRow {
    std::string name;
    PropertyCellKind kind = PropertyCellKind::Edit;
    std::vector<std::string> choices; // the lists' entries
    GridCell value;
};

class PropertiesModel {
public:
    static constexpr unsigned kTemplateId = 320;
    static constexpr unsigned kGridId = 1222;
    static constexpr unsigned kApplyId = 1029;
    static constexpr const char* kFailedMessage = "Error: Command failed! Please check for valid input values.\n";

    // Neither is owned; both outlive the model.
    PropertiesModel(Halcyne::Object& object, CqvxVeskCtrl& control);

    // The object's common name and " Properties".
    std::string GetCaption() const;
    // Rebuilds the rows from the object as it is now.
    void FillGrid();
    const std::vector<PropertyRow>& GetRows() const { return m_rows; }
    std::vector<PropertyRow>& GetRows() { return m_rows; }
    // The changed editable rows as one command through the control. False when the command
    // failed: the first refused row becomes current and the message is shown. The rows are
    // filled again in every case.
    bool ApplyChanges();
    int GetCurrentRow() const { return m_currentRow; }
    bool IsChanged() const { return m_changed; }
    void SetChanged() { m_changed = true; }

    // The cell kind of a property type (types above 8 are edits).
    static PropertyCellKind KindOf(int propertyType);
    // The font-size list: 8 to 72.
    static const std::vector<std::string>& FontSizes();
    static const std::vector<std::string>& BooleanChoices();

private:
    Halcyne::Object& m_object;
    CqvxVeskCtrl& m_control;
    std::vector<PropertyRow> m_rows;
    int m_currentRow = -1;
    bool m_changed = false;
};

// The properties dialog's rows and apply step.
#include "control/options/PropertiesModel.h"

#include "commands/PropertyCommands.h"
#include "control/core/VeskControl.h"
#include "control/dialogs/FontNames.h"
#include "core/StringUtils.h"
#include "datamodel/object/Object.h"
#include "datamodel/object/ObjectProperty.h"

// Turns an object's properties into grid rows and sends edited rows back through the control as
// one command. FillGrid reads the object and rebuilds m_rows from nothing; a caller may then alter
// rows in place; ApplyChanges compares each row's text with the object's present value and runs
// what differs. It ends by filling again, so references to rows taken before either call no longer
// hold. The object stays the source of truth, and the rows are only a snapshot of it.
PropertiesModel::PropertiesModel(Halcyne::Object& object, CqvxVeskCtrl& control) : m_object(object), m_control(control)
{
}

std::string PropertiesModel::GetCaption() const
{
    return m_object.GetCommonName() + " Properties";
}

PropertyCellKind PropertiesModel::KindOf(int propertyType)
{
    using P = Halcyne::ObjectProperty;
    switch (propertyType) {
    case P::Choice: return PropertyCellKind::List;
    case P::Boolean: return PropertyCellKind::BooleanList;
    case P::ColorValue: return PropertyCellKind::Color;
    case P::ElementValue: return PropertyCellKind::Element;
    case P::Point3dValue: return PropertyCellKind::Point3d;
    case P::FontFace: return PropertyCellKind::FontName;
    case P::FontSize: return PropertyCellKind::FontSize;
    default: return PropertyCellKind::Edit;
    }
}

const std::vector<std::string>& PropertiesModel::FontSizes()
{
    static const std::vector<std::string> kSizes{"8",  "9",  "10", "11", "12", "14", "16", "18",
                                                 "22", "24", "26", "28", "36", "48", "72"};
    return kSizes;
}

const std::vector<std::string>& PropertiesModel::BooleanChoices()
{
    static const std::vector<std::string> kChoices{"True", "False"};
    return kChoices;
}

void PropertiesModel::FillGrid()
{
    Halcyne::ObjectPropertyArray properties;
    Halcyne::ObjectPropertyArray userProperties;
    m_object.GetProperties(properties);
    m_object.GetUserProperties(userProperties);
    m_rows.clear();
    m_rows.reserve(properties.size() + userProperties.size());
    // The object's own properties come first, then the user properties, and both pass through the
    // same kind choice. Row indexes, including the current row, count across the two lists
    // together.
    for (const auto* list : {&properties, &userProperties}) {
        for (const Halcyne::ObjectProperty& property : *list) {
            PropertyRow row;
            row.name = property.GetName();
            row.kind = KindOf(property.GetPropertyType());
            switch (row.kind) {
            case PropertyCellKind::List: property.GetAllValues(row.choices); break;
            case PropertyCellKind::BooleanList: row.choices = BooleanChoices(); break;
            case PropertyCellKind::FontName: row.choices = GetFontNames(); break;
            case PropertyCellKind::FontSize: row.choices = FontSizes(); break;
            default: break;
            }
            // ApplyChanges makes this same call when it looks for changes, so a row nobody touched
            // compares equal and is left out.
            row.value.text = m_object.GetPropertyAsString(row.name);
            if (row.kind == PropertyCellKind::Color)
                row.value.color = ColorOfText(row.value.text);
            row.value.readOnly = true; // every value cell is shown read-only, on the grey of read-only fields
            m_rows.push_back(std::move(row));
        }
    }
}

bool PropertiesModel::ApplyChanges()
{
    std::vector<std::string> names;
    std::vector<std::string> values;
    std::vector<int> rows;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const PropertyRow& row = m_rows[r];
        // Case alone is not a change: "true" typed over "True" is skipped.
        if (row.value.readOnly ||
            Halcyne::StringUtils::EqualsIgnoringCase(row.value.text, m_object.GetPropertyAsString(row.name)))
            continue;
        names.push_back(row.name);
        values.push_back(row.value.text);
        // Maps a command index back to its row. If rows 2 and 5 changed, rows is {2, 5}, and a
        // refusal at index 1 makes row 5 current.
        rows.push_back(static_cast<int>(r));
    }
    bool succeeded = true;
    if (!names.empty()) {
        CmdModifyProperty command(&m_object, names, values);
        if (m_control.Execute(command, 0, 1) == 0) {
            succeeded = false;
            const std::vector<bool>& results = command.GetResults();
            for (size_t i = 0; i < rows.size(); ++i) {
                // A result list shorter than the names counts the absent entries as refused.
                if (i >= results.size() || !results[i]) {
                    m_currentRow = rows[i];
                    break;
                }
            }
            m_control.ShowMessage(kFailedMessage);
        } else {
            m_changed = false;
        }
    }
    // Refused texts are replaced by the object's values here too, so this must come after the rows
    // were read.
    FillGrid();
    return succeeded;
}

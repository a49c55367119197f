// The four cell controls of the properties grid without their widgets: the edit cell's keys,
// the colour cell's swatch (layout, colour, click), and the buttons of the element and 3-D
// point cells. A read-only cell opens nothing; a dialog's choice is taken only on OK.
#pragma once

#include "core/Color.h"
#include "core/Point3d.h"
#include "platform/WinGeometry.h"

#include <functional>
#include <optional>
#include <string>

namespace Halcyne {
class Element;
}

// Control identifiers under which the grid knows the cell controls.
namespace GridCellIds {
inline constexpr unsigned kEdit = 232;
inline constexpr unsigned kColor = 228;
inline constexpr unsigned kElement = 229;
inline constexpr unsigned kPoint3d = 230;
// The cell style's user attribute that holds a colour cell's colour.
inline constexpr unsigned kColorAttribute = 233;
} // namespace GridCellIds

// A value cell: its text, whether it can be edited, the colour attribute of a colour cell
// and whether the user changed it.
struct GridCell {
    std::string text;
    bool readOnly = true;
    Halcyne::Color color;
    bool modified = false;
};

// What a key typed into an active, editable edit cell does.
enum class EditKeyAction { GridCopy, GridCut, GridPaste, InsertLineBreak, Default };
struct EditKey {
    char key = 0;
    bool control = false;
    bool wantReturn = false; // the edit takes Enter
    bool multiLine = false;  // the cell's style allows several lines
};
EditKeyAction EditCellKey(const EditKey& key);

// The swatch's square, 14 by 14 pixels, 3 pixels in from the cell's left and centred in its
// height, clipped to the cell.
inline constexpr int kSwatchSize = 14;
CRect ColorSwatchRect(const CRect& cell);
// The text's left edge moves right past the swatch: by 8 more pixels when drawn, 10 when edited.
CRect ColorTextRect(const CRect& cell, bool editing);

// The colour a cell's text names (three numbers or a colour word); black when it names none.
Halcyne::Color ColorOfText(const std::string& text);
// After the grid stores a colour cell's text: the attribute follows the text.
void StoreColorCellText(GridCell& cell, const std::string& text);

// The system colour dialog: the chosen colour on OK, nothing on Cancel.
using ColorChooser = std::function<std::optional<Halcyne::Color>(const Halcyne::Color& initial)>;
// The element picker: the chosen element on OK, null on Cancel or without a choice.
using ElementChooser = std::function<const Halcyne::Element*()>;
// The 3-D point dialog opened on a point: its result text on OK, nothing on Cancel.
using PointChooser = std::function<std::optional<std::string>(const Halcyne::Point3d& point)>;

// The buttons: false when the cell is read-only (nothing opens). On OK the cell takes the
// chosen value in text form and is marked modified.
bool ClickColorSwatch(GridCell& cell, const ColorChooser& choose);
bool ClickElementButton(GridCell& cell, const ElementChooser& choose);
bool ClickPointButton(GridCell& cell, const PointChooser& choose);
// A cell text read as a point: (0, 0, 0) unless it begins with three numbers.
Halcyne::Point3d PointOfText(const std::string& text);

// The cell controls' behaviour: keys, swatch geometry and the three buttons.
#include "control/options/GridCells.h"

#include "datamodel/structure/elements/Element.h"

#include <algorithm>
#include <sstream>

using Halcyne::Color;

// Decides what a grid cell does on a key or a button click, leaving the dialogs to callbacks. A
// click parses the cell's text where the dialog needs a starting value, calls the chooser and
// writes a result back as text, marking the cell modified. Cancel leaves the cell untouched but
// still returns true, because the dialog did open. Colour cells go through StoreColorCellText,
// which keeps text and colour in step.
EditKeyAction EditCellKey(const EditKey& key)
{
    if (key.control) {
        switch (key.key) {
        case 'c': case 'C': return EditKeyAction::GridCopy;
        case 'x': case 'X': return EditKeyAction::GridCut;
        case 'v': case 'V': return EditKeyAction::GridPaste;
        default: return EditKeyAction::Default;
        }
    }
    if ((key.key == '\r' && key.wantReturn) || (key.key == '\n' && key.multiLine))
        return EditKeyAction::InsertLineBreak;
    return EditKeyAction::Default;
}

CRect ColorSwatchRect(const CRect& cell)
{
    // A cell from (0, 0) to (100, 20) gives d = 3 and a swatch from (3, 4) to (17, 17); a cell
    // lower than the swatch gives d = 0.
    const int d = std::max(0, (cell.Height() - kSwatchSize) / 2);
    CRect swatch(cell.left + 3, cell.top + d + 1, cell.left + 3 + kSwatchSize, cell.top + d + kSwatchSize);
    // std::clamp needs left <= right and top <= bottom in the cell.
    swatch.left = std::clamp(swatch.left, cell.left, cell.right);
    swatch.right = std::clamp(swatch.right, cell.left, cell.right);
    swatch.top = std::clamp(swatch.top, cell.top, cell.bottom);
    swatch.bottom = std::clamp(swatch.bottom, cell.top, cell.bottom);
    return swatch;
}

CRect ColorTextRect(const CRect& cell, bool editing)
{
    CRect text = cell;
    // With left at 0 the text starts at 22, or 24 while editing; a narrow cell gives an empty
    // rectangle, not an inverted one.
    text.left = std::min(cell.right, cell.left + kSwatchSize + (editing ? 10 : 8));
    return text;
}

Color ColorOfText(const std::string& text)
{
    Color color;
    color.SetRGB(text);
    return color;
}

void StoreColorCellText(GridCell& cell, const std::string& text)
{
    cell.text = text;
    cell.color = ColorOfText(text);
}

bool ClickColorSwatch(GridCell& cell, const ColorChooser& choose)
{
    if (cell.readOnly || !choose)
        return false;
    if (const std::optional<Color> chosen = choose(ColorOfText(cell.text))) {
        StoreColorCellText(cell, chosen->GetRGBString());
        cell.modified = true;
    }
    return true;
}

bool ClickElementButton(GridCell& cell, const ElementChooser& choose)
{
    if (cell.readOnly || !choose)
        return false;
    if (const Halcyne::Element* element = choose()) {
        cell.text = element->GetName();
        cell.modified = true;
    }
    return true;
}

Halcyne::Point3d PointOfText(const std::string& text)
{
    Halcyne::Point3d point(0, 0, 0);
    std::istringstream in(text);
    in >> point;
    return point;
}

bool ClickPointButton(GridCell& cell, const PointChooser& choose)
{
    if (cell.readOnly || !choose)
        return false;
    if (const std::optional<std::string> result = choose(PointOfText(cell.text))) {
        cell.text = *result;
        cell.modified = true;
    }
    return true;
}

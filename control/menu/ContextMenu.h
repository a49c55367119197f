// Menu 215, the control's context menu: its layout and command map as one table (id, text,
// sub-menu, state handler, command handler), the states asked just before it opens, and the
// Qt popup built from the table.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CqvxVeskCtrl;
class QMenu;

namespace Halcyne {
class SelectionQueryScope;
}

// What a state handler sets: enabled, the check mark and, for Undo and Redo, the text.
struct MenuItemState {
    bool enabled = true;
    bool checked = false;
    std::string text; // empty keeps the table's text
};

using MenuStateHandler = MenuItemState (*)(CqvxVeskCtrl& control, int id);
using MenuCommandHandler = void (*)(CqvxVeskCtrl& control, int id);

enum class MenuRowKind { Item, Separator, SubMenu, EndSubMenu };

struct MenuRow {
    MenuRowKind kind;
    int id;
    const char* textKey; // into the English table
    MenuStateHandler state;
    MenuCommandHandler run;
};

// The rows of popup 0 of menu 215 in order; a sub-menu's rows lie between its SubMenu and
// EndSubMenu rows.
const std::vector<MenuRow>& ContextMenuRows();
// The row of a command id (tool ids 11000 to 11998 share one), or null.
const MenuRow* FindMenuRow(int id);
MenuItemState GetMenuItemState(CqvxVeskCtrl& control, int id);
// While one lives, the states asked share one walk of the document for the kinds of objects it
// holds, and one for whether anything is selected, instead of walks per item; the document must
// not change meanwhile.
class MenuStateBatch {
public:
    explicit MenuStateBatch(CqvxVeskCtrl& control);
    ~MenuStateBatch();
    MenuStateBatch(const MenuStateBatch&) = delete;
    MenuStateBatch& operator=(const MenuStateBatch&) = delete;

private:
    bool m_outer = false;
    std::unique_ptr<Halcyne::SelectionQueryScope> m_selection;
};
// Runs the command of an id; false when no row has it.
bool RunMenuCommand(CqvxVeskCtrl& control, int id);
// The popup with every item's state set; each sub-menu sets its states again as it opens.
std::unique_ptr<QMenu> BuildContextMenu(CqvxVeskCtrl& control);

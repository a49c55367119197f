// The control's context menu.
#include "control/core/VeskControl.h"

void CqvxVeskCtrl::ShowContextMenu(int x, int y)
{
    (void)x;
    (void)y;
}

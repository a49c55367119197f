// Where the context menu reaches members and windows that other parts of the control provide:
// each seam is named as the member it stands for and starts wired to it; a test may put a
// scripted one in its place and go back with ControlMenuMembers(). An empty seam does nothing
// (answers "not available"). Process-wide, one user-interface thread.
#pragma once

#include <cstdint>
#include <functional>

class CqvxVeskCtrl;

struct ControlMenuSeams {
    using Member = std::function<int32_t(CqvxVeskCtrl&)>;
    using Query = std::function<bool(CqvxVeskCtrl&)>;

    // The clipboard members.
    Member Cut;
    Member Copy;
    Member Paste;
    // A format the control can read is on the clipboard.
    Query CanPaste;
    // Hand-over to the professional viewer.
    Member LaunchInViewer;
    // The view member.
    Member FitToView;
    // The monitor and surface members.
    Member MonitorsRemove;
    Member SurfaceCreate;
    Member SurfacesRemove;
    // The label dialog, run modally over the control.
    Member ShowLabelDialog;
    // The display-style sheet, and whether any of its pages applies to the document.
    Member ShowDisplayStyleSheet;
    Query DisplayStyleSheetApplies;
    // The ultra-quality warning with string 237: 0 to stop, 1 to go on, 2 to go on and not
    // warn again. Without it the command goes on, as after Yes with the box not ticked.
    Member ShowUltraWarning;
    Member ShowOptionsSheet;
    Member ShowPropertiesDialog;
    Member AboutBox;
};

ControlMenuSeams& GetControlMenuSeams();
// The seams wired to the control's own members, as GetControlMenuSeams starts.
const ControlMenuSeams& ControlMenuMembers();

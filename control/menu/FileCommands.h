// The file commands of the context menu: Import (216) reads one or more files into the document
// through an open dialog titled "Paste From"; Save As (57604) writes the model or a picture of
// it through a save dialog. The filters stay in the registry's "description|pattern|" form; the
// dialogs show them as Qt name filters and the chosen one maps back by its index.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CqvxVeskCtrl;
class QWidget;

// The name Save As proposes: the last imported file without its folder (after the last "/" or
// "\") and, when its last dot is among its last four characters, without its extension.
std::string ProposedSaveName(const std::string& lastImportedFile);
// The type word of the filter at a 1-based index: the three characters after the "*." that
// starts its pattern, or the first two when the third is "|"; empty when there is no such
// filter or pattern.
std::string FilterSaveType(const std::string& filter, int index);
// The picture filters of the available image writers: GIF, JPEG, BMP, PNG in that order.
std::string ImageFilterText();
// One Qt name filter per description and pattern pair, in order.
std::vector<std::string> QtNameFilters(const std::string& filter);
// The 1-based index of the Qt name filter that a file dialog reports as chosen, compared as Qt
// shows filters (white space simplified); 0 when it is none of them.
int NameFilterIndex(const std::vector<std::string>& filters, const std::string& chosen);

// What Save As writes: the path, with the chosen filter's extension added to a name without
// one, and the type. A typed extension of a known type (a picture type or a type the registry
// writes) decides the type whatever filter was chosen; otherwise the filter's type holds.
struct SaveTarget {
    std::string path;
    std::string type;
};
SaveTarget ChooseSaveTarget(const std::string& typedPath, const std::string& filterType);

// What a file dialog is asked and what it answers (indexes 1-based, as the filters count).
struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string proposedName;
    std::string filter;
    int filterIndex = 1;
};
struct FileDialogAnswer {
    bool ok = false;
    std::vector<std::string> paths;
    int filterIndex = 1;
};
using FileDialogRunner = std::function<FileDialogAnswer(QWidget* parent, const FileDialogRequest& request)>;
// The dialogs the commands open; null goes back to Qt's file dialogs.
void SetFileDialogRunner(FileDialogRunner runner);

// The process-wide filter indexes chosen last, 1 at load.
int GetLastImportFilterIndex();
int GetLastSaveFilterIndex();

void RunImportDialog(CqvxVeskCtrl& control);
void RunSaveAsDialog(CqvxVeskCtrl& control);

// Import and Save As of the context menu.
#include "control/menu/FileCommands.h"

#include "control/core/ControlModule.h"
#include "control/core/EnglishTexts.h"
#include "control/core/VeskControl.h"
#include "control/dialogs/WindowBases.h"
#include "control/image/ImageWriter.h"
#include "control/transfer/SaveToFile.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <filesystem>

namespace {

// Runs the import and save dialogs and turns their answers into files to load or a path and type
// to write. Filters travel as one text of description and pattern fields, each ended by "|"; it is
// converted to Qt's form for display, and the chosen filter comes back as an index counted from 1.
// For saving, that index is looked up in the same text to get the type, which a known extension
// typed by the user overrides. The last filter indexes and the optional dialog runner are
// process-wide state, shared by all controls.
constexpr const char* kImportTitle = "Paste From";
constexpr const char* kAllFilesFilter = "All Files (*.*)|*.*|";
// Message-box buttons and answers of the replace question.
constexpr uint32_t kYesNoCancel = 0x3;
constexpr int32_t kReplaceCancel = 2;
// The dot and three characters: the longest ending that ProposedSaveName takes off.
constexpr std::size_t kExtensionWindow = 4;

// Returned by reference so that RunImportDialog can store the new choice; it starts at the first
// filter and lasts as long as the process.
int& LastImportFilterIndex()
{
    static int index = 1;
    return index;
}

int& LastSaveFilterIndex()
{
    static int index = 1;
    return index;
}

// Empty until SetFileDialogRunner fills it; while it is empty, RunDialog uses the Qt dialog.
FileDialogRunner& Runner()
{
    static FileDialogRunner runner;
    return runner;
}

// The filter's fields split at "|".
std::vector<std::string> FilterFields(const std::string& filter)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Only text closed by a bar becomes a field: "A|*.a|" gives "A" and "*.a", while "A|*.a" gives
    // just "A".
    for (std::size_t bar = filter.find('|'); bar != std::string::npos; bar = filter.find('|', start)) {
        fields.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    return fields;
}

FileDialogAnswer RunQtDialog(QWidget* parent, const FileDialogRequest& request)
{
    FileDialogAnswer answer;
    QFileDialog dialog(parent, QString::fromStdString(request.title));
    QStringList filters;
    for (const std::string& f : QtNameFilters(request.filter))
        filters << QString::fromStdString(f);
    dialog.setNameFilters(filters);
    // The index counts from 1 and the list from 0. An index outside the list is ignored and the
    // dialog keeps its own first choice.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The command asks about an existing file itself.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.selectFile(QString::fromStdString(request.proposedName));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Allows several files to be picked at once, which RunImportDialog then loads in turn.
        dialog.setFileMode(QFileDialog::ExistingFiles);
    }
    answer.ok = dialog.exec() == QDialog::Accepted;
    RepaintViewsAfterModal();
    std::vector<std::string> shown;
    for (const QString& f : filters)
        shown.push_back(f.toStdString());
    // Qt reports the selected filter as text, not as a position, so the index is found again by
    // comparing texts.
    answer.filterIndex = NameFilterIndex(shown, dialog.selectedNameFilter().toStdString());
    // A dialog that names none of the filters keeps the one it was opened with.
    if (answer.filterIndex < 1)
        answer.filterIndex = request.filterIndex;
    // Filled whatever the dialog's result, so callers must test ok before they use the paths.
    for (const QString& path : dialog.selectedFiles())
        answer.paths.push_back(path.toStdString());
    return answer;
}

FileDialogAnswer RunDialog(QWidget* parent, const FileDialogRequest& request)
{
    return Runner() ? Runner()(parent, request) : RunQtDialog(parent, request);
}

std::string FileNameOf(const std::string& path)
{
    // Both kinds of slash end a folder name; a path without either is returned whole.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LowerAscii(std::string text)
{
    // Changes only A to Z, so the result does not depend on the locale and the bytes of other
    // characters stay as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Qt's form of a filter text: runs of white space become one blank, none at the ends.
std::string Simplified(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// A type is known when either an image writer or a molecule exporter answers to it.
bool IsKnownSaveType(const std::string& type)
{
    return FindImageWriter(type) != nullptr || GetControlApp().GetMoleculeIO().FindExporter(type) != nullptr;
}

} // namespace

std::string ProposedSaveName(const std::string& lastImportedFile)
{
    const std::size_t slash = lastImportedFile.find_last_of("/\\");
    std::string name = slash == std::string::npos ? lastImportedFile : lastImportedFile.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // Strips short endings only: in "abc.pdb" the dot is at 3 and 3 + 4 reaches the length 7,
    // giving "abc"; "abc.mol2" has length 8 and stays whole.
    if (dot != std::string::npos && dot + kExtensionWindow >= name.size())
        name.erase(dot);
    return name;
}

std::string FilterSaveType(const std::string& filter, int index)
{
    if (index < 1)
        return {};
    // The pattern of filter k starts after the (2k - 1)-th "|".
    std::size_t at = 0;
    // For index 2 the loop passes three bars, so in "A|*.a|B|*.b|" it stops at "*.b".
    for (int bars = 0; bars < 2 * index - 1; ++bars) {
        at = filter.find('|', at);
        if (at == std::string::npos)
            return {};
        ++at;
    }
    // The position may equal the length when the last bar ends the text; compare allows that and
    // reports a mismatch, so the type is empty.
    if (filter.compare(at, 2, "*.") != 0)
        return {};
    // Only the first pattern of a list counts: "*.pdb;*.ent" gives "pdb". A two-letter type such
    // as "gz" is cut out as "gz|", and the bar is dropped below.
    std::string type = filter.substr(at + 2, 3);
    if (type.size() == 3 && type[2] == '|')
        type.resize(2);
    return type;
}

std::string ImageFilterText()
{
    struct Entry {
        const char* type;
        const char* filter;
    };
    // The order here sets the order in the dialog, and each entry ends in a bar so that the texts
    // can be joined directly.
    static constexpr Entry kEntries[] = {{"gif", "GIF File (*.gif)|*.gif|"},
                                         {"jpg", "JPEG File (*.jpg)|*.jpg|"},
                                         {"bmp", "Bitmap File (*.bmp)|*.bmp|"},
                                         {"png", "PNG File (*.png)|*.png|"}};
    std::string text;
    for (const Entry& e : kEntries) {
        if (FindImageWriter(e.type) != nullptr)
            text += e.filter;
    }
    return text;
}

std::vector<std::string> QtNameFilters(const std::string& filter)
{
    const std::vector<std::string> fields = FilterFields(filter);
    std::vector<std::string> filters;
    // Fields are taken in pairs of description and pattern; a last description without a pattern
    // is left out.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        // The registry's descriptions end in a blank after their own pattern list.
        std::string description = Simplified(fields[i]);
        // Qt reads the patterns from the last parentheses: give it the real ones.
        const std::size_t open = description.rfind(" (");
        // "GIF File (*.gif)" is cut to "GIF File" and gets its patterns back below. A list
        // "*.pdb;*.ent" becomes "(*.pdb *.ent)", since Qt separates patterns with blanks.
        if (open != std::string::npos && description.back() == ')')
            description.erase(open);
        std::string patterns = fields[i + 1];
        for (char& c : patterns)
            if (c == ';')
                c = ' ';
        filters.push_back(description + " (" + patterns + ")");
    }
    return filters;
}

int NameFilterIndex(const std::vector<std::string>& filters, const std::string& chosen)
{
    // Both sides are simplified so that a difference in white space does not prevent a match. The
    // first of equal filters wins, and 0 means none matched.
    const std::string wanted = Simplified(chosen);
    for (std::size_t i = 0; i < filters.size(); ++i)
        if (Simplified(filters[i]) == wanted)
            return static_cast<int>(i) + 1;
    return 0;
}

SaveTarget ChooseSaveTarget(const std::string& typedPath, const std::string& filterType)
{
    // The dot is sought in the file name alone, so "dir.x/out" counts as having no extension.
    const std::string name = FileNameOf(typedPath);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {typedPath + "." + filterType, filterType};
    const std::string extension = LowerAscii(name.substr(dot + 1));
    // A known extension wins over the filter: "x.PNG" with the gif filter is written as png under
    // the typed name. An unknown one, as in "a.v2", stays in the name and the filter's type is
    // used.
    if (!extension.empty() && IsKnownSaveType(extension))
        return {typedPath, extension};
    return {typedPath, filterType};
}

void SetFileDialogRunner(FileDialogRunner runner)
{
    // Passing an empty runner brings the Qt dialog back.
    Runner() = std::move(runner);
}

int GetLastImportFilterIndex()
{
    return LastImportFilterIndex();
}

int GetLastSaveFilterIndex()
{
    return LastSaveFilterIndex();
}

void RunImportDialog(CqvxVeskCtrl& control)
{
    Halcyne::MoleculeIO& io = GetControlApp().GetMoleculeIO();
    FileDialogRequest request;
    request.title = kImportTitle;
    // The parts are joined without a separator, so each must end in a bar or the pairs of all
    // later filters would shift.
    request.filter = io.GetMoleculeFilesFilter() + io.GetImportFilter() + kAllFilesFilter;
    request.filterIndex = LastImportFilterIndex();
    // Qt returns every chosen name, so the too-many-files message has no case here.
    const FileDialogAnswer answer = RunDialog(&control, request);
    // Stored before the ok test, so the filter is remembered even after a cancelled dialog.
    LastImportFilterIndex() = answer.filterIndex;
    if (!answer.ok)
        return;
    for (std::size_t i = 0; i < answer.paths.size(); ++i) {
        // Asked again for each file: in an empty document the first file is loaded, and once the
        // tree has children the next ones are appended.
        const int type = control.GetDoc().GetTreeRoot()->GetNumChildren() > 0 ? CqvxVeskCtrl::kImportAppend
                                                                               : CqvxVeskCtrl::kImportLoad;
        // The first file that fails ends the import, and the files after it are not tried.
        if (!control.ImportFile(answer.paths[i], type))
            return;
        // One view update after the last file serves the whole batch.
        if (i + 1 == answer.paths.size())
            control.UpdateView(CqvxVeskCtrl::kHintView);
    }
}

void RunSaveAsDialog(CqvxVeskCtrl& control)
{
    Halcyne::MoleculeIO& io = GetControlApp().GetMoleculeIO();
    FileDialogRequest request;
    request.save = true;
    request.proposedName = ProposedSaveName(control.GetLastImportedFile());
    request.filter = io.GetExportFilter() + ImageFilterText();
    // Goes round again only when the user declines to replace a file; the dialog then opens with
    // the filter chosen last.
    for (;;) {
        request.filterIndex = LastSaveFilterIndex();
        const FileDialogAnswer answer = RunDialog(&control, request);
        if (!answer.ok || answer.paths.empty())
            return;
        LastSaveFilterIndex() = answer.filterIndex;
        // The index must be looked up in the same text the dialog was built from, because the
        // image filters present depend on the writers found.
        const SaveTarget target =
            ChooseSaveTarget(answer.paths.front(), FilterSaveType(request.filter, answer.filterIndex));
        const std::string& path = target.path;
        std::error_code error;
        // This overload reports trouble through the error code instead of throwing; a check that
        // fails counts as no existing file.
        if (std::filesystem::exists(path, error)) {
            std::string question(EnglishText("files.replace"));
            const std::size_t at = question.find("%s");
            if (at != std::string::npos)
                question.replace(at, 2, path);
            const int32_t reply = control.ShowMessage(question, kYesNoCancel | MessageBoxFlags::kIconExclamation);
            if (reply == kReplaceCancel)
                return;
            // No returns to the dialog for another name, Cancel has already left, and any other
            // reply goes on to the save.
            if (reply == MessageBoxFlags::kIdNo)
                continue;
        }
        SaveToFile(control, path, target.type);
        return;
    }
}

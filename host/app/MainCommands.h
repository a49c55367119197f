// The main dialog's commands with their identifiers and menu texts in both languages, the
// toolbar's tooltips, the status texts, the file filters of the import and export dialogs and
// which commands each stage of the structure enables. Plain data: the dialog builds its widgets
// from it.
#pragma once

#include "host/engine/HostText.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Lodrix {

enum class MainCommand {
    ImportCartesian,
    ImportFractional,
    SaveAs,
    Exit,
    CartesianToFractional,
    FractionalToCartesian,
    PileUp,
    SymmetryOperations,
    CentreToOrigin,
    PointGroup,
    SpaceGroupInformation,
    Help,
    About,
    SwitchLanguage,
};

enum class MenuPopup { File, Convert, Tools, Help };

struct MainCommandInfo {
    MainCommand command;
    int chineseId;        // the identifier in the Chinese menu; the toolbar sends it too
    int englishId;        // the identifier in the English menu
    std::string_view englishText;
    std::string_view chineseText;
    MenuPopup popup;
    bool separatorBefore;  // within its popup
};

// In menu order.
std::span<const MainCommandInfo> MainCommands();
const MainCommandInfo& CommandInfo(MainCommand command);

std::string_view PopupTitle(MenuPopup popup, Language language);
std::string_view MenuText(MainCommand command, Language language);

// The toolbar, in order; nullopt is a separator.
std::span<const std::optional<MainCommand>> ToolbarLayout();

// The tooltip resource of a toolbar command ("Chinese:English"); empty for the others.
std::string_view TooltipResource(MainCommand command);
// The text after the resource's first line end (the whole text without one), then the part
// before the first ':' in Chinese or after it in English.
std::string TooltipText(std::string_view resource, Language language);

// Status pane 0: 0 "select an input file", 1 "ready", 2 "finished"; nullopt for other indices.
std::optional<std::string_view> StatusText(int index, Language language);
inline constexpr std::string_view kBusyStatus = "正在处理请稍等...";
inline constexpr std::string_view kBusyStatusEnglish = "Processing, please wait...";

inline constexpr std::string_view kCellGroupChinese = "晶胞参数";
inline constexpr std::string_view kCellGroupEnglish = "Cell Parameters";

// What is loaded, and from where: the stages that decide which commands are enabled.
enum class Stage { NoStructure, Cartesian, Fractional };

// Save As after a fractional import needs a space group, which only a CIF brings.
bool IsCommandEnabled(MainCommand command, Stage stage, bool fractionalFromCif);

struct FileFilterRow {
    std::string description;
    std::string patterns;  // "*.pdb; *.ent"
};
using FileFilter = std::vector<FileFilterRow>;

FileFilter ExportFilter();
FileFilter CartesianImportFilter(Language language);
FileFilter FractionalImportFilter(Language language);
// A lone "Gaussian Job Files (*.gjf)" row.
FileFilter GaussianOnlyFilter();

// Extensions (lower case) that Import Cartesian Coordinates hands to the viewer control.
bool IsControlImportExtension(std::string_view extension);

// The messages of a refused extension: it is followed directly by the text.
HostMessage InvalidCartesianFormatMessage(std::string_view extension);
HostMessage InvalidFractionalFormatMessage(std::string_view extension);
// A menu entry as a sentence names it: "Import F&ractional Coordinates..." is "Import Fractional
// Coordinates", "导入分数坐标(&R)..." is "导入分数坐标".
std::string PlainMenuText(std::string_view text);
// A CIF named on the command line, which opens only Gaussian input and CAR files: the way to read
// it, "File > Import Fractional Coordinates" in the language's menu words.
HostMessage CifOnCommandLineMessage(std::string_view path);
// A cell box that holds no number.
HostMessage NotANumberMessage();

}  // namespace Lodrix

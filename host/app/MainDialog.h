// The host's main window: the one structure being worked on (working file in a private temporary
// folder, its kind, its cell), the menus, toolbar and status bar in Chinese or English, a hidden
// viewer control, and one member function per command.
//
// Working files: "~lodrix.tmp" (the structure as Gaussian input) and its ".xyz" twin (the same
// atoms as XYZ for a Cartesian structure) live with every temporary name of the conversions in one
// private folder (mode 0700) that is removed with the window. An import or conversion is built
// beside the working files first and replaces them only when complete, so a failure keeps the
// previous structure and never touches a target the user chose.
#pragma once

#include "host/app/HostPrompts.h"
#include "host/app/MainCommands.h"
#include "host/engine/CoordinateEngine.h"
#include "host/engine/HostText.h"
#include "host/engine/UnitCell.h"

#include <QMainWindow>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTemporaryDir;
class QToolBar;

namespace Lodrix {

class ControlLibrary;
class ViewerControl;

// The online help document.
inline constexpr std::string_view kHelpAddress = "https://lodrix.example.org/help/";

class MainDialog : public QMainWindow {
public:
    // Null prompts: the Qt dialogs. The library must outlive the window.
    explicit MainDialog(ControlLibrary& library, std::unique_ptr<HostPrompts> prompts = nullptr,
                        QWidget* parent = nullptr);
    ~MainDialog() override;

    // False when the private folder or the viewer control could not be made; the program then ends.
    bool IsReady() const;

    // The program's command line (program path first, then the arguments). False when the
    // program is to end at once ("/?" after an unquoted program path opens the help).
    bool RunCommandLine(const std::string& commandLine);

    // The commands, one per menu entry and toolbar button.
    void OnImportCartesian();
    void OnImportFractional();
    void OnSaveAs();
    void OnExit();
    void OnHelp();
    void SwitchLanguage();
    void OnCartesianToFractional();
    void OnFractionalToCartesian();
    void OnCentreToOrigin();
    // Commands carried out by the host's other dialogs; each is the one place that opens its
    // dialog with what this window holds (see the accessors below).
    void OnPileUp();
    void OnSymmetryOperations();
    void OnPointGroup();
    void OnSpaceGroupInformation();
    void OnAbout();

    // Status pane 0 in the current language; other indices change nothing.
    void SetStatusText(int index);
    void SetBusyStatus();

    Language CurrentLanguage() const { return m_language; }
    Stage CurrentStage() const { return m_stage; }
    CoordinateKind CoordKind() const { return m_coordKind; }
    const std::string& InputPath() const { return m_inputPath; }
    const std::string& OutputPath() const { return m_outputPath; }
    const std::string& SpaceGroupName() const { return m_spaceGroupName; }
    std::string WorkFolder() const;
    std::string WorkFileName() const;
    std::string TwinFileName() const;
    HostPrompts& Prompts() { return *m_prompts; }
    // The structure state that the symmetry and pile-up commands keep between runs.
    std::string& SymmetryText() { return m_symmetryText; }
    std::array<double, 12>& Operation() { return m_operation; }  // rotation row by row, translation
    bool& KeepInCell() { return m_keepInCell; }
    CellCounts& PileCounts() { return m_pileCounts; }

    // The six cell boxes as numbers; a box without a finite number is refused with a message and
    // gets the focus.
    std::optional<UnitCell> CellFromEdits();
    // The six boxes as "%.<decimals>f".
    void SetCellEdits(const UnitCell& cell, int decimals);
    void ShowMessage(const HostMessage& message);

    // The Gaussian input at `source` converted by the control into `target` in the format of the
    // type word; nothing to do for exactly "gjf". False (with a message) when the control gives no
    // output; the target is then as it was.
    bool ConvertWithViewer(const std::string& source, const std::string& target, const std::string& type);
    // The body of Save As: the current structure (a fractional one expanded by its space group)
    // to the target in the format of the type word. False with a message on failure; the target
    // is then as it was.
    bool SaveAsThroughViewer(const std::string& target, const std::string& type);
    // A new empty file "~ex<unique>.tmp" in the private folder.
    std::string MakeTempName();
    // The save dialog, then the check that the chosen target can be written (a message when
    // not); sets the output path. Nullopt when cancelled or refused.
    std::optional<ChosenFile> ChooseTarget(const FileFilter& filter, const std::string& proposedName,
                                           const std::string& defaultExtension = {});
    // A Gaussian-input result to the target: as it is, or, with `convert` and a type other than
    // exactly "gjf", converted by the control. False with a message; the target is then as it was.
    bool WriteResult(const std::string& text, const std::string& target, const std::string& type, bool convert);

    // The widgets, for the dialogs and the tests.
    QAction* Action(MainCommand command) const;
    QMenu* Menu(MenuPopup popup) const;
    QToolBar* ToolBar() const { return m_toolBar; }
    QGroupBox* CellGroup() const { return m_cellGroup; }
    QLineEdit* CellEdit(int index) const { return m_cellEdits[static_cast<std::size_t>(index)]; }
    QLabel* StatusPane() const { return m_statusPane; }

private:
    enum class ImportKind { Cartesian, Fractional };
    struct ImportedStructure;

    void BuildMenus();
    void BuildToolBar();
    void BuildCentre();
    void BuildStatusBar();
    void ApplyLanguage();
    void UpdateCaption();
    void SetStage(Stage stage, bool fractionalFromCif);

    void Import(ImportKind kind);
    bool ImportFile(ImportKind kind, const std::string& path, const std::string& extension);
    struct EngineRun;
    void RunConversion(const EngineRun& run);
    // The engine's result for the job (the working file and the cell boxes are filled in here)
    // written to m_outputPath; the busy and finished status texts.
    void RunEngineToOutput(EngineJob job, const std::string& type, bool convertThroughControl);
    // The engine's result text for the job, or nullopt after the message that says why not.
    std::optional<std::string> EngineResult(EngineJob job);
    std::optional<ImportedStructure> ReadCartesianFile(const std::string& path, const std::string& extension,
                                                       const std::string& text);
    std::optional<ImportedStructure> ReadFractionalFile(const std::string& path, const std::string& extension,
                                                        const std::string& text);
    bool CommitWorkFiles(const ImportedStructure& structure);
    // The fractional structure expanded by its space group (Cartesian Gaussian input), or nullopt
    // after the message that says why not.
    std::optional<std::string> ExpandedStructure();
    bool SaveExpanded(const std::string& expanded, const std::string& target, const std::string& type);
    void OpenCarFile(const std::string& path, const std::string& text);
    bool ExportThroughControl(const std::string& xyzPath, const std::string& target, const std::string& type);
    std::string ReadWorkFile();
    int ChooseStructure(int count, const std::vector<std::string>& names = {});

    ControlLibrary& m_library;
    std::unique_ptr<HostPrompts> m_prompts;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ViewerControl> m_viewer;

    Language m_language = Language::Chinese;
    Stage m_stage = Stage::NoStructure;
    bool m_fractionalFromCif = false;
    CoordinateKind m_coordKind = CoordinateKind::Cartesian;
    std::string m_inputPath;
    std::string m_outputPath;
    std::string m_spaceGroupName;
    std::vector<std::string> m_cifOperations;
    std::string m_fileTitle;
    CellCounts m_pileCounts{1, 1, 1};
    std::string m_symmetryText;
    std::array<double, 12> m_operation = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    bool m_keepInCell = false;
    int m_controlMessages = 0;  // messages the control has shown, so that a failure is told once

    std::map<MainCommand, QAction*> m_actions;
    std::map<MenuPopup, QMenu*> m_menus;
    QToolBar* m_toolBar = nullptr;
    QGroupBox* m_cellGroup = nullptr;
    std::array<QLineEdit*, 6> m_cellEdits{};
    QLabel* m_statusPane = nullptr;
    int m_statusIndex = 0;  // the status text shown, kept across a language switch
};

}  // namespace Lodrix

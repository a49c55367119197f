// The main window's widgets, language, stages, status and command line (see MainDialog.h). The
// import and export roads are in MainDialogTransfer.cpp.
#include "host/app/MainDialog.h"

#include "host/app/CommandLine.h"
#include "host/app/HostPrompts.h"
#include "host/app/LanguageSetting.h"
#include "host/app/QtHostPrompts.h"
#include "host/app/ViewerControl.h"
#include "host/engine/CarArchiveCell.h"
#include "host/engine/GaussianText.h"
#include "host/engine/HostCarFile.h"
#include "host/engine/NumberText.h"
#include "host/engine/TextFile.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace Lodrix {

namespace {

// Builds the main window and keeps its menus, toolbar, cell boxes, caption and status in step with
// the language and the loaded structure. The constructor creates empty widgets, and ApplyLanguage
// then fills in their texts, as it does again after each language switch. Menu entries and toolbar
// buttons share one QAction per command, so SetStage enables or disables both at once. A command
// line either opens the help or leads to a file, which goes to the general import or, for the
// host's own CAR form, to OpenCarFile. That path writes a work file in a temporary folder before
// it updates the window.
QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The same order as the values in CellFromEdits and SetCellEdits: box i holds the value named by
// label i.
constexpr std::array<std::string_view, 6> kCellLabels = {"a", "b", "c", "α", "β", "γ"};

// Every command in the toolbar layout has a case here; a new button needs one too, or it gets the
// default's value.
QStyle::StandardPixmap ToolIcon(MainCommand command)
{
    switch (command) {
    case MainCommand::ImportCartesian: return QStyle::SP_DialogOpenButton;
    case MainCommand::ImportFractional: return QStyle::SP_DirOpenIcon;
    case MainCommand::Exit: return QStyle::SP_DialogCloseButton;
    case MainCommand::CartesianToFractional: return QStyle::SP_ArrowRight;
    case MainCommand::FractionalToCartesian: return QStyle::SP_ArrowLeft;
    case MainCommand::PileUp: return QStyle::SP_FileDialogDetailedView;
    case MainCommand::SymmetryOperations: return QStyle::SP_BrowserReload;
    case MainCommand::CentreToOrigin: return QStyle::SP_ArrowDown;
    case MainCommand::PointGroup: return QStyle::SP_FileDialogContentsView;
    case MainCommand::Help: return QStyle::SP_DialogHelpButton;
    case MainCommand::About: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_CustomBase;
    }
}

HostMessage CarKindMessage()
{
    return {"Error: The .car file's format is wrong; the kind of its coordinates cannot be recognised!",
            ".car文件格式错误，无法识别坐标类型！"};
}

}  // namespace

MainDialog::MainDialog(ControlLibrary& library, std::unique_ptr<HostPrompts> prompts, QWidget* parent)
    : QMainWindow(parent), m_library(library), m_prompts(std::move(prompts))
{
    // Tests can pass their own prompts; without any, the window makes the Qt dialogs with itself
    // as parent.
    if (!m_prompts)
        m_prompts = std::make_unique<QtHostPrompts>(this);
    // Qt replaces the X characters to make a unique folder, so the fixed work file names inside it
    // do not collide between running copies. By default the folder is removed together with this
    // object.
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lodrix-XXXXXX"));
    // The callback reaches the user through m_prompts, which is why the prompts are set up first.
    // It also counts the control's messages.
    m_viewer = m_library.CreateControl(this, {[this](const std::string& text) {
        ++m_controlMessages;
        m_prompts->ShowMessage(text);
    }});

    // The order matters: the toolbar looks up actions that BuildMenus creates, SetStage walks
    // those actions, and ApplyLanguage and SetCellEdits need the widgets of all four build steps.
    BuildMenus();
    BuildToolBar();
    BuildCentre();
    BuildStatusBar();
    SetStage(Stage::NoStructure, false);
    m_language = LoadLanguageSetting();
    ApplyLanguage();
    SetCellEdits(UnitCell{}, 1);
}

MainDialog::~MainDialog() = default;

// The constructor does not report a failed folder or control itself, so this is where a caller
// learns of either.
bool MainDialog::IsReady() const
{
    return m_folder->isValid() && m_viewer != nullptr;
}

void MainDialog::BuildMenus()
{
    for (const MenuPopup popup : {MenuPopup::File, MenuPopup::Convert, MenuPopup::Tools, MenuPopup::Help})
        m_menus[popup] = menuBar()->addMenu(QString());
    // Every row of the command table needs a handler here, because the lookup below uses at(),
    // which throws for a missing one.
    const std::map<MainCommand, void (MainDialog::*)()> handlers = {
        {MainCommand::ImportCartesian, &MainDialog::OnImportCartesian},
        {MainCommand::ImportFractional, &MainDialog::OnImportFractional},
        {MainCommand::SaveAs, &MainDialog::OnSaveAs},
        {MainCommand::Exit, &MainDialog::OnExit},
        {MainCommand::CartesianToFractional, &MainDialog::OnCartesianToFractional},
        {MainCommand::FractionalToCartesian, &MainDialog::OnFractionalToCartesian},
        {MainCommand::PileUp, &MainDialog::OnPileUp},
        {MainCommand::SymmetryOperations, &MainDialog::OnSymmetryOperations},
        {MainCommand::CentreToOrigin, &MainDialog::OnCentreToOrigin},
        {MainCommand::PointGroup, &MainDialog::OnPointGroup},
        {MainCommand::SpaceGroupInformation, &MainDialog::OnSpaceGroupInformation},
        {MainCommand::Help, &MainDialog::OnHelp},
        {MainCommand::About, &MainDialog::OnAbout},
        {MainCommand::SwitchLanguage, &MainDialog::SwitchLanguage},
    };
    for (const MainCommandInfo& info : MainCommands()) {
        QMenu* menu = m_menus[info.popup];
        if (info.separatorBefore)
            menu->addSeparator();
        auto* action = menu->addAction(QString());
        // The action carries the Chinese identifier whichever language is shown, so switching the
        // language does not change it.
        action->setData(info.chineseId);
        const auto handler = handlers.at(info.command);
        // The handler is copied into the lambda because the local map is gone when the signal
        // arrives. With this as context, Qt drops the connection when the window is destroyed.
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        m_actions[info.command] = action;
    }
}

void MainDialog::BuildToolBar()
{
    m_toolBar = addToolBar(QString());
    m_toolBar->setMovable(true);
    m_toolBar->setIconSize(QSize(48, 48));
    for (const std::optional<MainCommand>& item : ToolbarLayout()) {
        if (!item) {
            m_toolBar->addSeparator();
            continue;
        }
        // Reuses the menu's action, so text, tooltip and enabled state need setting once for both
        // places.
        QAction* action = m_actions.at(*item);
        action->setIcon(style()->standardIcon(ToolIcon(*item)));
        m_toolBar->addAction(action);
    }
}

void MainDialog::BuildCentre()
{
    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    m_cellGroup = new QGroupBox(centre);
    auto* grid = new QGridLayout(m_cellGroup);
    for (std::size_t i = 0; i < m_cellEdits.size(); ++i) {
        const int column = static_cast<int>(i);
        grid->addWidget(new QLabel(Text(kCellLabels[i]), m_cellGroup), 0, column);
        m_cellEdits[i] = new QLineEdit(m_cellGroup);
        grid->addWidget(m_cellEdits[i], 1, column);
    }
    layout->addWidget(m_cellGroup);
    layout->addStretch();
    setCentralWidget(centre);
}

void MainDialog::BuildStatusBar()
{
    m_statusPane = new QLabel(this);
    // The stretch factor gives this label the free width of the bar.
    statusBar()->addWidget(m_statusPane, 1);
    statusBar()->addPermanentWidget(new QLabel(this));
}

// Can be repeated at any time, since it replaces texts and creates nothing. An action whose
// tooltip is set empty falls back to its own text in Qt.
void MainDialog::ApplyLanguage()
{
    for (const auto& [popup, menu] : m_menus)
        menu->setTitle(Text(PopupTitle(popup, m_language)));
    for (const MainCommandInfo& info : MainCommands()) {
        QAction* action = m_actions.at(info.command);
        action->setText(Text(MenuText(info.command, m_language)));
        action->setToolTip(Text(TooltipText(TooltipResource(info.command), m_language)));
    }
    m_cellGroup->setTitle(Text(m_language == Language::English ? kCellGroupEnglish : kCellGroupChinese));
    UpdateCaption();
    // The status says what it said, in the new language: "select an input file" only while none
    // is loaded.
    SetStatusText(m_statusIndex);
}

void MainDialog::SwitchLanguage()
{
    m_language = m_language == Language::English ? Language::Chinese : Language::English;
    // Stored at once, so the next LoadLanguageSetting call reads the new choice.
    StoreLanguageSetting(m_language);
    ApplyLanguage();
}

void MainDialog::UpdateCaption()
{
    const std::string title(kProgramTitle);
    // With a file title "a.car" the caption is "a.car - " followed by the program title; without
    // one it is the program title alone.
    setWindowTitle(Text(m_fileTitle.empty() ? title : m_fileTitle + " - " + title));
}

void MainDialog::SetStage(Stage stage, bool fractionalFromCif)
{
    m_stage = stage;
    m_fractionalFromCif = fractionalFromCif;
    for (const auto& [command, action] : m_actions)
        action->setEnabled(IsCommandEnabled(command, stage, fractionalFromCif));
}

void MainDialog::SetStatusText(int index)
{
    // An index without a text changes neither the pane nor m_statusIndex, so the remembered index
    // always belongs to a text that was shown.
    if (const std::optional<std::string_view> text = StatusText(index, m_language)) {
        m_statusPane->setText(Text(*text));
        m_statusIndex = index;
    }
}

// Leaves m_statusIndex alone, so the busy text is temporary: the next SetStatusText replaces it,
// including the one made by a language switch.
void MainDialog::SetBusyStatus()
{
    m_statusPane->setText(Text(m_language == Language::English ? kBusyStatusEnglish : kBusyStatus));
    // Paints immediately, because work that follows on this thread would keep the event loop from
    // doing it.
    m_statusPane->repaint();
}

std::string MainDialog::WorkFolder() const
{
    return m_folder->path().toStdString();
}

std::string MainDialog::WorkFileName() const
{
    return m_folder->filePath(QStringLiteral("~lodrix.tmp")).toStdString();
}

std::string MainDialog::TwinFileName() const
{
    // The twin is the work file's name with ".xyz" added, "~lodrix.tmp.xyz", in the same folder.
    return WorkFileName() + ".xyz";
}

QAction* MainDialog::Action(MainCommand command) const
{
    return m_actions.at(command);
}

QMenu* MainDialog::Menu(MenuPopup popup) const
{
    return m_menus.at(popup);
}

// Stops at the first box that does not parse, tells the user and selects that box's text for
// retyping. The caller gets nullopt and must give up its step, as no partial cell is returned.
std::optional<UnitCell> MainDialog::CellFromEdits()
{
    std::array<double, 6> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!ParseFiniteNumber(m_cellEdits[i]->text().toStdString(), values[i])) {
            ShowMessage(NotANumberMessage());
            m_cellEdits[i]->setFocus();
            m_cellEdits[i]->selectAll();
            return std::nullopt;
        }
    }
    return UnitCell{values[0], values[1], values[2], values[3], values[4], values[5]};
}

void MainDialog::SetCellEdits(const UnitCell& cell, int decimals)
{
    const std::array<double, 6> values = {cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma};
    for (std::size_t i = 0; i < values.size(); ++i)
        m_cellEdits[i]->setText(Text(FormatFixed(values[i], decimals)));
}

void MainDialog::ShowMessage(const HostMessage& message)
{
    m_prompts->ShowMessage(message.In(m_language));
}

void MainDialog::OnExit()
{
    close();
}

void MainDialog::OnHelp()
{
    m_prompts->OpenAddress(std::string(kHelpAddress));
}

// False comes back only for "/?", after the help address has been opened. A missing, unreadable or
// refused file still returns true.
bool MainDialog::RunCommandLine(const std::string& commandLine)
{
    const CommandLineTokens line = SplitCommandLine(commandLine);
    // The match is exact. In unquoted text "/?" has to come last, because an earlier piece would
    // keep its trailing space.
    if (line.tokens.size() > 1 && line.tokens[1] == "/?") {
        OnHelp();
        return false;
    }
    if (line.count < 2)
        return true;
    const std::string path = CommandLinePath(line);
    std::string text;
    HostMessage refusal;
    if (!ReadTextFile(path, text, &refusal)) {
        // An empty refusal means the read gave no particular reason, so the general message with
        // the path is shown.
        ShowMessage(refusal.english.empty() ? OpenFailedMessage(path) : refusal);
        return true;
    }
    // Takes the last four characters, dot included: "A.GJF" gives ".gjf", while "x.mol2" gives
    // "mol2". A shorter path is compared whole.
    const std::string extension = AsciiLowerCase(path.size() >= 4 ? path.substr(path.size() - 4) : path);
    // Two kinds of file share the ending ".car", so the content decides, and this test must come
    // before the plain ".car" one.
    if (extension == ".car" && IsCarArchive(text)) {
        // A CAR file as modelling programs write it goes through the control as an import does.
        ImportFile(ImportKind::Cartesian, path, "car");
    } else if (extension == ".car") {
        m_inputPath = path;
        OpenCarFile(path, text);
    } else if (extension == ".gjf") {
        ImportFile(ImportKind::Cartesian, path, "gjf");
    } else if (extension == ".cif") {
        ShowMessage(CifOnCommandLineMessage(path));
    } else {
        ShowMessage(InvalidCartesianFormatMessage(extension));
    }
    return true;
}

// A ".car" file of the host's own: '#' or '%' first, then the six cell values.
void MainDialog::OpenCarFile(const std::string& path, const std::string& text)
{
    // The cell is read and the work file written before the stage, boxes or title change, so a
    // refusal at either step leaves those as they were.
    const std::optional<HostCarCell> cell = ReadHostCarCell(text);
    if (!cell) {
        ShowMessage(CarKindMessage());
        return;
    }
    const std::array<double, 6>& values = cell->values;
    if (HostMessage failure; !WriteTextFile(WorkFileName(), text, &failure)) {
        ShowMessage(failure);
        return;
    }
    // A twin left from an earlier structure must go, because a new one is written only for
    // Cartesian coordinates that convert. The result is ignored, as there may be no twin to
    // remove.
    std::remove(TwinFileName().c_str());
    m_coordKind = cell->cartesian ? CoordinateKind::Cartesian : CoordinateKind::Fractional;
    SetCellEdits({values[0], values[1], values[2], values[3], values[4], values[5]}, 6);
    // The false says that the structure did not come from a CIF, so Save As stays disabled for
    // fractional coordinates.
    SetStage(m_coordKind == CoordinateKind::Cartesian ? Stage::Cartesian : Stage::Fractional, false);
    // A text that GjfTextToXyz cannot convert leaves no twin, and the file still counts as opened.
    if (m_coordKind == CoordinateKind::Cartesian)
        if (const TextResult twin = GjfTextToXyz(text); twin.ok())
            WriteTextFile(TwinFileName(), twin.text);
    // The caption shows the file name without its folder.
    m_fileTitle = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    UpdateCaption();
    SetStatusText(1);
}

}  // namespace Lodrix

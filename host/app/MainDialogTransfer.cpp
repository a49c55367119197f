// The main window's roads in and out: the two imports (the host reads Gaussian input and CIF
// itself and hands every other format to the viewer control), Save As, and conversions through
// the control. Every road builds its result in the private folder and replaces the working files
// or the user's target only when the result is complete.
#include "host/app/HostPrompts.h"
#include "host/app/MainDialog.h"
#include "host/app/ViewerControl.h"
#include "host/engine/CarArchiveCell.h"
#include "host/engine/CifReader.h"
#include "host/engine/GaussianText.h"
#include "host/engine/NumberText.h"
#include "host/engine/SpaceGroupExpansion.h"
#include "host/engine/TextFile.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>

namespace Lodrix {

namespace {

// Whether an XYZ text's first structure has at least one atom, by its count line.
bool HasAtoms(std::string_view xyz)
{
    std::size_t used = 0;
    return ParseLeadingInteger(xyz, &used) > 0 && used > 0;
}

// The XYZ form of a Gaussian input that has at least one atom row.
std::optional<std::string> GaussianAtomsAsXyz(std::string_view gjf)
{
    TextResult xyz = GjfTextToXyz(gjf);
    if (!xyz.ok() || !HasAtoms(xyz.text))
        return std::nullopt;
    return std::move(xyz.text);
}

void RemoveFile(const std::string& path)
{
    std::remove(path.c_str());
}

}  // namespace

struct MainDialog::ImportedStructure {
    std::string workText;               // the new working file
    std::optional<std::string> twin;    // its XYZ twin; none for a fractional structure
    std::string spaceGroupName;
    std::vector<std::string> cifOperations;
};

void MainDialog::OnImportCartesian()
{
    Import(ImportKind::Cartesian);
}

void MainDialog::OnImportFractional()
{
    Import(ImportKind::Fractional);
}

void MainDialog::Import(ImportKind kind)
{
    const FileFilter filter =
        kind == ImportKind::Cartesian ? CartesianImportFilter(m_language) : FractionalImportFilter(m_language);
    const std::optional<ChosenFile> chosen = m_prompts->ChooseFileToOpen(filter);
    if (!chosen)
        return;
    m_inputPath = chosen->path;
    ImportFile(kind, chosen->path, AsciiLowerCase(chosen->extension));
}

bool MainDialog::ImportFile(ImportKind kind, const std::string& path, const std::string& extension)
{
    std::string text;
    HostMessage refusal;
    if (!ReadTextFile(path, text, &refusal)) {
        ShowMessage(refusal.english.empty() ? OpenFailedMessage(path) : refusal);
        return false;
    }
    const std::optional<ImportedStructure> structure = kind == ImportKind::Cartesian
                                                           ? ReadCartesianFile(path, extension, text)
                                                           : ReadFractionalFile(path, extension, text);
    if (!structure)
        return false;
    std::optional<UnitCell> cell = CellFromEdits();
    if (!cell)
        return false;
    // A Cartesian import reads the cell from the chosen file's title, a fractional one from the
    // working file's.
    ReadCellFromTitleText(kind == ImportKind::Cartesian ? std::string_view(text) : structure->workText, *cell);
    // A periodic CAR file's cell is its PBC line (the control's XYZ text has none).
    if (kind == ImportKind::Cartesian && extension == "car")
        if (const std::optional<UnitCell> car = ReadCarArchiveCell(text))
            *cell = *car;
    if (!CommitWorkFiles(*structure))
        return false;

    m_inputPath = path;
    SetCellEdits(*cell, 6);
    m_spaceGroupName = structure->spaceGroupName;
    m_cifOperations = structure->cifOperations;
    if (kind == ImportKind::Cartesian) {
        m_coordKind = CoordinateKind::Cartesian;
        SetStage(Stage::Cartesian, false);
    } else {
        m_coordKind = CoordinateKind::Fractional;
        SetStage(Stage::Fractional, extension == "cif");
    }
    SetStatusText(1);
    m_fileTitle = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    UpdateCaption();
    return true;
}

std::optional<MainDialog::ImportedStructure> MainDialog::ReadCartesianFile(const std::string& path,
                                                                          const std::string& extension,
                                                                          const std::string& text)
{
    ImportedStructure structure;
    if (extension == "gjf") {
        structure.twin = GaussianAtomsAsXyz(text);
        if (!structure.twin) {
            ShowMessage(NoStructureFoundMessage(path));
            return std::nullopt;
        }
        structure.workText = text;
        return structure;
    }
    if (!IsControlImportExtension(extension)) {
        ShowMessage(InvalidCartesianFormatMessage(extension));
        return std::nullopt;
    }
    // The control writes the twin to a name of its own, so a failure leaves the current one.
    const std::string twinPath = MakeTempName() + ".xyz";
    const int messagesBefore = m_controlMessages;
    std::string twin;
    const bool written = m_viewer->LoadNewFile(path) && m_viewer->SaveToFile(twinPath, "xyz") &&
                         ReadTextFile(twinPath, twin);
    const bool read = written && HasAtoms(twin);
    RemoveFile(twinPath);
    RemoveFile(twinPath.substr(0, twinPath.size() - 4));
    TextResult gjf;
    if (read)
        gjf = XyzTextToGjf(twin, [this](int count) { return ChooseStructure(count); });
    if (!read || !gjf.ok()) {
        // The control has said why it could not read the file: one message is enough.
        if (m_controlMessages == messagesBefore)
            ShowMessage(written ? NoStructureFoundMessage(path) : OpenFailedMessage(path));
        return std::nullopt;
    }
    structure.workText = std::move(gjf.text);
    structure.twin = std::move(twin);
    return structure;
}

std::optional<MainDialog::ImportedStructure> MainDialog::ReadFractionalFile(const std::string& path,
                                                                           const std::string& extension,
                                                                           const std::string& text)
{
    ImportedStructure structure;
    if (extension == "gjf") {
        if (!GaussianAtomsAsXyz(text)) {
            ShowMessage(NoStructureFoundMessage(path));
            return std::nullopt;
        }
        structure.workText = text;
        return structure;
    }
    if (extension != "cif") {
        ShowMessage(InvalidFractionalFormatMessage(extension));
        return std::nullopt;
    }
    const std::vector<std::string> blockNames = CifBlockNames(text);
    CifReading cif = ReadCifText(text, [this, &blockNames](int count) { return ChooseStructure(count, blockNames); });
    if (!cif.output.ok()) {
        ShowMessage(*cif.output.error);
        return std::nullopt;
    }
    structure.workText = std::move(cif.output.text);
    structure.spaceGroupName = std::move(cif.spaceGroupName);
    structure.cifOperations = std::move(cif.operations);
    return structure;
}

bool MainDialog::CommitWorkFiles(const ImportedStructure& structure)
{
    HostMessage failure;
    const bool written = WriteTextFile(WorkFileName(), structure.workText, &failure) &&
                         (!structure.twin || WriteTextFile(TwinFileName(), *structure.twin, &failure));
    if (!written) {
        ShowMessage(failure);
        return false;
    }
    if (!structure.twin)
        RemoveFile(TwinFileName());  // a fractional structure has none; an old one would be stale
    return true;
}

int MainDialog::ChooseStructure(int count, const std::vector<std::string>& names)
{
    return m_prompts->ChooseStructure(count, m_language, names);
}

std::string MainDialog::ReadWorkFile()
{
    std::string text;
    ReadTextFile(WorkFileName(), text);
    return text;
}

std::string MainDialog::MakeTempName()
{
    QTemporaryFile file(m_folder->filePath(QStringLiteral("~exXXXXXX.tmp")));
    file.setAutoRemove(false);
    if (!file.open())
        return m_folder->filePath(QStringLiteral("~ex.tmp")).toStdString();
    return file.fileName().toStdString();
}

std::optional<ChosenFile> MainDialog::ChooseTarget(const FileFilter& filter, const std::string& proposedName,
                                                   const std::string& defaultExtension)
{
    std::optional<ChosenFile> chosen = m_prompts->ChooseFileToSave(filter, proposedName, defaultExtension);
    if (!chosen)
        return std::nullopt;
    m_outputPath = chosen->path;
    if (const std::optional<HostMessage> refusal = WriteTargetRefusal(m_outputPath)) {
        ShowMessage(*refusal);
        return std::nullopt;
    }
    return chosen;
}

void MainDialog::OnSaveAs()
{
    // A fractional structure is expanded before the name is asked for, so that one that cannot be
    // (no space group, a loop that is no group) is refused first.
    std::optional<std::string> expanded;
    if (m_coordKind == CoordinateKind::Fractional) {
        expanded = ExpandedStructure();
        if (!expanded)
            return;
    }
    const std::optional<ChosenFile> chosen = ChooseTarget(ExportFilter(), DerivedResultName(m_inputPath, ""));
    if (!chosen)
        return;
    if (expanded ? SaveExpanded(*expanded, chosen->path, chosen->extension)
                 : SaveAsThroughViewer(chosen->path, chosen->extension))
        SetStatusText(2);
}

std::optional<std::string> MainDialog::ExpandedStructure()
{
    const std::optional<UnitCell> cell = CellFromEdits();
    if (!cell)
        return std::nullopt;
    const std::string work = ReadWorkFile();
    SetBusyStatus();
    TextResult expanded = ExpandBySpaceGroup({work, m_spaceGroupName, m_cifOperations, *cell, m_inputPath});
    SetStatusText(m_statusIndex);
    if (!expanded.ok()) {
        ShowMessage(*expanded.error);
        return std::nullopt;
    }
    return std::move(expanded.text);
}

bool MainDialog::SaveExpanded(const std::string& expanded, const std::string& target, const std::string& type)
{
    if (type == "gjf") {
        HostMessage failure;
        if (WriteTextFile(target, expanded, &failure))
            return true;
        ShowMessage(failure);
        return false;
    }
    const std::string xyzPath = WorkFileName() + "_out.xyz";
    const TextResult xyz = GjfTextToXyz(expanded);
    HostMessage failure = WriteFailedMessage(target);
    const bool staged = xyz.ok() && WriteTextFile(xyzPath, xyz.text, &failure);
    const bool done = staged && ExportThroughControl(xyzPath, target, type);
    RemoveFile(xyzPath);
    if (!staged)
        ShowMessage(failure);
    return done;
}

bool MainDialog::SaveAsThroughViewer(const std::string& target, const std::string& type)
{
    if (m_coordKind == CoordinateKind::Fractional) {
        const std::optional<std::string> expanded = ExpandedStructure();
        return expanded && SaveExpanded(*expanded, target, type);
    }
    if (type == "gjf") {
        std::string twin;
        TextResult gjf;
        if (ReadTextFile(TwinFileName(), twin))
            gjf = XyzTextToGjf(twin, [this](int count) { return ChooseStructure(count); });
        HostMessage failure = WriteFailedMessage(target);
        if (twin.empty() || !gjf.ok() || !WriteTextFile(target, gjf.text, &failure)) {
            ShowMessage(failure);
            return false;
        }
        return true;
    }
    return ExportThroughControl(TwinFileName(), target, type);
}

bool MainDialog::ConvertWithViewer(const std::string& source, const std::string& target, const std::string& type)
{
    if (type == "gjf")
        return true;
    const std::string copy = MakeTempName();
    const std::string xyzPath = copy + ".xyz";
    std::string gjf;
    HostMessage failure = WriteFailedMessage(target);
    bool done = ReadTextFile(source, gjf) && WriteTextFile(copy, gjf, &failure);
    if (done && GjfToXyz(copy, xyzPath)) {
        failure = WriteFailedMessage(target);
        done = false;
    }
    if (done)
        done = ExportThroughControl(xyzPath, target, type);
    else
        ShowMessage(failure);
    RemoveFile(copy);
    RemoveFile(xyzPath);
    return done;
}

// The control loads the XYZ file and writes the type's format to a name in the private folder;
// only complete output replaces the target.
bool MainDialog::ExportThroughControl(const std::string& xyzPath, const std::string& target, const std::string& type)
{
    QTemporaryFile staging(m_folder->filePath(QStringLiteral("~outXXXXXX")));
    std::string output;
    if (staging.open()) {
        const std::string stagingPath = staging.fileName().toStdString();
        staging.close();
        RemoveFile(stagingPath);  // no file at all unless the control writes one
        if (m_viewer->LoadNewFile(xyzPath) && m_viewer->SaveToFile(stagingPath, type))
            ReadTextFile(stagingPath, output);
    }
    HostMessage failure = WriteFailedMessage(target);
    if (output.empty() || !WriteTextFile(target, output, &failure)) {
        ShowMessage(failure);
        return false;
    }
    return true;
}

}  // namespace Lodrix

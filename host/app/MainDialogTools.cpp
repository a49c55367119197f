// The commands carried out in the host's other dialogs: Pile up and Symmetry Operations (their
// dialog, then the engine writes the result), Point group, Space group information and About. Each
// opens its dialog with what the main window holds and keeps what the dialog hands back.
#include "host/app/MainDialog.h"

#include "host/app/QtHostPrompts.h"
#include "host/dialogs/AboutDialog.h"
#include "host/dialogs/PileUpDialog.h"
#include "host/dialogs/PointGroupDialog.h"
#include "host/dialogs/SpaceGroupInfoDialog.h"
#include "host/dialogs/SymmetryMatricesDialog.h"

namespace Lodrix {

namespace {

constexpr std::size_t kTranslationStart = 9;  // in the kept operation, after the 3 x 3 rotation

}  // namespace

void MainDialog::OnPileUp()
{
    PileUpDialog dialog(this, m_language, m_pileCounts);
    dialog.exec();
    if (dialog.Cancelled())
        return;
    m_pileCounts = dialog.Counts();

    // The pile-up is built before the name is asked for: one past the engine's limit is refused
    // with its count first.
    EngineJob job;
    job.kind = m_coordKind;
    job.counts = m_pileCounts;
    job.keepInCell = false;
    const std::optional<std::string> result = EngineResult(job);
    if (!result)
        return;
    SetStatusText(m_statusIndex);
    const bool cartesian = m_coordKind == CoordinateKind::Cartesian;
    const std::optional<ChosenFile> chosen =
        ChooseTarget(cartesian ? ExportFilter() : GaussianOnlyFilter(), DerivedResultName(m_inputPath, "-pil"));
    if (!chosen)
        return;
    // A pile-up applies no operations, and the next symmetry dialog starts from an empty list.
    m_symmetryText.clear();
    if (WriteResult(*result, m_outputPath, chosen->extension, cartesian))
        SetStatusText(2);
}

void MainDialog::OnSymmetryOperations()
{
    const Vec3 kept{m_operation[kTranslationStart], m_operation[kTranslationStart + 1],
                    m_operation[kTranslationStart + 2]};
    SymmetryMatricesDialog dialog(this, m_language, {m_symmetryText, kept, m_coordKind});
    dialog.exec();
    if (dialog.Cancelled())
        return;
    m_symmetryText = dialog.OperationsText();
    for (int i = 0; i < 3; ++i)
        m_operation[kTranslationStart + static_cast<std::size_t>(i)] = dialog.Translation()[i];
    m_keepInCell = dialog.KeepInCell();

    const bool cartesian = m_coordKind == CoordinateKind::Cartesian;
    const std::optional<ChosenFile> chosen =
        ChooseTarget(cartesian ? ExportFilter() : GaussianOnlyFilter(), DerivedResultName(m_inputPath, "-sym"));
    if (!chosen)
        return;
    EngineJob job;
    job.operationsText = m_symmetryText;
    job.kind = m_coordKind;
    job.counts = {1, 1, 1};
    job.keepInCell = m_keepInCell;
    RunEngineToOutput(job, chosen->extension, cartesian);
}

void MainDialog::OnPointGroup()
{
    // A box without a number is refused here rather than read as 0 into the adjusted file.
    const std::optional<UnitCell> cell = CellFromEdits();
    if (!cell)
        return;
    PointGroupDialogInput input;
    input.inputPath = m_inputPath;
    input.workFilePath = WorkFileName();
    input.cell = {cell->a, cell->b, cell->c, cell->alpha, cell->beta, cell->gamma};
    input.exportFilter = QtFilterText(ExportFilter());
    // The main window shows its own message when the control gives no output.
    input.convert = [this](const std::string& source, const std::string& target,
                           const std::string& type) -> std::optional<HostMessage> {
        ConvertWithViewer(source, target, type);
        return std::nullopt;
    };
    // The save dialog through the window's prompts, so that the adjusted file is chosen as every
    // other result is.
    input.chooseSavePath = [this](QWidget*, const std::string& proposed, const QString&) {
        const std::optional<ChosenFile> chosen = m_prompts->ChooseFileToSave(ExportFilter(), proposed);
        return chosen ? chosen->path : std::string();
    };
    PointGroupDialog dialog(this, m_language, std::move(input));
    dialog.exec();
}

void MainDialog::OnSpaceGroupInformation()
{
    SpaceGroupInfoDialog(this, m_language, SpaceGroupDialogMode::Information).exec();
}

void MainDialog::OnAbout()
{
    AboutDialog(this, m_language).exec();
}

}  // namespace Lodrix

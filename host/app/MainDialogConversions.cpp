// The commands that write the current structure converted into a new file: Cartesian ->
// Fractional and Fractional -> Cartesian through the coordinate engine, and the centre moved to the
// origin. The working file, its kind and the cell boxes stay as they are; the result is built in
// the private folder and replaces the chosen file only when complete.
#include "host/app/MainDialog.h"

#include "host/engine/CentreToOrigin.h"
#include "host/engine/TextFile.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

namespace Lodrix {

struct MainDialog::EngineRun {
    CoordinateKind kind;
    std::string suffix;          // of the proposed name
    FileFilter filter;
    std::string defaultExtension;
    bool convertThroughControl;  // a type other than "gjf" is written by the control
};

void MainDialog::OnCartesianToFractional()
{
    RunConversion({CoordinateKind::Cartesian, "-fra", GaussianOnlyFilter(), "gjf", false});
}

void MainDialog::OnFractionalToCartesian()
{
    RunConversion({CoordinateKind::Fractional, "-car", ExportFilter(), "", true});
}

void MainDialog::RunConversion(const EngineRun& run)
{
    const std::optional<ChosenFile> chosen =
        ChooseTarget(run.filter, DerivedResultName(m_inputPath, run.suffix), run.defaultExtension);
    if (!chosen)
        return;
    m_symmetryText.clear();
    EngineJob job;
    job.kind = run.kind;
    RunEngineToOutput(job, chosen->extension, run.convertThroughControl);
}

void MainDialog::RunEngineToOutput(EngineJob job, const std::string& type, bool convertThroughControl)
{
    if (const std::optional<std::string> result = EngineResult(job))
        if (WriteResult(*result, m_outputPath, type, convertThroughControl))
            SetStatusText(2);
}

std::optional<std::string> MainDialog::EngineResult(EngineJob job)
{
    const std::optional<UnitCell> cell = CellFromEdits();
    if (!cell)
        return std::nullopt;
    std::string work;
    ReadTextFile(WorkFileName(), work);
    const std::string jobText = MakeJobText(work);
    job.jobText = jobText;
    job.cell = *cell;
    job.sourceName = m_inputPath;
    SetBusyStatus();
    TextResult result = RunCoordinateEngine(job);
    if (!result.ok()) {
        ShowMessage(*result.error);
        SetStatusText(1);
        return std::nullopt;
    }
    return std::move(result.text);
}

void MainDialog::OnCentreToOrigin()
{
    CentringJob job;
    std::string work;
    ReadTextFile(WorkFileName(), work);
    job.workFile = work;
    job.kind = m_coordKind;
    for (std::size_t i = 0; i < job.cellTexts.size(); ++i)
        job.cellTexts[i] = CellEdit(static_cast<int>(i))->text().toStdString();
    const TextResult result = CentreStructure(job);
    if (!result.ok()) {
        ShowMessage(*result.error);
        return;
    }
    const bool cartesian = m_coordKind == CoordinateKind::Cartesian;
    const std::optional<ChosenFile> chosen =
        ChooseTarget(cartesian ? ExportFilter() : GaussianOnlyFilter(), DerivedResultName(m_inputPath, "-center"));
    if (!chosen)
        return;
    if (WriteResult(result.text, m_outputPath, chosen->extension, cartesian))
        SetStatusText(2);
}

bool MainDialog::WriteResult(const std::string& text, const std::string& target, const std::string& type, bool convert)
{
    if (!convert || type == "gjf") {
        HostMessage failure;
        if (WriteTextFile(target, text, &failure))
            return true;
        ShowMessage(failure);
        return false;
    }
    const std::string source = MakeTempName();
    HostMessage failure;
    const bool written = WriteTextFile(source, text, &failure);
    if (!written)
        ShowMessage(failure);
    const bool done = written && ConvertWithViewer(source, target, type);
    std::remove(source.c_str());
    return done;
}

}  // namespace Lodrix

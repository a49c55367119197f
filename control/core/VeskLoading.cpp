// Loading files into the control: the import core over the import command, the read-error
// message, appending imports, and LoadNewFile with its retry through the container's folder.
#include "control/core/VeskControl.h"

#include "commands/ChainDisplayStyles.h"
#include "commands/AtomCellDisplayStyles.h"
#include "commands/CmdImport.h"
#include "control/core/CommandSeams.h"
#include "control/core/ControlModule.h"
#include "control/core/PropertyExchange.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"

#include <array>
#include <filesystem>
#include <exception>
#include <vector>

namespace {

constexpr const char* kCouldNotRead = "Could not read file: ";
constexpr const char* kNoFileName = "No file name was given.";
constexpr const char* kCouldNotReadSeveral = "Could not read these files:";

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

// The chain display style that a protein default style names: the default styles' enumeration
// and the chain styles number the same drawings differently. A value outside the enumeration
// goes on as it is.
long ChainStyleOfProteinDefault(int32_t proteinDefault)
{
    // CAlphaWire, CAlphaStick, RibbonLine, RibbonFlat, RibbonTube, Tube, Schematic.
    constexpr std::array<long, 8> kChainStyles = {0, 7, 4, 1, 2, 3, 5, 6};
    if (proteinDefault < 0 || proteinDefault >= static_cast<int32_t>(kChainStyles.size()))
        return proteinDefault;
    return kChainStyles[static_cast<std::size_t>(proteinDefault)];
}

} // namespace

bool CqvxVeskCtrl::ImportFile(const std::string& path, int importType)
{
    m_lastReadError.clear();
    if (IsBlank(path)) {
        // No message here: the caller that was given the blank name tells the user.
        m_lastReadError = kNoFileName;
        return false;
    }
    const bool fit = importType == kImportLoad ? true : m_fitToViewAfterPaste;
    try {
        CmdImport command(GetControlApp().GetMoleculeIO(), path.c_str(),
                          importType == kImportLoad ? CmdImport::LoadMolecule : CmdImport::PasteFrom, fit);
        if (Execute(command, 0, 1) != 0) {
            m_lastImportedFile = path;
            return true;
        }
        m_lastReadError = command.GetErrorMessage();
    } catch (const std::exception& e) {
        m_lastReadError = e.what();
    } catch (...) {
    }
    // Every failed import tells the user once, unless a caller reports for a group of tries.
    if (!m_deferReadErrors)
        ReportReadError(path);
    return false;
}

std::string CqvxVeskCtrl::LastReadErrorReason() const
{
    // The import command reads through its own copy of the registry, so its reason is the
    // registry's message of this read.
    return m_lastReadError.empty() ? GetControlApp().GetMoleculeIO().GetErrorMessage() : m_lastReadError;
}

void CqvxVeskCtrl::ReportReadError(const std::string& path)
{
    if (m_inDesignPaint)
        return;
    ShowMessage(kCouldNotRead + path + "\n" + LastReadErrorReason());
}

int32_t CqvxVeskCtrl::ImportFromFile(const std::string& path)
{
    const Halcyne::TreeRoot* root = GetDoc().GetTreeRoot();
    const int type = root != nullptr && root->GetNumChildren() > 0 ? kImportAppend : kImportLoad;
    if (!ImportFile(path, type)) {
        if (IsBlank(path) && !m_deferReadErrors)
            ReportReadError(path);
        return 1;
    }
    UpdateView(kHintView);
    return 0;
}

int32_t CqvxVeskCtrl::SelectAll()
{
    std::unique_ptr<Halcyne::Command> command = MakeSelectAllCommand();
    return Execute(*command, 0, 1) != 0 ? 0 : 1;
}

int32_t CqvxVeskCtrl::Delete()
{
    std::unique_ptr<Halcyne::Command> command = MakeDeleteCommand();
    return Execute(*command, 0, 1) != 0 ? 0 : 1;
}

int32_t CqvxVeskCtrl::LoadNewFile(const std::string& path)
{
    SelectAll();
    Delete();

    // Whatever the file carries, the control's properties are the same afterwards.
    const std::vector<Variant> noted = NoteLoadKeptProperties(*this);
    const bool lockInput = m_lockInput;
    m_lockInput = false;
    // One message at most: a first attempt that fails may still succeed in the container's
    // folder, and a failure is reported once with the name as given.
    m_deferReadErrors = true;

    int32_t result = ImportFromFile(path);
    if (result != 0) {
        const std::optional<std::string> folder = GetSite().ContainerFolder();
        if (folder.has_value()) {
            const std::string firstReason = m_lastReadError;
            // Joined with this system's separator: a backslash is an ordinary character in a
            // file name here.
            result = ImportFromFile(*folder + "/" + path);
            if (result != 0) {
                // A file that is there but could not be read is told by its own reason, not by
                // the retry's missing file.
                std::error_code error;
                if (!IsBlank(path) && std::filesystem::is_regular_file(path, error))
                    m_lastReadError = firstReason;
                ReportReadError(path);
            }
        } else {
            ReportReadError(path);
        }
    }

    m_deferReadErrors = false;
    m_lockInput = lockInput;
    RestoreLoadKeptProperties(*this, noted);
    return result;
}

bool CqvxVeskCtrl::OnDropFiles(const std::vector<std::string>& paths)
{
    const bool defer = m_deferReadErrors;
    m_deferReadErrors = true;
    bool any = false;
    // A drop that reads nothing must not look like nothing happened: the files that could not
    // be read are told once, after the others are in.
    std::vector<std::pair<std::string, std::string>> unread;
    for (const std::string& path : paths) {
        if (ImportFromFile(path) == 0)
            any = true;
        else
            unread.emplace_back(path, IsBlank(path) ? kNoFileName : LastReadErrorReason());
    }
    m_deferReadErrors = defer;
    if (unread.size() == 1) {
        ShowMessage(kCouldNotRead + unread[0].first + "\n" + unread[0].second);
    } else if (!unread.empty()) {
        std::string text = kCouldNotReadSeveral;
        for (const auto& [path, reason] : unread)
            text += "\n\n" + path + "\n" + reason;
        ShowMessage(text);
    }
    return any;
}

void CqvxVeskCtrl::ApplyDefaultStyles()
{
    if (m_atomDefaultStyle != kNoDefaultStyle) {
        CmdDisplayStyleAtom command;
        command.SetInitialValues(GetDoc().GetTreeRoot());
        command.SetStyle(m_atomDefaultStyle);
        Execute(command, 0, 1);
    }
    if (m_proteinDefaultStyle != kNoDefaultStyle) {
        CmdDisplayStyleAminoAcidChain command;
        command.SetInitialValues(GetDoc().GetTreeRoot());
        command.SetStyle(ChainStyleOfProteinDefault(m_proteinDefaultStyle));
        Execute(command, 0, 1);
    }
    if (m_dnaDefaultStyle != kNoDefaultStyle) {
        CmdDisplayStyleNucleicAcidChain command;
        command.SetInitialValues(GetDoc().GetTreeRoot());
        command.SetStyle(m_dnaDefaultStyle);
        Execute(command, 0, 1);
    }
}

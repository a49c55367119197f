// Saving pictures and structure files.
#include "control/transfer/SaveToFile.h"

#include "control/core/ControlModule.h"
#include "control/core/VeskControl.h"
#include "control/image/ImageWriter.h"
#include "datamodel/object/ChemDoc.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/SaveFile.h"
#include "renderer/OffscreenPicture.h"

#include <unistd.h>

#include <cerrno>

namespace {

// A picture larger than this share of the free memory asks first.
constexpr double kMemoryShare = 0.3;

// Changes only A to Z, independent of the locale. SaveStructure uses the result just to look up
// the exporter; the export command gets the type as the caller spelled it.
std::string LowerAsciiType(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The free physical memory in bytes; 0 when the system does not tell.
double AvailableMemory()
{
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf answers -1 for a value it cannot give. The resulting 0 makes
    // PictureNeedsMemoryQuestion true for a picture of one pixel or more, so unknown memory leads
    // to the question.
    return pages > 0 && pageSize > 0 ? static_cast<double>(pages) * static_cast<double>(pageSize) : 0.0;
}

const char* CauseText(int cause)
{
    switch (cause) {
    case CFileException::badPath:
    case CFileException::fileNotFound: // a folder of the path is missing
        return kBadPathText;
    case CFileException::accessDenied:
        return kAccessDeniedText;
    case CFileException::diskFull:
        return kDiskFullText;
    default:
        return kUnknownFileErrorText;
    }
}

// The cause's text, then the save's own reason on a line of its own when it says more.
std::string CauseAndReason(int cause, const std::string& reason)
{
    std::string text = CauseText(cause);
    // The disk-full text is complete by itself, so the reason is dropped even when there is one.
    if (reason.empty() || cause == CFileException::diskFull)
        return text;
    text += "\r\n";
    // Turns a reason such as "the file is read-only" into a sentence, "The file is read-only.", by
    // raising an ASCII first letter and adding the full stop. reason[0] exists because the empty
    // case has returned.
    text += static_cast<char>(reason[0] >= 'a' && reason[0] <= 'z' ? reason[0] - 'a' + 'A' : reason[0]);
    return text + reason.substr(1) + ".";
}

std::string OpenErrorText(int cause, const std::string& reason)
{
    // The opening text ends in a line break, so the cause starts on the second line and a reason,
    // if added, on the third.
    return std::string(kOpenForWritingError) + CauseAndReason(cause, reason);
}

// A target that a save may not replace (a device, a FIFO, a folder, a read-only file, links in
// a circle): told before any work, as the open would refuse it.
bool RefuseUnwritableTarget(CqvxVeskCtrl& control, const std::string& fileName)
{
    const CSaveFile::Refusal refusal = CSaveFile::CheckTarget(fileName);
    // An empty reason means that the target is accepted; cause is read only when there is a
    // reason.
    if (refusal.reason.empty())
        return false;
    control.ShowMessage(OpenErrorText(refusal.cause, refusal.reason));
    return true;
}

// The message of a picture writer's failure, as the structure saves word theirs.
std::string PictureFailureText(const std::string& fileName)
{
    // The failure record is kept outside this function. SavePicture resets it just before writing,
    // so the stage found here belongs to that write.
    const ImageWriteFailure& failure = GetImageWriteFailure();
    switch (failure.stage) {
    case ImageWriteFailure::Stage::Opening: return OpenErrorText(failure.cause, failure.reason);
    case ImageWriteFailure::Stage::Writing:
        return CannotCreateFileText(fileName, CauseAndReason(failure.cause, failure.reason));
    case ImageWriteFailure::Stage::Encoding: return CannotCreateFileText(fileName, kPictureNotEncodedText);
    case ImageWriteFailure::Stage::None: break;
    }
    return CannotCreateFileText(fileName, kUnknownFileErrorText);
}

// Runs the cheap refusals first, then the size choice, the side limit and the memory question, and
// only then renders and writes. Each early exit returns 1 with the target untouched.
int32_t SavePicture(CqvxVeskCtrl& control, const ImageWriterEntry& writer, const std::string& fileName)
{
    if (RefuseUnwritableTarget(control, fileName))
        return 1;
    int32_t width = 0;
    int32_t height = 0;
    control.GetClientSize(width, height);
    // The client size is the proposal, and the site may replace it through the references. A false
    // answer, such as Cancel in the dialog, ends the save without a message.
    if (!control.GetSite().ChooseImageSize(width, height, &control) || width <= 0 || height <= 0)
        return 1;
    if (width > OffscreenPicture::kMaxSide || height > OffscreenPicture::kMaxSide) {
        control.ShowMessage(kPictureTooLargeText);
        return 1;
    }
    const int64_t pixels = int64_t{width} * int64_t{height};
    // The question appears only when the estimate is above the limit; an answer other than Yes
    // gives up the save.
    if (PictureNeedsMemoryQuestion(pixels, AvailableMemory()) &&
        control.ShowMessage(kMuchMemoryQuestion, MessageBoxFlags::kYesNo | MessageBoxFlags::kIconQuestion) !=
            MessageBoxFlags::kIdYes)
        return 1;
    std::unique_ptr<OffscreenPicture> picture;
    if (!control.RenderToBitmap(control.GetDoc(), picture, width, height, writer.bitsPerPixel) || picture == nullptr) {
        control.ShowMessage(CannotCreateFileText(fileName, kPictureNotDrawnText));
        return 1;
    }
    ResetImageWriteFailure();
    // The writer reports success with a nonzero value, the reverse of this function's 0.
    if (writer.write(*picture, fileName) != 0)
        return 0;
    control.ShowMessage(PictureFailureText(fileName));
    return 1;
}

int32_t SaveStructure(CqvxVeskCtrl& control, const std::string& fileName, const std::string& fileType)
{
    // ExportCommand copies this registry into its own member. The export's error text is therefore
    // read from command.GetMoleculeIO() further down, not from io.
    Halcyne::MoleculeIO& io = GetControlApp().GetMoleculeIO();
    // Asked before the target is touched, so a refused type leaves it as it was.
    // Asked of the export list, as the export itself chooses: formats that only write (scenes,
    // SMILES) are not in the import list.
    if (fileType.empty() || io.FindExporter(LowerAsciiType(fileType)) == nullptr) {
        const std::string reason = fileType.empty() ? "Indeterminate file type." : "Cannot write that type of file.";
        control.ShowMessage(CannotCreateFileText(fileName, reason));
        return 1;
    }
    if (RefuseUnwritableTarget(control, fileName))
        return 1;
    CSaveFile file;
    CFileException openError;
    const unsigned mode = CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite |
                          (io.IsBinaryFile(fileType) ? CFile::typeBinary : CFile::typeText);
    if (!file.Open(fileName, mode, &openError)) {
        control.ShowMessage(OpenErrorText(openError.m_cause, file.GetFailureReason()));
        return 1;
    }
    try {
        // bNoFlushOnDelete keeps the archive's destructor from flushing, so buffered data reaches
        // the file through the explicit Close below.
        CArchive archive(&file, CArchive::store | CArchive::bNoFlushOnDelete, 4096);
        ExportCommand command(&archive, fileType, io);
        // Execute answers 0 on failure. The archive is given up before the file it writes into,
        // and the registry's reason is preferred to the command's own.
        if (control.Execute(command, 0, 1) == 0) {
            archive.Abort();
            file.Abort();
            std::string reason = command.GetMoleculeIO().GetErrorMessage();
            if (reason.empty())
                reason = command.GetErrorMessage();
            control.ShowMessage(CannotCreateFileText(fileName, reason));
            return 1;
        }
        // The archive closes first because it still hands buffered bytes to the file. Both calls
        // stay inside the try, as a write failure such as a full disk may first show here.
        archive.Close();
        file.Close();
    } catch (const CFileException& e) {
        // The archive was destroyed when the exception left the try block, so only the file
        // remains to be aborted.
        file.Abort();
        control.ShowMessage(CannotCreateFileText(fileName, CauseAndReason(e.m_cause, file.GetFailureReason())));
        return 1;
    }
    // Clears the modified mark only for types the registry counts as graphic formats; a save in
    // another type leaves the mark as it was.
    if (io.IsFileGraphicFormat(fileType))
        control.SetModifiedFlag(false);
    return 0;
}

} // namespace

bool PictureNeedsMemoryQuestion(int64_t pixels, double availableBytes)
{
    // The comparison is strict: with 1000 bytes free, 300 pixels do not ask and 301 do.
    return static_cast<double>(pixels) > kMemoryShare * availableBytes;
}

std::string CannotCreateFileText(const std::string& fileName, const std::string& reason)
{
    return "Could not create the file " + fileName + ".\n" + reason;
}

int32_t SaveToFile(CqvxVeskCtrl& control, const std::string& fileName, const std::string& fileType)
{
    if (const ImageWriterEntry* writer = FindImageWriter(fileType))
        return SavePicture(control, *writer, fileName);
    return SaveStructure(control, fileName, fileType);
}

ExportCommand::ExportCommand(CArchive* archive, const std::string& fileType, const Halcyne::MoleculeIO& io)
    : m_archive(archive), m_fileType(fileType), m_io(io)
{
}

// The archive belongs to the caller and may be gone when a copy runs, so the copy gets a null
// pointer and its Do returns false.
ExportCommand::ExportCommand(const ExportCommand& other)
    : Command(other), m_archive(nullptr), m_fileType(other.m_fileType), m_io(other.m_io)
{
}

std::unique_ptr<Halcyne::Command> ExportCommand::Copy() const
{
    return std::make_unique<ExportCommand>(*this);
}

bool ExportCommand::Do(Halcyne::ChemDoc* doc)
{
    if (m_archive == nullptr || doc == nullptr)
        return false;
    // The export's reason is stored in this object's m_io and then also as the command's error
    // message, which gives SaveStructure two places to read it from.
    const bool ok = m_io.ExportMol(*doc, *m_archive, m_fileType);
    if (!ok)
        SetErrorMessage(m_io.GetErrorMessage());
    return ok;
}

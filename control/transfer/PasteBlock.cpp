// Reading one clipboard block into the document.
#include "control/transfer/PasteBlock.h"

#include "commands/ClipboardCommands.h"
#include "commands/CmdImport.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "formats/ClipboardMOL.h"
#include "formats/MoleculeIO.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <exception>

namespace {

constexpr unsigned kArchiveBuffer = 4096;
constexpr const char* kSketchType = "skc";

// Whether the block of an imported format reads as at least one object. The readers may take
// a block that holds nothing readable as read; the import command would then record a paste
// that brought nothing.
bool ReadsSomething(const Halcyne::MoleculeIO& io, CFile& file, ClipboardFormat format)
{
    const uint64_t start = file.GetPosition();
    Halcyne::ChemDoc scratch;
    bool read = false;
    {
        CArchive ar(&file, CArchive::load, kArchiveBuffer);
        if (format == ClipboardFormat::MolText) {
            read = Halcyne::ClipboardMOL().Import(ar, scratch.GetTreeRoot());
        } else {
            Halcyne::MoleculeIO reader(io);
            read = reader.ImportMol(scratch, ar, kSketchType);
        }
        ar.Abort();
    }
    file.Seek(static_cast<int64_t>(start), CFile::begin);
    return read && scratch.GetTreeRoot()->GetNumChildren() > 0;
}

bool RunBlockCommand(const PasteCommandRunner& run, const Halcyne::MoleculeIO& io, CArchive& ar,
                     ClipboardFormat format)
{
    switch (format) {
    case ClipboardFormat::ViewerData: {
        CmdPaste paste(&ar);
        return run(paste);
    }
    case ClipboardFormat::MolText: {
        CmdImport import(io, Halcyne::ClipboardMOL(), &ar, CmdImport::PasteFrom, true);
        return run(import);
    }
    case ClipboardFormat::Sketch: {
        CmdImport import(io, &ar, kSketchType, CmdImport::PasteFrom, true);
        return run(import);
    }
    case ClipboardFormat::None: break;
    }
    return false;
}

} // namespace

const char* ClipboardFormatName(ClipboardFormat format)
{
    switch (format) {
    case ClipboardFormat::ViewerData: return "Molecular Viewer Data";
    case ClipboardFormat::MolText: return "MDLCT";
    case ClipboardFormat::Sketch: return "MDLSK";
    case ClipboardFormat::None: break;
    }
    return "";
}

std::string ClipboardFormatMime(ClipboardFormat format)
{
    return std::string("application/x-qt-windows-mime;value=\"") + ClipboardFormatName(format) + "\"";
}

bool PasteBlock(const PasteCommandRunner& run, const Halcyne::MoleculeIO& io, CFile& file, ClipboardFormat format)
{
    if (format == ClipboardFormat::None)
        return false;
    // A damaged block may raise from the archive or a reader; the commands read everything
    // before they change the document, so a raise leaves it as it was.
    try {
        if (format != ClipboardFormat::ViewerData && !ReadsSomething(io, file, format))
            return false;
        CArchive ar(&file, CArchive::load, kArchiveBuffer);
        const bool done = RunBlockCommand(run, io, ar, format);
        ar.Abort();
        return done;
    } catch (const std::exception&) {
        return false;
    }
}

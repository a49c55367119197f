// CmdImport.
#include "commands/CmdImport.h"

#include "commands/AtomCellDisplayStyles.h"
#include "commands/ChainDisplayStyles.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/DataModelHooks.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/molecule/SubUnit.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/dynamics/Animation.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/ImportZLV.h"
#include "formats/Importer.h"
#include "formats/StdioSocketFile.h"
#include "formats/URLHandler.h"
#include "formats/URLParser.h"
#include "platform/Archive.h"
#include "platform/StdioFile.h"

#include <vector>

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Importer;
using Halcyne::MoleculeIO;

namespace {

// Longest exception text taken as the command's message.
constexpr std::size_t kMaxMessage = 1024;
// Data of this type is a script: no default styles, no fitting.
const char* const kScriptType = "tsq";

// Works byte by byte on A to Z, whatever the locale: "PDB" becomes "pdb", and bytes outside that
// range stay as they are.
std::string LowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

constexpr const char* kNoStructureInData = "No structure was found in the data.";

// Whether a read built anything to show: an atom, or an object other than the empty groupings
// (molecules, chains, residues) a reader makes before it finds out the text holds nothing.
bool HoldsStructure(const Halcyne::TreeRoot& root)
{
    // An explicit stack instead of recursion, so a deeply nested tree cannot exhaust the call
    // stack. The visiting order does not affect the answer.
    std::vector<const Halcyne::Object*> pending;
    for (int i = 0; i < root.GetNumChildren(); ++i)
        pending.push_back(root.GetChild(i));
    while (!pending.empty()) {
        const Halcyne::Object* node = pending.back();
        pending.pop_back();
        if (node == nullptr)
            continue;
        if (node->IsA(Halcyne::Atom::classType))
            return true;
        // Groupings prove nothing by themselves, so the search goes on into their children. A
        // molecule holding a chain with one empty residue gives false; add an atom to that residue
        // and it gives true.
        if (!node->IsA(Halcyne::Molecule::classType) && !node->IsA(Halcyne::Chain::classType) &&
            !node->IsA(Halcyne::SubUnit::classType))
            return true;
        for (int i = 0; i < node->GetNumChildren(); ++i)
            pending.push_back(node->GetChild(i));
    }
    return false;
}

bool IsEndOfFile(const CArchiveException& e)
{
    return e.m_cause == CArchiveException::endOfFile;
}

bool IsEndOfFile(const CFileException& e)
{
    return e.m_cause == CFileException::endOfFile;
}

// Runs a read; the end of the data part-way counts as a failed read, every other exception
// passes on.
template <typename Read>
bool GuardEndOfFile(Read read)
{
    // The two exception types each need their own handler. An end of file falls out of its handler
    // to the final return false; a bare throw passes the same exception on unchanged.
    try {
        return read();
    } catch (const CArchiveException& e) {
        if (!IsEndOfFile(e))
            throw;
    } catch (const CFileException& e) {
        if (!IsEndOfFile(e))
            throw;
    }
    return false;
}

} // namespace

CmdImport::CmdImport(const MoleculeIO& io, const char* source, CmdType kind, bool fit)
    : m_source(source != nullptr ? source : ""), m_kind(kind), m_fit(fit), m_io(io)
{
    // Decided once here: the flag later chooses between opening a URL and a local file in
    // ReadSource, and it is the whole answer of IsSuitable.
    m_isURL = Halcyne::CURLHandler::GetURLHandler().IsValidInputURL(m_source);
}

CmdImport::CmdImport(const MoleculeIO& io, CArchive* archive, const std::string& type, CmdType kind, bool fit)
    : m_kind(kind), m_archive(archive), m_type(type), m_fit(fit), m_io(io)
{
}

// Copies the importer, so the caller's one need not outlive the command. When set, it is used in
// place of the general reader.
CmdImport::CmdImport(const MoleculeIO& io, const Importer& importer, CArchive* archive, CmdType kind, bool fit)
    : m_kind(kind), m_archive(archive), m_fit(fit), m_importer(importer.Copy()), m_io(io)
{
    m_isURL = Halcyne::CURLHandler::GetURLHandler().IsValidInputURL(m_source);
}

// The importer is duplicated because each command owns its own; the archive is not carried over
// from the other command.
CmdImport::CmdImport(const CmdImport& other)
    : Command(other), m_source(other.m_source), m_kind(other.m_kind), m_type(other.m_type),
      m_isURL(other.m_isURL), m_fit(other.m_fit),
      m_importer(other.m_importer != nullptr ? other.m_importer->Copy() : nullptr), m_io(other.m_io)
{
}

CmdImport::~CmdImport() = default;

std::unique_ptr<CmdImport> CmdImport::Create(const char* text, const MoleculeIO& io)
{
    // With PlayScript, Do applies no default styles and does not fit the view, whatever the fit
    // argument says.
    return std::make_unique<CmdImport>(io, text, PlayScript, true);
}

std::unique_ptr<CmdImport> CmdImport::CreateLoadUrl(const char* text, const MoleculeIO& io)
{
    return std::make_unique<CmdImport>(io, text, PlayScript, true);
}

bool CmdImport::DisplayWaitCursor(ChemDoc*) const
{
    return true;
}

Command::UpdateHint CmdImport::GetUpdateHint() const
{
    switch (m_kind) {
    case PasteFrom: return static_cast<UpdateHint>(UpdateModel | UpdateGraphics);
    case LoadURL:
    case PlayScript: return static_cast<UpdateHint>(255);
    default: return UpdateModel;
    }
}

bool CmdImport::IsSuitable(const ChemDoc*) const
{
    return m_isURL;
}

std::unique_ptr<Command> CmdImport::Copy() const
{
    return std::make_unique<CmdImport>(*this);
}

const char* CmdImport::GetName() const
{
    switch (m_kind) {
    case PasteFrom: return "Paste From";
    case LoadURL: return "Load URL";
    case Paste: return "Paste";
    case PlayScript: return "Play Script";
    default: return "Load Molecule";
    }
}

bool CmdImport::ReadArchive(ChemDoc& into)
{
    if (m_importer != nullptr)
        return GuardEndOfFile([&] { return m_importer->ImportChemDoc(*m_archive, into); });
    return GuardEndOfFile([&] { return m_io.ImportMol(into, *m_archive, m_type); });
}

// Tries the most specific reader at hand: the given importer alone, else the reader for the type
// followed by a second attempt that detects the format from the content, else detection alone. A
// file whose extension does not match its content can therefore still load.
bool CmdImport::ReadFile(ChemDoc& into, CFile& file, const std::string& type)
{
    if (m_importer != nullptr) {
        CArchive ar(&file, CArchive::load, 4096);
        const bool ok = GuardEndOfFile([&] { return m_importer->ImportChemDoc(ar, into); });
        if (!ok)
            SetErrorMessage(m_importer->GetErrorMessage());
        return ok;
    }
    if (!type.empty()) {
        file.SeekToBegin();
        bool ok;
        {
            // The inner scope ends the archive before the file is rewound and read again, so no
            // buffered reader is left on it.
            CArchive ar(&file, CArchive::load, 4096);
            ok = GuardEndOfFile([&] { return m_io.ImportMol(into, ar, type); });
        }
        if (ok)
            return true;
        // Saved before the second attempt, which uses the same m_io and may replace its message.
        // If both attempts fail, the user sees the reason from the reader of the named type.
        const std::string firstMessage = m_io.GetErrorMessage();
        file.SeekToBegin();
        if (GuardEndOfFile([&] { return m_io.ImportMol(into, file); }))
            return true;
        SetErrorMessage(!firstMessage.empty() ? firstMessage : std::string("Invalid file format"));
        return false;
    }
    file.SeekToBegin();
    const bool ok = GuardEndOfFile([&] { return m_io.ImportMol(into, file); });
    if (!ok)
        SetErrorMessage(m_io.GetErrorMessage());
    return ok;
}

// Opens the source, sets type for the later decisions in Do, and reads it. The try block covers
// both opening and reading, so a CFileException from either ends as an error message and false.
bool CmdImport::ReadSource(ChemDoc& into, std::string& type)
{
    std::unique_ptr<CFile> file;
    try {
        if (m_isURL) {
            std::unique_ptr<CStdioFile> opened = Halcyne::CURLHandler::GetURLHandler().OpenInputURL(m_source);
            // Has to happen before the read: ReadFile rewinds the data, up to twice, and a bare
            // socket stream cannot go back. Other kinds of opened file fail the cast and are used
            // as they are.
            if (auto* socket = dynamic_cast<Halcyne::CStdioSocketFile*>(opened.get()))
                socket->UseTempFile();
            file = std::move(opened);
            // Lower case because Do compares the type with kScriptType exactly, so an address
            // ending in "TSQ" still counts as a script.
            type = LowerAscii(Halcyne::CURLParser(m_source).GetExtension());
        } else {
            file = std::make_unique<CFile>();
            file->OpenInputOrThrow(m_source);
            type = m_io.DetermineFileType(m_source);
        }
        return ReadFile(into, *file, type);
    } catch (const CFileException& e) {
        std::string message = e.what();
        // A text of 1500 characters is cut to its first 1024; shorter ones stay whole.
        if (message.size() > kMaxMessage)
            message.resize(kMaxMessage);
        SetErrorMessage(message);
        return false;
    }
}

// Reads into a temporary document first and touches the target only once the read has succeeded
// and holds something, so a failed import leaves the document as it was. After that the order
// counts: animations are built on the source tree, its children are moved, and only then do styles
// and fitting run on the target.
bool CmdImport::Do(ChemDoc* doc)
{
    if (doc == nullptr || doc->GetTreeRoot() == nullptr)
        return false;
    ChemDoc temporary;
    std::string type;
    bool ok;
    if (m_archive != nullptr)
        ok = ReadArchive(temporary);
    else
        ok = ReadSource(temporary, type);
    if (!ok)
        return false;

    Halcyne::TreeRoot* target = doc->GetTreeRoot();
    Halcyne::TreeRoot* source = temporary.GetTreeRoot();
    const Halcyne::ImportZLV viewerFormat;
    // The viewer's own format brings its styles and settings along, so this flag turns off
    // animations and default styles below and lets the options be taken over.
    const bool isViewerDocument =
        viewerFormat.IsFileType(m_importer != nullptr ? m_importer->GetFileType() : type);
    // A reader that accepts text it cannot use may build nothing: that is no import. The viewer's
    // own document may be empty and still carry its settings.
    if (!isViewerDocument && !HoldsStructure(*source)) {
        SetErrorMessage(m_source.empty() ? std::string(kNoStructureInData)
                                         : "No structure was found in " + m_source + ".");
        return false;
    }
    // Clearing the old selection before the move leaves just the newly moved objects selected.
    if (m_kind == PasteFrom)
        target->UnSelect(true);
    // Before the move the source tree holds nothing but what was read, so molecules already in the
    // target cannot become frames.
    if (!isViewerDocument)
        ProcessAnimations(source);
    source->MoveChildrenTo(target, [this](Halcyne::TreeNode* child) {
        if (m_kind == PasteFrom)
            child->Select(true);
    });
    if (!isViewerDocument && m_kind != PlayScript && m_kind != PasteFrom && type != kScriptType)
        ApplyDefaultStyles(doc);
    if (m_kind != PlayScript && type != kScriptType && m_fit)
        doc->FitToScreen(false);
    // Settings follow a viewer document when it is loaded, but pasting from one keeps the target's
    // settings.
    if (m_kind != PasteFrom && isViewerDocument) {
        Halcyne::DataModelOptions options;
        temporary.GetOptions(options);
        doc->SetOptions(options);
    }
    Halcyne::DataModelOptions options;
    temporary.GetOptions(options);
    Halcyne::Chain::SetDisplayQuality(options.GetGraphicsQuality());
    // Surfaces are reached through a hook that may be unset, in which case their quality is left
    // alone.
    if (Halcyne::DataModelHooks::setSurfaceDisplayQuality != nullptr)
        Halcyne::DataModelHooks::setSurfaceDisplayQuality(options.GetGraphicsQuality());
    return true;
}

// A style of 0 means that none is set for that kind. Chain styles run after the atom style, so
// both can apply to one document.
void CmdImport::ApplyDefaultStyles(ChemDoc* doc) const
{
    const int atomStyle = Importer::GetAtomDisplayStyle();
    const int proteinStyle = Importer::GetProteinDisplayStyle();
    const int nucleicStyle = Importer::GetDnaRnaDisplayStyle();
    CmdDisplayStyleAtom atoms;
    CmdDisplayStyleAminoAcidChain proteins;
    CmdDisplayStyleNucleicAcidChain nucleics;
    if (atomStyle != 0) {
        atoms.SetStyle(atomStyle);
        atoms.Execute(doc);
    } else {
        // Atoms fall back to style 1 only if no chain style will take effect. With atom style 0
        // and a protein style set, a protein gets just the chain style, while a small molecule
        // without chains gets atom style 1.
        const bool chainsStyled = (proteins.IsSuitable(doc) && proteinStyle != 0) ||
                                  (nucleics.IsSuitable(doc) && nucleicStyle != 0);
        if (!chainsStyled) {
            atoms.SetStyle(1);
            atoms.Execute(doc);
        }
    }
    if (proteinStyle != 0) {
        proteins.SetStyle(proteinStyle);
        proteins.Execute(doc);
    }
    if (nucleicStyle != 0) {
        nucleics.SetStyle(nucleicStyle);
        nucleics.Execute(doc);
    }
}

void CmdImport::ProcessAnimations(Halcyne::Object* root)
{
    // The option first: without it the walk over every node would gather for nothing.
    if (m_kind == PasteFrom || root == nullptr || !Importer::GetCreateAnimation())
        return;
    const Halcyne::OrdCollection molecules(Halcyne::DescendentIterator(root, Halcyne::Molecule::classType, false));
    // Cheap exit: one molecule can never give the two frames needed below.
    if (molecules.GetSize() <= 1)
        return;
    // Molecules inside pharmacophore queries stay out, once queries exist as a class.
    const unsigned queryType = Halcyne::Base::FindClassType("QueryOp");
    Halcyne::OrdCollection frames;
    for (int i = 0; i < molecules.GetSize(); ++i) {
        Halcyne::Object* molecule = molecules.GetAt(i);
        // A type of 0 means the class is not registered, so no molecule can lie inside a query and
        // all are taken.
        if (queryType == 0 || !molecule->HasAncestor(queryType))
            frames.Add(molecule);
    }
    // Counted again after the filter: of three molecules with two inside queries, one frame
    // remains and no animation is made.
    if (frames.GetSize() > 1)
        new Halcyne::Animation(root, frames);
}

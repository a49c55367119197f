// MoleculeIO: registration, type detection, reading and writing through the registered
// formats, and the filter texts.
#include "formats/MoleculeIO.h"

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "formats/CStrException.h"
#include "formats/Importer.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <algorithm>
#include <unordered_set>

namespace Halcyne {

namespace {

// Keeps two ordered lists of format objects, one for reading and one for writing, and picks from
// them by type name or by letting formats probe the content. Raw list entries point into m_owned,
// which holds each object once, so registration, removal and copying must keep the three
// containers in step. Type lookups for reading and writing run from the back of a list, while
// FindImporter, FindExporter and removal take the first match. Content probes share one open file,
// which is put back at its start between attempts. Changes to a list also clear the filter texts
// built from it.
constexpr unsigned kTestBufferSize = 4096;
constexpr const char* kCouldNotOpen = "Could not open file to determine type.";
constexpr const char* kIndeterminate = "Indeterminate file type.";
constexpr const char* kCannotRead = "Cannot read that type of file.";
constexpr const char* kCannotWrite = "Cannot write that type of file.";

// Works on its own copy and touches only A to Z, whatever the locale: 'P' (80) becomes 80 - 65 +
// 97 = 112, 'p', while digits and bytes above 127 pass unchanged.
std::string LowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Compares addresses, not types, so two separate objects that take the same type can stand in one
// list.
bool Contains(const std::vector<Importer*>& list, const Importer* format)
{
    return std::find(list.begin(), list.end(), format) != list.end();
}

// The last entry (last registered first) that takes the type and passes the extra check.
template <typename Check>
Importer* FindFromBack(const std::vector<Importer*>& list, const std::string& type, Check check)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it != nullptr && (*it)->IsFileType(type) && check(**it))
            return *it;
    }
    return nullptr;
}

Importer* FindFromBack(const std::vector<Importer*>& list, const std::string& type)
{
    return FindFromBack(list, type, [](const Importer&) { return true; });
}

// Deletes the children of root that were not there before a failed read.
void RemoveAddedChildren(TreeNode& root, const std::unordered_set<const TreeNode*>& before)
{
    // Counts down so that a child leaving the list does not shift the indexes still to be visited.
    for (int i = root.GetNumChildren(); i-- > 0;) {
        TreeNode* child = root.GetChild(i);
        if (child == nullptr || before.count(child) != 0)
            continue;
        // Detaches the child before it is deleted, so that the root is not left holding a pointer
        // to a destroyed node.
        child->SetParent(nullptr);
        // Takes ownership just to delete the child at the end of this pass of the loop.
        std::unique_ptr<TreeNode> discarded(child);
    }
}

// Runs a read or write; a reader's fatal message becomes the format's failure.
template <typename Run>
bool Guarded(Run run, std::string& message)
{
    // Catches CStrException alone; any other exception passes through to the caller. The message
    // is written only when something was thrown, so after a plain false it keeps the value it came
    // with, which lets callers tell the two failures apart.
    try {
        return run();
    } catch (const CStrException& e) {
        message = e.GetText();
        return false;
    }
}

} // namespace

MoleculeIO::MoleculeIO() = default;

MoleculeIO::MoleculeIO(const MoleculeIO& other)
{
    CopyFrom(other);
}

MoleculeIO& MoleculeIO::operator=(const MoleculeIO& other)
{
    // Assigning an object to itself must do nothing, since DeleteAll would destroy the formats
    // about to be copied.
    if (this != &other) {
        DeleteAll();
        CopyFrom(other);
    }
    return *this;
}

MoleculeIO::~MoleculeIO()
{
    DeleteAll();
}

// Expects empty lists, because Register appends. Entries are copied in order, so the searches keep
// their precedence and the cached filter texts still describe the new lists.
void MoleculeIO::CopyFrom(const MoleculeIO& other)
{
    for (const Importer* format : other.m_importers) {
        if (format != nullptr)
            Register(m_importers, format->Copy().release());
    }
    for (const Importer* format : other.m_exporters) {
        if (format != nullptr)
            Register(m_exporters, format->Copy().release());
    }
    m_errorMessage = other.m_errorMessage;
    m_moleculeFilesCache = other.m_moleculeFilesCache;
    m_importFilterCache = other.m_importFilterCache;
    m_exportFilterCache = other.m_exportFilterCache;
}

// Drops the raw pointers before the objects they point to. The caches and the error message are
// left alone; in an assignment CopyFrom overwrites them next.
void MoleculeIO::DeleteAll()
{
    m_importers.clear();
    m_exporters.clear();
    m_owned.clear();
}

void MoleculeIO::Register(std::vector<Importer*>& list, Importer* format)
{
    if (format == nullptr || Contains(list, format))
        return;
    list.push_back(format);
    // The object may already be owned through the other list; a second unique_ptr to it would
    // delete it twice.
    const auto owned = std::find_if(m_owned.begin(), m_owned.end(),
                                    [format](const std::unique_ptr<Importer>& p) { return p.get() == format; });
    if (owned == m_owned.end())
        m_owned.emplace_back(format);
}

void MoleculeIO::RegisterImporter(Importer* importer) { ReplaceImporter(importer); }
void MoleculeIO::RegisterExporter(Importer* exporter) { ReplaceExporter(exporter); }

void MoleculeIO::ReplaceImporter(Importer* importer)
{
    // Despite the name, nothing registered earlier is taken out: the new entry goes to the end,
    // where searches from the back meet it first.
    Register(m_importers, importer);
    m_moleculeFilesCache.clear();
    m_importFilterCache.clear();
}

void MoleculeIO::ReplaceExporter(Importer* exporter)
{
    // Returns before Register, so a refused object is not taken over and the cached export filter
    // stays valid.
    if (exporter == nullptr || !exporter->IsExporter())
        return;
    Register(m_exporters, exporter);
    m_exportFilterCache.clear();
}

// Searches from the front, unlike ImportMol: if two importers take the same type, this returns the
// earlier one and ImportMol uses the later one.
Importer* MoleculeIO::FindImporter(const std::string& type) const
{
    for (Importer* format : m_importers) {
        if (format != nullptr && format->IsFileType(type))
            return format;
    }
    return nullptr;
}

Importer* MoleculeIO::FindExporter(const std::string& type) const
{
    for (Importer* format : m_exporters) {
        if (format != nullptr && format->IsFileType(type))
            return format;
    }
    return nullptr;
}

void MoleculeIO::Remove(std::vector<Importer*>& list, const std::vector<Importer*>& other, const std::string& type)
{
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&type](const Importer* f) { return f != nullptr && f->IsFileType(type); });
    if (it == list.end())
        return;
    // Keeps the pointer before erase invalidates the iterator; it is needed below to find the
    // owner.
    Importer* format = *it;
    list.erase(it);
    // The object is deleted only once neither list refers to it, otherwise the other list would
    // keep a dangling pointer.
    if (!Contains(other, format) && !Contains(list, format)) {
        std::erase_if(m_owned, [format](const std::unique_ptr<Importer>& p) { return p.get() == format; });
    }
}

void MoleculeIO::RemoveImporter(const std::string& type)
{
    Remove(m_importers, m_exporters, type);
    m_moleculeFilesCache.clear();
    m_importFilterCache.clear();
}

void MoleculeIO::RemoveExporter(const std::string& type)
{
    Remove(m_exporters, m_importers, type);
    m_exportFilterCache.clear();
}

// Leaves out null entries, so callers may dereference each result. Exporters come last and are
// therefore met first in a search from the back; a format in both lists appears twice.
std::vector<Importer*> MoleculeIO::Combined() const
{
    std::vector<Importer*> all;
    all.reserve(m_importers.size() + m_exporters.size());
    for (Importer* format : m_importers) {
        if (format != nullptr)
            all.push_back(format);
    }
    for (Importer* format : m_exporters) {
        if (format != nullptr)
            all.push_back(format);
    }
    return all;
}

// ---- type detection

bool MoleculeIO::RunTest(Importer& format, CFile& file)
{
    bool accepted = false;
    {
        // The archive has its own scope so that it is gone before the rewind below; its buffered
        // reads can move the file position beyond what the test consumed.
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, kTestBufferSize);
        try {
            accepted = format.Test(ar);
        } catch (const CArchiveException& e) {
            // A test that runs off the end of a short file refuses it.
            if (e.m_cause != CArchiveException::endOfFile)
                throw;
        } catch (const CFileException& e) {
            // Running out of data counts as a refusal, while other file errors are rethrown. A
            // rethrow from here is not caught by the catch-all that follows, as handlers of one
            // try block do not cover each other.
            if (e.m_cause != CFileException::endOfFile)
                throw;
        } catch (...) {
            accepted = false;
        }
    }
    file.SeekToBegin();
    return accepted;
}

std::string MoleculeIO::ContentType(CFile& file)
{
    // Exporters take part in the probing too, and before the importers. The first format to accept
    // decides the type; the result is empty when none does.
    const std::vector<Importer*> all = Combined();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (RunTest(**it, file))
            return (*it)->GetFileType();
    }
    return {};
}

std::string MoleculeIO::DetermineFileType(const std::string& path)
{
    if (const std::size_t dot = path.rfind('.'); dot != std::string::npos) {
        // A path ending in "Model.PDB" gives "pdb". When a format takes the extension, the file is
        // never opened and its content plays no part.
        const std::string extension = LowerAscii(path.substr(dot + 1));
        if (Importer* format = FindFromBack(Combined(), extension))
            return format->GetFileType();
    }
    CFile file;
    if (!file.OpenInput(path)) {
        m_errorMessage = kCouldNotOpen;
        return {};
    }
    return ContentType(file);
}

std::string MoleculeIO::DetermineFileType(CFile& file)
{
    return ContentType(file);
}

bool MoleculeIO::ValidateFileType(CFile& file)
{
    return !DetermineFileType(file).empty();
}

bool MoleculeIO::ValidateFileType(CFile& file, const std::string& type)
{
    // A format that can also write is passed over here, so a type served only by such formats
    // yields false without the file being read.
    Importer* format = FindFromBack(m_importers, type, [](const Importer& f) { return !f.IsExporter(); });
    return format != nullptr && RunTest(*format, file);
}

// ---- reading and writing

bool MoleculeIO::ImportMol(ChemDoc& doc, CFile& file)
{
    m_errorMessage.clear();
    TreeRoot* root = doc.GetTreeRoot();
    for (auto it = m_importers.rbegin(); it != m_importers.rend(); ++it) {
        Importer* format = *it;
        // RunTest leaves the file at its start, so the import below reads from the first byte and
        // not from where the test stopped.
        if (format == nullptr || !RunTest(*format, file))
            continue;
        // Records the children present before the attempt, so that a failed read can be undone
        // without touching what the document already held.
        std::unordered_set<const TreeNode*> before;
        if (root != nullptr) {
            for (int i = 0; i < root->GetNumChildren(); ++i)
                before.insert(root->TreeNode::GetChild(i));
        }
        bool done = false;
        {
            CArchive ar(&file, CArchive::load, kTestBufferSize);
            // One format's message is dropped because another may still succeed; if none does, the
            // caller gets the general text set after the loop.
            std::string ignored;
            done = Guarded([&] { return format->ImportChemDoc(ar, doc); }, ignored);
        }
        // Rewinds after success as well as failure, once the archive is destroyed, so the next
        // format starts from the beginning.
        file.SeekToBegin();
        if (done)
            return true;
        if (root != nullptr)
            RemoveAddedChildren(*root, before);
    }
    m_errorMessage = kIndeterminate;
    return false;
}

bool MoleculeIO::ImportMol(ChemDoc& doc, CArchive& ar, const std::string& type)
{
    m_errorMessage.clear();
    if (type.empty()) {
        m_errorMessage = kIndeterminate;
        return false;
    }
    // The named type settles the choice: there is no content test, and no other format is tried if
    // this one fails.
    Importer* format = FindFromBack(m_importers, type);
    if (format == nullptr) {
        m_errorMessage = kCannotRead;
        return false;
    }
    std::string thrown;
    if (Guarded([&] { return format->ImportChemDoc(ar, doc); }, thrown))
        return true;
    // A thrown message takes precedence; a reader that merely returned false is asked for its own.
    m_errorMessage = thrown.empty() ? format->GetErrorMessage() : thrown;
    return false;
}

bool MoleculeIO::ExportMol(ChemDoc& doc, CArchive& ar, const std::string& type)
{
    m_errorMessage.clear();
    if (type.empty()) {
        m_errorMessage = kIndeterminate;
        return false;
    }
    // The type is lowered before the search, so "PDB" and "pdb" choose the same writer.
    Importer* format = FindFromBack(m_exporters, LowerAscii(type), [](const Importer& f) { return f.IsExporter(); });
    if (format == nullptr) {
        m_errorMessage = kCannotWrite;
        return false;
    }
    std::string thrown;
    if (Guarded([&] { return format->ExportChemDoc(ar, doc); }, thrown))
        return true;
    m_errorMessage = thrown.empty() ? format->GetErrorMessage() : thrown;
    return false;
}

// ---- questions about a type

bool MoleculeIO::IsBinaryFile(const std::string& type) const
{
    // Spans both lists from the back, so when an importer and an exporter share the type, the
    // exporter answers.
    const Importer* format = FindFromBack(Combined(), LowerAscii(type));
    return format != nullptr && format->IsBinary();
}

bool MoleculeIO::IsFileGraphicFormat(const std::string& type) const
{
    // Scene writers are registered as exporters only, so the search spans both lists.
    const Importer* format = FindFromBack(Combined(), type);
    return format != nullptr && format->IsFileGraphicFormat();
}

bool MoleculeIO::IsSupportedImportType(const std::string& type) const
{
    return FindFromBack(m_importers, type) != nullptr;
}

bool MoleculeIO::IsSupportedExportType(const std::string& type) const
{
    // Applies the same IsExporter check as ExportMol, but passes the type on without lowering it.
    return FindFromBack(m_exporters, type, [](const Importer& f) { return f.IsExporter(); }) != nullptr;
}

// ---- filters

std::string MoleculeIO::GetMoleculeFilesFilter()
{
    // An empty cache means not built yet, so with no importers the loop simply runs again on each
    // call.
    if (m_moleculeFilesCache.empty()) {
        std::vector<std::string> types;
        for (const Importer* format : m_importers) {
            if (format != nullptr)
                format->AppendFileTypeFilter(types);
        }
        for (std::size_t i = 0; i < types.size(); ++i) {
            if (i > 0)
                m_moleculeFilesCache += ';';
            m_moleculeFilesCache += "*." + types[i];
        }
    }
    // The label and bars are added on return, not stored, which keeps the emptiness test above
    // meaningful.
    return "Molecule Files |" + m_moleculeFilesCache + "|";
}

std::string MoleculeIO::GetImportFilter()
{
    if (m_importFilterCache.empty()) {
        // Filter strings are joined in registration order, earliest first, the reverse of the
        // search order.
        for (const Importer* format : m_importers) {
            if (format != nullptr)
                m_importFilterCache += format->GetFilterString();
        }
    }
    return m_importFilterCache;
}

std::string MoleculeIO::GetExportFilter()
{
    if (m_exportFilterCache.empty()) {
        for (const Importer* format : m_exporters) {
            if (format != nullptr)
                m_exportFilterCache += format->GetFilterString();
        }
    }
    return m_exportFilterCache;
}

} // namespace Halcyne

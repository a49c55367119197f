// ImportZLV: recognising, reading and writing the viewer document in its two forms.
#include "formats/ImportZLV.h"

#include "datamodel/object/ChemDoc.h"
#include "formats/CompoundStorage.h"
#include "formats/DataStreams.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

namespace Halcyne {

namespace {

// Runs the document's own Serialize over a storage stream that the base class opens. The two
// constructors choose between the storage itself and a named sub-storage of it. Only a reference
// to the document is held, so the document must outlive the reader.
class DocumentReader : public InputDataStream {
public:
    DocumentReader(const CompoundStorage* storage, ChemDoc& doc) : InputDataStream(storage), m_doc(doc) {}
    DocumentReader(const CompoundStorage* parent, const std::string& name, ChemDoc& doc)
        : InputDataStream(parent, name), m_doc(doc)
    {
    }

protected:
    bool LoadData(CArchive& ar) override
    {
        m_doc.Serialize(ar);
        // Serialize returns no status, so a failure inside it can only show as an exception.
        return true;
    }

private:
    ChemDoc& m_doc;
};

class DocumentWriter : public OutputDataStream {
public:
    DocumentWriter(CompoundStorage* parent, const std::string& name, const ChemDoc& doc)
        : OutputDataStream(parent, name), m_doc(doc)
    {
    }

protected:
    bool SaveData(CArchive& ar) override
    {
        // Storing leaves the document unchanged.
        const_cast<ChemDoc&>(m_doc).Serialize(ar);
        return true;
    }

private:
    const ChemDoc& m_doc;
};

} // namespace

std::unique_ptr<Importer> ImportZLV::Copy() const
{
    return std::make_unique<ImportZLV>(*this);
}

void ImportZLV::AppendFileTypeFilter(std::vector<std::string>& types) const
{
    types.push_back("zlv");
    types.push_back("zlk");
}

bool ImportZLV::Test(CArchive& ar)
{
    try {
        if (ChemDoc::FindAndReadHeader(ar) < 0)
            return false;
        int32_t version = 0;
        // The version is read straight after the header, so the header search has to come first. A
        // document of the current version passes, one numbered a single step higher is refused.
        ar >> version;
        return version <= static_cast<int32_t>(ChemDoc::GetVersion());
    } catch (const CException&) {
        return false;
    }
}

bool ImportZLV::ImportChemDoc(CArchive& ar, ChemDoc& doc)
{
    // An archive without a file, or with a file that has no path, goes straight to the plain form.
    // The compound attempt opens the path by itself and does not touch ar, so Serialize still
    // starts where the archive stood.
    const CFile* file = ar.GetFile();
    if (file != nullptr && !file->GetFilePath().empty() && ImportStream(file->GetFilePath(), doc))
        return true;
    doc.Serialize(ar);
    return true;
}

bool ImportZLV::ExportChemDoc(CArchive& ar, ChemDoc& doc)
{
    doc.Serialize(ar);
    return true;
}

bool ImportZLV::ImportStream(const std::string& path, ChemDoc& doc)
{
    const std::unique_ptr<CompoundStorage> root = CompoundStorage::OpenRoot(path);
    return root != nullptr && ImportStream(root.get(), doc);
}

bool ImportZLV::ImportStream(const CompoundStorage* storage, ChemDoc& doc)
{
    if (storage == nullptr)
        return false;
    // The storage's own stream wins; the sub-storage that ExportStream writes is tried second.
    if (DocumentReader(storage, doc).Load())
        return true;
    return DocumentReader(storage, GetStreamName(), doc).Load();
}

bool ImportZLV::ExportStream(CompoundStorage* storage, const ChemDoc& doc)
{
    return storage != nullptr && DocumentWriter(storage, GetStreamName(), doc).Save();
}

bool ImportZLV::IsShortFile(const std::string& path)
{
    try {
        CFile file;
        // The file is declared before the archive, so the archive is destroyed first, while its
        // file still exists.
        file.OpenInputOrThrow(path);
        CArchive ar(&file, CArchive::load);
        const int offset = ChemDoc::FindAndReadHeader(ar);
        // Offset 1 or a negative offset gives true; offset 0 or 512, for example, gives false.
        return offset < 0 || offset == 1;
    } catch (const CException&) {
        return false;
    }
}

} // namespace Halcyne

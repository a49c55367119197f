// MoleculeIO: the registry of importers and exporters. Chooses a format for a file by its
// extension or, failing that, by each format's content test, reads files into documents and
// writes documents in a named type, and composes the file dialogs' filter texts. Every search
// runs from the last registered entry back, so a later registration wins.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CArchive;
class CFile;

namespace Halcyne {

class ChemDoc;
class Importer;

class MoleculeIO {
public:
    MoleculeIO();
    // The copy holds its own copies of the formats (one per list entry).
    MoleculeIO(const MoleculeIO& other);
    MoleculeIO& operator=(const MoleculeIO& other);
    virtual ~MoleculeIO();

    // Appends the format unless it is null or already in the list. A format taken into either
    // list becomes the registry's (one object may stand in both and is deleted once); one that
    // is refused stays the caller's. Exporters must answer IsExporter.
    void RegisterImporter(Importer* importer);
    void RegisterExporter(Importer* exporter);
    void ReplaceImporter(Importer* importer);
    void ReplaceExporter(Importer* exporter);
    // The first entry, first registered first, that takes the type; null when none does.
    Importer* FindImporter(const std::string& type) const;
    Importer* FindExporter(const std::string& type) const;
    // Takes the FindImporter/FindExporter entry out of its list and deletes it unless the other
    // list holds it too.
    void RemoveImporter(const std::string& type);
    void RemoveExporter(const std::string& type);

    // The type of the file at the path: by its extension, else by content; "" when unknown
    // (and "Could not open file to determine type." when it could not be read).
    std::string DetermineFileType(const std::string& path);
    // The type of the open file by content alone; the file is left at its start.
    std::string DetermineFileType(CFile& file);
    bool ValidateFileType(CFile& file);
    // Whether the last registered pure importer of the type accepts the file's content.
    bool ValidateFileType(CFile& file, const std::string& type);

    // Reads the open file with the first format, last registered first, that recognises and
    // reads it; what a failed attempt added under the document's root is removed again.
    bool ImportMol(ChemDoc& doc, CFile& file);
    bool ImportMol(ChemDoc& doc, CArchive& ar, const std::string& type);
    bool ExportMol(ChemDoc& doc, CArchive& ar, const std::string& type);

    std::string GetErrorMessage() const { return m_errorMessage; }
    void SetErrorMessage(const std::string& message) { m_errorMessage = message; }

    bool IsBinaryFile(const std::string& type) const;
    bool IsFileGraphicFormat(const std::string& type) const;
    bool IsSupportedImportType(const std::string& type) const;
    bool IsSupportedExportType(const std::string& type) const;

    // "Molecule Files |*.a;*.b|", the import filter and the export filter; each built once
    // and kept until a registration or removal touches its list.
    std::string GetMoleculeFilesFilter();
    std::string GetImportFilter();
    std::string GetExportFilter();

private:
    void Register(std::vector<Importer*>& list, Importer* format);
    void Remove(std::vector<Importer*>& list, const std::vector<Importer*>& other, const std::string& type);
    void DeleteAll();
    void CopyFrom(const MoleculeIO& other);
    // The import entries, then the export entries; searched from the back.
    std::vector<Importer*> Combined() const;
    // The content test of one format on the file in a guard; the file is put back at its start.
    static bool RunTest(Importer& format, CFile& file);
    std::string ContentType(CFile& file);

    std::vector<Importer*> m_importers;
    std::vector<Importer*> m_exporters;
    // Each distinct registered format once.
    std::vector<std::unique_ptr<Importer>> m_owned;
    std::string m_errorMessage;
    std::string m_moleculeFilesCache;
    std::string m_importFilterCache;
    std::string m_exportFilterCache;
};

} // namespace Halcyne

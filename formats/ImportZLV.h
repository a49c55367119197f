// ImportZLV: the viewer's own document file (zlv, also zlk). The content is ChemDoc's; this
// decides how it sits in a file: the plain form (the content from the first byte, the only
// form written to files) or the compound form (the content in the stream "CONTENTS" of a
// compound file, at its root or in the sub-storage "Halcyne").
#pragma once

#include "formats/Importer.h"

namespace Halcyne {

class CompoundStorage;

class ImportZLV : public Importer {
public:
    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override { return type == "zlv" || type == "zlk"; }
    std::string GetFileType() const override { return "zlv"; }
    std::string GetFilterString() const override { return "Viewer (*.zlv) |*.zlv|"; }
    void AppendFileTypeFilter(std::vector<std::string>& types) const override;
    // Finds the document header and accepts a version this build reads; any exception refuses.
    bool Test(CArchive& ar) override;
    // The compound form when the archive's file is one, else the plain form; a damaged or too
    // new document raises the archive exception and leaves the document as it was.
    bool ImportChemDoc(CArchive& ar, ChemDoc& doc) override;
    // The plain form.
    bool ExportChemDoc(CArchive& ar, ChemDoc& doc) override;
    bool IsBinary() const override { return true; }
    bool IsExporter() const override { return true; }

    static std::string GetStreamName() { return "Halcyne"; }
    // Reads the compound form of the file at the path; false when it is none or holds no
    // readable document.
    static bool ImportStream(const std::string& path, ChemDoc& doc);
    // Reads "CONTENTS" of the storage, else of its sub-storage "Halcyne".
    static bool ImportStream(const CompoundStorage* storage, ChemDoc& doc);
    // Writes the content as "Contents" of the sub-storage "Halcyne" and commits it.
    static bool ExportStream(CompoundStorage* storage, const ChemDoc& doc);
    // True when the header starts at the file's second byte (the plain form) or nowhere; false
    // when it starts elsewhere or the file cannot be read.
    static bool IsShortFile(const std::string& path);
};

} // namespace Halcyne

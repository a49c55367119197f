// ImportPharlaneChm: Pharlane query files (type "chm"). Read through ImportPharlane's reading
// road and post-processed a second time; written as the document's query (or, without one, a
// structure query of its first molecule).
#pragma once

#include "formats/ImportPharlane.h"

namespace Halcyne {

class ImportPharlaneChm : public ImportPharlane {
public:
    ImportPharlaneChm() = default;
    ImportPharlaneChm(const ImportPharlaneChm& other) : ImportPharlane(other) {}
    ~ImportPharlaneChm() override;

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override { return type == "chm"; }
    std::string GetFileType() const override { return "chm"; }
    std::string GetFilterString() const override { return "Pharlane Query Files (*.chm) |*.chm|"; }
    // The header on line 1 and "QUER" starting line 3 (or the last line there is).
    bool Test(CArchive& ar) override;
    bool Import(CArchive& ar, Object* target) override;
    // The header and the query; false with "Cannot export this type of file." for logic made of
    // operators.
    bool Export(CArchive& ar, Object* root) override;
    bool IsExporter() const override { return true; }
};

} // namespace Halcyne

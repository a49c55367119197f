// ImportSketch: the reader of binary sketch files (skc), the same bytes a drawing program puts
// on the clipboard as "MDLSK": tagged records of fragments, atoms, bonds, atom lists,
// abbreviation groups and features of a 2-D drawing, in either byte order. Reading never fails:
// damaged data ends the reading and keeps what was built. Reader only.
#pragma once

#include "formats/Importer.h"

namespace Halcyne {

class ImportSketch : public Importer {
public:
    ImportSketch() = default;
    ImportSketch(const ImportSketch&) = default;
    ImportSketch& operator=(const ImportSketch&) = default;

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override { return type == "skc"; }
    std::string GetFileType() const override { return "skc"; }
    std::string GetFilterString() const override { return "MDL Sketch (*.skc)|*.skc|"; }
    // A header record (tag 1, length 3 in either byte order, version 3 or 4) or a configuration
    // record (tag 122, length 3) first.
    bool Test(CArchive& ar) override;
    // Always true.
    bool Import(CArchive& ar, Object* parent) override;
};

} // namespace Halcyne

// ImportXYZ: the plain XYZ coordinate format, the exchange format of the whole system. Per
// structure a count line, a title line and one "element x y z" line per atom; each structure
// becomes one Molecule. Recognised by extension only.
#pragma once

#include "formats/Importer.h"

namespace Halcyne {

class ImportXYZ : public Importer {
public:
    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override { return type == "xyz"; }
    std::string GetFileType() const override { return "xyz"; }
    std::string GetFilterString() const override { return "XYZ Coordinate (*.xyz) |*.xyz|"; }
    // Refuses every content: an XYZ file has nothing to recognise it by.
    bool Test(CArchive& ar) override;
    // Every structure into new molecules under parent, then bonds by distance and PostProcess.
    // On failure what was built stays, without bonds or post-processing.
    bool Import(CArchive& ar, Object* parent) override;
    // Every molecule below root with its Atom3d descendants; always true.
    bool Export(CArchive& ar, Object* root) override;
    bool IsExporter() const override { return true; }

protected:
    // The reading alone: every structure into new molecules under parent, without bonds or
    // post-processing; false with the message on the first bad line.
    bool ReadStructures(CArchive& ar, Object* parent);
};

} // namespace Halcyne

// ImportGRD: grid files, a regular 3-D grid of scalar values over a box (densities,
// potentials). The file becomes one IsosurfaceObject holding the grid as a one-component
// volume, contoured at the mean of its values. Recognised by extension only; read only.
#pragma once

#include "formats/Importer.h"

namespace Halcyne {

class ImportGRD : public Importer {
public:
    // Lines are read in pieces of at most this many characters; a line holds up to this many
    // values.
    static constexpr std::size_t kLineLimit = 254;
    static constexpr int kValuesPerLine = 20;

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override { return type == "grd"; }
    std::string GetFileType() const override { return "grd"; }
    std::string GetFilterString() const override { return "Korvantix Grid Files (*.grd) |*.grd|"; }
    bool Test(CArchive&) override { return false; }
    // The grid under parent as an isosurface; false with "Grid File not read properly" and
    // nothing added when the header or the values are wrong. No post-processing.
    bool Import(CArchive& ar, Object* parent) override;
};

} // namespace Halcyne

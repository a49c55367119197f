// ImportCAR: the reader of "car" archive files (versions 2 and 3) with their companion "mdf"
// connectivity files beside them. The car file gives molecules, residues, atoms, charges and
// the periodic cell; the mdf file the bonds, images across the cell faces included. Without a
// usable mdf the structure still comes in, bonded by distance. Reader only.
#pragma once

#include "formats/Importer.h"

namespace Halcyne {

class ImportCAR : public Importer {
public:
    ImportCAR() = default;
    ImportCAR(const ImportCAR&) = default;
    ImportCAR& operator=(const ImportCAR&) = default;

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override { return type == "car"; }
    std::string GetFileType() const override { return "car"; }
    std::string GetFilterString() const override { return "Korvantix CAR Files (*.car) |*.car|"; }
    // The first line starts with "!WORD archive 2" or "!WORD archive 3", WORD any one word.
    bool Test(CArchive& ar) override;
    // False only for a first line that is no archive header. The mdf file is the car file's
    // path with its extension replaced by ".mdf"; a failed mdf stage leaves its message and
    // still returns true.
    bool Import(CArchive& ar, Object* parent) override;
    // Marks every molecule below parent "3DMol" and deletes the empty named collections.
    virtual void Cleanup(Object* parent);

    // The companion file of a car path: its extension (after the last "." of the file name)
    // replaced by ".mdf", or ".mdf" appended when it has none.
    static std::string MdfPath(const std::string& carPath);
};

} // namespace Halcyne

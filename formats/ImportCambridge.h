// ImportCambridge: the reader of Cambridge crystallographic database entries (csd, fdat, dat):
// fixed-column entries of a reference code, counts, the cell with its space group and the atoms
// in integer fractional coordinates. Each entry becomes a molecule in its own cell, bonded by
// distance; cells of small structures are built. Reader only; the content is not sniffed.
#pragma once

#include "formats/Importer.h"

namespace Halcyne {

class CTextArchiveParser;

class ImportCambridge : public Importer {
public:
    ImportCambridge() = default;
    ImportCambridge(const ImportCambridge&) = default;
    ImportCambridge& operator=(const ImportCambridge&) = default;

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override
    {
        return type == "csd" || type == "fdat" || type == "dat";
    }
    std::string GetFileType() const override { return "csd"; }
    std::string GetFilterString() const override
    {
        return "Cambridge Crystallographic (*.csd,*.fdat,*.dat) |*.csd;*.fdat;*.dat|";
    }
    bool Test(CArchive&) override { return false; }
    // Every entry in turn; true when at least one was read.
    bool Import(CArchive& ar, Object* parent) override;

protected:
    // One entry under parent; false at the end, at an empty line or when its cell cannot be
    // made ("Could not create Cell.").
    virtual bool ImportMol(CTextArchiveParser& parser, Object* parent);
};

} // namespace Halcyne

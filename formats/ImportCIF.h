// ImportCIF: the reader of Crystallographic Information Files, small-molecule dialect
// ("_cell_length_a", fractional sites) and macromolecular dialect ("_cell.length_a", Cartesian
// sites with residues and chains). One molecule per data block; a complete cell with its space
// group becomes a Cell3d over the molecule and small-molecule cells are built. A line reader
// that knows a fixed set of keywords and passes over everything else. Reader only.
#pragma once

#include "formats/Importer.h"

namespace Halcyne {

class ImportCIF : public Importer {
public:
    ImportCIF() = default;
    ImportCIF(const ImportCIF&) = default;
    ImportCIF& operator=(const ImportCIF&) = default;

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override { return type == "cif"; }
    std::string GetFileType() const override { return "cif"; }
    std::string GetFilterString() const override
    {
        return "Crystallographic Information Files (*.cif) |*.cif|";
    }
    // CIF has no signature to sniff: always false.
    bool Test(CArchive& ar) override;
    // True when at least one data block was read. Sets a message (and still succeeds) when a
    // site was not made because a coordinate is not a number, when a block's symmetry-operator
    // loop matches no setting of its space group, or when a crystal was not built.
    bool Import(CArchive& ar, Object* parent) override;

    // Alternate locations other than "A" become a "Conformation B" of their residue when on.
    bool GetReadAltLocations() const { return m_readAltLocations; }
    void SetReadAltLocations(bool on) { m_readAltLocations = on; }

private:
    bool m_readAltLocations = false;
};

} // namespace Halcyne

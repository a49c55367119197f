// ImportCIF: the reader of Crystallographic Information Files, small-molecule dialect
// ("_cell_length_a", fractional sites) and macromolecular dialect ("_cell.length_a", Cartesian
// sites with residues and chains). One molecule per data block; a complete cell becomes a Cell3d
// over the molecule, with the group its operator loop, name, Hall symbol or table number gives
// (P1 when none), and small-molecule cells are built. A line reader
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
    // site was not made because a coordinate is not a number, when a block's cell was given a
    // group other than the one it gives (an operator loop that fails its checks or leaves out the
    // centring of its name, a name or Hall symbol the reader cannot use, no group at all: the
    // message says what was used), or when a crystal was not built.
    bool Import(CArchive& ar, Object* parent) override;

    // Alternate locations other than "A" become a "Conformation B" of their residue when on.
    bool GetReadAltLocations() const { return m_readAltLocations; }
    void SetReadAltLocations(bool on) { m_readAltLocations = on; }

private:
    bool m_readAltLocations = false;
};

} // namespace Halcyne

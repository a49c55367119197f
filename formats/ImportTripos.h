// ImportTripos: Tripos mol2 files. Each MOLECULE record becomes a Molecule; its ATOM lines are
// grouped by substructure into residues of one chain (amino acids, nucleotides) or SubUnits,
// and its BOND lines bond atoms by their position in the record. Read only.
#pragma once

#include "formats/Importer.h"

namespace Halcyne {

class ImportTripos : public Importer {
public:
    // Lines are read in pieces of at most this many characters.
    static constexpr std::size_t kLineLimit = 254;

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override { return type == "mol2"; }
    std::string GetFileType() const override { return "mol2"; }
    std::string GetFilterString() const override { return "Sybyl MOL2 Files (*.mol2) |*.mol2|"; }
    // Whether some line begins with "@<TRIPOS>".
    bool Test(CArchive& ar) override;
    // Every MOLECULE record under parent, then PostProcess; false with the message on a bad
    // counts or bond line, or an ATOM or BOND record before any MOLECULE (what was built stays,
    // without post-processing).
    bool Import(CArchive& ar, Object* parent) override;
};

} // namespace Halcyne

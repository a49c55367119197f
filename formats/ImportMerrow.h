// ImportMerrow: the reader of Merrow structure files (zef, versions 3.3 and 98): big-endian
// sequential records of segments, residues and atoms with atom type codes, then optional
// blocks of bond orders, temperature factors, connections and cards (a CELL card puts the
// molecule into a unit cell). Without bond orders the residue templates bond the atoms. The
// whole file is read into memory first, so that every count is checked against the bytes
// there are before anything is allocated. Reader only.
#pragma once

#include "formats/Importer.h"

namespace Halcyne {

class ImportMerrow : public Importer {
public:
    ImportMerrow() = default;
    ImportMerrow(const ImportMerrow&) = default;
    ImportMerrow& operator=(const ImportMerrow&) = default;

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override { return type == "zef"; }
    std::string GetFileType() const override { return "zef"; }
    std::string GetFilterString() const override { return "Merrow Files (*.zef) |*.zef|"; }
    // The version field after the 16 leading bytes reads "MERROWR3.3" or begins "MERROWR98".
    bool Test(CArchive& ar) override;
    // One molecule under parent; false (and nothing left) for a damaged header, residue or atom
    // block or an unknown version. Damage in the optional blocks only ends them.
    bool Import(CArchive& ar, Object* parent) override;
    bool IsBinary() const override { return true; }
    // The base pipeline, then the protein sequence of molecules without an amino-acid chain
    // and the empty named collections are deleted.
    void PostProcess(Object* parent) override;

    void SetReadAltLocations(bool on) { m_readAltLocations = on; }
    bool GetReadAltLocations() const { return m_readAltLocations; }

    // The element (atomic number, 0 unknown) of an atom type code.
    static int ElementOfTypeCode(int code);

private:
    bool m_wideIntegers = false;
    bool m_readAltLocations = false;
};

} // namespace Halcyne

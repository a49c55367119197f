// ImportZEL: the reader of Vantor2 model files (zel): nested, parenthesised objects (models,
// sequences, subunits, atoms, bonds, symmetry) with typed attribute lines. Crystals come as
// cell vectors and a space group with the source program's setting option; files of the first
// major version carry the asymmetric unit only, later ones their images, which are linked to
// their parents as ReplicateAtoms. Reader only.
#pragma once

#include "formats/Importer.h"

namespace Halcyne {

class ImportZEL : public Importer {
public:
    ImportZEL() = default;
    ImportZEL(const ImportZEL&) = default;
    ImportZEL& operator=(const ImportZEL&) = default;

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override { return type == "zel"; }
    std::string GetFileType() const override { return "zel"; }
    std::string GetFilterString() const override { return "Vantor2 Files (*.zel) |*.zel|"; }
    // The first line begins with "# ZEL VANTOR2".
    bool Test(CArchive& ar) override;
    // False with "Unexpected end of file." (the text ends inside an atom) or "Could not create
    // Cell."; what was read before stays under parent.
    bool Import(CArchive& ar, Object* parent) override;

    // The source program's setting option of a space group as the viewer's setting choice;
    // pairs outside the table pass through (0 means the group's default).
    virtual void V2SGOptionToViewer(unsigned group, unsigned option, unsigned& choice) const;

protected:
    // Marks every molecule "3DMol", deletes the empty named collections and the protein
    // sequence of molecules without an amino-acid chain.
    virtual void Cleanup(Object* parent);
};

} // namespace Halcyne

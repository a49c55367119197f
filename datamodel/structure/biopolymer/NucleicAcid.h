// NucleicAcid: the residue of a nucleotide. Finds the atoms of its base, sugar and phosphate by
// their PDB names, tells purines from pyrimidines, and keeps a colour-scheme name.
#pragma once

#include <string>

#include "datamodel/structure/biopolymer/Residue.h"

namespace Halcyne {

class Atom3d;

class NucleicAcid : public Residue {
    HALCYNE_DECLARE_CLASS(NucleicAcid)

public:
    explicit NucleicAcid(Object* parent);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    // The ancestors' common class names, nearest first.
    int GetColorSchemes(std::vector<std::string>& schemes) const override;
    // Stores the name; a non-empty one is applied as Object's scheme.
    void SetColorScheme(const std::string& name) override;
    // Half an angstrom right of and 0.3 above the phosphate's (else the first child's) label.
    Point3d GetAnnotationXYZ() const override;

    const std::string& GetStoredColorScheme() const { return m_colorScheme; }

    // Residue types 21 and 22.
    bool IsPurine() const;
    // Residue types 23, 24 and 25.
    bool IsPyrimidine() const;

    // Sugar atoms under "'", "*" or "P" names, tried in that order.
    Atom3d* GetC1Prime() const;
    Atom3d* GetC2Prime() const;
    Atom3d* GetC3Prime() const;
    Atom3d* GetC4Prime() const;
    Atom3d* GetO4Prime() const;
    Atom3d* GetC5Prime() const;
    // Base atoms.
    Atom3d* GetC1() const;
    Atom3d* GetC2() const;
    Atom3d* GetC3() const;
    Atom3d* GetC4() const;
    Atom3d* GetC5() const;
    Atom3d* GetC6() const;
    Atom3d* GetC8() const;
    Atom3d* GetN1() const;
    Atom3d* GetN3() const;
    Atom3d* GetN7() const;
    Atom3d* GetN9() const;
    Atom3d* GetP() const;

protected:
    NucleicAcid();
    NucleicAcid(const NucleicAcid& other);

private:
    static const PropertyList<NucleicAcid> kProperties;

    NucleicAcid& operator=(const NucleicAcid&) { return *this; }

    // The first direct child atom with the label, exactly.
    Atom3d* FindAtom(const char* label) const;
    Atom3d* FindSugarAtom(const char* prime, const char* star, const char* p) const;

    std::string m_colorScheme;
};

}  // namespace Halcyne

// AminoAcid: the residue of a protein chain. Adds to Residue its secondary-structure
// environment, a colour-scheme name with the protein colouring rules, and the look-up of the
// backbone atoms by name with the position of the amide hydrogen.
#pragma once

#include "datamodel/object/CompactText.h"
#include "datamodel/structure/biopolymer/ProteinSecondaryStructure.h"
#include "datamodel/structure/biopolymer/Residue.h"

#include <string>
#include <string_view>

namespace Halcyne {

class Atom3d;

class AminoAcid : public Residue {
    HALCYNE_DECLARE_CLASS(AminoAcid)

public:
    using SecondaryStructure = Protein::SecondaryStructure;
    static constexpr SecondaryStructure Coil = Protein::Coil;
    static constexpr SecondaryStructure Helix = Protein::Helix;
    static constexpr SecondaryStructure Sheet = Protein::Sheet;
    static constexpr SecondaryStructure Turn = Protein::Turn;

    explicit AminoAcid(Object* parent);
    ~AminoAcid() override;

    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    std::string GetColorScheme() const override { return m_colorScheme.Str(); }
    int GetColorSchemes(std::vector<std::string>& schemes) const override;
    void SetColorScheme(const std::string& name) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    void DisplayExtents(DisplayList3D& list) override;
    Point3d GetAnnotationXYZ() const override;

    SecondaryStructure GetEnvironment() const { return m_environment; }
    // Stores the environment and raises Object's code 16; the colour stays until a scheme is
    // applied again.
    void SetEnvironment(SecondaryStructure environment);

    // The first direct child with that atom name (case-sensitive), or null.
    Atom3d* GetCAlpha() const;
    Atom3d* GetCBeta() const;
    Atom3d* GetAmideOxygen() const;
    Atom3d* GetAmideNitrogen() const;
    Atom3d* GetAmideCarbon() const;
    // "HN", else "H".
    Atom3d* GetAmideHydrogen() const;
    // The backbone atoms as the getters above find them, in one pass over the children: a
    // chain's first drawing reads them for every residue.
    struct BackboneAtoms {
        const Atom3d* cAlpha = nullptr;
        const Atom3d* nitrogen = nullptr;
        const Atom3d* carbon = nullptr;
        const Atom3d* oxygen = nullptr;
        const Atom3d* hydrogen = nullptr;
    };
    BackboneAtoms FindBackboneAtoms() const;
    // Whether an atom of that name is of the backbone's heavy atoms: "N", "CA", "C" or "O".
    static bool IsBackboneName(std::string_view name);
    // The amide hydrogen's position, or one placed one unit from the nitrogen away from its
    // first two bonded neighbours; false, position unchanged, when neither is possible.
    bool GetAmideHydrogenPosition(Point3d& position) const;
    // The amide hydrogen's place from the atoms already found: the hydrogen's own, else placed
    // from the nitrogen and its first two neighbours.
    static bool AmideHydrogenPosition(const Atom3d* hydrogen, const Atom3d* nitrogen, Point3d& position);

protected:
    AminoAcid();
    AminoAcid(const AminoAcid& other);

private:
    static const PropertyList<AminoAcid> kProperties;

    Atom3d* FindAtom(const char* name) const;

    SecondaryStructure m_environment = Coil;
    CompactText m_colorScheme; // one word: most residues have none
};

} // namespace Halcyne

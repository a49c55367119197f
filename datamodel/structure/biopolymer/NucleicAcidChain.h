// NucleicAcidChain: the chain of a DNA or RNA strand. Draws the strand schematically: a backbone
// as an arrow or a tube through the C3' atoms, and the bases as ladder rungs or ring slabs.
#pragma once

#include <string>

#include "core/ColorArray.h"
#include "core/OIDArray.h"
#include "core/Point3d.h"
#include "datamodel/structure/biopolymer/Chain.h"

namespace Halcyne {

class NucleicAcid;

class NucleicAcidChain : public Chain {
    HALCYNE_DECLARE_CLASS(NucleicAcidChain)

public:
    // Display styles: the backbone piece and the bases piece together.
    enum Style { Off = 0, ArrowLadder = 1, ArrowRings = 2, Arrows = 3, TubeLadder = 4, TubeRings = 5, Tubes = 6 };
    // The pieces that SpecifyDisplayStylePiece combines.
    enum StylePiece {
        PieceOff = 0,
        ArrowBackbone = 1,
        TubeBackbone = 2,
        NoBases = 3,
        LadderBases = 4,
        RingBases = 5,
    };
    enum RepresentationType { NormalRepresentation = 0, FastRepresentation = 1 };

    explicit NucleicAcidChain(Object* parent);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    std::string GetColorScheme() const override;
    // "Residue" and "Base Type".
    int GetColorSchemes(std::vector<std::string>& schemes) const override;
    // "Residue": table colours; "Base Type": purines red, pyrimidines blue; any other name
    // colours the chain by that scheme and the nucleotides like the chain.
    void SetColorScheme(const std::string& name) override;

    virtual float GetTubeRadius() const { return m_tubeRadius; }
    // Only a radius above 0 is taken.
    virtual void SetTubeRadius(float radius);

    // Changes the style so that it shows the piece, keeping the other piece where it can.
    void SpecifyDisplayStylePiece(int piece);

protected:
    NucleicAcidChain();
    NucleicAcidChain(const NucleicAcidChain& other);

    void NormalDisplay(DisplayList3D& list) override;
    void FastDisplay(DisplayList3D& list) override;

    void DisplayLadderTube(DisplayList3D& list, RepresentationType representation);
    void DisplayNARings(DisplayList3D& list, RepresentationType representation);
    void DisplayDNATubes(DisplayList3D& list, RepresentationType representation);
    void DisplayDNAArrows(DisplayList3D& list, RepresentationType representation);

private:
    static const PropertyList<NucleicAcidChain> kProperties;

    NucleicAcidChain& operator=(const NucleicAcidChain&) { return *this; }

    void DisplayStyle(DisplayList3D& list, RepresentationType representation);
    // The C3' positions with their colours and identifiers, for tube and arrow.
    struct BackbonePath {
        Point3d::Array points;
        ColorArray colors;
        OIDArray ids;
    };
    BackbonePath CollectBackbonePath() const;

    std::string m_colorScheme;
    float m_tubeRadius = 0.7f;
};

}  // namespace Halcyne

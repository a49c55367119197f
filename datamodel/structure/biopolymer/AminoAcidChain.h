// AminoAcidChain: a protein chain of amino acids. Groups consecutive residues of one display
// style into runs and draws each run as a line, flat or thick ribbon, a C-alpha trace or a
// smooth tube, or the whole chain as a schematic; keeps the chain's own style in step with its
// residues' styles through tree events, runs the secondary-structure assignment when drawing
// needs it, and caches the ribbon geometry until a change below the chain makes it stale.
#pragma once

#include "core/Point3d.h"
#include "datamodel/structure/biopolymer/CAlphaTrace.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/RibbonGeometry.h"
#include "datamodel/structure/biopolymer/RibbonMesh.h"

#include <string>
#include <vector>

namespace Halcyne {

class AminoAcid;
class Bond;
class Event;
class OrdCollection;

class AminoAcidChain : public Chain {
    HALCYNE_DECLARE_CLASS(AminoAcidChain)

public:
    using RepresentationType = Protein::RepresentationType;
    static constexpr RepresentationType Wire = Protein::Wire;
    static constexpr RepresentationType Stick = Protein::Stick;

    // Display styles of the chain and its residues.
    enum Style : int32_t {
        StyleNone = 0,
        RibbonLine = 1,
        RibbonFlat = 2,
        RibbonTube = 3,
        CAlphaStick = 4,
        Tube = 5,
        Schematic = 6,
        CAlphaWire = 7,
        Mixed = 8,
    };

    explicit AminoAcidChain(Object* parent);
    ~AminoAcidChain() override;

    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    std::string GetColorScheme() const override { return m_colorScheme; }
    int GetColorSchemes(std::vector<std::string>& schemes) const override;
    void SetColorScheme(const std::string& name) override;
    void SetDisplayStyle(int style, unsigned classType, bool recursive, bool selectedOnly) override;
    void SetDisplayStyle(int style) override;
    void SetColor(const Color& color) override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    bool GetDisulfideDisplay() const { return m_disulfideDisplay; }
    void SetDisulfideDisplay(bool display) { m_disulfideDisplay = display; }
    float GetDisplaySize() const { return m_displaySize; }
    // Scales ribbon width, trace, tube and bridge radii; the geometry is rebuilt on next use.
    void SetDisplaySize(float size);
    bool HasSecondaryStructure() const { return m_hasSecondaryStructure; }
    void SetHasSecondaryStructure(bool has) { m_hasSecondaryStructure = has; }
    bool IsGeometryStale() const { return m_geometryStale; }

    // The style shared by every descendant amino acid; 8 when two differ or there is none.
    int GetAminoAcidDisplayStyle() const;
    // The amino acids below the chain in pre-order, as a descendant iterator with the
    // amino-acid type filter gives them, in one walk that asks each class once.
    std::vector<AminoAcid*> GetAminoAcids() const;
    // The scheme shared by every descendant amino acid (ignoring case); empty when two differ
    // or there is none.
    std::string GetAminoAcidColorScheme() const;
    bool CheckAllAminoAcidsSelected() const;
    bool CheckAnyAminoAcidSelected() const;

    // Assigns every residue's environment from the backbone's hydrogen bonds, then marks the
    // chain assigned and sets the default ribbon sizes.
    void CalcSecondaryStructure();
    // Helix and sheet 1.3, turn 0.225, coil 0.75, on every direct child amino acid.
    void SetDefaultRibbonSizes();

    // Places the residue under the chain after the given one (which must lie below the chain),
    // or first without one.
    bool InsertAminoAcid(AminoAcid* residue, AminoAcid* after);
    // Whether the backbone from the first residue's first atom reaches the last residue's
    // first atom through bonds, disulfide bridges not counted. False without amino acids or
    // atoms.
    bool IsContinuous() const;

    // The working geometry of the last build (ribbon strands, normals, owners).
    const Protein::RibbonStrands& GetStrands() const { return m_strands; }
    const Protein::RibbonStrands& GetStrandNormals() const { return m_normals; }
    const std::vector<AminoAcid*>& GetOwners() const { return m_owners; }

    // The process-wide tessellation pairs, as last set by a drawing.
    static Protein::Tessellation GetTubeTessellation();
    static Protein::Tessellation GetSchematicTessellation();

protected:
    AminoAcidChain();
    AminoAcidChain(const AminoAcidChain& other);

    void DisplayAllExtents(DisplayList3D& list, bool selectedOnly) override;
    void Display(DisplayList3D& list) override;
    void NormalDisplay(DisplayList3D& list) override;
    void FastDisplay(DisplayList3D& list) override;

    void DisplayCAlpha(DisplayList3D& list, RepresentationType representation, const OrdCollection& residues);
    void DisplayTubeRibbon(DisplayList3D& list);
    void DisplayFlatRibbon(DisplayList3D& list);
    void DisplayLineRibbon(DisplayList3D& list);
    void DisplaySchematic(DisplayList3D& list);
    void DisplayTube(DisplayList3D& list, const OrdCollection& residues);
    void DisplayDisulfides(DisplayList3D& list, int style, RepresentationType representation);

    // Rebuilds the geometry of the direct child amino acids when it is stale.
    void GenerateSplines();
    // Builds the geometry of the residues (a run), whatever the stale flag says.
    void GenerateSplines(const OrdCollection& residues);
    void GenerateNormals();

    void UpdateAminoAcidDisplayStyles(int style);
    void RegisterAminoAcidDisplayEvent(bool doRegister);
    void DisplayAminoAcidsNormally(DisplayList3D& list);
    void DisplayAminoAcidsQuickly(DisplayList3D& list);

private:
    static const PropertyList<AminoAcidChain> kProperties;

    void PostProcess(bool storing, unsigned schema);

    static void AminoAcidDisplayEventCallback(Event& event);
    static void ChainEventCallback(Event& event);
    void RegisterChainEvent(bool doRegister);
    // Re-applies the display style after loading.
    void ReapplyDisplayStyle();

    // Draws the runs of one drawing column.
    void DisplayRuns(DisplayList3D& list, bool fast);
    // The same over the chain's amino acids in walk order, already collected.
    void DisplayRuns(DisplayList3D& list, bool fast, const std::vector<AminoAcid*>& residues);
    // NormalDisplay and FastDisplay with the amino acids collected: Display walks the chain once.
    void NormalDisplay(DisplayList3D& list, const std::vector<AminoAcid*>& residues);
    void FastDisplay(DisplayList3D& list, const std::vector<AminoAcid*>& residues);
    void DisplayRun(DisplayList3D& list, int style, const OrdCollection& run, bool fast);
    // Per-point colours and identifiers of the owners.
    void FillPointStyle();
    void BeginDisulfidePass();
    void EndDisulfidePass();
    float TraceRadius() const { return 0.5f * m_displaySize; }

    bool m_hasSecondaryStructure = false;
    float m_displaySize = 1.0f;
    std::string m_colorScheme;
    bool m_disulfideDisplay = true;
    bool m_geometryStale = true;

    // Working storage of the drawing; neither stored nor copied.
    Protein::RibbonStrands m_guides;
    Protein::RibbonStrands m_strands;
    Protein::RibbonStrands m_normals;
    std::vector<AminoAcid*> m_owners;
    Protein::RibbonMeshArrays m_mesh;
    Protein::RibbonPointStyle m_pointStyle;

    // Within one drawing pass, the bonds that may be bridges, gathered once, and the styles
    // whose bridges are drawn already: every run of a style would draw the same bridges again.
    struct DisulfidePass {
        bool active = false;
        bool gathered = false;
        std::vector<Bond*> bonds;
        unsigned drawn = 0; // bit per (style, representation)
    };
    DisulfidePass m_disulfides;
};

} // namespace Halcyne

// Display styles of protein chains (ribbons, tubes, traces, schematic; colour or scheme; the
// chains' display size), applied to whole chains or to residues depending on the selection,
// and of nucleic-acid chains (ladders, rings, arrows, tubes).
#pragma once

#include "commands/CmdDisplayStyle.h"

namespace Halcyne {
class BaseCollection;
class OrdCollection;
}

class CmdDisplayStyleAminoAcidChain : public CmdDisplayStyle {
    CMD_DECLARE_DYNAMIC(CmdDisplayStyleAminoAcidChain)

public:
    // Protein styles: 0 off, 1 line ribbon, 2 flat ribbon, 3 solid ribbon, 4 C-alpha stick,
    // 5 tube, 6 schematic, 7 C-alpha wire.
    enum Hint : unsigned {
        HasCA = 1,
        HasCB = 2,
        HasO = 4,
        HasHN = 8,
        HasN = 16,
        ResidueMode = 32,
        ChainMode = 64,
        DisplaySizeDefined = 128,
        SchemeDefined = 256,
    };

    // The scheme "Secondary Type" defined, nothing else.
    CmdDisplayStyleAminoAcidChain();
    CmdDisplayStyleAminoAcidChain(const CmdDisplayStyleAminoAcidChain&) = default;
    CmdDisplayStyleAminoAcidChain& operator=(const CmdDisplayStyleAminoAcidChain&) = default;
    static std::unique_ptr<CmdDisplayStyleAminoAcidChain> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Residues take a defined colour over the scheme; chains a defined scheme over the colour.
    bool Execute(Halcyne::ChemDoc* doc) override;
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    void SetInitialValues(const Halcyne::TreeRoot* root) override;
    // The same from a survey made with (at least) SurveyKinds.
    static std::vector<DisplayStyleSurvey::Kind> SurveyKinds();
    bool IsSuitableFor(const DisplayStyleSurvey& survey) const;
    void SetInitialValuesFrom(const DisplayStyleSurvey& survey);
    // Keeps the colour defined next to the scheme.
    void SetScheme(const std::string& scheme) override;
    // Hint 256 set and the name not "Custom" in any case.
    bool IsSchemeDefined() const override;
    void UndefineScheme() override { ClearHint(SchemeDefined); }

    // The selected top-most chains and residues, or all chains (else all residues) when
    // nothing is selected; true for chains alone or for at least three residues alone.
    virtual bool GetApplicableObjects(const Halcyne::TreeRoot& root, Halcyne::BaseCollection& aminoAcids,
                                      Halcyne::BaseCollection& chains) const;
    virtual bool GetApplicableObjects(const Halcyne::TreeRoot& root, Halcyne::BaseCollection& objects) const;
    // GetApplicableObjects answered from a survey.
    bool GatherApplicable(const DisplayStyleSurvey& survey, Halcyne::BaseCollection& aminoAcids,
                          Halcyne::BaseCollection& chains) const;
    // The schematic style needs the residues to cover whole chains.
    virtual bool IsDisplayStyleSuitable(const Halcyne::ChemDoc* doc, long style) const;
    bool IsDisplayStyleSuitableFor(const DisplayStyleSurvey& survey, long style) const;
    virtual double GetDisplaySize() const { return m_displaySize; }
    virtual bool IsDisplaySizeDefined() const { return CheckHint(DisplaySizeDefined); }
    // Ignored outside the limits.
    virtual void SetDisplaySize(double size);
    virtual void UndefineDisplaySize() { ClearHint(DisplaySizeDefined); }

    bool CheckHint(unsigned bits) const { return (m_hints & bits) != 0; }
    void SetHint(unsigned bits) { m_hints |= bits; }
    void ClearHint(unsigned bits) { m_hints &= ~bits; }

    static double GetDisplaySizeMinimum() { return 0.1; }
    static double GetDisplaySizeMaximum() { return 4.0; }
    static bool ValidateDisplaySize(double size) { return size >= 0.1 && size <= 4.0; }

private:
    bool IsDisplayStyleSuitableAmong(const Halcyne::OrdCollection& aminoAcids, bool applicable, long style) const;
    void PrimeFromResidues(const Halcyne::BaseCollection& aminoAcids);
    // The residues' schemes are taken from the survey's residues in tree order.
    void PrimeFromChains(const Halcyne::BaseCollection& chains, const DisplayStyleSurvey& survey);
    void SetLabelHints(const Halcyne::Object* o);

    unsigned m_hints = 0;
    double m_displaySize = 1.0;
};

class CmdDisplayStyleNucleicAcidChain : public CmdDisplayStyle {
    CMD_DECLARE_DYNAMIC(CmdDisplayStyleNucleicAcidChain)

public:
    // Nucleic-acid styles: 0 off, 1 arrow ladder, 2 arrow rings, 3 arrows, 4 tube ladder,
    // 5 tube rings, 6 tubes.
    // The scheme "Residue" defined, nothing else.
    CmdDisplayStyleNucleicAcidChain();
    CmdDisplayStyleNucleicAcidChain(const CmdDisplayStyleNucleicAcidChain&) = default;
    CmdDisplayStyleNucleicAcidChain& operator=(const CmdDisplayStyleNucleicAcidChain&) = default;
    static std::unique_ptr<CmdDisplayStyleNucleicAcidChain> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // A defined colour goes to each chain and its nucleic acids and empties the chain's scheme.
    bool Execute(Halcyne::ChemDoc* doc) override;
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    void SetInitialValues(const Halcyne::TreeRoot* root) override;
    static std::vector<DisplayStyleSurvey::Kind> SurveyKinds();
    bool IsSuitableFor(const DisplayStyleSurvey& survey) const;
    void SetInitialValuesFrom(const DisplayStyleSurvey& survey);

    void SpecifyDisplayStylePiece(int piece) { m_piece = piece, m_pieceSpecified = true; }
    bool IsDisplayStylePieceSpecified() const { return m_pieceSpecified; }

private:
    int m_piece = 0;
    bool m_pieceSpecified = false;
};

// Display styles of labels (3-D labels and 2-D texts: shown or hidden, font face and size,
// colour or the labels' default colour) and of molecular surfaces (kind, colour or scheme,
// transparency, wire mesh, probe radius).
#pragma once

#include "commands/CmdDisplayStyle.h"
#include "core/Font.h"

class CmdDisplayStyleLabel : public CmdDisplayStyle {
    CMD_DECLARE_DYNAMIC(CmdDisplayStyleLabel)

public:
    // Label styles: 0 off, 1 on. A new command has style 0 defined, so it hides labels unless
    // priming finds a style all labels share.
    CmdDisplayStyleLabel();
    CmdDisplayStyleLabel(const CmdDisplayStyleLabel&) = default;
    CmdDisplayStyleLabel& operator=(const CmdDisplayStyleLabel&) = default;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Each applicable label takes the defined style, its own font with the defined face and
    // size, then the defined colour or, with the flag set, its default colour.
    bool Execute(Halcyne::ChemDoc* doc) override;
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    void SetInitialValues(const Halcyne::TreeRoot* root) override;
    // The same from a survey made with (at least) SurveyKinds.
    static std::vector<DisplayStyleSurvey::Kind> SurveyKinds();
    bool IsSuitableFor(const DisplayStyleSurvey& survey) const;
    void SetInitialValuesFrom(const DisplayStyleSurvey& survey);

    std::string GetFontFace() const { return m_font.GetFace(); }
    void SetFontFace(const std::string& face) { m_font.SetFace(face), m_fontFaceDefined = true; }
    bool IsFontFaceDefined() const { return m_fontFaceDefined; }
    long GetFontSize() const { return m_font.GetSize(); }
    void SetFontSize(long size);
    bool IsFontSizeDefined() const { return m_fontSizeDefined; }
    bool GetDefaultColor() const { return m_defaultColor; }
    // Stores the flag and undefines the colour.
    void SetDefaultColor(bool useDefault);

private:
    Halcyne::Font m_font = Halcyne::Font::DefaultFont();
    bool m_fontFaceDefined = false;
    bool m_fontSizeDefined = false;
    bool m_defaultColor = true;
};

class CmdDisplayStyleSurface : public CmdDisplayStyle {
    CMD_DECLARE_DYNAMIC(CmdDisplayStyleSurface)

public:
    // Surface styles: 0 none, 1 solvent, 2 soft, 3 van der Waals. A new command has style 1
    // defined. Transparency, wire mesh and probe radius have no mark: they are always applied.
    CmdDisplayStyleSurface();
    CmdDisplayStyleSurface(const CmdDisplayStyleSurface&) = default;
    CmdDisplayStyleSurface& operator=(const CmdDisplayStyleSurface&) = default;
    // "None", "Solvent", "Soft", "VDW", or "ColorScheme" and the scheme; anything else keeps
    // style 1.
    static std::unique_ptr<CmdDisplayStyleSurface> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Fails, changing nothing, for a probe radius that is not positive and finite.
    bool Execute(Halcyne::ChemDoc* doc) override;
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    void SetInitialValues(const Halcyne::TreeRoot* root) override;
    static std::vector<DisplayStyleSurvey::Kind> SurveyKinds();
    bool IsSuitableFor(const DisplayStyleSurvey& survey) const;
    void SetInitialValuesFrom(const DisplayStyleSurvey& survey);
    HowBadly WantsCheckpoint() const override { return NeedsCheckpoint; }

    bool GetTransparent() const { return m_transparent; }
    void SetTransparent(bool transparent) { m_transparent = transparent; }
    bool GetWireMesh() const { return m_wireMesh; }
    void SetWireMesh(bool wireMesh) { m_wireMesh = wireMesh; }
    double GetProbeRadius() const { return m_probeRadius; }
    // Stores any value; callers check it with ValidateProbeRadius.
    void SetProbeRadius(double radius) { m_probeRadius = radius; }

    static double GetProbeRadiusMinimum() { return 0.1; }
    static double GetProbeRadiusMaximum() { return 5.0; }
    static bool ValidateProbeRadius(double radius) { return radius >= 0.1 && radius <= 5.0; }

private:
    bool m_transparent = false;
    bool m_wireMesh = false;
    double m_probeRadius = 1.4;
};

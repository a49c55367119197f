// Display styles of atoms (style, colour or scheme, ball, stick and CPK sizes, and the
// process-wide defaults of those sizes) and of crystal cells (style, colour, edge radius, axes).
#pragma once

#include "commands/CmdDisplayStyle.h"

class CmdDisplayStyleAtom : public CmdDisplayStyle {
    CMD_DECLARE_DYNAMIC(CmdDisplayStyleAtom)

public:
    // Atom styles: 0 off, 1 line, 2 stick, 3 ball and stick, 4 CPK, 5 polyhedron, 6 line
    // single, 7 stick single, 8 ball and stick single, 9 scaled ball and stick, 10 its single.
    CmdDisplayStyleAtom() = default;
    CmdDisplayStyleAtom(const CmdDisplayStyleAtom&) = default;
    CmdDisplayStyleAtom& operator=(const CmdDisplayStyleAtom&) = default;
    // A style word, or "ColorScheme" and the scheme; anything else defines nothing.
    static std::unique_ptr<CmdDisplayStyleAtom> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // The defined sizes become the process-wide defaults (outside the document, so not undone),
    // then each applicable atom takes the defined values; a defined colour wins over a scheme.
    bool Execute(Halcyne::ChemDoc* doc) override;
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    void SetInitialValues(const Halcyne::TreeRoot* root) override;
    // The same from a survey made with (at least) SurveyKinds.
    static std::vector<DisplayStyleSurvey::Kind> SurveyKinds();
    bool IsSuitableFor(const DisplayStyleSurvey& survey) const;
    void SetInitialValuesFrom(const DisplayStyleSurvey& survey);

    float GetCPKScale() const { return m_cpkScale; }
    void SetCPKScale(float scale) { m_cpkScale = scale, m_cpkScaleDefined = true; }
    bool IsCPKScaleDefined() const { return m_cpkScaleDefined; }
    float GetBallSize() const { return m_ballSize; }
    void SetBallSize(float size) { m_ballSize = size, m_ballSizeDefined = true; }
    bool IsBallSizeDefined() const { return m_ballSizeDefined; }
    float GetStickSize() const { return m_stickSize; }
    void SetStickSize(float size) { m_stickSize = size, m_stickSizeDefined = true; }
    bool IsStickSizeDefined() const { return m_stickSizeDefined; }

    static double GetBallSizeMinimum() { return 0.1; }
    static double GetBallSizeMaximum() { return 2.0; }
    static bool ValidateBallSize(double size) { return size >= 0.1 && size <= 2.0; }
    static double GetStickSizeMinimum() { return 0.1; }
    static double GetStickSizeMaximum() { return 1.0; }
    static bool ValidateStickSize(double size) { return size >= 0.1 && size <= 1.0; }
    static double GetCPKScaleMinimum() { return 0.1; }
    static double GetCPKScaleMaximum() { return 4.0; }
    static bool ValidateCPKScale(double scale) { return scale >= 0.1 && scale <= 4.0; }

private:
    float m_cpkScale = 0;
    bool m_cpkScaleDefined = false;
    float m_ballSize = 0;
    bool m_ballSizeDefined = false;
    float m_stickSize = 0;
    bool m_stickSizeDefined = false;
};

class CmdDisplayStyleCell : public CmdDisplayStyle {
    CMD_DECLARE_DYNAMIC(CmdDisplayStyleCell)

public:
    // Cell styles: 0 off, 1 line, 2 stick. The axis flag is bit 0 of the cell's display flags.
    CmdDisplayStyleCell() = default;
    CmdDisplayStyleCell(const CmdDisplayStyleCell&) = default;
    CmdDisplayStyleCell& operator=(const CmdDisplayStyleCell&) = default;
    static std::unique_ptr<CmdDisplayStyleCell> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Applies to the applicable three-dimensional cells; no scheme.
    bool Execute(Halcyne::ChemDoc* doc) override;
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    void SetInitialValues(const Halcyne::TreeRoot* root) override;
    static std::vector<DisplayStyleSurvey::Kind> SurveyKinds();
    bool IsSuitableFor(const DisplayStyleSurvey& survey) const;
    void SetInitialValuesFrom(const DisplayStyleSurvey& survey);
    HowBadly WantsCheckpoint() const override { return NeedsCheckpoint; }

    float GetStickRadius() const { return m_stickRadius; }
    void SetStickRadius(float radius) { m_stickRadius = radius, m_stickRadiusDefined = true; }
    bool IsStickRadiusDefined() const { return m_stickRadiusDefined; }
    bool GetAxisFlag() const { return m_axisFlag; }
    void SetAxisFlag(bool on) { m_axisFlag = on, m_axisFlagDefined = true; }
    bool IsAxisFlagDefined() const { return m_axisFlagDefined; }

    static double GetStickRadiusMinimum() { return 0.1; }
    static double GetStickRadiusMaximum() { return 1.0; }
    static bool ValidateStickRadius(double radius) { return radius >= 0.1 && radius <= 1.0; }

private:
    float m_stickRadius = 0;
    bool m_stickRadiusDefined = false;
    bool m_axisFlag = false;
    bool m_axisFlagDefined = false;
};

// Display style of isosurfaces and volume displays of grids: style, colour, line width,
// transparency, isovalue, grid boundary and the volume display's settings. Primed from one
// isosurface it also carries the grid's value range and a 100-bin histogram for the dialog;
// the histogram is never written back.
#pragma once

#include "commands/CmdDisplayStyle.h"
#include "core/BoolArray.h"
#include "core/ColorArray.h"

#include <vector>

class CmdDisplayStyleIsosurface : public CmdDisplayStyle {
    CMD_DECLARE_DYNAMIC(CmdDisplayStyleIsosurface)

public:
    // Isosurface styles: 0 off, 1 solid, 2 triangle mesh, 3 quad mesh, 4 volume.
    static constexpr int kHistogramBins = 100;

    CmdDisplayStyleIsosurface() = default;
    CmdDisplayStyleIsosurface(const CmdDisplayStyleIsosurface&) = default;
    CmdDisplayStyleIsosurface& operator=(const CmdDisplayStyleIsosurface&) = default;
    // An empty word gives style 2; "Off", "Solid", "TriangleMesh", "QuadMesh", "Volume" their
    // styles; any other word defines nothing.
    static std::unique_ptr<CmdDisplayStyleIsosurface> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Applies what is defined to each applicable isosurface; the scheme is not applied.
    bool Execute(Halcyne::ChemDoc* doc) override;
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    void SetInitialValues(const Halcyne::TreeRoot* root) override;

    void SetLineWidth(float width) { m_lineWidth = width, m_lineWidthDefined = true; }
    float GetLineWidth() const { return m_lineWidth; }
    bool IsLineWidthDefined() const { return m_lineWidthDefined; }
    void SetTransparent(bool transparent) { m_transparent = transparent, m_transparentDefined = true; }
    bool GetTransparent() const { return m_transparent; }
    bool IsTransparentDefined() const { return m_transparentDefined; }
    void SetIsovalue(float isovalue) { m_isovalue = isovalue, m_isovalueDefined = true; }
    float GetIsovalue() const { return m_isovalue; }
    bool IsIsovalueDefined() const { return m_isovalueDefined; }
    void SetBoundary(bool boundary) { m_boundary = boundary, m_boundaryDefined = true; }
    bool GetBoundary() const { return m_boundary; }
    bool IsBoundaryDefined() const { return m_boundaryDefined; }

    // The six values of the volume display, one group with one mark.
    void SetVolumetricDisplayProperties(float minimum, float maximum, bool clipOutsideRange,
                                        const Halcyne::ColorArray& colors, float transparency,
                                        const Halcyne::BoolArray& transferFunction);
    void GetVolumetricDisplayProperties(float& minimum, float& maximum, bool& clipOutsideRange,
                                        Halcyne::ColorArray& colors, float& transparency,
                                        Halcyne::BoolArray& transferFunction) const;
    bool IsVolumetricDisplayDefined() const { return m_volumetricDefined; }

    void SetHistogramProperties(std::vector<int> counts, float minimum, float maximum);
    void GetHistogramProperties(std::vector<int>& counts, float& minimum, float& maximum) const;
    bool IsHistogramDefined() const { return m_histogramDefined; }

private:
    float m_lineWidth = 1.0f;
    bool m_transparent = true;
    float m_isovalue = 1.0f;
    bool m_boundary = false;
    float m_displayMinimum = 0;
    float m_displayMaximum = 0;
    bool m_clipOutsideRange = false;
    Halcyne::ColorArray m_colors;
    float m_volumeTransparency = 0;
    Halcyne::BoolArray m_transferFunction;
    std::vector<int> m_histogram;
    float m_histogramMinimum = 0;
    float m_histogramMaximum = 0;
    bool m_lineWidthDefined = false;
    bool m_transparentDefined = false;
    bool m_isovalueDefined = false;
    bool m_volumetricDefined = false;
    bool m_histogramDefined = false;
    bool m_boundaryDefined = false;
};

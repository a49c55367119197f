// Commands that make or adjust surfaces: CmdSurface (a molecular surface around the visible
// atoms), CmdIsosurfaceAddContour (another level of the one selected isosurface),
// CmdIsosurfaceCenter (the displayed box onto the atoms, optionally resized and snapped to the
// grid), CmdIsosurfaceExtents (the box resized about its midpoint, or reset) and CmdSetGrid
// (carries a value and a flag, changes nothing).
#pragma once

#include "commands/MonitorCommands.h"
#include "core/Color.h"
#include "core/Point3d.h"
#include "datamodel/surface/SolidSurface.h"

namespace Halcyne {
class IsosurfaceObject;
}

class CmdSurface : public CmdMonitor {
public:
    using SurfaceStyle = Halcyne::SolidSurface::SurfaceStyle;

    CmdSurface() = default;
    explicit CmdSurface(SurfaceStyle surfaceStyle) : m_surfaceStyle(surfaceStyle) {}
    CmdSurface& operator=(const CmdSurface&) = delete;
    // Ignores the text: a soft surface.
    static std::unique_ptr<CmdSurface> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    const char* GetName() const override { return "Surface"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    bool DisplayWaitCursor(Halcyne::ChemDoc* doc) const override;
    HowBadly WantsCheckpoint() const override { return NeedsCheckpoint; }
    // A surface over every visible, unclipped atom (the captured atoms as its context), under
    // the molecule that holds the atoms, after Gasteiger charges on the molecules there that do
    // not keep their charges. Null, nothing changed, when there is no atom to wrap or none of
    // the captured atoms is visible and unclipped.
    Halcyne::Monitor* CreateMonitor(Halcyne::ChemDoc& doc, Halcyne::OrdCollection& objects) const override;
    // Nothing: the selection stays and the surface gets no generated name.
    void UpdateMonitor(Halcyne::ChemDoc& doc, Halcyne::Monitor& monitor) const override;

    SurfaceStyle GetSurfaceStyle() const { return m_surfaceStyle; }
    void SetSurfaceStyle(SurfaceStyle style) { m_surfaceStyle = style; }

protected:
    CmdSurface(const CmdSurface&) = default;
    virtual bool ModifiesDocument() const { return true; }

private:
    SurfaceStyle m_surfaceStyle = SurfaceStyle::Soft;
};

class CmdIsosurfaceAddContour : public Halcyne::Command {
public:
    explicit CmdIsosurfaceAddContour(double isovalue) : m_isovalue(isovalue) {}
    CmdIsosurfaceAddContour(double isovalue, const Halcyne::Color& color)
        : m_isovalue(isovalue), m_color(color), m_colorGiven(true) {}
    CmdIsosurfaceAddContour(const CmdIsosurfaceAddContour&) = default;
    CmdIsosurfaceAddContour& operator=(const CmdIsosurfaceAddContour&) = delete;
    // The text as a real number; 1.0 for a null text; null when the text is no finite number.
    static std::unique_ptr<CmdIsosurfaceAddContour> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // False, nothing changed, unless exactly one isosurface is selected. The new contour ends
    // selected in place of its isosurface; other selected objects stay selected.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Add Contour"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;

    double GetIsovalue() const { return m_isovalue; }

private:
    double m_isovalue;
    Halcyne::Color m_color{0, 0, 0, 0};
    bool m_colorGiven = false;
};

class CmdIsosurfaceCenter : public Halcyne::Command {
public:
    // Centre only: each box keeps its dimensions.
    CmdIsosurfaceCenter() = default;
    // Centre and resize; the corners snap to the nearest grid points inside the grid.
    explicit CmdIsosurfaceCenter(const Halcyne::Point3d& size) : m_sizeGiven(true), m_size(size) {}
    CmdIsosurfaceCenter(const CmdIsosurfaceCenter&) = default;
    CmdIsosurfaceCenter& operator=(const CmdIsosurfaceCenter&) = delete;
    // Ignores the text: centre only.
    static std::unique_ptr<CmdIsosurfaceCenter> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // The selected (or all) isosurfaces' boxes onto the selected (or all) atoms. True with a
    // root, also when nothing moved; false, nothing changed, for a size that is not finite.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Center Isosurface"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;

private:
    void CenterExtent(Halcyne::IsosurfaceObject& isosurface, const Halcyne::Point3d& centre) const;

    bool m_sizeGiven = false;
    Halcyne::Point3d m_size{0, 0, 0};
};

class CmdIsosurfaceExtents : public Halcyne::Command {
public:
    // Reset each box to the whole grid.
    CmdIsosurfaceExtents() = default;
    // Give each box these lengths about its midpoint (absolute values are taken).
    CmdIsosurfaceExtents(double x, double y, double z);
    CmdIsosurfaceExtents(const CmdIsosurfaceExtents&) = default;
    CmdIsosurfaceExtents& operator=(const CmdIsosurfaceExtents&) = delete;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // True with a root, also when nothing was applicable; false, nothing changed, for a size
    // that is not finite.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override;
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;

    // One axis of a box given the length size about its midpoint (in doubles).
    static void AdjustRange(double& start, double& end, double size);
    double GetSize(int axis) const { return m_size[axis]; }

private:
    bool m_scale = false;
    double m_size[3] = {0, 0, 0};
};

class CmdSetGrid : public Halcyne::Command {
public:
    CmdSetGrid(double value, bool flag) : m_value(value), m_flag(flag) {}
    CmdSetGrid(const CmdSetGrid&) = default;
    CmdSetGrid& operator=(const CmdSetGrid&) = delete;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // True when the document has a root; changes nothing.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Set Grid"; }
    double GetValue() const { return m_value; }
    bool GetFlag() const { return m_flag; }

private:
    double m_value;
    bool m_flag;
};

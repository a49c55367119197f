// Commands that move selected objects while the user drags: CmdRotateSelection turns the
// selection (or each molecule about its own centre) about the view's axes, CmdTranslateSelection
// shifts the selected 3-D objects and 2-D annotations, CmdTorsion turns given atoms about a
// bond axis. Each merges the later steps of a drag so that one replay reproduces the drag.
#pragma once

#include "commands/CommandRuntime.h"
#include "core/Matrix4x4.h"
#include "core/Point2d.h"
#include "core/Point3d.h"
#include "datamodel/object/OIV.h"

#include <memory>

namespace Halcyne {
class OrdCollection;
}

class CmdRotateSelection : public Halcyne::Command {
    CMD_DECLARE_DYNAMIC(CmdRotateSelection)

public:
    // Degrees about the view's x, y and z axes, applied in that order.
    CmdRotateSelection(float x, float y, float z, bool flag);
    CmdRotateSelection(const CmdRotateSelection&) = default;
    // Three reals, each reduced modulo 360; a word that does not read gives 0.
    static std::unique_ptr<CmdRotateSelection> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Rotate"; }
    // Keeps the product of the step rotations (mixed axes replay as they ran) and the sums of
    // the angles; takes over the later flag.
    bool Merge(const Halcyne::Command* next) override;
    // The transform: the rotation about the view-space mean of the collection's active objects.
    virtual void CreateTransform(Halcyne::ChemDoc* doc, const Halcyne::OrdCollection& objects,
                                 const Halcyne::Matrix4x4& rotation);
    // Applies view x transform x inverse view to the active objects.
    virtual bool RotateCollection(Halcyne::ChemDoc* doc, const Halcyne::OrdCollection& objects);

    Halcyne::Point3d GetAngles() const { return Halcyne::Point3d(m_x, m_y, m_z); }
    const Halcyne::Matrix4x4& GetRotation() const { return m_rotation; }
    bool GetFlag() const { return m_flag; }

private:
    CmdRotateSelection() = default;

    float m_x = 0;
    float m_y = 0;
    float m_z = 0;
    Halcyne::Matrix4x4 m_transform{Halcyne::Matrix4x4::IdentityMatrix};
    bool m_flag = false;
    // The rotation of all merged steps about the view-space origin, first step first.
    Halcyne::Matrix4x4 m_rotation{Halcyne::Matrix4x4::IdentityMatrix};
};

class CmdTranslateSelection : public Halcyne::Command {
    CMD_DECLARE_DYNAMIC(CmdTranslateSelection)

public:
    CmdTranslateSelection() = default;
    CmdTranslateSelection(float x, float y, float z) : m_shift(x, y, z) {}
    explicit CmdTranslateSelection(const Halcyne::Point3d& shift) : m_shift(shift) {}
    CmdTranslateSelection(const CmdTranslateSelection&) = default;
    static std::unique_ptr<CmdTranslateSelection> Create(const char* text);

    void Set2DTranslation(float dx, float dy) { m_shift2d = Halcyne::Point2d(dx, dy); }
    void Set2DTranslation(const Halcyne::Point2d& shift, const Halcyne::Point2d& second, bool resizeTextBox);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Translate"; }
    // Adds the later 3-D and 2-D shifts; the resize flag and second point stay.
    bool Merge(const Halcyne::Command* next) override;

    const Halcyne::Point3d& GetShift() const { return m_shift; }
    const Halcyne::Point2d& GetShift2d() const { return m_shift2d; }

private:
    Halcyne::Point3d m_shift;
    Halcyne::Point2d m_shift2d;
    Halcyne::Point2d m_second;
    bool m_resizeTextBox = false;
};

class CmdTorsion : public Halcyne::Command {
    CMD_DECLARE_DYNAMIC(CmdTorsion)

public:
    CmdTorsion() = default;
    CmdTorsion(const Halcyne::Point3d& axis, const Halcyne::Point3d& origin, const Halcyne::OIV::Array& atoms,
               double angle)
        : m_axis(axis), m_origin(origin), m_atoms(atoms), m_angle(angle)
    {
    }
    CmdTorsion(const CmdTorsion&) = default;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Turns each referenced object's own position; an angle of 0 or an axis shorter than 1e-6
    // moves nothing.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Torsion"; }
    // Adds the later angle; axis, origin and atoms stay the first step's.
    bool Merge(const Halcyne::Command* next) override;

    double GetAngle() const { return m_angle; }

private:
    Halcyne::Point3d m_axis;
    Halcyne::Point3d m_origin;
    Halcyne::OIV::Array m_atoms;
    double m_angle = 0;
};

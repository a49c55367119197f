// The view commands: CmdRotate, CmdTranslate and CmdZoom change the view matrix and size (a
// drag merges into one history entry), CmdCenter and CmdFitView bring the model and the 2-D
// annotations to the middle of the view, CmdStereo switches stereo viewing.
#pragma once

#include "commands/CommandRuntime.h"
#include "core/Matrix4x4.h"
#include "core/Point2d.h"
#include "core/Point3d.h"

#include <memory>

namespace Halcyne {
class TreeRoot;
}

class CmdRotate : public Halcyne::Command {
    CMD_DECLARE_DYNAMIC(CmdRotate)

public:
    CmdRotate() = default;
    // Rotations about x, y and z in degrees, in that order; flag != 0 replaces the view's
    // rotation instead of adding to it.
    CmdRotate(float ax, float ay, float az, int flag);
    CmdRotate(const Halcyne::Matrix4x4& matrix, int flag);
    CmdRotate(const CmdRotate&) = default;
    // Words: three angles (reduced modulo 360; unreadable as 0) and "true" to replace.
    static std::unique_ptr<CmdRotate> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Rotate"; }
    UpdateHint GetUpdateHint() const override { return UpdateViewMatrix; }
    // The same flag only. Adding steps multiplies the matrices; replacing ones keep the later
    // matrix, which is what the later step left on the view.
    bool Merge(const Halcyne::Command* next) override;

    const Halcyne::Matrix4x4& GetMatrix() const { return m_matrix; }
    bool GetReplace() const { return m_replace; }

private:
    Halcyne::Matrix4x4 m_matrix{Halcyne::Matrix4x4::IdentityMatrix};
    bool m_replace = false;
};

class CmdTranslate : public Halcyne::Command {
    CMD_DECLARE_DYNAMIC(CmdTranslate)

public:
    CmdTranslate() = default;
    CmdTranslate(float x, float y, float z) : m_x(x), m_y(y), m_z(z) {}
    explicit CmdTranslate(const Halcyne::Point3d& p);
    CmdTranslate(const CmdTranslate&) = default;
    static std::unique_ptr<CmdTranslate> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Translate"; }
    UpdateHint GetUpdateHint() const override { return UpdateViewMatrix; }
    bool Merge(const Halcyne::Command* next) override;

    Halcyne::Point3d GetShift() const { return Halcyne::Point3d(m_x, m_y, m_z); }

private:
    float m_x = 0;
    float m_y = 0;
    float m_z = 0;
};

class CmdZoom : public Halcyne::Command {
    CMD_DECLARE_DYNAMIC(CmdZoom)

public:
    CmdZoom() = default;
    explicit CmdZoom(float size) : m_size(size) {}
    CmdZoom(const CmdZoom&) = default;
    static std::unique_ptr<CmdZoom> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Fails for a size that is not positive and finite.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Zoom"; }
    UpdateHint GetUpdateHint() const override { return static_cast<UpdateHint>(UpdateModel | UpdateViewMatrix); }
    // The newest size wins.
    bool Merge(const Halcyne::Command* next) override;

    float GetSize() const { return m_size; }

private:
    float m_size = 10.0f;
};

class CmdCenter : public Halcyne::Command {
public:
    CmdCenter() = default;
    CmdCenter(const CmdCenter&) = default;
    static std::unique_ptr<CmdCenter> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Center"; }
    UpdateHint GetUpdateHint() const override { return static_cast<UpdateHint>(UpdateModel | UpdateViewMatrix); }
};

class CmdFitView : public Halcyne::Command {
public:
    CmdFitView() = default;
    CmdFitView(const CmdFitView&) = default;
    static std::unique_ptr<CmdFitView> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Fit View"; }
    UpdateHint GetUpdateHint() const override { return static_cast<UpdateHint>(UpdateModel | UpdateViewMatrix); }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    HowBadly WantsCheckpoint() const override { return NoCheckpoint; }

    // The extent dots of the tree (selected ones only when asked): 3-D dots through the view
    // matrix, their box into min and max, their mean returned; the origin for all three
    // without dots.
    static Halcyne::Point3d GetBoundingBox3d(const Halcyne::ChemDoc* doc, Halcyne::Point3d& min,
                                             Halcyne::Point3d& max, bool selectedOnly);
    // The same over the 2-D dots, untransformed.
    static Halcyne::Point2d GetBoundingBox2d(const Halcyne::ChemDoc* doc, Halcyne::Point2d& min,
                                             Halcyne::Point2d& max, bool selectedOnly);
    // 3-D dots transformed and 2-D dots as they are in one box; the mean over the 3-D dots. Without
    // 3-D dots, the origin for all three.
    static Halcyne::Point3d GetBoundingBox(const Halcyne::ChemDoc* doc, Halcyne::Point3d& min,
                                           Halcyne::Point3d& max, bool selectedOnly);

private:
    static void FitToScreen(Halcyne::ChemDoc* doc, Halcyne::TreeRoot* root, bool any3d, bool any2d);
};

class CmdStereo : public Halcyne::Command {
public:
    CmdStereo() = default;
    explicit CmdStereo(bool on) : m_on(on) {}
    CmdStereo(const CmdStereo&) = default;
    // On for "true" in any case.
    static std::unique_ptr<CmdStereo> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Stereo"; }
    UpdateHint GetUpdateHint() const override { return UpdateGraphics; }

    bool GetStereo() const { return m_on; }

private:
    bool m_on = true;
};

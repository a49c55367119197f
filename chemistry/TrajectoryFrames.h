// The frames of dynamics trajectories that stored documents bring: AtomFrame (an atom's
// position and velocity), CellFrame (a cell's angles and lengths) and DynamicsFrame (a
// trajectory step with its frame number, time, temperature and energy). Nothing here computes
// them; they are registered so that documents holding them load, copy and save whole.
#pragma once

#include "core/Point3d.h"
#include "datamodel/structure/dynamics/ObjectFrame.h"
#include "datamodel/structure/dynamics/TrajectoryFrame.h"

namespace Halcyne {

template <class C>
class PropertyList;

class AtomFrame : public ObjectFrame {
    HALCYNE_DECLARE_CLASS(AtomFrame)

public:
    AtomFrame(const Point3d& position, const Point3d& velocity);
    AtomFrame(const AtomFrame& other);
    AtomFrame& operator=(const AtomFrame&) = delete;
    ~AtomFrame() override;

    Point3d GetPosition() const { return m_position; }
    Point3d GetVelocity() const { return m_velocity; }

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // Moves an atom to the stored position; the velocity is kept, not applied.
    void Apply(Object* target) override;

private:
    AtomFrame();
    static const PropertyList<AtomFrame> kProperties;

    Point3d m_position;
    Point3d m_velocity;
};

class CellFrame : public ObjectFrame {
    HALCYNE_DECLARE_CLASS(CellFrame)

public:
    CellFrame(const Point3d& angles, const Point3d& lengths);
    CellFrame(const CellFrame& other);
    CellFrame& operator=(const CellFrame&) = delete;
    ~CellFrame() override;

    Point3d GetAngles() const { return m_angles; }
    Point3d GetLengths() const { return m_lengths; }

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // Gives a cell the stored angles, then the stored lengths.
    void Apply(Object* target) override;

protected:
    CellFrame();

private:
    static const PropertyList<CellFrame> kProperties;

    Point3d m_angles;
    Point3d m_lengths;
};

class DynamicsFrame : public TrajectoryFrame {
    HALCYNE_DECLARE_CLASS(DynamicsFrame)

public:
    DynamicsFrame(int frameNumber, double energy, double temperature, double time);
    DynamicsFrame& operator=(const DynamicsFrame&) = delete;
    ~DynamicsFrame() override;

    int GetFrameNumber() const { return m_frameNumber; }
    double GetTime() const { return m_time; }
    double GetTemperature() const { return m_temperature; }
    double GetEnergy() const { return m_energy; }

    // A copy keeps the four values and the associations, so undo checkpoints of a trajectory
    // lose nothing.
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

protected:
    DynamicsFrame();

private:
    DynamicsFrame(const DynamicsFrame& other);
    static const PropertyList<DynamicsFrame> kProperties;

    double m_energy = 0;
    int32_t m_frameNumber = -1;
    double m_temperature = 0;
    double m_time = 0;
};

} // namespace Halcyne

// TorsionMonitor: the dihedral monitor under its own class name (what the torsion command
// makes). RotatableBondMonitor: a torsion monitor that marks a rotatable bond with a circular
// arrow of 220 degrees about the bond's middle instead of the measured arc and label.
#pragma once

#include "datamodel/measure/DihedralMonitor.h"

namespace Halcyne {

class TorsionMonitor : public DihedralMonitor {
    HALCYNE_DECLARE_CLASS(TorsionMonitor)

public:
    TorsionMonitor(Object* parent, const OrdCollection& selection) : DihedralMonitor(parent, selection) {}
    TorsionMonitor(Object* parent, Geometric* a, Geometric* b, Geometric* c, Geometric* d)
        : DihedralMonitor(parent, a, b, c, d)
    {
    }
    TorsionMonitor& operator=(const TorsionMonitor&) = delete;

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

protected:
    TorsionMonitor() = default;
    TorsionMonitor(const TorsionMonitor& other) = default;
};

class RotatableBondMonitor : public TorsionMonitor {
    HALCYNE_DECLARE_CLASS(RotatableBondMonitor)

public:
    // The arrow's sweep in degrees, and its pieces per degree.
    static constexpr double kArrowSweep = 220.0;
    static constexpr double kPiecesPerDegree = 0.25;

    RotatableBondMonitor(Object* parent, const OrdCollection& selection) : TorsionMonitor(parent, selection) {}
    RotatableBondMonitor(Object* parent, Geometric* a, Geometric* b, Geometric* c, Geometric* d)
        : TorsionMonitor(parent, a, b, c, d)
    {
    }
    RotatableBondMonitor& operator=(const RotatableBondMonitor&) = delete;

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // "Rotatable Bond".
    std::string GetCommonName() const override;

protected:
    RotatableBondMonitor() = default;
    RotatableBondMonitor(const RotatableBondMonitor& other) = default;

    // The arrow, whether or not the items are displayed; nothing for a degenerate bond.
    void NormalDisplay(DisplayList3D& list) override;
};

} // namespace Halcyne

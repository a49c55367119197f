// DipoleMomentMonitor: the dipole moment of a molecule from Gasteiger partial charges, drawn as
// an arrow from the centre of charge (a ball, a shaft and a cone) whose length in ångström is
// the moment in debye. The monitor computes the charges for itself: drawing never changes the
// atoms' own charges.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"

#include <vector>

namespace Halcyne {

class Molecule;

class DipoleMomentMonitor : public GeometryMonitor {
    HALCYNE_DECLARE_CLASS(DipoleMomentMonitor)

public:
    // Debye per elementary charge times ångström.
    static constexpr float kDebyeFactor = 4.8028f;

    // Every atom below the molecule becomes an item, in tree order.
    explicit DipoleMomentMonitor(Molecule* molecule);

    // At least two atoms in the collection.
    static bool CanCreate(const OrdCollection& selection);
    // The centre of charge (weights |q|; unchanged sums when they are all 0) and the dipole in
    // debye of charges at positions, summed in single precision.
    static void ComputeMoment(const std::vector<Point3d>& positions, const std::vector<float>& charges, Point3d& centre,
                              Point3d& dipole);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // The centre of charge, 0.25 higher on z.
    Point3d GetAnnotationXYZ() const override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // The values of the latest recalculation.
    virtual Point3d GetDipole() const { return m_dipole; }
    virtual float GetMagnitude() const { return m_magnitude; }
    virtual void SetMagnitude(float magnitude) { m_magnitude = magnitude; }
    virtual void SetDipole(const Point3d& dipole) { m_dipole = dipole; }
    Point3d GetCenter() const { return m_center; }

protected:
    DipoleMomentMonitor();
    DipoleMomentMonitor(const DipoleMomentMonitor& other);

    bool ShouldDeleteMonitor() const override { return false; }
    void Calculate() override;
    void NormalDisplay(DisplayList3D& list) override;

private:
    float m_magnitude = 0;
    Point3d m_dipole;
    Point3d m_center;
};

} // namespace Halcyne

// DistanceRestraint: the force-field term on the distance between the centroids of two groups
// of atoms (thresholds, force constants, a maximum force). It measures and draws with three
// private monitors no tree holds: a centroid monitor on each group and a distance monitor
// between the two centroids. Deleting an atom of either group ends the restraint.
#pragma once

#include "datamodel/measure/Constraint.h"

#include <memory>

namespace Halcyne {

class CentroidMonitor;
class DistanceMonitor;

class DistanceRestraint : public Restraint {
    HALCYNE_DECLARE_CLASS(DistanceRestraint)

public:
    // The atoms of each collection, in order; both thresholds start at the measured distance.
    DistanceRestraint(const BaseCollection& one, const BaseCollection& two);
    DistanceRestraint(Object* parent, const BaseCollection& one, const BaseCollection& two);
    ~DistanceRestraint() override;

    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void FinishLoading(unsigned schema) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // Group one, then group two: the atoms among the centroid monitors' items, in item order.
    virtual void GetAtoms(BaseCollection& out) const;
    virtual void GetAtomSetOne(BaseCollection& out) const;
    virtual void GetAtomSetTwo(BaseCollection& out) const;
    virtual void GetForceConstants(double& minimum, double& maximum) const;
    virtual double GetForceMaximum() const { return m_forceMaximum; }
    virtual void GetThreshold(double& minimum, double& maximum) const;
    // 0 without a distance monitor.
    virtual double CalculateDistance() const;
    // Each pair is stored in order: the smaller value is the minimum.
    virtual void SetForceConstants(double a, double b);
    virtual void SetForceMaximum(double value) { m_forceMaximum = value; }
    virtual void SetThreshold(double a, double b);
    virtual void GetLogicalAtoms(LogicalIdentifierSet& one, LogicalIdentifierSet& two) const;

    const CentroidMonitor* GetCentroidMonitorOne() const { return m_one.get(); }
    const CentroidMonitor* GetCentroidMonitorTwo() const { return m_two.get(); }
    // Null once it is gone.
    const DistanceMonitor* GetDistanceMonitor() const { return LiveDistanceMonitor(); }

protected:
    DistanceRestraint();
    explicit DistanceRestraint(Object* parent);
    DistanceRestraint(const DistanceRestraint& other);

    std::string FormatLabel(const std::string& label) const override { return "Distance:" + label; }
    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<DistanceRestraint> kProperties;

    // The three monitors on the atoms (geometric objects, for copies) of both collections.
    void CreateMonitors(const BaseCollection& one, const BaseCollection& two, bool atomsOnly);
    void DeleteMonitors();
    DistanceMonitor* LiveDistanceMonitor() const;
    void WatchGroups();

    std::unique_ptr<CentroidMonitor> m_one;
    std::unique_ptr<CentroidMonitor> m_two;
    // Held by identifier; deleted here while it lives.
    DistanceMonitor* m_distance = nullptr;
    uint32_t m_distanceOid = 0;
    double m_forceConstantMinimum = 1.0;
    double m_forceConstantMaximum = 1.0;
    double m_forceMaximum = 2.0;
    double m_thresholdMinimum = 0.0;
    double m_thresholdMaximum = 0.0;
};

} // namespace Halcyne

// DihedralRestraint: the force-field term on the dihedral of four atoms (force constant,
// periodicity, reference angle). It measures and draws with a private dihedral monitor no tree
// holds; deleting one of the four atoms ends the restraint.
#pragma once

#include "datamodel/measure/Constraint.h"

#include <memory>

namespace Halcyne {

class DihedralMonitor;

class DihedralRestraint : public Restraint {
    HALCYNE_DECLARE_CLASS(DihedralRestraint)

public:
    // A monitor on the given monitor's items; the reference angle is its angle.
    explicit DihedralRestraint(const DihedralMonitor& monitor);
    DihedralRestraint(Object* parent, const DihedralMonitor& monitor);
    // A monitor on the four atoms in chain order; the reference angle is its angle.
    DihedralRestraint(Atom& a, Atom& b, Atom& c, Atom& d);
    DihedralRestraint(Object* parent, Atom& a, Atom& b, Atom& c, Atom& d);
    ~DihedralRestraint() override;

    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void FinishLoading(unsigned schema) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // The atoms among the monitor's items, in item order.
    virtual void GetAtoms(BaseCollection& out) const;
    virtual double GetForceConstant() const { return m_forceConstant; }
    virtual int GetPeriodicity() const { return m_periodicity; }
    virtual double GetReferenceAngle() const { return m_referenceAngle; }
    // The monitor's angle; the reference angle without a monitor.
    virtual double CalculateDihedralAngle();
    virtual void SetForceConstant(double value) { m_forceConstant = value; }
    virtual void SetPeriodicity(int value) { m_periodicity = value; }
    virtual void SetReferenceAngle(double value) { m_referenceAngle = value; }
    virtual LogicalIdentifierSet GetLogicalAtoms() const;

    const DihedralMonitor* GetMonitor() const { return m_monitor.get(); }

protected:
    DihedralRestraint();
    explicit DihedralRestraint(Object* parent);
    DihedralRestraint(const DihedralRestraint& other);

    std::string FormatLabel(const std::string& label) const override { return "Dihedral:" + label; }
    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<DihedralRestraint> kProperties;

    // Ordered along the bonds, as the dihedral monitor orders a selection.
    void CreateMonitor(const OrdCollection& atoms);
    // The four objects exactly as given (copies keep their source's order).
    void CreateMonitorOn(const OrdCollection& items);
    void TakeAngleFromMonitor();
    void WatchItems();

    std::unique_ptr<DihedralMonitor> m_monitor;
    double m_forceConstant = 1.0;
    int32_t m_periodicity = 0;
    double m_referenceAngle = 0.0;
};

} // namespace Halcyne

// DihedralMonitor: the signed torsion of four positioned objects A-B-C-D, drawn as an arc about
// the middle of the central bond B-C with lines to the outer bonds and a label that reads the
// angle.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"

namespace Halcyne {

class Bond;

class DihedralMonitor : public GeometryMonitor {
    HALCYNE_DECLARE_CLASS(DihedralMonitor)

public:
    // The four points of the selection in chain order; no items when extraction fails.
    DihedralMonitor(Object* parent, const OrdCollection& selection);
    // As given, when none is null.
    DihedralMonitor(Object* parent, Geometric* a, Geometric* b, Geometric* c, Geometric* d);

    static bool CanCreate(const OrdCollection& selection);

    std::unique_ptr<Base> ShallowCopy() const override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    // "angle" is read only.
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;
    std::string GetAnnotation() const override;

    // Degrees, -180 to 180; recalculated first when stale.
    virtual double GetAngle();
    // The bond between items 1 and 2, or null.
    virtual Bond* GetMeasuredBond() const;
    virtual Point3d GetEndPoint1() const { return m_end1; }
    virtual Point3d GetEndPoint2() const { return m_end2; }

protected:
    DihedralMonitor() = default;
    DihedralMonitor(const DihedralMonitor& other) = default;

    void Calculate() override;
    void NormalDisplay(DisplayList3D& list) override;
    virtual void Clean();
    virtual void UpdateEndPoints(const Point3d& a, const Point3d& b, const Point3d& c, const Point3d& d);
    virtual void UpdateLabel(const Point3d& a, const Point3d& b, const Point3d& c, const Point3d& d);

    static bool ExtractObjects(const OrdCollection& selection, OrdCollection& points);
    // B, C and then the chosen outer neighbour of each.
    static bool ExtractAttachedObjects(OrdCollection& points);
    static bool ReorderObjects(Geometric* p0, Geometric* p1, Geometric* p2, Geometric* p3, OrdCollection& points);
    static Object* ExtractParent(const OrdCollection& points);

private:
    bool m_outOfDate = true;
    double m_value = 0;
    Point3d m_end1;
    Point3d m_end2;
    bool m_labelMade = false;
};

} // namespace Halcyne

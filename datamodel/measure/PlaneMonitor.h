// PlaneMonitor: a plane fitted through three or more positioned items (the bounding rectangle of
// their two axes of largest spread), or laid through one item at right angles to the direction
// towards a second; drawn as a half-transparent quadrilateral seen from both sides. Nothing of
// its own is stored: the plane is fitted again when first read after loading.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"

namespace Halcyne {

class PlaneMonitor : public GeometryMonitor {
    HALCYNE_DECLARE_CLASS(PlaneMonitor)

public:
    // The points of the selection (a bond gives its atoms, each once; empty slots skipped).
    PlaneMonitor(Object* parent, const OrdCollection& selection);
    // The plane through first at right angles to the direction towards second; null skipped.
    PlaneMonitor(Object* parent, Object* first, Object* second);
    PlaneMonitor& operator=(const PlaneMonitor&) = delete;

    // More than two points in the selection.
    static bool CanCreate(const OrdCollection& selection);
    // "0.5" from four points on; true for more than two points.
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    // The corners in order around the quadrilateral, and the unit normal ((0, 0, 0) for a
    // degenerate plane); each recalculated first when stale.
    Point3d GetP0() const { return Corner(0); }
    Point3d GetP1() const { return Corner(1); }
    Point3d GetP2() const { return Corner(2); }
    Point3d GetP3() const { return Corner(3); }
    Point3d GetNormal() const;
    // The centre of the quadrilateral.
    Point3d GetCenter() const;
    Point3d GetXYZ() const override { return GetCenter(); }
    // The position follows from the items alone.
    void SetXYZ(const Point3d&) override {}

protected:
    PlaneMonitor() = default;
    PlaneMonitor(const PlaneMonitor& other);

    void Calculate() override;
    void NormalDisplay(DisplayList3D& list) override;
    void FastDisplay(DisplayList3D& list) override;

private:
    Point3d Corner(int index) const;
    // Whether the last fit had at least two positioned items to work with.
    bool HasPlane() const;

    Point3d m_corners[4];
    Point3d m_normal;
    bool m_fitted = false;
};

} // namespace Halcyne

// LineMonitor: a straight line fitted through its positioned items (their axis of largest
// spread), drawn as a thin rod reaching 1.0 beyond the outermost projected item at each end.
// Nothing of its own is stored: the line is fitted again when first read after loading.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"

namespace Halcyne {

class LineMonitor : public GeometryMonitor {
    HALCYNE_DECLARE_CLASS(LineMonitor)

public:
    // Every Geometric of the collection, in order; anything else (null included) is skipped.
    LineMonitor(Object* parent, const OrdCollection& items);
    LineMonitor& operator=(const LineMonitor&) = delete;

    // Two positioned objects in the selection.
    static bool CanCreate(const OrdCollection& selection);
    // "0.5" from three positioned objects on; true from two.
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    // The ends of the rod; each recalculated first when stale.
    Point3d GetP0() const;
    Point3d GetP1() const;
    // The middle of the rod.
    Point3d GetCenter() const;
    Point3d GetXYZ() const override { return GetCenter(); }
    // The position follows from the items alone.
    void SetXYZ(const Point3d&) override {}
    std::string GetAnnotation() const override { return GetLabel(); }
    // Beside the middle of the rod, just outside it.
    Point3d GetAnnotationXYZ() const override;

protected:
    LineMonitor() = default;
    LineMonitor(const LineMonitor& other);

    void Calculate() override;
    void NormalDisplay(DisplayList3D& list) override;
    void FastDisplay(DisplayList3D& list) override;

private:
    // Whether the last fit had a positioned item to work with.
    bool HasLine() const;

    Point3d m_p0;
    Point3d m_p1;
    bool m_fitted = false;
};

} // namespace Halcyne

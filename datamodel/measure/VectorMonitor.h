// VectorMonitor: a pharmacophore direction, an arrow from a start to an end that are each a
// positioned item (followed as it moves) or a fixed point. Its position is the middle of the
// arrow; it measures nothing. A query term. The fixed points are not stored: after a load only
// ends that are items remain.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"
#include "datamodel/measure/QueryFeature.h"

namespace Halcyne {

class VectorMonitor : public GeometryMonitor, public QueryFeature {
    HALCYNE_DECLARE_CLASS(VectorMonitor)

public:
    // Items: two (start, end), one (the end, from a fixed start) or none (both fixed).
    VectorMonitor(Object* parent, Object* from, Object* to);
    VectorMonitor(Object* parent, const Point3d& from, Object* to);
    VectorMonitor(Object* parent, const Point3d& from, const Point3d& to);
    VectorMonitor& operator=(const VectorMonitor&) = delete;

    // Two positioned objects in the selection.
    static bool CanCreate(const OrdCollection& selection);

    std::unique_ptr<Base> ShallowCopy() const override;

    // The middle of the arrow, recalculated first when stale.
    Point3d GetXYZ() const override;
    // The monitor cannot be placed from outside.
    void SetXYZ(const Point3d&) override {}

protected:
    VectorMonitor() = default;
    VectorMonitor(const VectorMonitor& other) = default;

    void Calculate() override;
    // A stem over the tenth next to the end, a cone over the rest pointing at the start;
    // nothing while an end that should be an item is empty.
    void NormalDisplay(DisplayList3D& list) override;

private:
    // The two ends; false when an item end is missing or not positioned.
    bool GetEnds(Point3d& start, Point3d& end) const;

    Point3d m_fixedStart;
    Point3d m_fixedEnd;
};

} // namespace Halcyne

// NormalMonitor: the normal of a plane monitor shown as a short rod with a ball at its tip,
// standing on the plane at the foot of the perpendicular from a positioned object. Item 0 is
// the plane, item 1 the object; the rod's length ("Length", 1.0 at first) is stored.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"

namespace Halcyne {

class PlaneMonitor;

class NormalMonitor : public GeometryMonitor {
    HALCYNE_DECLARE_CLASS(NormalMonitor)

public:
    // Lengths beyond this size (or not finite) are refused.
    static constexpr float kMaxNormalLength = 1e6f;

    // The plane and then the point; a null one is not registered.
    NormalMonitor(Object* parent, PlaneMonitor* plane, Geometric* point);
    // The last plane monitor and the last other positioned object of the selection; whatever
    // was found is registered, the plane first.
    NormalMonitor(Object* parent, const OrdCollection& selection);
    NormalMonitor& operator=(const NormalMonitor&) = delete;

    // Exactly a plane monitor and another positioned object, in either order.
    static bool CanCreate(const OrdCollection& selection);
    // Always true; the text is left as it was.
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);

    std::unique_ptr<Base> ShallowCopy() const override;
    // A plane monitor is heard recalculating as long as it is an item.
    void AddMonitoredItem(Object* object) override;
    void RemoveMonitoredItem(Object* object) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // The base's data, then the length as a 4-byte float.
    void Serialize(CArchive& ar) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // The plane's normal as last read; recalculated first when stale.
    virtual const Point3d& GetNormal() const;
    // Ignores a length that is not finite or larger than kMaxNormalLength; negative lengths
    // draw on the other side of the plane.
    virtual void SetNormalLength(float length);
    virtual float GetNormalLength() const { return m_length; }

    // The tip of the rod.
    Point3d GetXYZ() const override;
    // The position follows from the items alone.
    void SetXYZ(const Point3d&) override {}
    // 0.2 beyond the tip, along the rod.
    Point3d GetAnnotationXYZ() const override;

protected:
    NormalMonitor() = default;
    NormalMonitor(const NormalMonitor& other);

    void Calculate() override;
    // Also hears the plane's recalculations: a plane turning about its centre does not move.
    void WatchItem(Object* item) override;
    void NormalDisplay(DisplayList3D& list) override;
    void FastDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<NormalMonitor> kProperties;

    // Item 0 when it is a plane monitor, else null.
    PlaneMonitor* GetPlaneItem() const;
    // Makes the object an item with the callbacks WatchItem hangs.
    void Register(Object* item);
    // Brings the plane up to date (which marks this monitor stale when it changed), then this.
    void Refresh() const;
    // Whether the last calculation had a plane and a point.
    bool HasNormal() const;

    Point3d m_normal;
    float m_length = 1.0f;
    bool m_valid = false;
};

} // namespace Halcyne

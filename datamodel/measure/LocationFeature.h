// LocationFeature: a tolerance sphere around one object (atom, point, centroid or point-offset
// feature) that a matching point must lie in, or, marked excluded, must leave free; it goes
// when its object goes. ExclusionFeature: an excluded volume, a grey sphere on an object or
// placed freely, that stays when its object goes. Both are drawn as nine circles on the sphere.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"
#include "datamodel/measure/QueryFeature.h"

namespace Halcyne {

template <class C>
class PropertyList;

// Radii beyond this size (or not finite, or not above 0) are refused by "Radius".
inline constexpr float kMaxFeatureRadius = 1e6f;

// The nine circles of a sphere: three great circles in the coordinate planes and two smaller
// ones at +-r/2 on each axis, each with the segments given; nothing when a value is not finite.
void AddWireSphere(DisplayList3D& list, const Point3d& centre, float radius, const Color& color, int segments,
                   unsigned id);

class LocationFeature : public GeometryMonitor, public QueryFeature {
    HALCYNE_DECLARE_CLASS(LocationFeature)

public:
    // Excluded: labelled "Excluded" and cyan; otherwise the object's label and colour. On a
    // point feature the radius is the point's blob radius. A null object is left out.
    LocationFeature(Object* parent, Geometric* object, float radius, bool excluded);
    // The first point the selection gives; none (default label and colour) when it gives none.
    LocationFeature(Object* parent, const OrdCollection& selection, float radius, bool excluded);
    LocationFeature& operator=(const LocationFeature&) = delete;

    // Keeps point, centroid and point-offset features and atoms; answers how many are left.
    static long ApplyFilters(OrdCollection& selection);
    static bool CanCreate(const OrdCollection& selection);
    // "1.5".
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // The geometry monitor's data, the radius and the flag (one byte).
    void Serialize(CArchive& ar) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // On the object, recalculated first when stale.
    Point3d GetXYZ() const override;
    // The feature always sits on its object.
    void SetXYZ(const Point3d&) override {}
    // Just outside the sphere on the +x side.
    Point3d GetAnnotationXYZ() const override;

    // The located object, or null.
    Object* GetObject() const { return GetItem(0); }
    using Object::GetObject;
    float GetRadius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = radius; }
    bool GetIsExcluded() const { return m_excluded; }
    // Labels the feature "Excluded" or "Location"; the colour stays.
    void SetIsExcluded(bool excluded);

protected:
    LocationFeature() = default;
    LocationFeature(const LocationFeature& other) = default;

    void Calculate() override;
    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<LocationFeature> kProperties;

    void Locate(Geometric* object);

    float m_radius = 1.6f;
    bool m_excluded = false;
};

class ExclusionFeature : public GeometryMonitor, public QueryFeature {
    HALCYNE_DECLARE_CLASS(ExclusionFeature)

public:
    // A free sphere of radius 3.0 at the origin.
    explicit ExclusionFeature(Object* parent);
    // On the object; a null object leaves the sphere free.
    ExclusionFeature(Object* parent, Geometric* object, float radius);
    // On the first object of the collection when it is positioned; free otherwise.
    ExclusionFeature(Object* parent, const OrdCollection& objects, float radius);
    ExclusionFeature& operator=(const ExclusionFeature&) = delete;

    // Some atom in the selection.
    static bool CanCreate(const OrdCollection& selection);
    // "3.0".
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // The geometry monitor's data, the position and the radius.
    void Serialize(CArchive& ar) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // On the object, recalculated first when stale; where it was placed when free.
    Point3d GetXYZ() const override;
    // Places a free sphere only.
    void SetXYZ(const Point3d& position) override;
    Point3d GetAnnotationXYZ() const override;
    // The radius, "%.1f".
    std::string GetAnnotation() const override;

    float GetRadius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = radius; }

protected:
    static const Color ExclusionColor;

    ExclusionFeature() = default;
    ExclusionFeature(const ExclusionFeature& other) = default;

    bool ShouldDeleteMonitor() const override { return false; }
    void Calculate() override;
    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<ExclusionFeature> kProperties;

    float m_radius = 3.0f;
};

} // namespace Halcyne

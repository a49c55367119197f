// PointOffsetFeature: a point on the line from one object towards a second (or along the normal
// of a normal monitor), at a distance from the first or at a fraction of the distance between
// the two. Follows both objects and goes when either goes; drawn as a small sphere.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"
#include "datamodel/measure/QueryFeature.h"

namespace Halcyne {

template <class C>
class PropertyList;

class PointOffsetFeature : public GeometryMonitor, public QueryFeature {
    HALCYNE_DECLARE_CLASS(PointOffsetFeature)

public:
    // Offsets further from zero than this (or not finite) are refused by "Offset".
    static constexpr float kMaxOffset = 1e6f;

    // A normal monitor given first becomes the second item. A null object is left out.
    PointOffsetFeature(Object* parent, Geometric* first, Geometric* second, float offset, bool isPercent);
    // The two points of the selection; none (and no label) unless there are exactly two.
    PointOffsetFeature(Object* parent, const OrdCollection& selection, float offset, bool isPercent);
    PointOffsetFeature& operator=(const PointOffsetFeature&) = delete;

    // Exactly two points in the selection.
    static bool CanCreate(const OrdCollection& selection);
    // "2.0".
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // The geometry monitor's data, the offset and the flag (one byte).
    void Serialize(CArchive& ar) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // The point, recalculated first when stale.
    Point3d GetXYZ() const override;
    // The position is always computed.
    void SetXYZ(const Point3d&) override {}
    Point3d GetAnnotationXYZ() const override;
    // "label:2.00", "label:0.50%" (the label part only when there is a label).
    std::string GetAnnotation() const override;

    virtual Point3d GetPoint() const { return GetXYZ(); }
    virtual float GetOffset() const { return m_offset; }
    virtual void SetOffset(float offset);
    virtual bool GetIsPercent() const { return m_isPercent; }
    virtual void SetIsPercent(bool isPercent);
    // Whether the second item is a normal monitor.
    virtual bool HasNormal() const;

protected:
    PointOffsetFeature() = default;
    PointOffsetFeature(const PointOffsetFeature& other) = default;

    void Calculate() override;
    // The small sphere; nothing where the point is not finite.
    void NormalDisplay(DisplayList3D& list) override;
    void FastDisplay(DisplayList3D& list) override { NormalDisplay(list); }

private:
    static const PropertyList<PointOffsetFeature> kProperties;

    void Register(Geometric* first, Geometric* second);

    float m_offset = 0;
    bool m_isPercent = false;
};

} // namespace Halcyne

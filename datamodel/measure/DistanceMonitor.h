// DistanceMonitor: the distance between two positioned objects (normally atoms), drawn as a line
// with a label that reads the distance; setting the distance moves one side along the line.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"

namespace Halcyne {

class DistanceMonitor : public GeometryMonitor {
    HALCYNE_DECLARE_CLASS(DistanceMonitor)

public:
    // Both become items, first and second, with the deletion and change callbacks.
    DistanceMonitor(Object* parent, Geometric* item0, Geometric* item1);
    // The first two points of the selection (limit 3); no items when extraction fails.
    DistanceMonitor(Object* parent, const OrdCollection& selection);

    // Whether the selection gives exactly two points.
    static bool CanCreate(const OrdCollection& selection);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    // "Distance": a number in (0, 100000] moves the items apart to it.
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    std::string GetAnnotation() const override;

    // Recalculates first when stale; 0 without two positioned items.
    virtual float GetDistance();
    // Moves one side along the line so that the items are the distance apart; nothing moves
    // without two positioned items.
    virtual void SetDistance(double distance);

protected:
    DistanceMonitor() = default;
    DistanceMonitor(const DistanceMonitor& other) = default;

    void Calculate() override;
    void NormalDisplay(DisplayList3D& list) override;

private:
    float m_distance = 0;
    bool m_labelMade = false;
};

} // namespace Halcyne

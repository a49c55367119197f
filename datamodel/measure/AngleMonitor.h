// AngleMonitor: the angle at a vertex between three positioned objects, drawn as two arms and an
// arc with a label that reads the angle; the orientation chooses which item is the vertex, and
// setting the angle turns atoms about the vertex.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"

#include <cstdint>

namespace Halcyne {

template <class C>
class ShownPropertyList;

class AngleMonitor : public GeometryMonitor {
    HALCYNE_DECLARE_CLASS(AngleMonitor)

public:
    // Stored values: which item is the vertex (items 1, 2 and 0).
    enum Orientation : int32_t { FirstAngle = 0, SecondAngle = 1, ThirdAngle = 2 };

    // All three become items 0, 1 and 2; none when any is null.
    AngleMonitor(Object* parent, Geometric* item0, Geometric* item1, Geometric* item2);
    // The three points of the selection, vertex in the middle and the nearer arm first.
    AngleMonitor(Object* parent, const OrdCollection& selection);

    static bool CanCreate(const OrdCollection& selection);
    // Exactly three points, ordered by ReorderObjects.
    static bool ExtractObjects(const OrdCollection& selection, OrdCollection& points);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    // "Angle": one finite number in [-360, 360]; "Orientation": any text (unknown is the first).
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    std::string GetAnnotation() const override;

    // Recalculates first when stale; 0 without three positioned items.
    virtual double GetAngle();
    virtual Orientation GetMeasuredAngle() const { return m_orientation; }
    // Without raising the recalculation flag.
    virtual void SetMeasuredAngle(Orientation orientation) { m_orientation = orientation; }

protected:
    AngleMonitor() = default;
    AngleMonitor(const AngleMonitor& other) = default;

    // Turns atoms about the vertex by the difference to the measured angle.
    virtual void SetAngle(double degrees);
    void Calculate() override;
    void NormalDisplay(DisplayList3D& list) override;
    // Vertex in the middle (most bonds among the three), nearer end first.
    static void ReorderObjects(OrdCollection& points);

private:
    static const PropertyList<AngleMonitor> kProperties;
    static const ShownPropertyList<AngleMonitor> kShown;

    // The first arm end, the vertex and the second arm end by the orientation.
    void OrientPointOrder(Point3d& a, Point3d& v, Point3d& b) const;

    double m_angle = 0;
    Orientation m_orientation = FirstAngle;
    bool m_labelMade = false;
};

} // namespace Halcyne

// TupleMonitor ("Tether"): ties corresponding points of different molecules together. It
// measures nothing; it marks each point with its identifier and can draw lines from the first
// point to the others. The alignment gathers tethers to superimpose the tied points.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"

namespace Halcyne {

class TupleMonitor : public GeometryMonitor {
    HALCYNE_DECLARE_CLASS(TupleMonitor)

public:
    // The atoms and centroids of the selection, in order.
    TupleMonitor(Object* parent, const OrdCollection& selection);

    // At least two points, no two in the same molecule.
    static bool CanCreate(const OrdCollection& selection);

    std::string GetCommonName() const override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void FinishLoading(unsigned schema) override;
    // The base's object-graph form, then one byte: the display-lines flag.
    void Serialize(CArchive& ar) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // The stored position; a tether cannot be placed.
    Point3d GetXYZ() const override;
    void SetXYZ(const Point3d&) override {}

    virtual bool GetDisplayLines() const { return m_displayLines; }
    virtual void SetDisplayLines(bool on) { m_displayLines = on; }

protected:
    TupleMonitor();
    TupleMonitor(const TupleMonitor& other) = default;

    // Fewer than two points left.
    bool ShouldDeleteMonitor() const override { return GetNumItemsMonitoring() < 2; }
    void Calculate() override;
    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<TupleMonitor> kProperties;

    // The atoms and centroids among the selection's points.
    static void TiedPoints(const OrdCollection& selection, OrdCollection& points);

    bool m_displayLines = false;
};

} // namespace Halcyne

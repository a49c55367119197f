// CentroidMonitor: a point that follows the mean position (or the centre of mass) of its items,
// drawn as a small sphere. Other monitors can use it as an item.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"

namespace Halcyne {

template <class C>
class ShownPropertyList;

class CentroidMonitor : public GeometryMonitor {
    HALCYNE_DECLARE_CLASS(CentroidMonitor)

public:
    explicit CentroidMonitor(Object* parent);
    // Every Geometric of the collection that is not a molecule, residue or bond.
    CentroidMonitor(Object* parent, const OrdCollection& objects);
    ~CentroidMonitor() override;

    // Two atoms in the selection.
    static bool CanCreate(const OrdCollection& selection);
    // No suggestion.
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);

    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void FinishLoading(unsigned schema) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // The centre, recalculated first when stale.
    Point3d GetCenter() const;
    Point3d GetXYZ() const override { return GetCenter(); }
    // Places a free point only: no items and movable.
    void SetXYZ(const Point3d& position) override;
    // The centre plus 0.3 along z.
    Point3d GetAnnotationXYZ() const override;

    virtual void SetMovable(bool movable) { m_movable = movable; }
    virtual bool GetMovable() const { return m_movable; }
    // Also hears the atoms' element changes while on.
    virtual void SetCenterOfMass(bool on);
    virtual bool GetCenterOfMass() const { return m_centerOfMass; }

protected:
    CentroidMonitor() = default;
    CentroidMonitor(const CentroidMonitor& other) = default;

    void Calculate() override;
    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<CentroidMonitor> kProperties;
    static const ShownPropertyList<CentroidMonitor> kShown;

    // Hangs or removes the element callbacks of the atom items.
    void WatchAtomMasses(bool on);

    bool m_movable = true;
    bool m_centerOfMass = false;
};

} // namespace Halcyne

// PositionMonitor: follows one positioned object and shows its coordinates through a child
// label of its own "XYZ" property, made at the first drawing. It draws nothing itself.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"

namespace Halcyne {

class PositionMonitor : public GeometryMonitor {
    HALCYNE_DECLARE_CLASS(PositionMonitor)

public:
    // The object (when not null) becomes the item; the label is made at the first drawing.
    explicit PositionMonitor(Geometric* object);
    PositionMonitor(Object* parent, Geometric* object);
    PositionMonitor& operator=(const PositionMonitor&) = delete;

    // Always a copy: the label follows whatever item the copy keeps.
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    // Makes the "XYZ" label when it is still to be made.
    virtual void MakeLabel();
    // Moves onto the item when the item has moved (a present item only).
    virtual void UpdatePosition();

    bool GetCreateLabel() const { return m_createLabel; }

protected:
    PositionMonitor() = default;
    PositionMonitor(const PositionMonitor& other) = default;

    // Only the item's moves count; they do not mark the monitor stale.
    void Update(Event& event) override;
    void Calculate() override {}
    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<PositionMonitor> kProperties;

    bool m_createLabel = false;
};

} // namespace Halcyne

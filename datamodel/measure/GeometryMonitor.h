// GeometryMonitor: the base of monitors that measure the positions of their items. Items must
// be Geometric and carry a change callback that only raises the recalculation flag; the value
// is recomputed when it is next read or drawn (Calculate), and each finished recalculation is
// announced with the GeometryMonitor event. Also the extraction of points from a selection and
// the helpers the kinds share (item positions, fragment moves, the label anchor).
#pragma once

#include "datamodel/measure/Monitor.h"

#include <string>

namespace Halcyne {

class SetCollection;

class GeometryMonitor : public EventMaskLevel<GeometryMonitor, Monitor> {
    HALCYNE_DECLARE_CLASS(GeometryMonitor)

public:
    // Code of GeometryMonitor's class type: a recalculation finished.
    static constexpr unsigned short Recalculated = 1;

    // The colour every new geometry monitor takes (green).
    static Color m_defaultColor;

    explicit GeometryMonitor(Object* parent);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // The own position with 0.05 added to x.
    Point3d GetAnnotationXYZ() const override;

    // Only Geometric objects become items; null and anything else are ignored.
    void AddMonitoredItem(Object* object) override;
    void RemoveMonitoredItem(Object* object) override;

    // The label text of the value; empty here.
    virtual std::string GetAnnotation() const;

    // Appends the points of the selection: a bond gives its two atoms, any other Geometric that
    // is not a label gives itself, each once. False for an empty slot and when more than limit
    // points (limit > 0) result; the output keeps what was appended.
    static bool ExtractObjects(const OrdCollection& selection, OrdCollection& points, int limit);

protected:
    GeometryMonitor();
    GeometryMonitor(const GeometryMonitor& other);

    // Recomputes the value and position and ends with SetNeedsRecalc(false); nothing here.
    virtual void Calculate();
    // Calculate when the flag is set, guarded against re-entry (monitors watching each other).
    void Recalculate();

    void Update(Event& event) override;
    void WatchItem(Object* item) override;

    bool NeedsRecalc() const { return m_needsRecalc; }
    // Clearing the flag raises the Recalculated event first; setting it raises nothing.
    void SetNeedsRecalc(bool needsRecalc);

    // The item at the index when it is Geometric, else null (a missing or foreign item).
    Geometric* GetGeometricItem(int index) const;
    // The origin for a missing item.
    Point3d GetItemPosition(int index) const;
    // Whether the monitor has the items its kind needs (each present and Geometric).
    bool HasGeometricItems(int count) const;
    void TranslateFragment(const SetCollection& objects, const Point3d& shift);

    // The first label child, or null.
    Object* GetAnnotationObject() const;
    // Shows or hides the label, when there is one.
    void ShowLabel(bool visible);
    // Once per monitor (labelMade): the label of the named value property at the anchor, in
    // the monitor's colour, selected with it, not movable.
    void MakeLabel(const char* property, bool& labelMade);

    // The monitor's colour, or the selection colour while it is selected.
    Color GetDrawingColor() const;

private:
    bool m_needsRecalc = true;
    bool m_calculating = false;
};

} // namespace Halcyne

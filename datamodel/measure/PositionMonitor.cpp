// PositionMonitor: following the item, the stored create-label flag and the label.
#include "datamodel/measure/PositionMonitor.h"

#include "datamodel/measure/StoredValues.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/Event.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/surface/Annotation.h"

namespace Halcyne {

// Keeps a monitor on the position of one object and gives it a coordinate label. Move events lead
// through Update to UpdatePosition, which copies the object's position. Drawing makes the label
// once, guarded by a flag that is stored with the other properties, and then shows or hides it.
HALCYNE_IMPLEMENT_CLASS(PositionMonitor, GeometryMonitor)

const PropertyList<PositionMonitor> PositionMonitor::kProperties{NameMatch::IgnoreCase, {
    prop::Custom("Create Label",
           [](PositionMonitor& m, PropertyArchive& archive, const std::string& cls, const std::string& name) {
               stored::WriteBool(archive, cls, name, m.m_createLabel);
           },
           [](PositionMonitor& m, PropertyArchive& archive) {
               // A value that cannot be read leaves the flag as it was; any number but zero sets
               // it.
               int64_t value = 0;
               if (stored::ReadInteger(archive, value))
                   m.m_createLabel = value != 0;
           }),
}};

PositionMonitor::PositionMonitor(Geometric* object) : m_createLabel(true)
{
    if (object != nullptr)
        AddMonitoredItem(object);
}

PositionMonitor::PositionMonitor(Object* parent, Geometric* object) : GeometryMonitor(parent), m_createLabel(true)
{
    if (object != nullptr)
        AddMonitoredItem(object);
}

std::unique_ptr<Base> PositionMonitor::ShallowCopy() const
{
    return std::unique_ptr<Base>(new PositionMonitor(*this));
}

void PositionMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
}

void PositionMonitor::Update(Event& event)
{
    if (event.CheckType(Geometric::classType, Geometric::Moved))
        UpdatePosition();
}

void PositionMonitor::UpdatePosition()
{
    const Geometric* item = GetGeometricItem(0);
    if (item == nullptr)
        return;
    const Point3d position = item->GetXYZ();
    // An unchanged position stops here, so no recalculation is announced for it.
    if (position == GetXYZ())
        return;
    // The flag goes up and down again so that the finished recalculation is announced.
    SetNeedsRecalc(true);
    SetXYZ(position);
    SetNeedsRecalc(false);
}

void PositionMonitor::MakeLabel()
{
    // The flag is cleared only after a label exists, so a failed creation is tried again at the
    // next drawing.
    if (!m_createLabel)
        return;
    AnnotationProperty* label = AnnotationProperty::Create(this, "XYZ", GetColor(), GetAnnotationXYZ(), true);
    if (label == nullptr)
        return;
    label->SetUpdatePosition(false);
    // A label made while the monitor is already selected has to take over that state here.
    if (IsSelected())
        label->Select(true);
    m_createLabel = false;
}

void PositionMonitor::NormalDisplay(DisplayList3D&)
{
    MakeLabel();
    // Runs at every drawing, so the label follows the displayed state of the watched objects.
    ShowLabel(CheckAllObjects(&Object::CheckDisplayed));
}

} // namespace Halcyne

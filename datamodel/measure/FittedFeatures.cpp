// The line, plane and normal features: identity and copies; everything else is the monitors'.
#include "datamodel/measure/FittedFeatures.h"

#include "datamodel/object/ClassRegistration.h"

namespace Halcyne {

// Gives the three monitors a second identity as query terms: construction goes straight to the
// monitor base, while each class makes its own copies so that a copy keeps the feature type.
HALCYNE_IMPLEMENT_QUERY_TERM(LineFeature, LineMonitor)
HALCYNE_IMPLEMENT_QUERY_TERM(PlaneFeature, PlaneMonitor)
HALCYNE_IMPLEMENT_QUERY_TERM(NormalFeature, NormalMonitor)

LineFeature::LineFeature(Object* parent, const OrdCollection& items) : LineMonitor(parent, items) {}

bool LineFeature::SuggestedValue(const OrdCollection& selection, std::string& value)
{
    // The qualifier is needed: without it the call would find this function again and never end.
    return LineMonitor::SuggestedValue(selection, value);
}

std::unique_ptr<Base> LineFeature::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    // The copy constructor is protected, so std::make_unique could not call it.
    return std::unique_ptr<Base>(new LineFeature(*this));
}

PlaneFeature::PlaneFeature(Object* parent, const OrdCollection& selection) : PlaneMonitor(parent, selection) {}

PlaneFeature::PlaneFeature(Object* parent, Object* first, Object* second) : PlaneMonitor(parent, first, second) {}

bool PlaneFeature::SuggestedValue(const OrdCollection& selection, std::string& value)
{
    return PlaneMonitor::SuggestedValue(selection, value);
}

std::unique_ptr<Base> PlaneFeature::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new PlaneFeature(*this));
}

NormalFeature::NormalFeature(Object* parent, const OrdCollection& selection) : NormalMonitor(parent, selection)
{
    // Runs after the NormalMonitor constructor and so has the last word on the label.
    SetLabel("PointNormal");
}

bool NormalFeature::SuggestedValue(const OrdCollection&, std::string&)
{
    return true;
}

std::unique_ptr<Base> NormalFeature::ShallowCopy() const
{
    // A refused copy gives null, which callers must expect.
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new NormalFeature(*this));
}

} // namespace Halcyne

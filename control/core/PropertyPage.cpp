// The property page's class factory.
#include "control/core/PropertyPage.h"

#include "control/core/ControlModule.h"

// The identifiers are compared exactly, letter case included, so another spelling of the same one
// yields null.
std::unique_ptr<CqvxVeskPropPage> CreatePropertyPage(const std::string& classId)
{
    if (classId != ControlRegistration::kPageClassId)
        return nullptr;
    return std::make_unique<CqvxVeskPropPage>();
}

// Hooks into later parts of the data model, empty until those parts load.
#include "datamodel/object/DataModelHooks.h"

namespace Halcyne {

void (*DataModelHooks::setSurfaceDisplayQuality)(int) = nullptr;
void (*DataModelHooks::setChainDisplayQuality)(int) = nullptr;
unsigned DataModelHooks::decoratedAnnotationType = 0;

} // namespace Halcyne

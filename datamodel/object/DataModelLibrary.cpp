// The data-model library's attach function.
#include "datamodel/object/DataModelLibrary.h"

namespace Halcyne {

void AttachDataModelDLL() {}

} // namespace Halcyne

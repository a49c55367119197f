// The data-model library's attach function. Classes register from static initialisers when the
// library loads, so attaching has nothing left to do; it may be called any number of times.
#pragma once

namespace Halcyne {

void AttachDataModelDLL();

} // namespace Halcyne

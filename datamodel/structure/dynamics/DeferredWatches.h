// Objects that watch others (a trajectory its frames, a frame its associated objects) take
// their watches from a property stream only once the whole document is in place: the record's
// begin drops what the object held and marks its watches pending, the record's end asks the
// archive for FinishLoading, which then watches what was read.
#pragma once

#include "datamodel/object/PropertyArchive.h"

namespace Halcyne {

template <class Node, class Clear>
void DeferWatchesWhileLoading(Node& node, PropertyArchive& archive, bool& pending, Clear clear)
{
    if (!archive.IsLoading())
        return;
    if (archive.GetMethodType() == PropertyArchive::BeginObject) {
        clear();
        pending = true;
    } else if (archive.GetMethodType() == PropertyArchive::EndObject) {
        archive.FinishObject(&node);
    }
}

} // namespace Halcyne

// What the document and its options need of classes that later parts of the data model define
// (surfaces, decorated annotations, protein chains). Those classes fill the hooks when their
// files load; until then the hooks do nothing.
#pragma once

namespace Halcyne {

struct DataModelHooks {
    // Surface::SetDisplayQuality: the process-wide drawing quality of surfaces.
    static void (*setSurfaceDisplayQuality)(int quality);
    // Chain::SetDisplayQuality: the process-wide drawing quality of protein chains.
    static void (*setChainDisplayQuality)(int quality);
    // DecoratedAnnotation::classType: the 2-D annotations whose positions old documents store
    // in view units; 0 while no such class is registered.
    static unsigned decoratedAnnotationType;
};

} // namespace Halcyne

// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary bytes through the grid reader; a grid read is described as the isosurface's
// histogram does it.
#include "core/NComponentVolume.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/surface/IsosurfaceObject.h"
#include "formats/ImportGRD.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Halcyne;
    try {
        ImportGRD grid;
        CMemFile file(data, size);
        ChemDoc doc;
        CArchive ar(&file, CArchive::load);
        if (grid.ImportChemDoc(ar, doc)) {
            ForEachBelowOfClass<IsosurfaceObject>(*doc.GetTreeRoot(), [](IsosurfaceObject* iso) {
                float low = 0, high = 0;
                std::vector<int> histogram;
                iso->GetVolume().Describe(0, low, high, 16, histogram);
            });
        }
    } catch (const CException&) {
        // Damaged input may raise the class library's exceptions; nothing else.
    }
    return 0;
}

// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary bytes into the CIF reader: blocks, cells with their space groups, operator loops and Hall symbols,
// atom loops of both dialects and the crystal build. Odd-sized inputs read
// alternate locations too.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "formats/ImportCIF.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>

namespace {

// The reader alone: the post-processing pipeline is fuzzed through the XYZ target, and leaving
// it out here lets several times more inputs run.
class Reader : public Halcyne::ImportCIF {
public:
    void PostProcess(Halcyne::Object*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Halcyne;
    try {
        CMemFile file(data, size);
        CArchive ar(&file, CArchive::load);
        ChemDoc doc;
        Reader cif;
        cif.SetReadAltLocations(size % 2 == 1);
        cif.Import(ar, doc.GetTreeRoot());
    } catch (const CException&) {
        // Damaged input may raise the class library's exceptions; nothing else.
    }
    return 0;
}

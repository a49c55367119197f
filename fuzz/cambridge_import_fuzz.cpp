// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary text into the Cambridge entry reader: counts, cells, skipped and connectivity
// lines, atoms in fractional units and the cell build of small entries.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "formats/ImportCambridge.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>

namespace {

// The reader alone: the post-processing pipeline is fuzzed through the XYZ target.
class Reader : public Halcyne::ImportCambridge {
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
        Reader reader;
        reader.Import(ar, doc.GetTreeRoot());
    } catch (const CException&) {
        // Damaged input may raise the class library's exceptions; nothing else.
    }
    return 0;
}

// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary text into the Vantor2 model-file reader: nested objects, sequences and subunits,
// atoms and bonds, crystals of both major versions with their image links and the cell build.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "formats/ImportZEL.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>

namespace {

// The reader alone: the post-processing pipeline is fuzzed through the XYZ target.
class Reader : public Halcyne::ImportZEL {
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
